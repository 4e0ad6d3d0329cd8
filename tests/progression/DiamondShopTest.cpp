// The diamond shop: its layout's widgets, the offer filled by type from each
// reply, the purchase dialog and its request, the failed purchase reported
// once, and the closing prompt; replies come over the real session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShippedScreenKit.h"
#include "data/IPublicData.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/storage/FileUtils.h"
#include "progression/VipShopUILayer.h"
#include "session/NetLoadingLayer.h"
#include "support/NodeTree.h"
#include "support/SessionTestKit.h"
#include "support/TouchInjector.h"

namespace {

using engine::ui::Widget;

// Two items of type 1, one of type 2 and none of type 3, so the three lists end up with two cards,
// one card and none. The type name is what the tab shows as its caption; with no item of type 3,
// the third tab has nothing to replace the layout's caption with.
msg::get_diamond_shop_reply Offer() {
  msg::get_diamond_shop_reply r;
  r.mutable_reply()->set_err_no(0);
  struct Item {
    int id;
    const char* name;
    int price, type;
    const char* list;
  };
  const Item items[] = {{1, "Speed-up 1 h", 50, 1, "Cards"},
                        {2, "Speed-up 4 h", 180, 1, "Cards"},
                        {3, "Steel crate", 120, 2, "Crates"}};
  for (const Item& i : items) {
    auto* item = r.add_diamond_item_info_list();
    item->set_id(i.id);
    item->set_name(i.name);
    item->set_price(i.price);
    item->set_desc("A sample item");
    item->set_type(i.type);
    item->set_type_name(i.list);
  }
  return r;
}

// Drives the shop with replies sent as serialised messages through the session, so whatever else
// receives them takes part too. The home base made in SetUp matters for 204: it applies the new
// diamond count on success, and it reports a failure itself when no shop is open.
class DiamondShop : public shippedkit::ShippedScreenTest {
 protected:
  void SetUp() override {
    ShippedScreenTest::SetUp();
    // Enough for any single item of the offer, the dearest costing 180, so buyFirst() gets the
    // purchase dialog and not the one for too few diamonds. Tests that need a shortage lower it
    // themselves.
    IPublicData::m_nDiamond = 500;
    makeBase();
  }
  // Asks for the open shop each time; once it has closed this gives null, which the closing tests
  // rely on.
  VipShopUILayer* shop() const { return VipShopUILayer::getVipShopLayer(); }
  // The server answers `cmd` with `m`; the session hands it to every receiver.
  void serve(int cmd, const google::protobuf::MessageLite& m) {
    ASSERT_TRUE(receiver.serve(server, cmd, m.SerializeAsString()));
    // The wait overlay is told that its answer has come, because while it stands it would take the
    // touches the tests send next. There may be none, hence the check.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
  }
  static std::vector<std::string> names(engine::ui::ListView* list) {
    std::vector<std::string> out;
    for (Widget* card : list->getItems()) out.push_back(card->getName());
    return out;
  }
  std::string text(engine::Node* root, const char* name) {
    auto* t = dynamic_cast<engine::ui::Text*>(testsupport::findByName(root, name));
    return t != nullptr ? t->getString() : "<none>";
  }
  static std::string tabPicture(engine::ui::Button* tab) {
    return tab->getNormalTextureName();
  }
  // Buys the first card of the list shown through its dialog's OK.
  void buyFirst(VipShopUILayer* s) {
    engine::ui::ListView* list = s->getList(s->getShowType());
    // An ASSERT leaves only this helper, not the calling test, so a caller carries on after a
    // failure here.
    ASSERT_TRUE(list != nullptr && !list->getItems().empty());
    s->selectItemEvent(list->getItems().front(), Widget::TouchEventType::ENDED);
    ASSERT_NE(dialog(), nullptr);
    touch.tapNode(testsupport::findByName(dialog(), "ok_btn"));
    frames.step();
  }
  testsupport::RecordingReceiver receiver;
};

TEST_F(DiamondShop, ALayoutWithoutOneOfItsWidgetsGivesNoShop) {
  std::string layout =
      engine::FileUtils::getInstance()->getStringFromFile(GAME_RESOURCE_DIR "/ui/vipShopLayer_1.ExportJson");
  const size_t at = layout.find("\"btn_3\"");
  ASSERT_NE(at, std::string::npos);
  // Renames one widget in the layout's text. Both strings are 7 characters with their quotes, and
  // the rest of the layout stays as it was, so the missing btn_3 is the only thing for the shop to
  // object to.
  layout.replace(at, 7, "\"btn_9\"");
  env.writable().write("ui/vipShopLayer_1.ExportJson", layout);
  // The altered layout lies in the writable folder under the same relative name, and the test
  // depends on it being found ahead of the shipped one.
  engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
  // The shop must give up before it asks for the offer: no command goes out and nothing is left to
  // be found by shop().
  const auto sent = cmdsSentBy([&] { EXPECT_EQ(VipShopUILayer::create(), nullptr); });
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(log.count("VipShopUILayer: no widget btn_3"), 1u);
  EXPECT_EQ(shop(), nullptr);
}

TEST_F(DiamondShop, EachOfferFillsTheListsByTypeFromEmpty) {
  const auto sent = cmdsSentBy([&] { ASSERT_NE(VipShopUILayer::create(), nullptr); });
  EXPECT_EQ(sent, std::vector<int>{203});
  VipShopUILayer* s = shop();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTag(), 1016);
  EXPECT_EQ(s->getLocalZOrder(), 1016);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(s->getList(i)->isVisible()) << i;
  // The same offer is served twice. The second must replace the first, so list 1 still holds two
  // cards and not four.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    serve(203, Offer());
    EXPECT_EQ(names(s->getList(1)), (std::vector<std::string>{"Speed-up 1 h", "Speed-up 4 h"}));
    EXPECT_EQ(names(s->getList(2)), std::vector<std::string>{"Steel crate"});
    EXPECT_TRUE(s->getList(3)->getItems().empty());
  }
  EXPECT_TRUE(s->getList(1)->isVisible());
  EXPECT_FALSE(s->getList(2)->isVisible());
  EXPECT_EQ(s->getTab(1)->getTitleText(), "Cards");
  EXPECT_EQ(s->getTab(2)->getTitleText(), "Crates");
  EXPECT_EQ(s->getTab(3)->getTitleText(), "Packs") << "the layout's caption";
  EXPECT_TRUE(s->getTab(3)->isVisible());
  EXPECT_EQ(tabPicture(s->getTab(1)), "sz_btn_s.png");
  EXPECT_EQ(tabPicture(s->getTab(2)), "sz_btn_n.png");
  Widget* card = s->getList(1)->getItems()[0];
  // The card carries the item's id as its tag and the item's name as its own name.
  EXPECT_EQ(card->getTag(), 1);
  EXPECT_NE(card->getChildByName("picture"), nullptr);
  // The tabs switch on a touch that begins.
  s->selectEvent(s->getTab(2), Widget::TouchEventType::BEGAN);
  EXPECT_TRUE(s->getList(2)->isVisible());
  EXPECT_FALSE(s->getList(1)->isVisible());
  EXPECT_EQ(tabPicture(s->getTab(2)), "sz_btn_s.png");
}

TEST_F(DiamondShop, FromTheBagTheOfferOpensOnList2) {
  VipShopUILayer* s = VipShopUILayer::create();
  ASSERT_NE(s, nullptr);
  // The list is chosen before the offer has arrived, and the choice has to last until the reply
  // fills the lists; without it the offer opens on list 1.
  s->showType(2);
  serve(203, Offer());
  EXPECT_TRUE(s->getList(2)->isVisible());
  EXPECT_FALSE(s->getList(1)->isVisible());
}

TEST_F(DiamondShop, ThePurchaseDialogNeedsAsManyDiamondsAsThePrice) {
  VipShopUILayer* s = VipShopUILayer::create();
  ASSERT_NE(s, nullptr);
  serve(203, Offer());
  Widget* card = s->getList(1)->getItems()[0];  // 50 diamonds
  // One diamond short of the price of 50: the dialog shown is the one for too few diamonds, and
  // its OK sends nothing.
  IPublicData::m_nDiamond = 49;
  s->selectItemEvent(card, Widget::TouchEventType::ENDED);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(text(dialog(), "title_lab"), CMsgTxt::getMsgTxt(27));
  EXPECT_EQ(text(dialog(), "desc_lab"), CMsgTxt::getMsgTxt(28));
  EXPECT_TRUE(cmdsSentBy([&] { touch.tapNode(testsupport::findByName(dialog(), "ok_btn")); frames.step(); }).empty());
  frames.step();
  EXPECT_EQ(dialogs(), 0u);

  // Exactly the price is enough, so the comparison has to be "at least", not "more than".
  IPublicData::m_nDiamond = 50;
  s->selectItemEvent(card, Widget::TouchEventType::ENDED);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(text(dialog(), "title_lab"), CMsgTxt::getMsgTxt(52));
  EXPECT_EQ(text(dialog(), "desc_lab"), "Spend 50 diamonds on Speed-up 1 h?");
  EXPECT_EQ(dialog()->getCost(), 50);
  // The list shown when OK is pressed goes with the request.
  s->selectEvent(s->getTab(2), Widget::TouchEventType::BEGAN);
  std::vector<testsupport::GameTestServer::Frame> frames204;
  const auto sent = sentBy([&] {
    touch.tapNode(testsupport::findByName(dialog(), "ok_btn"));
    frames.step();
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 204);
  msg::buy_diamond_item_send buy;
  ASSERT_TRUE(buy.ParseFromString(sent[0].body));
  EXPECT_EQ(buy.product_id(), 1);
  EXPECT_EQ(buy.type(), 2);
}

TEST_F(DiamondShop, DiamondsSpentWhileTheDialogStandsAreCheckedAgainAtOk) {
  VipShopUILayer* s = VipShopUILayer::create();
  ASSERT_NE(s, nullptr);
  serve(203, Offer());
  Widget* card = s->getList(1)->getItems()[0];  // 50 diamonds
  IPublicData::m_nDiamond = 50;
  s->selectItemEvent(card, Widget::TouchEventType::ENDED);
  // Kept so that the dialog standing after OK can be told from this one.
  CTipsLayer* buy = dialog();
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(text(buy, "title_lab"), CMsgTxt::getMsgTxt(52));
  IPublicData::m_nDiamond = 49;  // spent elsewhere while the dialog stands
  const auto sent = cmdsSentBy([&] {
    touch.tapNode(testsupport::findByName(buy, "ok_btn"));
    frames.step();
  });
  EXPECT_TRUE(sent.empty()) << "no purchase the diamonds no longer pay";
  frames.step();
  ASSERT_EQ(dialogs(), 1u);
  EXPECT_NE(dialog(), buy);
  // Message 27 is the body text here, whereas it is the title when the shortage is already there
  // as the card is picked.
  EXPECT_EQ(text(dialog(), "desc_lab"), CMsgTxt::getMsgTxt(27)) << "the way to the recharge page";
}

TEST_F(DiamondShop, AFailedPurchaseIsReportedOnceAndASuccessSilencesTheClosingPrompt) {
  VipShopUILayer* s = VipShopUILayer::create();
  ASSERT_NE(s, nullptr);
  serve(203, Offer());
  buyFirst(s);
  frames.step();
  // The purchase dialog has closed by itself after OK, so the dialog counted after the failed
  // reply is the report alone.
  ASSERT_EQ(dialogs(), 0u);
  msg::buy_diamond_item_reply failed;
  failed.mutable_reply()->set_err_no(9);
  failed.mutable_reply()->set_err_msg("Sold out");
  serve(204, failed);
  EXPECT_EQ(dialogs(), 1u) << "the shop's report, not the home base's as well";
  // Taken away by hand so that dialog() in the next purchase finds the purchase dialog and not the
  // old report.
  dialog()->removeFromParent();
  EXPECT_FALSE(s->hasBought());

  msg::buy_diamond_item_reply done;
  done.mutable_reply()->set_err_no(0);
  // The reply carries the new total, 500 less the price of 50, and not a difference: the model
  // must read 450 afterwards.
  done.mutable_resource()->set_diamond(450);
  buyFirst(s);
  frames.step();
  serve(204, done);
  EXPECT_EQ(IPublicData::m_nDiamond, 450) << "applied by the home base";
  EXPECT_TRUE(s->hasBought());
  EXPECT_EQ(promptsOf(89), 1u);
  // Resets the prompt's time stamp, so that prompt 89 shown a moment ago has no part in whether
  // 241 appears.
  CPromptMsg::m_lLastTime = 0;
  s->selectEvent(testsupport::findByName(s, "back_btn"), Widget::TouchEventType::BEGAN);
  frames.step();
  EXPECT_EQ(shop(), nullptr);
  EXPECT_EQ(promptsOf(241), 0u);
  EXPECT_EQ(played("settle_close"), 1u);
}

TEST_F(DiamondShop, ClosingWithoutAPurchaseShowsPrompt241OnlyFromTheBackButton) {
  VipShopUILayer* s = VipShopUILayer::create();
  ASSERT_NE(s, nullptr);
  s->selectEvent(testsupport::findByName(s, "back_btn"), Widget::TouchEventType::ENDED);
  EXPECT_NE(shop(), nullptr) << "the back button acts on a touch that begins";
  s->selectEvent(testsupport::findByName(s, "back_btn"), Widget::TouchEventType::BEGAN);
  frames.step();
  EXPECT_EQ(shop(), nullptr);
  EXPECT_EQ(promptsOf(241), 1u);

  // A shop cleared away with the scene tells nothing.
  CPromptMsg::m_lLastTime = 0;
  for (engine::Node* p : scene->getChildren())
    if (dynamic_cast<CPromptMsg*>(p) != nullptr) p->removeFromParent();
  ASSERT_NE(VipShopUILayer::create(), nullptr);
  // Removed directly, without the back button, as when a whole scene is cleared.
  shop()->removeFromParent();
  frames.step();
  EXPECT_EQ(promptsOf(241), 0u);
}

// The counterpart of the failure with a shop open: there the shop's dialog is the only one, here
// the home base's is, so the player gets one report either way.
TEST_F(DiamondShop, WithNoShopOpenTheHomeBaseReportsAFailedPurchase) {
  msg::buy_diamond_item_reply failed;
  failed.mutable_reply()->set_err_no(9);
  failed.mutable_reply()->set_err_msg("Sold out");
  serve(204, failed);
  EXPECT_EQ(dialogs(), 1u);
}

}  // namespace
