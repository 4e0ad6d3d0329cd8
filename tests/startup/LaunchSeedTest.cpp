// The launch seeds the battle simulation's generator from the clock, so that
// battles which do not seed it themselves differ from launch to launch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StartupFixture.h"
#include "battlesim/CBattleRandom.h"
#include "engine/storage/FileUtils.h"
#include "session/CGameApp.h"
#include "support/FakeClock.h"

namespace startuptest {
namespace {

class LaunchSeedTest : public StartupTest {};

int firstDrawAfterLaunchAt(int64_t wallSeconds, const std::string& writable) {
  testsupport::FakeClock clock(wallSeconds);
  // The reset of an earlier launch forgot it: the settings stay in the test's folder.
  engine::FileUtils::getInstance()->setWritablePath(writable);
  CBattleRandom::seed(1);  // as a process that never launched
  auto app = std::make_unique<CGameApp>();
  EXPECT_TRUE(app->launch());
  const int draw = CBattleRandom::rand();
  app.reset();
  testsupport::EngineEnvironment::resetEngine();
  return draw;
}

TEST_F(LaunchSeedTest, TheLaunchSeedsTheBattleGeneratorFromTheClock) {
  const int early = firstDrawAfterLaunchAt(1800000000, env.writable().path());
  const int later = firstDrawAfterLaunchAt(1800000001, env.writable().path());
  CBattleRandom::seed(1);
  const int unseeded = CBattleRandom::rand();
  EXPECT_NE(early, unseeded) << "the launch seeded it";
  EXPECT_NE(early, later) << "launches a second apart draw differently";
  CBattleRandom::seed(1800000000);
  EXPECT_EQ(early, CBattleRandom::rand()) << "seeded from the wall clock's seconds";
}

}  // namespace
}  // namespace startuptest
