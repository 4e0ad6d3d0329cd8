// The legion page (members in order, its buttons and the quit button's
// modes, the requests of its dialogs, the applied state, the ages of its
// rows) and the member pop-up (what it offers by rank and authority, its
// height, its dialogs and the rank change it sends).
#include <algorithm>
#include <random>

#include "LegionKit.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "support/LogCapture.h"
#include "social/UserInfoLayer.h"
#include "widgets/UserInt.h"

namespace {

using namespace legionkit;

// Drives the real legion page and its member pop-up with made-up replies. A test builds a legion
// from Mate rows, hands it to showPage, presses widgets through the kit's helpers, and then reads
// back the widgets or the requests sent so far, picked by message number. A second showPage while
// a page is open refreshes that page instead of replacing it, so a page pointer taken earlier
// stays in use.
class LegionPage : public LegionTest {
 protected:
  // A standing fortress of the player's on the map.
  void buildFortress() { building(kPlayer, 10013, 1, Vec2(20, 20)); }
  engine::ui::Button* quit(MyLegionLayer* page) { return page->getQuitButton(); }
  void tapQuit(MyLegionLayer* page) { press(page, quit(page)); }
  // The rows' uids in list order.
  static std::vector<int> uids(MyLegionLayer* page) {
    // The uid is read from the row widgets themselves, so this tells the order on screen and not
    // the order in the reply.
    std::vector<int> out;
    for (engine::ui::Widget* row : page->getMemberList()->getItems()) out.push_back(userInt(row));
    return out;
  }
};

// Tries all pairs and triples of 60 members, since std::sort has undefined behaviour when its
// comparison is not a strict weak ordering. Rank, level and time come from four, four and seven
// values, so ties are frequent and the later keys get used. The uids 100 to 159 all differ and
// settle whatever is left.
TEST_F(LegionPage, TheMemberOrderIsAStrictWeakOrderingEvenWithNegativeTimes) {
  // A fixed seed gives the same members on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(49);
  std::uniform_int_distribution<int> rank(0, 3), lv(1, 4), time(-3, 3);
  std::vector<Member> all;
  for (int i = 0; i < 60; ++i) all.push_back(Mate(100 + i, rank(random), lv(random), time(random)));
  for (const Member& a : all) {
    EXPECT_FALSE(compare(a, a));
    for (const Member& b : all) {
      if (compare(a, b)) {
        EXPECT_FALSE(compare(b, a));
      }
      for (const Member& c : all) {
        if (compare(a, b) && compare(b, c)) {
          EXPECT_TRUE(compare(a, c)) << a.uid() << b.uid() << c.uid();
        }
      }
    }
  }
  std::vector<Member> sorted = all;
  // The members were created in uid order. Without the shuffle a comparison that ignored the uid
  // could still give the right result.
  std::shuffle(sorted.begin(), sorted.end(), random);
  std::sort(sorted.begin(), sorted.end(), compare);
  for (size_t i = 1; i < sorted.size(); ++i) {
    const Member& a = sorted[i - 1];
    const Member& b = sorted[i];
    ASSERT_GE(a.legion_rank(), b.legion_rank());
    // A key counts only while the ones before it are equal: rank downwards, online before offline,
    // level downwards, uid upwards.
    if (a.legion_rank() != b.legion_rank()) continue;
    // Zero and below both mean online, so -3 and 0 are equal here and the level decides between
    // them. Comparing the raw times would set them apart.
    const bool onA = a.last_time() <= 0, onB = b.last_time() <= 0;
    ASSERT_GE(onA, onB) << "online first";
    if (onA != onB) continue;
    ASSERT_GE(a.lv(), b.lv());
    if (a.lv() == b.lv()) {
      ASSERT_LT(a.uid(), b.uid());
    }
  }
}

// Uid 34 leads by its rank 3 although its level is the lowest. Among the rank 1 rows the online
// ones come first, 35 (level 7, time -4) before 32 (level 2, time 0), then the offline ones, 31
// (level 9) before 33 (level 5).
TEST_F(LegionPage, TheRowsFollowTheOrderAndTellHowLongAgo) {
  const int now = static_cast<int>(wallSeconds);
  auto page = showPage(Legion(9, {Mate(31, 1, 9, now - 30), Mate(32, 1, 2, 0), Mate(33, 1, 5, now - 3600),
                                  Mate(34, 3, 1, now - 25 * 3600), Mate(35, 1, 7, -4)}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(uids(page), (std::vector<int>{34, 35, 32, 31, 33}));
  // The activity text is found as the last child of the row; a child added behind it in the page
  // would make this cast fail.
  auto activity = [&](int index) {
    auto* row = page->getMemberList()->getItems().at(index);
    return dynamic_cast<engine::Label*>(row->getChildren().back())->getString();
  };
  // 25 hours come out as 1 of the largest unit used here, the rest being dropped. 3600 seconds are
  // 1 of the next unit, and 30 seconds still read 1, not 0, in the smallest.
  EXPECT_EQ(activity(0), "1" + msgTxt(701) + msgTxt(704));
  EXPECT_EQ(activity(1), msgTxt(454)) << "a negative time is online";
  EXPECT_EQ(activity(3), "1" + msgTxt(703) + msgTxt(704));
  EXPECT_EQ(activity(4), "1" + msgTxt(702) + msgTxt(704));
  EXPECT_EQ(text(page->getRoot(), "legion_people"), "5/30");
  EXPECT_EQ(text(page->getRoot(), "legion_id"), "9");
  // The player is not among the five, so this is the title of a foreign legion; with his own
  // legion shown it is text 447.
  EXPECT_EQ(text(page->getRoot(), "title"), msgTxt(525));
}

// The 99 given to Mate ends up in the name of the badge's picture. The row must still be built,
// only without a sprite.
TEST_F(LegionPage, ARankBadgeTheSheetsLackIsLeftOutWithOneLine) {
  // Only the loaded sheets' pictures: the permissive cache makes up the rest.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  testsupport::LogCapture log;
  auto page = showPage(Legion(9, {Mate(31, 1, 9, 0, 99)}));
  ASSERT_NE(page, nullptr);
  for (engine::Node* child : page->getMemberList()->getItems().at(0)->getChildren())
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(child), nullptr) << "no badge";
  // Together the two counts say that the name is logged once in all and that this one line is the
  // page's own. A further line naming the picture, from the sprite cache for instance, would make
  // the first count 2.
  EXPECT_EQ(log.count("jx_dj_xtb_99.png"), 1u);
  EXPECT_EQ(log.count("MyLegionLayer: no picture \"jx_dj_xtb_99.png\""), 1u);
}

// Takes the button through its three modes: 1 (dismiss) for a leader who is the only member, 0
// (leave) for the other members, 2 (apply) when the player is not in the shown legion. Applying
// needs a fortress and no legion of one's own, so the last case stays untouchable despite its
// fortress.
TEST_F(LegionPage, TheQuitButtonTakesTheModeOfWhoShowsWhichLegion) {
  struct Case {
    const char* what;
    int ownLegion, ownRank;
    bool member, others, fortress;
    int mode, title;
    bool touchable;
  };
  const Case cases[] = {
      {"leader alone, dismiss flag", 9, 3, true, false, false, 1, 496, true},
      {"deputy alone, no dismiss flag", 9, 2, true, false, false, 0, 462, true},
      {"leader with others", 9, 3, true, true, false, 0, 462, true},
      {"another legion, none of one's own, a fortress", 0, 0, false, true, true, 2, 625, true},
      {"another legion, none of one's own, no fortress", 0, 0, false, true, false, 2, 625, false},
      {"another legion, one's own, a fortress", 4, 0, false, true, true, 2, 625, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stored player state outlives the page, so each case starts from a reset before it sets
    // its own legion and rank.
    resetLegion();
    if (c.ownLegion != 0) ownLegion(c.ownLegion, c.ownRank);
    if (c.fortress) buildFortress();
    std::vector<Member> members;
    if (c.member) members.push_back(Mate(kPlayer, c.ownRank, 10, 0));
    if (c.others) members.push_back(Mate(41, 0, 3, 0));
    MyLegionLayer* page = showPage(Legion(9, members));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getQuitMode(), c.mode);
    EXPECT_EQ(quit(page)->getTitleText(), msgTxt(c.title));
    EXPECT_EQ(quit(page)->isTouchEnabled(), c.touchable);
    EXPECT_EQ(widget(page->getRoot(), "lgrecord_btn")->isVisible(), c.member);
    EXPECT_EQ(widget(page->getRoot(), "lgmanager_btn")->isVisible(), c.member && c.ownRank >= 2);
    // Both removals matter to the next case: an open page would be refreshed and not created anew,
    // and a leftover fortress would make the case without one touchable.
    page->removeFromParent();
    for (CEntity* e : mgr->getEntityByNameID(10013)) mgr->removeUnit(e);
  }
}

// In this situation the button is still touchable and in mode 0. The refusal comes only at the
// tap, as prompt 479 in place of the confirmation dialog.
TEST_F(LegionPage, ALeaderWithOthersIsToldToStayAndNoDialogOpens) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(Legion(9, {Mate(kPlayer, 3, 10, 0), Mate(41, 0, 3, 0)}));
  tapQuit(page);
  EXPECT_TRUE(promptShown(479));
  EXPECT_EQ(dialogs(), 0u);
}

// One page is used throughout, so whatever the foreign legion hid or disabled has to be put back
// by the next refresh; setting it once at creation would not do.
TEST_F(LegionPage, OwnOtherAndOwnAgainHidesThenShowsTheButtonsAndQuitWorksAgain) {
  ownLegion(9, 2);
  const auto own = Legion(9, {Mate(kPlayer, 2, 10, 0), Mate(41, 0, 3, 0)});
  MyLegionLayer* page = showPage(own);
  EXPECT_TRUE(page->isMember());
  EXPECT_TRUE(widget(page->getRoot(), "lgmanager_btn")->isVisible());
  // The player still belongs to legion 9 with rank 2. Only the shown member list lacks him, and
  // that alone must turn isMember off and hide the buttons.
  showPage(Legion(12, {Mate(50, 3, 10, 0)}));
  EXPECT_FALSE(page->isMember()) << "membership is the shown legion's";
  EXPECT_FALSE(widget(page->getRoot(), "lgmanager_btn")->isVisible());
  EXPECT_FALSE(widget(page->getRoot(), "lgemail_btn")->isVisible());
  EXPECT_FALSE(quit(page)->isTouchEnabled()) << "one's own legion: no application elsewhere";
  showPage(own);
  EXPECT_TRUE(page->isMember());
  EXPECT_TRUE(widget(page->getRoot(), "lgmanager_btn")->isVisible());
  EXPECT_EQ(text(page->getRoot(), "title"), msgTxt(447));
  ASSERT_TRUE(quit(page)->isTouchEnabled());
  EXPECT_EQ(page->getQuitMode(), MyLegionLayer::QUIT_LEAVE);
  frames.advance(0.3f);
  touch.tapNode(quit(page));
  frames.step();
  ASSERT_EQ(dialogs(), 1u) << testsupport::dumpTree(scene);
  EXPECT_EQ(dialogText("desc_lab"), "Leave Legion 9?");
  pressDialog("ok_btn");
  const auto sent = requests<msg::quit_legion_send>(77);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 9);
  EXPECT_EQ(sent[0].uid(), kPlayer);
  EXPECT_EQ(page->getParent(), scene) << "the page waits for the reply";
}

TEST_F(LegionPage, TheDismissConfirmedSendsTheOwnLegionAndClosesThePage) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(Legion(9, {Mate(kPlayer, 3, 10, 0)}));
  // Keeps the page alive past its removal from the scene, so that its parent can still be read at
  // the end.
  auto held = engine::hold(page);
  tapQuit(page);
  EXPECT_EQ(dialogText("desc_lab"), "Dismiss Legion 9 for good?");
  IPublicData::m_nLegion = 9;
  pressDialog("ok_btn");
  const auto sent = requests<msg::dismiss_legion_send>(78);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 9);
  // Dismissing takes the page off the scene at the confirm, whereas leaving keeps it there until
  // the reply.
  EXPECT_EQ(page->getParent(), nullptr);
}

TEST_F(LegionPage, AnApplicationNamesTheShownLegionThenTheButtonSaysAppliedOnly) {
  buildFortress();
  MyLegionLayer* page = showPage(Legion(12, {Mate(50, 3, 10, 0)}));
  ASSERT_EQ(page->getQuitMode(), MyLegionLayer::QUIT_APPLY);
  tapQuit(page);
  const auto sent = requests<msg::send_msg_send>(51);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg().type(), 6);
  EXPECT_EQ(sent[0].msg().legion_id(), 12);
  EXPECT_EQ(sent[0].msg().uid(), kPlayer);
  // Called by hand in place of the server's answer, which is not served in this test.
  page->hadApply();
  EXPECT_EQ(quit(page)->getTitleText(), msgTxt(433));
  EXPECT_EQ(quit(page)->getNormalTextureName(), "tyan_hs_btn.png");
  tapQuit(page);
  EXPECT_TRUE(promptShown(770));
  // The helper returns what was sent since the start of the test, so the one counted here is the
  // first application.
  EXPECT_TRUE(requests<msg::send_msg_send>(51).size() == 1u) << "nothing more is sent";
  // The next refresh gives the button back its own picture.
  showPage(Legion(12, {Mate(50, 3, 10, 0)}));
  EXPECT_EQ(page->getQuitMode(), MyLegionLayer::QUIT_APPLY);
  EXPECT_NE(quit(page)->getNormalTextureName(), "tyan_hs_btn.png");
}

// ---- the member pop-up ------------------------------------------------------

TEST_F(LegionPage, TheMemberPopupOffersByRankAndAuthority) {
  struct Case {
    int own, target;
    bool ownLegion;
    std::vector<std::string> offers;
  };
  const std::string p = "checkmsg_btn", up = "uprank_btn", down = "downrank_btn", out = "out_btn";
  const Case cases[] = {
      {3, 2, true, {p, up, down, out}}, {3, 3, true, {p}},         {3, 0, true, {p, up, out}},
      {2, 0, true, {p, up, out}},       {2, 1, true, {p, down, out}}, {2, 2, true, {p}},
      {1, 0, true, {p}},                {3, 2, false, {p}},        {0, 0, true, {p}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " on " + std::to_string(c.target));
    EXPECT_EQ(LegionItemLayer::offers(c.own, c.target, c.ownLegion), c.offers);
  }
}

TEST_F(LegionPage, ThePopupIsAsHighAsItsOffersAndItsConfirmSendsTheCapturedChange) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(
      Legion(9, {Mate(kPlayer, 3, 10, 0), Mate(41, 2, 5, 0), Mate(42, 0, 3, 0), Mate(43, 3, 2, 0)}));
  // Margin and gap of the panel. With n offers of height h it is 2 * 63 + n * h + (n - 1) * 40
  // high: h + 126 for the profile alone, 4h + 246 for all four offers.
  const int m = 63, g = 40;
  auto rowOf = [&](int uid) {
    for (engine::ui::Widget* row : page->getMemberList()->getItems())
      if (userInt(row) == uid) return row;
    // The cast is needed because all return statements of a lambda must deduce the same type, and
    // a bare nullptr would not match the row pointer.
    return static_cast<engine::ui::Widget*>(nullptr);
  };
  press(page, rowOf(kPlayer));
  EXPECT_EQ(LegionItemLayer::getLegionItemLayer(), nullptr) << "one's own row is only highlighted";
  EXPECT_EQ(page->getSelectedItem(), rowOf(kPlayer));

  press(page, rowOf(43));
  LegionItemLayer* popup = LegionItemLayer::getLegionItemLayer();
  ASSERT_NE(popup, nullptr);
  // The height is measured on the offer itself, so the check does not depend on the font's size.
  const float h = dynamic_cast<engine::ui::Text*>(widget(popup->getPanel(), "checkmsg_btn"))
                      ->getContentSize().height;
  EXPECT_FLOAT_EQ(popup->getPanel()->getContentSize().height, 2 * m + h) << "3 on 3: the profile only";
  popup->removeFromParent();

  press(page, rowOf(41));
  popup = LegionItemLayer::getLegionItemLayer();
  ASSERT_NE(popup, nullptr);
  EXPECT_FLOAT_EQ(popup->getPanel()->getContentSize().height, 2 * m + 4 * h + 3 * g);
  auto held = engine::hold(popup);
  // The page is refreshed meanwhile: the pop-up keeps its own member.
  showPage(Legion(9, {Mate(kPlayer, 3, 10, 0)}));
  // Member 41 is no longer in the shown legion, yet the dialog must still name him, so the pop-up
  // may not depend on the refreshed list. Raising rank 2 to 3 gets the handover wording instead of
  // the usual promotion one.
  popup->selectItemEvent(widget(popup->getPanel(), "uprank_btn"), TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), "Hand the command of the legion to mate41?");
  frames.step();
  EXPECT_EQ(popup->getParent(), nullptr) << "it closes as the dialog opens";
  // The dialog's second button, as the dialog names it.
  pressDialog("go_on_battle");
  EXPECT_TRUE(requests<msg::change_legion_rank_send>(74).empty()) << "cancel sends nothing";
}

// Rank 0 becomes rank 1, whose name is text 485, and the change goes out as type 0. The leader
// sorts first by rank, which puts the member at index 1.
TEST_F(LegionPage, APromotionNamesTheNextRankAndSendsTheMemberAndType) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(Legion(9, {Mate(kPlayer, 3, 10, 0), Mate(42, 0, 3, 0)}));
  press(page, page->getMemberList()->getItems().at(1));
  LegionItemLayer* popup = LegionItemLayer::getLegionItemLayer();
  ASSERT_NE(popup, nullptr);
  popup->selectItemEvent(widget(popup->getPanel(), "uprank_btn"), TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), "Promote mate42 to " + msgTxt(485) + "?");
  IPublicData::m_nLegion = 9;
  pressDialog("ok_btn");
  const auto sent = requests<msg::change_legion_rank_send>(74);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target_uid(), 42);
  EXPECT_EQ(sent[0].type(), 0);
  EXPECT_EQ(sent[0].legion_id(), 9);
}

// Rank 2 falls to rank 1, hence the same text 485 as in the promotion from 0, but the change is
// sent as type 1.
TEST_F(LegionPage, ADemotionNamesTheRankBelow) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(Legion(9, {Mate(kPlayer, 3, 10, 0), Mate(41, 2, 5, 0)}));
  press(page, page->getMemberList()->getItems().at(1));
  LegionItemLayer* popup = LegionItemLayer::getLegionItemLayer();
  ASSERT_NE(popup, nullptr);
  popup->selectItemEvent(widget(popup->getPanel(), "downrank_btn"), TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), "Demote mate41 to " + msgTxt(485) + "?");
  pressDialog("ok_btn");
  const auto sent = requests<msg::change_legion_rank_send>(74);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type(), 1);
  EXPECT_EQ(sent[0].target_uid(), 41);
}

// A leader would normally be offered promotion and expulsion for a rank 0 member as well. The
// stored members are cleared after the page was built, so the row's uid is all that is left, and
// that is enough for the profile.
TEST_F(LegionPage, AMemberTheStoredReplyLacksGetsOnlyTheProfileOfTheRow) {
  ownLegion(9, 3);
  MyLegionLayer* page = showPage(Legion(9, {Mate(kPlayer, 3, 10, 0), Mate(42, 0, 3, 0)}));
  engine::ui::Widget* row = page->getMemberList()->getItems().at(1);
  IPublicData::m_legion_member_info.clear_members();
  auto* popup = LegionItemLayer::createWithItem(row, true);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(widget(popup->getPanel(), "uprank_btn"), nullptr);
  EXPECT_EQ(widget(popup->getPanel(), "out_btn"), nullptr);
  popup->selectItemEvent(widget(popup->getPanel(), "checkmsg_btn"), TouchType::ENDED);
  ASSERT_NE(UserInfoLayer::getUserInfoLayer(), nullptr);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer()->getFindUid(), 42);
  // Called directly, as there is no expel button to press. Without a stored member it must neither
  // open a dialog nor send a change.
  popup->sendMsg(LegionItemLayer::CHANGE_EXPEL);
  EXPECT_EQ(dialogs(), 0u);
  EXPECT_TRUE(requests<msg::change_legion_rank_send>(74).empty());
}

}  // namespace
