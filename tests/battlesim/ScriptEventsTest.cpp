// The script events of the battle simulation, heard by a real Lua script that
// records every call: a unit's creation (with its kind), a death, the end of
// a walk and the end of a building's upgrade.

#include <gtest/gtest.h>

#include <string>

#include "BuildingUnitKit.h"
#include "battlesim/CCombatUnit.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"

namespace {

using engine::Value;
using engine::Vec2;

// Each of the four global functions is a closure over its event name and adds one entry such as
// create=20001 to the list. Calls of different events end up in one list, so their order can be
// checked too.
constexpr const char* kRecorder =
    "heard = {}\n"
    "local function note(event)\n"
    "  return function(v) heard[#heard + 1] = event .. '=' .. tostring(v) end\n"
    "end\n"
    "callEntityCreate = note('create')\n"
    "callEntityDead = note('dead')\n"
    "callEntityGotoOver = note('goto')\n"
    "callEntityBuildOK = note('build')\n";

// Puts the Lua recorder in place before a test creates its first entity, so that no event is
// missed.
class BattleScriptEventsTest : public buildingkit::BuildingTest {
 protected:
  BattleScriptEventsTest() {
    lua = engine::LuaEngine::create();
    engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    EXPECT_EQ(lua->executeString(kRecorder), 0);
  }
  ~BattleScriptEventsTest() override {
    // The script engine manager outlives the fixture, so the engine is taken out again and later
    // tests do not call into this script.
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
  }

  // What the script heard since the last call, in order.
  std::string heard() {
    lua_State* L = lua->getLuaState();
    EXPECT_EQ(lua_gettop(L), 0) << "the events leave nothing on the stack";
    // Joins the entries and empties the list in one chunk, so no entry is told twice. An empty
    // list gives an empty string, and "(none)" appears only if the script left no string at all.
    EXPECT_EQ(lua->executeString("said = table.concat(heard, ' ') heard = {}"), 0);
    lua_getglobal(L, "said");
    const char* said = lua_tostring(L, -1);
    // Copied before the stack is cleared, as the characters belong to Lua and may go once the
    // value is off the stack.
    std::string out = said != nullptr ? said : "(none)";
    lua_settop(L, 0);
    return out;
  }
  CCombatUnit* unit(int camp, int nameId, Vec2 tile, int entityId) {
    CEntity* e =
        mgr->createCombatUnit(camp, nameId, 1, map->convertTileToMapCoord(tile), entityId);
    if (e != nullptr) e->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
    return dynamic_cast<CCombatUnit*>(e);
  }

  engine::LuaEngine* lua = nullptr;
};

// The two units differ in kind and entity id and share the level 1, so the numbers heard can only
// be the kinds.
TEST_F(BattleScriptEventsTest, ACreatedUnitIsToldByItsKindAndABuildingIsNotTold) {
  ASSERT_NE(unit(kPlayer, 20001, Vec2(10, 10), 0), nullptr);
  ASSERT_NE(unit(kOther, 20002, Vec2(12, 10), 77), nullptr);
  EXPECT_EQ(heard(), "create=20001 create=20002") << "the kind, neither 1 nor 77";
  ASSERT_NE(building(kOther, 10002, 1, Vec2(20, 20)), nullptr);
  EXPECT_EQ(heard(), "") << "buildings raise no creation event";
}

// The tank dies from a hit above its 100 hit points, the two buildings by setDead(). Both ways
// must raise the event, once each and in order.
TEST_F(BattleScriptEventsTest, EveryDeathIsToldByTheEntityId) {
  CCombatUnit* tank = unit(kOther, 20001, Vec2(10, 10), 77);
  CBuildingUnit* yard = building(kOther, 10002, 1, Vec2(20, 20));
  CBuildingUnit* wall = building(kOther, 30000, 1, Vec2(25, 25));
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(yard, nullptr);
  ASSERT_NE(wall, nullptr);
  // Throws away what creating the tank has raised, so that only deaths are compared below.
  heard();
  tank->delHp(500, nullptr);
  yard->setDead();
  wall->setDead();
  EXPECT_EQ(heard(), "dead=77 dead=" + std::to_string(yard->getEntityID()) +
                         " dead=" + std::to_string(wall->getEntityID()));
}

TEST_F(BattleScriptEventsTest, TheEndOfAWalkIsToldOnceWhenThePathIsUsedUp) {
  CCombatUnit* tank = unit(kPlayer, 20001, Vec2(10, 10), 55);
  ASSERT_NE(tank, nullptr);
  tank->setPropValue(CEntity::PROP_MOVE_SPEED, Value(2.0f));
  heard();
  tank->GotoTarget(map->convertTileToMapCoord(Vec2(13, 10)));
  ASSERT_FALSE(tank->getPath().empty());
  run(0.1);
  EXPECT_EQ(heard(), "") << "still walking";
  // Runs until the goal changes, but for at most 200 * 0.05 = 10 s, so a walk that never ends
  // fails the next check and does not hang the test.
  for (int i = 0; i < 200 && tank->getCurrentGoal()->type == CEntity::GOAL_GOTO; ++i) run(0.05);
  EXPECT_EQ(tank->getCurrentGoal()->type, CEntity::GOAL_IDLE);
  EXPECT_EQ(heard(), "goto=55");
  run(1.0);
  EXPECT_EQ(heard(), "") << "told once";
}

// Both buildings are of kind 10001, so one entry in the list means that just one of them has been
// told about.
TEST_F(BattleScriptEventsTest, AFinishedUpgradeIsToldByTheKind) {
  // Another player's building finishes by itself; the player's own waits for
  // the server's answer, which ends it.
  CBuildingUnit* theirs = building(kOther, 10001, 1, Vec2(10, 10));
  CBuildingUnit* mine = building(kPlayer, 10001, 1, Vec2(20, 20));
  ASSERT_NE(theirs, nullptr);
  ASSERT_NE(mine, nullptr);
  theirs->setBuildTime(0);
  mine->setBuildTime(0);
  run(59.5);
  EXPECT_EQ(heard(), "") << "the level-2 row takes 60 s";
  // 61 s in all, past the 60 s of the upgrade. The player's own building is ready as well but has
  // only sent its request, and its event comes with accomplishUpgrade(true).
  run(1.5);
  EXPECT_EQ(theirs->getLv(), 2);
  EXPECT_EQ(heard(), "build=10001");
  ASSERT_TRUE(mine->isFinishSent());
  mine->accomplishUpgrade(true);
  EXPECT_EQ(heard(), "build=10001");
  mine->accomplishUpgrade(false);  // a cancelled upgrade
  EXPECT_EQ(heard(), "");
}

}  // namespace
