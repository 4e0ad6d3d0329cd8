#pragma once
// Shared pieces of the entity and unit-manager tests: a unit configuration
// with a few kinds, the smallest concrete entity (one unit kind, the combat
// units' goal-end rules) and a fixture with a running scene, an optional
// tile map and 0.05 s frames.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/UnitConfigSource.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"

namespace battlekit {

// Kinds: 1001 tank, 1002 air unit, 1003 building, 30000 wall piece, 1005
// unit type 101, 1006 blast unit, 1007 turret.
class KindTable : public UnitConfigSource {
 public:
  KindTable() {
    add(1001, 100);
    add(1002, 103);
    add(1003, 0);
    add(30000, 1);
    add(1005, 101);
    add(1006, 104);
    add(1007, 102);
  }
  void add(int nameId, int type) { kinds_[nameId] = {{"type", std::to_string(type)}}; }
  int GetUnitType(int nameId) override {
    auto it = kinds_.find(nameId);
    return it == kinds_.end() ? 0 : std::atoi(it->second.at("type").c_str());
  }
  const std::map<std::string, std::string>* getUnitInfo(int nameId) override {
    auto it = kinds_.find(nameId);
    return it == kinds_.end() ? nullptr : &it->second;
  }
  // Buildings and wall pieces cover their own tile.
  void GetUnitTile(int nameId, std::vector<engine::Vec2>& out) override {
    const int type = GetUnitType(nameId);
    if (type == 0 || type == 1 || type == 102) out.push_back(engine::Vec2(0, 0));
  }

 private:
  std::map<int, std::map<std::string, std::string>> kinds_;
};

// One unit kind; its goals end as the combat units' do.
class TestUnit : public CEntity {
 public:
  static TestUnit* create(int camp, int nameId = 1001, int entityId = 0) {
    auto* unit = new TestUnit();
    if (!unit->init(camp, nameId, entityId, 1)) {
      delete unit;
      return nullptr;
    }
    unit->autorelease();
    return unit;
  }
  bool IsCurrentGoalFulfilled() override {
    GOAL* goal = getCurrentGoal();
    if (goal == nullptr) return true;
    switch (goal->type) {
      case GOAL_ATTACK:
        return goal->target == nullptr || goal->target->isDead();
      case GOAL_WAIT:
      case GOAL_PAUSE:
        return goal->timer > 0;
      default:
        return false;
    }
  }
  void refreshTarget(CEntity* gone) override {
    GOAL* goal = getCurrentGoal();
    if (goal != nullptr && goal->type == GOAL_ATTACK && goal->target == gone) Idel();
  }
  void doActionList(float, float) override {}
  bool deadEnd(int, std::string) override { return false; }
};

inline CEntity::GOAL* makeGoal(int type, CEntity* target = nullptr, float timer = 0) {
  auto* goal = new CEntity::GOAL();
  goal->type = type;
  goal->target = target;
  goal->timer = timer;
  return goal;
}

inline testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class BattleTest : public ::testing::Test {
 protected:
  static constexpr float kTick = 0.05f;
  static constexpr int kPlayer = 7;
  static constexpr int kOther = 9;

  BattleTest() : env(resources()) {
    RESOLUTION = 1;
    CEntity::clearEntityID();
    UnitConfigSource::set(&kinds);
    IPublicData::setSessionIdentity(kPlayer, "s");
    scene = env.runScene();
  }
  ~BattleTest() override {
    GeneralSkillImpl::getGSkillImpl()->clearSkill();
    GeneralSkillImpl::setParamLookup(nullptr);
    UnitConfigSource::set(nullptr);
    CEntity::m_pCallBack = nullptr;
    IPublicData::setSessionIdentity(0, "");
    RESOLUTION = 0;
  }

  CTileMap* makeMap() {
    CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    scene->addChild(map);
    return map;
  }
  CUnitMgr* makeMgr() {
    CUnitMgr* mgr = CUnitMgr::create();
    scene->addChild(mgr);
    return mgr;
  }
  // A unit with HP, on the running scene so that it ticks.
  TestUnit* liveUnit(int camp, int hp = 100) {
    TestUnit* unit = TestUnit::create(camp);
    unit->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(hp));
    scene->addChild(unit);
    return unit;
  }
  // Steps whole 0.05 s frames.
  void run(double seconds) { frames.advance(seconds, kTick); }

  KindTable kinds;
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

}  // namespace battlekit
