#pragma once
// The VIP reminder: shown instead of sending a headquarters upgrade while a
// VIP buff is running. It keeps its own copy of the request's bytes: its
// confirm button sends them with command 31, its cancel button drops them,
// its VIP button opens the VIP screen; whichever button is pressed, the
// reminder removes the owner panel and itself (once: a second press in the
// same frame does nothing).
//
// So far the least of it: three buttons made in code, named "confirm_btn",
// "cancel_btn" and "vip_btn", over a backdrop that swallows every touch.
// Main thread only.
#include <memory>
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

class VipRecallLayer : public engine::Layer {
 public:
  // Added to the running scene (name "VipRecallLayer"); null without one.
  static VipRecallLayer* create();
  bool init() override;

  // Takes a copy of the serialised request and the panel to close.
  void setCmdBuffer(const std::string& bytes, engine::Node* owner);
  void setCmdBuffer(const void* buffer, int length, engine::Node* owner);
  const std::string& getCmdBuffer() const { return m_buffer; }

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

 protected:
  friend struct engine::Creator;
  VipRecallLayer() = default;

 private:
  std::string m_buffer;
  // The owner panel, counted so that it is still an object when a button is
  // pressed; it is removed only while it is in a scene.
  std::shared_ptr<engine::Ref> m_owner;
  bool m_bDone = false;
};
