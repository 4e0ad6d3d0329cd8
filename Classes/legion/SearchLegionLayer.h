#pragma once
// The older legion search, built in code: a keyword box, the search
// button, a listing button that only swaps its own name and title, column
// captions, the legions of the stored search reply and a button that opens
// the older founding screen (hidden for a player with a legion). Made by
// constructing it and calling init, which adds it to the running scene
// (z-order 1004, "SearchLegionLayer"); no screen of the game opens it and
// no reply reaches it. Its touch listener does not swallow; a touch that
// ends outside its background closes it.
//
// Each row keeps its legion's id: an application names that legion (51,
// kind 6) when it is still listed in the stored reply, then the row's
// button reads applied and is greyed; a second touch shows prompt 495. The
// search sends the keyword with type 2 and lastlegionid 0. Main thread.
#include <string>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
namespace ui {
class EditBox;
class ListView;
}  // namespace ui
}  // namespace engine
class CNodeButton;

class SearchLegionLayer : public engine::Layer {
 public:
  SearchLegionLayer() = default;
  ~SearchLegionLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  CNodeButton* createButton(const std::string& title, const std::string& name);
  engine::ui::Widget* initMode(const msg::search_legion_reply_legion_info& row);
  void updateLeginList();

  engine::Sprite* getBg() const { return m_pBg; }
  engine::ui::EditBox* getNameBox() const { return m_pNameBox; }
  engine::ui::ListView* getListView() const { return m_pListView; }

 private:
  void closeSelf();

  engine::Sprite* m_pBg = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  engine::ui::EditBox* m_pNameBox = nullptr;
  engine::ui::ListView* m_pListView = nullptr;
};
