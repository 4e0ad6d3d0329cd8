#pragma once
// The confirmation about the protection shield: fixed title and text from
// the message table, a cancel and a confirm button, an action run on
// confirm. Swallows every touch while shown; a child of the running scene
// at z-order 1045 named "SheildTipLayer". Opening plays sound 107, the
// dialog's end sound 110. Main thread only.

#include <functional>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class SheildTipLayer : public engine::Layer {
 public:
  using Action = std::function<void()>;

  // Built and added to the running scene; null on failure (no scene). An
  // empty action is allowed.
  static SheildTipLayer* createLayer(const Action& action);
  bool init(const Action& action);

  // Only the end of a touch counts: "commit_btn" runs the action and
  // closes, "cancel_btn" closes.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

 protected:
  SheildTipLayer() = default;
  ~SheildTipLayer() override;

 private:
  Action m_action;
  engine::ui::Layout* m_pPanel = nullptr;
  bool m_bShown = false;
  // Set by the first button: a second tap before the removal runs nothing.
  bool m_bClosing = false;
};
