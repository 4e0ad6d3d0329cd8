#pragma once
// The VIP reminder: shown by a building panel in place of sending a
// headquarters upgrade (command 31) while a VIP buff runs. It keeps the
// prepared request as bytes of its own: OK ("btn_ok") sends them with
// command 31, cancel ("btn_cancel") drops them, and either of the two
// recharge buttons (unnamed) opens the recharge list and drops them.
// Whichever button is pressed, the panel and the reminder remove themselves
// (once: a second press does nothing). A black backdrop and a swallowing
// touch listener keep every touch from the screens below.
//
// Added to the running scene at z-order 1025 under the name
// "VipRecallLayer"; built from the placements of "viprecall" and its sheet.
// The bytes go with the reminder however it goes (a restart removes it
// unpressed), and the panel is held by a counted reference until then.
// Main thread only.
#include <memory>
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/LayerTouch.h"

class CNodeButton;

class VipRecallLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static VipRecallLayer* create();
  bool init() override;

  // Takes a copy of the `length` bytes at `buffer` (none when null or not
  // positive) and a reference to the panel to close, `owner` (may be null).
  // Called once, right after create.
  void setCmdBuffer(const void* buffer, int length, engine::Node* owner);
  void setCmdBuffer(const std::string& bytes, engine::Node* owner);
  const std::string& getCmdBuffer() const { return m_cmdBuffer; }

  // A node button whose only look is the sheet picture `picture` with text
  // `textId` of the message table at its centre.
  CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& position);
  // The handler of the four buttons; acts on an ended touch only.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  friend struct engine::Creator;
  VipRecallLayer() = default;
  ~VipRecallLayer() override;

 private:
  float m_fScaleX = 1.f;
  float m_fScaleY = 1.f;
  std::string m_cmdBuffer;
  std::shared_ptr<engine::Ref> m_pOwnerLayer;
  std::string m_sPlist;
  LayerTouch m_touch;
  bool m_bShown = false;
  bool m_bDone = false;
};
