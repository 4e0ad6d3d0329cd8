// The attack screen's own work per frame once the battle runs (the rating
// of the targets, the nothing-left check, the countdown and resource
// labels) with 300 entities on the map, 80 of them targets, beside the cost
// of the simulation's frame in the same run (the screen's update taken out
// of it). Reports microseconds per frame of each and the screen's goal
// ratio (its figure over the goal of 50 us; at most 1 meets it).

#include <benchmark/benchmark.h>

#include <chrono>

#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/StartRecordBuilder.h"
#include "support/TempDir.h"
// The bench links no test support library: the builder's sources come along.
#include "support/StartRecordBuilder.cpp"
#include "support/TempDir.cpp"

namespace {

using testsupport::StartRecordBuilder;

constexpr int kPlayer = 7;
constexpr int kTargets = 80;
constexpr int kTroops = 220;
constexpr double kGoalUs = 50;
constexpr float kFrame = 1.0f / 60;

class BenchBattle : public CBattleLayer {
 public:
  static BenchBattle* create() { return engine::createNode<BenchBattle>(); }
  // No session runs here: the commands go nowhere.
  void SendStartCmd() override {}
  void SendEndCmd() override {}

 protected:
  friend struct engine::Creator;
  BenchBattle() = default;
};

msg::battle_start_info base() {
  StartRecordBuilder b;
  b.defender(150).building(9000, StartRecordBuilder::kHeadquarters, 3, 20, 20);
  // 79 stores of levels 1 to 3 on a grid around the headquarters.
  for (int i = 0; i < kTargets - 1; ++i) {
    b.store(9001 + i, 1 + i % 3, 10 + (i % 10) * 2, 24 + (i / 10) * 1, 100, 50, 10);
  }
  b.troop(StartRecordBuilder::kTank, 1, 10);
  return b.build();
}

void BM_BattleScreenFrame(benchmark::State& state) {
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(kPlayer, "s");
  IPublicData::m_nBattleType = BATTLE_PVP;
  auto* files = engine::FileUtils::getInstance();
  std::string root = GAME_RESOURCE_DIR;
  if (!root.empty() && root.back() != '/') root += '/';
  files->setDefaultResourceRootPath(root);
  testsupport::TempDir tables("battle-screen-bench");
  tables.write("config/entity.xml", StartRecordBuilder::unitTable());
  tables.write("config/t_dict_buildings.xml", StartRecordBuilder::buildingTable());
  tables.write("config/t_dict_soldiers.xml", StartRecordBuilder::soldierTable());
  files->addSearchPath(tables.path(), true);
  auto* director = engine::Director::getInstance();
  if (director->getOpenGLView() == nullptr)
    director->setOpenGLView(engine::GLView::create("bench"));
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(kFrame);
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
  if (CBuildingData* b = CBuildingData::create()) scene->addChild(b);
  if (CCorpsData* c = CCorpsData::create()) scene->addChild(c);

  IPublicData::m_battle_info = base();
  BenchBattle* battle = BenchBattle::create();
  scene->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
  for (int i = 0; i < 10 && CTileMap::getTileMap() == nullptr; ++i) director->mainLoop(kFrame);
  battle->BattleStart();
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  for (int i = 0; i < kTroops && map != nullptr && mgr != nullptr; ++i) {
    const engine::Vec2 tile(static_cast<float>(2 + i % 6), static_cast<float>(2 + i / 6));
    if (CEntity* e = mgr->createCombatUnit(kPlayer, StartRecordBuilder::kTank, 1,
                                           map->convertTileToMapCoord(tile), 0)) {
      e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(1000000));
    }
  }
  // The screen's step is timed on its own; the frame loop runs the rest.
  battle->unscheduleUpdate();

  double screenUs = 0;
  double frameUs = 0;
  long frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    director->mainLoop(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    battle->update(kFrame);
    const auto t2 = std::chrono::steady_clock::now();
    frameUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    screenUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    ++frames;
  }
  const bool running = battle->isInBattle();
  const int targets = static_cast<int>(battle->getTargets().size());
  battle->removeFromParent();
  director->mainLoop(kFrame);
  engine::setLogSink(previousSink);
  const double screen = frames > 0 ? screenUs / static_cast<double>(frames) : 0;
  const double frame = frames > 0 ? frameUs / static_cast<double>(frames) : 0;
  state.counters["screen_us"] = screen;
  state.counters["simulation_frame_us"] = frame;
  state.counters["goal_ratio"] = screen / kGoalUs;
  state.counters["screen_share"] = frame > 0 ? screen / frame : 0;
  state.counters["targets"] = targets;
  state.counters["still_running"] = running ? 1 : 0;
}
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
