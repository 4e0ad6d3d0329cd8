// The attack screen's HUD buttons: speed under the VIP limit, the end
// button before and after the start, the concentrated-fire purchase against
// the test game server, and the countdown.

#include <gtest/gtest.h>

#include <functional>

#include "BattleScreenKit.h"
#include "data/UIConfig.h"
#include "engine/core/GLView.h"
#include "engine/ui/ScrollView.h"
#include "battlescreens/WinSettlementLayer.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::GameTestServer;

// Checks what the attack screen's buttons do before, during and after a battle, and which purchase
// or search commands reach the test server. Most cases open the screen, call a button's handler
// through press(), then confirm or leave the dialog with a real tap and look at the screen's
// state. Cases that count commands connect before opening and read them through sent(). A derived
// fixture repeats the touch path at three design sizes, where the layout itself is under test.
// Time scale, diamonds and VIP values outlive a screen, so cases set them anew.
class BattleHud : public BattleScreenTest {
 public:
  BattleHud() {
    // The session kit starts logged out: the player comes back.
    IPublicData::setSessionIdentity(kPlayer, "s");
  }
  void connect() {
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
  }
  // Sends a marker and waits until the server shows it, then picks out the frames of the wanted
  // command. Because the marker travels behind earlier commands on the same connection, "none
  // found" can be asserted without guessing a delay. Frames of earlier calls are counted again, so
  // a case expecting none must use a command not sent before in that test.
  std::vector<GameTestServer::Frame> sent(int cmd) {
    ComService::ShareComService()->SendCmd(kMarker, std::string());
    const size_t markers = markersSent++;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == kMarker;
      // The markers of earlier calls are still among the frames, so this call's own marker is the
      // one that takes the count above the old number.
      return seen > markers;
    }));
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }
  CNodeButton* button(const char* name) {
    // Gives null both for a missing name and for a widget of another type; callers check it.
    return dynamic_cast<CNodeButton*>(engine::ui::Helper::seekWidgetByName(battle, name));
  }
  void press(CNodeButton* b) {
    ASSERT_NE(b, nullptr);
    // Goes straight to the handler with the end of a touch. Visibility, position and covering
    // layers play no part, so a hidden button can be pressed too.
    battle->selectEvent(b, engine::ui::Widget::TouchEventType::ENDED);
  }
  CTipsLayer* tips() const { return childOf<CTipsLayer>(); }
  engine::ui::Widget* tipsWidget(const char* name) const {
    CTipsLayer* t = tips();
    return t != nullptr ? engine::ui::Helper::seekWidgetByName(t, name) : nullptr;
  }

  static constexpr int kMarker = 81;
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(BattleHud, SpeedCyclesUnderTheVipLimitAndIsResetAtTheEnd) {
  struct Row {
    int limit;
    std::vector<int> speeds;  // after each press
    int prompts821;
  };
  // With limit 4 the speed runs 2, 3, 4 and wraps to 1 without a word. With limit 2 the second
  // press would reach 3; it falls back to 1 instead and prompts once.
  for (const Row& row : {Row{4, {2, 3, 4, 1}, 0}, Row{2, {2, 1}, 1}}) {
    SCOPED_TRACE(testing::Message() << "limit " << row.limit);
    writeVip(1, row.limit, 1, row.limit);
    // The time of the last prompt is static; clearing it keeps one row's prompt from affecting the
    // next row.
    CPromptMsg::m_lLastTime = 0;
    open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
    CNodeButton* acc = button("btn_acc");
    ASSERT_NE(acc, nullptr);
    for (int speed : row.speeds) {
      press(acc);
      EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), static_cast<float>(speed));
      EXPECT_EQ(acc->getNodeNormal()->getName(), "tyan_js_" + std::to_string(speed) + "x_btn.png");
    }
    EXPECT_EQ(prompts(821), row.prompts821);
    // The row ended at speed 1, where a reset could not be seen. One more press raises it, so the
    // check after the end means something.
    press(acc);
    EXPECT_GT(engine::Director::getInstance()->getTimeScale(), 1.0f);
    battle->BattleEnd(false, false);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
  }
}

TEST_F(BattleHud, EndButtonBeforeTheStartLeavesWithoutAnyCommand) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  // Leaving takes the screen off its parent, yet its counters are read afterwards; the extra
  // reference keeps it alive until the release below.
  battle->retain();
  press(button("btn_end"));
  EXPECT_EQ(tips(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // The screen goes within the transition, not at the press. With no start there is nothing to
  // end, so both counters stay 0.
  frames.advance(0.5);
  EXPECT_EQ(battle->getParent(), nullptr);
  EXPECT_EQ(battle->starts, 0);
  EXPECT_EQ(battle->ends, 0);
  battle->release();
  battle = nullptr;
}

TEST_F(BattleHud, EndButtonAfterTheStartAsksThenEndsNormally) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  ASSERT_TRUE(battle->isStarted());
  // The answer to the start is waited for first, so that a pending wait does not take the taps on
  // the dialog.
  replyArrived(41);
  press(button("btn_end"));
  ASSERT_NE(tips(), nullptr);
  EXPECT_TRUE(battle->isInBattle());
  touch.tapNode(tipsWidget("ok_btn"));
  frames.step();
  // Confirming stops the fight at once, but the end step and the settlement come up to a second
  // later.
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_EQ(battle->ends, 0);
  frames.advance(1.0);
  EXPECT_EQ(battle->ends, 1);
  EXPECT_NE(childOf<WinSettlementLayer>(), nullptr);
}

TEST_F(BattleHud, ConcentratedFirePurchaseIsOfferedWhenUsedUpAndSendsCommand43) {
  connect();
  writeVip(0, 1, 0, 1);  // no concentrated fire at all
  testsupport::LogCapture log;
  // One diamond short of the price: the dialog still opens, but its ok button must not be usable.
  // At 100 the same button sends the purchase.
  IPublicData::m_nDiamond = 99;
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  EXPECT_EQ(battle->getHitNum(), 0);
  press(button("btn_hit"));
  EXPECT_EQ(battle->getSelectKind(), CBattleBaseLayer::SELECT_HIT);
  ASSERT_NE(tips(), nullptr);
  auto* ok = dynamic_cast<engine::ui::Widget*>(tipsWidget("ok_btn"));
  ASSERT_NE(ok, nullptr);
  // Either switch being off is enough to block the button.
  EXPECT_FALSE(ok->isTouchEnabled() && ok->isEnabled());
  // Text 99 of this table carries conversions the formatter refuses: the
  // description stays empty instead of reading what was never passed.
  EXPECT_TRUE(log.contains("format rejected: %s buy %n for %d"));
  // The refused dialog is removed so that tips() finds the new one after the second press.
  tips()->removeFromParent();
  frames.step();

  IPublicData::m_nDiamond = 100;
  press(button("btn_hit"));
  ASSERT_NE(tips(), nullptr);
  touch.tapNode(tipsWidget("ok_btn"));
  frames.step();
  const auto requests = sent(43);
  ASSERT_EQ(requests.size(), 1u);
  msg::buy_hit_send body;
  ASSERT_TRUE(body.ParseFromString(requests[0].body));
  EXPECT_EQ(body.uid(), kPlayer);
  EXPECT_EQ(body.session(), "s");
}

// Only the battle reads the replies of its two purchases: a dialog still up
// once the battle has gone buys nothing, with one line.
TEST_F(BattleHud, ThePurchaseDialogsOfABattleThatHasGoneSendNothing) {
  connect();
  writeVip(0, 1, 0, 1);  // no concentrated fire in hand: its purchase is offered
  skillTable();
  struct Case {
    const char* what;
    int cmd;
    std::function<void()> raise;
  };
  // The lambdas read the battle pointer when they run, so each acts on the screen opened in its
  // own turn of the loop.
  const Case cases[] = {
      {"the concentrated fire", 43, [&] { press(button("btn_hit")); }},
      {"a cool-down clear", 49,
       [&] {
         SkillDispatchItem* item = SkillDispatchItem::createItem("jn_xtu_8.png", 2, 8, 1, 1);
         ASSERT_NE(item, nullptr);
         battle->addChild(item);
         // Passes the front cool-down, then starts the normal one, which is the state in which a
         // clear is offered.
         frames.advance(2.1);
         item->startCD(false);
         battle->selectSkillEvent(item);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Enough for either purchase, so a missing command cannot be put down to too few diamonds.
    IPublicData::m_nDiamond = 1000;
    open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
    c.raise();
    // Keeps the dialog before the screen goes. It hangs in the scene and not under the battle, so
    // it outlives the removal and can still be confirmed.
    CTipsLayer* asked = tips();
    ASSERT_NE(asked, nullptr);
    battle->removeFromParent();
    battle = nullptr;
    // Starts after the removal, so the count covers what the confirmation logs in this turn.
    testsupport::LogCapture log;
    frames.advance(0.2);
    touch.tapNode(engine::ui::Helper::seekWidgetByName(asked, "ok_btn"));
    frames.step();
    // The two cases use different commands, so frames of one cannot show up in the other's result.
    EXPECT_TRUE(sent(c.cmd).empty());
    replyArrived(kMarker);  // the marker's wait would take the next taps
    EXPECT_EQ(log.count("purchase confirmed after the screen left, nothing sent"), 1u);
    if (CTipsLayer* left = tips()) left->removeFromParent();
    frames.step();
  }
}

TEST_F(BattleHud, ConcentratedFireWithNoPurchasesLeftOnlySelects) {
  writeVip(0, 1, 0, 1);
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  // Set after opening, in place of the number the screen came with; the fire itself is also at 0,
  // so the purchases left decide that no dialog appears.
  battle->setPurchasesLeft(0);
  press(button("btn_hit"));
  EXPECT_EQ(tips(), nullptr);
  EXPECT_EQ(battle->getSelectKind(), CBattleBaseLayer::SELECT_HIT);
}

TEST_F(BattleHud, SearchNextShowsInPvpOnlyAndSendsCommand40) {
  connect();
  open(plainBase().build(), BATTLE_PVP);
  CNodeButton* next = button("btn_next");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->isVisible());
  // Hides the button on the open screen without changing its battle type; the request below still
  // asks for a PVP target.
  battle->setIsReven(true);
  EXPECT_FALSE(next->isVisible());
  // The handler is reached although the button is hidden. The request goes out after the
  // transition, hence the half second.
  press(next);
  frames.advance(0.5);
  const auto requests = sent(40);
  ASSERT_EQ(requests.size(), 1u);
  msg::pick_enemy_random_send body;
  ASSERT_TRUE(body.ParseFromString(requests[0].body));
  EXPECT_EQ(body.type(), BATTLE_PVP);
}

TEST_F(BattleHud, GuideFindsBarButtonsByPanelTag) {
  open(plainBase()
           .troop(StartRecordBuilder::kTank, 1, 3)
           .boss(StartRecordBuilder::kBoss, 1, 0, kPlayer, 0)
           .build());
  EXPECT_NE(battle->getUINode(CBattleBaseLayer::kTroopPanelTag, StartRecordBuilder::kTank),
            nullptr);
  EXPECT_NE(battle->getUINode(CBattleBaseLayer::kBossPanelTag, StartRecordBuilder::kBoss), nullptr);
  // A panel tag that matches neither bar finds nothing, even for a troop that is there. An unknown
  // id likewise counts as 0 below.
  EXPECT_EQ(battle->getUINode(3, StartRecordBuilder::kTank), nullptr);
  EXPECT_EQ(battle->getTroopNum(StartRecordBuilder::kTank), 3);
  EXPECT_EQ(battle->getTroopNum(StartRecordBuilder::kBoss), 1);
  EXPECT_EQ(battle->getTroopNum(4242), 0);
}

// The HUD at each class's design size with the shipped placements: a real
// touch on the end button presses it, and the troop bar's buttons take
// theirs.
class BattleHudAtClass : public BattleHud, public ::testing::WithParamInterface<int> {
 public:
  // The scales are globals; they are saved before the body changes the resolution, and the
  // destructor puts them back for later tests.
  BattleHudAtClass() : scales{FSCALE, FSCALEFULL, FSCALE_UNIT} {
    const int cls = GetParam();
    // Class 1 gives 1920 x 1080, class 2 gives 2880 x 1620 and class 3 gives 3840 x 2160.
    const engine::Size design(1920.0f * (1 + cls) / 2, 1080.0f * (1 + cls) / 2);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    view->setFrameSize(design.width, design.height);
    view->setDesignResolutionSize(design.width, design.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
    // Class and design size are set before the placements are loaded and before a screen is
    // opened.
    RESOLUTION = cls;
    DEFAULT_RESOLUTION = design;
    EXPECT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
    m_pUIConfig = &ui;
  }
  ~BattleHudAtClass() override {
    // The screen goes while the placements in ui still exist; members are destroyed after this
    // body.
    if (battle != nullptr) battle->removeFromParent();
    battle = nullptr;
    FSCALE = scales[0];
    FSCALEFULL = scales[1];
    FSCALE_UNIT = scales[2];
  }
  const float scales[3];
  UIConfig ui;
};

TEST_P(BattleHudAtClass, ARealTouchPressesTheEndButtonAndTheTroopButtons) {
  open(plainBase()
           .troop(StartRecordBuilder::kTank, 1, 3)
           .troop(StartRecordBuilder::kAir, 1, 3)
           .build());
  ASSERT_NE(battle, nullptr);
  // Finds the selection mark of a troop entry, or null if the entry is missing or no button; both
  // are asserted before a mark is read.
  auto mark = [&](const char* name) -> engine::Node* {
    auto* entry = dynamic_cast<CNodeButton*>(battle->getTroopView()->getChildByName(name));
    return entry != nullptr ? entry->getNodeNormal()->getChildByName("select") : nullptr;
  };
  // The first entry starts selected; each tap moves the mark.
  const char* entries[] = {"dwzs_tb_1001.png", "dwzs_tb_1002.png"};
  // The second entry is tapped first because the first is already selected; in this order both
  // taps have to move the mark.
  for (int i : {1, 0}) {
    SCOPED_TRACE(entries[i]);
    ASSERT_TRUE(mark(entries[0]) && mark(entries[1]));
    touch.tapNode(battle->getTroopView()->getChildByName(entries[i]));
    EXPECT_TRUE(mark(entries[i])->isVisible());
    EXPECT_FALSE(mark(entries[1 - i])->isVisible());
  }
  // The taps on the bar must not have reached the end button, which would have raised the
  // transition.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  CNodeButton* end = button("btn_end");
  ASSERT_NE(end, nullptr);
  // Before the start the end button leaves through the transition.
  touch.tapNode(end);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DesignSizes, BattleHudAtClass, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace battlescreens
