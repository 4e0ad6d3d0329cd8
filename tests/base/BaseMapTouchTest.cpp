// The home base map under injected touches, stepped frame by frame: a hold
// selects at 0.5 s, a pan selects nothing, a drag commits one move (33), a
// group with one piece on a taken tile goes back and sends nothing, the
// tile-to-building rule of wall pieces, the collect bubble, the back keys
// and the touch switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseTouchKit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"

namespace {

using engine::Vec2;

using BaseMapTouch = basetouch::BaseTouchTest;

TEST_F(BaseMapTouch, AHoldSelectsAtFrameThirtyNotTwentyNine) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  touch.began(0, screenOf(Vec2(10, 10)));
  frames.stepFrames(29);
  EXPECT_TRUE(selectedIds().empty());
  frames.step();
  EXPECT_EQ(selectedIds(), std::vector<int>{yard->getEntityID()});
  touch.ended(0, screenOf(Vec2(10, 10)));
  EXPECT_EQ(selectedIds(), std::vector<int>{yard->getEntityID()});
}

TEST_F(BaseMapTouch, APanOnFreeGroundSelectsNothingOnRelease) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  const Vec2 start = screenOf(Vec2(20, 20));
  const Vec2 yardBefore = screenOf(Vec2(10, 10));
  touch.began(0, start);
  touch.moved(0, start + Vec2(20, 0));
  EXPECT_NE(screenOf(Vec2(10, 10)), yardBefore) << "the map panned";
  // Released over the building: the touch panned, so nothing is tapped.
  touch.ended(0, screenOf(Vec2(10, 10)));
  frames.stepFrames(40);
  EXPECT_TRUE(selectedIds().empty());
  EXPECT_FALSE(yard->isMoving());
  // Jitter within 5 points is no pan: the same release then taps it.
  touch.began(0, start);
  touch.moved(0, start + Vec2(5, 5));
  touch.ended(0, screenOf(Vec2(10, 10)));
  EXPECT_EQ(selectedIds(), std::vector<int>{yard->getEntityID()});
}

TEST_F(BaseMapTouch, OneDragOfASelectedBuildingSendsOneMove) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  base->setUnitSelect(yard);
  touch.drag(screenOf(Vec2(10, 10)), screenOf(Vec2(12, 10)), 6);
  EXPECT_EQ(tileOf(yard), Vec2(12, 10));
  EXPECT_FALSE(yard->isMoving());
  const auto moves = sent(33);
  ASSERT_EQ(moves.size(), 1u);
  msg::build_move_send body;
  ASSERT_TRUE(body.ParseFromString(moves[0].body));
  EXPECT_EQ(body.uid(), kPlayer);
  ASSERT_EQ(body.moves_size(), 1);
  EXPECT_EQ(body.moves(0).id(), yard->getEntityID());
  EXPECT_EQ(body.moves(0).type(), 10002);
  EXPECT_EQ(body.moves(0).posx(), 12);
  EXPECT_EQ(body.moves(0).posy(), 10);
}

TEST_F(BaseMapTouch, AGroupWithOnePieceOnATakenTileGoesBackAndSendsNothing) {
  std::vector<CBuildingUnit*> row;
  for (int i = 0; i < 3; ++i)
    row.push_back(building(kPlayer, 30000, 1, Vec2(10 + static_cast<float>(i), 10)));
  building(kPlayer, 10002, 1, Vec2(14, 12));
  base->setMultiSelect(row);
  // Two tiles right and two down: the last piece lands on the yard.
  const Vec2 from = screenOf(Vec2(10, 10));
  const Vec2 to = screenOf(Vec2(12, 12));
  touch.began(0, from);
  touch.moved(0, from + (to - from) * 0.5f);
  touch.moved(0, to);
  for (CBuildingUnit* piece : row) EXPECT_FALSE(piece->canBerth());
  touch.ended(0, to);
  EXPECT_TRUE(sent(33).empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tileOf(row[i]), Vec2(10 + static_cast<float>(i), 10));
}

TEST_F(BaseMapTouch, AGrabbedBuildingThatGoesMidTouchIsLetGo) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  base->setUnitSelect(yard);
  const Vec2 from = screenOf(Vec2(10, 10));
  touch.began(0, from);
  mgr->removeUnit(yard);
  frames.step();
  // The move no longer drags anything: it pans, and the release sends nothing.
  touch.moved(0, from + Vec2(20, 0));
  EXPECT_NE(screenOf(Vec2(10, 10)), from) << "the map panned";
  touch.ended(0, from + Vec2(20, 0));
  EXPECT_TRUE(sent(33).empty());
  EXPECT_TRUE(base->getSelectUnits().empty());
}

TEST_F(BaseMapTouch, ATileMeansTheBuildingOnItElseANearWallPiece) {
  struct Case {
    std::vector<Vec2> walls;  // offsets from the tapped tile
    Vec2 expected;            // offset of the piece chosen; (9, 9) for none
  };
  const Vec2 none(9, 9);
  const std::vector<Case> cases = {
      {{}, none},
      {{Vec2(-1, 0)}, Vec2(-1, 0)},
      {{Vec2(-1, -1)}, Vec2(-1, -1)},
      {{Vec2(0, -1)}, Vec2(0, -1)},
      {{Vec2(-1, 0), Vec2(-1, -1)}, Vec2(-1, -1)},
      {{Vec2(-1, 0), Vec2(-1, -1), Vec2(0, -1)}, Vec2(0, -1)},
      {{Vec2(1, 0), Vec2(0, 1)}, none},
      {{Vec2(0, 0), Vec2(0, -1)}, Vec2(0, 0)},
  };
  const Vec2 tapped(20, 20);
  for (const Case& c : cases) {
    std::vector<CBuildingUnit*> made;
    for (Vec2 offset : c.walls) made.push_back(building(kPlayer, 30000, 1, tapped + offset));
    CBuildingUnit* found = base->trySelectUnit(tapped);
    if (c.expected == none) {
      EXPECT_EQ(found, nullptr) << c.walls.size();
    } else {
      ASSERT_NE(found, nullptr) << c.walls.size();
      EXPECT_EQ(tileOf(found), tapped + c.expected);
    }
    for (CBuildingUnit* b : made) mgr->removeUnit(b);
    frames.step();
  }
  // Only wall pieces reach over to the next tile.
  building(kPlayer, 10002, 1, tapped + Vec2(0, -1));
  EXPECT_EQ(base->trySelectUnit(tapped), nullptr);
}

TEST_F(BaseMapTouch, TheCollectBubbleSelectsButNotWhileABuildingIsPlaced) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  engine::ui::Button* bubble = engine::ui::Button::create();
  bubble->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(yard->getEntityID())));
  base->touchCollectButton(bubble, engine::ui::Widget::TouchEventType::BEGAN);
  EXPECT_TRUE(selectedIds().empty());
  base->touchCollectButton(bubble, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(selectedIds(), std::vector<int>{yard->getEntityID()});

  CBuildingUnit* planned = building(kPlayer, 10002, 0, Vec2(20, 20), false);
  base->setBuildingUnit(planned);
  base->touchCollectButton(bubble, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(selectedIds(), std::vector<int>{planned->getEntityID()});
}

TEST_F(BaseMapTouch, BackAndBackspaceStoreTheOfflineTimeOtherKeysDoNothing) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  using Key = engine::EventKeyboard::KeyCode;
  struct Case {
    Key key;
    bool stores;
  };
  for (const Case& c : {Case{Key::KEY_BACK, true}, Case{Key::KEY_BACKSPACE, true},
                        Case{static_cast<Key>(8), false}}) {
    settings->setIntegerForKey("offline_time", 0);
    base->onKeyReleased(c.key, nullptr);
    EXPECT_EQ(settings->getIntegerForKey("offline_time"), c.stores ? kStartWall : 0)
        << static_cast<int>(c.key);
  }
}

TEST_F(BaseMapTouch, AfterDisableTouchNoTouchReacts) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  base->disableTouch();
  touch.began(0, screenOf(Vec2(10, 10)));
  frames.stepFrames(40);
  touch.ended(0, screenOf(Vec2(10, 10)));
  EXPECT_TRUE(selectedIds().empty());
  base->setUnitSelect(yard);
  touch.drag(screenOf(Vec2(10, 10)), screenOf(Vec2(12, 10)), 6);
  EXPECT_EQ(tileOf(yard), Vec2(10, 10));
  EXPECT_TRUE(sent(33).empty());
}

TEST_F(BaseMapTouch, DisablingTouchesDropsAPendingHold) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  touch.began(0, screenOf(Vec2(10, 10)));
  frames.stepFrames(10);
  base->disableTouch();
  frames.stepFrames(40);
  EXPECT_TRUE(selectedIds().empty()) << "the hold begun before does not select";
  touch.ended(0, screenOf(Vec2(10, 10)));
  EXPECT_TRUE(selectedIds().empty());
  EXPECT_FALSE(yard->isMoving());
}

TEST_F(BaseMapTouch, AGrabbedBuildingThatARefusalOrACancelRemovesIsLetGoAtOnce) {
  // The placement's own cancel.
  CBuildingUnit* c = building(kPlayer, 10002, 0, Vec2(14, 14), false);
  base->setBuildingUnit(c);
  touch.began(0, screenOf(Vec2(14, 14)));
  ASSERT_EQ(base->m_pTouchUnit, c);
  base->selectItemEvent(c->getBuildCancelBtn());
  EXPECT_EQ(base->m_pTouchUnit, nullptr);
  touch.ended(0, screenOf(Vec2(14, 14)));

  // A refused confirmation (30), last: its request puts up the wait overlay.
  CBuildingUnit* b = building(kPlayer, 10002, 0, Vec2(10, 10), false);
  base->setBuildingUnit(b);
  touch.began(0, screenOf(Vec2(10, 10)));
  ASSERT_EQ(base->m_pTouchUnit, b);
  base->selectItemEvent(b->getBuildOkBtn());
  msg::build_create_reply refused;
  refused.mutable_reply()->set_err_no(3);
  refused.set_local_id(b->getEntityID());
  const std::string body = refused.SerializeAsString();
  base->msgRecvCallbacks(30, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  EXPECT_EQ(base->m_pTouchUnit, nullptr);
}

// A boss building (10015, the boss standing 10, 5 from it) with a ground
// boss 1101 (set down 30, -20 from its building when moved) and a flying
// boss 1102.
class BossDrag : public BaseMapTouch {
 protected:
  BossDrag() {
    addUnitKinds("<Entity id=\"10015\" type=\"0\"><Tile value=\"0,0\"/>"
                 "<Place value=\"10,5\"/></Entity>"
                 "<Entity id=\"1101\" type=\"100\"><Place value=\"30,-20\"/></Entity>"
                 "<Entity id=\"1102\" type=\"103\"><Place value=\"0,40\"/></Entity>");
    hall = building(kPlayer, 10015, 1, Vec2(10, 10));
  }
  CEntity* boss() {
    const auto& items = base->getBossItems();
    return items.empty() ? nullptr : mgr->getEntityByID(items.front().entityId);
  }
  // Selects the hall and drags it two tiles right; the move goes out.
  void dragHall() {
    base->setUnitSelect(hall);
    touch.drag(screenOf(Vec2(10, 10)), screenOf(Vec2(12, 10)), 6);
    ASSERT_EQ(tileOf(hall), Vec2(12, 10));
    ASSERT_EQ(sent(33).size(), 1u);
  }
  CBuildingUnit* hall = nullptr;
};

TEST_F(BossDrag, AGroundBossIsSetDownBesideItsMovedBuilding) {
  base->buildBoss(10015, 1101, 1, false);
  CEntity* ground = boss();
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->getPosition(), hall->getPosition() + Vec2(10, 5));
  EXPECT_GE(ground->getLocalZOrder(), 1000);
  dragHall();
  // The hall's own position still bounces from its selection.
  const Vec2 hallAt = map->convertTileToMapCoord(Vec2(12, 10));
  EXPECT_EQ(ground->getPosition(), hallAt + Vec2(30, -20));
  EXPECT_EQ(ground->getLocalZOrder(), map->getOrderByPoint(ground->getPosition()) + 1000);
}

TEST_F(BossDrag, AFlyingBossFliesToItsMovedBuilding) {
  base->buildBoss(10015, 1101, 1, false);
  const int groundId = base->getBossItems().front().entityId;
  // A new boss for the same building replaces the one standing there.
  base->buildBoss(10015, 1102, 1, false);
  ASSERT_EQ(base->getBossItems().size(), 1u);
  EXPECT_EQ(mgr->getEntityByID(groundId), nullptr);
  CEntity* air = boss();
  ASSERT_NE(air, nullptr);
  EXPECT_EQ(air->getNameID(), 1102);
  const Vec2 before = air->getPosition();
  dragHall();
  EXPECT_EQ(air->getPosition(), before) << "it flies, it is not set down";
  CEntity::GOAL* goal = air->getCurrentGoal();
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, CEntity::GOAL_GOTO);
  EXPECT_EQ(goal->point, map->convertTileToMapCoord(Vec2(12, 10)));
}

TEST_F(BossDrag, BossesComeGuardAndGoByTheirBuildingKind) {
  // Guarding its building.
  base->buildBoss(10015, 1101, 1, true);
  ASSERT_NE(boss(), nullptr);
  ASSERT_NE(boss()->getCurrentGoal(), nullptr);
  EXPECT_EQ(boss()->getCurrentGoal()->type, CEntity::GOAL_GUARD);
  // Another boss's leave changes nothing; its own takes it away.
  base->cancelBoss(10015, 1102, 1);
  ASSERT_NE(boss(), nullptr);
  const int id = base->getBossItems().front().entityId;
  base->cancelBoss(10015, 1101, 1);
  EXPECT_TRUE(base->getBossItems().empty());
  EXPECT_EQ(mgr->getEntityByID(id), nullptr);
  // Without a building of its kind: at (0, 0), guarding nothing.
  base->buildBoss(10016, 1101, 1, true);
  ASSERT_EQ(base->getBossItems().size(), 1u);
  EXPECT_EQ(base->getBossItems().front().nameId, 10016);
  EXPECT_EQ(boss()->getPosition(), Vec2::ZERO);
  EXPECT_TRUE(boss()->getCurrentGoal() == nullptr ||
              boss()->getCurrentGoal()->type != CEntity::GOAL_GUARD);
}

}  // namespace
