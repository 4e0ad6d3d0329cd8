// The HUD's task strip: which task or achievement it shows, its completion
// animations, the claim on a tap and the jump for each kind of task.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "boss/BossInfoLayer.h"
#include "buildings/ShopUILayer.h"
#include "campaign/BattleSelectLayer.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/scene/Label.h"

namespace {

using basekit::BaseTest;

// Fills the static lists in IPublicData directly, lets the base draw its strip with taskShow, and
// reads back the strip's labels, named children and user data. The user data packs the shown entry
// as id * 10 + kind: 1 for the main list, 2 for the daily list, 3 for an achievement. A tap on a
// finished task turns it back into the type and id of the claim. Both fill helpers append, so a
// test that shows several contents calls clearTasks in between. Jumps are tested by calling
// taskSkip with the same kind and id.
void addTask(msg::get_task_info_reply& list, int id, int type, int cur, int max, int status = 0,
             int main = 0, int sub = 0) {
  auto* t = list.add_task_list();
  t->set_id(id);
  t->set_type(type);
  t->set_title("task " + std::to_string(id));
  t->set_cond_item_cur(cur);
  t->set_cond_item_max(max);
  t->set_status(status);
  t->set_cond_id_main(main);
  t->set_cond_id_sub(sub);
}

// The fixed level 4 does not enter the user data: achievement 7 packs to 73 from its id and kind
// alone.
void addAchievement(int id, int cur, int max, int status = 0) {
  auto* a = IPublicData::m_task_achievement.add_achievement_list();
  a->set_id(id);
  a->set_level(4);
  a->set_title("achievement " + std::to_string(id));
  a->set_cond_item_cur(cur);
  a->set_cond_item_max(max);
  a->set_status(status);
}

class TaskStrip : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    strip = hud("task_show_btn");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use strip
    // without a null check.
    ASSERT_NE(strip, nullptr);
  }
  intptr_t userData() const { return reinterpret_cast<intptr_t>(strip->getUserData()); }
  std::string title() const {
    auto* label = dynamic_cast<engine::Label*>(strip->getChildByTag(100));
    return label != nullptr ? label->getString() : "<none>";
  }
  // Counts the children instead of looking one up by name, because a lookup would hide a
  // duplicate.
  size_t named(const char* name) const {
    size_t n = 0;
    for (engine::Node* child : strip->getChildren()) n += child->getName() == name;
    return n;
  }
  // Empties only the data. The strip keeps its labels and user data until a taskShow finds
  // something else to show.
  static void clearTasks() {
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_task_info_everyday.Clear();
    IPublicData::m_task_achievement.Clear();
  }
  engine::Node* strip = nullptr;
};

TEST_F(TaskStrip, ChoosesAFinishedTaskFirstAndLetsTheLastMainTaskGiveWay) {
  struct Case {
    const char* name;
    std::function<void()> fill;
    std::string title;
    intptr_t userData;
    std::string progress;
  };
  // The order matters: all cases share one strip, and the last one expects what the case before it
  // left there.
  const std::vector<Case> cases = {
      {"a finished task wins over a finished achievement",
       [] {
         // Both entries keep status 0, so their full counters alone make them finished here. The
         // task packs to 1001 * 10 + 1 = 10011.
         addTask(IPublicData::m_task_info_main, 1001, 1, 5, 5);
         addAchievement(7, 3, 3);
       },
       "task 1001", 10011, "(5/5)"},
      {"an unfinished task 40000 gives way to an unfinished achievement",
       [] {
         // Compare task 500 in the next case, which holds its place against the same unfinished
         // achievement.
         addTask(IPublicData::m_task_info_main, 40000, 1, 0, 5);
         addAchievement(7, 1, 3);
       },
       "achievement 7", 73, "(1/3)"},
      {"another unfinished task stays before an unfinished achievement",
       [] {
         addTask(IPublicData::m_task_info_main, 500, 1, 1, 5);
         addAchievement(7, 1, 3);
       },
       "task 500", 5001, "(1/5)"},
      {"a finished achievement replaces an unfinished task",
       [] {
         addTask(IPublicData::m_task_info_main, 500, 1, 1, 5);
         addAchievement(8, 3, 3);
       },
       "achievement 8", 83, "(3/3)"},
      {"nothing to show keeps the content", [] {}, "achievement 8", 83, "(3/3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearTasks();
    c.fill();
    base->taskShow();
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(userData(), c.userData);
    auto* progress = dynamic_cast<engine::Label*>(strip->getChildByTag(101));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->getString(), c.progress);
  }
}

TEST_F(TaskStrip, TwoShowsOfAFinishedTaskLeaveOnePairOfAnimations) {
  addTask(IPublicData::m_task_info_main, 1001, 1, 5, 5);
  base->taskShow();
  // If the second show added its animations without regard to the first pair, both counts below
  // would be 2.
  base->taskShow();
  EXPECT_EQ(named("task_completed_anim_1"), 1u);
  EXPECT_EQ(named("task_completed_anim_2"), 1u);
  auto* status = dynamic_cast<engine::Label*>(strip->getChildByTag(102));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->getString(), "Claim");
  clearTasks();
  addTask(IPublicData::m_task_info_main, 500, 1, 1, 5);
  base->taskShow();
  EXPECT_EQ(named("task_completed_anim_1"), 0u);
  EXPECT_EQ(named("task_completed_anim_2"), 0u);
  // The pointer was taken before the last taskShow, so this relies on the label being updated in
  // place and not replaced.
  EXPECT_EQ(status->getString(), "Go");
}

TEST_F(TaskStrip, ATapClaimsTheDailyTaskOfTheUserData) {
  CBaseLayer::m_bIsNewPlayerIsOver = true;  // the daily list comes first
  addTask(IPublicData::m_task_info_everyday, 1001, 2, 4, 4, 1);
  base->taskShow();
  // 1001 * 10 + 2: the last digit is what tells this daily task from a main task with the same id.
  ASSERT_EQ(userData(), 10012);
  base->showUI(11, true);
  const auto sent = sentBy([&] {
    touch.tapNode(strip);
    frames.step();
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 62);
  msg::get_task_reward_send claim;
  ASSERT_TRUE(claim.ParseFromString(sent[0].body));
  EXPECT_EQ(claim.type(), 2);
  EXPECT_EQ(claim.id(), 1001);
  // Besides sending the request, the claim leaves its id with the message handler.
  EXPECT_EQ(CCommonHandleMsg::getInstance()->getWaitTaskRewardID(), 1001);
}

TEST_F(TaskStrip, TheLargestTaskIdSurvivesTheUserData) {
  addTask(IPublicData::m_task_info_main, 2147483647, 1, 2, 2, 1);
  base->taskShow();
  // 2147483647 * 10 + 1 needs 35 bits, so both the packing and the unpacking have to be done in a
  // 64-bit type.
  EXPECT_EQ(static_cast<long long>(userData()), 21474836471LL);
  base->showUI(11, true);
  const auto sent = sentBy([&] {
    touch.tapNode(strip);
    frames.step();
  });
  ASSERT_EQ(sent.size(), 1u);
  msg::get_task_reward_send claim;
  ASSERT_TRUE(claim.ParseFromString(sent[0].body));
  EXPECT_EQ(claim.type(), 1);
  EXPECT_EQ(claim.id(), 2147483647);
}

TEST_F(TaskStrip, ATapOnAnUnfinishedAchievementOnlyRemovesTheTutorialHand) {
  addAchievement(7, 1, 3, 0);
  base->taskShow();
  ASSERT_EQ(userData(), 73);
  base->showUI(11, true);
  engine::Node* hand = engine::Node::create();
  // A bare node is enough for the hand; the test finds it again by tag 999.
  strip->addChild(hand, 5, 999);
  const auto sent = cmdsSentBy([&] {
    touch.tapNode(strip);
    frames.step();
  });
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(strip->getChildByTag(999), nullptr);
  for (const char* name : {"ShopUILayer", "PVELevelSelectLayer", "BattleSelectLayer", "CTaskLayer"})
    EXPECT_EQ(scene->getChildByName(name), nullptr) << name;
  // The small button opens the task screen.
  engine::Node* more = strip->getChildByName("task_skip_btn");
  ASSERT_NE(more, nullptr);
  // Made visible by the test, so that the tap does not depend on whether the strip shows the
  // button for this entry.
  more->setVisible(true);
  touch.tapNode(more);
  frames.step();
  EXPECT_NE(scene->getChildByName("CTaskLayer"), nullptr);
}

TEST_F(TaskStrip, TheJumpOpensThePlaceOfTheTask) {
  struct Case {
    int main, sub;
    const char* screen;  // null: nothing opens
    int detail;          // shop kind or battle-menu entry
  };
  // For main condition 26 the sub condition decides: 2 opens the level select, 1 the battle menu,
  // 3 nothing. Condition 22 opens nothing here because the test has not yet placed a boss
  // building; it is tried again below with one.
  const Case cases[] = {
      {1, 10003, "ShopUILayer", 10003}, {13, 10009, "ShopUILayer", 10009},
      {3, 4, "PVELevelSelectLayer", 0}, {4, 4, "PVELevelSelectLayer", 0},
      {5, 0, "BattleSelectLayer", 2},   {6, 0, "BattleSelectLayer", 2},
      {24, 0, "BattleSelectLayer", 2},  {25, 0, "BattleSelectLayer", 2},
      {10, 0, "BattleSelectLayer", 3},  {27, 0, "BattleSelectLayer", 3},
      {26, 2, "PVELevelSelectLayer", 0}, {26, 1, "BattleSelectLayer", 2},
      {26, 3, nullptr, 0},              {22, 0, nullptr, 0},
      {28, 0, nullptr, 0},              {99, 0, nullptr, 0},
  };
  const char* screens[] = {"ShopUILayer", "PVELevelSelectLayer", "BattleSelectLayer"};
  armyOfHalfTheCapacity();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.main) + "/" + std::to_string(c.sub));
    clearTasks();
    addTask(IPublicData::m_task_info_main, 900, 1, 0, 5, 0, c.main, c.sub);
    // Type and id must match the task just added, since the jump takes its conditions from that
    // entry.
    base->taskSkip(1, 900);
    for (const char* name : screens) {
      engine::Node* open = scene->getChildByName(name);
      // Checks the expected screen and the absence of the others at once. The null test must come
      // first, because a std::string cannot be built from a null pointer.
      EXPECT_EQ(open != nullptr, c.screen != nullptr && std::string(c.screen) == name) << name;
      if (open == nullptr) continue;
      if (auto* shop = dynamic_cast<ShopUILayer*>(open)) EXPECT_EQ(shop->getSkipKind(), c.detail);
      if (auto* menu = dynamic_cast<BattleSelectLayer*>(open))
        EXPECT_EQ(menu->getSkillTag(), c.detail);
      // A screen left open would be found again in the next case and counted as its result.
      open->removeFromParent();
    }
  }
  // The boss building's panel, for 23 on its left tab.
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  base->addChild(map);
  // Kind 10017 and entity id 31 are the values the panel has to report below.
  CEntity* boss = CUnitMgr::getUnitMgr()->createBuildingUnit(
      basekit::kUid, 10017, 1, map->convertTileToMapCoord(engine::Vec2(12, 12)), 31, true);
  ASSERT_NE(boss, nullptr);
  for (int main : {22, 23}) {
    SCOPED_TRACE(main);
    clearTasks();
    addTask(IPublicData::m_task_info_main, 900, 1, 0, 5, 0, main, 0);
    base->taskSkip(1, 900);
    BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getNameID(), 10017);
    EXPECT_EQ(panel->getEntityID(), 31);
    EXPECT_EQ(panel->goesToSkillTab(), main == 23);
    // Removed so that the panel found for 23 cannot be the one opened for 22.
    panel->removeFromParent();
  }

  // An achievement has no jump.
  clearTasks();
  addAchievement(7, 1, 3);
  base->taskSkip(3, 7);
  for (const char* name : screens) EXPECT_EQ(scene->getChildByName(name), nullptr);
}

}  // namespace
