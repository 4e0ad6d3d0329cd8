// The building menu on the sample base: the items per building state, the
// centred row, the collect button following the building, the support
// label, the requests of the items at the game server, the wall row turn,
// and a building removed while its menu is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BaseMenuKit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/ShareFunction.h"

namespace {

using basemenu::BaseMenuTest;
using engine::Vec2;

class BuildingMenu : public BaseMenuTest {
 protected:
  // The item tags of the open menu, left to right.
  std::vector<int> items() {
    std::vector<std::pair<float, int>> found;
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    if (menu == nullptr) return {};
    for (engine::Node* child : menu->getChildren())
      found.emplace_back(child->getPosition().x, child->getTag());
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }
  CBuildingMenu* openOn(CBuildingUnit* b) {
    CBuildingMenu* menu = CBuildingMenu::create();
    if (menu != nullptr) menu->initMenu(b);
    return menu;
  }
  void tap(int item) {
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    ASSERT_NE(menu, nullptr);
    engine::Node* button = menu->getChildByTag(item);
    ASSERT_NE(button, nullptr) << item;
    menu->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  }
};

TEST_F(BuildingMenu, ItemsFollowTheBuildingsState) {
  CBuildingUnit* building0 = building(kPlayer, 10001, 0, Vec2(10, 10));
  building0->setBuildTime(0);
  openOn(building0);
  EXPECT_EQ(items(), (std::vector<int>{2, 15, 9}));
  EXPECT_EQ(events(), "open 10001;");

  CBuildingUnit* built = building(kPlayer, 10001, 1, Vec2(14, 14));
  openOn(built);
  ASSERT_FALSE(items().empty());
  EXPECT_EQ(items().front(), 0);
  EXPECT_EQ(events(), "open 10001;remove;open 10001;");
}

TEST_F(BuildingMenu, TwoButtonsAreCentred) {
  CBuildingUnit* camp = building(kPlayer, 10008, 1, Vec2(10, 10));
  openOn(camp);
  ASSERT_EQ(items(), (std::vector<int>{0, 1}));  // information and upgrade
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  engine::Sprite* probe = engine::Sprite::createWithSpriteFrameName("gncd_jzxx_btn.png");
  ASSERT_NE(probe, nullptr);
  const float w = probe->getBoundingBox().size.width;
  const float visible = engine::Director::getInstance()->getVisibleSize().width;
  EXPECT_FLOAT_EQ(menu->getChildByTag(0)->getPosition().x, (visible - 2 * w - 10) / 2);
  EXPECT_FLOAT_EQ(menu->getChildByTag(0)->getPosition().y, 5);
  EXPECT_FLOAT_EQ(menu->getChildByTag(1)->getPosition().x, (visible - 2 * w - 10) / 2 + w + 10);
}

TEST_F(BuildingMenu, FinishNowAndCancelReachTheServer) {
  CBuildingUnit* b = building(kPlayer, 10001, 0, Vec2(10, 10));
  b->setBuildTime(0);
  openOn(b);
  CBuildingMenu::getMenu()->accomplishUpgrade();
  CBuildingMenu::getMenu()->cancelUpgrade();
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr) << "cancel closes the menu";
  const auto finish = sent(32);
  const auto cancel = sent(35);
  ASSERT_EQ(finish.size(), 1u);
  ASSERT_EQ(cancel.size(), 1u);
  msg::cancel_build_wait_send request;
  ASSERT_TRUE(request.ParseFromString(cancel[0].body));
  EXPECT_EQ(request.id(), b->getEntityID());
}

TEST_F(BuildingMenu, ABuildingRemovedWhileItsMenuIsOpenClosesTheMenu) {
  CBuildingUnit* yard = building(kPlayer, 10002, 1, Vec2(10, 10));
  openOn(yard);
  mgr->removeUnit(yard);
  frames.advance(0.2);
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
}

TEST_F(BuildingMenu, TheWallRowTurnsAboutItsMiddlePiece) {
  std::vector<CBuildingUnit*> row;
  for (int x = 3; x <= 7; ++x) row.push_back(building(kPlayer, 30000, 1, Vec2(x + 10.f, 20)));
  openOn(row[2]);
  ASSERT_EQ(items().back(), 13);
  tap(13);
  EXPECT_EQ(CBuildingMenu::getMenu()->getWallRow().size(), 5u);
  EXPECT_EQ(CBuildingMenu::getMenu()->getChildByTag(13), nullptr);
  tap(14);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(map->convertMapToTileCoord(row[static_cast<size_t>(i)]->getPosition()),
              Vec2(15, 18.f + static_cast<float>(i)))
        << i;

  // A piece alone: item 13 does nothing and stays.
  CBuildingUnit* lone = building(kPlayer, 30000, 1, Vec2(30, 30));
  openOn(lone);
  tap(13);
  EXPECT_NE(CBuildingMenu::getMenu()->getChildByTag(13), nullptr);
}

TEST(BuildingMenuTexts, FormatsTakeOnlyTheGivenValuesAndCutAtACharacter) {
  std::string out;
  ASSERT_TRUE(ShareFunction::formatIntsText("%d diamonds for %s?", {12}, "Mine", out));
  EXPECT_EQ(out, "12 diamonds for Mine?");
  EXPECT_FALSE(ShareFunction::formatIntsText("%s and %s", {}, "Mine", out));
  EXPECT_FALSE(ShareFunction::formatIntsText("%d %d", {1}, "Mine", out));
  // 148 bytes and a two-byte character cut at 149: the character goes whole.
  const std::string name = std::string(148, 'a') + "\xC3\xA9";
  ASSERT_TRUE(ShareFunction::formatIntsText("%s", {}, name, out, 149));
  EXPECT_EQ(out, std::string(148, 'a'));
}

}  // namespace
