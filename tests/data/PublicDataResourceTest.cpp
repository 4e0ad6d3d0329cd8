// Player model: initial values, resource operations, the session identity and
// dropping the session.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "data/IPublicData.h"
#include "support/FakeClock.h"

namespace {

// Checks the scalar side of the player model: copying, adding and comparing resources, resetting
// counters, and setting or dropping the session identity. The fields are static and shared by the
// tests in a process, so tests write their own starting values before they act; only the test of
// initial values reads them untouched. This helper gives one value to the thirteen counters that
// addResource covers, so that each sum can be read off directly.
void setAllCounters(int value) {
  IPublicData::m_nDiamond = IPublicData::m_nGold = IPublicData::m_nAtomic = value;
  IPublicData::m_nSteel = IPublicData::m_nArmy_point = IPublicData::m_nBoss_point = value;
  IPublicData::m_nSkill_point = IPublicData::m_nFreeze_point = IPublicData::m_nMind_point = value;
  IPublicData::m_nBoss_point2 = IPublicData::m_nBoss_point3 = value;
  IPublicData::m_nBoss_point4 = IPublicData::m_nBoss_point5 = value;
}

TEST(PublicDataModel, StartsAtItsInitialValues) {
  // CTest runs every test in a process of its own; run in one process, the
  // other tests leave these fields as they found them (dropSession gives uid,
  // session and level their initial values again).
  EXPECT_EQ(IPublicData::m_nStamina_cd, -1);
  EXPECT_EQ(IPublicData::m_nNum_max, 11);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, -1);
  EXPECT_EQ(IPublicData::m_nUID, 0);
  EXPECT_TRUE(IPublicData::m_sSession.empty());
  EXPECT_EQ(IPublicData::m_nLv, 0);
  EXPECT_FALSE(IPublicData::b_BeAttacked);
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
  // A serialized size of 0 means that no field of the message is set.
  EXPECT_EQ(IPublicData::m_legion_info.ByteSizeLong(), 0u);
  EXPECT_EQ(IPublicData::m_accCards.size(), 0);
}

TEST(PublicDataModel, SetResourceCopiesPresentFieldsOnly) {
  // Five different starting values, so a field that is skipped or mixed up with another shows.
  // Steel is absent from the message and must stay at 6.
  IPublicData::m_nGold = 5;
  IPublicData::m_nSteel = 6;
  IPublicData::m_nWarScore = 7;
  IPublicData::m_nCurWorker = 8;
  IPublicData::m_nAtomic = 9;
  msg::resource_info info;
  info.set_gold(100);
  // Some message fields go to members with other names: oil to m_nAtomic, rank_point to
  // m_nWarScore and free_worker_num to m_nCurWorker.
  info.set_oil(200);
  info.set_rank_point(30);
  info.set_free_worker_num(2);
  info.set_boss_point_5(55);
  info.set_vip_point(999);
  IPublicData::setResource(info, false);
  EXPECT_EQ(IPublicData::m_nGold, 100);
  EXPECT_EQ(IPublicData::m_nAtomic, 200);
  EXPECT_EQ(IPublicData::m_nSteel, 6);
  EXPECT_EQ(IPublicData::m_nWarScore, 30);
  EXPECT_EQ(IPublicData::m_nCurWorker, 2);
  EXPECT_EQ(IPublicData::m_nBoss_point5, 55);
}

TEST(PublicDataModel, AddResourceAddsTheCountersItCovers) {
  // Every counter starts at 10 and gets a different amount, so two swapped fields would give wrong
  // sums. Mind point gets -13 and ends at -3: negative amounts are subtracted and the result is
  // not held at 0.
  setAllCounters(10);
  IPublicData::m_nExp = 1;
  IPublicData::m_nLv = 3;
  IPublicData::m_nStamina = 4;
  msg::resource_info info;
  info.set_diamond(1);
  info.set_gold(2);
  info.set_oil(3);
  info.set_steel(4);
  info.set_skill_point(5);
  info.set_army_point(6);
  info.set_boss_point(7);
  info.set_boss_point_2(8);
  info.set_boss_point_3(9);
  info.set_boss_point_4(10);
  info.set_boss_point_5(11);
  info.set_freeze_point(12);
  info.set_mind_point(-13);
  // Experience, level and stamina are present in the message but are not added; they must keep 1,
  // 3 and 4.
  info.set_exp(100);
  info.set_lv(100);
  info.set_stamina(100);
  IPublicData::addResource(info);
  EXPECT_EQ(IPublicData::m_nDiamond, 11);
  EXPECT_EQ(IPublicData::m_nGold, 12);
  EXPECT_EQ(IPublicData::m_nAtomic, 13);
  EXPECT_EQ(IPublicData::m_nSteel, 14);
  EXPECT_EQ(IPublicData::m_nSkill_point, 15);
  EXPECT_EQ(IPublicData::m_nArmy_point, 16);
  EXPECT_EQ(IPublicData::m_nBoss_point, 17);
  EXPECT_EQ(IPublicData::m_nBoss_point2, 18);
  EXPECT_EQ(IPublicData::m_nBoss_point3, 19);
  EXPECT_EQ(IPublicData::m_nBoss_point4, 20);
  EXPECT_EQ(IPublicData::m_nBoss_point5, 21);
  EXPECT_EQ(IPublicData::m_nFreeze_point, 22);
  EXPECT_EQ(IPublicData::m_nMind_point, -3);
  EXPECT_EQ(IPublicData::m_nExp, 1);
  EXPECT_EQ(IPublicData::m_nLv, 3);
  EXPECT_EQ(IPublicData::m_nStamina, 4);
}

TEST(PublicDataModel, AddResourceSaturatesInsteadOfWrapping) {
  // INT_MAX - 1 plus 10 must stop at INT_MAX, and INT_MIN + 1 minus 10 at INT_MIN. A plain int sum
  // would be signed overflow, which is undefined behaviour in C++.
  IPublicData::m_nGold = INT_MAX - 1;
  IPublicData::m_nSteel = INT_MIN + 1;
  msg::resource_info info;
  info.set_gold(10);
  info.set_steel(-10);
  IPublicData::addResource(info);
  EXPECT_EQ(IPublicData::m_nGold, INT_MAX);
  EXPECT_EQ(IPublicData::m_nSteel, INT_MIN);
}

// One row of the affordability table. The balance is what is held minus the cost for the last kind
// tested, negative on a shortfall; it stays 12345 when no kind was tested.
struct ResEnoughCase {
  const char* name;
  msg::resource_info cost;
  bool enough;
  int balance;  // expected balance; the caller starts it at 12345
};

// Builds a cost with only the named fields set. The order of the pairs has no effect, since
// isResEnough has its own order of tests. An unknown name fails the running test, so a misspelt
// row cannot pass as an emptier cost.
msg::resource_info cost(std::initializer_list<std::pair<const char*, int>> fields) {
  msg::resource_info info;
  for (const auto& field : fields) {
    const std::string name = field.first;
    const int v = field.second;
    if (name == "diamond")
      info.set_diamond(v);
    else if (name == "gold")
      info.set_gold(v);
    else if (name == "oil")
      info.set_oil(v);
    else if (name == "steel")
      info.set_steel(v);
    else if (name == "army_point")
      info.set_army_point(v);
    else if (name == "boss_point")
      info.set_boss_point(v);
    else if (name == "boss_point_2")
      info.set_boss_point_2(v);
    else if (name == "skill_point")
      info.set_skill_point(v);
    else if (name == "freeze_point")
      info.set_freeze_point(v);
    else if (name == "mind_point")
      info.set_mind_point(v);
    else if (name == "stamina")
      info.set_stamina(v);
    else if (name == "exp")
      info.set_exp(v);
    else
      ADD_FAILURE() << "unknown field " << name;
  }
  return info;
}

TEST(PublicDataModel, IsResEnoughTable) {
  // The balances follow from the amounts set in the loop below. Gold 30 - 100 gives -70 and ends
  // the check. With gold 10 and steel 4 both are covered, and the later steel leaves 10 - 4 = 6.
  // Oil 40 - 40 gives 0, which still counts as enough. For INT_MIN gold, 30 minus the cost exceeds
  // the int range and is held at INT_MAX.
  const ResEnoughCase cases[] = {
      // Gold is tested before steel, so the steel shortfall is never reached.
      {"gold short, steel short", cost({{"gold", 100}, {"steel", 50}}), false, -70},
      {"empty cost", cost({}), true, 12345},
      {"all covered: surplus of the last kind", cost({{"gold", 10}, {"steel", 4}}), true, 6},
      {"diamond before gold", cost({{"gold", 1000}, {"diamond", 60}}), false, -10},
      {"exactly enough", cost({{"oil", 40}}), true, 0},
      {"mind point last", cost({{"diamond", 1}, {"mind_point", 90}}), false, -10},
      {"boss kind 2 never tested", cost({{"boss_point_2", 1000}}), true, 12345},
      {"stamina and exp never tested", cost({{"stamina", 1000}, {"exp", 1000}}), true, 12345},
      {"boss point tested", cost({{"boss_point", 81}}), false, -1},
      {"skill before freeze", cost({{"freeze_point", 500}, {"skill_point", 100}}), false, -20},
      {"hostile cost does not overflow", cost({{"gold", INT_MIN}}), true, INT_MAX},
  };
  for (const ResEnoughCase& c : cases) {
    // The amounts are set again for each row so that no row depends on the one before. Boss kind
    // 2, stamina and experience are held at 0, which shows that a cost of 1000 in them is ignored
    // rather than covered.
    IPublicData::m_nDiamond = 50;
    IPublicData::m_nGold = 30;
    IPublicData::m_nAtomic = 40;
    IPublicData::m_nSteel = 10;
    IPublicData::m_nArmy_point = 80;
    IPublicData::m_nBoss_point = 80;
    IPublicData::m_nBoss_point2 = 0;
    IPublicData::m_nSkill_point = 80;
    IPublicData::m_nFreeze_point = 80;
    IPublicData::m_nMind_point = 80;
    IPublicData::m_nStamina = 0;
    IPublicData::m_nExp = 0;
    int balance = 12345;
    EXPECT_EQ(IPublicData::isResEnough(c.cost, balance), c.enough) << c.name;
    EXPECT_EQ(balance, c.balance) << c.name;
  }
  // Looking for another raid opponent costs its gold price, which is none:
  // affordable with an empty purse, whatever the level.
  IPublicData::m_nGold = 0;
  IPublicData::m_nLv = 80;
  int balance = 12345;
  // A gold field set to 0 still counts as tested, so the balance becomes 0 - 0 = 0 instead of
  // keeping 12345 as it does for an empty cost.
  EXPECT_TRUE(IPublicData::isResEnough(cost({{"gold", IPublicData::getPvpGold()}}), balance));
  EXPECT_EQ(balance, 0) << "nothing short";
  // Puts the level back to 0, the value that the test of initial values expects if it runs later
  // in the same process.
  IPublicData::m_nLv = 0;
}

TEST(PublicDataModel, ResetDataClearsExactlyTheSessionCounters) {
  // Pointers let one loop fill and check each group. The groups cut across related fields: free
  // workers are cleared but the worker maximum is kept, and gold is cleared but skill and boss
  // points are kept.
  int* cleared[] = {
      &IPublicData::m_nGold,           &IPublicData::m_nSteel,     &IPublicData::m_nAtomic,
      &IPublicData::m_nDiamond,        &IPublicData::m_nGoldStore, &IPublicData::m_nAtomicStore,
      &IPublicData::m_nSteelStore,     &IPublicData::m_nMaxTroops, &IPublicData::m_nCurTroops,
      &IPublicData::m_nTrainingTroops, &IPublicData::m_nCurWorker};
  int* kept[] = {
      &IPublicData::m_nLv,          &IPublicData::m_nExp,         &IPublicData::m_nRank,
      &IPublicData::m_nVipLv,       &IPublicData::m_nVip_lv_buff, &IPublicData::m_nVipExp,
      &IPublicData::m_nStamina,     &IPublicData::m_nSkill_point, &IPublicData::m_nMaxWorker,
      &IPublicData::m_nJJCRank_cur, &IPublicData::m_nWarScore,    &IPublicData::m_nBoss_point};
  for (int* field : cleared) *field = 77;
  for (int* field : kept) *field = 88;
  // The identity must outlive resetData; only dropSession forgets it.
  IPublicData::setSessionIdentity(42, "sess");
  IPublicData::resetData();
  for (int* field : cleared) EXPECT_EQ(*field, 0);
  for (int* field : kept) EXPECT_EQ(*field, 88);
  EXPECT_EQ(IPublicData::m_nUID, 42);
  EXPECT_EQ(IPublicData::m_sSession, "sess");
}

TEST(PublicDataModel, SessionIdentityViewAndSnapshotAgree) {
  // The identity can be read from the two plain members or as one snapshot, and a single set call
  // must update both.
  IPublicData::setSessionIdentity(1001, "abc");
  EXPECT_EQ(IPublicData::m_nUID, 1001);
  EXPECT_EQ(IPublicData::m_sSession, "abc");
  IPublicData::SessionIdentity copy = IPublicData::sessionIdentity();
  EXPECT_EQ(copy.uid, 1001);
  EXPECT_EQ(copy.session, "abc");
}

TEST(PublicDataModel, SessionSnapshotIsConsistentAcrossThreads) {
  // A reader thread (as the heartbeat thread) only ever sees a uid and a
  // session that were set together.
  IPublicData::setSessionIdentity(0, "s0|");
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  // The reader only counts mismatches; the expectation comes after the join, on the main thread.
  std::thread reader([&] {
    while (!stop.load()) {
      IPublicData::SessionIdentity id = IPublicData::sessionIdentity();
      // The session text repeats its uid, so a mixed pair is detectable: uid 12 with "s13|" fails
      // the prefix check. The closing bar keeps uid 1 from matching "s12|".
      const std::string prefix = "s" + std::to_string(id.uid) + "|";
      if (id.session.compare(0, prefix.size(), prefix) != 0) ++torn;
    }
  });
  // The tail varies from 0 to 63 characters, so the writer keeps changing the length of the string
  // while the reader copies it; i = 65 gives "s65|x".
  for (int i = 1; i <= 3000; ++i) {
    IPublicData::setSessionIdentity(i, "s" + std::to_string(i) + "|" + std::string(i % 64, 'x'));
  }
  // Must come before the join, since the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(IPublicData::sessionIdentity().uid, 3000);
}

TEST(PublicDataModel, DropSessionForgetsTheAccount) {
  // Has to exist before dropSession, which stamps both offline times with the current clock; the
  // values 1 and 2 set below are replaced by 1800000000.
  testsupport::FakeClock clock(1800000000);
  IPublicData::setSessionIdentity(7, "live");
  IPublicData::m_nLv = 20;
  IPublicData::m_nRank = 5;
  IPublicData::m_nOfflineTime = 1;
  IPublicData::m_ArenaReportOfflineTime = 2;
  IPublicData::m_accCards.Add()->set_type(1);

  // With false the identity, level and cards are cleared but the rank stays at 5.
  IPublicData::dropSession(false);
  EXPECT_EQ(IPublicData::m_nUID, 0);
  EXPECT_TRUE(IPublicData::m_sSession.empty());
  EXPECT_EQ(IPublicData::sessionIdentity().uid, 0);
  EXPECT_TRUE(IPublicData::sessionIdentity().session.empty());
  EXPECT_EQ(IPublicData::m_nLv, 0);
  EXPECT_EQ(IPublicData::m_nRank, 5);
  EXPECT_EQ(IPublicData::m_nOfflineTime, 1800000000);
  EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, 1800000000);
  EXPECT_EQ(IPublicData::m_accCards.size(), 0);

  // With true the rank is cleared as well.
  IPublicData::dropSession(true);
  EXPECT_EQ(IPublicData::m_nRank, 0);
}

}  // namespace
