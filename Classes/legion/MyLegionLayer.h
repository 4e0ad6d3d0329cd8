#pragma once
// The legion page: the legion of the last legion information reply
// (IPublicData::m_legion_member_info), the player's own or another, with
// its name, id, member count, notice and sorted members. Only the home base
// opens it, on that reply, and refreshes it in place on every later one.
//
// For the own legion it offers, by the player's legion rank, the settings,
// the log, the notice mail, and leaving or dismissing; for another legion
// an application to join (only a player without a legion who owns a
// standing fortress may apply). Membership and the quit button's mode,
// title, touch and look are worked out again at every refresh. Touching
// another member's row opens the member pop-up. Main thread only.
#include <string>

#include "legion/LegionBaseLayer.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class MyLegionLayer : public LegionBaseLayer {
 public:
  // The modes of "lgquit_btn", kept as its user data.
  enum QuitMode { QUIT_LEAVE = 0, QUIT_DISMISS = 1, QUIT_APPLY = 2, QUIT_APPLIED = 3 };

  // The page, already in the running scene (name "mylegion"); null when it
  // cannot initialise (its layout or list is missing).
  static MyLegionLayer* createWithType(LEGION_TYPE type);
  // Removes the legion sheet's frames (sprites in use keep theirs).
  ~MyLegionLayer() override;

  void initUseData() override;
  void refreshUI() override;
  // The player's join application went out: the join button is done.
  virtual void hadApply();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  void setLegionName(const std::string& name);
  void setLegionID(int id);
  void setLegionPpulation(int count, int maximum);
  void setLegionGongGao(const std::string& notice);
  engine::ui::Widget* initCustomMode(const msg::get_legion_info_reply_legion_member_info& member);
  // The time since a member's last activity, at least one minute.
  static std::string formatTime(long long seconds);

  // Whether the player has a standing legion fortress on the map.
  static bool hasFortress();

  bool isMember() const { return m_bIsMember; }
  int getQuitMode() const;
  engine::ui::ListView* getMemberList() const { return m_pMemberList; }
  engine::ui::Widget* getSelectedItem() const { return m_pSelectedItem; }
  engine::ui::Button* getQuitButton() const { return m_pQuitBtn; }

 protected:
  friend struct engine::Creator;
  MyLegionLayer() = default;

 private:
  void setQuitMode(int mode, int title, bool touchable);
  void askToQuit();
  void askToDismiss();
  void apply();

  engine::ui::ListView* m_pMemberList = nullptr;
  engine::ui::Widget* m_pSelectedItem = nullptr;
  bool m_bIsMember = false;
  int m_nMemberNum = 0;
  int m_nMaxMember = 0;
  engine::ui::Button* m_pQuitBtn = nullptr;
  engine::ui::Widget* m_pManagerBtn = nullptr;
  engine::ui::Widget* m_pRecordBtn = nullptr;
  engine::ui::Widget* m_pEmailBtn = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::Text* m_pName = nullptr;
  engine::ui::Text* m_pId = nullptr;
  engine::ui::Text* m_pPeople = nullptr;
  engine::ui::Text* m_pNotice = nullptr;
  std::string m_sQuitPicture;  // the layout's picture of the quit button
};

// The member order: rank down, online (last_time 0 or less) first, level
// down, uid up; a strict weak ordering whatever the times.
bool compare(const msg::get_legion_info_reply_legion_member_info& a,
             const msg::get_legion_info_reply_legion_member_info& b);
