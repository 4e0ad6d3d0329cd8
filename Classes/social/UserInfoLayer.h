#pragma once
// A player's profile card: nickname, level (with the experience bar on the
// player's own card), legion and post, VIP level, battle statistics, arena
// and military rank, the level of every troop kind and every boss. It asks
// the server for the player's details (240) once its opening ornaments
// arrive and fills itself whenever the reply comes; a reply for another
// player than the one shown, or one it did not ask for (a repeat, a
// stray), is ignored with one log line.
//
// The own card offers the rename dialog ("changename_btn"); another
// player's card a visit of the base ("visit_btn") and, with a legion, that
// legion's information ("legion_btn"). "close_btn", a visit, the legion
// button or a touch ending outside the card close it. Z-order 1025, name
// "UserInfoLayer", swallows every touch. A receiver of its own while it
// exists. Main thread only.
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "base/BaseRequests.h"
#include "session/IMsgProcess.h"

namespace engine {
class Label;
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class UserInfoLayer : public engine::Layer, public IMsgProcess {
 public:
  static UserInfoLayer* createWithFindUid(int uid);
  static UserInfoLayer* getUserInfoLayer();
  ~UserInfoLayer() override;

  virtual bool initWithFindUid(int uid);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The shown nickname becomes the player's own (after a rename).
  virtual void refershName();
  void runOpenAction();
  void runPartAction();
  void sendMsg();
  void refreshUI(const msg::get_detail_user_info_reply& reply);
  engine::Label* createLab(const std::string& text, engine::Vec2 position, engine::Vec2 anchor, int fontSize,
                           engine::Color3B colour);
  engine::ui::Widget* createItem(const std::string& picture, int level);
  engine::Node* getPicNum(int value);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  int getFindUid() const { return m_nFindUid; }
  int getNameRefreshCount() const { return m_nNameRefreshes; }
  engine::ui::Layout* getRoot() const { return m_pRoot; }
  engine::ui::Layout* getTopPanel() const { return m_pTop; }
  engine::ui::Layout* getLowerPanel() const { return m_pLower; }
  engine::ui::ListView* getArmyList() const { return m_pArmy; }
  engine::ui::ListView* getBossList() const { return m_pBoss; }
  const msg::get_detail_user_info_reply& getDetails() const { return m_details; }

 protected:
  friend struct engine::Creator;
  UserInfoLayer() = default;

 private:
  void closeSelf();
  engine::ui::Widget* makeButton(const char* name, int text, engine::Vec2 position);

  int m_nFindUid = 0;
  int m_nNameRefreshes = 0;
  baserequests::Awaited m_awaited{"UserInfoLayer"};  // the details asked
  float m_fScale = 1;
  std::string m_sheet;
  engine::ui::Layout* m_pRoot = nullptr;
  engine::ui::Layout* m_pTop = nullptr;
  engine::ui::Layout* m_pLower = nullptr;
  engine::ui::ListView* m_pArmy = nullptr;
  engine::ui::ListView* m_pBoss = nullptr;
  // What refreshUI drew, so that a second reply replaces it.
  engine::Node* m_pFilled = nullptr;
  msg::get_detail_user_info_reply m_details;
};
