#pragma once
// What the screen benches on the sample resources share: the engine reset,
// a view, the shipped resource set as the only search path, class 1 on its
// design size, a running scene with the placements, texts and every table
// (as the first loading creates them), and the player's identity. Requests
// go to a session without a socket; the log goes to a silent sink; what the
// screens store (settings, read marks) goes to a folder of the run's own,
// removed when the program ends.
// Included by one bench program each; main thread.

#include <string>

#include "TempFolder.h"
#include "data/CMsgTxt.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"

namespace samplescene {

// The scene, made on the first call.
inline engine::Scene* scene() {
  static engine::Scene* made = nullptr;
  if (made != nullptr) return made;
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  static const benchkit::TempFolder writable("bench-sample-scene");
  engine::FileUtils::getInstance()->setWritablePath(writable.path());
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR "/"});
  RESOLUTION = 1;
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  made = engine::Scene::create();
  engine::Director::getInstance()->runWithScene(made);
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  // Kept to the end of the process: its destructor would log after the
  // log's own statics are gone.
  auto* ui = new UIConfig();
  ui->init();
  made->addChild(CMsgTxt::create());
  ConfigTableSet::createAll(made);
  IPublicData::setSessionIdentity(10001, "bench");
  return made;
}

}  // namespace samplescene
