// Player model: kept replies and the troops on hand.

#include <gtest/gtest.h>

#include "data/IPublicData.h"
#include "support/LogCapture.h"

namespace {

msg::troop_info troop(int id, int num) {
  msg::troop_info t;
  t.set_id(id);
  t.set_lv(num % 7);
  t.set_num(num);
  return t;
}

TEST(PublicDataKeptReplies, TroopsOnHand) {
  IPublicData::m_produce_info.Clear();
  EXPECT_FALSE(IPublicData::getTroopInfo(1).has_id());
  *IPublicData::m_produce_info.add_troops() = troop(1, 10);
  *IPublicData::m_produce_info.add_troops() = troop(2, 20);
  *IPublicData::m_produce_info.add_troops() = troop(1, 30);
  EXPECT_EQ(IPublicData::getTroopInfo(1).num(), 30);  // the later entry wins
  EXPECT_EQ(IPublicData::getTroopInfo(2).num(), 20);

  IPublicData::subTroopInfo(1, 10);
  EXPECT_EQ(IPublicData::m_produce_info.troops(0).num(), 0);   // count equal: 0
  EXPECT_EQ(IPublicData::m_produce_info.troops(2).num(), 20);  // every entry of the id
  IPublicData::subTroopInfo(2, 25);
  EXPECT_EQ(IPublicData::m_produce_info.troops(1).num(), 0);  // count above: 0, never negative
  IPublicData::subTroopInfo(1, 5);
  EXPECT_EQ(IPublicData::m_produce_info.troops(2).num(), 15);
  {
    // A negative count would add troops: refused with one line, in every build.
    testsupport::LogCapture log;
    IPublicData::subTroopInfo(1, -5);
    EXPECT_EQ(IPublicData::m_produce_info.troops(2).num(), 15);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"IPublicData::subTroopInfo: refused count -5 for troop 1"});
  }
  IPublicData::m_produce_info.Clear();
}

TEST(PublicDataKeptReplies, SurviveResetDataButNotADroppedSession) {
  IPublicData::m_produce_info.add_troops()->set_num(3);
  IPublicData::m_corps_info.add_army_list();
  IPublicData::resetData();
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 1);
  IPublicData::dropSession(true);
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 0);
  EXPECT_EQ(IPublicData::m_corps_info.ByteSizeLong(), 0u);
}

}  // namespace
