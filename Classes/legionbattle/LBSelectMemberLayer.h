#pragma once
// The legion-battle member selection (kind TYPE_SELECT): the legion's
// members, strongest first, each with a check box; members of rank 1 or
// lower are shown but cannot be chosen. The commit lowers the number chosen
// to one of the allowed team sizes (IPublicData::m_rb_info_data.rb_people,
// ascending), asks for confirmation and sends the team (152); a successful
// reply asks for the battle's state again (140) and closes the screen.
// Main thread only.
#include <google/protobuf/repeated_field.h>

#include <string>
#include <vector>

#include "legionbattle/LegionBattleBaseLayer.h"

namespace engine {
namespace ui {
class CheckBox;
class ListView;
}  // namespace ui
}  // namespace engine

class LBSelectMemberLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  using Members = google::protobuf::RepeatedPtrField<msg::rb_member_info>;
  // What a commit decides: the team size and the confirmation's text id
  // with its arguments; `prompt` (331) instead when too few are chosen.
  struct TeamChoice {
    int prompt = 0;
    int team = 0;
    int text = 0;
    std::vector<int> args;
  };

  static LBSelectMemberLayer* createWithType(LEGIONBATTLE_TYPE type);
  ~LBSelectMemberLayer() override;
  void initUIInfo() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // Stores the list; the rows come with initUIInfo.
  void setMemberInfo(const Members& members);
  // Rebuilds the rows from `members`; before the content exists it only
  // stores them.
  void refreshUI(const Members& members);
  engine::ui::Layout* initMode(msg::rb_member_info& member);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void CheckBoxChangeEvent(engine::Ref* sender, int type);
  // Sends the first `team size` chosen members in display order (152).
  void commitGoBattle();
  static bool compareMember(const msg::rb_member_info& a, const msg::rb_member_info& b);
  // Display order by neighbour exchanges: equal members keep their order.
  static void sortMembers(Members& members);
  // The team for `chosen` members among the allowed `sizes` (ascending);
  // an empty choice (team 0, no prompt) when there are no sizes.
  static TeamChoice chooseTeam(int chosen, const google::protobuf::RepeatedField<int>& sizes);

  const Members& getMembers() const { return m_members; }
  int getRefreshCount() const { return m_nRefreshes; }
  int getSelectNum() const { return m_nSelectNum; }
  int getTotalNum() const { return m_nTotalNum; }
  int getTeamSize() const { return m_nTeamSize; }
  engine::ui::ListView* getList() const { return m_pList; }
  engine::ui::Text* getCountLabel() const { return m_pCountLab; }
  engine::ui::Button* getCommitButton() const { return m_pCommitBtn; }

 protected:
  friend struct engine::Creator;
  LBSelectMemberLayer() = default;

 private:
  void rebuild(const Members& members);
  void showCount();

  engine::ui::ListView* m_pList = nullptr;
  Members m_members;
  int m_nSelectNum = 0;
  int m_nTotalNum = 0;
  engine::ui::Text* m_pCountLab = nullptr;
  engine::ui::Button* m_pCommitBtn = nullptr;
  int m_nTeamSize = 0;
  int m_nRefreshes = 0;
  bool m_bSending = false;  // a 152 awaits its reply
};
