// The home base's boss, general and elite-list replies: bosses placed beside
// their buildings (guarding unless under repair), the repair animation and
// sound, the stored lists by building, the open boss and general panels,
// and the elite list that waits 0.1 s.
#include <string>
#include <vector>

#include "campaign/EliteSelectLayer.h"
#include "BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "engine/scene/Scene.h"
#include "generals/GeneralInfoLayer.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using engine::Vec2;

// Bits of a boss's status. They combine: on duty and under repair is 0x4 | 0x10 = 0x14, and a
// finished repair takes that back to 0x4.
constexpr int kOnDuty = 0x4;
constexpr int kRepair = 0x10;

// A level 1 boss. The time is the repair time left and stays 0 unless the boss is under repair.
msg::boss_info Boss(int id, int status, int time = 0) {
  msg::boss_info boss;
  boss.set_id(id);
  boss.set_lv(1);
  boss.set_status(status);
  boss.set_time(time);
  return boss;
}

// A successful reply for one building. The building is named by its kind, such as 10015, and not
// by its entity id.
msg::get_boss_info_reply BossList(int building, const std::vector<msg::boss_info>& bosses) {
  msg::get_boss_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_build_id(building);
  for (const msg::boss_info& boss : bosses) *reply.add_boss_list() = boss;
  return reply;
}

// The general panel on a building, recording what the home base hands it.
struct HeardGeneralPanel : GeneralInfoLayer {
  // Opens the recording panel in the place of the real one. Setting the static pointer is what
  // makes getGeneralInfoLayer return it, and so what lets the home base's replies reach it. When
  // the frame cannot be opened the pointer is left alone.
  static HeardGeneralPanel* openOn(int entityId) {
    auto* panel = openFrame<HeardGeneralPanel>(entityId, VIEW_FUNCTION, 1038, "GeneralInfoLayer");
    if (panel != nullptr) m_pGeneralInfoLayer = panel;
    return panel;
  }
  // This and the three overrides below note the message first and then run the real panel's code,
  // so the record holds what was handed over and the panel still behaves as usual.
  void resfreshUI(const msg::get_general_info_reply& reply) override {
    lists.push_back(reply);
    GeneralInfoLayer::resfreshUI(reply);
  }
  void resfreshGeneral(const msg::general_info& general) override {
    generals.push_back(general);
    GeneralInfoLayer::resfreshGeneral(general);
  }
  // The reply comes as a non-const reference, so the copy is taken before the real panel has a
  // chance to change it.
  void changeState(msg::general_set_stat_reply& reply) override {
    stateReplies.push_back(reply);
    GeneralInfoLayer::changeState(reply);
  }
  void updateSkillbookNum(const msg::general_skill& book) override {
    bookCounts.push_back(book);
    GeneralInfoLayer::updateSkillbookNum(book);
  }
  const std::vector<msg::get_general_info_reply>& shownLists() const { return lists; }
  const std::vector<msg::general_info>& shownGenerals() const { return generals; }
  const std::vector<msg::general_set_stat_reply>& states() const { return stateReplies; }
  const std::vector<msg::general_skill>& books() const { return bookCounts; }
  // Messages in order of arrival, one entry per call. Tests compare sizes to show that a reply
  // was, or was not, passed on.
  std::vector<msg::get_general_info_reply> lists;
  std::vector<msg::general_info> generals;
  std::vector<msg::general_set_stat_reply> stateReplies;
  std::vector<msg::general_skill> bookCounts;
};

class BossReplies : public BaseTest {
 protected:
  // The map hangs on the base, so the base has to exist first. The building helper needs the map
  // to turn tiles into positions.
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    ASSERT_NE(map, nullptr);
    base->addChild(map);
  }
  // Takes tile coordinates and converts them to map coordinates. The id is the entity id by which
  // panels are opened, while the kind is the number that boss lists use. A failed creation is
  // reported but does not stop the test, since a function that returns a value cannot use ASSERT;
  // the result is then null.
  CBuildingUnit* building(int kind, int x, int y, int id) {
    CEntity* made = CUnitMgr::getUnitMgr()->createBuildingUnit(
        kUid, kind, 1,
        map->convertTileToMapCoord(Vec2(static_cast<float>(x), static_cast<float>(y))), id, true);
    EXPECT_NE(made, nullptr);
    return dynamic_cast<CBuildingUnit*>(made);
  }
  // The bosses of a kind the unit manager holds (a replaced one leaves it).
  static std::vector<CEntity*> bossesOf(int kind) {
    return CUnitMgr::getUnitMgr()->getEntityByNameID(kind);
  }
  // Looks at the current goal and then at the queued ones, because a boss that has just been
  // placed may have its guard goal waiting in the queue.
  static bool guards(CEntity* boss) {
    if (boss->getCurrentGoal() != nullptr && boss->getCurrentGoal()->type == CEntity::GOAL_GUARD)
      return true;
    for (int type : boss->getQueuedGoalTypes())
      if (type == CEntity::GOAL_GUARD) return true;
    return false;
  }
  size_t repairAnimations() const {
    size_t n = 0;
    for (engine::Node* child : map->getChildren())
      n += child->getName().empty() && dynamic_cast<engine::Sprite*>(child) != nullptr &&
           dynamic_cast<CEntity*>(child) == nullptr;
    return n;
  }
  CTipsLayer* tips() const {
    return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  }
  // Turns any reply that has a msg_reply field named "reply" into a refusal and delivers it.
  // Reflection finds the field, so one helper serves all the reply types. The caller's message is
  // changed in place and stays a failure, so its error number must be set back to 0 before it can
  // be used as a success again.
  void failWith(int cmd, google::protobuf::Message& reply) {
    auto* result = dynamic_cast<msg::msg_reply*>(reply.GetReflection()->MutableMessage(
        &reply, reply.GetDescriptor()->FindFieldByName("reply")));
    ASSERT_NE(result, nullptr);
    result->set_err_no(1234);
    result->set_err_msg("refused");
    recv(cmd, reply);
  }

  // A child of the base, which is therefore what keeps it in the scene.
  CTileMap* map = nullptr;
};

TEST_F(BossReplies, BossesOnDutyStandBesideTheirBuildingAndTheRepairSoundStartsOnce) {
  CBuildingUnit* hall = building(10015, 10, 10, 91);
  building(10016, 20, 20, 92);
  // Two on duty, the second under repair: one building shows one boss, so
  // the second takes the place of the first, and does not guard.
  recv(90, BossList(10015, {Boss(20001, kOnDuty), Boss(20002, kOnDuty | kRepair, 50)}));
  frames.step();
  EXPECT_TRUE(bossesOf(20001).empty());
  ASSERT_EQ(bossesOf(20002).size(), 1u);
  // Being on duty is not enough to guard: the repair bit, set together with the duty bit, rules it
  // out.
  EXPECT_FALSE(guards(bossesOf(20002)[0]));
  EXPECT_NE(hall->getRepairAni(), nullptr);
  EXPECT_EQ(audio()->callsOf("playEffect").size(), 1u);
  // A non-zero id marks the repair sound as started. It is what later lists have to respect if
  // they are not to start a second one.
  EXPECT_NE(base->m_nRepairSoundID, 0);
  // The same list again: the animation afresh (still one), no second sound.
  recv(90, BossList(10015, {Boss(20002, kOnDuty | kRepair, 40)}));
  frames.step();
  EXPECT_EQ(audio()->callsOf("playEffect").size(), 1u);
  EXPECT_EQ(bossesOf(20002).size(), 1u);
  EXPECT_NE(hall->getRepairAni(), nullptr);
  // A healthy boss on duty at the other building guards it; one off duty is
  // not placed.
  recv(90, BossList(10016, {Boss(20001, kOnDuty), Boss(20003, 0)}));
  frames.step();
  // Boss 20001 was displaced at the first building and appears again here, this time at the second
  // one.
  ASSERT_EQ(bossesOf(20001).size(), 1u);
  EXPECT_TRUE(guards(bossesOf(20001)[0]));
  EXPECT_EQ(audio()->callsOf("playEffect").size(), 1u);
  // The lists: the second reply of 10015 replaced its list, 10016 added one.
  ASSERT_EQ(base->m_vecBossInfo.size(), 2u);
  EXPECT_EQ(base->m_vecBossInfo[0].build_id(), 10015);
  ASSERT_EQ(base->m_vecBossInfo[0].boss_list_size(), 1);
  // The 40 comes from the second list. Had the lists been merged or the new one dropped, the two
  // bosses or the time of 50 would still be there.
  EXPECT_EQ(base->m_vecBossInfo[0].boss_list(0).time(), 40);
  EXPECT_EQ(base->m_vecBossInfo[1].build_id(), 10016);
  // Both bosses are stored although only one was placed: duty decides what stands on the map, not
  // what is kept in the list.
  EXPECT_EQ(base->m_vecBossInfo[1].boss_list_size(), 2);
}

TEST_F(BossReplies, TheOpenBossPanelHearsEveryBossReply) {
  CBuildingUnit* hall = building(10015, 10, 10, 91);
  recv(90, BossList(10015, {Boss(20002, kOnDuty | kRepair, 50)}));
  // Opened by entity id 91, the hall made above. The list sent next is the first one to arrive
  // while the panel is open, and its time of 30 tells it apart from the earlier 50.
  BossInfoLayer* panel = BossInfoLayer::createWithType(91, 7);
  ASSERT_NE(panel, nullptr);
  recv(90, BossList(10015, {Boss(20002, kOnDuty | kRepair, 30)}));
  ASSERT_EQ(panel->getBossInfo().boss_list_size(), 1);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).time(), 30);

  msg::upgrade_boss_reply upgrade;
  upgrade.mutable_reply()->set_err_no(0);
  upgrade.set_boss_id(20002);
  // An upgrade reply names the boss but no building, so the boss has to be found by its id. Its
  // status replaces the old one, which also removes the repair bit.
  upgrade.set_level(3);
  upgrade.set_status(kOnDuty);
  upgrade.mutable_resource()->set_gold(70);
  recv(92, upgrade);
  // The resource in a reply is the new total and not a gain: gold reads 70, then 60, then 50 as
  // the replies of this test come in.
  EXPECT_EQ(IPublicData::m_nGold, 70);
  ASSERT_EQ(panel->getBossInfo().boss_list(0).id(), 20002);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).lv(), 3);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).status(), kOnDuty);

  msg::upgrade_boss_skill_reply skill;
  skill.mutable_reply()->set_err_no(0);
  skill.set_boss_id(20002);
  skill.set_skill_id(5);
  skill.set_skill_lv(2);
  skill.mutable_resource()->set_gold(60);
  recv(97, skill);
  EXPECT_EQ(IPublicData::m_nGold, 60);
  ASSERT_GE(panel->getBossInfo().boss_list(0).skill_list_size(), 1);
  const auto& skills = panel->getBossInfo().boss_list(0).skill_list();
  // Searches for the skill by id and level together, so its position in the list does not matter.
  EXPECT_TRUE(std::any_of(skills.begin(), skills.end(),
                          [](const msg::boss_skill_info& s) { return s.id() == 5 && s.lv() == 2; }));

  msg::change_boss_battle_reply state;
  state.mutable_reply()->set_err_no(0);
  msg::hero_status* onDuty = state.add_status();
  onDuty->set_boss_id(20002);
  // Puts the repair bit back after the upgrade removed it. The finished repair below then has a
  // bit to clear.
  onDuty->set_status(kOnDuty | kRepair);
  recv(96, state);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).status(), kOnDuty | kRepair);

  // The repair finished: the boss's time and bit go, the panel and the
  // building hear it; the sound waits for the repair tick.
  msg::finish_boss_repair_reply repaired;
  repaired.mutable_reply()->set_err_no(0);
  repaired.set_boss_id(20002);
  repaired.mutable_resource()->set_gold(50);
  recv(94, repaired);
  const msg::boss_info& boss = base->m_vecBossInfo[0].boss_list(0);
  // The time falls from 30 to 0 and the status from 0x14 to 0x4 in the base's own list. The panel
  // is checked separately because it answers from its own getBossInfo.
  EXPECT_EQ(boss.time(), 0);
  EXPECT_EQ(boss.status(), kOnDuty);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).time(), 0);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).status() & kRepair, 0);
  EXPECT_EQ(hall->getRepairAni(), nullptr);
  EXPECT_EQ(IPublicData::m_nGold, 50);
  EXPECT_NE(base->m_nRepairSoundID, 0);
  EXPECT_TRUE(audio()->callsOf("stopEffect").empty());

  // Failures reach the error handler and the panel hears nothing.
  upgrade.set_level(9);
  // The message still names boss 20002 and now level 9, so a panel that heard it would show 9. The
  // 3 from the successful upgrade must remain.
  failWith(92, upgrade);
  EXPECT_NE(tips(), nullptr);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).lv(), 3);
}

TEST_F(BossReplies, ARepairOfAnUnknownBossStillPaysAndIsHeardByNoPanel) {
  building(10015, 10, 10, 91);
  recv(90, BossList(10015, {Boss(20002, kOnDuty | kRepair, 50)}));
  BossInfoLayer* panel = BossInfoLayer::createWithType(91, 7);
  ASSERT_NE(panel, nullptr);
  // Sent again with the panel open, so that the panel holds a boss whose time can be seen to stay
  // at 50.
  recv(90, BossList(10015, {Boss(20002, kOnDuty | kRepair, 50)}));
  msg::finish_boss_repair_reply repaired;
  repaired.mutable_reply()->set_err_no(0);
  repaired.set_boss_id(99999);
  repaired.mutable_resource()->set_gold(321);
  recv(94, repaired);
  // The resources are taken over even though no stored boss has the id 99999.
  EXPECT_EQ(IPublicData::m_nGold, 321);
  EXPECT_EQ(base->m_vecBossInfo[0].boss_list(0).time(), 50);
  ASSERT_EQ(panel->getBossInfo().boss_list_size(), 1);
  EXPECT_EQ(panel->getBossInfo().boss_list(0).time(), 50) << "the panel's own boss is untouched";
}

TEST_F(BossReplies, TheGeneralPanelHearsItsRepliesTheFirstTwoEvenOnFailure) {
  // Without a panel the replies only change the resources.
  msg::general_wash_point_reply wash;
  wash.mutable_reply()->set_err_no(0);
  wash.mutable_ginfo()->set_id(7);
  wash.mutable_resource()->set_gold(40);
  recv(183, wash);
  EXPECT_EQ(IPublicData::m_nGold, 40);

  CBuildingUnit* hall = building(10015, 10, 10, 95);
  HeardGeneralPanel* panel = HeardGeneralPanel::openOn(hall->getEntityID());
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(GeneralInfoLayer::getGeneralInfoLayer(), panel);
  msg::general_add_point_reply points;
  points.mutable_ginfo()->set_id(11);
  // The reply is a failure, yet the general it carries is shown on the panel, and the tip about
  // the error appears as well. The state reply below behaves in the same way.
  failWith(177, points);
  ASSERT_EQ(panel->shownGenerals().size(), 1u);
  EXPECT_EQ(panel->shownGenerals()[0].id(), 11);
  EXPECT_NE(tips(), nullptr);
  // Removed so that the next check for a tip can only be met by a new one.
  tips()->removeFromParent();

  msg::general_set_stat_reply stat;
  stat.set_id(12);
  stat.set_stat(1);
  failWith(179, stat);
  ASSERT_EQ(panel->states().size(), 1u);
  EXPECT_EQ(panel->states()[0].id(), 12);
  EXPECT_NE(tips(), nullptr);
  tips()->removeFromParent();

  msg::general_skill_set_reply skill;
  skill.mutable_reply()->set_err_no(0);
  skill.mutable_ginfo()->set_id(13);
  skill.mutable_skill_book()->set_id(4);
  skill.mutable_skill_book()->set_num(2);
  // One reply feeds the panel twice: the general goes to resfreshGeneral and the book to
  // updateSkillbookNum, so both records grow.
  recv(181, skill);
  ASSERT_EQ(panel->shownGenerals().size(), 2u);
  EXPECT_EQ(panel->shownGenerals()[1].id(), 13);
  ASSERT_EQ(panel->books().size(), 1u);
  EXPECT_EQ(panel->books()[0].num(), 2);
  // A failed skill set shows nothing on the panel.
  failWith(181, skill);
  // Unlike the first two replies, a refused skill set stops before the panel, so the number of
  // book records stays at 1.
  EXPECT_EQ(panel->books().size(), 1u);
  tips()->removeFromParent();

  wash.mutable_ginfo()->set_id(14);
  wash.mutable_resource()->set_gold(30);
  recv(183, wash);
  // Three generals by now: 11 from the refused points, 13 from the skill set and 14 from the wash.
  ASSERT_EQ(panel->shownGenerals().size(), 3u);
  EXPECT_EQ(panel->shownGenerals()[2].id(), 14);
  EXPECT_EQ(IPublicData::m_nGold, 30);

  msg::get_general_info_reply list;
  list.mutable_reply()->set_err_no(0);
  list.add_general_list()->set_id(15);
  recv(184, list);
  ASSERT_EQ(panel->shownLists().size(), 1u);
  EXPECT_EQ(panel->shownLists()[0].general_list(0).id(), 15);
  // The same list as a refusal; the count of 1 shows that only the successful one was passed on.
  failWith(184, list);
  EXPECT_EQ(panel->shownLists().size(), 1u);
}

// A panel that left the scene while something still holds it (a dialog's
// callback, the guide) hears none of the general replies; the home base
// still pays what they carry.
TEST_F(BossReplies, AGeneralPanelThatLeftTheSceneHearsNoGeneralReply) {
  CBuildingUnit* hall = building(10015, 10, 10, 95);
  HeardGeneralPanel* panel = HeardGeneralPanel::openOn(hall->getEntityID());
  ASSERT_NE(panel, nullptr);
  // Keeps the panel alive after it leaves the scene. Without this reference its records could not
  // be read at the end.
  auto held = engine::hold(panel);
  panel->removeFromParent();
  EXPECT_EQ(GeneralInfoLayer::getGeneralInfoLayer(), nullptr);

  msg::general_add_point_reply points;
  // Every reply in this test is a success, so an empty record cannot be explained by a refusal.
  points.mutable_reply()->set_err_no(0);
  points.mutable_ginfo()->set_id(11);
  recv(177, points);
  msg::general_set_stat_reply stat;
  stat.mutable_reply()->set_err_no(0);
  stat.set_id(12);
  stat.set_stat(1);
  recv(179, stat);
  msg::general_skill_set_reply skill;
  skill.mutable_reply()->set_err_no(0);
  skill.mutable_ginfo()->set_id(13);
  skill.mutable_skill_book()->set_id(4);
  skill.mutable_skill_book()->set_num(2);
  recv(181, skill);
  msg::general_wash_point_reply wash;
  wash.mutable_reply()->set_err_no(0);
  wash.mutable_ginfo()->set_id(14);
  wash.mutable_resource()->set_gold(30);
  recv(183, wash);
  msg::get_general_info_reply list;
  list.mutable_reply()->set_err_no(0);
  list.add_general_list()->set_id(15);
  recv(184, list);

  EXPECT_TRUE(panel->shownGenerals().empty());
  EXPECT_TRUE(panel->states().empty());
  EXPECT_TRUE(panel->books().empty());
  EXPECT_TRUE(panel->shownLists().empty());
  // The wash reply was the one carrying gold, so this shows that it was processed although no
  // panel was there to hear it.
  EXPECT_EQ(IPublicData::m_nGold, 30);
}

TEST_F(BossReplies, TheEliteListWaitsATenthOfASecond) {
  // Captures from before the first list, so a message about replacing an open map would be seen at
  // any point of the test.
  testsupport::LogCapture log;
  msg::get_elite_base_list_reply list;
  list.mutable_reply()->set_err_no(0);
  list.add_elite_list()->set_id(31);
  list.add_elite_list()->set_id(32);
  recv(280, list);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr);
  frames.step(0.05f);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr);
  // Takes the time to 0.05 + 0.06 = 0.11 s, just past the delay.
  frames.step(0.06f);
  EliteSelectLayer* map = EliteSelectLayer::getEliteSelectLayer();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getBaseCount(), 2);
  // A refused list goes to the error handler and opens nothing.
  failWith(280, list);
  EXPECT_NE(tips(), nullptr);
  // Twice the delay, so a map wrongly scheduled by the refused list would have opened by now and
  // replaced the pointer compared below.
  frames.advance(0.2);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), map);
  EXPECT_FALSE(log.contains("replaces the open elite map"));
}

}  // namespace
