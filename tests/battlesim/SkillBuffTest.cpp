// Buff icons of running skills on the world-boss battle screen: only there,
// their slots along the boss bar, the fly-in, the count-down and their end.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BattleKit.h"
#include "SkillKit.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlesim/CSkill.h"
#include "battlesim/SkillBuffItem.h"
#include "data/CUnitConfig.h"
#include "data/UIConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTag.h"

namespace {

using engine::Vec2;

// buffitem is where an icon starts its flight. buffpos gives the step from one slot to the next
// along the boss bar, 50, and the drop below the bar's middle, 30.
const char* kUi = R"(<UIConfig>
  <Layer resolution="1" name="bossbattle">
    <Item name="buffitem" anchor="0.5,0.5" offset="400,300"/>
    <Item name="buffani" anchor="0.5,0.5" offset="0,0"/>
    <Item name="buffpos" anchor="0,0" offset="50,-30"/>
  </Layer>
</UIConfig>)";

// The list of running icons is kept by SkillBuffItem itself and shared by all its users, so the
// fixture empties it at the end, or icons would be carried over into the next test.
class SkillBuffTest : public battlekit::BattleTest {
 protected:
  SkillBuffTest() {
    // The world boss stands as a turret, so the fight goes on while the
    // icons run.
    scene->removeChildByTag(0);
    env.writable().write("config/entity.xml",
                         "<EntityConfig path=\"5.0\"><Entity id=\"1000001\" type=\"105\">"
                         "<Tile value=\"0,0\"/></Entity></EntityConfig>");
    if (CUnitConfig* kinds = CUnitConfig::create()) scene->addChild(kinds);
    env.writable().write("config/ui.xml", kUi);
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
  }
  ~SkillBuffTest() override { SkillBuffItem::clearSkillItem(); }

  // Builds the one screen on which icons may appear and puts its boss bar at round numbers, so
  // that slot positions can be worked out by hand.
  BossBattleLayer* openScreen() {
    msg::start_bb_attack_reply reply;
    reply.set_boss_id(1000001);
    msg::troop_info* waiting = reply.add_troops();  // a placement left: the fight waits
    waiting->set_id(1001);
    waiting->set_num(1);
    BossBattleLayer* screen = BossBattleLayer::createWithData(reply, 0);
    // The bar from x 100 to 300, its middle at y 500.
    engine::Node* bar = screen->getResLayer()->getChildByName("bossz_jdt_bg");
    bar->setContentSize(engine::Size(200, 20));
    bar->setAnchorPoint(Vec2(0, 0.5f));
    bar->setPosition(Vec2(100, 500));
    return screen;
  }
  // Slot numbers in the order of the list, which is the order of creation and not that of the
  // slots.
  std::vector<int> slots() const {
    std::vector<int> out;
    for (SkillBuffItem* item : SkillBuffItem::getItems()) out.push_back(item->getPos());
    return out;
  }

  std::unique_ptr<UIConfig> ui;
};

TEST_F(SkillBuffTest, NoIconOutsideTheWorldBossBattle) {
  EXPECT_EQ(SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 5), nullptr);
  // A plain layer under the tag of the boss battle. The tag by itself must not be taken for the
  // screen.
  auto* other = engine::Layer::create();
  scene->addChild(other, 0, LAYER_TAG_BOSS_BATTLE);
  EXPECT_EQ(SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 5), nullptr) << "tag 1042, not the screen";
  EXPECT_TRUE(SkillBuffItem::getItems().empty());
}

// Slots are followed through a replacement and an expiry. The list changes its order in both
// cases, while an icon that stays keeps its slot.
TEST_F(SkillBuffTest, SameTypeReplacesItsSlotOtherTypesTakeTheLowestFreeSlot) {
  BossBattleLayer* screen = openScreen();
  SkillBuffItem* atk = SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 5);
  ASSERT_NE(atk, nullptr);
  EXPECT_EQ(atk->getParent(), screen->getResLayer());
  EXPECT_EQ(atk->getLocalZOrder(), 100);
  EXPECT_EQ(atk->getName(), "bossz_jn_7.png");
  SkillBuffItem* guard = SkillBuffItem::createItem(8, SKILL_INVINCIBLE, 1);
  SkillBuffItem* wall = SkillBuffItem::createItem(9, SKILL_INVINCIBLE_ALL, 5);
  EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2}));

  // Kept alive by the test, so that its parent can still be read after the icon has been removed.
  atk->retain();
  SkillBuffItem* second = SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getPos(), 0) << "the replaced icon's slot";
  EXPECT_EQ(atk->getParent(), nullptr) << "the replaced icon goes at once";
  atk->release();
  // The old icon has left the front of the list and its successor stands at the end, but with slot
  // 0.
  EXPECT_EQ(slots(), (std::vector<int>{1, 2, 0}));

  guard->retain();
  // The fly-in takes 1.6 s and the count-down 1 s, together 2.6 s. The icons of 5 s are still
  // running then.
  run(2.8);  // the 1 s icon has flown in and counted down: slot 1 frees up
  EXPECT_EQ(guard->getParent(), nullptr);
  guard->release();
  // Slots 0 and 2 are in use, so the gap at 1 is filled before a slot 3 is opened.
  SkillBuffItem* heal = SkillBuffItem::createItem(10, SKILL_HP_PERCENT, 5);
  EXPECT_EQ(heal->getPos(), 1);
  EXPECT_EQ(slots(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(wall->getPos(), 2);
}

TEST_F(SkillBuffTest, FliesInThenCountsDownAndGoesAtZero) {
  BossBattleLayer* screen = openScreen();
  // Takes slot 0, so that the icon under test flies to slot 1 and its position depends on the
  // slot.
  SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 1);  // slot 0
  SkillBuffItem* item = SkillBuffItem::createItem(8, SKILL_INVINCIBLE, 2.3f);
  ASSERT_NE(item, nullptr);
  item->retain();
  engine::Sprite* sprite = item->getSprite();
  EXPECT_EQ(sprite->getPosition(), Vec2(400, 300));
  EXPECT_EQ(sprite->getOpacity(), 0);
  EXPECT_FALSE(item->getLabel()->isVisible());
  // The label rounds up: 2.3 s show as 3.
  EXPECT_EQ(item->getLabel()->getString(), "3");
  run(1.65);  // 0.6 wait, 0.3 fade, 0.4 wait, 0.3 move
  EXPECT_EQ(sprite->getOpacity(), 255);
  EXPECT_EQ(sprite->getPosition(), Vec2(100 + 2 * 50, 500 - 30)) << "slot 1 along the bar";
  EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
  EXPECT_TRUE(item->getLabel()->isVisible());
  // About 0.45 s of the count-down have run, since it starts after the 1.6 s fly-in. 2.3 - 0.45 =
  // 1.85, shown as 2.
  run(0.4);
  EXPECT_EQ(item->getLabel()->getString(), "2");
  EXPECT_EQ(item->getParent(), screen->getResLayer());
  // 4.05 s in all, past 1.6 + 2.3 = 3.9.
  run(2.0);
  EXPECT_EQ(item->getParent(), nullptr);
  item->release();
  EXPECT_TRUE(SkillBuffItem::getItems().empty()) << "both counted down";
}

// An icon of duration 0 plays its fly-in and goes, without entering the list and so without taking
// a slot from the others.
TEST_F(SkillBuffTest, AnIconWithoutDurationShowsOnceAndTheScreenEmptiesTheList) {
  BossBattleLayer* screen = openScreen();
  SkillBuffItem* flash = SkillBuffItem::createItem(4, SKILL_KILL_SHARE, 0);
  ASSERT_NE(flash, nullptr);
  EXPECT_TRUE(SkillBuffItem::getItems().empty());
  flash->retain();
  // Just past the 1.6 s of the fly-in, with no count-down after it.
  run(1.7);
  EXPECT_EQ(flash->getParent(), nullptr);
  flash->release();
  SkillBuffItem::createItem(7, SKILL_ATK_PLUS, 30);
  EXPECT_EQ(SkillBuffItem::getItems().size(), 1u);
  // The icon still has most of its 30 s left, so only the removal of the screen can have emptied
  // the list. Entries left behind would point to icons that went with the screen.
  screen->removeFromParent();
  EXPECT_TRUE(SkillBuffItem::getItems().empty());
}

}  // namespace
