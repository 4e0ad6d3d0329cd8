// The medal screen on a rank table of two types of three levels: the
// opening asks 241, the icons fly in one per tick, page turns, the claim,
// and both rank-up presentations after a battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "data/CMilitaryRankXml.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "progression/CMedalLayer.h"
#include "support/TouchInjector.h"
#include "session/NetLoadingLayer.h"
#include "widgets/LayerTag.h"

namespace {

using engine::ui::Widget;

// The fixture's placements, texts and rank table (tests/fixtures/medals)
// over the progression screens' ones.
class MedalScreen : public progressionkit::ProgressionTest {
 protected:
  // The order matters: the base class sets up the general screens, then the medal fixture is laid
  // over them, and only then are the ranks set. Rank 2 lies in the middle of the first page, which
  // holds ranks 1 to 3; the second holds 4 to 6.
  void SetUp() override {
    ProgressionTest::SetUp();
    medalsFixture();
    IPublicData::m_nRank = 2;
    IPublicData::m_nMaxRank = 2;
    IPublicData::m_nWarScore = 0;
  }
  void TearDown() override {
    // These are static and would carry a test's rank over into the next one.
    IPublicData::m_nRank = IPublicData::m_nMaxRank = IPublicData::m_nWarScore = 0;
    ProgressionTest::TearDown();
  }
  // The reply reached the screen: the wait overlay, which swallows
  // touches, comes down as the session would take it down.
  static void answered(int cmd) {
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
  }
  static void reply(CMedalLayer* m, int cmd, const google::protobuf::MessageLite& body) {
    // The overlay comes down before the reply is delivered, so a press that follows the call
    // reaches the screen.
    answered(cmd);
    deliver(m, cmd, body);
  }
  // The wait for 241 lets no game time pass: the tests step the fly-in's
  // ticks from the opening exactly.
  CMedalLayer* open() {
    CMedalLayer* m = nullptr;
    sent = cmdsSentBy([&] { m = CMedalLayer::create(); }, 0);
    return m;
  }
  // Looks only among the root's direct children; null when there is none of that name or it is not
  // a widget.
  static Widget* widget(CMedalLayer* m, const char* name) {
    return dynamic_cast<Widget*>(m->getRoot()->getChildByName(name));
  }
  // The button takes touches and has its normal look.
  static bool active(Widget* w) { return w != nullptr && w->isTouchEnabled() && w->isBright(); }
  // Counts the icons that already show their name. As the names come only after the icons are in
  // place, 0 means the presentation is still running.
  static size_t names(CMedalLayer* m) {
    size_t n = 0;
    for (engine::Node* icon : m->getRankBtns()) n += icon->getChildByName("rank_name") != nullptr;
    return n;
  }
  std::string amount(CMedalLayer* m, const char* icon) {
    // Each amount's label is named after the picture file it belongs to, so the file name is the
    // key here.
    auto* l = dynamic_cast<engine::Label*>(m->getRewardBox()->getChildByName(icon));
    return l != nullptr ? l->getString() : "<none>";
  }
  void press(Widget* w) {
    // An ASSERT in a helper returns from the helper only; the null widget is then not tapped, but
    // the test goes on.
    ASSERT_NE(w, nullptr);
    touch.tapNode(w);
    frames.step();
  }
  size_t dialogs() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) != nullptr;
    return n;
  }
  static msg::user_military_reward_reply state(int haveReward, int medal) {
    msg::user_military_reward_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_have_reward(haveReward);
    // A negative medal count leaves the field unset, which is not the same as sending 0: state(1,
    // -1) stands for a reply that says nothing about medals.
    if (medal >= 0) r.set_medal(medal);
    return r;
  }
  // The commands sent by the last open(), kept for the test to look at.
  std::vector<int> sent;
};

TEST_F(MedalScreen, OpeningAsks241AndTheIconsFlyInOnePerTickThenTheNamesShow) {
  CMedalLayer* m = open();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(sent, std::vector<int>{241});
  EXPECT_EQ(m->getParent(), scene);
  EXPECT_EQ(m->getTag(), LAYER_TAG_MEDAL);
  EXPECT_EQ(m->getLocalZOrder(), LAYER_TAG_SCREEN_Z);
  EXPECT_EQ(CMedalLayer::getMedalLayer(), m);
  ASSERT_EQ(m->getRankBtns().size(), 3u);
  const float below = -575;
  for (engine::Node* icon : m->getRankBtns()) EXPECT_FLOAT_EQ(icon->getPositionY(), below);
  EXPECT_EQ(m->getRankBtns()[1]->getTag(), 2);
  // Small numbers select an icon by rank, so 3 is the third icon at index 2; 10 and 11 select the
  // close and the claim button.
  EXPECT_EQ(m->getUINode(3, 0), m->getRankBtns()[2]);
  EXPECT_EQ(m->getUINode(10, 0)->getName(), "btn_close");
  EXPECT_EQ(m->getUINode(11, 0)->getName(), "jl_btn");
  // At 60 frames a second the (i+1)-th tick falls on frame 12 (i + 1): it
  // starts icon i, which first moves the frame after and rests at its place
  // 0.2 s later. Whole frames, so no rounding of a time decides the count.
  int stepped = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int tick = 12 * (i + 1);
    // Each round ends one frame past its tick, so the next steps the rest: 12 frames for i = 0,
    // then 24 - 13 = 11, then 36 - 25 = 11.
    frames.stepFrames(tick - stepped);
    EXPECT_FLOAT_EQ(m->getRankBtns()[i]->getPositionY(), below);
    EXPECT_EQ(names(m), 0u);
    frames.step();
    stepped = tick + 1;
    EXPECT_GT(m->getRankBtns()[i]->getPositionY(), below);
    if (i > 0) {
      // The icon before began at frame 12 i and flies for 12 frames, so at frame 12 (i + 1) + 1 it
      // has just arrived. For i = 1 that is a start at 12, an arrival at 24 and the check at 25.
      EXPECT_EQ(m->getRankBtns()[i - 1]->getPosition(), m->getDesPos(i - 1)) << "at rest 0.2 s on";
    }
    if (i + 1 < 3) {
      EXPECT_FLOAT_EQ(m->getRankBtns()[i + 1]->getPositionY(), below);
    }
  }
  // The last icon needs its 0.2 s of flight; the rest leaves time for the names to appear.
  frames.advance(0.2 + 0.1 + 0.05);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(m->getRankBtns()[i]->getPositionX(), m->getDesPos(i).x) << i;
    EXPECT_FLOAT_EQ(m->getRankBtns()[i]->getPositionY(), m->getDesPos(i).y) << i;
  }
  EXPECT_EQ(names(m), 3u);
  // The current rank (2) stands out with the halo on it.
  EXPECT_FLOAT_EQ(m->getRankBtns()[1]->getScale(), 1.2f);
  EXPECT_TRUE(m->getHalo()->isVisible());
  EXPECT_EQ(m->getHalo()->getPosition(), m->getRankBtns()[1]->getPosition());
  // The row is centred on the root: gap 90, icons of the sheet's width.
  const float w = m->getRankBtns()[0]->getContentSize().width;
  // With three icons the middle one lies on the centre, x = 480, and the outer two are two steps
  // of icon width plus gap apart.
  EXPECT_FLOAT_EQ(m->getDesPos(1).x, 480);
  EXPECT_FLOAT_EQ(m->getDesPos(2).x - m->getDesPos(0).x, 2 * (w + 90));
}

TEST_F(MedalScreen, APageTurnMidFlightRebuildsThePageAndRestartsFromTheFirstIcon) {
  CMedalLayer* m = open();
  ASSERT_NE(m, nullptr);
  Widget* left = widget(m, "left_btn");
  Widget* right = widget(m, "right_btn");
  EXPECT_FALSE(active(left)) << "the first type";
  EXPECT_TRUE(active(right));
  // The first tick falls at 0.2 s and the second at 0.4 s, so at 0.3 s icon 0 is halfway and icon
  // 1 has not started.
  frames.advance(0.3);  // icon 0 flying
  // Copied, because the page turn replaces the screen's own list. The holds below keep the old
  // icons alive, so that their parent can still be asked for after the removal.
  std::vector<engine::Node*> old = m->getRankBtns();
  std::vector<std::shared_ptr<engine::Ref>> kept;
  for (engine::Node* icon : old) kept.push_back(engine::hold(icon));
  press(right);
  EXPECT_EQ(m->getCurType(), 2);
  EXPECT_FALSE(active(right)) << "the last type";
  EXPECT_TRUE(active(left));
  ASSERT_EQ(m->getRankBtns().size(), 3u);
  for (engine::Node* icon : old) EXPECT_EQ(icon->getParent(), nullptr);
  EXPECT_EQ(m->getRankBtns()[0]->getTag(), 4);
  // The current rank, 2, is not on this page, so there is no icon for the halo to mark.
  EXPECT_FALSE(m->getHalo()->isVisible());
  for (engine::Node* icon : m->getRankBtns()) EXPECT_FLOAT_EQ(icon->getPositionY(), -575);
  // Half a frame beyond the first tick of the restarted count: icon 0 is on its way, while icon 1
  // still waits. A count carried over from the old page would have started icons sooner.
  frames.advance(0.2 + 1.0f / 120);
  EXPECT_GT(m->getRankBtns()[0]->getPositionY(), -575);
  EXPECT_FLOAT_EQ(m->getRankBtns()[1]->getPositionY(), -575);
  frames.advance(1.0);
  EXPECT_EQ(names(m), 3u);
  // Ranks above the best one: grey, "????" amounts, but their name.
  EXPECT_FALSE(m->getHalo()->isVisible());
  EXPECT_TRUE(greyIn(m->getRankBtns()[0]));
  // The second icon of this page is rank 5, above the best rank of 2, so the amounts are masked
  // while the name is given.
  press(dynamic_cast<Widget*>(m->getRankBtns()[1]));
  EXPECT_EQ(amount(m, "zjm_zs_tb.png"), "????");
  EXPECT_EQ(amount(m, "zjm_gt_tb.png"), "????");
  auto* name = dynamic_cast<engine::Label*>(m->getRankPanel()->getChildByName("rank_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "Captain");
  press(left);
  EXPECT_EQ(m->getCurType(), 1);
  frames.advance(1.0);
  // Rank 1 is not above the best rank, so the real amounts show.
  press(dynamic_cast<Widget*>(m->getRankBtns()[0]));
  EXPECT_EQ(amount(m, "zjm_zs_tb.png"), "5");
  EXPECT_EQ(amount(m, "zjm_hnyj_tb.png"), "50");
  EXPECT_EQ(amount(m, "zjm_hj_tb.png"), "1000");
  EXPECT_EQ(amount(m, "zjm_gt_tb.png"), "800");
}

TEST_F(MedalScreen, A241EnablesTheClaimAndEachReplyLeavesOneProgressLine) {
  CMedalLayer* m = open();
  ASSERT_NE(m, nullptr);
  Widget* claim = widget(m, "jl_btn");
  // Until the first 241 reply has said that a reward is waiting, the claim stays off.
  EXPECT_FALSE(active(claim));
  reply(m, 241, state(1, 300));
  EXPECT_TRUE(active(claim));
  EXPECT_EQ(IPublicData::m_nWarScore, 300);
  reply(m, 241, state(1, -1));
  EXPECT_EQ(IPublicData::m_nWarScore, 300) << "no medal field keeps the count";
  size_t lines = 0;
  // Counted by name among the root's children, since a lookup by name would hide a line left over
  // from an earlier reply.
  for (engine::Node* child : m->getRoot()->getChildren()) lines += child->getName() == CMedalLayer::kProgressName;
  EXPECT_EQ(lines, 1u);
  auto* need = dynamic_cast<engine::Label*>(
      m->getRoot()->getChildByName(CMedalLayer::kProgressName)->getChildByName("need_medals"));
  ASSERT_NE(need, nullptr);
  EXPECT_EQ(need->getString(), "700");  // 1000 for rank 3, less 300
  reply(m, 241, state(0, 1500));
  EXPECT_FALSE(active(claim));
  // Looked up afresh, because the label found before may have gone with the previous line. The
  // value is 1000 - 1500 = -500: the difference is not cut off at zero.
  need = dynamic_cast<engine::Label*>(
      m->getRoot()->getChildByName(CMedalLayer::kProgressName)->getChildByName("need_medals"));
  ASSERT_NE(need, nullptr);
  EXPECT_EQ(need->getString(), "-500") << "printed as computed";
}

TEST_F(MedalScreen, AClaimAsks242OnceGreysOnSuccessAndShowsOneErrorOnFailure) {
  CMedalLayer* m = open();
  ASSERT_NE(m, nullptr);
  reply(m, 241, state(1, 0));
  Widget* claim = widget(m, "jl_btn");
  std::vector<int> claims = cmdsSentBy([&] {
    press(claim);
    // Past the wait overlay, before the answer.
    answered(242);
    press(claim);
  });
  EXPECT_EQ(claims, std::vector<int>{242}) << "one claim in flight";
  msg::get_user_military_reward_reply failed;
  failed.mutable_reply()->set_err_no(7);
  failed.mutable_reply()->set_err_msg("not yet");
  reply(m, 242, failed);
  EXPECT_EQ(dialogs(), 1u);
  EXPECT_TRUE(active(claim)) << "unchanged on an error";
  // Removed so that the count of dialogs at the end shows whether the successful claim opened one
  // of its own.
  dialog()->removeFromParent();
  claims = cmdsSentBy([&] { press(claim); });
  EXPECT_EQ(claims, std::vector<int>{242}) << "the player may try again";
  msg::get_user_military_reward_reply got;
  got.mutable_reply()->set_err_no(0);
  got.mutable_resource()->set_diamond(77);
  got.mutable_resource()->set_gold(1234);
  reply(m, 242, got);
  EXPECT_FALSE(active(claim));
  EXPECT_EQ(IPublicData::m_nDiamond, 77);
  EXPECT_EQ(IPublicData::m_nGold, 1234);
  EXPECT_EQ(dialogs(), 0u);
}

TEST_F(MedalScreen, ARankUpOnThePageMovesTheHaloFromTheRankBeforeToTheNewOne) {
  // The ranks before and after, 2 and 3, are on the same page, so both icons exist and the halo
  // can travel from one to the other.
  IPublicData::m_nRank = IPublicData::m_nMaxRank = 3;
  int closed = 0;
  CMedalLayer* m = CMedalLayer::createWithPreLv(2, [&] { ++closed; });
  ASSERT_NE(m, nullptr);
  // Only the overlay goes; the reply to 241 is not delivered, so the presentation is shown to run
  // without it.
  answered(241);
  EXPECT_EQ(m->getPreRank(), 2);
  ASSERT_EQ(m->getRankBtns().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->getRankBtns()[i]->getPosition(), m->getDesPos(i)) << "in place at once";
  EXPECT_EQ(names(m), 0u);
  engine::Node* pre = m->getPreRankBtn();
  engine::Node* cur = m->getCurRankBtn();
  ASSERT_NE(pre, nullptr);
  ASSERT_NE(cur, nullptr);
  EXPECT_FLOAT_EQ(pre->getScale(), 1.2f);
  EXPECT_TRUE(m->getHalo()->isVisible());
  EXPECT_EQ(m->getHalo()->getPosition(), pre->getPosition());
  frames.advance(1.0);
  // When the movement is over the two icons have changed roles: the old rank is back at scale 1
  // and the new one stands at 1.2, with the halo on it at 2.
  EXPECT_EQ(m->getHalo()->getPosition(), cur->getPosition());
  EXPECT_FLOAT_EQ(pre->getScale(), 1);
  EXPECT_FLOAT_EQ(cur->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(m->getHalo()->getScale(), 2);
  // Closing runs the callback once, a second touch meanwhile nothing.
  auto kept = engine::hold(m);
  // In this presentation the close button is looked up on the layer itself, not on the root where
  // widget() searches.
  press(dynamic_cast<Widget*>(m->getChildByName("btn_close")));
  press(dynamic_cast<Widget*>(m->getChildByName("btn_close")));
  EXPECT_EQ(closed, 1);
  frames.step();
  EXPECT_EQ(CMedalLayer::getMedalLayer(), nullptr);
}

TEST_F(MedalScreen, ARankUpFromAnEarlierPageGrowsTheHaloOnTheNewRank) {
  IPublicData::m_nRank = IPublicData::m_nMaxRank = 4;
  CMedalLayer* m = CMedalLayer::createWithPreLv(3, nullptr);
  ASSERT_NE(m, nullptr);
  // Rank 3 is on the first page and rank 4 on the second, so there is no icon to move from: the
  // halo starts on the new rank at scale 0 and grows to 2.
  EXPECT_EQ(m->getPreRankBtn(), nullptr);
  engine::Node* cur = m->getCurRankBtn();
  ASSERT_NE(cur, nullptr);
  EXPECT_EQ(cur->getTag(), 4);
  EXPECT_EQ(m->getHalo()->getPosition(), cur->getPosition());
  EXPECT_FLOAT_EQ(m->getHalo()->getScale(), 0);
  // At 0.1 s the icon has not begun to grow; by 0.6 s in all, both icon and halo have reached
  // their final size.
  frames.advance(0.1);
  EXPECT_FLOAT_EQ(cur->getScale(), 1);
  frames.advance(0.5);
  EXPECT_FLOAT_EQ(cur->getScale(), 1.2f);
  EXPECT_FLOAT_EQ(m->getHalo()->getScale(), 2);
}

// A page turn while the halo still moves from the rank before: the old
// page's icons are gone, and the halo's remaining steps with them.
TEST_F(MedalScreen, APageTurnDuringTheRankUpStopsTheHaloWithTheOldPage) {
  // Ranks 4 and 5 share the second page, so the halo travels and there is an earlier page to turn
  // to.
  IPublicData::m_nRank = IPublicData::m_nMaxRank = 5;
  CMedalLayer* m = CMedalLayer::createWithPreLv(4, nullptr);
  ASSERT_NE(m, nullptr);
  answered(241);
  ASSERT_NE(m->getPreRankBtn(), nullptr);
  EXPECT_GT(m->getHalo()->getNumberOfRunningActions(), 0u);
  // Well inside the movement, so that steps are still to come when the page is turned.
  frames.advance(0.1);
  press(widget(m, "left_btn"));
  EXPECT_EQ(m->getCurType(), 1);
  EXPECT_EQ(m->getPreRankBtn(), nullptr);
  EXPECT_EQ(m->getHalo()->getNumberOfRunningActions(), 0u);
  // Long enough for any step left over to have shown itself. Rank 5 is not on the first page, so
  // the halo stays hidden and no icon there may have been enlarged.
  frames.advance(1.0);
  EXPECT_FALSE(m->getHalo()->isVisible());
  ASSERT_EQ(m->getRankBtns().size(), 3u);
  for (engine::Node* icon : m->getRankBtns()) EXPECT_FLOAT_EQ(icon->getScale(), 1) << icon->getTag();
}

TEST_F(MedalScreen, AtTheHighestRankTheProgressLineIsTheOneText) {
  // Rank 6 is the last of the two types of three. There is no next rank whose medals could be
  // subtracted from, so a text takes the place of the figure, whatever the medal count.
  IPublicData::m_nRank = IPublicData::m_nMaxRank = 6;
  CMedalLayer* m = open();
  ASSERT_NE(m, nullptr);
  reply(m, 241, state(0, 20000));
  engine::Node* line = m->getRoot()->getChildByName(CMedalLayer::kProgressName);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getChildrenCount(), 1u);
  auto* text = dynamic_cast<engine::Label*>(line->getChildren().front());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "Highest rank reached");
}

TEST_F(MedalScreen, ARankTheSheetLacksShowsItsNameWithoutAPicture) {
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  IPublicData::m_nRank = IPublicData::m_nMaxRank = 99;  // no row, no picture
  CMedalLayer* m = open();
  // Put back before the ASSERT below, because a failing ASSERT leaves the test at once and the
  // shared cache would stay strict for the tests that follow.
  engine::SpriteFrameCache::getInstance()->setPermissive(true);
  ASSERT_NE(m, nullptr);
  // The picture is left out while the name label is still made, and the log names the file that
  // was looked for, built from the rank number 99.
  EXPECT_EQ(m->getRankPanel()->getChildByName("rank_icon"), nullptr);
  EXPECT_NE(m->getRankPanel()->getChildByName("rank_name"), nullptr);
  EXPECT_TRUE(log.contains("CMedalLayer: no picture \"jx_dj_tb_99.png\""));
}

}  // namespace
