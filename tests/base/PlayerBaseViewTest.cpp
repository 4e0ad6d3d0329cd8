// The view of another player's base from a canned visit record: ruins,
// countdowns, bosses that are not placed, the pinch records and the
// swallowing switch, and the way back through "btn_end" only, which builds
// a new home base that asks for the player information (13).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseMenuKit.h"
#include "base/CPlayerBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "widgets/LayerTag.h"

namespace {

using basemenu::BaseMenuTest;
using engine::Vec2;

// Fills the static battle record in the constructor, before openView() creates a view from it; a
// test that needs more adds to the record first. unit() then finds the view's buildings by the ids
// used here, and the destructor empties the record for the next test.
class PlayerBaseView : public BaseMenuTest {
 protected:
  PlayerBaseView() {
    msg::battle_start_info& info = IPublicData::m_battle_info;
    info.Clear();
    info.set_map_index(1);
    info.mutable_def_user()->set_uid(kOther);
    info.mutable_def_user()->set_nickname("Rival");
    info.mutable_def_user()->set_lv(12);
    // build_time is set only when positive, so 501 and 502 leave that field unset. A life of 0 is
    // what makes 502 the ruin.
    auto add = [&](int id, int type, int x, int y, int life, int buildTime) {
      msg::build_info* b = info.add_builds();
      b->set_id(id);
      b->set_type(type);
      b->set_lv(1);
      b->set_posx(x);
      b->set_posy(y);
      b->set_life(life);
      if (buildTime > 0) b->set_build_time(buildTime);
    };
    add(501, 10002, 10, 10, 100, 0);
    add(502, 10002, 14, 14, 0, 0);  // a ruin
    add(503, 10001, 18, 18, 100, 30);
    // The visitor's own boss and a boss whose building is missing.
    for (int uid : {kPlayer, kOther}) {
      // Both entries name building 10015, which none of the records above has; they differ only in
      // uid.
      msg::boss_status* boss = info.add_bosses();
      boss->set_id(20001);
      boss->set_lv(1);
      boss->set_hp(100);
      boss->set_uid(uid);
      boss->set_build_id(10015);
    }
  }
  ~PlayerBaseView() override { IPublicData::m_battle_info.Clear(); }

  CPlayerBaseLayer* openView() {
    CPlayerBaseLayer* view = CPlayerBaseLayer::create();
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. Callers check the
    // pointer themselves.
    EXPECT_NE(view, nullptr);
    frames.advance(0.2);
    return view;
  }
  // Asks the manager current at the call, not the fixture's mgr, because the view brings its own.
  // Gives null for no manager, an unknown id or an entity that is not a building.
  CBuildingUnit* unit(int id) {
    CUnitMgr* units = CUnitMgr::getUnitMgr();
    return units != nullptr ? dynamic_cast<CBuildingUnit*>(units->getEntityByID(id)) : nullptr;
  }
};

TEST_F(PlayerBaseView, RuinsCountdownsAndBossesFromTheRecord) {
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(CUnitMgr::getUnitMgr(), mgr) << "the view's own unit manager is current";
  ASSERT_NE(unit(501), nullptr);
  EXPECT_FALSE(unit(501)->isDead());
  ASSERT_NE(unit(502), nullptr);
  EXPECT_TRUE(unit(502)->isDead());
  ASSERT_NE(unit(503), nullptr);
  // The record gave 30, and openView() has already run 0.2 seconds, so the check only asks that
  // the countdown has not run out.
  EXPECT_GE(unit(503)->getBuildTime(), 1);
  EXPECT_TRUE(view->getBosses().empty());
}

TEST_F(PlayerBaseView, TheDefendersBossStandsOnItsBuilding) {
  // The defender's boss (here of the air kind 1002) on the defender's 10002.
  msg::boss_status* boss = IPublicData::m_battle_info.add_bosses();
  boss->set_id(1002);
  boss->set_lv(1);
  boss->set_hp(100);
  boss->set_uid(kOther);
  boss->set_build_id(10002);
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  // The record now holds three bosses. The two from the fixture name the absent 10015 and drop
  // out; this one is left.
  ASSERT_EQ(view->getBosses().size(), 1u);
  EXPECT_EQ(view->getBosses()[0].id(), 1002);
  CEntity* placed = nullptr;
  for (CEntity* e : CUnitMgr::getUnitMgr()->getEntityByNameID(1002)) placed = e;
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->getCamp(), kOther);
  EXPECT_EQ(placed->getPosition(), unit(501)->getPosition()) << "the first 10002 of its camp";
}

TEST_F(PlayerBaseView, APinchRecordsItsTilesAndTheFirstUnrecordedEndSwallowsAgain) {
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isSwallowing());
  view->onTouchMoved(nullptr, nullptr);
  EXPECT_TRUE(view->isMoving());
  EXPECT_FALSE(view->isSwallowing());
  engine::Touch a, b, c;
  a.setTouchInfo(0, Vec2(300, 300));
  b.setTouchInfo(1, Vec2(600, 400));
  c.setTouchInfo(2, Vec2(900, 100));
  view->onTouchesMoved({&a, &b}, nullptr);
  EXPECT_EQ(view->getTouchTiles().size(), 2u);
  view->onTouchesEnded({&a}, nullptr);
  EXPECT_EQ(view->getTouchTiles().size(), 1u) << "a recorded finger only removes its record";
  EXPECT_FALSE(view->isSwallowing());
  // c was never part of the move, so it has no record. Its end drops the record b still has and
  // turns swallowing on, although b itself never ended.
  view->onTouchesEnded({&c}, nullptr);
  EXPECT_TRUE(view->getTouchTiles().empty());
  EXPECT_TRUE(view->isSwallowing());
}

TEST_F(PlayerBaseView, OneFingerPansTheMap) {
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  CTileMap* map = CTileMap::getTileMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getParent(), view) << "the view's own map";
  // Wherever the map starts, one of two opposite drags moves it.
  bool moved = false;
  for (Vec2 delta : {Vec2(-200, -150), Vec2(400, 300)}) {
    engine::Touch finger;
    finger.setTouchInfo(0, Vec2(640, 360));
    finger.moveTo(Vec2(640, 360) + delta);
    // The map coordinate under a fixed screen point is taken before and after the drag; it changes
    // when the map moves beneath that point.
    const Vec2 before = map->convertScreenToMapCoord(Vec2(640, 360));
    view->onTouchesMoved({&finger}, nullptr);
    moved = moved || map->convertScreenToMapCoord(Vec2(640, 360)) != before;
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(view->getTouchTiles().empty()) << "one finger records no tiles";
}

TEST_F(PlayerBaseView, AViewThatGoesShowsTheHomeBaseAgain) {
  // The visit hides the home base; however the view goes, the base shows.
  base->setVisible(false);
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  // Opening the view alone must not show the base, or the check at the end would prove nothing.
  EXPECT_FALSE(base->isVisible());
  view->removeFromParent();
  frames.step();
  // The scene is searched for such a view, as the view pointer itself may be dangling after the
  // frame.
  for (engine::Node* child : scene->getChildren())
    ASSERT_EQ(dynamic_cast<CPlayerBaseLayer*>(child), nullptr) << "the view is gone";
  EXPECT_TRUE(base->isVisible());
}

TEST_F(PlayerBaseView, OnlyTheReturnButtonLeavesAndTheNewBaseAsksFor13) {
  // The allocator may give the new base the old one's address: the old one
  // is told by its name.
  const std::string oldBase = "the home base before the visit";
  base->setName(oldBase);
  CPlayerBaseLayer* view = openView();
  ASSERT_NE(view, nullptr);
  engine::Node* panel = view->getChildByName("btn_exp");
  ASSERT_NE(panel, nullptr);
  // A complete press on another named node must start no transition; below, BEGAN on btn_end must
  // not either.
  view->selectEvent(panel, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  engine::Node* back = view->getChildByName("btn_end");
  ASSERT_NE(back, nullptr);
  view->selectEvent(back, engine::ui::Widget::TouchEventType::BEGAN);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  view->selectEvent(back, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // Messages 13 may have been sent earlier, so the test compares with the number just before the
  // frames that bring the new base.
  const size_t before = sent(13).size();
  frames.advance(0.5);
  for (engine::Node* child : scene->getChildren())
    EXPECT_EQ(dynamic_cast<CPlayerBaseLayer*>(child), nullptr) << "the view is gone";
  // Asked for anew: the fixture's base pointer still means the old base, which may be gone by now.
  CBaseLayer* home = CBaseLayer::getBaseLayer();
  ASSERT_NE(home, nullptr);
  EXPECT_NE(home->getName(), oldBase) << "a new home base";
  EXPECT_EQ(sent(13).size(), before + 1);
}

}  // namespace
