#pragma once
// What the home-base map benches share: a running scene with the entity
// and building tables a bench gives, written into a fresh temporary folder
// in front of the sample resources (removed with the world, at the latest
// when the program ends); the sample base map; a unit manager; and the home
// base layer without its start-up. Every building tile the bench's `fill`
// answers a kind for gets a building of that kind. The sheets the main
// scene loads for the base (the HUD's, the tiles' marks) are loaded, and the
// set-up's log goes to a silent sink, so that a bench prints its figures.
// Included by one bench program each.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "TempFolder.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"

namespace basebench {

// The home base without its start-up: the benches need none of it.
class BenchBase : public CBaseLayer {
 public:
  static BenchBase* make() { return engine::Creator::allocate<BenchBase>(); }
};

using benchkit::TempFolder;

struct BaseMap {
  TempFolder folder;  // the tables' folder
  engine::Scene* scene = nullptr;
  CTileMap* map = nullptr;
  CUnitMgr* units = nullptr;
  BenchBase* base = nullptr;
};

// `fill(map, tile)`: the kind to build on a tile, or 0 for none; `built(tile,
// building)` sees each building made. A non-empty `mapTmx` is the text of
// the base map (base@1.tmx in the tables' folder, in front of the sample one).
inline BaseMap makeBaseMap(
    const char* folderPrefix, int player, const char* entities, const char* buildings,
    const std::function<int(CTileMap*, const engine::Vec2&)>& fill,
    const std::function<void(const engine::Vec2&, CBuildingUnit*)>& built = nullptr,
    const std::string& mapTmx = std::string()) {
  BaseMap out;
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(player, "s");
  out.folder = TempFolder(folderPrefix);
  const std::string dir = out.folder.path();
  std::error_code ec;
  if (!std::filesystem::create_directories(dir + "/config", ec)) std::abort();
  std::ofstream(dir + "/config/entity.xml") << entities;
  std::ofstream(dir + "/config/t_dict_buildings.xml") << buildings;
  if (!mapTmx.empty()) std::ofstream(dir + "/base@1.tmx") << mapTmx;
  auto* files = engine::FileUtils::getInstance();
  std::string root = GAME_RESOURCE_DIR;
  if (!root.empty() && root.back() != '/') root += '/';
  files->setDefaultResourceRootPath(root);
  files->addSearchPath(dir, true);
  auto* director = engine::Director::getInstance();
  if (director->getOpenGLView() == nullptr)
    director->setOpenGLView(engine::GLView::create("bench"));
  out.scene = engine::Scene::create();
  director->runWithScene(out.scene);
  director->mainLoop(0.05f);
  for (const char* sheet : {"ui/zjm_hud@1.plist", "ui/chassis@1.plist"})
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  out.scene->addChild(CUnitConfig::create());
  out.scene->addChild(CBuildingData::create());
  out.map = CTileMap::createWithMap(1, "base@%d.tmx", 1, true);
  out.scene->addChild(out.map);
  out.units = CUnitMgr::create();
  out.scene->addChild(out.units);
  out.base = BenchBase::make();
  out.scene->addChild(out.base, 0, CBaseLayer::kTag);
  out.base->release();
  const engine::Size size = out.map->getMapSize();
  for (int x = 0; x < static_cast<int>(size.width); ++x) {
    for (int y = 0; y < static_cast<int>(size.height); ++y) {
      const engine::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
      const int kind = fill(out.map, tile);
      if (kind == 0) continue;
      CEntity* e = out.units->createBuildingUnit(player, kind, 1,
                                                 out.map->convertTileToMapCoord(tile), 0, true);
      if (built) built(tile, dynamic_cast<CBuildingUnit*>(e));
    }
  }
  engine::setLogSink(previousSink);
  return out;
}

}  // namespace basebench
