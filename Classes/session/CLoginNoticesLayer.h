#pragma once
// The login notices: the first pop-up after the first loading, listing the
// server's notices (get_activity_notice reply). A modal layer on the running
// scene (z-order 1028, name "CLoginNoticesLayer", no tag) that takes every
// touch. A touch that ends outside the panel, or on the close button
// "clost_btn", closes it and hands over to the next login pop-up
// (CBaseLayer::showLoginThreeLayer(2)). Its figure is a frame of the talk
// sheet, which it loads itself and gives back in its destructor (the sheet
// cache counts loads, so an open talk keeps it). Main thread.
#include <string>

#include "engine/base/Create.h"

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class CLoginNoticesLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "CLoginNoticesLayer";
  // A notice whose date text is this is a heading: only its title, centred.
  static constexpr const char* kHeadingDate = "DBT";
  static constexpr float kFontSize = 30.0f;

  // Null when no scene runs or the set-up fails (no close button included).
  static CLoginNoticesLayer* create();
  ~CLoginNoticesLayer() override;
  bool init() override;

  // One list item per notice, in order.
  void showNotices(const msg::get_activity_notice_reply& reply);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::ui::ListView* getListView() const { return m_pList; }

 protected:
  friend struct engine::Creator;
  CLoginNoticesLayer() = default;

 private:
  void close();

  engine::ui::Layout* m_pPanel = nullptr;   // owned by the tree
  engine::ui::ListView* m_pList = nullptr;  // owned by the tree
  bool m_bClosed = false;
  std::string m_sTalkSheet;  // the talk sheet while this layer holds a load of it
};
