// The shield purchase pop-up: its purchasable rule over the home base's two
// times, the confirmation and request 25, the reply greying the offers.
#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "buildings/ShiledBaseLayer.h"
#include "data/CMsgTxt.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "messages/msg.pb.h"
#include "widgets/CTipsLayer.h"

namespace {

// Works on the plain base fixture, not on PanelTest, since the pop-up opens without a building
// menu.
class ShieldPurchase : public basekit::BaseTest {
 protected:
  // The base SetUp has to run first, because it is there that the fixture gets ready. The short
  // texts replace the sample set's, so that the expected strings below are known. In text 184 the
  // placeholders take the price, the shield's name and its duration, in that order.
  void SetUp() override {
    BaseTest::SetUp();
    ASSERT_TRUE(texts->loadText(
        "<MsgTxt><txt id=\"184\">Spend %d diamonds on %s (%s)?</txt>"
        "<txt id=\"815\">Small shield</txt><txt id=\"816\">Shield</txt><txt id=\"817\">Big shield</txt>"
        "<txt id=\"818\">Buy a shield</txt><txt id=\"819\">Shields</txt>"
        "<txt id=\"890\">8 hours</txt><txt id=\"891\">1 day</txt><txt id=\"892\">3 days</txt>"
        "<txt id=\"894\">Cooling down</txt></MsgTxt>",
        "shield.xml"));
  }
  // Opened, its content built after the open animation.
  ShiledBaseLayer* open() {
    // The wait of 0.35 s covers both the unfold and the short delay before the content; read
    // earlier, the buttons and the tip would not exist yet.
    ShiledBaseLayer* s = ShiledBaseLayer::create();
    EXPECT_NE(s, nullptr);
    frames.advance(0.35);
    return s;
  }
  static std::string tip(ShiledBaseLayer* s) {
    auto* l = dynamic_cast<engine::Label*>(s->getPanel()->getChildByName("tip_sheild"));
    return l != nullptr ? l->getString() : "<none>";
  }
  // A button's tag is its price plus one, so the offer for 300 has tag 301. The result has one
  // entry per price, and a button that is not found counts as disabled.
  static std::vector<bool> enabled(ShiledBaseLayer* s) {
    std::vector<bool> out;
    for (unsigned price : ShiledBaseLayer::item_cost) {
      auto* b = dynamic_cast<engine::ui::Button*>(s->getPanel()->getChildByTag(static_cast<int>(price) + 1));
      out.push_back(b != nullptr && b->isEnabled());
    }
    return out;
  }
  // Keeps the last match, so with several dialogs the one latest in child order is returned.
  CTipsLayer* dialog() const {
    CTipsLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) found = tips;
    return found;
  }
};

// The offers open only when both times are zero. The cool-down decides the tip, with or without a
// shield; a running shield alone disables the buttons but leaves the normal tip.
TEST_F(ShieldPurchase, OffersFollowShieldAndCoolDown) {
  struct Case {
    int shield, coolDown;
    bool purchasable;
    const char* tip;
  } cases[] = {
      {0, 0, true, "Buy a shield"},
      {50, 0, false, "Buy a shield"},
      {0, 30, false, "Cooling down"},
      {50, 30, false, "Cooling down"},
  };
  makeBase();
  for (const Case& c : cases) {
    // Both times are set before the pop-up opens, as this test checks the state it is built with.
    base->m_nSheildCD = c.shield;
    base->m_nSheildBuyCD = c.coolDown;
    ShiledBaseLayer* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), 1016);
    EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), s);
    EXPECT_EQ(s->isPurchasable(), c.purchasable) << c.shield << "," << c.coolDown;
    EXPECT_EQ(enabled(s), std::vector<bool>(3, c.purchasable)) << c.shield << "," << c.coolDown;
    EXPECT_EQ(tip(s), c.tip) << c.shield << "," << c.coolDown;
    // Takes this pop-up away, so that the next case builds its own from the new times.
    s->removeFromParent();
  }
}

TEST_F(ShieldPurchase, TheTickThatEndsBothTimesEnablesTheOffers) {
  makeBase();
  base->m_nSheildCD = 0;
  base->m_nSheildBuyCD = 2;
  ShiledBaseLayer* s = open();
  ASSERT_NE(s, nullptr);
  // One is still blocked; the change comes at exactly zero. Setting the field does nothing by
  // itself, as refreshRes() is what makes the open pop-up read it again.
  base->m_nSheildBuyCD = 1;
  s->refreshRes();
  EXPECT_EQ(enabled(s), std::vector<bool>(3, false));
  EXPECT_EQ(tip(s), "Cooling down");
  base->m_nSheildBuyCD = 0;
  s->refreshRes();
  EXPECT_EQ(enabled(s), std::vector<bool>(3, true));
  EXPECT_EQ(tip(s), "Buy a shield");
}

TEST_F(ShieldPurchase, OkSendsTheKindAndTheReplyGreysTheOffersAtOnce) {
  makeBase();
  // Enough for the price of 300, so the confirmation is shown.
  IPublicData::m_nDiamond = 1000;
  ShiledBaseLayer* s = open();
  ASSERT_NE(s, nullptr);
  // The tag of the offer for 300: price plus one.
  auto* button = s->getPanel()->getChildByTag(301);
  ASSERT_NE(button, nullptr);
  touch.tapNode(button);
  CTipsLayer* tips = dialog();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getCost(), 300);
  auto* desc = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips, "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->getString(), "Spend 300 diamonds on Shield (1 day)?");
  auto* ok = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  ASSERT_NE(ok, nullptr);
  // Collects just what is sent while the button is tapped, so earlier traffic does not disturb the
  // count.
  const auto sent = sentBy([&] { touch.tapNode(ok); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 25);
  msg::buy_shiled_send request;
  ASSERT_TRUE(request.ParseFromString(sent[0].body));
  EXPECT_EQ(request.type(), 1);
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), s) << "the pop-up stays open";

  msg::buy_shiled_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_diamond(700);
  // A shield time above zero has to close the offers without a tick or a second opening.
  reply.set_shiled_time(86400);
  recv(25, reply);
  EXPECT_EQ(enabled(s), std::vector<bool>(3, false));
  EXPECT_FALSE(s->isPurchasable());
  // 1000 - 300, as the reply's resource block states it.
  EXPECT_EQ(s->getDiamondLabel()->getString(), "700");
}

// With no home base to read from, both times count as zero. refreshRes() has to cope with the
// absent base as well, not just the opening.
TEST_F(ShieldPurchase, OpensWithoutAHomeBaseAsNoShield) {
  ASSERT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  ShiledBaseLayer* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPurchasable());
  EXPECT_EQ(enabled(s), std::vector<bool>(3, true));
  s->refreshRes();
  EXPECT_EQ(tip(s), "Buy a shield");
}

TEST_F(ShieldPurchase, ATouchEndingOutsideThePanelCloses) {
  // A design of the panel's own size: the panel leaves a margin on screen.
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  ShiledBaseLayer* s = open();
  ASSERT_NE(s, nullptr);
  touch.tap(engine::Vec2(640, 360));
  // The step gives a wrongly queued close the chance to run, so the next check would notice it.
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), s) << "inside the panel";
  touch.tap(engine::Vec2(2, 2));
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), nullptr);
}

TEST_F(ShieldPurchase, TheContentComesAFrameAfterTheUnfold) {
  ShiledBaseLayer* s = ShiledBaseLayer::create();
  ASSERT_NE(s, nullptr);
  // 0.26 s lies after the unfold but before the content, and the 0.04 s more below passes the
  // delay of 1/30 s. Longer unfold times need new numbers here. Equal scales on both axes mean
  // that the unfold has ended.
  frames.advance(0.26);
  EXPECT_FLOAT_EQ(s->getPanel()->getScaleX(), s->getPanel()->getScaleY()) << "unfolded";
  EXPECT_EQ(s->getDiamondLabel(), nullptr) << "not yet: 1/30 s after the unfold";
  frames.advance(0.04);
  EXPECT_NE(s->getDiamondLabel(), nullptr);
}

TEST_F(ShieldPurchase, TheCloseButtonClosesWhenItsTouchEndsAndOnce) {
  using TouchType = engine::ui::Widget::TouchEventType;
  ShiledBaseLayer* s = open();
  ASSERT_NE(s, nullptr);
  // Keeps the layer alive while it closes, so that s stays valid to use.
  auto keep = engine::hold(s);
  engine::Node* close = engine::ui::Helper::seekWidgetByName(s->getPanel(), "close_btn");
  ASSERT_NE(close, nullptr);
  s->selectEvent(close, TouchType::BEGAN);
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), s) << "a touch beginning does not close";
  const size_t before = s->getNumberOfRunningActions();
  s->selectEvent(close, TouchType::ENDED);
  s->selectEvent(close, TouchType::ENDED);
  // Two ends of touch add one action between them, which shows that the second was ignored.
  EXPECT_EQ(s->getNumberOfRunningActions(), before + 1) << "the second close queues nothing";
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), nullptr);
}

}  // namespace
