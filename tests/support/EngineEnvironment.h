#pragma once
// A fresh engine for one test (or one benchmark run).
//
// Construction resets every engine singleton through the reset registry
// (director, scheduler, actions, events, caches, stores, recorders), sets
// TZ=UTC, installs a fake clock, points the resource root at tests/fixtures
// and the writable path at a new temporary folder, switches async texture
// loads to the deterministic mode (done at the next frame, no worker), and
// installs a headless view (1280×720 by default). Destruction resets the engine again (so every
// node, listener and pending release goes) and removes the folder.
//
// EngineTest is the gtest fixture built on it, with a frame stepper and an
// input injector ready to use:
//
//   class MyTest : public testsupport::EngineTest {};
//   TEST_F(MyTest, Closes) { ...; frames.step(); touch.tap({100, 100}); }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Size.h"
#include "support/FakeClock.h"
#include "support/FrameStepper.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace engine {
class Scene;
}

namespace testsupport {

class EngineEnvironment {
 public:
  struct Options {
    bool installView = true;
    engine::Size frameSize{1280, 720};
    std::string resourceRoot = GAME_FIXTURE_DIR;
    // Unknown sprite frame names give a synthetic frame (and are recorded)
    // instead of null.
    bool permissiveFrames = false;
  };

  EngineEnvironment();
  explicit EngineEnvironment(const Options& options);
  ~EngineEnvironment();
  EngineEnvironment(const EngineEnvironment&) = delete;
  EngineEnvironment& operator=(const EngineEnvironment&) = delete;

  FakeClock& clock() { return *clock_; }
  const TempDir& writable() const { return *tempDir_; }

  // Creates a scene, runs it and steps one frame so it is running.
  engine::Scene* runScene();

  // Ref objects alive right after the set-up; tests compare liveCount() with
  // it after a reset to find leaks.
  long baselineRefs() const { return baseline_; }

  // Resets the engine now (what the destructor does first).
  static void resetEngine();

 private:
  std::string previousTz_;
  bool hadTz_ = false;
  std::unique_ptr<FakeClock> clock_;
  std::unique_ptr<TempDir> tempDir_;
  long baseline_ = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineEnvironment env;
  FrameStepper frames;
  TouchInjector touch;
};

}  // namespace testsupport
