// The upgrade page's controls: price buttons, finish-now, the resource
// badge, the checks of a press, the headquarters gate and the VIP reminder,
// with the requests read by the test game server over the real session.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "progression/VIPLayer.h"
#include "progression/VipRecallLayer.h"
#include "widgets/CNodeButton.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;

// Fixture for the upgrade page. Each test starts with a level 1 headquarters, and a test that
// needs one of another level mostly removes it first. The helpers find controls by name, press
// them and read back what reached the server; press() calls the page's handler directly, while
// ok() goes through a real touch.
class Upgrade : public PanelTest {
 protected:
  void SetUp() override {
    hq = building(kPlayer, 10000, 1, Vec2(20, 20));
    hq->setBuildTime(0);
  }
  // Looks only at direct children of the background and gives null for a page without one, so a
  // test that expects null should first have asserted the panel.
  engine::Node* child(BaseInfoLayer* panel, const std::string& name) {
    return panel->getBg() != nullptr ? panel->getBg()->getChildByName(name) : nullptr;
  }
  // Looks for the named frame in the button's normal look. A node that is null or no CNodeButton
  // gives false, so callers need no check of their own.
  bool framed(engine::Node* button, const std::string& frame) {
    auto* b = dynamic_cast<CNodeButton*>(button);
    return b != nullptr && findFrame(b->getNodeNormal(),
                                     engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
  }
  // Hands the button straight to buildLvUp() as a finished touch, so neither the touch system nor
  // a dialog lying above the page can hold the press back. A missing button ends only this helper;
  // the calling test runs on with the failure recorded.
  void press(BaseInfoLayer* panel, const std::string& name) {
    engine::Node* button = child(panel, name);
    ASSERT_NE(button, nullptr) << name;
    panel->buildLvUp(button, engine::ui::Widget::TouchEventType::ENDED);
  }
  void ok() {
    CTipsLayer* dialog = tips();
    ASSERT_NE(dialog, nullptr);
    // Time passes before the tap and again after it, so that the dialog is in place when touched
    // and its answer has been worked off when the caller goes on.
    frames.advance(0.2);
    liftWait();
    touch.tapNode(engine::ui::Helper::seekWidgetByName(dialog, "ok_btn"));
    frames.advance(0.2);
  }
  // Returns the build requests received so far, oldest first. The list grows through a whole test,
  // so callers compare its size with an earlier count and look at back() for the newest.
  std::vector<msg::build_up_send> builds() {
    std::vector<msg::build_up_send> out;
    for (const auto& f : sent(31)) {
      msg::build_up_send m;
      // A body that cannot be parsed is reported but still appended, which keeps this list as long
      // as the list of frames.
      EXPECT_TRUE(m.ParseFromString(f.body));
      out.push_back(m);
    }
    return out;
  }
  // Opens the upgrade page of the headquarters `b`, presses its upgrade
  // button and returns the reminder that stands in the scene then, or null;
  // `panel` gets the page.
  VipRecallLayer* upgradeToReminder(CBuildingUnit* b, BaseInfoLayer*& panel) {
    panel = CommandCenterLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
    EXPECT_NE(panel, nullptr);
    // The ASSERT macros return without a value and cannot be used in a function with a result,
    // hence the expectation followed by an explicit return.
    if (panel == nullptr) return nullptr;
    opened();
    press(panel, "lvup_btn");
    // A frame runs between the press and the lookup, so the scene is searched after the press has
    // taken effect.
    frames.step();
    return dynamic_cast<VipRecallLayer*>(scene->getChildByName("VipRecallLayer"));
  }
  // Tests that remove this building from the scene work with their own pointer from then on and do
  // not touch this one again.
  CBuildingUnit* hq = nullptr;
};

// One row of the price table: the building to upgrade, what the player owns, how the two buttons
// must look and what a press must lead to.
struct Case {
  const char* what;
  int kind;
  int level;
  int walls;  // 0: one building
  // The player's stock before the press, not the price; the price is the amount on the button.
  int gold, steel, freeze;
  const char* amount;   // the upgrade button's amount, null: none shown
  bool red;             // the amount is red
  const char* picture;  // the button's background
  int finish;           // the finish-now price, 0: no finish-now button
  int cmd;              // what a press sends (0: nothing)
  int dialogCost;       // the diamond dialog's price (-1: no dialog)
};

TEST_F(Upgrade, TheButtonsShowThePriceAndAPressSendsOrAsks) {
  // More than any diamond price in the table, the highest being 60, so no row fails for want of
  // diamonds.
  IPublicData::m_nDiamond = 1000;
  // The missing part sets the dialog's price: 1000 - 900 = 100 gold costs 1 diamond, and 700 - 450
  // = 250 steel costs 3, a begun hundred counting in full. Missing freeze points have no such
  // price: that row sends nothing and expects no diamond dialog.
  const Case cases[] = {
      {"gold, enough", 10000, 1, 0, 5000, 0, 0, "1000", false, "tyan_ls_hb_btn.png", 20, 31, -1},
      {"gold, 100 short", 10000, 1, 0, 900, 0, 0, "1000", true, "tyan_ls_hb_btn.png", 20, 0, 1},
      {"steel, enough", 10002, 1, 0, 0, 1000, 0, "700", false, "tyan_ls_hb_btn.png", 9, 31, -1},
      {"steel, 250 short", 10002, 1, 0, 0, 450, 0, "700", true, "tyan_ls_hb_btn.png", 9, 0, 3},
      {"diamond", 10003, 1, 0, 0, 0, 0, "50", false, "tyan_hs_hb_btn.png", 60, 31, -1},
      {"freeze, enough", 10004, 1, 0, 0, 0, 30, "30", false, "tyan_ls_hb_btn.png", 0, 31, -1},
      {"freeze, short", 10004, 1, 0, 0, 0, 10, "30", true, "tyan_ls_hb_btn.png", 0, 0, -1},
      {"three walls", 30000, 1, 3, 5000, 0, 0, "1500", false, "tyan_ls_hb_btn.png", 17, 29, -1},
  };
  // Moves three fields to the right with each row, because the buildings of earlier rows stay on
  // the map.
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPublicData::m_nGold = c.gold;
    IPublicData::m_nSteel = c.steel;
    IPublicData::m_nFreeze_point = c.freeze;
    CBuildingUnit* b = building(kPlayer, c.kind, c.level, Vec2(2.f + x, 2));
    // The pressed building is the first of its row, so three walls need only two more, placed at y
    // 4 and 5. The request must later list them in this order.
    std::vector<CBuildingUnit*> row{b};
    for (int w = 1; w < c.walls; ++w) row.push_back(building(kPlayer, c.kind, c.level, Vec2(2.f + x, 3.f + w)));
    x += 3;
    BaseInfoLayer* panel = c.kind == 30000
                               ? static_cast<BaseInfoLayer*>(DefenseInfoLayer::createWithType(
                                     b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE))
                               : BaseInfoLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
    ASSERT_NE(panel, nullptr);
    // The whole row is handed over before the buttons are looked at: the price must be the 1500
    // for three walls, and the press must send the walls' request in place of the single one.
    if (c.walls > 0) panel->setBuildNum(row);
    // The name is copied now because a press that sends a request closes the panel, and the
    // pointer may not be used after that.
    const std::string name = panel->getName();
    opened();
    engine::Node* up = child(panel, "lvup_btn");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getTag(), 888);
    EXPECT_EQ(textOf(up->getChildByName("cost")), c.amount);
    if (auto* amount = up->getChildByName("cost"))
      EXPECT_EQ(amount->getColor() == engine::Color3B(255, 0, 0), c.red);
    EXPECT_TRUE(framed(up, c.picture));
    EXPECT_NE(up->getChildByName("res_pic"), nullptr);
    engine::Node* finish = child(panel, "accomplist_btn");
    // A finish-now button must exist exactly when the row names a price above 0; the freeze-point
    // rows have none.
    EXPECT_EQ(finish != nullptr, c.finish > 0);
    if (finish != nullptr) {
      EXPECT_EQ(textOf(finish->getChildByName("cost")), std::to_string(c.finish));
      EXPECT_TRUE(framed(finish, "tyan_hs_hb_btn.png"));
    }
    // The requests of earlier rows are still in these lists, so each row checks the growth and not
    // the total.
    const size_t before31 = sent(31).size(), before29 = sent(29).size();
    // The player's own touch on the button.
    liftWait();
    touch.tapNode(up);
    frames.step();
    frames.step();
    // Both commands are checked in every row, so a wall upgrade that also sent a single request,
    // or the reverse, would be noticed.
    EXPECT_EQ(sent(31).size() - before31, c.cmd == 31 ? 1u : 0u);
    EXPECT_EQ(sent(29).size() - before29, c.cmd == 29 ? 1u : 0u);
    if (c.cmd == 31) {
      const msg::build_up_send m = builds().back();
      EXPECT_EQ(m.id(), b->getEntityID());
      // Type 0 is the ordinary upgrade; the finish-now path sends the same message with type 1.
      EXPECT_EQ(m.type(), 0);
      EXPECT_EQ(m.uid(), kPlayer);
    }
    if (c.cmd == 29) {
      msg::walls_up_send m;
      ASSERT_TRUE(m.ParseFromString(sent(29).back().body));
      // One request carries all three walls, in the order in which they were given to the panel.
      ASSERT_EQ(m.id_size(), 3);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(m.id(i), row[i]->getEntityID());
      EXPECT_EQ(m.type(), 0);
    }
    EXPECT_EQ(scene->getChildByName(name) != nullptr, c.cmd == 0)
        << "a request closes the panel";
    CTipsLayer* dialog = tips();
    // With a dialogCost of -1 both sides are false whatever stands in the scene. This leaves room
    // for a dialog without a diamond price, such as the one for missing freeze points.
    EXPECT_EQ(dialog != nullptr && c.dialogCost >= 0, c.dialogCost >= 0);
    if (dialog != nullptr && c.dialogCost >= 0) EXPECT_EQ(dialog->getCost(), c.dialogCost);
    // Whatever this row left open is removed, so that tips() and the lookup by name cannot find an
    // old dialog or panel in the next row.
    for (engine::Node* n : {static_cast<engine::Node*>(dialog), scene->getChildByName(name)})
      if (n != nullptr) n->removeFromParent();
    frames.step();
  }
}

TEST_F(Upgrade, WithoutAWorkerPrompt8AndFinishNowFollowsTheVipRight) {
  // Gold and diamonds are plentiful, so the missing worker is the only thing that can stop the
  // upgrade.
  IPublicData::m_nGold = 5000;
  IPublicData::m_nDiamond = 1000;
  IPublicData::m_nCurWorker = 0;
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(panel, nullptr);
  opened();
  // Counted before the first press, so the total at the end also proves that the two refused
  // presses sent nothing.
  const size_t before = sent(31).size();
  press(panel, "lvup_btn");
  EXPECT_TRUE(promptShown(8));
  // The time kept from the first prompt is reset, so that it has no bearing on whether the next
  // one shows.
  CPromptMsg::m_lLastTime = 0;
  press(panel, "accomplist_btn");
  EXPECT_TRUE(promptShown(821)) << "VIP 0 may not finish at once";
  EXPECT_EQ(tips(), nullptr);
  // With this value the same button no longer prompts but asks for its price of 20 diamonds.
  IPublicData::m_nVip_lv_buff = 2;
  press(panel, "accomplist_btn");
  ASSERT_NE(tips(), nullptr);
  EXPECT_EQ(tips()->getCost(), 20);
  ok();
  frames.step();
  const std::vector<msg::build_up_send> got = builds();
  ASSERT_EQ(got.size(), before + 1) << "finish-now needs no worker";
  EXPECT_EQ(got.back().type(), 1);
  EXPECT_EQ(got.back().id(), hq->getEntityID());
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
}

TEST_F(Upgrade, ADialogWhosePanelWentSendsAndOpensNothing) {
  IPublicData::m_nDiamond = 1000;
  // Lets the finish-now row get as far as its dialog; without the right it would end at prompt
  // 821.
  IPublicData::m_nVip_lv_buff = 2;
  struct Row {
    const char* what;
    int kind, level;
    int gold, freeze, playerLv;
    const char* button;
  };
  // The headquarters of level 1 is the fixture's; the gate's of level 2
  // comes last, beside it.
  const Row rows[] = {
      {"the freeze-point dialog", 10004, 1, 0, 10, 10, "lvup_btn"},
      {"the gold dialog", 10000, 1, 900, 0, 10, "lvup_btn"},
      {"the finish-now dialog", 10000, 1, 5000, 0, 10, "accomplist_btn"},
      {"the headquarters gate's stage map", 10000, 2, 5000, 0, 3, "lvup_btn"},
  };
  int x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    IPublicData::m_nGold = r.gold;
    IPublicData::m_nFreeze_point = r.freeze;
    IPublicData::m_nLv = r.playerLv;
    // The two rows for a level 1 headquarters share the fixture's building; the others get one of
    // their own, which is removed at the end of the row.
    const bool own = r.kind == 10000 && r.level == 1;
    CBuildingUnit* b = own ? hq : building(kPlayer, r.kind, r.level, Vec2(4.f + x, 30));
    x += 4;
    ASSERT_NE(b, nullptr);
    b->setBuildTime(0);
    BaseInfoLayer* panel = r.kind == 10000
                               ? CommandCenterLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE)
                               : BaseInfoLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
    ASSERT_NE(panel, nullptr);
    opened();
    press(panel, r.button);
    ASSERT_NE(tips(), nullptr);
    auto requests = [&] {
      sent(kMarker);  // all that was asked so far is in
      size_t n = 0;
      // Requests of every kind count, not just upgrades. The marker and the heartbeat are left out
      // because they arrive whether or not the dialog does anything.
      for (const auto& f : server.frames()) n += f.cmd != kMarker && f.cmd != ComService::kHeartbeatCmd;
      return n;
    };
    const size_t before = requests();
    // Taken while the panel and its dialog both stand in the scene, so these two account for the
    // difference of 2 expected below.
    const size_t children = scene->getChildrenCount();
    // The extra reference keeps the panel alive after it has left the scene. The dialog's answer
    // thus has to respect that the panel was closed, and cannot pass merely because the object is
    // gone.
    auto held = engine::hold(panel);
    panel->removeFromParent();
    ok();
    frames.step();
    EXPECT_EQ(requests(), before) << "no request";
    EXPECT_EQ(scene->getChildByName("PVELevelSelectLayer"), nullptr);
    // At most, not exactly: other nodes may also have left in the meantime, but a newly opened
    // screen would raise the count and fail.
    EXPECT_LE(scene->getChildrenCount(), children - 2) << "the panel and the dialog went, nothing came";
    if (!own) b->removeFromParent();
  }
}

TEST_F(Upgrade, TheGateOfTheHeadquartersLeadsToTheStageMapOthersShowTheTip) {
  // The level 1 headquarters goes first, so that the level 2 one is the only one on the map when
  // the barracks' condition is checked further down.
  hq->removeFromParent();
  CBuildingUnit* hq2 = building(kPlayer, 10000, 2, Vec2(24, 24));
  // Below the player level of 5 that the next step of the headquarters asks for. Gold is ample, so
  // the level alone decides.
  IPublicData::m_nLv = 3;
  IPublicData::m_nGold = 5000;
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq2->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(panel, nullptr);
  opened();
  EXPECT_EQ(child(panel, "tips_msg"), nullptr) << "the headquarters' page is never gated";
  const size_t before = sent(31).size();
  press(panel, "lvup_btn");
  ASSERT_NE(tips(), nullptr);
  EXPECT_EQ(dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips(), "desc_lab"))
                ->getString(),
            "The Command Centre needs player level 5. Go to the campaign?");
  ok();
  frames.step();
  EXPECT_NE(scene->getChildByName("PVELevelSelectLayer"), nullptr);
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
  EXPECT_EQ(sent(31).size(), before);

  // This kind asks for headquarters level 3 while the one on the map has level 2. The tip stands
  // in place of the upgrade button, whereas the headquarters kept its button and explained itself
  // on the press.
  CBuildingUnit* barracks = building(kPlayer, 10009, 1, Vec2(8, 8));
  BaseInfoLayer* gated = BaseInfoLayer::createWithType(barracks->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(gated, nullptr);
  opened();
  ASSERT_NE(child(gated, "tips_msg"), nullptr);
  EXPECT_EQ(textOf(child(gated, "tips_msg")->getChildByName("tip_lab")), "Needs Command Centre level 3");
  EXPECT_EQ(child(gated, "lvup_btn"), nullptr);
}

TEST_F(Upgrade, TheReminderHoldsTheRequestOfALevelThreeHeadquartersUnderAVipBuff) {
  hq->removeFromParent();
  IPublicData::m_nGold = 5000;
  IPublicData::m_nVipLv = 2;
  IPublicData::m_nVip_lv_buff = 1;
  for (int level : {3, 4}) {
    SCOPED_TRACE(level);
    CBuildingUnit* b = building(kPlayer, 10000, level, Vec2(10.f + level * 3, 24));
    BaseInfoLayer* panel = CommandCenterLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
    ASSERT_NE(panel, nullptr);
    opened();
    const size_t before = sent(31).size();
    press(panel, "lvup_btn");
    // The second press follows before a frame has run. It must neither open a second reminder at
    // level 3 nor send a second request at level 4.
    press(panel, "lvup_btn");
    frames.step();
    auto* reminder = dynamic_cast<VipRecallLayer*>(scene->getChildByName("VipRecallLayer"));
    if (level == 4) {
      EXPECT_EQ(reminder, nullptr);
      // Level 4 is outside the reminder's condition, so the request leaves at once, and just once
      // for the two presses.
      EXPECT_EQ(sent(31).size(), before + 1);
      b->removeFromParent();
      continue;
    }
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(sent(31).size(), before) << "nothing sent while the reminder asks";
    EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), panel) << "the panel stays under it";
    int reminders = 0;
    // Counted by hand, because a lookup by name returns a single node even when two of that name
    // stand in the scene.
    for (engine::Node* n : scene->getChildren()) reminders += n->getName() == "VipRecallLayer";
    EXPECT_EQ(reminders, 1) << "a second press opens no second reminder";
    engine::Node* confirm = reminder->getChildByName("btn_ok");
    ASSERT_NE(confirm, nullptr);
    reminder->selectItemEvent(confirm, engine::ui::Widget::TouchEventType::ENDED);
    // Confirming twice in the same frame must still send one request, which the count below
    // verifies.
    reminder->selectItemEvent(confirm, engine::ui::Widget::TouchEventType::ENDED);
    frames.step();
    frames.step();
    const std::vector<msg::build_up_send> got = builds();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().id(), b->getEntityID());
    EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
    EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
    b->removeFromParent();
  }
}

TEST_F(Upgrade, TheReminderCancelDropsTheRequestAndClosesBoth) {
  // An information page is enough here: the reminder is given its request by hand, so no upgrade
  // button has to be pressed.
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  VipRecallLayer* reminder = VipRecallLayer::create();
  ASSERT_NE(reminder, nullptr);
  msg::build_up_send request;
  request.set_uid(kPlayer);
  request.set_session("bs");
  request.set_id(hq->getEntityID());
  request.set_type(0);
  std::string bytes = request.SerializeAsString();
  // The length goes along with the pointer because a serialized message may contain zero bytes and
  // cannot be measured as a C string.
  reminder->setCmdBuffer(bytes.data(), static_cast<int>(bytes.size()), panel);
  // The caller's bytes are wiped after the handover; a reminder that had kept only the pointer
  // would now return zeros.
  bytes.assign(bytes.size(), '\0');
  EXPECT_EQ(reminder->getCmdBuffer(), request.SerializeAsString()) << "its own copy";
  const size_t before = sent(31).size();
  reminder->selectItemEvent(reminder->getChildByName("btn_cancel"), engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  frames.step();
  EXPECT_EQ(sent(31).size(), before);
  EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
}

// Only a level-3 headquarters of a player of VIP level 2 or less under a
// running buff holds its request back; every other case sends 31 at once.
TEST_F(Upgrade, TheReminderStandsOnlyBetweenALowVipUnderABuffAndALevelThreeHeadquarters) {
  // Each gate places its own headquarters, so the fixture's must not stand beside it.
  hq->removeFromParent();
  IPublicData::m_nGold = 5000;
  struct Gate {
    const char* what;
    int level, vip, buff;
    bool held;
  };
  // The first row meets all three conditions at their edge. Each row that is not held differs from
  // it in one value only: VIP 3 for 2, buff 0 for 1, level 4 or level 2 for 3. A failure therefore
  // names the condition that broke.
  const Gate gates[] = {
      {"level 3, VIP 2, buff 1", 3, 2, 1, true},  {"level 3, VIP 0, buff 3", 3, 0, 3, true},
      {"VIP 3", 3, 3, 1, false},                  {"no buff", 3, 2, 0, false},
      {"level 4", 4, 2, 1, false},                {"level 2", 2, 2, 1, false},
  };
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.what);
    IPublicData::m_nVipLv = g.vip;
    IPublicData::m_nVip_lv_buff = g.buff;
    CBuildingUnit* b = building(kPlayer, 10000, g.level, Vec2(12, 24));
    const size_t before = sent(31).size();
    BaseInfoLayer* panel = nullptr;
    VipRecallLayer* reminder = upgradeToReminder(b, panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(reminder != nullptr, g.held);
    EXPECT_EQ(sent(31).size(), before + (g.held ? 0 : 1));
    // A held request is dropped through the cancel button, which closes the page too. Both
    // outcomes thus end without a page, and the next gate starts from the same state.
    if (reminder != nullptr) {
      reminder->selectItemEvent(reminder->getChildByName("btn_cancel"),
                                engine::ui::Widget::TouchEventType::ENDED);
    }
    frames.step();
    frames.step();
    EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
    // The next row puts its headquarters on the same field, so this one has to go first.
    b->removeFromParent();
  }
}

// OK sends the bytes the panel prepared, once, as command 31, and closes
// the reminder and the panel; a touch beside its buttons reaches nothing
// below it.
TEST_F(Upgrade, TheReminderOkSendsExactlyThePreparedBytesOnce) {
  hq->removeFromParent();
  IPublicData::m_nGold = 5000;
  IPublicData::m_nVipLv = 1;
  IPublicData::m_nVip_lv_buff = 2;
  CBuildingUnit* b = building(kPlayer, 10000, 3, Vec2(12, 24));
  const size_t before = sent(31).size();
  BaseInfoLayer* panel = nullptr;
  VipRecallLayer* reminder = upgradeToReminder(b, panel);
  ASSERT_NE(reminder, nullptr);
  EXPECT_EQ(reminder->getLocalZOrder(), LAYER_TAG_POPUP_Z);
  EXPECT_EQ(reminder->getTag(), engine::Node::INVALID_TAG);
  // The request is built here independently of the panel, field by field, so that the stored and
  // the sent bytes can both be compared with it.
  msg::build_up_send expected;
  expected.set_uid(kPlayer);
  expected.set_session("bs");
  expected.set_id(b->getEntityID());
  expected.set_type(0);
  EXPECT_EQ(reminder->getCmdBuffer(), expected.SerializeAsString());
  auto* ok = dynamic_cast<CNodeButton*>(reminder->getChildByName("btn_ok"));
  auto* cancel = dynamic_cast<CNodeButton*>(reminder->getChildByName("btn_cancel"));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  // The caption is the first child of the button's normal look. The fallback text keeps a button
  // without a look or a child from being read through a null pointer, and fails the comparison
  // instead.
  auto caption = [](CNodeButton* button) {
    engine::Node* look = button->getNodeNormal();
    return look != nullptr && !look->getChildren().empty() ? textOf(look->getChildren().front())
                                                           : std::string("<none>");
  };
  EXPECT_EQ(caption(ok), CMsgTxt::getMsgTxt(150));
  EXPECT_EQ(caption(cancel), CMsgTxt::getMsgTxt(151));

  // A touchable sheet over the whole screen just under the reminder.
  int below = 0;
  engine::ui::Layout* sheet = engine::ui::Layout::create();
  sheet->setContentSize(engine::Director::getInstance()->getVisibleSize());
  sheet->setTouchEnabled(true);
  sheet->addTouchEventListener([&below](engine::Ref*, engine::ui::Widget::TouchEventType) { ++below; });
  // One step below the reminder's own order, so any touch that the reminder lets through lands on
  // the sheet and is counted.
  scene->addChild(sheet, LAYER_TAG_POPUP_Z - 1);
  frames.advance(0.2);
  liftWait();
  // Two points away from both buttons. Besides reaching nothing below, they must not close the
  // reminder or the page, nor release the request.
  touch.tap(Vec2(5, 5));
  touch.tap(Vec2(640, 700));
  frames.step();
  EXPECT_EQ(below, 0) << "touches beside the buttons reach nothing below";
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), panel);
  EXPECT_EQ(scene->getChildByName("VipRecallLayer"), reminder);
  EXPECT_EQ(sent(31).size(), before);

  liftWait();
  touch.tapNode(ok);
  // Two taps without a frame between them: the request must go out once even if the reminder is
  // still there for the second.
  touch.tapNode(ok);
  frames.step();
  frames.step();
  const auto frames31 = sent(31);
  ASSERT_EQ(frames31.size(), before + 1);
  // The bodies are compared byte for byte, so the reminder has to pass the panel's request on
  // without building it anew.
  EXPECT_EQ(frames31.back().body, expected.SerializeAsString());
  EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
}

// Either recharge button (neither has a name) opens the recharge list,
// sends nothing and closes both.
TEST_F(Upgrade, EitherRechargeButtonOpensTheRechargeListAndSendsNothing) {
  // Each round presses a different one of the two buttons first, so both prove able to open the
  // list.
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_INFO);
    ASSERT_NE(panel, nullptr);
    VipRecallLayer* reminder = VipRecallLayer::create();
    ASSERT_NE(reminder, nullptr);
    // Not a real request, and it need not be: the test only makes sure that nothing is sent as
    // command 31.
    const std::string bytes = "prepared";
    reminder->setCmdBuffer(bytes.data(), static_cast<int>(bytes.size()), panel);
    std::vector<CNodeButton*> recharge;
    // The buttons can sit at any depth, so the tree is walked recursively. The walk is held in a
    // std::function because a plain lambda cannot call itself by name.
    std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
      if (auto* b = dynamic_cast<CNodeButton*>(n); b != nullptr && b->getName().empty()) recharge.push_back(b);
      for (engine::Node* c : n->getChildren()) collect(c);
    };
    collect(reminder);
    ASSERT_EQ(recharge.size(), 2u);
    const size_t before31 = sent(31).size(), before200 = sent(200).size();
    reminder->selectItemEvent(recharge[which], engine::ui::Widget::TouchEventType::ENDED);
    // The other button is pressed in the same frame, when the list has been asked for already; it
    // must neither open a second list nor send another request of command 200.
    reminder->selectItemEvent(recharge[1 - which], engine::ui::Widget::TouchEventType::ENDED);
    frames.step();
    frames.step();
    auto* vip = dynamic_cast<VIPLayer*>(scene->getChildByName("VIPLayer"));
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->getType(), VIPLayer::TYPE_RECHARGE);
    int screens = 0;
    for (engine::Node* n : scene->getChildren()) screens += n->getName() == "VIPLayer";
    EXPECT_EQ(screens, 1) << "a second press opens no second list";
    EXPECT_EQ(sent(200).size(), before200 + 1);
    EXPECT_EQ(sent(31).size(), before31);
    EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
    EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
    // The list is taken away so that the next round counts its own screen only.
    vip->removeFromParent();
    frames.step();
  }
}

// A restart removes the reminder unpressed: its request goes with it, its
// reference to the panel is let go and its closing sounds.
TEST_F(Upgrade, ARestartWithTheReminderOpenLetsThePanelAndTheRequestGo) {
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(panel, nullptr);
  opened();
  // This reference keeps the panel alive to the end, since its count is read after the scene has
  // let it go.
  const std::shared_ptr<engine::Ref> mine = engine::hold(panel);
  // Includes the test's own reference, so the reminder must raise it by exactly one.
  const unsigned held = panel->getReferenceCount();
  VipRecallLayer* reminder = VipRecallLayer::create();
  ASSERT_NE(reminder, nullptr);
  const std::string bytes(64, 'x');
  reminder->setCmdBuffer(bytes.data(), static_cast<int>(bytes.size()), panel);
  EXPECT_EQ(panel->getReferenceCount(), held + 1) << "the reminder counts the panel";
  const size_t before = sent(31).size();
  const size_t sounds = effectsOf(110);
  // The reminder is removed without any button being pressed, so releasing the panel, dropping the
  // request and playing the sound all have to happen on its way out of the scene.
  reminder->removeFromParent();
  panel->removeFromParent();
  frames.step();
  // A count above 1 would mean that the reminder or the scene still holds on to the closed panel.
  EXPECT_EQ(panel->getReferenceCount(), 1u) << "only this test's reference is left";
  EXPECT_EQ(effectsOf(110), sounds + 1);
  EXPECT_EQ(sent(31).size(), before);
}

TEST_F(Upgrade, AtTheTopLevelThereIsNothingToRiseTo) {
  hq->removeFromParent();
  CBuildingUnit* top = building(kPlayer, 10000, 5, Vec2(24, 24));
  // Far more gold than needed, so the missing buttons can only be due to the level.
  IPublicData::m_nGold = 99999;
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(top->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(panel, nullptr);
  opened();
  EXPECT_EQ(child(panel, "lvup_btn"), nullptr);
  EXPECT_EQ(child(panel, "accomplist_btn"), nullptr);
  // The level line still reads the next level; the other lines no change.
  int changes = 0;
  std::string level;
  for (engine::Node* n : panel->getBg()->getChildren())
    if (n->getName() == "change") {
      // The text is overwritten by each match, which does no harm because the count must be one;
      // that single line reads 5 + 1 = 6.
      ++changes;
      level = textOf(n);
    }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(level, "Lv.6");
}

TEST_F(Upgrade, TheBadgeShowsTheStockOfThePicturedResource) {
  // The four stocks differ from one another and from the cost of 3 used below, so neither a
  // mixed-up resource nor the cost returned in place of the stock can pass.
  IPublicData::m_nGold = 11;
  IPublicData::m_nAtomic = 77;
  IPublicData::m_nBoss_point = 9;
  IPublicData::m_nFreeze_point = 5;
  struct Row {
    msg::resource_info cost;
    const char* picture;
    int stock;
  };
  std::vector<Row> rows(5);
  rows[0].cost.set_gold(3), rows[0].picture = "zjm_hj_tb.png", rows[0].stock = 11;
  // The cost's oil field is paid from the stock in m_nAtomic, which is why 77 is expected here.
  rows[1].cost.set_oil(3), rows[1].picture = "zjm_dzyj_tb.png", rows[1].stock = 77;
  rows[2].cost.set_boss_point(3), rows[2].picture = "zjm_zs_tb.png", rows[2].stock = 9;
  rows[3].cost.set_freeze_point(3), rows[3].picture = "zjm_jhsp_tb.png", rows[3].stock = 5;
  // A cost with no resource set must give no picture and a stock of 0.
  rows[4].picture = "", rows[4].stock = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(BaseInfoLayer::getResPic(r.cost), r.picture);
    EXPECT_EQ(BaseInfoLayer::getResPoint(r.cost), r.stock) << r.picture;
  }
  // A cost of nothing: the neutral button without an amount.
  BaseInfoLayer* panel = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(panel, nullptr);
  CNodeButton* free = panel->getUpButton(591, msg::resource_info(), nullptr);
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->getChildByName("cost"), nullptr);
  EXPECT_EQ(free->getChildByName("res_pic"), nullptr);
  EXPECT_TRUE(framed(free, "tyan_ls_hb_btn.png"));
  opened();
  ASSERT_NE(panel->getResNum(), nullptr);
  // The upgrade of the headquarters is paid in gold, so the badge on its page shows the gold stock
  // set above.
  EXPECT_EQ(panel->getResNum()->getString(), "11");
}

}  // namespace
