// The end of the home base's building load and the base's leaving: the
// load stops the transition that brought the base, clears the disabled-tile
// marks of before, and counts the shop's buildable buildings with the VIP
// term of the walls; a base that goes removes the shop, hides the building
// menu and stops the guide.
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "base/CBuildingMenu.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/ShopUILayer.h"
#include "data/CBuildingData.h"
#include "engine/scene/Label.h"
#include "session/CTransitionLayer.h"
#include "support/StartRecordBuilder.h"
#include "widgets/GuideLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using engine::Vec2;
using testsupport::StartRecordBuilder;

msg::build_info Build(int id, int type, int x, int y) {
  msg::build_info b;
  b.set_id(id);
  b.set_type(type);
  b.set_lv(1);
  b.set_posx(x);
  b.set_posy(y);
  return b;
}

class BaseLoadEnd : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    // At headquarters level 1: one headquarters, two mines and ten wall
    // pieces, and 0, 5 or 10 more pieces from VIP level 0, 1 or 2 on.
    env.writable().write(
        "config/t_dict_buildings.xml",
        StartRecordBuilder::dump({
            {{"Fid", "10000"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fblood", "100"}, {"Fbuild_max", "1,1"}},
            {{"Fid", "10001"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fblood", "100"}, {"Fbuild_max", "2,3"}},
            {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "1"}, {"Fblood", "50"}, {"Fbuild_max", "10,20"},
             {"Fvip_max", "0,5,10"}},
        }));
    if (CBuildingData* shared = CBuildingData::getBuildingData()) shared->removeFromParent();
    addTable(CBuildingData::create());
  }
  // The player information (which makes the map), then the base reply; the
  // buildings are placed one per frame, then the load ends.
  void load(const msg::base_info_reply& reply) {
    msg::user_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_map_index(0);
    recv(13, info);
    ASSERT_NE(CTileMap::getTileMap(), nullptr);
    if (before) before();
    recv(14, reply);
    for (int i = 0; i <= reply.builds_size() + 1 && !base->areMapTouchesOn(); ++i) frames.step();
    ASSERT_TRUE(base->areMapTouchesOn()) << "the load ended";
  }
  // Runs between the player information and the base reply.
  std::function<void()> before;
};

TEST_F(BaseLoadEnd, TheEndStopsTheTransitionClearsOldMarksAndCountsTheShopWithTheVipTerm) {
  struct Case {
    int vip;
    int buildable;  // 0 + (2 - 1) + (10 - 2) + the VIP term
  };
  const Case cases[] = {{0, 9}, {1, 14}, {2, 19}, {7, 19}};
  msg::base_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.add_builds() = Build(1, 10000, 10, 10);
  *reply.add_builds() = Build(2, 10001, 14, 10);
  *reply.add_builds() = Build(3, 30000, 20, 10);
  *reply.add_builds() = Build(4, 30000, 21, 10);
  const Vec2 stale(3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "VIP " << c.vip);
    IPublicData::m_nVipLv = c.vip;
    makeBase();
    CTransitionLayer* transition = CTransitionLayer::createWithCallback(nullptr);
    ASSERT_NE(transition, nullptr);
    before = [&] {
      CTileMap::getTileMap()->setUnabled(stale);
      ASSERT_FALSE(CTileMap::getTileMap()->getUnableMarks().empty());
    };
    load(reply);
    EXPECT_TRUE(transition->isStopped()) << "the base is ready: the transition speeds up";
    size_t staleMarks = 0;
    for (const CTileMap::UNABLE_STRUCT& mark : CTileMap::getTileMap()->getUnableMarks())
      staleMarks += mark.m_tile.distance(stale) <= 2.0f;
    EXPECT_EQ(staleMarks, 0u) << "the marks of before the load are cleared";
    EXPECT_EQ(base->getShopCanBuildCount(), c.buildable);
    EXPECT_EQ(base->m_pShopNumLabel->getString(), std::to_string(c.buildable));
    transition->removeFromParent();
    base->removeFromParent();
    frames.step();
    base = nullptr;
  }
}

// Tag 1016 is shared: a diamond shop or a general search under it outlives
// the base.
TEST_F(BaseLoadEnd, ABaseThatGoesLeavesAnotherScreenUnderTheShopsTag) {
  makeBase();
  engine::Layer* other = engine::Layer::create();
  scene->addChild(other, LAYER_TAG_SHOP, LAYER_TAG_SHOP);
  base->removeFromParent();
  base = nullptr;
  frames.step();
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_SHOP), other);
}

TEST_F(BaseLoadEnd, ABaseThatGoesRemovesTheShopHidesTheMenuAndStopsTheGuide) {
  makeBase();
  ASSERT_NE(ShopUILayer::create(), nullptr);
  ASSERT_NE(ShareFunction::getLayerByTag(LAYER_TAG_SHOP), nullptr);
  CBuildingMenu* menu = CBuildingMenu::create();
  ASSERT_NE(menu, nullptr);
  engine::Node* target = engine::Node::create();
  scene->addChild(target);
  GuideLayer* guide = GuideLayer::getGuideLayer();
  ASSERT_NE(guide, nullptr);
  guide->setGuide(5, target);
  ASSERT_EQ(guide->getStep(), 5);
  base->removeFromParent();
  base = nullptr;
  frames.step();
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_SHOP), nullptr);
  ASSERT_EQ(CBuildingMenu::getMenu(), menu);
  EXPECT_FALSE(menu->isVisible());
  ASSERT_EQ(GuideLayer::m_pGuide, guide);
  EXPECT_EQ(guide->getStep(), -1);
  EXPECT_EQ(guide->getTarget(), nullptr);
  EXPECT_EQ(target->getChildByTag(GuideLayer::kHandTag), nullptr) << "the hand is gone";
}

}  // namespace
