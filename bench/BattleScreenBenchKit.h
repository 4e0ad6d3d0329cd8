#pragma once
// What the attack-screen benches share: a running scene with the builder's
// unit, building and troop tables, the log kept nowhere, an attack screen
// whose start and end commands go nowhere, and the defended base (a
// headquarters and 79 stores of levels 1 to 3 around it, ten tanks).
// Included by one bench program each (they link no test support library).

#include <string>

#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "battlesim/CTileMap.h"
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

namespace battlebench {

using testsupport::StartRecordBuilder;

constexpr int kPlayer = 7;
constexpr int kTargets = 80;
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

inline msg::battle_start_info defendedBase() {
  StartRecordBuilder b;
  b.defender(150).building(9000, StartRecordBuilder::kHeadquarters, 3, 20, 20);
  for (int i = 0; i < kTargets - 1; ++i) {
    b.store(9001 + i, 1 + i % 3, 10 + (i % 10) * 2, 24 + (i / 10) * 1, 100, 50, 10);
  }
  b.troop(StartRecordBuilder::kTank, 1, 10);
  return b.build();
}

// The scene, its tables and the silent log for the bench's life.
class BattleScene {
 public:
  explicit BattleScene(const char* tempName) : tables_(tempName) {
    RESOLUTION = 1;
    IPublicData::setSessionIdentity(kPlayer, "s");
    IPublicData::m_nBattleType = BATTLE_PVP;
    auto* files = engine::FileUtils::getInstance();
    std::string root = GAME_RESOURCE_DIR;
    if (!root.empty() && root.back() != '/') root += '/';
    files->setDefaultResourceRootPath(root);
    tables_.write("config/entity.xml", StartRecordBuilder::unitTable());
    tables_.write("config/t_dict_buildings.xml", StartRecordBuilder::buildingTable());
    tables_.write("config/t_dict_soldiers.xml", StartRecordBuilder::soldierTable());
    files->addSearchPath(tables_.path(), true);
    director_ = engine::Director::getInstance();
    if (director_->getOpenGLView() == nullptr)
      director_->setOpenGLView(engine::GLView::create("bench"));
    scene_ = engine::Scene::create();
    director_->runWithScene(scene_);
    director_->mainLoop(kFrame);
    previousSink_ = engine::setLogSink([](const std::string&) {});
    if (CUnitConfig* units = CUnitConfig::create()) scene_->addChild(units);
    if (CBuildingData* b = CBuildingData::create()) scene_->addChild(b);
    if (CCorpsData* c = CCorpsData::create()) scene_->addChild(c);
  }
  ~BattleScene() { engine::setLogSink(previousSink_); }
  BattleScene(const BattleScene&) = delete;
  BattleScene& operator=(const BattleScene&) = delete;

  // An attack screen on the defended base, its map built.
  template <class Battle>
  Battle* startBattle() {
    IPublicData::m_battle_info = defendedBase();
    Battle* battle = Battle::create();
    scene_->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
    for (int i = 0; i < 10 && CTileMap::getTileMap() == nullptr; ++i) director_->mainLoop(kFrame);
    return battle;
  }
  engine::Director* director() const { return director_; }

 private:
  testsupport::TempDir tables_;
  engine::Director* director_ = nullptr;
  engine::Scene* scene_ = nullptr;
  engine::LogSink previousSink_;
};

}  // namespace battlebench
