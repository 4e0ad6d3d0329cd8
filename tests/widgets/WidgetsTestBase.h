#pragma once
// The engine, the main scene and the tables the shared widgets read: the
// message texts and sounds of tests/fixtures/widgets, the shipped layouts
// and shaders of Resources/, and permissive sprite frames (the sample sheets
// are not needed to test behaviour). Statics of the widgets are reset after
// each test.

#include <gtest/gtest.h>

#include <memory>

#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/IPublicData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "progression/SetLayer.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "session/CArmorRealmScene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/TouchInjector.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

namespace widgetstest {

inline testsupport::EngineEnvironment::Options options() {
  testsupport::EngineEnvironment::Options o;
  o.resourceRoot = GAME_FIXTURE_DIR "/widgets";
  o.permissiveFrames = true;
  return o;
}

class WidgetsTest : public ::testing::Test {
 protected:
  WidgetsTest() : env(options()) {}

  void SetUp() override {
    engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCE_DIR);
    // The packaged login configuration would fetch from the local devserver.
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/offline", true);
    scene = CArmorRealmScene::create();
    // The main scene's own start-up chose a resolution class from the
    // packaged login configuration; these fixtures are written for the
    // values before any configuration, and useSampleClass() brings the
    // chosen class back.
    startupClass = RESOLUTION;
    startupDesign = DEFAULT_RESOLUTION;
    RESOLUTION = 0;
    DEFAULT_RESOLUTION = engine::Size(0, 0);
    FSCALE = FSCALEFULL = FSCALE_UNIT = 0;
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    texts = CMsgTxt::create();
    ASSERT_NE(texts, nullptr);
    scene->addChild(texts);
    sounds = CSoundConfig::create();
    ASSERT_NE(sounds, nullptr);
    scene->addChild(sounds);
  }

  // The class the sample login configuration picks for the test screen
  // (1280 x 720: class 2), its design size, and the scales the sample UI
  // table (Resources/config/ui.xml) gives that class; placements still come
  // from this folder's UI table, read again for the class.
  void useSampleClass() {
    ASSERT_EQ(startupClass, 2) << "the sample configuration's class for a 1280 x 720 screen";
    RESOLUTION = startupClass;
    DEFAULT_RESOLUTION = startupDesign;
    UIConfig sample;
    ASSERT_TRUE(sample.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
    placements = std::make_unique<UIConfig>();
    ASSERT_TRUE(placements->init());
  }

  void TearDown() override {
    placements.reset();
    CPromptMsg::m_lLastTime = 0;
    ShareFunction::_lastUpdate = 0;
    SetLayer::m_gameSettings->m_bEffectSoundVolume = true;
    SetLayer::m_gameSettings->m_bBGMSoundVolume = true;
    IPublicData::m_nDiamond = 0;
  }

  // What the audio engine was asked to play, as the recording backend saw it.
  engine::RecordingAudioBackend* audio() {
    return dynamic_cast<engine::RecordingAudioBackend*>(
        engine::AudioEngine::getInstance()->getBackend());
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::TouchInjector touch;
  CArmorRealmScene* scene = nullptr;
  CMsgTxt* texts = nullptr;
  CSoundConfig* sounds = nullptr;
  int startupClass = 0;
  engine::Size startupDesign;
  std::unique_ptr<UIConfig> placements;
};

}  // namespace widgetstest
