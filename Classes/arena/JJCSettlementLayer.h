#pragma once
// A small result pop-up of an arena battle: a win or loss title, an optional
// red line built from a message and a number, and an OK button that runs the
// opener's callback and closes. Nothing in the game opens it (arena battles
// end in the battle screens' settlement). It places itself on the running
// scene (z-order 1045, name "JJCSettlementLayer") and takes no touches of
// its own: apart from OK, touches reach the screens below. Main thread only.
#include <functional>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}
}  // namespace engine

class CNodeButton;

class JJCSettlementLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCSettlementLayer";
  using Callback = std::function<void()>;

  // `won`; `first` and `second` choose and fill the red text (text 500 with
  // `second` for a win with `first` not 0, text 501 for a loss with `first`
  // 0, else none); `onOk` runs once at OK (may be empty). Null without a
  // running scene.
  static JJCSettlementLayer* createJJCSettlementLayer(bool won, int first, int second,
                                                      const Callback& onOk);
  ~JJCSettlementLayer() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  virtual bool initWithResult(bool won, int first, int second, const Callback& onOk);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  engine::Sprite* getPanel() const { return m_pPanel; }
  engine::ui::Text* getRedText() const { return m_pRedText; }
  CNodeButton* getOkButton() const { return m_pOk; }

 protected:
  friend struct engine::Creator;
  JJCSettlementLayer() = default;

 private:
  engine::Sprite* m_pPanel = nullptr;
  Callback m_callback;
  engine::ui::Text* m_pRedText = nullptr;  // a child of the pop-up, not the panel
  CNodeButton* m_pOk = nullptr;
  bool m_bClosing = false;
};
