#pragma once
// The older legion log pop-up: a title over five blank rows, whatever the
// legion's log holds (nothing passes the log reply to it). Made by create,
// which adds it to the running scene (z-order 1026, "LegionLayer", the
// older main screen's name too; nothing looks either up). "close_btn" or a
// touch that ends outside its background closes it. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TextFieldTTF.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
namespace ui {
class ListView;
}  // namespace ui
}  // namespace engine

class LegionLogLayer : public engine::Layer, public engine::ui::TextFieldDelegate {
 public:
  static constexpr int kBlankRows = 5;

  static LegionLogLayer* create();
  ~LegionLogLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // A blank row: the text is not shown.
  engine::ui::Widget* initMode(const std::string& text);
  void updateLegionList(const msg::get_legion_log_reply& reply);

  engine::ui::ListView* getListView() const { return m_pListView; }
  engine::Sprite* getBg() const { return m_pBg; }

 protected:
  friend struct engine::Creator;
  LegionLogLayer() = default;

 private:
  engine::Sprite* m_pBg = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  engine::ui::ListView* m_pListView = nullptr;
};
