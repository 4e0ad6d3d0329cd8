// The stage pop-up: its required widgets, the sweep checks in their order,
// the stamina offers, and against the loopback test game server the sweep
// with its results and the pick that hands over to one battle screen.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "CampaignKit.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "campaign/WipeSettlementLayer.h"
#include "engine/ui/ListView.h"
#include "progression/VIPLayer.h"
#include "session/CTransitionLayer.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"

namespace {

using campaignkit::CampaignTest;
using testsupport::GameTestServer;
using testsupport::StartRecordBuilder;

// A pop-up whose battle screen cannot be made.
class NoBattlePopup : public WipeOutLayer {
 protected:
  friend struct engine::Creator;
  // Returning null forces the branch in which the pop-up has no battle screen to hand over to; all
  // else is the real pop-up's code.
  CBattleLayer* createBattle() override { return nullptr; }
};

// Fixture for the pop-up's tests. They set the player's values in IPublicData, open a pop-up and
// press its buttons; replies come either straight from deliver() or from the loopback server
// through a responder.
class StagePopup : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    stages(12);
    IPublicData::m_nLv = 10;
  }
  // The opening itself sends request 46, so a test that counts a button's requests opens the
  // pop-up before it calls sentBy(). A null result is reported here, but the caller must still
  // stop on it.
  WipeOutLayer* popup(int stage = 1, int stars = 3) {
    WipeOutLayer* p = WipeOutLayer::createWithInfo(stage, "Stage " + std::to_string(stage), stars);
    EXPECT_NE(p, nullptr);
    liftWait();
    return p;
  }
  // A free sweep asked for: the pop-up takes a sweep's answer only while one
  // of its own is out.
  void sweepOnce(WipeOutLayer* p) {
    // The values are only raised, never lowered: one free sweep and the 6 stamina it costs. With
    // the three stars popup() gives by default, the request goes out at once without a dialog.
    IPublicData::m_sweepTimes = std::max(IPublicData::m_sweepTimes, 1);
    IPublicData::m_nStamina = std::max(IPublicData::m_nStamina, 6);
    const auto sent = sentBy([&] { p->selectEvent(widget(p, "button1"), kEnded); });
    // In a helper this ASSERT leaves only the helper; the test that called it goes on.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 47);
    liftWait();
  }
  engine::Node* widget(WipeOutLayer* p, const char* name) {
    return engine::ui::Helper::seekWidgetByName(p->getRoot(), name);
  }
  // The battle information is filled in even for a refusal, so only the error number decides
  // whether the pick is taken. Defender 150 is the uid a test finds again after the handover.
  static msg::pick_enemy_random_reply pickReply(int errNo) {
    msg::pick_enemy_random_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    *reply.mutable_battle_info() =
        StartRecordBuilder()
            .defender(150)
            .building(1, StartRecordBuilder::kHeadquarters, 1, 20, 20)
            .build();
    return reply;
  }
  // Builds a reply with the given number of result rows. The rows differ, with experience 70, 71,
  // 72 and so on, and army points that alternate between 0 and 1.
  static msg::pve_mission_sweep_reply sweepReply(int rows, int errNo = 0) {
    msg::pve_mission_sweep_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    reply.mutable_resource()->set_stamina(42);
    reply.set_sweep_times(1);
    for (int i = 0; i < rows; ++i) {
      auto* r = reply.add_result_list();
      r->set_exp(70 + i);
      r->set_army_point(i % 2);
      r->set_skill_point(0);
      r->set_boss_point(3);
      r->set_boss_point_1(0);
      r->set_boss_point_2(0);
    }
    return reply;
  }
  // Counts by type, so a second battle screen shows up whatever its name or tag.
  size_t battleScreens() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CBattleLayer*>(child) != nullptr;
    return n;
  }
};

TEST_F(StagePopup, OpensWithItsStageAndAsksForItsInformation) {
  const auto sent = sentBy([&] { popup(2, 2); });
  WipeOutLayer* p = WipeOutLayer::getWipeOutLayer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getTag(), LAYER_TAG_WIPE_OUT);
  EXPECT_EQ(p->getLocalZOrder(), LAYER_TAG_POPUP_Z);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 46);
  msg::pve_mission_info_send info;
  ASSERT_TRUE(info.ParseFromString(sent[0].body));
  EXPECT_EQ(info.id(), 2);
  // Two stars fill star1 and star2 here, from the left, unlike the map's buttons, which fill from
  // the right.
  EXPECT_TRUE(widget(p, "star1")->isVisible());
  EXPECT_TRUE(widget(p, "star2")->isVisible());
  EXPECT_FALSE(widget(p, "star3")->isVisible());
  EXPECT_EQ(dynamic_cast<engine::ui::Text*>(widget(p, "exp_label"))->getString(), "20");
  EXPECT_EQ(dynamic_cast<engine::ui::Text*>(widget(p, "cost_lab"))->getString(), "6");
  // Drops 1 and 3 of the row: the pen moves only for a picture.
  ASSERT_NE(p->getRoot()->getChildByName("drop_1"), nullptr);
  // Drop 2 has no picture and takes no place, so drop 3 stands at 450, only 100 to the right of
  // drop 1.
  ASSERT_NE(p->getRoot()->getChildByName("drop_3"), nullptr);
  EXPECT_EQ(p->getRoot()->getChildByName("drop_2"), nullptr);
  EXPECT_FLOAT_EQ(p->getRoot()->getChildByName("drop_1")->getPositionX(), 350);
  EXPECT_FLOAT_EQ(p->getRoot()->getChildByName("drop_3")->getPositionX(), 450);
  EXPECT_NE(scriptEvents().find("open 1009"), std::string::npos);
  p->selectEvent(widget(p, "close_btn"), kEnded);
  // One frame passes after the touch before the pop-up is expected to be gone and its close event
  // recorded.
  frames.step();
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  EXPECT_NE(scriptEvents().find("close 1009"), std::string::npos);
}

TEST_F(StagePopup, EachRequiredWidgetMissingFailsTheOpeningByName) {
  // The shipped layout is the starting point, so the test fails if a required widget is renamed
  // there.
  std::ifstream in(GAME_RESOURCE_DIR "/ui/WipeOutLayer_1.ExportJson");
  std::stringstream shipped;
  shipped << in.rdbuf();
  ASSERT_FALSE(shipped.str().empty());
  for (const char* name : {"title", "exp_label", "cost_lab", "button1", "button10", "button_attack",
                           "close_btn", "star1", "star2", "star3"}) {
    SCOPED_TRACE(name);
    std::string layout = shipped.str();
    // The closing quote is part of the search text; without it "button1" could also match
    // "button10". The single space after the colon must agree with the way the file is written.
    const std::string quoted = std::string("\"name\": \"") + name + "\"";
    const size_t at = layout.find(quoted);
    ASSERT_NE(at, std::string::npos);
    // The widget is renamed, not cut out, so the layout stays valid JSON and only the lookup by
    // name fails.
    layout.replace(at, quoted.size(), "\"name\": \"gone\"");
    // Each pass writes a copy made from the untouched text over the last one, so exactly one name
    // is missing at a time.
    env.writable().write("ui/WipeOutLayer_1.ExportJson", layout);
    // A new capture for each name keeps the message of an earlier pass from satisfying the check.
    testsupport::LogCapture log;
    EXPECT_EQ(WipeOutLayer::createWithInfo(1, "Stage 1", 3), nullptr);
    EXPECT_TRUE(log.contains(std::string("WipeOutLayer::init missing widget ") + name));
    EXPECT_EQ(scene->getChildByName("WipeOutLayer"), nullptr);
  }
}

TEST_F(StagePopup, SweepChecksRunInTheirOrder) {
  struct Case {
    const char* what;
    const char* button;
    int vip, free, stars, stamina;
    int prompt;           // the prompt shown, or 0
    const char* dialog;   // the dialog's text, or null
    int cost;             // the dialog's diamond price, or -1
    int num;              // the sweep request's num, or 0
  };
  // Each row breaks one check or the earlier of two: row two lacks both the right and the stars,
  // and must show 821, not 171. One sweep costs 6 stamina, so ten need 60 and 59 is short. Ten
  // with 2 free leaves 8 to pay at 1 diamond each.
  const Case cases[] = {
      {"no free sweep, no diamond right", "button1", 0, 0, 3, 100, 821, nullptr, -1, 0},
      {"the VIP check before the stars", "button1", 0, 0, 2, 100, 821, nullptr, -1, 0},
      {"ten without the right, free sweeps or not", "button10", 2, 12, 3, 100, 821, nullptr, -1, 0},
      {"two stars", "button1", 0, 2, 2, 100, 171, nullptr, -1, 0},
      {"stamina short", "button1", 0, 2, 3, 5, 0, "Not enough stamina", -1, 0},
      {"ten with 2 free: 8 diamonds", "button10", 3, 2, 3, 60, 0, "Pay 8 diamonds to sweep 10 times?", 8, 0},
      {"stamina one short of ten", "button10", 3, 2, 3, 59, 0, "Not enough stamina", -1, 0},
      {"one diamond sweep", "button1", 1, 0, 3, 6, 0, "Pay 1 diamonds to sweep 1 times?", 1, 0},
      {"a free sweep goes at once", "button1", 0, 2, 3, 6, 0, nullptr, -1, 1},
      {"ten free sweeps go at once", "button10", 3, 10, 3, 60, 0, nullptr, -1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPublicData::m_nVipLv = c.vip;
    IPublicData::m_sweepTimes = c.free;
    IPublicData::m_nStamina = c.stamina;
    // The stars are fixed when the pop-up is made, so each case needs its own.
    WipeOutLayer* p = popup(1, c.stars);
    ASSERT_NE(p, nullptr);
    CPromptMsg::m_lLastTime = 0;
    // Prompts of earlier cases are still counted, as 821 comes in several rows, so the check looks
    // for one more than before.
    const size_t prompts = c.prompt != 0 ? promptsOf(c.prompt) : 0;
    const auto sent = sentBy([&] { p->selectEvent(widget(p, c.button), kEnded); });
    if (c.prompt != 0) EXPECT_EQ(promptsOf(c.prompt), prompts + 1);
    EXPECT_EQ(dialogText("desc_lab"), c.dialog != nullptr ? c.dialog : "<none>");
    if (c.cost >= 0 && dialog() != nullptr) EXPECT_EQ(dialog()->getCost(), c.cost);
    // The request must be there before its body is read below. For the rows with a prompt or a
    // dialog this also proves that nothing was sent.
    ASSERT_EQ(sent.size(), c.num != 0 ? 1u : 0u);
    if (c.num != 0) {
      EXPECT_EQ(sent[0].cmd, 47);
      msg::pve_mission_sweep_send body;
      ASSERT_TRUE(body.ParseFromString(sent[0].body));
      EXPECT_EQ(body.id(), 1);
      EXPECT_EQ(body.num(), c.num);
    }
    closeDialogs();
    p->removeFromParent();
  }
}

TEST_F(StagePopup, RefusalForStaminaOffersAPurchaseOrSaysWhyNot) {
  struct Case {
    int vip, bought, diamonds;
    const char* text;
    bool offer;
  };
  // VIP 0 has no purchase left after one. VIP 2 allows three and the second costs 40, which 10
  // diamonds do not cover and 999 do.
  const Case cases[] = {{0, 1, 999, "No purchases left today", false},
                        {2, 1, 10, "Not enough diamonds", false},
                        {2, 1, 999, "Pay 40 for 120 stamina (1 of 3 bought today)", true}};
  // One pop-up serves all the cases, so the limits and diamonds must be read when the refusal
  // comes, not when the pop-up opens.
  WipeOutLayer* p = popup();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IPublicData::m_nVipLv = c.vip;
    IPublicData::m_nStamina_buy = c.bought;
    IPublicData::m_nDiamond = c.diamonds;
    // Each refusal uses up the sweep it answers, so every case must ask again or its reply would
    // not be taken.
    sweepOnce(p);
    // 3013 is the error number that leads to the stamina dialog; no results screen may open for
    // it.
    deliver(p, 47, sweepReply(0, 3013));
    EXPECT_EQ(dialogText("title_lab"), CMsgTxt::getMsgTxt(52));
    EXPECT_EQ(dialogText("desc_lab"), c.text);
    EXPECT_EQ(WipeSettlementLayer::getWipeSettlementLayer(), nullptr);
    if (c.offer) {
      EXPECT_EQ(dialog()->getCost(), 40);
      auto* ok = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(dialog(), "ok_btn"));
      // The tap goes through the touch dispatcher to the dialog's own button, and the frame after
      // it lets the purchase request go out.
      const auto sent = sentBy([&] {
        touch.tapNode(ok);
        frames.step();
      });
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].cmd, 19);
    }
    closeDialogs();
  }
}

TEST_F(StagePopup, StaminaDialogByLimitDiamondsAndPrice) {
  WipeOutLayer* p = popup();
  ASSERT_NE(p, nullptr);
  IPublicData::m_nStamina_buy = 1;
  IPublicData::m_nVipLv = 0;
  p->buyStamina();
  EXPECT_EQ(dialogText("desc_lab"), "No purchases left today");
  closeDialogs();
  IPublicData::m_nVipLv = 2;
  // One diamond short of the price of 40; the same purchase is offered below with exactly 40.
  IPublicData::m_nDiamond = 39;
  p->buyStamina();
  EXPECT_EQ(dialogText("desc_lab"), "Not enough diamonds");
  auto* ok = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(dialog(), "ok_btn"));
  touch.tapNode(ok);
  frames.advance(0.1);
  EXPECT_NE(scene->getChildByName("VIPLayer"), nullptr) << "the recharge page";
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr) << "the recharge clears the screens";
  // The old pop-up went with the other screens, so the pointer must be replaced before it is used
  // again.
  p = popup();
  IPublicData::m_nDiamond = 40;
  p->buyStamina();
  EXPECT_EQ(dialogText("desc_lab"), "Pay 40 for 120 stamina (1 of 3 bought today)");
  EXPECT_EQ(dialog()->getCost(), 40);
}

// The real session against the loopback test game server from here on.

TEST_F(StagePopup, SweepTenGoesOutAndItsTenRowsShowOverTwoSeconds) {
  // Together these let ten sweeps go out without a dialog: the VIP level gives the right to ten,
  // all ten are free, and 60 stamina is ten times 6.
  IPublicData::m_nVipLv = 3;
  IPublicData::m_sweepTimes = 10;
  IPublicData::m_nStamina = 60;
  // Answers the sweep only; the other requests of the pop-up and of the results screen get no
  // reply from here.
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 47) {
      msg::pve_mission_sweep_reply reply = sweepReply(10);
      s.push(47, reply.SerializeAsString(), "REP");
    }
  });
  WipeOutLayer* p = popup(3, 3);
  ASSERT_NE(p, nullptr);
  // Requests made up to now, such as those of the opening, are left out of the order checked
  // below.
  const size_t before = requestsOf(server).size();
  p->selectEvent(widget(p, "button10"), kEnded);
  // The reply comes over a real connection, so the test pumps until the results screen appears
  // instead of advancing a fixed time.
  ASSERT_TRUE(testsupport::pumpUntil([] { return WipeSettlementLayer::getWipeSettlementLayer() != nullptr; }));
  liftWait();
  WipeSettlementLayer* results = WipeSettlementLayer::getWipeSettlementLayer();
  EXPECT_EQ(results->getList()->getItems().size(), 0u);
  // Ten rows over two seconds is one each 0.2 s: the ninth comes at 1.8 s and the tenth at 2.0 s.
  // 1.98 s falls just before the last, and 0.04 s more passes it.
  frames.advance(1.98);
  EXPECT_EQ(results->getList()->getItems().size(), 9u);
  frames.advance(0.04);
  EXPECT_EQ(results->getList()->getItems().size(), 10u);
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    const auto r = requestsOf(server);
    return !r.empty() && r.back().cmd == 13;
  }));
  const auto all = requestsOf(server);
  std::vector<GameTestServer::Frame> sent;
  // The information request 46 of the opening may reach the server late, after the count was
  // taken, so it is skipped.
  for (size_t i = before; i < all.size(); ++i)
    if (all[i].cmd != 46) sent.push_back(all[i]);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].cmd, 47);
  msg::pve_mission_sweep_send body;
  ASSERT_TRUE(body.ParseFromString(sent[0].body));
  EXPECT_EQ(body.id(), 3);
  EXPECT_EQ(body.num(), 10);
  EXPECT_EQ(sent[1].cmd, 13) << "the player information follows the results";
  // The value is the one in the reply, not 10 free sweeps less the 10 used, which would be 0.
  EXPECT_EQ(IPublicData::m_sweepTimes, 1);
  // Another second shows that the rows stop at ten.
  frames.advance(1.0);
  EXPECT_EQ(results->getList()->getItems().size(), 10u);
}

TEST_F(StagePopup, APickHandsOverToOneBattleScreenAndNothingElse) {
  // The base, the battle selection and the map are all open, so the handover has each of them to
  // remove.
  makeBase();
  BattleSelectLayer::create();
  PVELevelSelectLayer::create();
  liftWait();
  // The responder holds a reference to this variable, so setting it to 0 further down turns its
  // later answers into accepted ones.
  int errNo = 9;
  server.setResponder([&errNo](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 40) s.push(40, pickReply(errNo).SerializeAsString(), "REP");
  });
  IPublicData::m_nStamina = 50;
  WipeOutLayer* p = popup(2, 3);
  ASSERT_NE(p, nullptr);
  // A refused pick: the pop-up stays, the battle type stays 1.
  auto sent = sentBy([&] {
    p->selectEvent(widget(p, "button_attack"), kEnded);
    // The request leaves only when the transition has run, so these frames belong inside sentBy().
    frames.advance(0.4);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 40);
  msg::pick_enemy_random_send pick;
  ASSERT_TRUE(pick.ParseFromString(sent[0].body));
  EXPECT_EQ(pick.type(), 1);
  EXPECT_EQ(pick.mission(), 2);
  EXPECT_EQ(IPublicData::m_nMission, 2);
  // A refusal changes nothing that could be waited for, so the test gives it a fixed time to
  // arrive before it checks that all is as before.
  testsupport::pumpFor(std::chrono::milliseconds(200));
  liftWait();
  frames.advance(0.5);
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), p);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVE);
  EXPECT_EQ(battleScreens(), 0u);
  // Accepted: 0.1 s after the reply one battle screen, and nothing else.
  errNo = 0;
  // Asks for the pick directly, without the attack button and its transition.
  p->startPVP();
  // The defender in the battle information is the sign that the accepted reply has been handled.
  ASSERT_TRUE(testsupport::pumpUntil([] { return IPublicData::m_battle_info.has_def_user(); }));
  liftWait();
  EXPECT_NE(WipeOutLayer::getWipeOutLayer(), nullptr);
  // 0.05 s is before the handover at 0.1 s and the pop-up must still be there; the next step
  // brings the total to 0.11 s and it must be gone.
  frames.step(0.05f);
  EXPECT_NE(WipeOutLayer::getWipeOutLayer(), nullptr);
  frames.step(0.06f);
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(PVELevelSelectLayer::getPVELevelSelectLayer(), nullptr);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  frames.advance(0.5);
  // Half a second later there must still be just one, so the handover did not run twice.
  EXPECT_EQ(battleScreens(), 1u);
  EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 150);
}

TEST_F(StagePopup, WithoutABattleScreenTheBaseComesBack) {
  makeBase();
  // The allocator may give the new base the old one's address: the old one
  // is told by its name.
  const std::string oldBase = "the home base before the pick";
  base->setName(oldBase);
  // A pick is taken only while the battle type is this one, so it must be set by hand as no attack
  // button is pressed here.
  IPublicData::m_nBattleType = BATTLE_PVE;
  // createWithInfo() would make the ordinary pop-up, so the subclass is built and initialised
  // here.
  auto* p = engine::createWith<NoBattlePopup>(
      [](NoBattlePopup* l) { return l->initWithInfo(1, "Stage 1", 3); });
  ASSERT_NE(p, nullptr);
  liftWait();
  testsupport::LogCapture log;
  deliver(p, 40, pickReply(0));
  // Longer than the 0.1 s between the reply and the handover.
  frames.advance(0.2);
  EXPECT_TRUE(log.contains("WipeOutLayer: the battle screen was not made; back to the home base"));
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  ASSERT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer()->getName(), oldBase) << "a new home base, as after a battle";
  EXPECT_EQ(battleScreens(), 0u);
  // The kit's pointer still refers to the base that has been replaced, so it must not be used
  // after this.
  base = nullptr;
}

TEST_F(StagePopup, AnotherScreensPickIsNotTaken) {
  WipeOutLayer* p = popup();
  ASSERT_NE(p, nullptr);
  // Neither type belongs to a stage battle. The reply is otherwise acceptable, so the type alone
  // must stop it.
  for (int type : {BATTLE_NONE, BATTLE_PVP}) {
    IPublicData::m_nBattleType = type;
    IPublicData::m_battle_info.Clear();
    deliver(p, 40, pickReply(0));
    // Time enough for a handover; had the pick been taken, the pop-up would be gone by now.
    frames.advance(0.2);
    EXPECT_FALSE(IPublicData::m_battle_info.has_def_user()) << type;
    EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), p) << type;
  }
}

TEST_F(StagePopup, AttackWithoutAHomeBaseSkipsTheTroopCheckAndChecksStamina) {
  // One short of the 6 the stage costs.
  IPublicData::m_nStamina = 5;
  WipeOutLayer* p = popup();
  ASSERT_NE(p, nullptr);
  // The case rests on there being no base, since the troop check is skipped only then.
  ASSERT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  p->selectEvent(widget(p, "button_attack"), kEnded);
  EXPECT_EQ(dialogText("desc_lab"), "Not enough stamina");
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  closeDialogs();
  // Exactly the cost is enough, and this time the transition starts.
  IPublicData::m_nStamina = 6;
  p->selectEvent(widget(p, "button_attack"), kEnded);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // The pop-up gone before the transition's end: nothing is asked for.
  p->removeFromParent();
  // Longer than the 0.4 s in which the pick request goes out when the pop-up stays, so an empty
  // list means it was never asked for.
  const auto sent = sentBy([&] { frames.advance(0.5); });
  EXPECT_TRUE(sent.empty());
}

}  // namespace
