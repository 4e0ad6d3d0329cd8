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
#include "data/CGeneralSkillData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"

namespace battlekit {

// Kinds of the unit configuration: 1001 tank, 1002 air unit, 1003 building,
// 30000 wall piece, 1005 unit type 101, 1006 blast unit, 1007 turret, 1010
// tank with a turning weapon part, 1011 building with a 200 x 100 footprint;
// buildings and walls cover their own tile.
inline const char* kEntities =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" desc=\"tank\" hit=\"0,20\"/>"
    "<Entity id=\"1002\" type=\"103\"/>"
    "<Entity id=\"1003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1005\" type=\"101\"/>"
    "<Entity id=\"1006\" type=\"104\"/>"
    "<Entity id=\"1007\" type=\"102\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1009\" type=\"100\" hit=\"0,10\"><Effect type=\"2\" id=\"12\"/>"
    "<Effect type=\"6\" id=\"10\"/></Entity>"
    "<Entity id=\"1008\" type=\"100\">"
    "<Part name=\"body\" num=\"16\" ts=\"4\">"
    "<Status type=\"1\" path=\"body_%d.png\" color=\"body_c_%d.png\"/>"
    "<Status type=\"2\" path=\"body_move_%d.png\"/></Part>"
    "<Part name=\"gun_a\" num=\"1\"><Status type=\"1\" path=\"gun.png\"/>"
    "<Status type=\"6\" path=\"gun_dead.png\"/></Part>"
    "</Entity>"
    "<Entity id=\"1010\" type=\"100\">"
    "<Part name=\"body\" num=\"16\"><Status type=\"1\" path=\"tb_%d.png\"/></Part>"
    "<Part name=\"weapon\" num=\"16\"><Status type=\"1\" path=\"tw_%d.png\"/></Part>"
    "</Entity>"
    "<Entity id=\"1011\" type=\"0\" vec=\"200,100\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

// General skill rows: type, level, Fparam1, Fparam2.
struct SkillRow {
  int type, level, param1, param2;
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

inline testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;  // part pictures need no sheets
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
    IPublicData::setSessionIdentity(kPlayer, "s");
    scene = env.runScene();
    engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
    env.writable().write("config/entity.xml", kEntities);
    CUnitConfig* units = CUnitConfig::create();
    EXPECT_NE(units, nullptr);
    if (units != nullptr) scene->addChild(units);
  }
  ~BattleTest() override {
    GeneralSkillImpl::getGSkillImpl()->clearSkill();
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
  // Writes a table dump of these rows (name, value pairs) as config/<file>.
  void writeDump(const std::string& file,
                 const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
    std::string t =
        "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
        "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
        "<table_data name=\"t\">\n";
    for (const auto& row : rows) {
      t += "<row>";
      for (const auto& [name, value] : row) {
        t += "<field name=\"" + name + "\">" + value + "</field>";
      }
      t += "</row>\n";
    }
    t += "</table_data></database></mysqldump>\n";
    env.writable().write("config/" + file, t);
  }
  // Loads the general skill table with these rows.
  void loadGeneralSkills(const std::vector<SkillRow>& rows) {
    std::string t =
        "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
        "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
        "<table_data name=\"t\">\n";
    for (const SkillRow& r : rows) {
      t += "<row><field name=\"Ftype\">" + std::to_string(r.type) +
           "</field><field name=\"Flevel\">" + std::to_string(r.level) +
           "</field><field name=\"Fparam1\">" + std::to_string(r.param1) +
           "</field><field name=\"Fparam2\">" + std::to_string(r.param2) + "</field></row>\n";
    }
    t += "</table_data></database></mysqldump>\n";
    env.writable().write("config/t_dict_general_skill.xml", t);
    CGeneralSkillData* table = CGeneralSkillData::create();
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
  }
  // Steps whole 0.05 s frames.
  void run(double seconds) { frames.advance(seconds, kTick); }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

}  // namespace battlekit
