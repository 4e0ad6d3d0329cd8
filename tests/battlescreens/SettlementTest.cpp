// The settlement screen: its victory and defeat sequences in 0.1 s steps,
// the reward items with the bonus split, and the troop grid.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BattleScreenKit.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBattleRandom.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"
#include "widgets/ResourceType.h"

namespace battlescreens {
namespace {

using engine::Vec2;

// Checks the settlement screen by opening it in the test scene and driving it frame by frame. A
// sequence test gives it a reward, which creates the items hidden and starts the step counter, and
// then runs frames to a given step to see what has appeared under the root. The checks find nodes
// by name, so renaming a node breaks them. Other tests call single builders directly, for a reward
// item, the tip or the troop grid, without playing the sequence.
class Settlement : public BattleScreenTest {
 public:
  WinSettlementLayer* openSettlement(int stars) {
    msg::battle_end_info info;
    info.set_star(stars);
    WinSettlementLayer* s = WinSettlementLayer::createWithData(info, nullptr);
    EXPECT_NE(s, nullptr);
    return s;
  }
  static msg::end_attack_reward threeItems() {
    msg::end_attack_reward reward;
    reward.mutable_resource()->set_gold(1100);
    reward.mutable_resource()->set_steel(50);
    reward.set_res_plus(10);
    reward.add_spirits()->set_type(1);
    reward.mutable_spirits(0)->set_num(2);
    return reward;
  }
  // Runs frames until the step counter reaches `n` (bounded).
  void stepTo(WinSettlementLayer* s, unsigned n) {
    // Stops at the first step not below n and then demands n itself, so a counter that is already
    // past n or jumps over it fails. Within one test the targets must therefore rise. ASSERT
    // returns from this helper only; the calling test runs on.
    for (int i = 0; i < 6000 && s->getStep() < n; ++i) frames.step();
    ASSERT_EQ(s->getStep(), n);
  }
  // An item's amount text hangs under the root, not under its icon, and the texts come in the
  // order of the items, so index 0 is the first item of the reward.
  static std::vector<engine::ui::Text*> amounts(WinSettlementLayer* s) {
    std::vector<engine::ui::Text*> out;
    for (engine::Node* child : s->getRoot()->getChildren()) {
      if (child->getName() == "amount") out.push_back(dynamic_cast<engine::ui::Text*>(child));
    }
    return out;
  }
  static int visibleAmounts(WinSettlementLayer* s) {
    int n = 0;
    for (engine::ui::Text* t : amounts(s)) n += t->isVisible() ? 1 : 0;
    return n;
  }
  void tapAnywhere() {
    touch.began(1, Vec2(640, 360));
    touch.ended(1, Vec2(640, 360));
  }
};

TEST_F(Settlement, CreationAddsTheNamedScreenAtItsOrderAndWaitsForTheReward) {
  testsupport::LogCapture log;
  // A value other than 1 is needed here, or the later check could not show that creating the
  // settlement puts the time scale back.
  engine::Director::getInstance()->setTimeScale(2);
  WinSettlementLayer* s = openSettlement(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), s);
  EXPECT_EQ(s->getLocalZOrder(), LAYER_TAG_SETTLEMENT_Z);
  EXPECT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
  EXPECT_TRUE(log.contains("WinSettlementLayer::initWithData before"));
  EXPECT_TRUE(log.contains("WinSettlementLayer::initWithData after"));
  EXPECT_TRUE(s->isWin());
  EXPECT_EQ(s->getPart()->getScale(), 0.0f);
  // No reward: nothing plays, a touch does not leave.
  frames.advance(5.0);
  EXPECT_EQ(s->getStep(), 0u);
  tapAnywhere();
  EXPECT_FALSE(s->isLeaving());
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
}

struct SequenceCase {
  int stars;
};

class SettlementSequence : public Settlement,
                           public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SettlementSequence, StepsShowStarsRibbonsRewardsAndTheLeaveText) {
  const int stars = GetParam().stars;
  WinSettlementLayer* s = openSettlement(stars);
  ASSERT_NE(s, nullptr);
  s->setReward(threeItems());
  ASSERT_EQ(amounts(s).size(), 3u);
  EXPECT_EQ(visibleAmounts(s), 0);
  if (stars == 0 || stars == 3) {
    // One step every 0.1 s (no steps skipped with 0 or 3 stars).
    frames.advance(1.0);
    frames.step();
    // One second and a frame make about ten steps; the margin of one either way allows for
    // rounding when frame times add up to 0.1 s.
    EXPECT_GE(s->getStep(), 9u);
    EXPECT_LE(s->getStep(), 11u);
  }

  engine::ui::Layout* root = s->getRoot();
  if (stars == 0) {
    EXPECT_FALSE(s->isWin());
    EXPECT_NE(root->getChildByName("zdjs_sb_wz"), nullptr);
    EXPECT_EQ(root->getChildByName("zdjs_sl_wz"), nullptr);
    EXPECT_NE(root->getChildByName("zdjs_tip"), nullptr);
    // Rewards from step 4: steps 4, 5 and 6 revealed all three.
    EXPECT_EQ(visibleAmounts(s), 3);
  } else {
    EXPECT_TRUE(s->isWin());
    // Step 13 is the last before the ribbons, and the stars earned are all in place by then, one
    // node for each.
    stepTo(s, 13);
    EXPECT_EQ(root->getChildByName("zdjs_sl_zlb"), nullptr);
    int shown = 0;
    for (const char* name : {"zdjs_dxx_1", "zdjs_dxx_2", "zdjs_dxx_3"}) {
      shown += root->getChildByName(name) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(shown, stars);
    stepTo(s, 14);
    EXPECT_NE(root->getChildByName("zdjs_sl_zlb"), nullptr);
    EXPECT_NE(root->getChildByName("zdjs_sl_ylb"), nullptr);
    // Step 23 is checked to pin the start: a win reveals nothing before step 24, then one item a
    // step, so the three are out at 26.
    stepTo(s, 23);
    EXPECT_EQ(visibleAmounts(s), 0);
    stepTo(s, 24);
    EXPECT_EQ(visibleAmounts(s), 1);  // the gold, front first
    EXPECT_TRUE(amounts(s)[0]->isVisible());
    stepTo(s, 25);
    EXPECT_EQ(visibleAmounts(s), 2);
    stepTo(s, 26);
    EXPECT_EQ(visibleAmounts(s), 3);
  }
  const unsigned leave = stars == 0 ? WinSettlementLayer::kLostLeaveStep
                                    : WinSettlementLayer::kWinLeaveStep;
  // The leave step itself is still too early, since leaving needs the counter past it. The touch
  // made here must be ignored, and only the one after the next step leaves.
  stepTo(s, leave);
  EXPECT_FALSE(s->mayLeave());
  tapAnywhere();
  EXPECT_FALSE(s->isLeaving());
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  stepTo(s, leave + 1);
  EXPECT_TRUE(s->mayLeave());
  EXPECT_NE(root->getChildByName(stars == 0 ? "zdjs_back_btn1" : "zdjs_back_btn"), nullptr);
  EXPECT_EQ(s->getPart()->getScale() > 0, true);
  tapAnywhere();
  EXPECT_TRUE(s->isLeaving());
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(2.0);
}

INSTANTIATE_TEST_SUITE_P(Stars, SettlementSequence,
                         ::testing::Values(SequenceCase{0}, SequenceCase{1}, SequenceCase{2},
                                           SequenceCase{3}));

// For gold and steel, extra is a bonus in percent already contained in amount, so the item shows
// the part without it and the badge shows the rest.
struct ResCase {
  int battleType;
  int type;
  int amount;
  int extra;
  const char* shown;
  const char* badge;  // null: no badge
};

class SettlementRes : public Settlement, public ::testing::WithParamInterface<ResCase> {};

TEST_P(SettlementRes, ItemShowsTheAmountAndTheBonusBadge) {
  const ResCase& c = GetParam();
  IPublicData::m_nBattleType = c.battleType;
  WinSettlementLayer* s = openSettlement(3);
  ASSERT_NE(s, nullptr);
  engine::Sprite* icon = s->createRes(c.type, c.amount, c.extra, Vec2(100, 200));
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(amounts(s).size(), 1u);
  EXPECT_EQ(amounts(s)[0]->getString(), c.shown);
  EXPECT_FALSE(icon->isVisible());
  EXPECT_FALSE(amounts(s)[0]->isVisible());
  auto* badge = dynamic_cast<engine::ui::Text*>(icon->getChildByName("vip_plus"));
  if (c.badge == nullptr) {
    EXPECT_EQ(badge, nullptr);
    EXPECT_EQ(icon->getChildByName("vip"), nullptr);
  } else {
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getString(), c.badge);
    EXPECT_NE(icon->getChildByName("vip"), nullptr);
  }
}

// With 10 percent on top, 1100 splits into 1100 / 1.1 = 1000 and a badge of 100. The two parts add
// up to the full amount, also for 1001 and 199 out of 1200. A campaign battle shows the reduced
// amount without the badge, a negative amount is not split, and RES_ARMY_POINT and RES_SKILL_BASE
// are shown whole whatever extra is.
INSTANTIATE_TEST_SUITE_P(
    Items, SettlementRes,
    ::testing::Values(ResCase{BATTLE_PVP, RES_GOLD, 1100, 10, "+ 1000", "+100"},
                      ResCase{BATTLE_PVE, RES_GOLD, 1100, 10, "+ 1000", nullptr},
                      ResCase{BATTLE_PVP, RES_STEEL, 1200, 20, "+ 1001", "+199"},
                      ResCase{BATTLE_PVP, RES_GOLD, -50, 10, "- 50", nullptr},
                      // The lowest int has no positive: the highest is shown.
                      ResCase{BATTLE_PVP, RES_GOLD, INT_MIN, 10, "- 2147483647", nullptr},
                      ResCase{BATTLE_PVP, RES_ARMY_POINT, INT_MIN, 0, "- 2147483647", nullptr},
                      // No base to take a bonus from: the full amount.
                      ResCase{BATTLE_PVP, RES_GOLD, 1100, -100, "+ 1100", nullptr},
                      ResCase{BATTLE_PVP, RES_GOLD, 1100, -150, "+ 1100", nullptr},
                      ResCase{BATTLE_PVP, RES_ARMY_POINT, 30, 10, "+ 30", nullptr},
                      ResCase{BATTLE_PVP, RES_SKILL_BASE, 7, 12, "+ 7", nullptr},
                      ResCase{BATTLE_PVP, RES_SKILL_BASE, 7, 0, "+ 7", nullptr}));

TEST_F(Settlement, SpiritsAndBooksOfOneKindMergeIntoOneItem) {
  WinSettlementLayer* s = openSettlement(3);
  ASSERT_NE(s, nullptr);
  msg::end_attack_reward reward;
  // Both rounds use the same spirit type and book id, so the amounts add up: 3 + 4 = 7 spirits and
  // 4 + 5 = 9 books. The spirits come first in the list.
  for (int n : {3, 4}) {
    msg::general_spirit* spirit = reward.add_spirits();
    spirit->set_type(2);
    spirit->set_num(n);
    msg::general_skill* book = reward.add_skills();
    book->set_id(12);
    book->set_num(n + 1);
  }
  s->setReward(reward);
  std::vector<engine::ui::Text*> items = amounts(s);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->getString(), "+ 7");
  EXPECT_EQ(items[1]->getString(), "+ 9");
}

TEST_F(Settlement, ASecondRewardChangesNothing) {
  testsupport::LogCapture log;
  WinSettlementLayer* s = openSettlement(3);
  ASSERT_NE(s, nullptr);
  s->setReward(threeItems());
  msg::end_attack_reward other;
  other.mutable_resource()->set_gold(5);
  s->setReward(other);
  EXPECT_EQ(amounts(s).size(), 3u);
  EXPECT_EQ(s->getReward().resource().gold(), 1100);
  EXPECT_EQ(log.count("reward already set"), 1u);
  // A second timer would bring the counter to about 20 in the same time.
  frames.advance(1.0);
  frames.step();
  EXPECT_LE(s->getStep(), 11u);  // one timer, not two
}

TEST_F(Settlement, TipIsTheStoredTextOrOneOfEightTexts) {
  WinSettlementLayer* s = openSettlement(0);
  ASSERT_NE(s, nullptr);
  std::vector<std::string> texts;
  for (int id = 80; id < 88; ++id) texts.push_back(CMsgTxt::getMsgTxt(id));
  for (int i = 0; i < 20; ++i) {
    const std::string tip = s->getTip();
    EXPECT_NE(std::find(texts.begin(), texts.end(), tip), texts.end()) << tip;
  }
  // The pick leaves the battle's sequence where it was.
  CBattleRandom::seed(42);
  // This is the first number after seeding. If getTip drew from the battle's generator, the check
  // below would get a later number of the sequence instead.
  const int expected = CBattleRandom::rand();
  CBattleRandom::seed(42);
  for (int i = 0; i < 5; ++i) s->getTip();
  EXPECT_EQ(CBattleRandom::rand(), expected);
  s->setTip("boss tip");
  EXPECT_EQ(s->getTip(), "boss tip");
}

struct GridCase {
  int cells;
  std::vector<Vec2> expected;  // positions of cells 0, 8 (or last), 9, 18
};

TEST_F(Settlement, GridPlacesNineCellsARowAndHangsTheSecondRowBelow) {
  WinSettlementLayer* s = openSettlement(3);
  ASSERT_NE(s, nullptr);
  s->getPart()->setContentSize(engine::Size(1200, 300));
  struct Case {
    int cells;
  };
  // Cells 50 x 40, gap 30 (low class, no scaling).
  for (int count : {1, 9, 11, 20}) {
    SCOPED_TRACE(count);
    std::vector<engine::Node*> cells;
    for (int i = 0; i < count; ++i) {
      engine::Node* cell = engine::Node::create();
      cell->setContentSize(engine::Size(50, 40));
      cells.push_back(cell);
    }
    s->createList(cells);
    // For 20 cells there are 9 columns and a row of 9 * 50 + 8 * 30 = 690, so x = 600 - 345 = 255
    // and y = 300 - 40 - 30 - 10 = 220. For one cell the row is 50 wide, x = 575 and y = 150 - 20
    // = 130, which centres it in the part.
    const int columns = count < 9 ? count : 9;
    const int rowWidth = columns * 50 + columns * 30 - 30;
    const float x = 600 - rowWidth / 2;
    const float y = count > 9 ? 300 - 40 - 30 - 10 : 150 - 20;
    EXPECT_EQ(cells[0]->getPosition(), Vec2(x, y));
    EXPECT_EQ(cells[0]->getAnchorPoint(), Vec2(0, 0));
    if (count >= 9) EXPECT_EQ(cells[8]->getPosition(), Vec2(x + 8 * 80, y));
    if (count > 9) {
      EXPECT_EQ(cells[9]->getPosition(), Vec2(x, y - 10));
      // Anchored at its top left corner, the second row grows downwards from 10 below the first
      // row's base, so it spans 210 down to 170 while the first spans 220 up to 260.
      EXPECT_EQ(cells[9]->getAnchorPoint(), Vec2(0, 1));
      EXPECT_EQ(cells[10]->getPosition(), Vec2(x + 80, y - 10));
    }
    if (count == 20) {
      EXPECT_EQ(cells[18]->getPosition(), Vec2(x, y - 10));  // second row's places again
      EXPECT_EQ(cells[19]->getPosition(), Vec2(x + 80, y - 10));
    }
    for (engine::Node* c : cells) c->removeFromParent();
  }
  std::vector<engine::Node*> none;
  s->createList(none);
}

TEST_F(Settlement, TroopListMergesTroopsAndKeepsOnlyOwnBosses) {
  msg::battle_end_info info;
  info.set_star(2);
  for (int n : {2, 3}) {
    msg::troop_info* t = info.add_atk_troops();
    t->set_id(11);
    t->set_lv(n);
    t->set_num(n);
  }
  // Uid 0 and the player's own are kept, while 99 is another player's and is dropped. The ids
  // differ, so the bosses cannot merge and the final count of 3 shows the filter at work.
  for (int uid : {0, kPlayer, 99}) {
    msg::boss_status* b = info.add_bosses();
    b->set_id(30000 + uid);
    b->set_lv(1);
    b->set_hp(1);
    b->set_uid(uid);
    b->set_build_id(0);
  }
  WinSettlementLayer* s = WinSettlementLayer::createWithData(info, nullptr);
  ASSERT_NE(s, nullptr);
  s->createWinSoliderPart();
  int frames_ = 0;
  // A cell is recognised by its picture child, which keeps the tip that also sits in the part out
  // of the count.
  for (engine::Node* child : s->getPart()->getChildren()) {
    if (child->getChildByName("picture") != nullptr) ++frames_;
  }
  EXPECT_EQ(frames_, 3);  // one troop kind, two bosses
  EXPECT_NE(s->getRoot()->getChildByName("zdjs_tip2"), nullptr);
  EXPECT_NE(s->getPart()->getChildByName("zdjs_tip3"), nullptr);
}

}  // namespace
}  // namespace battlescreens
