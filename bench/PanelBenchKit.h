#pragma once
// What the building-panel benches share: the sample resources and tables
// (as the first loading creates them), the sample base map with a unit
// manager, the home base layer without its start-up, and one building of a
// given kind on the map to open panels on. Requests go to a session without
// a socket, which queues nothing; the log goes to a silent sink. Time is the
// director's: a panel is stepped to its page content by frames.
// Included by one bench program each.

#include <chrono>
#include <string>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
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
#include "BaseMapBenchKit.h"

namespace panelbench {

constexpr int kPlayer = 10001;

struct PanelWorld {
  engine::Scene* scene = nullptr;
  CUnitMgr* units = nullptr;
  CBuildingUnit* building = nullptr;
  UIConfig* ui = nullptr;
};

// The world, made once per program, with one building of `kind` (level 1).
inline PanelWorld& world(int kind) {
  static PanelWorld* made = nullptr;
  if (made != nullptr) return *made;
  made = new PanelWorld();
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(kPlayer, "bench");
  IPublicData::m_nLv = 30;
  auto* director = engine::Director::getInstance();
  director->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR "/"});
  made->scene = engine::Scene::create();
  director->runWithScene(made->scene);
  director->mainLoop(1.0f / 60);
  if (CMsgTxt* texts = CMsgTxt::create()) made->scene->addChild(texts);
  made->ui = new UIConfig();
  made->ui->init();
  ConfigTableSet::createAll(made->scene);
  CTileMap* map = CTileMap::createWithMap(1, "base@%d.tmx", 1, true);
  made->scene->addChild(map);
  made->units = CUnitMgr::create();
  made->scene->addChild(made->units);
  auto* base = basebench::BenchBase::make();
  made->scene->addChild(base, 0, CBaseLayer::kTag);
  base->release();
  const engine::Vec2 tile(14, 14);
  made->building = dynamic_cast<CBuildingUnit*>(made->units->createBuildingUnit(
      kPlayer, kind, 1, map->convertTileToMapCoord(tile), 0, true));
  director->mainLoop(1.0f / 60);
  return *made;
}

// Frames of the director until `seconds` have passed (steps of 1/30 s).
inline void stepFor(float seconds) {
  auto* director = engine::Director::getInstance();
  for (float t = 0; t < seconds; t += 1.0f / 30) director->mainLoop(1.0f / 30);
}

// Microseconds of `work`, the best of `runs` runs of `times` calls each.
template <class Work>
double bestUs(int runs, int times, Work&& work) {
  double best = 1e18;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) work();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        times;
    if (us < best) best = us;
  }
  return best;
}

}  // namespace panelbench
