/*
 * Puts the engine into a known state for one test and takes it down again. Set-up resets the
 * singletons first, then replaces the time zone, clock, file paths and view. Teardown runs the
 * same reset while the fake clock and temporary folder still exist, and only then drops them and
 * restores TZ.
 */
#include "support/EngineEnvironment.h"

#include <cstdlib>
#include <ctime>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace testsupport {

void EngineEnvironment::resetEngine() {
  engine::EngineReset::runAll();
  // Drained after the resets, so that objects they autorelease are let go too.
  engine::AutoreleasePool::getInstance().drain();
}

EngineEnvironment::EngineEnvironment() : EngineEnvironment(Options()) {}

EngineEnvironment::EngineEnvironment(const Options& options) {
  resetEngine();
  // The value is copied because setenv may invalidate the pointer from getenv; hadTz_ tells an
  // unset TZ from an empty one.
  if (const char* tz = std::getenv("TZ")) {
    hadTz_ = true;
    previousTz_ = tz;
  }
  setenv("TZ", "UTC", 1);
  tzset();
  clock_ = std::make_unique<FakeClock>();
  tempDir_ = std::make_unique<TempDir>("engine-test");
  auto* files = engine::FileUtils::getInstance();
  std::string root = options.resourceRoot;
  // "fixtures" becomes "fixtures/", while an empty root stays empty instead of turning into "/".
  if (!root.empty() && root.back() != '/') root += '/';
  files->setDefaultResourceRootPath(root);
  files->setSearchPaths({});
  files->setWritablePath(tempDir_->path());
  // Async texture loads complete at the next frame, without a worker thread.
  engine::TextureCache::setDeterministicAsync(true);
  if (options.permissiveFrames) engine::SpriteFrameCache::getInstance()->setPermissive(true);
  engine::GLView::setDefaultFrameSize(options.frameSize);
  if (options.installView) {
    engine::Director::getInstance()->setOpenGLView(engine::GLView::create("EngineTest"));
  }
  baseline_ = engine::Ref::liveCount();
}

EngineEnvironment::~EngineEnvironment() {
  resetEngine();
  engine::GLView::setDefaultFrameSize(engine::Size(1280, 720));
  tempDir_.reset();
  clock_.reset();
  if (hadTz_)
    setenv("TZ", previousTz_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

engine::Scene* EngineEnvironment::runScene() {
  engine::Scene* scene = engine::Scene::create();
  engine::Director::getInstance()->runWithScene(scene);
  // This stepper moves the fake clock as well, so the call costs the test 1/60 s of fake time.
  FrameStepper().step();
  return scene;
}

}  // namespace testsupport
