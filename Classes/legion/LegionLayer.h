#pragma once
// The older main screen of the player's own legion, built in code from the
// player model as it is at init: name, notice, the members (name, level,
// rank, legion rank name, raw last_time), a member menu and the settings
// (the older founding screen's settings), notice (the older notice
// editor), log (76, then the older log) and quit or dismiss buttons. No
// screen of the game opens it and no reply reaches it; z-order 1004,
// "LegionLayer". A touch that ends outside its background closes it; one
// inside closes the member menu.
//
// Each row keeps its member's uid: the menu and the rank changes take the
// member by it from the stored reply, never by the row's index into a
// reply that a later 79 may have replaced. The member menu lives in the
// running scene beside the screen (z-order 1028) and goes with it. Rank
// names exist for legion ranks 0 to 3; others are empty. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Layout;
class ListView;
class Text;
}  // namespace ui
}  // namespace engine
class CNodeButton;

class LegionLayer : public engine::Layer {
 public:
  LegionLayer();
  ~LegionLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  engine::ui::Widget* initMode(const msg::get_legion_info_reply_legion_member_info& member);
  CNodeButton* createButton(const std::string& title, const std::string& name);
  // Opens the member menu for the row touched last, or closes an open one.
  void createMenu();
  // Asks, then sends 74 of `kind` (0 promote, 1 demote, 2 expel) for the
  // member of the row touched last.
  void sendMsg(int kind);
  void updateMemberList();

  // The menu's items by name, in order, for the player's legion rank and
  // the member's.
  static std::vector<std::string> offers(int ownRank, int memberRank);
  // The rank name of a legion rank; empty outside 0 to 3.
  std::string rankName(int legionRank) const;

  engine::ui::ListView* getMemberList() const { return m_pMemberList; }
  engine::Node* getMenu() const { return m_pMenu; }
  CNodeButton* getQuitButton() const { return m_pQuitBtn; }
  engine::Sprite* getBg() const { return m_pBg; }

 private:
  void closeMenu();
  void closeSelf();
  void nameQuitButton();
  // The stored member of the row touched last; false when none.
  bool touchedMember(msg::get_legion_info_reply_legion_member_info& out) const;

  engine::Sprite* m_pBg = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  engine::ui::ListView* m_pMemberList = nullptr;
  engine::ui::Text* m_pNotice = nullptr;
  engine::ui::Text* m_pName = nullptr;
  engine::Node* m_pMenu = nullptr;  // in the running scene while open
  CNodeButton* m_pQuitBtn = nullptr;
  std::string m_rankNames[4];
  int m_nTouchedUid = 0;  // the row touched last
  bool m_bHasTouched = false;
};
