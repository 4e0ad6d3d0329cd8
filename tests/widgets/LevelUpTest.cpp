// The level-up and star-up pop-up: its rows, their placement by the UI
// table, the headquarters row and the closing touch.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetsTestBase.h"
#include "data/CAnimationConfig.h"
#include "data/CBuildingData.h"
#include "data/UIConfig.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/LevelUpLayer.h"

namespace {

// Builds the level-up and star-up layers through their factory calls and checks them by reading
// back their child nodes. SetUp loads the UI table and puts an animation table on the scene before
// a layer is created, and rows() turns the banner sprites into a list of texts that is compared
// whole. The player's level is a static of IPublicData, so TearDown returns it to 0 and no value
// reaches the next test.
class LevelUpTest : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    // Held by the fixture, not by the scene, so that a test can drop the table with reset() before
    // it opens a layer.
    ui = std::make_unique<UIConfig>();
    ASSERT_TRUE(ui->init());
    CAnimationConfig* animations = CAnimationConfig::create();
    ASSERT_NE(animations, nullptr);
    scene->addChild(animations);
  }
  void TearDown() override {
    IPublicData::m_nLv = 0;
    WidgetsTest::TearDown();
  }
  // Left out of SetUp, so the other tests run without a building table.
  void addBuildings() {
    CBuildingData* buildings = CBuildingData::create();
    ASSERT_NE(buildings, nullptr);
    scene->addChild(buildings);
  }
  // The banners' texts, top to bottom.
  std::vector<std::string> rows(LevelUpLayer* layer) {
    std::vector<std::string> out;
    for (engine::Node* child : layer->getChildren()) {
      auto* banner = dynamic_cast<engine::Sprite*>(child);
      // A banner is a sprite with exactly one child, its label. The animation is not a sprite and
      // is passed over. That one child must be a label, as the cast below is used at once.
      if (!banner || banner->getChildrenCount() != 1) continue;
      out.push_back(dynamic_cast<engine::Label*>(banner->getChildren().at(0))->getString());
    }
    return out;
  }
  std::unique_ptr<UIConfig> ui;
};

TEST_F(LevelUpTest, PlayerRowsFromNineToEleven) {
  LevelUpLayer* layer = LevelUpLayer::createLevelUpLayer(9, 11, 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getParent(), scene);
  EXPECT_EQ(layer->getLocalZOrder(), LAYER_TAG_ELITE_BATTLE);
  // The fifth text is empty but still has its banner, so six rows are counted.
  EXPECT_EQ(rows(layer), (std::vector<std::string>{"Level up!", "Level 9 to 11", "Stamina +60",
                                                   "Skill points +2", "", "Touch to go on"}));
  EXPECT_EQ(audio()->callsOf("playEffect").back().path, "sound/popup_open.mp3");
  // Placement: the animation above the centre, rows stepping down from the start.
  CAnimation* animation = nullptr;
  std::vector<engine::Sprite*> banners;
  for (engine::Node* child : layer->getChildren()) {
    if (auto* a = dynamic_cast<CAnimation*>(child)) animation = a;
    if (auto* b = dynamic_cast<engine::Sprite*>(child)) banners.push_back(b);
  }
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->getAnimationId(), 80);
  EXPECT_EQ(animation->getPosition(), engine::Vec2(640, 460));
  ASSERT_EQ(banners.size(), 6u);
  EXPECT_EQ(banners[0]->getPosition(), engine::Vec2(640, 310));
  // Two rows further down than the first: 310 - 2 * 40 = 230, a step of 40 points.
  EXPECT_EQ(banners[2]->getPosition(), engine::Vec2(640, 230));
  EXPECT_EQ(banners[0]->getAnchorPoint(), engine::Vec2(0.5f, 1));
  EXPECT_EQ(dynamic_cast<engine::Label*>(banners[5]->getChildren().at(0))->getSystemFontSize(), 45);
  // The animation keeps its last frame after its end.
  frames.advance(1.0);
  EXPECT_EQ(animation->getParent(), layer);
}

TEST_F(LevelUpTest, HeadquartersRowOnlyWhenThePlayerMayRaiseIt) {
  addBuildings();
  IPublicData::m_nLv = 6;  // the headquarters row of level 1 asks for 5
  std::vector<std::string> withRow = rows(LevelUpLayer::createLevelUpLayer(5, 6, 0));
  ASSERT_EQ(withRow.size(), 7u);
  // Index 4 is where the six-row list has its empty text.
  EXPECT_EQ(withRow[4], "Headquarters can be raised");
  IPublicData::m_nLv = 5;  // equal is not enough
  EXPECT_EQ(rows(LevelUpLayer::createLevelUpLayer(4, 5, 0)).size(), 6u);
}

TEST_F(LevelUpTest, GeneralLevelUpWithFreePointsAndStarUp) {
  // The last argument is the general's free points. With 3 the list has three rows and none of the
  // player's stamina or skill points.
  EXPECT_EQ(rows(LevelUpLayer::createLevelUpLayer(3, 4, 3)),
            (std::vector<std::string>{"Level up!", "Level 3 to 4", "Free points +3"}));
  msg::general_info before, after;
  before.set_atk(10);
  before.set_def(20);
  before.set_speed(30);
  // The gains are 1, 2 and 3, so two stats swapped in the texts would show.
  after.set_atk(11);
  after.set_def(22);
  after.set_speed(33);
  LevelUpLayer* star = LevelUpLayer::createStarUpLayer(before, after);
  EXPECT_EQ(rows(star), (std::vector<std::string>{"Congratulations", "Star up!", "Attack 10 to 11",
                                                  "Defence 20 to 22", "Speed 30 to 33"}));
}

TEST_F(LevelUpTest, TheFirstTouchIsSwallowedAndCloses) {
  LevelUpLayer* layer = LevelUpLayer::createLevelUpLayer(1, 2, 0);
  // Closing takes the layer off the scene, which may hold the last reference; without this the
  // getParent() below could read a freed object.
  layer->retain();
  touch.tap({10, 10});
  frames.step();
  EXPECT_EQ(layer->getParent(), nullptr);
  layer->release();
}

TEST_F(LevelUpTest, MissingPlacementsStackEverythingAtTheCentre) {
  // The table has to go before the layer is created.
  ui.reset();
  LevelUpLayer* layer = LevelUpLayer::createLevelUpLayer(1, 2, 0);
  for (engine::Node* child : layer->getChildren())
    EXPECT_EQ(child->getPosition(), engine::Vec2(640, 360));
}

}  // namespace
