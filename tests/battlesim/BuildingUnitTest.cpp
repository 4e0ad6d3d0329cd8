// Building units: creation from the tables, build and upgrade countdowns with
// their reports, production and collection, loot per hit, wall joints,
// moving and placing over the base, and the replay steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildingUnitKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/EntityAction.h"
#include "data/CAnimationConfig.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/LogCapture.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

namespace {

using buildingkit::BuildingTest;
using engine::Value;
using engine::Vec2;

// Adds the prompt counter that the collection test compares before and after collecting. The wall
// clock, the loopback server and the maps come from BuildingTest, and a fresh fixture is made for
// each test, so entity and marker counts start anew.
class BuildingUnitTest : public BuildingTest {
 protected:
  // Counts only the direct children of the scene that are CPromptMsg. Callers compare two counts
  // instead of expecting a fixed number, because prompts of an earlier case may still be up.
  size_t prompts() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildrenView())
      n += dynamic_cast<CPromptMsg*>(child) != nullptr;
    return n;
  }
};

// A part that is absent or has no main sprite counts as not shown, so a false result alone does
// not prove that the joint exists. The checks that expect true cover that.
bool jointShown(CBuildingUnit* b, const char* name) {
  CUnitPart* part = b->getPart(name);
  return part != nullptr && part->getMainPart() != nullptr && part->getMainPart()->isVisible();
}

// Two mines of the same kind are made, one at level 1 and one at level 0. Both read the level-1
// row, yet their countdowns differ: the built one upgrades with the level-2 row's 60 s, the
// planned one builds with the level-1 row's 30 s.
TEST_F(BuildingUnitTest, CreationTakesTheLevelRowAndLevelZeroReadsLevelOne) {
  testsupport::LogCapture log;
  CBuildingUnit* built = building(kPlayer, 10001, 1, Vec2(20, 20));
  CBuildingUnit* planned = building(kPlayer, 10001, 0, Vec2(30, 20));
  ASSERT_NE(built, nullptr);
  ASSERT_NE(planned, nullptr);
  EXPECT_TRUE(log.contains("before CBuildingUnit::initBuildindUnit"));
  EXPECT_TRUE(log.contains("after CBuildingUnit::initBuildindUnit 10001"));

  EXPECT_EQ(built->getHp(), 100);
  EXPECT_EQ(built->getDefense(), 3);
  EXPECT_EQ(built->getBaseInfoLabel()->getString(), "MineLv1");
  EXPECT_EQ(built->getUpgradeTime(), 60) << "the next level's build time";

  EXPECT_EQ(planned->getLv(), 0);
  EXPECT_EQ(planned->getHp(), 100) << "level 0 reads the level-1 row";
  EXPECT_EQ(planned->getBaseInfoLabel()->getString(), "MineLv1");
  // The argument is the number of seconds already elapsed, so 0 starts a full countdown and
  // getBuildTime() then gives all 30 s as remaining.
  planned->setBuildTime(0);
  EXPECT_EQ(planned->getUpgradeTime(), 30) << "the countdown is the level-1 row's";
  EXPECT_EQ(planned->getBuildTime(), 30);
  EXPECT_EQ(built->getBuildTime(), 0) << "0 outside a build";

  // Corners from "vec", around the position, in order.
  std::vector<Vec2> corners;
  ASSERT_TRUE(built->getVecPoints(corners));
  const Vec2 at = built->getPosition();
  // The entity's "vec" is 100,60, so the corners lie 50 to the sides and 30 above and below the
  // position. The order is left, +y, right, -y, and the vector comparison fails if it changes.
  EXPECT_EQ(corners, (std::vector<Vec2>{at + Vec2(-50, 0), at + Vec2(0, 30), at + Vec2(50, 0),
                                        at + Vec2(0, -30)}));
  std::vector<Vec2> none;
  // Entity 10002 has no "vec" attribute, so there is no outline to give.
  EXPECT_FALSE(building(kPlayer, 10002, 1, Vec2(40, 20))->getVecPoints(none));

  // Overlay: one sprite per footprint tile, hidden until a move starts.
  ASSERT_NE(built->getChassisNode(), nullptr);
  EXPECT_EQ(built->getChassisNode()->getChildrenCount(), 4u);
  EXPECT_FALSE(built->getChassisNode()->isVisible());
  EXPECT_FALSE(built->getArrowNode()->isVisible());
}

// Build and upgrade countdowns: an own building reports once when the timer
// passes the build time; another player's building finishes by itself.
TEST_F(BuildingUnitTest, CountdownsReportOnceOrFinishByThemselves) {
  struct Case {
    const char* name;
    int camp;
    int lv;
    long elapsed;
    double seconds;
    bool sentAfter;  // isFinishSent after stepping
    int lvAfter;
    int goalAfter;
  };
  // A level-1 mine needs 60 s (level-2 row) and a level-0 mine 30 s (level-1 row); the run times
  // stop just short of or just past these. In the resumed case 100 s have elapsed of 60, so the
  // report must go out within the first 0.05 s.
  const Case cases[] = {
      {"own, not due yet", kPlayer, 1, 0, 59.5, false, 1, CEntity::GOAL_BUILD},
      {"own, due", kPlayer, 1, 0, 61, true, 1, CEntity::GOAL_BUILD},
      {"own, resumed past its end", kPlayer, 1, 100, 0.05, true, 1, CEntity::GOAL_BUILD},
      {"own, level 0 from the level-1 row", kPlayer, 0, 0, 31, true, 0, CEntity::GOAL_BUILD},
      {"other, due", kOther, 1, 0, 61, false, 2, CEntity::GOAL_IDLE},
      {"other, not due", kOther, 1, 0, 59.5, false, 1, CEntity::GOAL_BUILD},
  };
  std::vector<int> reported;
  // Each mine covers two tiles along x, so a stride of 3 leaves a free tile between neighbours.
  // The buildings of earlier cases stay on the map and keep being stepped.
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBuildingUnit* b = building(c.camp, 10001, c.lv, Vec2(x, 10));
    x += 3;
    b->setBuildTime(c.elapsed);
    run(c.seconds);
    EXPECT_EQ(b->isFinishSent(), c.sentAfter);
    EXPECT_EQ(b->getLv(), c.lvAfter);
    ASSERT_NE(b->getCurrentGoal(), nullptr);
    EXPECT_EQ(b->getCurrentGoal()->type, c.goalAfter);
    // Each own building reports before the next one is created, at the latest in the extra 30 s at
    // the end of its case. Creation order is therefore also the order of arrival at the server.
    if (c.camp == kPlayer) reported.push_back(b->getEntityID());
    if (c.camp == kOther && c.lvAfter == 2) {
      EXPECT_EQ(b->getHp(), 200) << "the new level's HP";
      EXPECT_FALSE(b->getBuildTimeLabel()->isVisible());
    }
    if (c.camp == kPlayer && !c.sentAfter) {
      EXPECT_TRUE(b->getBuildTimeLabel()->isVisible());
      // After 59.5 of 60 s the half second left is shown as zero: the label drops fractions while
      // the countdown is still running.
      EXPECT_EQ(b->getBuildTimeLabel()->getString(), ShareFunction::formatTime(0));
    }
    if (c.camp == kOther) {
      EXPECT_FALSE(b->getBuildTimeLabel()->isVisible()) << "never shown";
    }
    // 30 s more: every own countdown is due and has reported once.
    run(30);
    // The flag marks a report to the server, so a building of another player keeps it false even
    // after it has finished.
    EXPECT_EQ(b->isFinishSent(), c.camp == kPlayer);
  }
  // Command 34 carries the finish report. Since the earlier buildings kept running through the
  // later cases, a repeated report from one of them would show up here as an extra ID.
  const auto frames = sent(34);
  std::vector<int> ids;
  for (const auto& f : frames) {
    msg::build_is_finish_send finish;
    ASSERT_TRUE(finish.ParseFromString(f.body));
    EXPECT_EQ(finish.uid(), kPlayer);
    EXPECT_EQ(finish.session(), "bs");
    ids.push_back(finish.id());
  }
  EXPECT_EQ(ids, reported) << "one report per own countdown, none for other players";
}

// Follows one building through a first report, a corrected countdown, the server's confirmation
// and finally a level for which the table has no row.
TEST_F(BuildingUnitTest, SetBuildTimeArmsTheReportAgainAndFinishingRaisesTheLevel) {
  CBuildingUnit* b = building(kPlayer, 10001, 1, Vec2(20, 20));
  b->setBuildTime(0);
  run(61);
  ASSERT_TRUE(b->isFinishSent());
  // 55 of the 60 s count as elapsed, and the sent flag is cleared with the new time. Without that
  // the 6 s run below would pass the end again and send nothing.
  b->setBuildTime(55);  // the server says: 5 s still to go
  EXPECT_FALSE(b->isFinishSent());
  run(6);
  EXPECT_TRUE(b->isFinishSent());
  EXPECT_EQ(sent(34).size(), 2u);

  // The server's answer ends the build.
  b->accomplishUpgrade(true);
  // isFinishSent() alone did not raise the level; for an own building it moves only here. HP,
  // label and capacity then come from the level-2 row, and the label text changes its form from
  // "MineLv1" to "Mine LV2".
  EXPECT_EQ(b->getLv(), 2);
  EXPECT_EQ(b->getHp(), 200);
  EXPECT_EQ(b->getBaseInfoLabel()->getString(), "Mine LV2");
  EXPECT_EQ(b->getCurrentGoal()->type, CEntity::GOAL_IDLE);
  EXPECT_EQ(b->getStatus(), STATUS_IDLE);
  EXPECT_FALSE(b->getBuildTimeLabel()->isVisible());
  EXPECT_EQ(b->getMaxStorage(), 190);

  // No row for level 3: only the level moves.
  b->upgradeData();
  EXPECT_EQ(b->getLv(), 3);
  EXPECT_EQ(b->getHp(), 200);
  msg::resource_info cost;
  // Filled with a value beforehand, so that a cost left untouched can be told from one overwritten
  // with zero.
  cost.set_gold(7);
  EXPECT_FALSE(b->getUpgradeCost(cost));
  EXPECT_EQ(cost.gold(), 7) << "left alone without a row";
}

// Table 10008 gives 20 troops at level 1 and 35 at level 2. Starting from 100, the first upgrade
// adds all 20 and gives 120, the second adds 35 - 20 = 15 and gives 135.
TEST_F(BuildingUnitTest, TroopCapacityUpgradesMoveTheTroopRoom) {
  IPublicData::m_nMaxTroops = 100;
  CBuildingUnit* fresh = building(kPlayer, 10008, 0, Vec2(20, 20));
  fresh->upgradeData();  // level 0 -> 1: no row below, the whole room
  EXPECT_EQ(IPublicData::m_nMaxTroops, 120);
  fresh->upgradeData();  // 1 -> 2: only the difference
  EXPECT_EQ(IPublicData::m_nMaxTroops, 135);
  // Another player's troop building moves the player's room not at all.
  CBuildingUnit* theirs = building(kOther, 10008, 1, Vec2(32, 20));
  theirs->upgradeData();
  EXPECT_EQ(theirs->getLv(), 2);
  EXPECT_EQ(IPublicData::m_nMaxTroops, 135);

  // The troop icon shows the player's troops over an own, built, placed one.
  IPublicData::m_nCurTroops = 12;
  CBuildingUnit* planned = building(kPlayer, 10008, 1, Vec2(24, 20));
  planned->setPlanBuild(true);
  CBuildingUnit* foreign = building(kOther, 10008, 1, Vec2(28, 20));
  // The icons are brought up to date while frames are stepped, so all three buildings must exist
  // and the plan flag must be set before this run.
  run(0.1);
  ASSERT_NE(fresh->getTroopIcon(), nullptr);
  EXPECT_TRUE(fresh->getTroopIcon()->isVisible());
  auto* label = dynamic_cast<engine::Label*>(fresh->getTroopIcon()->getChildByName("army_lab"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "(12/135)");
  EXPECT_FALSE(planned->getTroopIcon()->isVisible());
  EXPECT_FALSE(foreign->getTroopIcon()->isVisible());
  // Put back by hand, since the destructor of BuildingTest resets the maximum of the troops but
  // not their current number.
  IPublicData::m_nCurTroops = 0;
}

// Needs a live CBaseLayer: with it an upgraded store raises the player's capacity and a due
// collection gets a button on the map. The production test further down checks the same tip
// without the base.
TEST_F(BuildingUnitTest, WithTheHomeBaseTipsAreButtonsAndUpgradesRaiseTheStores) {
  CBaseLayer* base = CBaseLayer::create();
  ASSERT_NE(base, nullptr);
  // The base made a unit manager of its own; these buildings live in the
  // battle kit's.
  CUnitMgr::m_pUnitMgr = mgr;
  IPublicData::m_nGoldStore = 100;
  IPublicData::m_nGold = 0;

  ASSERT_EQ(CBaseLayer::getBaseLayer(), base);
  CBuildingUnit* store = building(kPlayer, 10003, 1, Vec2(30, 20));
  store->upgradeData();
  EXPECT_EQ(store->getLv(), 2);
  // The rows of 10003 hold 1000 and 1500, so 500 is added to the 100 set above. Adding the whole
  // new capacity would give 1600.
  EXPECT_EQ(IPublicData::m_nGoldStore, 600) << "only the difference to level 1";
  CBuildingUnit* visited = building(kOther, 10003, 1, Vec2(34, 20));
  visited->upgradeData();
  EXPECT_EQ(IPublicData::m_nGoldStore, 600) << "another player's store is not the player's";

  CBuildingUnit* mine = building(kPlayer, 10001, 1, Vec2(20, 20));
  // An empty message sets the store to zero, so the amounts below come from production alone. The
  // mine yields 3600 an hour, which is one gold per second.
  mine->setStoreResource(msg::resource_info());
  run(10.5);
  ASSERT_TRUE(mine->hasCollectTips());
  engine::Node* tip = mine->getCollectTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getParent(), static_cast<engine::Node*>(map->getMapNode()))
      << "on the map's UI layer";
  // The offset of 50 is the second number of the entity's "bloodbar" attribute.
  EXPECT_EQ(tip->getPosition(), mine->getPosition() + Vec2(0, 50));
  // The touch handler is given the widget and not the building, so the entity ID travels in the
  // widget's user data, stored as an integer in the pointer and not as an address to follow.
  EXPECT_EQ(reinterpret_cast<intptr_t>(tip->getUserData()), mine->getEntityID());

  base->touchCollectButton(tip, engine::ui::Widget::TouchEventType::BEGAN);
  EXPECT_GE(mine->getProduceResource(), 9) << "only an ended touch collects";
  // The finished touch empties the mine, takes the button away and clears the tip state together;
  // the single command 20 checked below shows that the earlier BEGAN sent nothing.
  base->touchCollectButton(tip, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(mine->getProduceResource(), 0);
  EXPECT_EQ(mine->getCollectTip(), nullptr);
  EXPECT_FALSE(mine->hasCollectTips());
  EXPECT_EQ(sent(20).size(), 1u);
}

// The plain building's wait is restarted at 1.5 s. At 3.0 s only 1.5 s of it have passed and the
// label is still up; at 3.6 s it is 2.1 s and the label is gone. The selected one's wait ran out
// at 2.0 s, but selection keeps its label.
TEST_F(BuildingUnitTest, TheInformationLabelHidesTwoSecondsAfterTheLastDragUnlessSelected) {
  CBuildingUnit* plain = building(kPlayer, 10001, 1, Vec2(20, 20));
  CBuildingUnit* selected = building(kPlayer, 10001, 1, Vec2(30, 20));
  selected->setSelect(true, true);
  for (CBuildingUnit* b : {plain, selected}) b->delayHideBaseInfo();
  run(1.5);
  plain->delayHideBaseInfo();  // dragged again: the hide waits anew
  run(1.5);
  EXPECT_TRUE(plain->isBaseInfoVisible());
  run(0.6);
  EXPECT_FALSE(plain->isBaseInfoVisible());
  EXPECT_TRUE(selected->isBaseInfoVisible());

  // A pinch of the map shows the names of the buildings, not of wall pieces.
  CBuildingUnit* wall = building(kPlayer, 30000, 1, Vec2(40, 20));
  // The distance between the two touches grows from 100 to 120, which makes the gesture a zoom and
  // not a drag.
  Vec2 a(100, 100), b(200, 100), wider(220, 100);
  map->touchesBegan(a, b);
  map->touchesMoved(a, wider);
  map->touchesEnded();
  EXPECT_TRUE(plain->isBaseInfoVisible());
  EXPECT_FALSE(wall->isBaseInfoVisible());
  // A building that leaves the unit manager takes its name along.
  mgr->removeUnit(selected);
  EXPECT_FALSE(selected->isBaseInfoVisible());
}

// Production into the store, capped by the capacity, and the collect tip at a
// tenth of the capacity once more than 10 s passed since the last collection.
TEST_F(BuildingUnitTest, ProductionFillsUpToTheCapacityAndRaisesTheTip) {
  struct Case {
    const char* name;
    int nameId;
    double seconds;
    int stored;
    bool tip;
    int look;  // storage look of the parts
  };
  // Both kinds produce one unit per second and whole units are stored, so 8.5 s give 8. The tip
  // threshold for 95 is 9 after integer division, which 8 misses and 10 passes. 48 of 95 and 30 of
  // 50 are past half and give look 1; the full store gives look 2.
  const Case cases[] = {
      {"below a tenth", 10001, 8.5, 8, false, 0}, {"a tenth of 95 is 9", 10001, 10.5, 10, true, 0},
      {"half", 10001, 48.5, 48, true, 1},         {"capped", 10001, 200, 95, true, 2},
      {"steel yard", 10002, 30.5, 30, true, 1},
  };
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBuildingUnit* b = building(kPlayer, c.nameId, 1, Vec2(x, 10));
    x += 3;
    b->setStoreResource(msg::resource_info());
    run(c.seconds);
    EXPECT_EQ(b->getProduceResource(), c.stored);
    EXPECT_EQ(b->hasCollectTips(), c.tip);
    // The tip state and the tip widget are separate: hasCollectTips() can be true while no button
    // exists, so callers must check getCollectTip() for null.
    EXPECT_EQ(b->getCollectTip(), nullptr) << "no tip button without the home base";
    EXPECT_EQ(b->getParts().front()->getStorage(), c.look);
  }
  // Another player's building produces nothing.
  CBuildingUnit* foreign = building(kOther, 10001, 1, Vec2(x, 10));
  foreign->setStoreResource(msg::resource_info());
  run(20);
  EXPECT_EQ(foreign->getProduceResource(), 0);
}

// Production follows the stepped game time, but the ten-second wait follows the wall clock, which
// stands still unless the test moves it. That lets the test fill the building without ending the
// wait.
TEST_F(BuildingUnitTest, CollectingTakesTheFreeRoomEmptiesTheBuildingAndWaitsTenSeconds) {
  struct Case {
    const char* name;
    int gold, store;  // the player's gold and capacity
    bool prompt;      // some of the building's gold finds no room
  };
  // Each building holds 50 gold. With 990 of 1000 taken only 10 find room and the other 40 cause
  // the prompt.
  const Case cases[] = {
      {"room for all", 0, 1000, false},
      {"nearly full", 990, 1000, true},
  };
  float x = 10;
  std::vector<int> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nGold = c.gold;
    IPublicData::m_nGoldStore = c.store;
    // The time of the last prompt is static and would carry over from the previous case, so each
    // case starts it from zero.
    CPromptMsg::m_lLastTime = 0;
    CBuildingUnit* b = building(kPlayer, 10001, 1, Vec2(x, 10));
    x += 3;
    msg::resource_info stored;
    stored.set_gold(50);
    b->setStoreResource(stored);
    // The argument tells whether to collect without a tip. With false and no tip up the call is
    // refused and leaves the stored gold alone.
    EXPECT_FALSE(b->collectResource(false)) << "no tip up";
    EXPECT_EQ(b->getProduceResource(), 50);
    const size_t before = prompts();
    EXPECT_TRUE(b->collectResource(true));
    EXPECT_EQ(b->getProduceResource(), 0) << "emptied either way";
    EXPECT_EQ(prompts() > before, c.prompt) << "prompt 178";
    // The collection is stamped with wall-clock seconds, not with game time.
    EXPECT_EQ(b->getLastCollectTime(), kStartWall);
    ids.push_back(b->getEntityID());

    // Producing again: no tip within 10 s of the collection, then one.
    run(20);
    EXPECT_GE(b->getProduceResource(), 9);
    EXPECT_FALSE(b->hasCollectTips());
    EXPECT_FALSE(b->canCollect());
    // Eleven seconds is just over the ten-second wait; the short step after it lets the building
    // look at the clock again.
    wallSeconds += 11;
    run(0.05);
    EXPECT_TRUE(b->hasCollectTips());
    EXPECT_TRUE(b->canCollect());
    EXPECT_TRUE(b->collectResource(false));
    ids.push_back(b->getEntityID());
    // Sets the clock back so that the next case's first collection is again stamped with
    // kStartWall.
    wallSeconds -= 11;
  }
  std::vector<int> sentIds;
  // Each case collects twice, once forced and once through the tip, so every ID is expected two
  // times in a row. The refused call must not appear.
  for (const auto& f : sent(20)) {
    msg::get_resource_send request;
    ASSERT_TRUE(request.ParseFromString(f.body));
    EXPECT_EQ(request.uid(), kPlayer);
    sentIds.push_back(request.id());
  }
  EXPECT_EQ(sentIds, ids);
}

// The collect animation stands on the map over the building, shows the amount
// after 0.6 s, fades once its movement ends and removes itself, even when the
// building has gone meanwhile.
TEST_F(BuildingUnitTest, CollectAnimationShowsTheAmountAndOutlivesTheBuilding) {
  // A one-second movement, so that the amount shows before the fade.
  env.writable().write("effect/collect.ExportJson",
                       "{\"armatures\": [{\"name\": \"collect\", \"width\": 40, "
                       "\"height\": 40, \"frameRate\": 60, \"movements\": [{\"name\": "
                       "\"play\", \"frames\": 60, \"loop\": false}]}]}");
  // Ties ID 43, which the collect animation is expected to carry, to the armature written above.
  // Its 60 frames at a rate of 60 last one second.
  env.writable().write("config/animation.xml",
                       "<AnimationConfig>"
                       "<Animation id=\"43\" name=\"collect\" path=\"effect/collect\"/>"
                       "</AnimationConfig>");
  CAnimationConfig* animations = CAnimationConfig::create();
  ASSERT_NE(animations, nullptr);
  scene->addChild(animations);
  // Leaves room for the whole 50 gold in both cases.
  IPublicData::m_nGoldStore = 1000;

  struct Case {
    const char* name;
    bool removeBuilding;
  };
  const Case cases[] = {{"building stays", false}, {"building removed at once", true}};
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBuildingUnit* b = building(kPlayer, 10001, 1, Vec2(x, 10));
    x += 3;
    msg::resource_info stored;
    stored.set_gold(50);
    b->setStoreResource(stored);
    ASSERT_TRUE(b->collectResource(true));
    auto* ani = dynamic_cast<CAnimation*>(b->getCollectAni());
    ASSERT_NE(ani, nullptr);
    // The animation removes itself in the end, which could free it. The extra reference keeps it
    // valid for the getParent() check after that and is given back at the end of the case.
    ani->retain();
    EXPECT_EQ(ani->getAnimationId(), 43);
    // The animation is a sibling of the building and not its child, which is why it can play on
    // after the building is removed.
    EXPECT_EQ(ani->getParent(), b->getParent());
    EXPECT_EQ(ani->getLocalZOrder(), 2000);
    EXPECT_EQ(ani->getPosition(), b->getPosition());
    engine::Label* amount = nullptr;
    for (engine::Node* child : ani->getChildrenView())
      if (auto* label = dynamic_cast<engine::Label*>(child)) amount = label;
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getString(), "50");
    EXPECT_FALSE(amount->isVisible());
    if (c.removeBuilding) {
      // From here on the case looks only at the animation and its label, not at the building.
      mgr->removeUnit(b);
      run(0.1);
    }
    // The label is due at 0.6 s and the movement ends at 1 s. With the 0.1 s of the removal case
    // the time is 0.65 or 0.75 s, between the two in both cases, so the amount is up and the fade
    // has not begun.
    run(0.65);
    EXPECT_TRUE(amount->isVisible());
    EXPECT_NE(ani->getParent(), nullptr);
    run(3);
    EXPECT_EQ(ani->getParent(), nullptr) << "faded and removed itself";
    ani->release();
  }
}

// Each hit robs in proportion to its share of the HP, at least 1 and never
// more than is stored: gold, then oil, then steel.
TEST_F(BuildingUnitTest, EachHitRobsItsShareOfTheStore) {
  struct Case {
    const char* name;
    int gold, oil, steel, hp, damage;
    std::vector<std::pair<int, int>> robbed;  // kind, amount, in call order
    bool dead;
  };
  // The loot is stored x damage / HP, rounded down: 1000 x 50 / 200 = 250, and 10 x 99 / 100 = 9.
  // For 3 x 1 / 1000 the result 0 is raised to 1, and the killing hit's 50 is cut to the 10 in
  // store. Kind 1 is gold, 3 is oil and 2 is steel.
  const Case cases[] = {
      {"a quarter of the HP robs a quarter", 1000, 0, 0, 200, 50, {{1, 250}}, false},
      {"at least one", 3, 0, 0, 1000, 1, {{1, 1}}, false},
      {"never more than stored", 10, 0, 0, 100, 99, {{1, 9}}, false},
      {"a killing hit takes what is left", 10, 0, 0, 100, 500, {{1, 10}}, true},
      {"gold, oil, steel", 100, 40, 20, 100, 10, {{1, 10}, {3, 4}, {2, 2}}, false},
      {"an empty store robs nothing", 0, 0, 0, 100, 10, {}, false},
  };
  buildingkit::RobRecorder recorder;
  // A static pointer to a local object: it has to be cleared before the test returns, as nothing
  // may call the recorder once it is gone.
  CEntity::m_pCallBack = &recorder;
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.robbed.clear();
    CBuildingUnit* b = building(kOther, 10002, 1, Vec2(x, 10));
    x += 3;
    // Replaces the table's 100 HP, so that each case sets the share its damage takes.
    b->setPropValue(CEntity::PROP_TOTAL_HP, Value(c.hp));
    msg::resource_info stored;
    stored.set_gold(c.gold);
    stored.set_oil(c.oil);
    stored.set_steel(c.steel);
    b->setStoreResource(stored);
    b->delHp(c.damage, nullptr);
    EXPECT_EQ(recorder.robbed, c.robbed);
    int gold = 0, oil = 0, steel = 0;
    // Adds the expected calls up per kind, so the building's own tally of robbed resources is
    // checked against the same figures as the callbacks.
    for (const auto& [kind, amount] : c.robbed)
      (kind == 1 ? gold : kind == 3 ? oil : steel) += amount;
    EXPECT_EQ(b->getRobResource().gold(), gold);
    EXPECT_EQ(b->getRobResource().oil(), oil);
    EXPECT_EQ(b->getRobResource().steel(), steel);
    EXPECT_EQ(b->getStoreResource().gold(), c.gold - gold);
    EXPECT_EQ(b->isDead(), c.dead);
    if (c.dead) {
      EXPECT_FALSE(b->getBuildTimeLabel()->isVisible());
    }
  }
  // A dead or invincible building loses nothing.
  CBuildingUnit* shielded = building(kOther, 10002, 1, Vec2(x, 10));
  msg::resource_info stored;
  stored.set_gold(100);
  shielded->setStoreResource(stored);
  // The hit would otherwise take at least 1 of the 100 gold, so an empty record shows that the
  // shield stops the loot along with the damage.
  shielded->setInvincible(true, 0);
  recorder.robbed.clear();
  shielded->delHp(50, nullptr);
  EXPECT_TRUE(recorder.robbed.empty());
  EXPECT_EQ(shielded->getStoreResource().gold(), 100);
  CEntity::m_pCallBack = nullptr;
}

// On every seam between wall pieces the joint of the higher level shows,
// both when the levels are equal; an open side shows none.
TEST_F(BuildingUnitTest, WallJointsShowOnTheHigherPieceOfEachSeam) {
  // The three pieces stand in a row along x. The neighbour at x + 1 meets a piece at its
  // "right_down" joint, the one at x - 1 at "left_up". Each new piece also changes its neighbour,
  // since the "right_down" of the first can show only once the second stands.
  CBuildingUnit* a = building(kPlayer, 30000, 2, Vec2(20, 20));
  CBuildingUnit* b = building(kPlayer, 30000, 2, Vec2(21, 20));
  CBuildingUnit* c = building(kPlayer, 30000, 3, Vec2(22, 20));
  struct Row {
    CBuildingUnit* piece;
    const char* joint;
    bool shown;
  };
  const Row rows[] = {
      {a, "left_up", false},   {a, "right_down", true},  {a, "right_up", false},
      {a, "left_down", false}, {b, "left_up", true},     {b, "right_down", false},
      {c, "left_up", true},    {c, "right_down", false}, {c, "right_up", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(jointShown(r.piece, r.joint), r.shown)
        << "piece at level " << r.piece->getLv() << ", " << r.joint;
  }
  // A finished upgrade hides the joints until the piece is placed again.
  c->accomplishUpgrade(true);
  EXPECT_FALSE(jointShown(c, "left_up"));
  // Lifting the piece and putting it down on the same tile is enough to work out its joints again.
  // The neighbour's joint stays hidden, because this piece still has the higher level.
  c->moveStart(true);
  c->moveEnd(true);
  EXPECT_TRUE(jointShown(c, "left_up"));
  EXPECT_FALSE(jointShown(b, "right_down"));
}

// Dragging a building: every footprint tile must be in the building area and
// free of other entities for the whole overlay to show "enable.png".
TEST_F(BuildingUnitTest, MovingChecksEveryFootprintTileAndBackPositionRestores) {
  auto* frames = engine::SpriteFrameCache::getInstance();
  engine::SpriteFrame* enable = engine::SpriteFrame::create("tiles.png", engine::Rect(0, 0, 8, 8));
  engine::SpriteFrame* unable = engine::SpriteFrame::create("tiles.png", engine::Rect(8, 0, 8, 8));
  frames->addSpriteFrame(enable, "enable.png");
  frames->addSpriteFrame(unable, "unable.png");
  CBuildingUnit* mine = building(kPlayer, 10001, 1, Vec2(20, 20));
  // True only if every child of the overlay is a sprite with the given frame. An overlay without
  // children would pass as well; the creation test checks that there are four.
  auto overlayShows = [mine](engine::SpriteFrame* frame) {
    for (engine::Node* child : mine->getChassisNode()->getChildrenView()) {
      auto* sprite = dynamic_cast<engine::Sprite*>(child);
      if (sprite == nullptr || sprite->getSpriteFrame() != frame) return false;
    }
    return true;
  };
  EXPECT_TRUE(overlayShows(enable));
  building(kPlayer, 10002, 1, Vec2(25, 20));
  const Vec2 origin = mine->getPosition();
  EXPECT_EQ(map->getOccupy(Vec2(21, 21)), mine);
  EXPECT_TRUE(mine->isOccupyByBuilding(Vec2(21, 21)));
  EXPECT_FALSE(mine->isOccupyByBuilding(Vec2(22, 21)));

  // Starting a move releases the building's own tiles. Without this the old spot in the last case
  // below would count as taken by the building itself.
  mine->moveStart(true);
  EXPECT_TRUE(mine->isMoving());
  EXPECT_TRUE(mine->getChassisNode()->isVisible());
  EXPECT_EQ(map->getOccupy(Vec2(21, 21)), nullptr) << "the tiles were freed";

  struct Case {
    const char* name;
    Vec2 tile;
    bool berth;
  };
  // The position names the first tile of the 2x2 footprint. At (24, 19) it reaches to (25, 20),
  // where the steel yard stands, so one taken tile turns the whole overlay. The free spot after it
  // checks that the overlay changes back.
  const Case cases[] = {
      {"free spot", Vec2(30, 30), true},
      {"one tile on the other building", Vec2(24, 19), false},
      {"back on a free spot", Vec2(20, 24), true},
      {"one tile out of the building area", Vec2(1, 20), false},
      {"its own old spot", Vec2(20, 20), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mine->moveBuilding(map->convertTileToMapCoord(c.tile), false);
    EXPECT_EQ(mine->canBerth(), c.berth);
    EXPECT_EQ(mine->isChassisEnabled(), c.berth);
    EXPECT_TRUE(overlayShows(c.berth ? enable : unable)) << "the whole overlay";
    // While dragged, a building is drawn 1000 above the order its place would give it, so it stays
    // in front of the others and is still sorted by position.
    EXPECT_EQ(mine->getLocalZOrder(), map->getOrderByPoint(mine->getPosition()) + 1000);
  }
  // Leaves the building on a blocked spot first, so that backPosition() has to restore a place it
  // could not simply have berthed at.
  mine->moveBuilding(map->convertTileToMapCoord(Vec2(24, 19)), false);
  mine->backPosition(false);
  EXPECT_FALSE(mine->isMoving());
  EXPECT_EQ(mine->getPosition(), origin);
  EXPECT_EQ(mine->getOriginPos(), origin);
  EXPECT_EQ(map->getOccupy(Vec2(21, 21)), mine) << "the tiles are taken again";
  EXPECT_FALSE(mine->getChassisNode()->isVisible());
  EXPECT_TRUE(mine->getArrowNode()->isVisible());

  // A new building (level 0, not under construction) keeps its overlay.
  CBuildingUnit* planned = building(kPlayer, 10001, 0, Vec2(30, 30), false);
  planned->setPlanBuild(true);
  planned->moveStart(false);
  planned->moveEnd(true);
  EXPECT_TRUE(planned->getChassisNode()->isVisible());

  // Selecting lifts the building and shows its arrows.
  mine->setSelect(true, false);
  // Selection sets the order to exactly 1000, unlike dragging, which adds 1000 to the order of the
  // place. Deselecting computes the order from the position again.
  EXPECT_EQ(mine->getLocalZOrder(), 1000);
  mine->setSelect(false, false);
  EXPECT_EQ(mine->getLocalZOrder(), map->getOrderByPoint(origin));
  EXPECT_FALSE(mine->getArrowNode()->isVisible());
}

// The buttons and the name label stand on the map and not under the building, so the building has
// to move them along and take them away itself.
TEST_F(BuildingUnitTest, BuildButtonsAndFloatingWidgetsFollowAndLeaveWithTheBuilding) {
  CBuildingUnit* b = building(kPlayer, 10001, 0, Vec2(20, 20), false);
  // Holds the building through its removal from the manager and from its parent, so that the
  // release() near the end decides when this reference goes.
  b->retain();
  b->addBuildMenu();
  ASSERT_NE(b->getBuildOkBtn(), nullptr);
  ASSERT_NE(b->getBuildCancelBtn(), nullptr);
  EXPECT_EQ(b->getBuildOkBtn()->getName(), "build_ok");
  EXPECT_EQ(b->getBuildCancelBtn()->getName(), "build_cancel");
  EXPECT_EQ(reinterpret_cast<intptr_t>(b->getBuildOkBtn()->getUserData()), b->getEntityID());
  const float h = 50;   // blood-bar height
  // Four cells give 5 x 4 = 20, which is below the minimum, so the buttons stand 100 to each side.
  const float w = 100;  // max(5 x 4 cells, 100)
  EXPECT_EQ(b->getBuildOkBtn()->getPosition(), b->getPosition() + Vec2(w, h));
  EXPECT_EQ(b->getBuildCancelBtn()->getPosition(), b->getPosition() + Vec2(-w, h));
  b->moveStart(false);
  const Vec2 to = map->convertTileToMapCoord(Vec2(30, 30));
  b->moveBuilding(to, false);
  EXPECT_EQ(b->getBuildOkBtn()->getPosition(), to + Vec2(w, h));
  EXPECT_EQ(b->getBaseInfoLabel()->getPosition(), to + Vec2(0, h + 20));

  engine::Node* label = b->getBaseInfoLabel();
  ASSERT_NE(label->getParent(), nullptr) << "on the map";
  b->removeBuildMenu();
  EXPECT_EQ(b->getBuildOkBtn(), nullptr);
  // The building goes: its label leaves the map with it.
  label->retain();
  mgr->removeUnit(b);
  b->removeFromParent();
  b->release();
  run(0.1);
  EXPECT_EQ(label->getParent(), nullptr);
  label->release();
}

TEST_F(BuildingUnitTest, ProductionDoorsOpenForTwoSecondsAndFloorsFollowTheUnits) {
  CBuildingUnit* works = building(kPlayer, 10009, 1, Vec2(20, 20));
  EXPECT_FALSE(works->getPart("airfloor")->getMainPart()->isVisible()) << "hidden at start";
  // Unit 1002 is an air unit and opens only the top door. Status 8 is the open look, 1 the closed
  // one, and 2.1 s is just past the two seconds the door stays open.
  works->produceItem(1002);
  EXPECT_EQ(works->getPart("topdoor")->GetStatus(), 8);
  EXPECT_NE(works->getPart("bottomdoor")->GetStatus(), 8);
  run(2.1);
  EXPECT_EQ(works->getPart("topdoor")->GetStatus(), 1);
  // With these flags the air floor comes up and the tank floor stays hidden, so the two floors are
  // switched separately.
  works->placeUnit(true, false);
  EXPECT_TRUE(works->getPart("airfloor")->getMainPart()->isVisible());
  EXPECT_FALSE(works->getPart("tankfloor")->getMainPart()->isVisible());
}

// Replay steps: placement and move steps are dropped one per call, a death
// step waits until the counting-down clock reaches its time.
TEST_F(BuildingUnitTest, ReplayDropsMovesAndDiesWhenTheDeathStepIsDue) {
  struct Step {
    float clock;
    int left;  // steps left afterwards
    bool dead;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> actions;  // type, time
    std::vector<Step> steps;
  };
  // The clock runs down, so a step is due once the clock is at or below its time. In the second
  // case the fire step of time 5 stays at clock 4, because the death step of time 3 is not due
  // yet. At clock 3 one call drops the fire step and the next one brings the death.
  const Case cases[] = {
      {"placement, move, death",
       {{ACTION_NONE, 30}, {ACTION_MOVE, 20}, {ACTION_DEAD, 5}},
       {{10, 2, false}, {10, 1, false}, {6, 1, false}, {5, 0, true}, {4, 0, true}}},
      {"a fire step waits until the next step is due",
       {{ACTION_FIRE, 5}, {ACTION_DEAD, 3}},
       {{4, 2, false}, {3, 1, false}, {3, 0, true}}},
      {"death overdue", {{ACTION_DEAD, 12}}, {{3, 0, true}}},
  };
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBuildingUnit* b = building(kOther, 10002, 1, Vec2(x, 10));
    x += 3;
    google::protobuf::RepeatedPtrField<msg::entity_action> list;
    for (const auto& [type, time] : c.actions) {
      msg::entity_action* a = list.Add();
      a->set_type(type);
      a->set_time(time);
      a->set_posx(0);
      a->set_posy(0);
    }
    b->setActionList(list);
    // The calls at clock 10 repeat the same time on purpose: a single call drops one step at most.
    // The last call of the first case runs on an empty list and must leave the building dead.
    for (const Step& s : c.steps) {
      b->doActionList(s.clock, 0.05f);
      EXPECT_EQ(b->getActionList().size(), s.left) << "clock " << s.clock;
      EXPECT_EQ(b->isDead(), s.dead) << "clock " << s.clock;
    }
  }
}

TEST_F(BuildingUnitTest, DeathHidesTheCountdownAndTheRuinStaysVisible) {
  CBuildingUnit* b = building(kPlayer, 10001, 1, Vec2(20, 20));
  b->setBuildTime(0);
  // Draws the countdown directly, without stepping frames, so that the label is certainly up
  // before the death that has to hide it.
  b->DrawBuildTime(1);
  EXPECT_TRUE(b->getBuildTimeLabel()->isVisible());
  b->setDead();
  EXPECT_TRUE(b->isDead());
  EXPECT_FALSE(b->getBuildTimeLabel()->isVisible());
  // Hidden by hand first, so that the last check proves deadEnd() shows the building and does not
  // merely leave it as it was.
  b->setVisible(false);
  EXPECT_TRUE(b->deadEnd(0, ""));
  EXPECT_TRUE(b->isVisible());
}

}  // namespace
