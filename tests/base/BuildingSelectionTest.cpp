// The home base's building selection on a sample base: collecting instead
// of selecting, the order of a re-selection, the free-spot search of a new
// building and its fallback, replaced and cancelled placements, and the
// build buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BaseMenuKit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"

namespace {

using basemenu::BaseMenuTest;
using engine::Vec2;

// Tests put buildings on the shared fixture's map, drive base through its selection, drag and
// button calls, and read tiles and selected ids back through these helpers. building() makes a
// unit that holds its tiles, planned() one that does not yet.
class BuildingSelection : public BaseMenuTest {
 protected:
  Vec2 tileOf(CBuildingUnit* b) { return map->convertMapToTileCoord(b->getPosition()); }
  // A new building (not occupying its tiles) standing on `tile`.
  CBuildingUnit* planned(int nameId, Vec2 tile) {
    return building(kPlayer, nameId, 0, tile, false);
  }
  std::vector<int> selectedIds() { return base->m_vecSelectUnits; }
};

TEST_F(BuildingSelection, AFullProducerCollectsAndSelectsNothing) {
  IPublicData::m_nGoldStore = 1000;
  CBuildingUnit* mine = building(kPlayer, 10001, 1, Vec2(10, 10));
  msg::resource_info stored;
  stored.set_gold(50);
  mine->setStoreResource(stored);
  mine->setCollectTips(true);
  base->setUnitSelect(mine);
  EXPECT_TRUE(selectedIds().empty());
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
  ASSERT_EQ(sent(20).size(), 1u);
}

TEST_F(BuildingSelection, ASecondBuildingPutsTheFirstBackFirstAndBounces) {
  CBuildingUnit* first = building(kPlayer, 10002, 1, Vec2(10, 10));
  CBuildingUnit* second = building(kPlayer, 10002, 1, Vec2(14, 14));
  base->setUnitSelect(first);
  EXPECT_EQ(selectedIds(), std::vector<int>{first->getEntityID()});
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  // The first is dragged onto an occupied tile, then the second is tapped:
  // the first goes home before the second is selected.
  base->moveBuildingUnit(first, second->getPosition());
  // The drag has to end on a blocked tile, here (14, 14) held by second; otherwise the later
  // return to (10, 10) would show nothing about a blocked move.
  EXPECT_FALSE(first->canBerth());
  // Opened after the first selection and the drag, so the count below covers only the selection of
  // second.
  testsupport::LogCapture log;
  base->setUnitSelect(second);
  EXPECT_EQ(tileOf(first), Vec2(10, 10));
  EXPECT_FALSE(first->isMoving());
  EXPECT_EQ(selectedIds(), std::vector<int>{second->getEntityID()});
  EXPECT_EQ(log.count("selectPostion("), 1u);
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  // Both buildings are 10002, so this cannot tell which one the menu belongs to; the id check
  // above does that for the selection.
  EXPECT_EQ(CBuildingMenu::getMenu()->getNameID(), 10002);
  // A building that goes leaves the selection.
  mgr->removeUnit(second);
  frames.step();
  EXPECT_TRUE(base->getSelectUnits().empty());
  // The id list itself is checked only after this call with null, which must leave it empty even
  // though the selected unit is already gone.
  base->setUnitSelect(nullptr);
  EXPECT_TRUE(selectedIds().empty());
}

TEST_F(BuildingSelection, TheSearchTriesTheRingsInOrderAndFallsBackToTheLastCandidate) {
  // The new building's own tile is taken: ring 1 in x-major order is next.
  // Occupying (-1, -1) and (-1, 0) leaves (-1, 1) as the first fit.
  const Vec2 home(20, 20);
  building(kPlayer, 10002, 1, home);
  building(kPlayer, 10002, 1, home + Vec2(-1, -1));
  building(kPlayer, 10002, 1, home + Vec2(-1, 0));
  CBuildingUnit* b = planned(10002, home);
  base->setBuildingUnit(b);
  // Worked through: (20, 20), (19, 19) and (19, 20) are taken, so the next candidate (19, 21)
  // wins.
  EXPECT_EQ(tileOf(b), home + Vec2(-1, 1));
  EXPECT_TRUE(b->canBerth());
  EXPECT_NE(b->getBuildOkBtn(), nullptr);
  EXPECT_TRUE(base->isBuildCreating());

  // The whole 3 x 3 square taken: the 5 x 5 square's first tile (-2, -2).
  base->selectItemEvent(b->getBuildCancelBtn());
  // Fills the six tiles of the square still open: the centre, (-1, -1) and (-1, 0) already have
  // buildings. Tile (-1, 1), where b stood until its cancel, is one of the six.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (!(dx == 0 && dy == 0) && !(dx == -1 && dy <= 0))
        building(kPlayer, 10002, 1, home + Vec2(static_cast<float>(dx), static_cast<float>(dy)));
  CBuildingUnit* c = planned(10002, home);
  base->setBuildingUnit(c);
  EXPECT_EQ(tileOf(c), home + Vec2(-2, -2));
}

TEST_F(BuildingSelection, NoFreeSpotLeavesTheBuildingOnTheLastCandidateWithItsButtons) {
  const float rings = map->getTileSize().height;
  // The largest whole ring number below rings, as a loop from 0 with ring < rings would reach it.
  // A height of 2.5 gives ceil 3 and last 2; exactly 3 also gives 2.
  const int last = static_cast<int>(std::ceil(rings)) - 1;
  const engine::Size size = map->getMapSize();
  // Every building tile taken.
  for (int x = 0; x < static_cast<int>(size.width); ++x)
    for (int y = 0; y < static_cast<int>(size.height); ++y)
      if (map->isBuildingArea(Vec2(static_cast<float>(x), static_cast<float>(y))))
        building(kPlayer, 10002, 1, Vec2(static_cast<float>(x), static_cast<float>(y)));
  CBuildingUnit* b = planned(10002, Vec2(5, 5));
  base->setBuildingUnit(b);
  EXPECT_FALSE(b->canBerth());
  // In x-major order the last candidate of a square is its far corner, with the largest x and y.
  // If last were 2, that would be (5 + 2, 5 + 2) = (7, 7).
  EXPECT_EQ(map->convertTileToMapCoord(Vec2(5, 5) +
                                       Vec2(static_cast<float>(last), static_cast<float>(last))),
            b->getPosition());
  EXPECT_NE(b->getBuildOkBtn(), nullptr);
}

TEST_F(BuildingSelection, ASecondPurchaseIsSilentCancelsTellTheScripts) {
  CBuildingUnit* first = planned(10002, Vec2(10, 10));
  // The id is kept because first may be gone after the second purchase; the lookup by id then
  // gives null without touching the old pointer.
  const int firstId = first->getEntityID();
  base->setBuildingUnit(first);
  CBuildingUnit* second = planned(10001, Vec2(20, 20));
  base->setBuildingUnit(second);
  EXPECT_EQ(mgr->getEntityByID(firstId), nullptr);
  EXPECT_EQ(events(), "") << "a replaced placement tells the scripts nothing";
  EXPECT_EQ(selectedIds(), std::vector<int>{second->getEntityID()});

  // "build_cancel".
  engine::Node* cancel = second->getBuildCancelBtn();
  ASSERT_NE(cancel, nullptr);
  base->selectItemEvent(cancel);
  EXPECT_EQ(events(), "cancel 10001;");
  EXPECT_FALSE(base->isBuildCreating());
  EXPECT_TRUE(selectedIds().empty());

  // The shop button's cancel.
  CBuildingUnit* third = planned(10002, Vec2(10, 10));
  base->setBuildingUnit(third);
  // A bare node with just a name is enough here: the cancel has to follow from the name btn_shop
  // and the ENDED event.
  engine::Node* shop = engine::Node::create();
  shop->setName("btn_shop");
  base->selectEvent(shop, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(events(), "cancel 10001;cancel 10002;");
}

TEST_F(BuildingSelection, BuildOkOnAnOverlapDoesNothingOnFreeGroundItSends30) {
  building(kPlayer, 10002, 1, Vec2(12, 12));
  CBuildingUnit* b = planned(10002, Vec2(10, 10));
  base->setBuildingUnit(b);
  ASSERT_TRUE(b->canBerth());
  engine::Node* ok = b->getBuildOkBtn();
  ASSERT_NE(ok, nullptr);
  // Dragged onto the other building: OK does nothing, the buttons stay.
  base->moveBuildingUnit(b, map->convertTileToMapCoord(Vec2(12, 12)));
  ASSERT_FALSE(b->canBerth());
  base->selectItemEvent(ok);
  EXPECT_TRUE(base->isBuildCreating());
  EXPECT_NE(b->getBuildOkBtn(), nullptr);
  base->moveBuildingUnit(b, map->convertTileToMapCoord(Vec2(10, 10)));
  ASSERT_TRUE(b->canBerth());
  base->selectItemEvent(ok);
  // Confirmed where it stands; the placement ends with the server's reply.
  EXPECT_TRUE(base->isBuildCreating());
  // Two separate states: OK ends the planning of this unit at once, while isBuildCreating() stays
  // true.
  EXPECT_FALSE(b->isPlanBuild());
  EXPECT_FALSE(b->isMoving());
  EXPECT_EQ(b->getBuildOkBtn(), nullptr);
  const auto requests = sent(30);
  // One request after two presses of OK, so the press on the blocked tile sent nothing.
  ASSERT_EQ(requests.size(), 1u);
  msg::build_create_send request;
  ASSERT_TRUE(request.ParseFromString(requests[0].body));
  EXPECT_EQ(request.type(), 10002);
  EXPECT_EQ(request.posx(), 10);
  EXPECT_EQ(request.posy(), 10);
  EXPECT_EQ(request.local_id(), b->getEntityID());
}

// Depth first, a node before its children. Results are appended to out, which is not cleared, and
// node must not be null.
void collectSprites(engine::Node* node, std::vector<engine::Sprite*>& out) {
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) out.push_back(sprite);
  for (engine::Node* child : node->getChildren()) collectSprites(child, out);
}

TEST_F(BuildingSelection, EveryDragStepShowsTheBuildingAreaOverlayAfresh) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  std::vector<engine::Sprite*> sprites;
  collectSprites(map, sprites);
  std::vector<bool> visibleBefore;
  for (engine::Sprite* s : sprites) visibleBefore.push_back(s->isVisible());
  base->moveBuildingUnit(yard, map->convertTileToMapCoord(Vec2(11, 10)));
  engine::Sprite* overlay = nullptr;
  // The overlay is found by its effect: hidden before, visible now. Sprites created by the drag
  // itself are not in the list, and with several matches the last one would be taken.
  for (size_t i = 0; i < sprites.size(); ++i)
    if (!visibleBefore[i] && sprites[i]->isVisible()) overlay = sprites[i];
  ASSERT_NE(overlay, nullptr) << "the overlay shows at the first step";
  for (int step = 0; step < 3; ++step) {
    frames.advance(1.0);
    // The opacity must have dropped first; otherwise the 255 after the move could be left over
    // from the step before.
    EXPECT_LT(overlay->getOpacity(), 255) << "it fades between steps";
    base->moveBuildingUnit(yard,
                           map->convertTileToMapCoord(Vec2(12.f + static_cast<float>(step), 10)));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getOpacity(), 255) << step;
  }
  // Without a building the overlay still shows.
  frames.advance(1.0);
  base->moveBuildingUnit(nullptr, Vec2());
  EXPECT_EQ(overlay->getOpacity(), 255);
}

}  // namespace
