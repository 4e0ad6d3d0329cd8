#pragma once
// The button of the game's own screens: three arbitrary nodes as its normal,
// pressed and disabled looks (each may be a whole composed node), children of
// the button at local z-order -2.
//
// Press effect (on by default): touch-down shows the normal and the pressed
// look, shrinks every child by 0.1 from its fitted scale and runs the press
// callback; release or moving out restores the fitted scale. With the effect
// off nothing swaps, shrinks or calls back. A release inside plays click
// sound 101 after the base's touch-event and click callbacks. A replaced look
// leaves at the next action step. When a caller fixes the size, every look is
// stretched to it in x and y. Main thread only.

#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "engine/ui/Widget.h"

class CNodeButton : public engine::ui::Widget {
 public:
  using PressCallback = std::function<void(engine::Ref*)>;

  // Null when the base's set-up fails.
  static CNodeButton* create(engine::Node* normal, engine::Node* pressed, engine::Node* disabled);
  // A button whose only look is the sheet picture `picture` (frameSprite)
  // with `caption` centred on it in "Microsoft YaHei" at `fontSize`, placed
  // with `anchor` at `position`. Null when the base's set-up fails.
  static CNodeButton* createCaptioned(const std::string& picture, const std::string& caption,
                                      float fontSize, const engine::Vec2& anchor,
                                      const engine::Vec2& position);
  static CNodeButton* create();
  // The object factory's creator, registered at load under "CNodeButton".
  static engine::Ref* createInstance();

  bool init() override;
  virtual bool init(engine::Node* normal, engine::Node* pressed, engine::Node* disabled);

  void setNodes(engine::Node* normal, engine::Node* pressed, engine::Node* disabled);
  // The same node again changes nothing; null is accepted only for a look
  // that has none yet (and then changes nothing).
  void setNodeNormal(engine::Node* node);
  void setNodePressed(engine::Node* node);
  void setNodeDisabled(engine::Node* node);
  engine::Node* getNodeNormal() const { return m_pNormal; }
  engine::Node* getNodePressed() const { return m_pPressed; }
  engine::Node* getNodeDisabled() const { return m_pDisabled; }

  void setPressedActionEnabled(bool enabled) { m_bPressedActionEnabled = enabled; }
  bool isPressedActionEnabled() const { return m_bPressedActionEnabled; }
  void setPressCallback(const PressCallback& callback) { m_pressCallback = callback; }

  engine::Node* getVirtualRenderer() override;
  engine::Size getVirtualRendererSize() const override;

 protected:
  CNodeButton();

  void onSizeChanged() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void releaseUpEvent() override;
  void adaptRenderers() override;

 private:
  // Puts `node` in place of `slot`; false when nothing changed.
  bool replaceLook(engine::Node*& slot, engine::Node* node, engine::Size& size);
  // Fits one look; the scale it got, or none when it was not scaled.
  bool fitLook(engine::Node* node, const engine::Size& size, engine::Vec2& scale);

  engine::Node* m_pNormal = nullptr;  // children of the button
  engine::Node* m_pPressed = nullptr;
  engine::Node* m_pDisabled = nullptr;
  engine::Size m_normalSize, m_pressedSize, m_disabledSize;
  bool m_bPressedActionEnabled = true;
  float m_fNormalScaleX = 1, m_fNormalScaleY = 1;
  float m_fPressedScaleX = 1, m_fPressedScaleY = 1;
  bool m_bNormalAdaptPending = true, m_bPressedAdaptPending = true, m_bDisabledAdaptPending = true;
  PressCallback m_pressCallback;
};
