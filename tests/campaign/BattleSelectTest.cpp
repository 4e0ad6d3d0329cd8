// The battle-mode menu: the seeded fly-in, the open rules, the entries'
// touches and what its closing leaves behind.
#include <cstdlib>

#include "CampaignKit.h"
#include "battlescreens/BattleType.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "arena/JJCMainViewLayer.h"
#include "boss/WorldBossLayer.h"
#include "engine/core/Random.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/LayerTag.h"

namespace {

using campaignkit::CampaignTest;

// The helpers reach two sets of children on the menu's background: entries by integer tag, 7 to
// 11, and icons by name, icon_0 to icon_4. Icon i belongs to entry i + 7, so the arena's entry 9
// goes with icon_2.
class BattleSelect : public CampaignTest {
 protected:
  BattleSelectLayer* open() {
    BattleSelectLayer* menu = BattleSelectLayer::create();
    EXPECT_NE(menu, nullptr);
    return menu;
  }
  engine::Node* entry(BattleSelectLayer* menu, int tag) { return menu->getBackground()->getChildByTag(tag); }
  engine::Node* icon(BattleSelectLayer* menu, int index) {
    return menu->getBackground()->getChildByName("icon_" + std::to_string(index));
  }
  // Counts over the whole recorded log, not since the last call, so a test that needs a change
  // must take a count beforehand.
  size_t effectsOf(int id) {
    size_t n = 0;
    for (const auto& c : audio()->callsOf("playEffect")) n += c.path == "sound/s" + std::to_string(id) + ".mp3";
    return n;
  }
};

TEST_F(BattleSelect, IconsFlyInOneEveryTenthFromTheSeededStartAndLockByTheOpenTag) {
  for (unsigned seed : {1u, 7u, 12345u}) {
    SCOPED_TRACE(seed);
    clearScriptEvents();
    // The first seeding lets the test draw the start it expects; the second rewinds the generator
    // so that the menu draws the same number. A draw of 0.5 gives 2. A rand() call slipped in
    // between the second seeding and the menu's own draw would break the match.
    std::srand(seed);
    const int start = static_cast<int>(engine::rand_0_1() * 5);
    std::srand(seed);
    BattleSelectLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getStartIndex(), start);
    const size_t sounds = effectsOf(126);
    // The order wraps round: a start of 3 brings icons 3, 4, 0, 1, 2. Checking for null before
    // each step and for a node after it pins one icon to one tenth of a second.
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(icon(menu, (start + k) % 5), nullptr);
      EXPECT_EQ(scriptEvents().find("open 1017"), std::string::npos) << "only after the fifth";
      frames.step(0.1f);
      engine::Node* flying = icon(menu, (start + k) % 5);
      ASSERT_NE(flying, nullptr);
      EXPECT_EQ(effectsOf(126), sounds + k + 1);
    }
    EXPECT_NE(scriptEvents().find("open 1017"), std::string::npos);
    // Half a second more lets the last icon land before positions are compared, and leaves time
    // for a wrongly scheduled sixth to show up.
    frames.advance(0.5);
    // The shown count begins at the start index and does not wrap, so a start of 3 must end at 8.
    EXPECT_EQ(menu->getShownCount() - menu->getStartIndex(), 5) << "no sixth icon";
    for (int i = 0; i < 5; ++i) {
      engine::Node* landed = icon(menu, i);
      ASSERT_NE(landed, nullptr);
      EXPECT_EQ(landed->getPosition(), entry(menu, i + 7)->getPosition()) << i;
      EXPECT_FLOAT_EQ(landed->getScale(), 1.0f);
      EXPECT_EQ(landed->getChildByName("lock") != nullptr, i > 0) << "open tag 7: only the campaign";
    }
    menu->removeFromParent();
  }
}

TEST_F(BattleSelect, OpenRulesAreAssignmentsByLegionBuildingAndLevel) {
  makeBase();
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  base->addChild(map);
  struct Case {
    bool legion;
    int level;
    int scripted;
    int want;
  };
  // The scripted tag is replaced, not raised to a maximum: with a legion at level 25, a scripted
  // 11 drops to 10. The level rule beats the legion rule, as a legion at level 26 gives 11. Levels
  // 25 and 26 sit on either side of the threshold, and with neither rule met the scripted 9 stays.
  const Case cases[] = {{false, 1, 7, 7}, {true, 1, 7, 10}, {false, 26, 7, 11},
                        {true, 25, 11, 10}, {true, 26, 7, 11}, {false, 25, 9, 9}};
  CEntity* legion = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.legion << " " << c.level << " " << c.scripted);
    // The building carries over between cases and is touched only when the wanted state changes:
    // the second case creates it, the third removes it, the fourth creates it again, the fifth
    // reuses it and the last removes it.
    if (c.legion && legion == nullptr) {
      legion = CUnitMgr::getUnitMgr()->createBuildingUnit(
          basekit::kUid, 10013, 1, map->convertTileToMapCoord(engine::Vec2(12, 12)), 41, true);
      ASSERT_NE(legion, nullptr);
    } else if (!c.legion && legion != nullptr) {
      CUnitMgr::getUnitMgr()->removeUnit(legion);
      legion = nullptr;
    }
    // Level and scripted tag must be set before the menu opens, because opening applies the rules
    // and overwrites the static tag.
    IPublicData::m_nLv = c.level;
    BattleSelectLayer::m_nOpenTag = c.scripted;
    BattleSelectLayer* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(BattleSelectLayer::m_nOpenTag, c.want);
    menu->removeFromParent();
  }
}

TEST_F(BattleSelect, UnlockAnimationPlaysOnceOnTheOpenTagAndTheRedDotWaitsForItsIcon) {
  BattleSelectLayer::m_nOpenTag = 9;
  BattleSelectLayer::m_bShowUnLock = true;
  IPublicData::m_haveNewArenaReport = true;
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  // No frame has run yet, so no icon exists; the menu has to remember the red-dot state until the
  // arena's icon arrives.
  menu->updateRedTips();
  frames.advance(1.0);
  engine::Node* arena = icon(menu, 2);
  ASSERT_NE(arena, nullptr);
  EXPECT_NE(arena->getChildByName("unlock_anim"), nullptr);
  EXPECT_EQ(arena->getChildByName("lock"), nullptr);
  EXPECT_FALSE(BattleSelectLayer::m_bShowUnLock);
  engine::Node* dot = entry(menu, 9)->getChildByName("arena_tips");
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->isVisible()) << "the value kept before the icon landed";
  IPublicData::m_haveNewArenaReport = false;
  menu->updateRedTips();
  EXPECT_FALSE(dot->isVisible());
  menu->removeFromParent();
  // The open tag is still 9, so only the cleared static flag keeps the second menu from playing
  // the animation again.
  BattleSelectLayer* again = open();
  frames.advance(1.0);
  EXPECT_EQ(icon(again, 2)->getChildByName("unlock_anim"), nullptr) << "only once";
}

TEST_F(BattleSelect, EntryTouchesByTag) {
  makeBase();
  // Tag 11 is the highest entry, so none of the touches below is refused as locked.
  BattleSelectLayer::m_nOpenTag = 11;
  IPublicData::m_nLv = 30;
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  // Legion battle: the entry screen with a legion, prompt 330 without.
  CPromptMsg::m_lLastTime = 0;
  menu->selectItemEvent(entry(menu, 10), kEnded);
  EXPECT_EQ(promptsOf(330), 1u);
  EXPECT_EQ(scene->getChildByName("TYPE_FIRST"), nullptr);
  IPublicData::m_nLegion = 5;
  menu->selectItemEvent(entry(menu, 10), kEnded);
  auto* lb = dynamic_cast<LBFirstLayer*>(scene->getChildByName("TYPE_FIRST"));
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->getType(), 0);
  // World boss at once; the campaign and the arena behind a transition.
  menu->selectItemEvent(entry(menu, 11), kEnded);
  EXPECT_NE(scene->getChildByName("WorldBossLayer"), nullptr);
  menu->selectItemEvent(entry(menu, 9), kEnded);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  EXPECT_EQ(scene->getChildByName("JJCMainViewLayer"), nullptr);
  frames.advance(0.4);
  EXPECT_NE(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  frames.advance(6);
  // The capture spans the touch and the 0.4 seconds after it, since the campaign screen comes up
  // behind the transition and its request may go out only then. The long advance before it keeps
  // the arena's opening out of this count.
  const auto sent = sentBy([&] {
    menu->selectItemEvent(entry(menu, 7), kEnded);
    frames.advance(0.4);
  });
  EXPECT_NE(PVELevelSelectLayer::getPVELevelSelectLayer(), nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 45);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), menu) << "the menu stays beneath";
}

TEST_F(BattleSelect, LockedEntriesRefuseWithPrompt172) {
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  for (int tag = 8; tag <= 11; ++tag) {
    CPromptMsg::m_lLastTime = 0;
    const auto sent = sentBy([&] { menu->selectItemEvent(entry(menu, tag), kEnded); });
    EXPECT_TRUE(sent.empty()) << tag;
    // The prompt count adds up over the loop: tag 8 expects 1 and tag 11 expects 4, so each touch
    // must add exactly one.
    EXPECT_EQ(promptsOf(172), static_cast<size_t>(tag - 7)) << tag;
  }
  // No frames need to run first: an open entry adds its transition, or the world boss layer,
  // during the touch itself.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  EXPECT_EQ(scene->getChildByName("WorldBossLayer"), nullptr);
}

TEST_F(BattleSelect, RaidUnderAShieldAsksFirstThenPicksTypeTwo) {
  makeBase();
  base->m_nSheildCD = 300;
  BattleSelectLayer::m_nOpenTag = 8;
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  // The touch alone must send nothing while the shield's 300 is set; the request may leave only
  // after the dialog is confirmed.
  const auto none = sentBy([&] { menu->selectItemEvent(entry(menu, 8), kEnded); });
  EXPECT_TRUE(none.empty());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialogText("title_lab"), CMsgTxt::getMsgTxt(59));
  EXPECT_EQ(dialogText("desc_lab"), CMsgTxt::getMsgTxt(58));
  auto* ok = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(dialog(), "ok_btn"));
  ASSERT_NE(ok, nullptr);
  const auto sent = sentBy([&] {
    touch.tapNode(ok);
    frames.advance(0.5);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 40);
  msg::pick_enemy_random_send body;
  ASSERT_TRUE(body.ParseFromString(sent[0].body));
  EXPECT_EQ(body.type(), 2);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
}

TEST_F(BattleSelect, HighlightOnlyOnOpenEntriesAndTouchesNeverReachTheBase) {
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  menu->addSkillTag(EN_BATTLE_PVP);
  EXPECT_EQ(entry(menu, 8)->getChildByName("guide_anim"), nullptr) << "locked";
  // The tag is remembered even though the locked entry got no highlight.
  EXPECT_EQ(menu->getSkillTag(), EN_BATTLE_PVP);
  menu->addSkillTag(EN_BATTLE_PVE);
  EXPECT_NE(entry(menu, 7)->getChildByName("guide_anim"), nullptr);
  EXPECT_EQ(menu->getUINode(7, 0), entry(menu, 7));
  // Returning true claims the touch, and the null arguments show that the answer does not depend
  // on where it falls.
  EXPECT_TRUE(menu->onTouchBegan(nullptr, nullptr));
}

TEST_F(BattleSelect, ClosingStopsTheMusicAndTheBaseTakesItUpTwoSecondsLater) {
  makeBase();
  BattleSelectLayer* menu = open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(audio()->callsOf("playBackgroundMusic").back().path, "sound/s21.mp3");
  // The close button hangs directly on the menu, unlike the entries, which are children of its
  // background.
  auto* close = dynamic_cast<engine::ui::Widget*>(menu->getChildByTag(12));
  ASSERT_NE(close, nullptr);
  const size_t stops = audio()->callsOf("stopBackgroundMusic").size();
  menu->selectItemEvent(close, kEnded);
  frames.step();
  // The menu is gone after one frame, so the check goes through the static getter and the old
  // pointer must not be used from here on.
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  ASSERT_EQ(audio()->callsOf("stopBackgroundMusic").size(), stops + 1);
  EXPECT_TRUE(audio()->callsOf("stopBackgroundMusic").back().release);
  EXPECT_EQ(effectsOf(110), 1u);
  EXPECT_NE(scriptEvents().find("close 1017"), std::string::npos);
  // Counted after the close, so only the delayed restart can add to it: nothing by 1.9 seconds,
  // exactly one play by 2.1.
  const size_t plays = audio()->callsOf("playBackgroundMusic").size();
  frames.advance(1.9);
  EXPECT_EQ(audio()->callsOf("playBackgroundMusic").size(), plays);
  frames.advance(0.2);
  ASSERT_EQ(audio()->callsOf("playBackgroundMusic").size(), plays + 1);
  EXPECT_EQ(audio()->callsOf("playBackgroundMusic").back().path, "sound/base_theme.mp3");
}

}  // namespace
