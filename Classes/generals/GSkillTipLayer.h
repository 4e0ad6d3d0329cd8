#pragma once
// The general skill tip: a small pop-up naming one skill at one level, its
// effect at that level and its description, from the general skill table.
// Screens show it while a skill icon is pressed and remove it by its name
// ("GSkillTipLayer", a child of the running scene at z-order 1045). It
// swallows every touch that reaches it; the touch during which it was made
// belongs to the widget that made it. A touch that ends outside its panel
// removes it. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class Layout;
}
class Scale9Sprite;
}  // namespace engine

class GSkillTipLayer : public engine::Layer {
 public:
  // `type` is the skill id; level 0 is accepted (its effect reads text 904).
  // The tip is on the running scene when this returns; null on failure.
  static GSkillTipLayer* createWithData(int type, int level);
  virtual bool init(int type, int level);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Layout* getPanel() const { return m_pPanel; }

 protected:
  friend struct engine::Creator;
  GSkillTipLayer() = default;

 private:
  engine::Scale9Sprite* m_pFrame = nullptr;
  engine::Scale9Sprite* m_pHiddenFrame = nullptr;
  engine::ui::Layout* m_pPanel = nullptr;
};
