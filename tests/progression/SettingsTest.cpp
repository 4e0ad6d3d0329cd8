// The stored settings against a real store file, and the settings screen
// driven by touches, with its requests read back as the server got them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ProgressionKit.h"
#include "engine/scene/Label.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "widgets/CTipsLayer.h"

namespace {

using progressionkit::ProgressionTest;

// Exercises the stored settings and the settings screen through three channels: the values in the
// key store, the calls recorded by the audio backend and the platform host, and the frames the
// server received. A test puts the store and SetLayer::m_gameSettings into a known state, then
// loads or saves directly, or opens the screen and drives it by touches or method calls. The
// store, the settings object and the IPublicData values are static and shared by the tests, so a
// test that depends on one sets or deletes it first.
const char* const kKeys[] = {"_flag", "_BGMSoundVolume", "_effectSoundVolume", "_mapSceneID",
                             "_openPush"};

class SettingsTest : public ProgressionTest {
 protected:
  static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
  static bool stored(const char* key) {
    return store()->getIntegerForKey(key, -7) != -7 || store()->getBoolForKey(key, true) !=
                                                           store()->getBoolForKey(key, false);
  }
  // ASSERT_NE can return only from a void function, so a failed creation is merely recorded here
  // and the null is handed back; stopping is left to the caller.
  SetLayer* open() {
    SetLayer* layer = SetLayer::create();
    EXPECT_NE(layer, nullptr);
    return layer;
  }
  // Looks among the content node's direct children at each call. Tabs and the exit and user
  // buttons hang on the content's parent instead, and close_btn on the layer itself.
  engine::Node* in(SetLayer* layer, const char* name) { return layer->getContent()->getChildByName(name); }
  // Press and release are separate so that a test can look at the state between them. A null node
  // fails the assertion and leaves this helper, not the calling test.
  void press(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    touch.began(0, testsupport::TouchInjector::worldCenterOf(node));
  }
  void release(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    touch.ended(0, testsupport::TouchInjector::worldCenterOf(node));
  }
  void tapIn(engine::Node* node) {
    press(node);
    release(node);
  }
};

TEST_F(SettingsTest, StartConfigReadsTheOtherKeysOnlyOnceTheSettingsWereSaved) {
  struct Case {
    int flag;  // -1 absent, 0 false, 1 true
    // Whether the four keys beside _flag are stored. Their stored values (false, false, 3, false)
    // are the opposite of the unsaved defaults, so reading them by mistake would show.
    bool others;
    bool music, effects, push;
    int scene;
  };
  // With the flag absent or false the result is the defaults, even where the other keys exist.
  // With the flag true the keys count, and a missing one reads as false or 0: flag 1 without
  // others gives music, effects and push off and scene 0.
  const Case cases[] = {
      {-1, false, true, true, true, 0}, {-1, true, true, true, true, 0},
      {0, false, true, true, true, 0},  {0, true, true, true, true, 0},
      {1, false, false, false, false, 0}, {1, true, false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.flag) + " others " + std::to_string(c.others));
    // Every case starts from an empty set of keys, otherwise the values stored by one case would
    // be read in the next.
    for (const char* key : kKeys) store()->deleteValueForKey(key);
    *SetLayer::m_gameSettings = GameSettings(false, 0, true, true, true);
    // For -1 nothing is written, which keeps an absent flag apart from a stored false.
    if (c.flag >= 0) store()->setBoolForKey("_flag", c.flag == 1);
    if (c.others) {
      store()->setBoolForKey("_BGMSoundVolume", false);
      store()->setBoolForKey("_effectSoundVolume", false);
      store()->setIntegerForKey("_mapSceneID", 3);
      store()->setBoolForKey("_openPush", false);
    }
    // Drops the calls of the previous case, so the counts below belong to this load alone.
    audio()->clear();
    SetLayer::startConfig();
    const GameSettings& s = *SetLayer::m_gameSettings;
    EXPECT_EQ(s.m_bBGMSoundVolume, c.music);
    EXPECT_EQ(s.m_bEffectSoundVolume, c.effects);
    EXPECT_EQ(s.m_bOpenPush, c.push);
    EXPECT_EQ(s.m_nMapSceneID, c.scene);
    EXPECT_EQ(s.m_bFlag, c.flag == 1);
    // Loading applies the values at once, with exactly one call per channel: music on gives 0
    // pauses and 1 resume, music off gives 1 and 0.
    EXPECT_EQ(audioCalls("pauseBackgroundMusic"), c.music ? 0u : 1u);
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), c.music ? 1u : 0u);
    EXPECT_EQ(audioCalls("pauseAllEffects"), c.effects ? 0u : 1u);
    EXPECT_EQ(audioCalls("resumeAllEffects"), c.effects ? 1u : 0u);
    // Start-up hands the push value to nobody.
    EXPECT_TRUE(host.calls.empty());
  }
}

TEST_F(SettingsTest, ASaveWritesAllFiveKeysThatANewStoreOnTheFileLoads) {
  for (const char* key : kKeys) store()->deleteValueForKey(key);
  *SetLayer::m_gameSettings = GameSettings(false, 2, false, true, false);
  // The object's own flag is false here, yet the load below finds it true: saving raises it.
  // Without that, the load would ignore the other four keys.
  SetLayer::m_gameSettings->saveSettings();
  // Drops the store held in memory, so the values below have to come back from the file.
  engine::UserDefault::destroyInstance();
  *SetLayer::m_gameSettings = GameSettings(false, 0, true, false, true);
  // The object was just filled with the opposite of each saved value, so a load that changed
  // nothing would fail the checks.
  SetLayer::startConfig();
  const GameSettings& s = *SetLayer::m_gameSettings;
  EXPECT_TRUE(s.m_bFlag);
  EXPECT_FALSE(s.m_bBGMSoundVolume);
  EXPECT_TRUE(s.m_bEffectSoundVolume);
  EXPECT_EQ(s.m_nMapSceneID, 2);
  EXPECT_FALSE(s.m_bOpenPush);
  for (const char* key : kKeys) EXPECT_TRUE(stored(key)) << key;
}

TEST_F(SettingsTest, WithoutTheSettingsObjectTheGettersAnswerTheDefaults) {
  // Copied by value before the object is deleted, and put back at the end, because other tests
  // dereference the static pointer without a check.
  GameSettings kept = *SetLayer::m_gameSettings;
  SetLayer::deleteGameSettings();
  EXPECT_EQ(SetLayer::m_gameSettings, nullptr);
  EXPECT_TRUE(SetLayer::getBGMVolume());
  EXPECT_TRUE(SetLayer::getEffectVolume());
  // No expectation follows; the point is that the call returns although the pointer is null.
  SetLayer::startConfig();
  SetLayer::m_gameSettings = new GameSettings(kept);
}

TEST_F(SettingsTest, OpensOnTheSoundViewAndSwitchesMusicOffOnTheTouchsStart) {
  for (const char* key : kKeys) store()->deleteValueForKey(key);
  SetLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(SetLayer::getSetLayer(), layer);
  EXPECT_EQ(layer->getCurType(), SetLayer::SET_TYPE_SOUND);
  // The button of the current state is drawn normally and the opposite one grey, so music on means
  // bgmoff_btn is grey.
  EXPECT_FALSE(grey(in(layer, "bgmon_btn")));
  EXPECT_TRUE(grey(in(layer, "bgmoff_btn")));
  audio()->clear();
  // Only the touch's start is sent. The checks up to the release therefore prove that the switch,
  // its audio call and its save do not wait for the finger to lift.
  press(in(layer, "bgmoff_btn"));
  EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 1u);
  EXPECT_TRUE(grey(in(layer, "bgmon_btn")));
  EXPECT_FALSE(grey(in(layer, "bgmoff_btn")));
  EXPECT_FALSE(SetLayer::getBGMVolume());
  for (const char* key : kKeys) EXPECT_TRUE(stored(key)) << key;
  // The default passed is true, so false can only come from a stored value.
  EXPECT_FALSE(store()->getBoolForKey("_BGMSoundVolume", true));
  release(in(layer, "bgmoff_btn"));
  // The same switch again repeats its audio call and save.
  tapIn(in(layer, "bgmoff_btn"));
  // Counted since the clear above: one from the press, one from the second tap, none from the
  // release between them.
  EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 2u);
  // Tapping the shown tab rebuilds nothing.
  engine::Node* before = in(layer, "bgmon_btn");
  tapIn(layer->getContent()->getParent()->getChildByName("sound_btn"));
  EXPECT_EQ(in(layer, "bgmon_btn"), before);
  // A reopened screen shows music off.
  tapIn(layer->getChildByName("close_btn"));
  // The static pointer is checked after a frame has run, once the close has taken effect.
  frames.step();
  EXPECT_EQ(SetLayer::getSetLayer(), nullptr);
  layer = open();
  EXPECT_TRUE(grey(in(layer, "bgmon_btn")));
}

TEST_F(SettingsTest, ThePushSwitchCallsThePlatformOnlyFromTheGameView) {
  SetLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  // Called while the sound view is shown, this reaches neither the platform nor the setting, which
  // is still true below.
  layer->setopenPush(false);
  EXPECT_TRUE(host.calls.empty());
  tapIn(layer->getContent()->getParent()->getChildByName("game_btn"));
  ASSERT_EQ(layer->getCurType(), SetLayer::SET_TYPE_GAME);
  EXPECT_TRUE(SetLayer::m_gameSettings->m_bOpenPush);
  tapIn(in(layer, "push_off_btn"));
  EXPECT_EQ(host.calls, std::vector<std::string>{"doPushEnable(0)"});
  EXPECT_TRUE(grey(in(layer, "push_on_btn")));
  EXPECT_FALSE(store()->getBoolForKey("_openPush", true));
  // Music switches act only in the sound view.
  audio()->clear();
  // The reverse case: the game view is showing, so the music setter has no effect on the audio.
  layer->setBGMVolume(false);
  EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 0u);
  EXPECT_FALSE(grey(in(layer, "hight_btn")));
  EXPECT_FALSE(in(layer, "low_btn")->isVisible());
}

TEST_F(SettingsTest, TheSceneListHoldsOneEntryPerNamedSceneAndOpensOver02s) {
  IPublicData::m_nMapIndex = 0;
  SetLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  layer->switchState(SetLayer::SET_TYPE_GAME);
  engine::Node* list = in(layer, "map_bg");
  ASSERT_NE(list, nullptr);
  std::vector<int> entries;
  // The list also may hold other children, so entries are picked by name; their tags are the scene
  // numbers, compared in child order.
  for (engine::Node* child : list->getChildren())
    if (child->getName() == "mapid_btn") entries.push_back(child->getTag());
  EXPECT_EQ(entries, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list->getScaleY(), 0.f);
  auto* button = dynamic_cast<engine::ui::Button*>(in(layer, "sence_btn"));
  ASSERT_NE(button, nullptr);
  tapIn(button);
  // The button refuses touches while the list unfolds. The 0.25 seconds below outlast the 0.2
  // second opening, after which the scale is exactly 1 and touches work again.
  EXPECT_FALSE(button->isTouchEnabled());
  frames.advance(0.25);
  EXPECT_EQ(list->getScaleY(), 1.f);
  EXPECT_TRUE(button->isTouchEnabled());
  EXPECT_EQ(button->getTag(), 0);

  // The server's map index at the top of the range names no scene.
  layer->removeFromParent();
  // The largest int: adding even one to it would overflow, so the lookup has to reject it first.
  // The label still exists, with an empty text.
  IPublicData::m_nMapIndex = INT_MAX;
  layer = open();
  ASSERT_NE(layer, nullptr);
  layer->switchState(SetLayer::SET_TYPE_GAME);
  auto* name = dynamic_cast<engine::Label*>(in(layer, "map_name_bg")->getChildByName("map_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "");
}

TEST_F(SettingsTest, FarScenesNeedVipFiveAndTheCurrentSceneSendsNothing) {
  struct Case {
    int vip, scene;
    bool sent;
  };
  // Only scene 3 depends on the level: it is refused at 4 and sent at 5, while scenes 1 and 2 go
  // out at both.
  const Case cases[] = {{4, 1, true}, {4, 2, true}, {4, 3, false},
                        {5, 1, true}, {5, 2, true}, {5, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("vip " + std::to_string(c.vip) + " scene " + std::to_string(c.scene));
    IPublicData::m_nVipLv = c.vip;
    // Scene 0 is the current one at the start, so each scene in the table is a real change.
    IPublicData::m_nMapIndex = 0;
    SetLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    layer->switchState(SetLayer::SET_TYPE_GAME);
    const auto sent = sentBy([&] { layer->setMapSenece(c.scene); });
    if (c.sent) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].cmd, 244);
      msg::set_map_send request;
      ASSERT_TRUE(request.ParseFromString(sent[0].body));
      EXPECT_EQ(request.map_index(), c.scene);
      EXPECT_EQ(request.uid(), basekit::kUid);
      EXPECT_EQ(store()->getIntegerForKey("_mapSceneID"), c.scene);
      EXPECT_EQ(dialog(), nullptr);
    } else {
      EXPECT_TRUE(sent.empty());
      ASSERT_NE(dialog(), nullptr);
      // The tip would otherwise still be in the scene when the next case expects no dialog.
      dialog()->removeFromParent();
    }
    // The scene already chosen changes nothing more.
    EXPECT_TRUE(sentBy([&] { layer->setMapSenece(c.sent ? c.scene : 0); }).empty());
    layer->removeFromParent();
    frames.step();
  }
}

TEST_F(SettingsTest, OnlyWebAddressesOpenAndExitAsksThePlatform) {
  SetLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  engine::Node* frame = layer->getContent()->getParent();
  tapIn(frame->getChildByName("exit_btn"));
  EXPECT_EQ(host.calls, std::vector<std::string>{"doSdkQuit(1)"});
  texts->removeFromParent();
  texts = new CMsgTxt();
  // The qualified call runs the base node's init and not an override, so the table's text comes
  // from the loadText below.
  ASSERT_TRUE(texts->engine::Node::init());
  ASSERT_TRUE(texts->loadText("<MsgTxt><txt id=\"1050\">file:///etc/passwd</txt></MsgTxt>", "msg_txt.xml"));
  texts->setTag(3);
  texts->autorelease();
  scene->addChild(texts);
  tapIn(frame->getChildByName("user_btn"));
  // The refusal is observed through the log line, which names the text's id and not the address.
  EXPECT_TRUE(log.contains("SetLayer: text 1050 is no web address; not opened"));
}

}  // namespace
