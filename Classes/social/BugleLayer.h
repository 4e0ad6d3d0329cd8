#pragma once
// The bugle (broadcast) pop-up: one line of text, at most 50 characters,
// that the server sends to every player as a chat message of type 3. The
// home base opens it from "bugle_btn" after its VIP check and adds it to the
// running scene; it carries its own z-order 1003. Its send button
// ("send_btn") checks the VIP right again (prompt 821), refuses an empty
// text (520) and a text of 241 bytes or more (524), then sends command 51
// and closes; a touch that ends outside the layout closes it unsent. Each
// close plays sound 110. It hears no reply. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/LayerTouch.h"

namespace engine {
namespace ui {
class Button;
class TextField;
}  // namespace ui
}  // namespace engine

class BugleLayer : public engine::Layer {
 public:
  static constexpr int kZOrder = 1003;
  static constexpr size_t kMaxBytes = 240;
  static constexpr const char* kLayout = "ui/bugleLayer.ExportJson";

  static BugleLayer* create() { return engine::createNode<BugleLayer>(); }
  ~BugleLayer() override;
  // False when the layer cannot be set up or the layout or one of its
  // widgets is missing (one line naming it).
  bool init() override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Widget* getRoot() const { return m_pRoot; }
  engine::ui::Button* getSendButton() const { return m_pSendBtn; }
  engine::ui::TextField* getTextField() const { return m_pTextField; }

 protected:
  friend struct engine::Creator;
  BugleLayer() = default;

 private:
  void close();
  engine::ui::Widget* m_pRoot = nullptr;
  engine::ui::Button* m_pSendBtn = nullptr;
  engine::ui::TextField* m_pTextField = nullptr;
  LayerTouch m_touch;
};
