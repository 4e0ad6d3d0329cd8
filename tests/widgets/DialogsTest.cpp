// The tips dialog, the rising prompt and the script events, driven through
// real touches, frames, the fake clock and a real Lua state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTestBase.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/ui/Button.h"
#include "engine/scene/Label.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "progression/VIPLayer.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LuaFunc.h"

namespace {

using engine::ui::Helper;

// Drives the tips dialog, the rising prompt and the script events from outside and checks what a
// player or a script would notice. Dialog tests set the diamond count, create a dialog on the
// running scene, tap its widgets by name and step frames, since a dialog leaves the scene only in
// a later frame. Prompt tests move the fake clock across the 1500 ms window between two prompts.
// Script tests install a Lua engine, raise events through LuaFunc and read the script's globals
// back. Diamonds, resolution class, sprite frame cache and script engine are shared state, so
// tests set or restore what they need.
class TipsDialogTest : public widgetstest::WidgetsTest {
 protected:
  engine::Node* widget(CTipsLayer* tips, const char* name) {
    return Helper::seekWidgetByName(tips, name);
  }
  // The name must belong to a Text widget, as the result of the cast is used directly.
  std::string text(CTipsLayer* tips, const char* name) {
    return dynamic_cast<engine::ui::Text*>(widget(tips, name))->getString();
  }
};

// The boundary of the diamond check: 50 owned against a cost of 50 is enough, so the action runs
// and no recharge dialog follows.
TEST_F(TipsDialogTest, DiamondsEqualToTheCostRunTheAction) {
  IPublicData::m_nDiamond = 50;
  CTipsLayer* tips = CTipsLayer::create();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getParent(), scene);
  EXPECT_EQ(tips->getTag(), LAYER_TAG_TIPS);
  EXPECT_EQ(tips->getLocalZOrder(), LAYER_TAG_TIPS);
  int ran = 0;
  tips->setCallFunc([&] { ++ran; });
  tips->setCost(50, RES_DIAMOND);
  EXPECT_EQ(text(tips, "cost_lab"), "50");
  // The price takes the place of the caption on the OK button, so setting a cost hides txt_lab.
  EXPECT_FALSE(widget(tips, "txt_lab")->isVisible());
  // The dialog is looked at again after the scene has dropped it, so the test holds a reference
  // until then.
  tips->retain();
  touch.tapNode(widget(tips, "ok_btn"));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(tips->getParent(), scene);  // gone at the next action step, not in the handler
  frames.step();
  EXPECT_EQ(tips->getParent(), nullptr);
  tips->release();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
}

// The other side of the boundary: with 49 against 50 the action must not run, and OK leads to a
// second dialog that offers to recharge.
TEST_F(TipsDialogTest, OneDiamondShortOpensTheRechargeDialogInstead) {
  IPublicData::m_nDiamond = 49;
  CTipsLayer* tips = CTipsLayer::create();
  int ran = 0;
  tips->setCallFunc([&] { ++ran; });
  tips->setCost(50, RES_DIAMOND);
  touch.tapNode(widget(tips, "ok_btn"));
  EXPECT_EQ(ran, 0);
  // Both dialogs carry the same tag, so the first has to leave the scene before a lookup by tag
  // can be relied on to give the second.
  frames.step();
  auto* recharge = dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(recharge, nullptr);
  // Guards against finding the old dialog again, which would make the text checks below speak
  // about the wrong one.
  ASSERT_NE(recharge, tips);
  EXPECT_EQ(text(recharge, "desc_lab"), "Not enough diamonds");
  EXPECT_EQ(text(recharge, "txt_lab"), "Recharge");
  // OK in the recharge dialog leads on to the VIP screen. After two frames that screen must be
  // there and no dialog may be left.
  touch.tapNode(widget(recharge, "ok_btn"));
  frames.step();
  frames.step();
  EXPECT_NE(scene->getChildByName("VIPLayer"), nullptr);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
}

// Type 0 stands for a dialog on which setCost was not called. With a gold cost of 500 and no
// diamonds the action still runs, so the dialog compares the cost with the player's stock only
// when it is in diamonds.
TEST_F(TipsDialogTest, NoDiamondCheckWithoutADiamondCost) {
  IPublicData::m_nDiamond = 0;
  for (int type : {0, static_cast<int>(RES_GOLD)}) {
    SCOPED_TRACE(type);
    CTipsLayer* tips = CTipsLayer::create();
    int ran = 0;
    tips->setCallFunc([&] { ++ran; });
    if (type != 0) tips->setCost(500, type);
    touch.tapNode(widget(tips, "ok_btn"));
    EXPECT_EQ(ran, 1);
    // Lets the dialog of this round go before the next round creates one with the same tag.
    frames.step();
  }
}

// The three ways out are kept apart: close runs neither function, cancel runs only its own, and
// each takes the dialog off the scene.
TEST_F(TipsDialogTest, ButtonsCloseAndCancel) {
  CTipsLayer* tips = CTipsLayer::create();
  EXPECT_FALSE(widget(tips, "go_on_battle")->isVisible());  // one-button mode at start
  EXPECT_EQ(dynamic_cast<engine::ui::Button*>(widget(tips, "go_on_battle"))->getTitleText(),
            "Cancel");
  int ok = 0, cancel = 0;
  tips->setCallFunc([&] { ++ok; });
  // Giving a cancel function is enough to show the second button; setTwoBtnType is not needed for
  // that.
  tips->setCancelFunc([&] { ++cancel; });
  EXPECT_TRUE(widget(tips, "go_on_battle")->isVisible());
  touch.tapNode(widget(tips, "close_btn"));
  frames.step();
  // Neither counter can go below zero, so a sum of 0 means that both are 0.
  EXPECT_EQ(ok + cancel, 0);  // the close button runs nothing
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);

  // A new dialog is needed, since the first one has left the scene. The counters go on from 0.
  tips = CTipsLayer::create();
  tips->setCallFunc([&] { ++ok; });
  tips->setCancelFunc([&] { ++cancel; });
  touch.tapNode(widget(tips, "go_on_battle"));
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(ok, 0);
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
}

// The two disable calls differ: OK stays visible but ignores taps, while the close button is
// hidden.
TEST_F(TipsDialogTest, DisabledButtonsAndCaptions) {
  CTipsLayer* tips = CTipsLayer::create();
  int ok = 0;
  tips->setCallFunc([&] { ++ok; });
  tips->setOKBtnDisable();
  tips->setCloseBtnDisable();
  EXPECT_TRUE(widget(tips, "ok_btn")->isVisible());
  EXPECT_FALSE(widget(tips, "close_btn")->isVisible());
  touch.tapNode(widget(tips, "ok_btn"));
  frames.step();
  EXPECT_EQ(ok, 0);
  // A tap on the disabled OK must not close the dialog either, so it is still on the scene a frame
  // later.
  EXPECT_EQ(tips->getParent(), scene);
  tips->setCost(7, RES_DIAMOND);
  // Price and caption share one place and the later call wins: setBtnName brings the caption back,
  // and the next setCost hides it again.
  tips->setBtnName("Buy");  // the caption again over the price
  EXPECT_TRUE(widget(tips, "txt_lab")->isVisible());
  tips->setCost(8, RES_DIAMOND);
  EXPECT_FALSE(widget(tips, "txt_lab")->isVisible());
  EXPECT_EQ(tips->getUINode(4, 0), widget(tips, "ok_btn"));
  // An unknown number gives null, so callers have to check the result.
  EXPECT_EQ(tips->getUINode(99, 0), nullptr);
  tips->setColorLayerVisible(false);
  EXPECT_FALSE(tips->getChildByName("bgLayer")->isVisible());
}

TEST_F(TipsDialogTest, TwoButtonModeAndSizesFollowTheResolutionClass) {
  // Class 0 as the fixtures stand, then the sample configuration's class 2
  // (design 1280 x 720, its UI scale s above 1): the layout (640 x 400,
  // insets 40) grows by s in the high class.
  struct Row {
    bool sampleClass;
    engine::Vec2 okAt;  // the class's "commite_btn" offset
  };
  // The class 0 row must come first, because nothing in the loop switches back from the sample
  // class.
  const Row rows[] = {{false, engine::Vec2(480, 70)}, {true, engine::Vec2(720, 105)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sampleClass ? "class 2" : "class 0");
    if (r.sampleClass) useSampleClass();
    // Read only after useSampleClass, which sets the class this scale belongs to. For class 0 the
    // factor is taken as 1 without looking at FSCALE.
    const float s = r.sampleClass ? FSCALE : 1.0f;
    if (r.sampleClass) EXPECT_GT(s, 1.0f);
    CTipsLayer* tips = CTipsLayer::create();
    ASSERT_NE(tips, nullptr);
    auto* root = dynamic_cast<engine::ui::Widget*>(widget(tips, "TipLayer"));
    ASSERT_NE(root, nullptr);
    // The size itself grows with s while the root's scale stays at 1 in the sample class, so the
    // enlargement is not applied twice.
    EXPECT_EQ(root->getContentSize(), engine::Size(640 * s, 400 * s));
    auto* bg = dynamic_cast<engine::ui::ImageView*>(widget(tips, "bg"));
    ASSERT_NE(bg, nullptr);
    // The insets have to grow with the layout, or the stretched borders of the picture would no
    // longer fit its size.
    EXPECT_EQ(bg->getCapInsets(), engine::Rect(40 * s, 40 * s, 40 * s, 40 * s));
    if (r.sampleClass) EXPECT_FLOAT_EQ(root->getScale(), 1.0f);  // 720 visible / 720 design

    // setTwoBtnType alone: the cancel button shows, OK moves to the class's
    // place and takes the two-button picture; no action is needed for it.
    auto* ok = dynamic_cast<engine::ui::Button*>(widget(tips, "ok_btn"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(widget(tips, "go_on_battle")->isVisible());
    tips->setTwoBtnType();
    EXPECT_TRUE(widget(tips, "go_on_battle")->isVisible());
    // The offset comes from the class's own row and is compared as it stands, without a further
    // multiplication by s.
    EXPECT_EQ(ok->getPosition(), r.okAt);
    EXPECT_EQ(ok->getNormalTextureName(), "tyan_hs_hb_btn.png");
    // Changing the picture must cover all three states, or the button would show a different look
    // when pressed or disabled.
    EXPECT_TRUE(ok->isPressedTextureLoaded());
    EXPECT_TRUE(ok->isDisabledTextureLoaded());
    // Both buttons answer at their places: cancel runs nothing but closes.
    touch.tapNode(widget(tips, "go_on_battle"));
    frames.step();
    EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
  }
  // A class without a "commite_btn" row puts OK at (0, 0).
  RESOLUTION = 1;
  CTipsLayer* tips = CTipsLayer::create();
  ASSERT_NE(tips, nullptr);
  tips->setTwoBtnType();
  // The missing row is no error: the dialog is still made and the button still moves, only to the
  // origin.
  EXPECT_EQ(widget(tips, "ok_btn")->getPosition(), engine::Vec2(0, 0));
}

// The dialog has to stop touches over the whole screen, on the shade as well as on a label or a
// button.
TEST_F(TipsDialogTest, TouchesNeverReachTheScreensBelow) {
  auto* below = engine::Layer::create();
  // Order 10 puts the layer on the scene below the dialog, whose order is LAYER_TAG_TIPS.
  scene->addChild(below, 10);
  int reached = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++reached;
    return true;
  };
  below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
  touch.tap({5, 5});
  // A control before the dialog exists: it proves that the listener hears this very point, so the
  // unchanged count below means something.
  EXPECT_EQ(reached, 1);
  CTipsLayer* tips = CTipsLayer::create();
  touch.tap({5, 5});  // the dark shade
  touch.tapNode(widget(tips, "desc_lab"));
  // The OK button comes last, because pressing it sends the dialog away.
  touch.tapNode(widget(tips, "ok_btn"));
  EXPECT_EQ(reached, 1);
}

// The dialog may be open twice under one tag. The lookup has to return the one the player sees on
// top, here the second.
TEST_F(TipsDialogTest, LookupByTheSharedTagFindsTheTopmost) {
  CTipsLayer* first = CTipsLayer::create();
  CTipsLayer* second = CTipsLayer::create();
  ASSERT_NE(first, second);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TIPS), second);
}

TEST_F(TipsDialogTest, ALayoutWithoutAWidgetFailsInit) {
  // The broken folder is put in front of the other search paths, so its layout is found before the
  // complete one.
  engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/widgets/broken", true);
  testsupport::LogCapture log;
  EXPECT_EQ(CTipsLayer::create(), nullptr);
  EXPECT_TRUE(log.contains("CTipsLayer::init missing widget ok_btn"));
  // A failed init must not leave a half-built dialog on the scene, where a lookup by tag would
  // find it.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
}

// ---- rising prompt -------------------------------------------------------------

class PromptTest : public widgetstest::WidgetsTest {};

// The window is 1500 ms from the last prompt that showed, and its end is inclusive: refused at
// 1499, shown at 1500.
TEST_F(PromptTest, RateLimitOnTheMonotonicClock) {
  CPromptMsg* first = CPromptMsg::createMsg(3);
  ASSERT_NE(first, nullptr);  // the first after start always shows
  EXPECT_EQ(first->getParent(), scene);
  EXPECT_EQ(first->getLocalZOrder(), LAYER_TAG_PROMPT_Z);
  env.clock().advanceMs(1499);
  // A refused prompt is reported as null, so callers may not use the result unchecked. Had this
  // attempt restarted the window, the next one, 1 ms later, would be refused too.
  EXPECT_EQ(CPromptMsg::createMsg(8), nullptr);
  env.clock().advanceMs(1);  // 1500 after the first: the drop did not move the window
  CPromptMsg* third = CPromptMsg::createMsg("text");
  ASSERT_NE(third, nullptr);
  // A wall clock set back an hour changes nothing.
  env.clock().setWallSeconds(1000);
  // This clock takes seconds, so 1.5 is exactly the window. If the limit used wall time, the
  // change above would upset the difference.
  env.clock().advanceMonotonic(1.5);
  EXPECT_NE(CPromptMsg::createMsg(10), nullptr);
}

// Only a prompt that was really shown may start the window. Otherwise a missing picture would
// silence the messages after it for 1500 ms.
TEST_F(PromptTest, APromptThatDoesNotShowStartsNoWindow) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  // The destructor restores the cache on every way out of the test, including the early return of
  // a failed ASSERT.
  struct Permissive {
    engine::SpriteFrameCache* cache;
    ~Permissive() { cache->setPermissive(true); }
  } restore{cache};
  // A strict cache is needed here so that a picture that was not registered counts as missing.
  cache->setPermissive(false);
  // Picture 8 is the only one this test registers, so 8 can show while 3 cannot.
  cache->addSpriteFrame(engine::SpriteFrame::create("pzts.png", engine::Rect(0, 0, 8, 8)),
                        "pzts_8.png");
  testsupport::LogCapture log;
  EXPECT_EQ(CPromptMsg::createMsg(3), nullptr);  // no picture 3
  EXPECT_EQ(log.count("CPromptMsg: no picture pzts_3.png"), 1u);
  CPromptMsg* shown = CPromptMsg::createMsg(8);  // at once: the missing one silenced nothing
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getParent(), scene);
  // Once one has shown, a missing picture inside or after the window moves
  // nothing: 1,500 ms after the shown one the next shows.
  env.clock().advanceMs(1000);
  EXPECT_EQ(CPromptMsg::createMsg(3), nullptr);
  // 1000 + 499 = 1499 ms after the shown prompt, still inside the window. The last millisecond
  // below reaches 1500, which proves that the failed attempt at 1000 did not restart it.
  env.clock().advanceMs(499);
  EXPECT_EQ(CPromptMsg::createMsg(8), nullptr);
  env.clock().advanceMs(1);
  EXPECT_NE(CPromptMsg::createMsg(8), nullptr);
  // The cache outlives the test, so the frame registered above is taken out again.
  cache->removeSpriteFrameByName("pzts_8.png");
}

// The two kinds of prompt grow differently: text multiplies its font size by FSCALE, while a
// picture is scaled by the visible height over the design height.
TEST_F(PromptTest, TextSizeAndPictureScaleFollowTheResolutionClass) {
  CPromptMsg* low = CPromptMsg::createMsg("low");
  ASSERT_NE(low, nullptr);
  EXPECT_FLOAT_EQ(dynamic_cast<engine::Label*>(low->getChildren().at(0))->getSystemFontSize(), 45);
  useSampleClass();
  // Steps over the window, as the second prompt would otherwise be refused and give null.
  env.clock().advanceMs(1500);
  CPromptMsg* high = CPromptMsg::createMsg("high");
  ASSERT_NE(high, nullptr);
  EXPECT_GT(FSCALE, 1.0f);
  EXPECT_FLOAT_EQ(dynamic_cast<engine::Label*>(high->getChildren().at(0))->getSystemFontSize(),
                  45 * FSCALE);
  env.clock().advanceMs(1500);
  CPromptMsg* picture = CPromptMsg::createMsg(10);
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->getChildren().at(0)->getScale(), 1.0f);  // 720 visible / 720 design
}

// The prompt is still on the scene after 1.0 s and gone after 2.1 s. By then its picture has risen
// 25 points and faded out completely.
TEST_F(PromptTest, RisesFadesAndRemovesItself) {
  CPromptMsg* prompt = CPromptMsg::createMsg(45);
  ASSERT_NE(prompt, nullptr);
  // Keeps the prompt, and with it the picture, alive after it has removed itself, because both are
  // read at the end.
  prompt->retain();
  ASSERT_EQ(prompt->getChildrenCount(), 1u);
  engine::Node* picture = prompt->getChildren().at(0);
  const engine::Vec2 start = picture->getPosition();
  // The middle of the 1280 x 720 screen.
  EXPECT_EQ(start, engine::Vec2(640, 360));
  frames.advance(1.0);
  EXPECT_EQ(prompt->getParent(), scene);
  frames.advance(1.1);
  EXPECT_EQ(prompt->getParent(), nullptr);
  EXPECT_FLOAT_EQ(picture->getPositionY(), start.y + 25);
  EXPECT_EQ(picture->getOpacity(), 0);
  prompt->release();
}

// ---- script events -----------------------------------------------------------------

class ScriptEventsTest : public widgetstest::WidgetsTest {
 protected:
  // The engine manager is a singleton, so a script left in it would hear the events of later
  // tests. NoOpWithoutAScript also requires that none is set.
  void TearDown() override {
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    WidgetsTest::TearDown();
  }
};

// All 21 events in their order; an event with an argument is given its
// place in the list (1-based).
void raiseEveryEvent() {
  // The order of these calls matters: EveryEventReachesAScriptThatDefinesIt compares it with its
  // own lists of names and values, so a new event has to be added there at the same place.
  LuaFunc::callLuaInitBattle();
  LuaFunc::callLuaInitTask(2);
  LuaFunc::callEntityDead(3);
  LuaFunc::callEntityBuildStart(4);
  LuaFunc::callEntityBuildOK(5);
  LuaFunc::callEntityGotoOver(6);
  LuaFunc::callTalkOver(7);
  LuaFunc::callAniEnd(8);
  LuaFunc::callGuideTouch(9);
  LuaFunc::callEntityCreate(10);
  LuaFunc::callLayerOpen(11);
  LuaFunc::callLayerClose(12);
  LuaFunc::callEntityBuildCancel(13);
  LuaFunc::callBuildMenuOpen(14);
  LuaFunc::callBuildMenuRemove();
  LuaFunc::callTroopTrainningChange();
  LuaFunc::callTroopTrainOver(17);
  LuaFunc::callResTransOver();
  LuaFunc::callSkillOK(19);
  LuaFunc::callSkillOver(20);
  // The exception to the numbering: this is the twenty-first event but passes 26, and the expected
  // values end with the same number.
  LuaFunc::callCheckLv(26);
}

// Raising events without a script must neither create an engine, nor log, nor queue anything for
// later.
TEST_F(ScriptEventsTest, NoOpWithoutAScript) {
  engine::ScriptEngineManager* scripts = engine::ScriptEngineManager::getInstance();
  ASSERT_EQ(scripts->getScriptEngine(), nullptr);
  testsupport::LogCapture log;
  raiseEveryEvent();
  EXPECT_EQ(scripts->getScriptEngine(), nullptr) << "no engine is made for an event";
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  // Nothing was kept for a script loaded later.
  engine::LuaEngine* lua = engine::LuaEngine::create();
  scripts->setScriptEngine(lua);
  ASSERT_EQ(lua->executeString("told = 0\n"
                               "function callLuaInitBattle() told = told + 1 end\n"
                               "function callLayerOpen() told = told + 1 end"),
            0);
  lua_State* L = lua->getLuaState();
  lua_getglobal(L, "told");
  // Both functions count into the same variable, so 0 means that neither of the two earlier events
  // was replayed.
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_settop(L, 0);
  LuaFunc::callLayerOpen(1026);
  lua_getglobal(L, "told");
  EXPECT_EQ(lua_tointeger(L, -1), 1) << "the script hears the events raised from now on";
  lua_settop(L, 0);
}

// Each generated function appends its own name and argument to one list, so a single string shows
// order, names and values together. An event without an argument arrives as nil, giving entries
// such as callLuaInitBattle=nil,callLuaInitTask=2.
TEST_F(ScriptEventsTest, EveryEventReachesAScriptThatDefinesIt) {
  engine::LuaEngine* lua = engine::LuaEngine::create();
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
  const std::vector<std::string> names = {"callLuaInitBattle",
                                          "callLuaInitTask",
                                          "callEntityDead",
                                          "callEntityBuildStart",
                                          "callEntityBuildOK",
                                          "callEntityGotoOver",
                                          "callTalkOver",
                                          "callAniEnd",
                                          "callGuideTouch",
                                          "callEntityCreate",
                                          "callLayerOpen",
                                          "callLayerClose",
                                          "callEntityBuildCancel",
                                          "callBuildMenuOpen",
                                          "callBuildMenuRemove",
                                          "callTroopTrainningChange",
                                          "callTroopTrainOver",
                                          "callResTransOver",
                                          "callSkillOK",
                                          "callSkillOver",
                                          "callCheckLv"};
  std::string script = "seen = {}\n";
  for (const std::string& n : names)
    script += "function " + n + "(v) seen[#seen + 1] = '" + n + "=' .. tostring(v) end\n";
  ASSERT_EQ(lua->executeString(script), 0);

  lua_State* L = lua->getLuaState();
  raiseEveryEvent();
  // Twenty-one calls must leave nothing on the Lua stack, since a leftover from each would pile up
  // over a game.
  EXPECT_EQ(lua_gettop(L), 0);

  ASSERT_EQ(lua->executeString("result = table.concat(seen, ',')"), 0);
  lua_getglobal(L, "result");
  // Copied before the stack is cleared, as the characters belong to Lua.
  std::string result = lua_tostring(L, -1);
  lua_settop(L, 0);
  std::string expected;
  const std::vector<std::string> values = {"nil", "2",   "3",  "4",   "5",  "6",  "7",
                                           "8",   "9",   "10", "11",  "12", "13", "14",
                                           "nil", "nil", "17", "nil", "19", "20", "26"};
  // The comma goes before every entry except the first, as table.concat does it.
  for (size_t i = 0; i < names.size(); ++i) expected += (i ? "," : "") + names[i] + "=" + values[i];
  EXPECT_EQ(result, expected);
}

// A script may leave events out, hold another value under the name or fail inside the function.
// The first two are passed over silently, and the third is logged once without stopping later
// events.
TEST_F(ScriptEventsTest, UndefinedOrErroringEventsAreHarmless) {
  engine::LuaEngine* lua = engine::LuaEngine::create();
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
  ASSERT_EQ(lua->executeString("callSkillOK = 5\n"
                               "function callTalkOver(id) error('talk ' .. id) end\n"
                               "function callLuaInitTask(p) progress = p end"),
            0);
  lua_State* L = lua->getLuaState();
  lua_pushinteger(L, 99);  // a caller's value below: left where it was
  testsupport::LogCapture log;
  LuaFunc::callEntityDead(1);  // not defined
  LuaFunc::callSkillOK(2);     // not a function
  EXPECT_EQ(log.count("[LUA ERROR]"), 0u);
  LuaFunc::callTalkOver(3);
  EXPECT_EQ(log.count("[LUA ERROR]"), 1u);
  EXPECT_EQ(log.count("talk 3"), 1u);
  // Raised after the error on purpose: the engine must still deliver events and their arguments.
  LuaFunc::callLuaInitTask(40);
  // One value on the stack, the 99 from above, shows that the skipped, failed and successful calls
  // all cleaned up after themselves.
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tointeger(L, 1), 99);
  lua_getglobal(L, "progress");
  EXPECT_EQ(lua_tointeger(L, -1), 40);
  lua_settop(L, 0);
}

// Raises an event in the middle of a native call. Returning 1 hands the topmost stack value to the
// script, so anything the event left there would be returned in place of 41.
int nativeCreateUnit(lua_State* L) {
  lua_pushinteger(L, 41);  // a value of the native call's own on the stack
  LuaFunc::callEntityCreate(7);
  return 1;
}

TEST_F(ScriptEventsTest, AnEventRaisedDuringAScriptCallDisturbsNothing) {
  engine::LuaEngine* lua = engine::LuaEngine::create();
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
  lua->registerFunction("createCombatUnit", &nativeCreateUnit);
  ASSERT_EQ(lua->executeString("function callEntityCreate(id) created = id end\n"
                               "function run() result = createCombatUnit() end\n"
                               "run()"),
            0);
  lua_State* L = lua->getLuaState();
  lua_getglobal(L, "created");
  lua_getglobal(L, "result");
  // The globals were pushed in the order created, result, so -2 is the event's argument and -1 the
  // value the native call returned.
  EXPECT_EQ(lua_tointeger(L, -2), 7);
  EXPECT_EQ(lua_tointeger(L, -1), 41);
  lua_settop(L, 0);
}

// The dialog itself raises both events, once each and in this order, with the same number 1026, so
// a script can match a closing to its opening.
TEST_F(ScriptEventsTest, DialogReportsItsOpeningAndClosing) {
  engine::LuaEngine* lua = engine::LuaEngine::create();
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
  ASSERT_EQ(lua->executeString("log = ''\n"
                               "function callLayerOpen(t) log = log .. 'open' .. t .. ' ' end\n"
                               "function callLayerClose(t) log = log .. 'close' .. t end"),
            0);
  CTipsLayer* tips = CTipsLayer::create();
  touch.tapNode(Helper::seekWidgetByName(tips, "close_btn"));
  // The closing event belongs to the dialog's removal, which needs a frame after the tap.
  frames.step();
  frames.step();
  lua_State* L = lua->getLuaState();
  lua_getglobal(L, "log");
  EXPECT_STREQ(lua_tostring(L, -1), "open1026 close1026");
  lua_settop(L, 0);
}

}  // namespace
