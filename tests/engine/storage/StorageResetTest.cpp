#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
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

// An object the frame still holds when the engine resets may write a setting
// as it goes (the login table stores the time it closed): the write lands in
// the folder the test gave, never in a store made again over the default
// folder, which is the real user's settings.
TEST(StorageReset, AnObjectTheFrameHeldWritesItsSettingToTheFolderItWasGiven) {
  testsupport::TempDir dir("reset-writable");
  testsupport::TempDir home("reset-home");
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string previous = before != nullptr ? before : "";
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  struct SavesOnRelease : Ref {
    ~SavesOnRelease() override { UserDefault::getInstance()->setIntegerForKey("closed_at", 7); }
  };
  FileUtils::getInstance()->setWritablePath(dir.path());
  UserDefault::getInstance()->setIntegerForKey("opened_at", 3);
  (new SavesOnRelease())->autorelease();

  EngineReset::runAll();
  FileUtils::getInstance()->setWritablePath(dir.path());
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("opened_at"), 3);
  EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("closed_at"), 7);
  EngineReset::runAll();
  EXPECT_FALSE(home.exists("strategy-core/UserDefault.xml"));
  if (before != nullptr)
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}
