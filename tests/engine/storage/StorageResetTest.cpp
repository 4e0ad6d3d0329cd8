#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/core/EngineReset.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "support/TempDir.h"

using namespace engine;

// The services register with the reset registry when first created, so a test
// fixture's reset gives the next test fresh ones.
TEST(StorageReset, ServicesRegisterResetHooks) {
  testsupport::TempDir dir("reset");
  FileUtils::getInstance()->setWritablePath(dir.path());
  FileUtils::getInstance()->addSearchPath("extra/", true);
  UserDefault::getInstance()->setIntegerForKey("k", 1);
  AudioEngine::getInstance()->playBackgroundMusic("m.mp3", true);
  ScriptEngineManager::getInstance()->setScriptEngine(LuaEngine::create());
  for (const char* name : {"FileUtils", "UserDefault", "AudioEngine", "ScriptEngineManager"}) {
    EXPECT_TRUE(EngineReset::hasHook(name)) << name;
  }

  EngineReset::runAll();
  EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().size(), 1u);
  EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
  EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
  FileUtils::getInstance()->setWritablePath(dir.path());
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k"), 1);  // read back from its file
  EngineReset::runAll();
}
