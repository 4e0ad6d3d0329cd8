// The script bridge without a home base: the module a script sees, the
// argument checks, number conversion, points and their collector, and the
// start-up of the engine with and without reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptKit.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

// Runs real Lua chunks against LuaFunc and judges them by the globals they leave, the captured log
// lines and the two BattleSelectLayer statics. A state has to exist before globals can be read, so
// a test gets one from initLua, from load, or from run, which makes an engine when there is none.
// The engine is reached through the ScriptEngineManager singleton rather than owned by the
// fixture. The base fixture's TearDown puts the statics back to 7 and false, so a tag raised by
// one test does not reach the next.
class ScriptBridgeTest : public scriptkit::ScriptTest {};

TEST_F(ScriptBridgeTest, AScriptFindsTheFortyTwoFunctions) {
  LuaFunc::initLua("", false);
  ASSERT_NE(lua(), nullptr);
  EXPECT_EQ(run(R"(
    local names = {"Vec2Maker", "createBuildingUnit", "createCombatUnit", "createRampart",
      "setBuildingRes", "getResGold", "getResSteel", "getResOil", "showTroopLayer", "showBaseUI",
      "getUserID", "addTroopLayerArmy", "addTroopLayerSkill", "buildBuildingUnit", "moveAllUnit",
      "removeUnit", "showResultLayer", "finishTaskCond", "showTalk", "finishTask", "getBuildLv",
      "playAni", "showGuide", "showGuideInMap", "stopGuide", "getTroopNum", "showGuideLayer",
      "getBuildNum", "getPopulation", "killAllUnit", "moveMap", "accAllUnit", "setShopTouch",
      "showRename", "getEnemyPos", "showVipTip", "callBattleOpen", "isLayerOpen",
      "getMenuNameID", "playbasecar", "openLayer", "disableTouch"}
    found = 0
    missing = ""
    for _, n in ipairs(names) do
      if type(LuaFunc[n]) == "function" then found = found + 1 else missing = missing .. n .. " " end
    end
    uid = LuaFunc:getUserID()
  )"),
            0);
  // The lookup only checks each name's type and calls none of them, so a renamed or dropped
  // function shows up in `missing`. An additional function in the module would not fail this.
  // number() gives -12345 for a global that isn't a number, so a chunk that stopped early can't
  // pass by accident.
  EXPECT_EQ(number("found"), 42) << text("missing");
  EXPECT_EQ(number("uid"), IPublicData::m_nUID);
}

TEST_F(ScriptBridgeTest, InitLuaResetDropsGlobalsAndNoResetAdds) {
  LogCapture log;
  LuaFunc::initLua("", false);
  ASSERT_NE(lua(), nullptr) << "the engine exists after an empty name";
  EXPECT_EQ(text("LuaFunc"), "<table>") << "and the module is registered";
  EXPECT_TRUE(log.lines().empty()) << "nothing ran";

  load("task_a.lua", "a = 1");
  load("extra.lua", "b = 2", false);
  EXPECT_EQ(number("a"), 1) << "without reset the first file's globals stay";
  EXPECT_EQ(number("b"), 2);
  // `a` came from the first load and outlived the second, which ran without reset. Only the third
  // load's reset can therefore explain its absence below.
  load("task_b.lua", "c = LuaFunc:getUserID()", true);
  EXPECT_EQ(text("a"), "<nil>") << "reset drops every global";
  EXPECT_EQ(number("c"), IPublicData::m_nUID) << "the new state has the module";
  LuaFunc::initLua("", false);
  EXPECT_EQ(number("c"), IPublicData::m_nUID) << "an empty name without reset keeps the state";
}

TEST_F(ScriptBridgeTest, ArgumentErrorsNameTheFunctionAndTheArgument) {
  struct Case {
    const char* code;
    const char* function;
    const char* argument;
  };
  // The colon call passes LuaFunc itself as argument #1, so script arguments count from #2: in
  // showGuide(1, 2, 3, true, 5) the surplus 5 is #6. With a dot nothing fills the self slot, or
  // the first number lands in it, hence #1. createCombatUnit(1, 1001, 1) fills #2 to #4 and fails
  // on the absent #5.
  const std::vector<Case> cases = {
      {"LuaFunc:moveMap(nil)", "moveMap", "argument #2 is 'nil'"},
      {"LuaFunc:moveMap({x = 1, y = 2})", "moveMap", "argument #2 is 'table'; 'Vec2' expected"},
      {"LuaFunc:showTroopLayer(1)", "showTroopLayer",
       "argument #2 is 'number'; 'boolean' expected"},
      {"LuaFunc:getUserID(1)", "getUserID", "argument #2"},
      {"LuaFunc:showGuide(1, 2, 3, true, 5)", "showGuide", "argument #6"},
      {"LuaFunc.getUserID()", "getUserID", "argument #1"},
      {"LuaFunc.Vec2Maker(1, 2)", "Vec2Maker", "argument #1"},
      {"LuaFunc:createCombatUnit(1, 1001, 1)", "createCombatUnit", "argument #5"},
      {"LuaFunc:playbasecar(LuaFunc:Vec2Maker(1, 1), 'x')", "playbasecar", "argument #3"},
      {"LuaFunc:callBattleOpen(12, 1)", "callBattleOpen", "argument #3"},
  };
  LuaFunc::initLua("", false);
  for (const Case& c : cases) {
    // A new capture for each case keeps the count of one line from including earlier errors.
    LogCapture log;
    EXPECT_NE(run(c.code), 0) << c.code;
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << c.code;
    EXPECT_NE(lines[0].find(std::string("error in function '") + c.function + "'."),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(c.argument), std::string::npos) << lines[0];
    // A failed call must leave the Lua stack balanced, or leftovers would pile up over the cases.
    EXPECT_EQ(lua_gettop(lua()->getLuaState()), 0) << c.code;
  }
  // The last case passes 12, which would have raised the tag from 7 had the arguments not been
  // checked before the body ran.
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 7) << "a refused call touches nothing";
}

TEST_F(ScriptBridgeTest, NumbersTruncateAndSaturateAndOptionalArgumentsDefault) {
  ASSERT_EQ(run("LuaFunc:callBattleOpen(12.9, true)"), 0);
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 12) << "truncated toward zero";
  EXPECT_TRUE(BattleSelectLayer::m_bShowUnLock);
  ASSERT_EQ(run("LuaFunc:callBattleOpen(8)"), 0);
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 12) << "never lowered";
  EXPECT_FALSE(BattleSelectLayer::m_bShowUnLock) << "the flag defaults to false";
  // Both values convert to ints below 12, so the tag, which only rises, stays put.
  ASSERT_EQ(run("LuaFunc:callBattleOpen(0/0) LuaFunc:callBattleOpen(-1/0)"), 0);
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 12) << "NaN is 0, minus infinity the lowest int";
  // This comes last among the tag checks because nothing can raise the tag past INT_MAX or lower
  // it afterwards.
  ASSERT_EQ(run("LuaFunc:callBattleOpen(1e300)"), 0);
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, INT_MAX) << "beyond int saturates";
  ASSERT_EQ(run("p = LuaFunc:Vec2Maker(-2.7, 3.25)"), 0);
  EXPECT_EQ(point("p"), engine::Vec2(-2.7f, 3.25f)) << "point coordinates stay floats";
}

TEST_F(ScriptBridgeTest, PointsAreCopiesCollectedByTheScriptEngine) {
  LogCapture log;
  ASSERT_EQ(run(R"(
    kept = LuaFunc:Vec2Maker(4, 5)
    for i = 1, 2000 do
      local p = LuaFunc:Vec2Maker(i, -i)
      LuaFunc:moveMap(p)
      LuaFunc:showGuideInMap(LuaFunc:getEnemyPos(i), 1)
    end
    collectgarbage()
    collectgarbage()
  )"),
            0);
  // `kept` is still referenced by a global, so two full collections must spare it while the loop's
  // unreferenced points are released.
  EXPECT_EQ(point("kept"), engine::Vec2(4, 5));
  // A mismatched release (free of a new copy) or a double one fails under
  // the address sanitizer here or when the state closes.
  LuaFunc::initLua("", true);
  EXPECT_EQ(text("kept"), "<nil>");
}

TEST_F(ScriptBridgeTest, AnEventRaisedInsideAFunctionLeavesItsResultAlone) {
  // showTalk with a talk the table lacks ends at once: callTalkOver runs
  // nested, inside the script's own call.
  load("nested.lua", R"(
    function callTalkOver(id) over = id; inner = LuaFunc:getUserID() end
    LuaFunc:showTalk(424242)
    after = LuaFunc:getUserID()
  )");
  // The handler is defined before showTalk is called, since the event fires during that call.
  // `over` proves it ran with the talk's id, and `after` proves the outer script went on and still
  // got its own result.
  EXPECT_EQ(number("over"), 424242);
  EXPECT_EQ(number("inner"), IPublicData::m_nUID);
  EXPECT_EQ(number("after"), IPublicData::m_nUID);
  EXPECT_EQ(lua_gettop(lua()->getLuaState()), 0);
}

}  // namespace
