// The daily draw: one pick asks the server once, the prize enters the
// player model with the reply, the picked box turns for 0.6 s and opens
// under the reward pop-up; errors and closing in any state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "support/TouchInjector.h"
#include "widgets/CTipsLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/AttackLayer.h"
#include "widgets/CNodeButton.h"

namespace {

using engine::ui::Widget;

// The fixture holds no pointer to the draw. Each test finds the layer through the scene, and its
// boxes through the layer's panel, so a draw that has closed reads as null from draw() instead of
// being reached through an old pointer.
class DailyDraw : public progressionkit::ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // The flag is static and outlives a test, and two tests here set it to true. Clearing it both
    // before and after keeps their attack notice out of the others.
    IPublicData::b_BeAttacked = false;
  }
  void TearDown() override {
    IPublicData::b_BeAttacked = false;
    ProgressionTest::TearDown();
  }
  CDailyLotteryLayer* draw() const {
    return dynamic_cast<CDailyLotteryLayer*>(scene->getChildByName(CDailyLotteryLayer::kName));
  }
  // Boxes are numbered from 1, "btn_1" to "btn_5", the same number the box carries as its tag. A
  // missing box gives null.
  static CNodeButton* box(CDailyLotteryLayer* d, int i) {
    return dynamic_cast<CNodeButton*>(d->getPanel()->getChildByName("btn_" + std::to_string(i)));
  }
  // The picture file shown in the box, from its "ui/" folder on.
  static std::string boxPicture(CDailyLotteryLayer* d, int i) {
    CNodeButton* b = box(d, i);
    engine::Node* bg = b != nullptr ? b->getNodeNormal() : nullptr;
    auto* shown = bg != nullptr ? dynamic_cast<engine::Sprite*>(bg->getChildByName("box")) : nullptr;
    // A missing box, sprite or texture gives an empty string, so a comparison with a picture name
    // fails instead of crashing.
    if (shown == nullptr || shown->getTexture() == nullptr) return "";
    const std::string& path = shown->getTexture()->getPath();
    // The last "ui/" is taken, so whatever folder the resources lie in drops out and the tests
    // compare only the part from "ui/" on. A path without it comes back whole.
    const size_t at = path.rfind("ui/");
    return at == std::string::npos ? path : path.substr(at);
  }
  static msg::pick_daily_draw_reply prize(int diamonds, int gold) {
    msg::pick_daily_draw_reply r;
    r.mutable_reply()->set_err_no(0);
    r.mutable_resource()->set_diamond(diamonds);
    r.mutable_resource()->set_gold(gold);
    return r;
  }
  // Counts by name, because getChildByName would hide a second notice; each comparison adds 0 or
  // 1.
  size_t attackNotices() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += child->getName() == AttackLayer::kName;
    return n;
  }
};

TEST_F(DailyDraw, OnePickAsksOnceAndTurnsOffEveryBox) {
  // The pointer create() returns is used only for the null check. Finding the layer through draw()
  // right after shows that create() itself puts it into the scene.
  ASSERT_NE(CDailyLotteryLayer::create(), nullptr);
  CDailyLotteryLayer* d = draw();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getLocalZOrder(), 1028);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_NE(box(d, i), nullptr) << i;
    EXPECT_EQ(box(d, i)->getTag(), i);
    EXPECT_TRUE(box(d, i)->isTouchEnabled());
    EXPECT_EQ(boxPicture(d, i), "ui/login_lottery_box_c.png");
  }
  EXPECT_LT(box(d, 1)->getPositionX(), box(d, 5)->getPositionX());
  const auto sent = cmdsSentBy([&] {
    touch.tapNode(box(d, 2));
    frames.step();
    // The first pick is a real tap, but the second calls the handler directly. By then the boxes
    // take no touches, so a tap would not show whether the handler itself turns down a second
    // pick.
    d->selectEvent(box(d, 4), Widget::TouchEventType::ENDED);  // a second pick
  });
  EXPECT_EQ(sent, std::vector<int>{264});
  EXPECT_EQ(d->getPickIndex(), 2);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(box(d, i)->isTouchEnabled()) << i;
}

TEST_F(DailyDraw, TheReplyGrantsThePrizeAtOnceAndTheTurnShowsIt) {
  makeBase();
  IPublicData::m_nDiamond = 100;
  IPublicData::m_nGold = 50;
  CDailyLotteryLayer* d = CDailyLotteryLayer::create();
  ASSERT_NE(d, nullptr);
  d->selectEvent(box(d, 3), Widget::TouchEventType::ENDED);
  deliver(d, 264, prize(20, 500));
  // Checked before any frame runs, so the grant cannot depend on the turn: 100 + 20 = 120 diamonds
  // and 50 + 500 = 550 gold.
  EXPECT_EQ(IPublicData::m_nDiamond, 120);
  EXPECT_EQ(IPublicData::m_nGold, 550);
  // 0.5 s is short of the 0.6 s turn; the further 0.2 s below brings it to 0.7 s, just past the
  // end.
  frames.advance(0.5);
  EXPECT_EQ(scene->getChildByName(TaskRewardLayer::kName), nullptr) << "still turning";
  EXPECT_EQ(boxPicture(d, 3), "ui/login_lottery_box_c.png");
  frames.advance(0.2);
  EXPECT_EQ(boxPicture(d, 3), "ui/login_lottery_box_o.png");
  EXPECT_EQ(boxPicture(d, 2), "ui/login_lottery_box_c.png");
  auto* popup = dynamic_cast<TaskRewardLayer*>(scene->getChildByName(TaskRewardLayer::kName));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLines().size(), 2u);  // diamonds and gold
  // A repeated reply adds nothing and opens no second pop-up.
  deliver(d, 264, prize(20, 500));
  // Longer than a whole turn, so a second pop-up started by the repeated reply would be standing
  // by now.
  frames.advance(0.7);
  EXPECT_EQ(IPublicData::m_nDiamond, 120);
  size_t popups = 0;
  for (engine::Node* child : scene->getChildren()) popups += child->getName() == TaskRewardLayer::kName;
  EXPECT_EQ(popups, 1u);
  // Closing the pop-up fires no level-up: the draw passes level 0.
  int levelUps = 0;
  auto* listener = engine::EventListenerCustom::create("levelUp", [&](engine::EventCustom*) { ++levelUps; });
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  IPublicData::m_nLv = 9;
  popup->endShow();
  // The listener captures the local counter by reference, so it has to go before the test returns.
  engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
  EXPECT_EQ(levelUps, 0);
}

TEST_F(DailyDraw, ClosingMidTurnKeepsThePrizeAndShowsNothingMore) {
  makeBase();
  // With the flag set, closing the draw has an attack notice to hand over to, which is counted at
  // the end.
  IPublicData::b_BeAttacked = true;
  IPublicData::m_nDiamond = 0;
  CDailyLotteryLayer* d = CDailyLotteryLayer::create();
  ASSERT_NE(d, nullptr);
  // Keeps the layer object alive after it leaves the scene, so the frames that follow the close do
  // not run against a destroyed one.
  auto held = engine::hold(d);
  d->selectEvent(box(d, 5), Widget::TouchEventType::ENDED);
  deliver(d, 264, prize(30, 0));
  frames.advance(0.3);
  d->selectEvent(d->getPanel()->getChildByName("clost_btn"), Widget::TouchEventType::ENDED);
  // 0.3 s before the close and 0.6 s after make 0.9 s, well past the moment the turn would have
  // opened the pop-up.
  frames.advance(0.6);
  EXPECT_EQ(draw(), nullptr);
  EXPECT_EQ(IPublicData::m_nDiamond, 30);
  EXPECT_EQ(scene->getChildByName(TaskRewardLayer::kName), nullptr);
  EXPECT_EQ(attackNotices(), 1u);
}

TEST_F(DailyDraw, ARefusalIsReportedOnceAndTheBoxesStayOff) {
  IPublicData::m_nDiamond = 7;
  CDailyLotteryLayer* d = CDailyLotteryLayer::create();
  ASSERT_NE(d, nullptr);
  d->selectEvent(box(d, 1), Widget::TouchEventType::ENDED);
  msg::pick_daily_draw_reply refused;
  refused.mutable_reply()->set_err_no(4001);
  refused.mutable_reply()->set_err_msg("already drawn today");
  // A refusal that still carries a resource: if it were applied, the 7 diamonds set above would
  // change.
  refused.mutable_resource()->set_diamond(99);
  deliver(d, 264, refused);
  // The same refusal again; the dialog count below must stay at one.
  deliver(d, 264, refused);
  frames.advance(0.7);
  size_t dialogs = 0;
  for (engine::Node* child : scene->getChildren()) dialogs += dynamic_cast<CTipsLayer*>(child) != nullptr;
  EXPECT_EQ(dialogs, 1u);
  EXPECT_EQ(IPublicData::m_nDiamond, 7);
  EXPECT_EQ(boxPicture(d, 1), "ui/login_lottery_box_c.png");
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(box(d, i)->isTouchEnabled()) << i;
  EXPECT_EQ(scene->getChildByName(TaskRewardLayer::kName), nullptr);
  // A reply without a pick (another draw's, or a stray one) is not taken.
  CDailyLotteryLayer* other = nullptr;
  d->selectEvent(d->getPanel()->getChildByName("clost_btn"), Widget::TouchEventType::ENDED);
  frames.step();
  other = CDailyLotteryLayer::create();
  ASSERT_NE(other, nullptr);
  // No box was picked on this new draw, so its 5 diamonds must not arrive: the count stays 7, not
  // 12.
  deliver(other, 264, prize(5, 0));
  frames.advance(0.7);
  EXPECT_EQ(IPublicData::m_nDiamond, 7);
}

TEST_F(DailyDraw, TheButtonOrATouchOutsideThePanelHandsOverOnceATouchInsideDoesNot) {
  makeBase();
  IPublicData::b_BeAttacked = true;
  // Both ways of closing go through the same checks. Notices left by the round before are cleared
  // first, so the count of one at the end belongs to this round alone.
  for (const char* how : {"button", "outside"}) {
    SCOPED_TRACE(how);
    for (engine::Node* child : scene->getChildren())
      if (child->getName() == AttackLayer::kName) child->removeFromParent();
    CDailyLotteryLayer* d = CDailyLotteryLayer::create();
    ASSERT_NE(d, nullptr);
    // Inside the panel, off every box: nothing happens.
    touch.tap(testsupport::TouchInjector::worldCenterOf(d->getPanel()->getChildByName("clost_btn")) +
              engine::Vec2(0, -60));
    frames.step();
    ASSERT_EQ(draw(), d);
    if (std::string(how) == "button") {
      touch.tapNode(d->getPanel()->getChildByName("clost_btn"));
    } else {
      // Guards the test's own assumption: if the panel ever grew over (5, 5), the touch would no
      // longer be an outside one.
      ASSERT_FALSE(d->getPanel()->getBoundingBox().containsPoint(engine::Vec2(5, 5)));
      touch.tap(engine::Vec2(5, 5));
    }
    frames.step();
    EXPECT_EQ(draw(), nullptr);
    EXPECT_EQ(attackNotices(), 1u);
  }
}

}  // namespace
