// The arena screen against the test game server through the real global
// receiver: what opening asks, the opponents of reply 81, the cool-down text,
// the action button's modes and purchases, and its other buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaKit.h"
#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "arena/JJCRuleLayer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "support/LogCapture.h"

namespace {

using arenakit::Opponent;
using arenakit::Opponents;
using arenakit::TouchType;

// Serves the arena screen replies 80 and 81, edits the IPublicData fields the screen reads, taps
// its widgets, and then checks labels, sent requests, dialogs and script events. Most tests start
// from open(), which answers request 80 and so makes the screen ask 81. Values the opening reply
// has to carry are therefore set before open(), while later edits show only after a tick, another
// reply or a direct update call. The shared state is static, so a test that changes it midway
// affects every check after it.
class ArenaMainView : public arenakit::ArenaTest {
 protected:
  // The screen opened, its 80 answered and the resulting 81 read.
  JJCMainViewLayer* open() {
    // EXPECT is used here because gtest's ASSERT macros only work in functions returning void. A
    // failed create() thus comes back as null, and each caller has to check the pointer before
    // using it.
    JJCMainViewLayer* arena = JJCMainViewLayer::create();
    EXPECT_NE(arena, nullptr);
    EXPECT_EQ(requests<msg::get_arena_info_send>(80).size(), 1u);
    msg::get_arena_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_pos(12);
    // The reply echoes the shared state, so a value set before open() is the one the server
    // appears to confirm. With m_nChallenge_cd = 40 set first, for example, the screen opens with
    // 40 seconds to wait. Rank 12, maximum 5 and 7 wins are fixed, and the opening test looks for
    // the 12 and the 7 in the labels.
    info.set_num_cur(IPublicData::m_nNum_cur);
    info.set_num_max(5);
    info.set_cd(IPublicData::m_nChallenge_cd);
    info.set_buy_num(IPublicData::m_nBuy_num);
    info.set_buy_cost(IPublicData::m_nBuy_cost);
    info.set_winnum(7);
    EXPECT_TRUE(serve(80, info));
    liftWait();
    return arena;
  }
  engine::Node* widget(JJCMainViewLayer* arena, const std::string& name) {
    return engine::ui::Helper::seekWidgetByName(arena->getRoot(), name);
  }
  static std::string slotName(JJCMainViewLayer* arena, int i) {
    engine::Node* box = arena->getSlot(i)->getChildByTag(10);
    return box != nullptr ? textOf(box->getChildByName("name")) : "<none>";
  }
  void press(engine::Node* node) {
    // A failed ASSERT leaves only press(), not the test that called it. The null node is then
    // never tapped, but the checks after the call still run and may fail as a consequence.
    ASSERT_NE(node, nullptr);
    touch.tapNode(node);
    frames.step();
  }
};

TEST_F(ArenaMainView, OpeningAsksTheStateWhoseAnswerAsksTheOpponentsShownLastFirst) {
  JJCMainViewLayer* arena = open();
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(arena->getTag(), 1018);
  EXPECT_EQ(arena->getLocalZOrder(), 1018);
  EXPECT_EQ(requests<msg::pick_arena_random_send>(81).size(), 1u) << "80's answer asks 81";
  EXPECT_EQ(textOf(widget(arena, "rank_lab")), "12");
  EXPECT_EQ(textOf(widget(arena, "win_lab")), "Wins: 7");

  // Slots are filled from the end of the reply: with n users, slot i shows user n - 1 - i. Here n
  // is 2, so slot 0 gets B, slot 1 gets A, and slot 2 stays empty and must refuse touches.
  ASSERT_TRUE(serve(81, Opponents({Opponent(5, "A", 30), Opponent(6, "B", 31)})));
  EXPECT_EQ(slotName(arena, 0), "B");
  EXPECT_EQ(slotName(arena, 1), "A");
  EXPECT_EQ(slotName(arena, 2), "<none>");
  EXPECT_TRUE(arena->getSlot(0)->isTouchEnabled());
  EXPECT_TRUE(arena->getSlot(1)->isTouchEnabled());
  EXPECT_FALSE(arena->getSlot(2)->isTouchEnabled());
  EXPECT_EQ(textOf(widget(arena, "no1_name")), "Champion");
  EXPECT_EQ(arena->getUINode(0, 0), arena->getSlot(0));
  // There are three slots, 0 to 2, so index 3 is the first one out of range and has to give null.
  EXPECT_EQ(arena->getUINode(3, 0), nullptr);

  ASSERT_TRUE(serve(81, Opponents({Opponent(5, "A", 30), Opponent(6, "B", 31), Opponent(7, "C", 9)})));
  EXPECT_EQ(slotName(arena, 0), "C");
  EXPECT_EQ(slotName(arena, 2), "A");
  EXPECT_TRUE(arena->getSlot(2)->isTouchEnabled());
  EXPECT_EQ(events(), "open 1018;") << "the layer-open event comes once a screen";

  arena->removeFromParent();
  frames.step();
  // This second screen gets no answer to its request 80, only reply 81, so its open event cannot
  // depend on reply 80. It also shows that the once-only rule belongs to the single screen and not
  // to the whole session.
  JJCMainViewLayer::create();
  ASSERT_TRUE(serve(81, Opponents({Opponent(5, "A", 30)})));
  EXPECT_EQ(events(), "open 1018;close 1018;open 1018;") << "a new screen raises it again";
}

TEST_F(ArenaMainView, TheCoolDownTextAndTheActionButtonFollowTheSharedState) {
  JJCMainViewLayer* arena = open();
  ASSERT_NE(arena, nullptr);
  struct Case {
    int cd;
    const char* text;  // null: hidden
  };
  // Minutes are not wrapped into hours: 125 is 2 * 60 + 5 and reads 02:05, while 3600 reads 60:00.
  // After the second has passed the text still shows the value set before it, so a tick that
  // counted down before drawing would give 02:04 and fail. Zero and negative values hide both the
  // time and Label_16.
  for (const Case& c : {Case{125, "02:05"}, Case{3600, "60:00"}, Case{0, nullptr}, Case{-1, nullptr}}) {
    IPublicData::m_nChallenge_cd = c.cd;
    frames.advance(1.0);
    auto* cd = widget(arena, "cd_lab");
    EXPECT_EQ(cd->isVisible(), c.text != nullptr) << c.cd;
    EXPECT_EQ(widget(arena, "Label_16")->isVisible(), c.text != nullptr) << c.cd;
    if (c.text != nullptr) EXPECT_EQ(textOf(cd), c.text) << c.cd;
  }
  struct Mode {
    int left, cd;
    const char* name;
    int title;
  };
  // Having no challenges left outranks a running cool-down: 0 left with 30 seconds to go offers
  // buying, not a reset. With challenges left, the cool-down alone decides between changing
  // opponents and resetting.
  for (const Mode& m : {Mode{0, 30, "buy_btn", 514}, Mode{3, 0, "change_btn", 410},
                        Mode{3, 30, "reset_btn", 409}}) {
    IPublicData::m_nNum_cur = m.left;
    IPublicData::m_nChallenge_cd = m.cd;
    frames.advance(1.0);
    EXPECT_EQ(arena->getActionButton()->getName(), m.name);
    EXPECT_EQ(arena->getActionButton()->getTitleText(), msgTxt(m.title));
  }
  // The tick leaves the wins and purchases as the last reply drew them.
  IPublicData::m_jjcWin_num = 99;
  IPublicData::m_nBuy_num = 4;
  frames.advance(1.0);
  EXPECT_EQ(textOf(widget(arena, "win_lab")), "Wins: 7");
  // The VIP table allows 0 purchases at level 0, hence "0/0". The 4 written above must not appear,
  // because the tick does not redraw this label.
  EXPECT_EQ(textOf(widget(arena, "count_lab_0")), "0/0");
  IPublicData::m_nBuy_num = 0;
  // The screen counts the shared cool-down down and stops at 0.
  IPublicData::m_nChallenge_cd = 2;
  // Three seconds from a value of 2 give 1, 0 and 0 again, so the last tick proves the stop.
  frames.advance(3.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 0);
  // The purchase limit of the higher of the VIP level and the buff level.
  IPublicData::m_nVipLv = 0;
  IPublicData::m_nVip_lv_buff = 3;
  EXPECT_EQ(JJCMainViewLayer::vipLevel(), 3);
  IPublicData::m_nBuy_num = 1;
  // Calling the setter redraws the count against the current limit. The effective level is max(0,
  // 3) = 3, and the table allows 3 purchases there, which gives "1/3".
  arena->setHaveBuyNum(1);
  EXPECT_EQ(textOf(widget(arena, "count_lab_0")), "1/3");
}

TEST_F(ArenaMainView, TheActionButtonResetsBuysOrChanges) {
  IPublicData::m_nChallenge_cd = 40;
  JJCMainViewLayer* arena = open();
  ASSERT_NE(arena, nullptr);
  requests<msg::pick_arena_random_send>(81);
  // One tick makes the button take the mode that fits the shared state, and its name is then
  // checked before the press. The same pattern returns below after each change of the challenges
  // left.
  frames.advance(1.0);
  ASSERT_EQ(arena->getActionButton()->getName(), "reset_btn");
  // Without the VIP right: the prompt and nothing else.
  press(arena->getActionButton());
  EXPECT_TRUE(promptShown(821));
  EXPECT_EQ(dialog(), nullptr);
  CPromptMsg::m_lLastTime = 0;
  // Level 3 is the first row of the VIP table with Freset_arena_cd set to 1, so the same press now
  // gets as far as the dialog.
  IPublicData::m_nVipLv = 3;
  IPublicData::m_nDiamond = 100;
  press(arena->getActionButton());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialogText("title_lab"), msgTxt(52));
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(412));
  EXPECT_EQ(dialog()->getCost(), CSysParam::arenaResetCost());
  // Opening the dialog must not send anything yet; request 84 belongs to the OK button.
  EXPECT_TRUE(requests<msg::reset_arena_cd_send>(84).empty());
  pressDialog("ok_btn");
  EXPECT_EQ(requests<msg::reset_arena_cd_send>(84).size(), 1u);

  // Buying: at the limit, short of diamonds, then the price dialog.
  IPublicData::m_nNum_cur = 0;
  IPublicData::m_nVipLv = 1;
  // Level 1 allows one purchase and one is already made. The price is still the fixture's 10
  // against 100 diamonds, so only the limit can stop this purchase.
  IPublicData::m_nBuy_num = 1;
  frames.advance(1.0);
  ASSERT_EQ(arena->getActionButton()->getName(), "buy_btn");
  press(arena->getActionButton());
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(517));
  pressDialog("ok_btn");
  EXPECT_EQ(dialog(), nullptr);
  IPublicData::m_nVipLv = 3;
  // Level 3 raises the limit to 3, leaving 1 of 3 used, so the price of 500 against 100 diamonds
  // is now the only obstacle. At 20 the purchase is affordable and the price dialog appears.
  IPublicData::m_nBuy_cost = 500;
  press(arena->getActionButton());
  EXPECT_EQ(dialogText("title_lab"), msgTxt(52));
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(27));
  pressDialog("ok_btn");
  IPublicData::m_nBuy_cost = 20;
  press(arena->getActionButton());
  EXPECT_EQ(dialogText("desc_lab"), "Spend 20 diamonds for 5 more challenges? Bought today: 1 of 3.");
  // Still empty here, which also proves that OK in the two refusal dialogs sent no purchase.
  EXPECT_TRUE(requests<msg::buy_arena_num_send>(88).empty());
  pressDialog("ok_btn");
  EXPECT_EQ(requests<msg::buy_arena_num_send>(88).size(), 1u);

  IPublicData::m_nNum_cur = 2;
  IPublicData::m_nChallenge_cd = 0;
  frames.advance(1.0);
  ASSERT_EQ(arena->getActionButton()->getName(), "change_btn");
  // Opening the screen has already sent an 81, so the press is measured against the count before
  // it. Changing opponents needs no confirmation.
  const size_t asked = requests<msg::pick_arena_random_send>(81).size();
  press(arena->getActionButton());
  EXPECT_EQ(requests<msg::pick_arena_random_send>(81).size(), asked + 1);
}

TEST_F(ArenaMainView, ASlotOpensItsOpponentByIdAndTheFirstRankedHasNoChallenge) {
  JJCMainViewLayer* arena = open();
  ASSERT_NE(arena, nullptr);
  ASSERT_TRUE(serve(81, Opponents({Opponent(5, "A", 30), Opponent(6, "B", 31)})));
  // selectEvent() is called directly instead of tapping, so the slot handler runs even while a
  // pop-up is open. That way the second call tests the handler's own guard and not which node
  // receives the touch.
  arena->selectEvent(arena->getSlot(1), TouchType::ENDED);
  JJCEnemyMsgLayer* shown = JJCEnemyMsgLayer::getJJCEnemyMsgLayer();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getArenaInfo().enemy_name(), "A");
  arena->selectEvent(arena->getSlot(0), TouchType::ENDED);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), shown) << "no second pop-up over the first";
  shown->removeFromParent();
  // The kept list changed under the slots (no redraw): the slot's opponent
  // is looked for by its id when touched, and a missing one opens nothing.
  IPublicData::m_arena_random_info = Opponents({Opponent(6, "B2", 31)});
  // Slot 1 was drawn for id 5, which the kept list no longer has. Slot 0 was drawn for id 6, which
  // is still there, so the pop-up shows the current record B2 and not the drawn B.
  arena->selectEvent(arena->getSlot(1), TouchType::ENDED);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
  arena->selectEvent(arena->getSlot(0), TouchType::ENDED);
  ASSERT_NE(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer()->getArenaInfo().enemy_name(), "B2");
  JJCEnemyMsgLayer::getJJCEnemyMsgLayer()->removeFromParent();

  // The champion comes from the reply's arena_no1 field, not from the opponents in the slots.
  // Opponents() fills that field each time, so replacing the list above did not lose it.
  press(widget(arena, "image_0"));
  JJCEnemyMsgLayer* first = JJCEnemyMsgLayer::getJJCEnemyMsgLayer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getArenaInfo().enemy_name(), "Champion");
  EXPECT_FALSE(first->getBattleButton()->isVisible());
}

TEST_F(ArenaMainView, TheButtonBeforeItsFirstModeDoesNothing) {
  // open() is avoided on purpose: its reply 80 and later ticks could give the button a mode, and
  // this test needs the initial name "button".
  JJCMainViewLayer* arena = JJCMainViewLayer::create();
  ASSERT_NE(arena, nullptr);
  requests<msg::get_arena_info_send>(80);
  ASSERT_EQ(arena->getActionButton()->getName(), "button");
  press(arena->getActionButton());
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(requests<msg::pick_arena_random_send>(81).empty());
}

TEST_F(ArenaMainView, RankingRulesAndRecordsOpenAndClosingLeavesNothingBehind) {
  testsupport::LogCapture log;
  JJCMainViewLayer* arena = open();
  ASSERT_NE(arena, nullptr);
  requests<msg::pick_arena_random_send>(81);
  press(widget(arena, "rank_btn"));
  EXPECT_EQ(requests<msg::get_arena_rank_send>(86).size(), 1u);
  EXPECT_EQ(log.count("btn_rank"), 1u);

  press(widget(arena, "rule_btn"));
  JJCRuleLayer* rules = JJCRuleLayer::getJJCRuleLayer();
  ASSERT_NE(rules, nullptr);
  std::vector<int> rows;
  for (engine::ui::Widget* item : rules->getRuleList()->getItems()) rows.push_back(item->getTag());
  EXPECT_EQ(rows, (std::vector<int>{805, 806, 807, 808, 809}));
  // The rules are removed so that the next taps reach the arena screen's own buttons.
  rules->removeFromParent();
  frames.step();

  IPublicData::m_haveNewArenaReport = true;
  // Setting the flag does not draw anything by itself; the tip is brought up to date by this call.
  arena->updateRedTips();
  ASSERT_NE(arena->getRecordRedTip(), nullptr);
  EXPECT_TRUE(arena->getRecordRedTip()->isVisible());
  press(widget(arena, "record_btn"));
  EXPECT_FALSE(arena->getRecordRedTip()->isVisible()) << "the records count as seen";
  JJCBattleRecordLayer* records = JJCBattleRecordLayer::getJJCBattleRecordLayer();
  ASSERT_NE(records, nullptr);
  // One above the arena screen's own 1018, so the records lie over it.
  EXPECT_EQ(records->getLocalZOrder(), 1019);
  const auto asked = requests<msg::get_arena_report_send>(85);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].noreplay(), 1);
  // The button lies outside the list's panel: the list takes the touch and
  // goes; nothing below it reacts.
  press(widget(arena, "record_btn"));
  frames.step();
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), nullptr);
  // requests() counts everything received so far, so 1 here means the second tap sent nothing new.
  EXPECT_EQ(requests<msg::get_arena_report_send>(85).size(), 1u);

  // The trailing underscore keeps this local from hiding the fixture's frames, which is still
  // stepped below. Checking that the sheet is loaded now gives the final check its meaning.
  auto* frames_ = engine::SpriteFrameCache::getInstance();
  ASSERT_TRUE(frames_->isSpriteFramesWithFileLoaded("ui/jjc@1.plist"));
  const size_t before = effectsOf(110);
  press(widget(arena, "close_btn"));
  frames.step();
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  EXPECT_EQ(effectsOf(110), before + 1);
  EXPECT_NE(events().find("close 1018;"), std::string::npos) << events();
  EXPECT_FALSE(frames_->isSpriteFramesWithFileLoaded("ui/jjc@1.plist"))
      << "the sheet's frames go with the screen";
}

}  // namespace
