// The resource transformation screen: cards from the prices, purchases and
// their gate, the slides, the failed draw, the guide hook; and the draw's
// reveal on the frame stepper with real Lua counting its end.
#include <gtest/gtest.h>

#include <sstream>

#include <fstream>

#include <string>
#include <vector>

#include "ShippedScreenKit.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "progression/CResTransitionLayer.h"
#include "progression/VIPLayer.h"
#include "support/GameTestServer.h"
#include "session/NetLoadingLayer.h"
#include "support/NodeTree.h"
#include "widgets/GuideLayer.h"
#include "support/TouchInjector.h"
#include "engine/ui/Text.h"
#include "engine/scene/Label.h"
#include "widgets/UserInt.h"

namespace {

using engine::ui::Button;

// Plays the resource transformation screen from price list to finished draw, without waiting on
// real time. Prices and Draw build the two replies; open() makes the cards, choose() slides one
// open, press() sends a purchase as command 221, and recv() brings the result back through the
// home base, which is why those cases call makeBase first. From there frames.advance moves the
// reveal along its timeline and overs() counts how often its end was reported. The balances in
// IPublicData are shared with the screen and decide whether a purchase goes out.
msg::consume_info Price(int type, int currency, int one, int ten) {
  msg::consume_info c;
  c.set_type(type);
  c.set_consume_type(currency);
  c.set_bug_one_consume(one);
  c.set_bug_ten_consume(ten);
  return c;
}

msg::get_transform_res_consume_info_reply Prices(const std::vector<msg::consume_info>& cards) {
  msg::get_transform_res_consume_info_reply r;
  r.mutable_reply()->set_err_no(0);
  for (const auto& c : cards) *r.add_consume_infos() = c;
  return r;
}

// Type 1 for diamonds, 2 for gold, 3 for steel.
msg::get_transform_res_consume_info_reply ThreeCards() {
  // Each entry is type, currency, price of one, price of ten. Types and currencies count in
  // opposite directions: currency 3 is diamonds, 2 gold and 1 steel.
  return Prices({Price(1, 3, 10, 90), Price(2, 2, 100, 900), Price(3, 1, 50, 450)});
}

// A reply of `n` items of kind 1; items 2 and 7 crit (3 and 2 times).
msg::transform_res_reply Draw(int n, int type = 1) {
  msg::transform_res_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_type(type);
  for (int i = 0; i < n; ++i) {
    msg::item_info* item = r.add_item_info_list();
    // Kinds stay within 1 to 11, so ten items take kinds 1 to 10. Kind 12 is one the screen does
    // not show, and a later case sets it by hand.
    item->set_res_type(1 + i % 11);
    item->set_num(100 + i);
    item->set_crit_times(i == 2 ? 3 : i == 7 ? 2 : 1);
    item->set_res_name("Points");
  }
  // What remains of the 500 diamonds from SetUp after a ten-draw at 90. The value is the same for
  // every count of items.
  r.mutable_resource()->set_diamond(410);
  return r;
}

class ResTransition : public shippedkit::ShippedScreenTest {
 protected:
  void SetUp() override {
    ShippedScreenTest::SetUp();
    IPublicData::m_nDiamond = 500;
    IPublicData::m_nGold = 1000;
    // One short of the 450 that ten draws for steel cost, while the diamonds and gold above cover
    // both of their prices.
    IPublicData::m_nSteel = 449;
  }
  CResTransitionLayer* open(const msg::get_transform_res_consume_info_reply& prices = ThreeCards(),
                            int kind = 1) {
    CResTransitionLayer* d = CResTransitionLayer::createWithConsumeInfos(prices, kind);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. A null screen
    // therefore reaches the caller, and several cases assert on it again.
    EXPECT_NE(d, nullptr);
    return d;
  }
  static engine::Node* child(CResTransitionLayer* d, const char* name) {
    return d->getPanel()->getChildByName(name);
  }
  // Keys are built from the card: 100 * type opens it, plus 1 buys one and plus 2 buys ten, so 302
  // is ten draws on card 3.
  static Button* button(CResTransitionLayer* d, int key) { return dynamic_cast<Button*>(d->getUINode(key, 0)); }
  // The panel with the buy buttons slides inside a clipper. Its y tells the state of the card:
  // minus the card's height when closed, 0 when open.
  static engine::Node* info(CResTransitionLayer* d, int type) {
    engine::Node* card = child(d, ("zyzh_xxbg_" + std::to_string(type)).c_str());
    return card != nullptr ? card->getChildByName("notice_clipper")->getChildByName("info_panel") : nullptr;
  }
  static engine::Node* rewards(CResTransitionLayer* d) { return child(d, "reword_panel"); }
  // A child that is absent and one that is hidden both read as not shown.
  static bool shown(CResTransitionLayer* d, const char* name) {
    engine::Node* n = child(d, name);
    return n != nullptr && n->isVisible();
  }
  // Opens card `type` and lets its slide end.
  void choose(CResTransitionLayer* d, int type) {
    d->selectEvent(button(d, 100 * type), engine::ui::Widget::TouchEventType::ENDED);
    // Longer than the slide of 0.25 s, so the card is at rest and its button enabled again when a
    // case goes on.
    frames.advance(0.3);
  }
  void press(CResTransitionLayer* d, int key) {
    // Calls the handler directly, so a disabled button does not hold the press back. What stops a
    // second purchase is then the screen's own check.
    d->selectEvent(button(d, key), engine::ui::Widget::TouchEventType::ENDED);
  }
  // Reads every draw request recorded so far in the test, not just those of the last press.
  // Callers compare sizes or take back().
  std::vector<msg::transform_res_send> draws() const {
    std::vector<msg::transform_res_send> out;
    for (const auto& f : requests())
      if (f.cmd == 221) {
        msg::transform_res_send s;
        EXPECT_TRUE(s.ParseFromString(f.body));
        out.push_back(s);
      }
    return out;
  }
  // The final place of reward item i of a ten-draw on the 1500 x 640 panel.
  static engine::Vec2 place(int i) {
    // Two rows of five, 300 apart: item 7 is the third of the lower row, at 150 + 300 * 2 = 750,
    // 160.
    return i < 5 ? engine::Vec2(150 + 300 * i, 480) : engine::Vec2(150 + 300 * (i - 5), 160);
  }
  static size_t marks(engine::Node* panel) {
    size_t n = 0;
    for (engine::Node* item : panel->getChildren())
      n += item->getChildByName("num_bg")->getChildByName("cirt_sp") != nullptr;
    return n;
  }
  // A tap on the screen where no button is; the wait overlay of the draw
  // sent is down (its reply came straight to the home base).
  void tapScreen() {
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(221);
    touch.tap(engine::Vec2(4, 4));
  }
};

// Kind 1 shows types 1 to 3 and kind 2 types 4 and 5; a price of the other kind, like type 1 in
// the last case, is passed over.
TEST_F(ResTransition, CardsComeFromThePricesOfTheirKind) {
  struct Case {
    const char* name;
    std::vector<msg::consume_info> prices;
    int kind;
    std::vector<int> cards;
  };
  const Case cases[] = {
      {"kind 1, all three", {Price(1, 3, 10, 90), Price(2, 2, 100, 900), Price(3, 1, 50, 450)}, 1, {1, 2, 3}},
      {"no type 2", {Price(1, 1, 5, 50), Price(3, 2, 5, 50)}, 1, {1, 3}},
      {"currency 4 makes no card", {Price(1, 1, 5, 50), Price(2, 4, 5, 50), Price(3, 3, 5, 50)}, 1, {1, 3}},
      {"kind 2", {Price(4, 1, 5, 50), Price(5, 3, 5, 50), Price(1, 1, 5, 50)}, 2, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResTransitionLayer* d = open(Prices(c.prices), c.kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getName(), "ResTransitionLayer");
    EXPECT_EQ(d->getTag(), 1035);
    EXPECT_EQ(d->getLocalZOrder(), 1025);
    std::vector<int> built;
    // Looks for all five types, so a card that should not be there fails the comparison as well as
    // a missing one.
    for (int type = 1; type <= 5; ++type)
      if (child(d, ("zyzh_xxbg_" + std::to_string(type)).c_str()) != nullptr) built.push_back(type);
    EXPECT_EQ(built, c.cards);
    // Each card at its place of the kind, whatever the others.
    const float W = 1920;
    for (int type : built) {
      engine::Node* card = child(d, ("zyzh_xxbg_" + std::to_string(type)).c_str());
      const float cw = card->getContentSize().width;
      // Indexed by type - 1. Types 1 to 3 stand around the middle with gaps of 60, types 4 and 5
      // at 480 and 1440. A missing type leaves its place empty, the others do not move up.
      const float x[] = {W / 2 - (cw + 60), W / 2, W / 2 + (cw + 60), W / 4, W * 3 / 4};
      EXPECT_FLOAT_EQ(card->getPositionX(), x[type - 1]) << type;
      // Cards start closed, with the buy side one card height below.
      EXPECT_FLOAT_EQ(info(d, type)->getPositionY(), -card->getContentSize().height);
    }
    // One screen can be open at a time, so each round has to clear its own.
    d->removeFromParent();
  }
}

TEST_F(ResTransition, AMissingPlacementGivesNoScreen) {
  UIConfig empty;
  ASSERT_TRUE(empty.loadText("<UIConfig/>", "ui.xml"));
  UIConfig* const shipped = m_pUIConfig;
  // The shared pointer now refers to a local. It is put back right after the call, with no ASSERT
  // in between that could leave the test early.
  m_pUIConfig = &empty;
  EXPECT_EQ(CResTransitionLayer::createWithConsumeInfos(ThreeCards(), 1), nullptr);
  m_pUIConfig = shipped;
  // The close button's placement is missed and reported once, and no half-built screen stays
  // behind.
  EXPECT_EQ(log.count("CResTransitionLayer: no placement resTran_close_btn"), 1u);
  EXPECT_EQ(CResTransitionLayer::getResTransitionLayer(), nullptr);
}

// The gate is balance >= price: 90 diamonds buy ten at 90, 89 do not. A purchase sends its request
// and locks the buttons; a refusal sends nothing, leaves them enabled and opens a dialog.
TEST_F(ResTransition, APurchaseIsSentWhenTheBalanceReachesThePriceElseTheDialog) {
  struct Case {
    const char* name;
    int type, key;  // the card, the button's guide key
    int diamonds, gold, steel;
    bool sends;
    int times, currency, price;
  };
  const Case cases[] = {
      {"diamonds, one, plenty", 1, 101, 500, 0, 0, true, 1, 3, 10},
      {"diamonds, ten, exactly the price", 1, 102, 90, 0, 0, true, 10, 3, 90},
      {"diamonds, ten, one short", 1, 102, 89, 0, 0, false, 10, 3, 90},
      {"gold, ten, exactly", 2, 202, 0, 900, 0, true, 10, 2, 900},
      {"gold, one, short", 2, 201, 0, 99, 0, false, 1, 2, 100},
      {"steel, ten, short", 3, 302, 0, 0, 449, false, 10, 1, 450},
      {"steel, one", 3, 301, 0, 0, 50, true, 1, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a single balance above zero, so a purchase checked against the wrong currency
    // would not go out.
    IPublicData::m_nDiamond = c.diamonds;
    IPublicData::m_nGold = c.gold;
    IPublicData::m_nSteel = c.steel;
    CResTransitionLayer* d = open();
    ASSERT_NE(d, nullptr);
    choose(d, c.type);
    // Requests pile up over the rounds of the loop, hence a count taken before the press.
    const size_t before = draws().size();
    const auto sent = cmdsSentBy([&] { press(d, c.key); });
    if (c.sends) {
      EXPECT_EQ(sent, std::vector<int>{221});
      ASSERT_EQ(draws().size(), before + 1);
      const msg::transform_res_send s = draws().back();
      EXPECT_EQ(s.type(), c.type);
      EXPECT_EQ(s.times(), c.times);
      EXPECT_EQ(s.consume_type(), c.currency);
      EXPECT_EQ(s.consume_num(), c.price);
      EXPECT_FALSE(button(d, c.key)->isEnabled());
      EXPECT_EQ(dialog(), nullptr);
      // A second press while the draw is awaited pays nothing more.
      EXPECT_TRUE(cmdsSentBy([&] { press(d, 100 * c.type + (c.times == 1 ? 2 : 1)); }).empty());
    } else {
      EXPECT_TRUE(sent.empty());
      ASSERT_NE(dialog(), nullptr);
      EXPECT_TRUE(button(d, c.key)->isEnabled());
      const std::string desc = testsupport::findByName(dialog(), "desc_lab") != nullptr
                                   ? dynamic_cast<engine::ui::Text*>(testsupport::findByName(dialog(), "desc_lab"))->getString()
                                   : "";
      // Text 27 is for missing diamonds; gold and steel share text 3.
      EXPECT_EQ(desc, CMsgTxt::getMsgTxt(c.currency == 3 ? 27 : 3));
      // dialog() searches the whole scene, so a dialog left here would break the next round that
      // expects none.
      dialog()->removeFromParent();
    }
    d->removeFromParent();
    frames.step();
  }
}

TEST_F(ResTransition, TheDiamondDialogClosesTheScreenForTheRechargePage) {
  makeBase();
  // Below both diamond prices, 10 and 90, so the press leads to the dialog instead of a request.
  IPublicData::m_nDiamond = 5;
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  ASSERT_NE(dialog(), nullptr);
  touch.tapNode(testsupport::findByName(dialog(), "ok_btn"));
  frames.step();
  frames.step();
  // Confirming does two things: the transformation screen goes, and the VIP screen opens on its
  // recharge page instead of its default one.
  EXPECT_EQ(CResTransitionLayer::getResTransitionLayer(), nullptr);
  auto* vip = dynamic_cast<VIPLayer*>(scene->getChildByName("VIPLayer"));
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->getType(), VIPLayer::TYPE_RECHARGE);
}

TEST_F(ResTransition, OpeningASecondCardSlidesTheFirstBackBothIn025s) {
  CResTransitionLayer* d = open();
  // The closed offset of a panel is minus this height, the value both slides below are measured
  // against.
  const float ch = child(d, "zyzh_xxbg_1")->getContentSize().height;
  choose(d, 1);
  EXPECT_FLOAT_EQ(info(d, 1)->getPositionY(), 0);
  EXPECT_TRUE(button(d, 100)->isEnabled());
  press(d, 200);
  // The selection changes with the press, before the slide has moved anything.
  EXPECT_EQ(d->getSelectType(), 2);
  EXPECT_FALSE(button(d, 200)->isEnabled());
  // 0.2 s of 0.25 s, so the second panel is between its two ends.
  frames.advance(0.2);
  EXPECT_GT(info(d, 2)->getPositionY(), -ch);
  EXPECT_LT(info(d, 2)->getPositionY(), 0);
  EXPECT_FALSE(button(d, 200)->isEnabled()) << "until its slide ends";
  // 0.27 s in all, just past the end. The first card has gone down in the same time, so the slides
  // run together and not one after the other.
  frames.advance(0.07);
  EXPECT_FLOAT_EQ(info(d, 2)->getPositionY(), 0);
  EXPECT_FLOAT_EQ(info(d, 1)->getPositionY(), -ch);
  EXPECT_TRUE(button(d, 200)->isEnabled());
}

TEST_F(ResTransition, AFailedDrawGivesTheButtonsBackAndLeavesTheCards) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  ASSERT_TRUE(d->isAwaitingDraw());
  msg::transform_res_reply failed;
  // A non-zero err_no marks the reply as failed; it carries no items, so there is nothing to
  // reveal.
  failed.mutable_reply()->set_err_no(8);
  failed.mutable_reply()->set_err_msg("no");
  failed.set_type(1);
  recv(221, failed);
  EXPECT_TRUE(button(d, 101)->isEnabled());
  EXPECT_TRUE(button(d, 102)->isEnabled());
  EXPECT_TRUE(shown(d, "close_btn"));
  EXPECT_FALSE(d->isAwaitingDraw());
  // The screen stays in its choosing state, with no step of the opening or the reveal begun.
  EXPECT_EQ(d->getShowType(), CResTransitionLayer::EN_SHOW_CHOOSE);
  EXPECT_EQ(dialogs(), 1u) << "the error, once";
  // A new press sends again, which shows that the wait was really ended and not just the buttons
  // enabled.
  EXPECT_EQ(cmdsSentBy([&] { press(d, 102); }), std::vector<int>{221});
}

TEST_F(ResTransition, TheGuideHookFindsTheLiveWidgetsByTheirKeys) {
  CResTransitionLayer* d = open();
  EXPECT_EQ(d->getUINode(99, 5), child(d, "close_btn"));
  // A key without a widget gives null, so callers of the hook must check the result.
  EXPECT_EQ(d->getUINode(7, 0), nullptr);
  EXPECT_EQ(d->getUINode(100, 0)->getName(), "btn_skip");
  EXPECT_EQ(d->getUINode(301, 0)->getName(), "btn_buy_one");
  EXPECT_EQ(d->getUINode(202, 0)->getName(), "btn_buy_ten");
  // A draw and "back": the cards are built anew, the one opened on its buy side.
  choose(d, 2);
  // Kept for comparing addresses. The rebuild replaces the button, so this pointer must not be
  // followed afterwards.
  engine::Node* old = d->getUINode(202, 0);
  press(d, 202);
  // Handed straight to the screen, as this case has no home base to pass it on.
  d->receMsg(Draw(1, 2));
  // Well past the end of a single draw, since the back button belongs to the finished reveal.
  frames.advance(6.0);
  d->selectEvent(child(d, "back_btn"), engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  engine::Node* fresh = d->getUINode(202, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_FLOAT_EQ(info(d, 2)->getPositionY(), 0) << "the card opened before, on its buy side";
}

TEST_F(ResTransition, ASecondPriceListOpensNoSecondScreen) {
  makeBase();
  msg::get_transform_res_consume_info_reply prices = ThreeCards();
  // Here the base opens the screen from the price reply, and the second reply takes the same path.
  recv(220, prices);
  CResTransitionLayer* first = CResTransitionLayer::getResTransitionLayer();
  ASSERT_NE(first, nullptr);
  recv(220, prices);
  size_t screens = 0;
  for (engine::Node* child : scene->getChildren()) screens += dynamic_cast<CResTransitionLayer*>(child) != nullptr;
  EXPECT_EQ(screens, 1u);
  // The same object as before: the second list neither replaces nor rebuilds the open screen, it
  // just leaves a line in the log. The rank list does the opposite and replaces itself.
  EXPECT_EQ(CResTransitionLayer::getResTransitionLayer(), first);
  EXPECT_EQ(log.count("CResTransitionLayer: already open"), 1u);
}

TEST_F(ResTransition, TheGuideOfTheScriptsPointsAtTheScreensLiveWidget) {
  CResTransitionLayer* d = open();
  GuideLayer* guide = GuideLayer::getGuideLayer();
  ASSERT_NE(guide, nullptr);
  // The arguments are the screen's tag, the widget's key, the second key and the guide step: 1035
  // finds this screen, and 201 its button for one draw on card 2.
  LuaFunc::showGuideLayer(1035, 201, 0, 3);
  EXPECT_EQ(guide->getTarget(), d->getUINode(201, 0));
  EXPECT_EQ(guide->getStep(), 3);
}

// --- the reveal ---

TEST_F(ResTransition, AFirstTenDrawOpensThenLandsItsItemsOneByOne) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  // Drops the sounds of opening the card and pressing buy, so the counts below belong to the
  // reveal.
  audio()->clear();
  recv(221, Draw(10));
  EXPECT_EQ(IPublicData::m_nDiamond, 410);
  // The label on the panel follows the balance in the reply, not just the stored number.
  EXPECT_EQ(dynamic_cast<engine::Label*>(child(d, "res_2")->getChildByName("res_num"))->getString(), "410");
  ASSERT_NE(child(d, "start_action"), nullptr);
  EXPECT_FALSE(shown(d, "heiyun"));
  // The opening is sampled on both sides of its changes: the titles swap between 1.05 and 1.15 s,
  // the rewards appear between 2.25 and 2.35 s.
  frames.advance(1.05);
  EXPECT_TRUE(shown(d, "zhuan_huan_title"));
  frames.advance(0.1);  // 1.15 s
  EXPECT_FALSE(shown(d, "zhuan_huan_title"));
  EXPECT_TRUE(shown(d, "shou_huo_title"));
  EXPECT_EQ(played("draw_card"), 3u);
  EXPECT_FLOAT_EQ(child(d, "zyzh_xxbg_2")->getScale(), 0);
  frames.advance(1.1);  // 2.25 s
  EXPECT_FALSE(shown(d, "bg_action"));
  EXPECT_EQ(rewards(d)->getChildrenCount(), 0u);
  frames.advance(0.1);  // 2.35 s
  EXPECT_TRUE(shown(d, "bg_action"));
  ASSERT_EQ(rewards(d)->getChildrenCount(), 10u);
  // The way out is hidden while items fly and comes back with the last landing.
  EXPECT_FALSE(shown(d, "close_btn"));
  // Seconds since the reply, kept by hand because each advance below is the difference to it.
  double t = 2.35;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    engine::Node* item = rewards(d)->getChildByTag(i);
    ASSERT_NE(item, nullptr);
    // The reveal starts at 2.3 s, items leave 0.3 s apart and fly for 0.5 s. Item 0 lands at 2.8 s
    // and item 9 at 5.5 s.
    const double lands = 2.8 + 0.3 * i;
    // Stops 0.04 s before the landing, and the next advance ends 0.04 s after it. A landing that
    // is early or late by more than that fails here.
    frames.advance(lands - 0.04 - t);
    EXPECT_GT(item->getPosition().distance(place(i)), 0.5f) << "still flying";
    frames.advance(0.08);
    t = lands + 0.04;
    EXPECT_NEAR(item->getPositionX(), place(i).x, 0.01);
    EXPECT_NEAR(item->getPositionY(), place(i).y, 0.01);
    EXPECT_FLOAT_EQ(item->getScale(), 1);
  }
  EXPECT_EQ(played("draw_fly"), 10u);
  EXPECT_EQ(marks(rewards(d)), 2u);
  EXPECT_NE(rewards(d)->getChildByTag(2)->getChildByName("num_bg")->getChildByName("cirt_sp"), nullptr);
  EXPECT_EQ(played("draw_crit"), 2u);
  EXPECT_TRUE(shown(d, "close_btn"));
  EXPECT_TRUE(shown(d, "back_btn"));
  EXPECT_TRUE(shown(d, "again_bug_btn"));
  // The again button stores the count of the draw, so pressing it repeats a ten-draw.
  EXPECT_EQ(userInt(child(d, "again_bug_btn")), 10);
  EXPECT_EQ(overs(), 1);
  frames.advance(1.0);
  // Another second brings no second end; the scripts would otherwise count one draw twice.
  EXPECT_EQ(overs(), 1);
  tapScreen();
  EXPECT_EQ(overs(), 1) << "a tap after the reveal does nothing";
}

TEST_F(ResTransition, ASingleDrawEndsDimmedAndTheAgainDrawHasNoOpening) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 101);
  recv(221, Draw(1));
  // The opening as far as the items are built, then the 0.5 s flight: 2.85 s is just past the
  // landing at 2.8 s.
  frames.advance(2.35 + 0.5);
  engine::Node* item = rewards(d)->getChildByTag(0);
  ASSERT_NE(item, nullptr);
  // A single item goes to the middle of the 1500 x 640 panel and not to the first place of the
  // ten.
  EXPECT_NEAR(item->getPositionX(), 750, 0.01);
  EXPECT_NEAR(item->getPositionY(), 320, 0.01);
  auto* black = dynamic_cast<engine::LayerColor*>(child(d, "black_bg"));
  ASSERT_NE(black, nullptr);
  // After the landing the dimming layer takes about another half second to reach its half opacity
  // of 127, and the end is reported by then.
  frames.advance(0.55);
  EXPECT_EQ(black->getOpacity(), 127);
  EXPECT_EQ(overs(), 1);

  // The again button: the reveal starts at once, the dimming layer goes.
  const auto sent = cmdsSentBy([&] { d->selectEvent(child(d, "again_bug_btn"), engine::ui::Widget::TouchEventType::ENDED); });
  EXPECT_EQ(sent, std::vector<int>{221});
  EXPECT_EQ(draws().back().times(), 1);
  // The again button repeats the draw on the same card: one draw at 10 diamonds.
  EXPECT_EQ(draws().back().consume_num(), 10);
  recv(221, Draw(1));
  EXPECT_EQ(child(d, "black_bg"), nullptr);
  // Just the flight of 0.5 s. With the opening played again, the item would not be built yet.
  frames.advance(0.55);
  EXPECT_NEAR(rewards(d)->getChildByTag(0)->getPositionX(), 750, 0.01);
  EXPECT_EQ(overs(), 2);
}

TEST_F(ResTransition, ATapDuringTheRevealPutsEverythingInPlaceOnce) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  recv(221, Draw(10));
  frames.advance(1.0);
  tapScreen();  // in the opening: nothing
  EXPECT_EQ(overs(), 0);
  // 3.3 s after the reply. Items 0 and 1 have landed, 2 and 3 are in the air and 4 to 9 have not
  // left, so one tap meets all three states.
  frames.advance(2.3);  // 1 s into the reveal
  ASSERT_EQ(rewards(d)->getChildrenCount(), 10u);
  audio()->clear();
  tapScreen();
  EXPECT_EQ(overs(), 1);
  for (int i = 0; i < 10; ++i) {
    engine::Node* item = rewards(d)->getChildByTag(i);
    // Compared exactly: the tap sets the final place and does not speed up the flight.
    EXPECT_EQ(item->getPosition(), place(i)) << i;
    EXPECT_FLOAT_EQ(item->getScale(), 1) << i;
  }
  // Item 2 was in flight and item 7 still waiting, yet both get their crit marks.
  EXPECT_EQ(marks(rewards(d)), 2u);
  EXPECT_EQ(child(d, "black_bg"), nullptr);
  EXPECT_TRUE(shown(d, "close_btn"));
  EXPECT_TRUE(shown(d, "again_bug_btn"));
  // Left alone, the last item would land 3.2 s into the reveal. This goes to 4 s, so an action
  // that outlived the tap would show up as a second end or a fly sound.
  frames.advance(3.0);
  EXPECT_EQ(overs(), 1);
  EXPECT_EQ(played("draw_fly"), 0u) << "items stopped before leaving fly no more";
  EXPECT_EQ(child(d, "black_bg"), nullptr);
}

TEST_F(ResTransition, ADrawOfAnotherCountOrAnUnknownLastKindEndsOnWhatWasBuilt) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  // A draw is shown with one item or with ten. With three, nothing is built, but the opening still
  // runs out, the buttons return and the end is reported.
  recv(221, Draw(3));
  frames.advance(2.4);
  EXPECT_EQ(rewards(d)->getChildrenCount(), 0u);
  EXPECT_TRUE(shown(d, "back_btn"));
  EXPECT_EQ(overs(), 1);
  EXPECT_EQ(log.count("a draw of 3 items is not shown"), 1u);

  msg::transform_res_reply odd = Draw(10);
  // The last item is the telling one: if the end hung on item 9, which is not built, the reveal
  // would not finish.
  odd.mutable_item_info_list(9)->set_res_type(12);
  d->selectEvent(child(d, "again_bug_btn"), engine::ui::Widget::TouchEventType::ENDED);
  recv(221, odd);
  // Built as soon as the reply is in, since a draw from the again button has no opening.
  EXPECT_EQ(rewards(d)->getChildrenCount(), 9u);
  EXPECT_EQ(log.count("reward kind 12 is not shown"), 1u);
  // Item 8 lands at 0.3 * 8 + 0.5 = 2.9 s, so at 2.85 s the end is still open.
  frames.advance(2.85);
  EXPECT_EQ(overs(), 1) << "item 8 is still flying";
  EXPECT_FALSE(shown(d, "again_bug_btn"));
  frames.advance(0.1);  // item 8 lands at 0.3 * 8 + 0.5
  EXPECT_EQ(overs(), 2);
  EXPECT_TRUE(shown(d, "again_bug_btn"));
}

TEST_F(ResTransition, ACritWithoutItsPictureIsLeftOutWithALine) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 101);
  msg::transform_res_reply r = Draw(1);
  // The crit picture is named after the number of times, and the sheet has none for 7. The item
  // lands as usual, without mark or sound.
  r.mutable_item_info_list(0)->set_crit_times(7);
  recv(221, r);
  frames.advance(3.0);
  EXPECT_EQ(marks(rewards(d)), 0u);
  EXPECT_EQ(log.count("CResTransitionLayer: no picture \"zyzh_bj_wzx7.png\""), 1u);
  EXPECT_EQ(played("draw_crit"), 0u);
  EXPECT_EQ(overs(), 1);
}

TEST_F(ResTransition, WithoutTheCritPlacementTheCritsAreLeftOutWithALineEach) {
  std::ifstream in(GAME_RESOURCE_DIR "/config/ui.xml");
  std::stringstream whole;
  whole << in.rdbuf();
  std::istringstream lines(whole.str());
  std::string text, line;
  // Drops the placement by leaving out its line, which relies on each entry of ui.xml standing on
  // a line of its own. The quotes in the search keep longer names with the same beginning.
  while (std::getline(lines, line))
    if (line.find("\"resTran_reward_crit_sp\"") == std::string::npos) text += line + "\n";
  UIConfig without;
  ASSERT_TRUE(without.loadText(text, "ui.xml"));
  // Given back however the case ends: later cases read the shipped table.
  struct Restore {
    // Remembers the table before the swap below. Declared after `without`, this object is
    // destroyed first, so the shared pointer is back before the local table goes, even when an
    // ASSERT leaves early.
    UIConfig* shipped = m_pUIConfig;
    ~Restore() { m_pUIConfig = shipped; }
  } restore;
  m_pUIConfig = &without;
  makeBase();
  CResTransitionLayer* d = open();
  ASSERT_NE(d, nullptr);
  choose(d, 1);
  press(d, 102);
  recv(221, Draw(10));  // items 2 and 7 crit
  // Past the last landing of a ten-draw at 5.5 s.
  frames.advance(6.0);
  ASSERT_EQ(rewards(d)->getChildrenCount(), 10u);
  EXPECT_EQ(marks(rewards(d)), 0u);
  // One line for each crit item, not one for the whole draw.
  EXPECT_EQ(log.count("CResTransitionLayer: no placement resTran_reward_crit_sp"), 2u);
  EXPECT_EQ(played("draw_crit"), 0u);
  EXPECT_EQ(overs(), 1) << "the reveal still ends";
}

TEST_F(ResTransition, WithoutAnOpeningTheRevealStartsAtOnce) {
  // The shipped animations without the class's opening.
  if (engine::Node* old = scene->getChildByTag(ConfigTable::TAG_ANIMATION_CONFIG)) old->removeFromParent();
  auto* table = new CAnimationConfig();
  // Calls the base's init by name and so skips the class's own; the table then holds just what the
  // text below gives it.
  ASSERT_TRUE(table->engine::Node::init());
  ASSERT_TRUE(table->loadText(
      "<AnimationConfig><Animation id=\"571\" name=\"draw_glow\" path=\"effect/draw_fx\"/></AnimationConfig>",
      "animation.xml"));
  // The table is found by this tag, so the shipped one had to leave the scene first.
  table->setTag(ConfigTable::TAG_ANIMATION_CONFIG);
  table->autorelease();
  scene->addChild(table);
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 101);
  recv(221, Draw(1));
  // Checked with no frame advanced: without an opening, the reply itself switches the title.
  EXPECT_TRUE(shown(d, "shou_huo_title"));
  // The 0.5 s flight and a small margin, with no 2.3 s in front of it.
  frames.advance(0.55);
  EXPECT_NEAR(rewards(d)->getChildByTag(0)->getPositionX(), 750, 0.01);
  EXPECT_EQ(overs(), 1);
}

TEST_F(ResTransition, ClosingInTheOpeningLeavesNothingRunning) {
  makeBase();
  CResTransitionLayer* d = open();
  choose(d, 1);
  press(d, 102);
  recv(221, Draw(10));
  // Well inside the opening, when the titles have not changed and no item exists.
  frames.advance(0.5);
  d->selectEvent(child(d, "close_btn"), engine::ui::Widget::TouchEventType::ENDED);
  // Runs beyond 5.5 s, when the last item would have landed. A delayed step still alive on the
  // removed screen would have had its turn by then.
  frames.advance(6.0);
  EXPECT_EQ(CResTransitionLayer::getResTransitionLayer(), nullptr);
  // A draw that was closed before its reveal reports no end to the scripts.
  EXPECT_EQ(overs(), 0);
  EXPECT_EQ(played("settle_close"), 1u);
}

}  // namespace
