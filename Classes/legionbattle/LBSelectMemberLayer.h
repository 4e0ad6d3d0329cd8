#pragma once
// The legion-battle member selection (kind TYPE_SELECT). So far what the
// entry screen uses: it is created on the frame and keeps the member list it
// is handed (setMemberInfo) or refreshed with (refreshUI). Main thread only.
#include <google/protobuf/repeated_field.h>

#include "legionbattle/LegionBattleBaseLayer.h"

class LBSelectMemberLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  using Members = google::protobuf::RepeatedPtrField<msg::rb_member_info>;
  static LBSelectMemberLayer* createWithType(LEGIONBATTLE_TYPE type);
  void initUIInfo() override {}
  void msgRecvCallbacks(int, void*, int) override {}
  void setMemberInfo(const Members& members);
  void refreshUI(const Members& members);
  const Members& getMembers() const { return m_members; }
  int getRefreshCount() const { return m_nRefreshes; }

 protected:
  friend struct engine::Creator;
  LBSelectMemberLayer() = default;

 private:
  Members m_members;
  int m_nRefreshes = 0;
};
