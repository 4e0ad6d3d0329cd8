// The home base map's touch rules, each against injected touches: a grab
// within 2 tiles of a selected building, a drag of an unselected building
// that pans only beyond 2 points on both axes, a tap on another camp's
// building, the pinch (only with nothing selected; its lifted finger taps
// nothing) and a group drag whose move request lists the selection in order.
#include <gtest/gtest.h>

#include <vector>

#include "BaseTouchKit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "session/NetLoadingLayer.h"

namespace {

using basetouch::BaseTouchTest;
using engine::Vec2;

class BaseTouchRules : public BaseTouchTest {
 protected:
  // Where the map shows its origin: it changes when the map pans.
  Vec2 mapOrigin() { return screenOf(Vec2(0, 0)); }
  // A pinch of fingers 0 and 1 opening by `steps` moves of 5 points of
  // finger 1 (no single finger's move pans); finger 0 stays at `still`.
  // Without a login configuration the zoom is capped at the cover scale:
  // the pinch shows in the pan of its midpoint.
  void pinch(Vec2 still, Vec2 moving, int steps) {
    touch.began({{0, still}, {1, moving}});
    for (int i = 0; i <= steps; ++i)
      touch.moved({{0, still}, {1, moving + Vec2(5.0f * static_cast<float>(i), 0)}});
  }
};

TEST_F(BaseTouchRules, ATouchWithinTwoTilesOfASelectedBuildingGrabsIt) {
  struct Case {
    Vec2 offset;  // from the selected building to where the touch begins
    bool grabs;
  };
  const Case cases[] = {
      {Vec2(1, 0), true},  {Vec2(0, -1), true},  {Vec2(1, 1), true},  {Vec2(-1, -1), true},
      {Vec2(2, 0), false}, {Vec2(0, -2), false}, {Vec2(2, 2), false},
  };
  const Vec2 home(20, 20);
  size_t grabs = 0;
  float direction = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
    CBuildingUnit* yard = building(kPlayer, 10002, 1, home);
    base->setUnitSelect(yard);
    const Vec2 from = home + c.offset;
    // Back and forth, so that the pans do not end at the edge of the map.
    direction = -direction;
    const Vec2 to = from + Vec2(3 * direction, 0);
    const Vec2 originBefore = mapOrigin();
    // Both ends in screen points of the map before the drag: a pan moves
    // the map under the finger, a grab moves the building.
    touch.drag(screenOf(from), screenOf(to), 6);
    if (c.grabs) {
      EXPECT_EQ(tileOf(yard), to) << "the building follows the finger";
      EXPECT_EQ(mapOrigin(), originBefore);
    } else {
      EXPECT_EQ(tileOf(yard), home);
      EXPECT_NE(mapOrigin(), originBefore) << "a drag on free ground pans";
    }
    grabs += c.grabs;
    // The move request armed the wait overlay, which would take the next
    // touches; its reply is not the point here.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(33);
    base->setUnitSelect(nullptr);
    mgr->removeUnit(yard);
    frames.step();
  }
  // Only a grab's drag ends in a move request.
  EXPECT_EQ(sent(33).size(), grabs);
}

TEST_F(BaseTouchRules, ADragOfAnUnselectedBuildingPansOnlyBeyondTwoPointsOnBothAxes) {
  struct Case {
    Vec2 delta;  // of the one move
    bool pans;
  };
  const Case cases[] = {
      {Vec2(3, 3), true},     {Vec2(-3, 3), true},   {Vec2(3, -30), true},
      {Vec2(30, 0), false},   {Vec2(0, -30), false}, {Vec2(3, 2), false},
      {Vec2(2, -30), false},
  };
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(20, 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delta " << c.delta.x << ", " << c.delta.y);
    const Vec2 at = screenOf(Vec2(20, 20));
    const Vec2 originBefore = mapOrigin();
    touch.began(0, at);
    touch.moved(0, at + c.delta);
    const bool panned = mapOrigin() != originBefore;
    EXPECT_EQ(panned, c.pans);
    // Released over the building where the touch began: a touch that
    // panned taps nothing, one that did not selects it.
    touch.ended(0, screenOf(Vec2(20, 20)));
    EXPECT_EQ(selectedIds(), c.pans ? std::vector<int>{} : std::vector<int>{yard->getEntityID()});
    EXPECT_EQ(tileOf(yard), Vec2(20, 20)) << "an unselected building is not dragged";
    base->setUnitSelect(nullptr);
  }
}

TEST_F(BaseTouchRules, ATapOnAnotherCampsBuildingChangesNothing) {
  CBuildingUnit* own = building(kPlayer, 10002, 1, Vec2(10, 10));
  CBuildingUnit* theirs = building(kOther, 10002, 1, Vec2(20, 20));
  ASSERT_NE(theirs, nullptr);
  struct Case {
    const char* what;
    CBuildingUnit* selected;
  };
  const Case cases[] = {{"nothing selected", nullptr}, {"own building selected", own}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base->setUnitSelect(c.selected);
    const std::vector<int> before = selectedIds();
    touch.tap(screenOf(Vec2(20, 20)));
    EXPECT_EQ(selectedIds(), before);
    EXPECT_EQ(CBuildingMenu::getMenu() != nullptr, c.selected != nullptr);
  }
  // The same tap on the player's own building selects it.
  base->setUnitSelect(nullptr);
  touch.tap(screenOf(Vec2(10, 10)));
  EXPECT_EQ(selectedIds(), std::vector<int>{own->getEntityID()});
}

TEST_F(BaseTouchRules, TwoFingersPinchOnlyWithNothingSelectedAndTheirLiftTapsNothing) {
  CBuildingUnit* far = building(kPlayer, 10002, 1, Vec2(40, 40));
  struct Case {
    const char* what;
    bool selected;
  };
  const Case cases[] = {{"nothing selected", false}, {"a building selected", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base->setUnitSelect(c.selected ? far : nullptr);
    const Vec2 originBefore = mapOrigin();
    const Vec2 still = screenOf(Vec2(20, 20));
    const Vec2 moving = screenOf(Vec2(26, 20));
    pinch(still, moving, 8);
    if (!c.selected) {
      EXPECT_NE(mapOrigin(), originBefore) << "the pinch moves the map";
      // A building under the finger that stayed: its lift taps nothing.
      CBuildingUnit* under = building(kPlayer, 10002, 1, map->getTileCoordByScreen(still));
      ASSERT_NE(under, nullptr);
      touch.ended(0, still);
      EXPECT_TRUE(selectedIds().empty());
      mgr->removeUnit(under);
      frames.step();
    } else {
      EXPECT_EQ(mapOrigin(), originBefore) << "two fingers do nothing while a building is selected";
      touch.ended(0, still);
    }
    touch.ended(1, moving + Vec2(40, 0));
  }
}

TEST_F(BaseTouchRules, AGroupDragMovesAndReportsTheSelectionInItsOrder) {
  CBuildingUnit* a = building(kPlayer, 10002, 1, Vec2(10, 10));
  CBuildingUnit* b = building(kPlayer, 10002, 1, Vec2(11, 10));
  CBuildingUnit* c = building(kPlayer, 10002, 1, Vec2(12, 10));
  // Selected neither in creation nor in tile order.
  base->setMultiSelect({c, a, b});
  touch.drag(screenOf(Vec2(11, 10)), screenOf(Vec2(11, 13)), 6);
  EXPECT_EQ(tileOf(a), Vec2(10, 13));
  EXPECT_EQ(tileOf(b), Vec2(11, 13));
  EXPECT_EQ(tileOf(c), Vec2(12, 13));
  const auto moves = sent(33);
  ASSERT_EQ(moves.size(), 1u);
  msg::build_move_send body;
  ASSERT_TRUE(body.ParseFromString(moves[0].body));
  std::vector<int> ids;
  std::vector<int> columns;
  for (const msg::move_struct& move : body.moves()) {
    ids.push_back(move.id());
    columns.push_back(move.posx());
  }
  EXPECT_EQ(ids, (std::vector<int>{c->getEntityID(), a->getEntityID(), b->getEntityID()}));
  EXPECT_EQ(columns, (std::vector<int>{12, 10, 11}));
}

}  // namespace
