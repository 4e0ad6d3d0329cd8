// The end record of an attack with 500 troop records, half of them dead
// (each death found by the index on entity id): microseconds per getEndCmd
// and its goal ratio (over the goal of 2 ms; at most 1 meets it), and the
// cost of one death record.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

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
constexpr int kRecords = 500;
constexpr double kGoalUs = 2000;
constexpr float kFrame = 1.0f / 60;

class BenchBattle : public CBattleLayer {
 public:
  static BenchBattle* create() { return engine::createNode<BenchBattle>(); }
  // No session runs here: the commands go nowhere.
  void SendStartCmd() override {}
  void SendEndCmd() override {}
  void place(int id, int entityId, const engine::Vec2& tile) {
    recordPlaced(m_vecAtkTroops, id, 1, kPlayer, entityId, tile, m_fTimer);
  }
  // The record is written once per battle; the bench writes it again.
  void freshRecord() { m_endInfo.Clear(); }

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

void BM_EndRecord(benchmark::State& state) {
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(kPlayer, "s");
  IPublicData::m_nBattleType = BATTLE_PVP;
  auto* files = engine::FileUtils::getInstance();
  std::string root = GAME_RESOURCE_DIR;
  if (!root.empty() && root.back() != '/') root += '/';
  files->setDefaultResourceRootPath(root);
  testsupport::TempDir tables("end-record-bench");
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
  battle->unscheduleUpdate();
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  std::vector<CEntity*> troops;
  for (int i = 0; i < kRecords && map != nullptr && mgr != nullptr; ++i) {
    const engine::Vec2 tile(static_cast<float>(2 + i % 6), static_cast<float>(2 + (i / 6) % 30));
    if (CEntity* e = mgr->createCombatUnit(kPlayer, StartRecordBuilder::kTank, 1,
                                           map->convertTileToMapCoord(tile), 0)) {
      battle->place(StartRecordBuilder::kTank, e->getEntityID(), tile);
      troops.push_back(e);
    }
  }
  // Half of them die: each death finds its record through the index.
  const auto d0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < troops.size(); i += 2) battle->deadCallback(troops[i]);
  const auto d1 = std::chrono::steady_clock::now();

  double us = 0;
  long runs = 0;
  for (auto _ : state) {
    battle->freshRecord();
    const auto t0 = std::chrono::steady_clock::now();
    battle->getEndCmd();
    const auto t1 = std::chrono::steady_clock::now();
    us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    ++runs;
  }
  const int written = battle->getEndRecord().replay().troops_size();
  battle->removeFromParent();
  director->mainLoop(kFrame);
  engine::setLogSink(previousSink);
  const double each = runs > 0 ? us / static_cast<double>(runs) : 0;
  state.counters["end_record_us"] = each;
  state.counters["goal_ratio"] = each / kGoalUs;
  state.counters["troop_records"] = written;
  state.counters["deaths_us_each"] =
      troops.empty() ? 0
                     : std::chrono::duration<double, std::micro>(d1 - d0).count() /
                           static_cast<double>((troops.size() + 1) / 2);
}
BENCHMARK(BM_EndRecord)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
