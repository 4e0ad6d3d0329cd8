// The older arena screen (made by construction and init, as nothing in the
// game opens it) and the arena result pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaKit.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainLayer.h"
#include "arena/JJCSettlementLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/CNodeButton.h"

namespace {

using arenakit::Opponent;
using arenakit::TouchType;

// Checks the older arena screen and the result pop-up without a server reply: the tests write the
// IPublicData fields directly, then let time pass or call updateArenaUsers(), and read the widgets
// back. Buttons and panels are driven through selectEvent() with the node as sender, so no touch
// has to hit them. The screen's tests share build(), while the pop-up's tests create it through
// its own factory and need no arena screen.
class OlderArena : public arenakit::ArenaTest {
 protected:
  JJCMainLayer* build() {
    // The caller gets a plain pointer it does not own and must not delete. The first test then
    // finds the same object through getJJCMainLayer().
    auto* screen = new JJCMainLayer();
    screen->autorelease();
    EXPECT_TRUE(screen->init());
    return screen;
  }
  static std::string title(engine::Node* button) {
    return button != nullptr ? textOf(button->getChildByName("title")) : "<none>";
  }
  static std::string panelText(engine::ui::Layout* panel, const char* name) {
    return textOf(panel->getChildByName(name));
  }
};

TEST_F(OlderArena, TheTickCountsTheCoolDownToZeroAndTheButtonFollows) {
  IPublicData::m_nChallenge_cd = 2;
  IPublicData::m_nNum_cur = 3;
  JJCMainLayer* screen = build();
  ASSERT_EQ(JJCMainLayer::getJJCMainLayer(), screen);
  EXPECT_EQ(screen->getLocalZOrder(), 1004);
  frames.advance(1.0);
  // This screen counts before it draws: a cool-down of 2 reads 00:01 after one second. The newer
  // screen's test expects the opposite order, so the two expectations cannot be swapped.
  EXPECT_EQ(textOf(screen->getCdText()), "00:01");
  EXPECT_TRUE(screen->getCdText()->isVisible());
  // The price label serves two modes, the reset cost here and m_nBuy_cost when buying. Changing
  // opponents shows no price, so the label is hidden in between.
  EXPECT_EQ(textOf(screen->getPriceText()), std::to_string(CSysParam::arenaResetCost()));
  EXPECT_EQ(screen->getActionButton()->getName(), "btn_reset");
  EXPECT_EQ(title(screen->getActionButton()), msgTxt(409));
  frames.advance(1.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 0);
  EXPECT_FALSE(screen->getCdText()->isVisible());
  EXPECT_EQ(screen->getActionButton()->getName(), "btn_change");
  EXPECT_FALSE(screen->getPriceText()->isVisible());
  // Three more ticks at 0 would leave -3 if the count were not stopped there.
  frames.advance(3.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 0) << "never below 0";

  IPublicData::m_nNum_cur = 0;
  IPublicData::m_nBuy_cost = 25;
  frames.advance(1.0);
  EXPECT_EQ(screen->getActionButton()->getName(), "btn_buy");
  EXPECT_EQ(title(screen->getActionButton()), msgTxt(164));
  EXPECT_TRUE(screen->getPriceText()->isVisible());
  EXPECT_EQ(textOf(screen->getPriceText()), "25");
  EXPECT_EQ(JJCMainLayer::getformatTime(3600), "60:00");
}

TEST_F(OlderArena, PanelsShowTheRepliesLastOpponentFirst) {
  JJCMainLayer* screen = build();
  // The list is written straight into the shared state, so nothing is drawn until
  // updateArenaUsers() runs.
  IPublicData::m_arena_random_info =
      arenakit::Opponents({Opponent(5, "A", 30), Opponent(6, "B", 31), Opponent(7, "C", 32)});
  screen->updateArenaUsers();
  const auto& panels = screen->getPanels();
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panelText(panels[0], "nameTxt"), "C");
  EXPECT_EQ(panelText(panels[1], "nameTxt"), "B");
  EXPECT_EQ(panelText(panels[2], "nameTxt"), "A");
  EXPECT_EQ(panelText(panels[0], "rankTxt"), "rank:32");
  EXPECT_EQ(panelText(panels[0], "militaryRankTxt"), "junxian:1");
  // Of more than three, the first three in that order.
  IPublicData::m_arena_random_info = arenakit::Opponents(
      {Opponent(5, "A", 30), Opponent(6, "B", 31), Opponent(7, "C", 32), Opponent(8, "D", 33)});
  // Four users fill three panels from the end: D, C, B. A, the first in the reply, is left out.
  screen->updateArenaUsers();
  EXPECT_EQ(panelText(panels[0], "nameTxt"), "D");
  EXPECT_EQ(panelText(panels[2], "nameTxt"), "B");
  IPublicData::m_arena_random_info = arenakit::Opponents({Opponent(5, "A", 30)});
  // The same panel objects are reused on each update, so the panels reference taken above stays
  // usable. Panels without an opponent are hidden, not removed.
  screen->updateArenaUsers();
  EXPECT_TRUE(panels[0]->isVisible());
  EXPECT_FALSE(panels[1]->isVisible());
  EXPECT_FALSE(panels[2]->isVisible());
  // A panel opens the opponent's pop-up.
  screen->selectEvent(panels[0], TouchType::ENDED);
  ASSERT_NE(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer()->getArenaInfo().enemy_name(), "A");
}

TEST_F(OlderArena, AChallengeBeforeAnyOpponentDoesNothingWithoutTroopsADialogElse82) {
  JJCMainLayer* screen = build();
  engine::ui::Layout* panel = screen->getPanels()[0];
  engine::Node* challenge = panel->getChildByName("btn_challenge");
  ASSERT_NE(challenge, nullptr);
  // No cool-down and 3 challenges left, so the missing opponent is the only thing that can stop
  // the challenge.
  IPublicData::m_nChallenge_cd = 0;
  IPublicData::m_nNum_cur = 3;
  screen->selectEvent(challenge, TouchType::ENDED);
  screen->selectEvent(panel, TouchType::ENDED);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);

  IPublicData::m_arena_random_info = arenakit::Opponents({Opponent(9, "Rival", 10)});
  screen->updateArenaUsers();
  // With an opponent in place, an empty troop list is the next obstacle, and it must give the
  // dialog without sending 82.
  IPublicData::m_produce_info.clear_troops();
  screen->selectEvent(challenge, TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(990));
  EXPECT_TRUE(requests<msg::start_arena_attack_send>(82).empty());
  dialog()->removeFromParent();
  // A single troop entry is enough to let the challenge through. The dialog was removed first, so
  // it cannot be mistaken for a new one.
  IPublicData::m_produce_info.add_troops()->set_id(20001);
  screen->selectEvent(challenge, TouchType::ENDED);
  const auto sent82 = requests<msg::start_arena_attack_send>(82);
  ASSERT_EQ(sent82.size(), 1u);
  EXPECT_EQ(sent82[0].enemy_id(), 9);
  EXPECT_EQ(screen->getChallengedEnemyId(), 9);
  // ArenaTest's destructor does not reset m_produce_info, so the test clears the troop it added.
  IPublicData::m_produce_info.Clear();
}

// ---- the result pop-up -------------------------------------------------------------

class ArenaResult : public arenakit::ArenaTest {};

TEST_F(ArenaResult, TheRedTextByResultAndFirstNumber) {
  struct Case {
    bool won;
    int first;
    std::string red;
    int title;
  };
  // The title follows the result alone, 497 for a win and 498 for a loss. The red text needs both
  // values to agree: a win with 1 climbs, a loss with 0 falls, and the two mixed cases leave it
  // empty.
  for (const Case& c : {Case{true, 1, "You climbed to rank 8", 497}, Case{false, 1, "", 498},
                        Case{false, 0, "You fell to rank 8", 498}, Case{true, 0, "", 497}}) {
    JJCSettlementLayer* pop = JJCSettlementLayer::createJJCSettlementLayer(c.won, c.first, 8, nullptr);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getLocalZOrder(), 1045);
    EXPECT_EQ(textOf(pop->getRedText()), c.red) << c.won << c.first;
    EXPECT_EQ(pop->getRedText()->getParent(), pop) << "on the pop-up, not the panel";
    EXPECT_EQ(textOf(pop->getPanel()->getChildByName("title")), msgTxt(c.title));
    // Each pop-up is removed before the next case creates its own.
    pop->removeFromParent();
  }
}

TEST_F(ArenaResult, OkRunsTheCallbackOnceAndAnEmptyOneOnlyCloses) {
  int runs = 0;
  JJCSettlementLayer* pop =
      JJCSettlementLayer::createJJCSettlementLayer(true, 0, 0, [&runs] { ++runs; });
  ASSERT_NE(pop, nullptr);
  frames.step();
  pop->selectEvent(pop->getOkButton(), TouchType::BEGAN);
  EXPECT_EQ(runs, 0);
  pop->selectEvent(pop->getOkButton(), TouchType::ENDED);
  // No frame runs between the two ENDED events, so the pop-up must stay alive after the first OK
  // and ignore the second. It has to be gone only after the step below.
  pop->selectEvent(pop->getOkButton(), TouchType::ENDED);
  EXPECT_EQ(runs, 1);
  frames.step();
  EXPECT_EQ(scene->getChildByName(JJCSettlementLayer::kName), nullptr);
  // The callback is optional: with none given, OK must skip the call and still close the pop-up.
  JJCSettlementLayer* empty = JJCSettlementLayer::createJJCSettlementLayer(false, 0, 3, nullptr);
  ASSERT_NE(empty, nullptr);
  empty->selectEvent(empty->getOkButton(), TouchType::ENDED);
  frames.step();
  EXPECT_EQ(scene->getChildByName(JJCSettlementLayer::kName), nullptr);
}

}  // namespace
