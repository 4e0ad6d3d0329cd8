/*
 * Runs Lua code through LuaEngine and checks the results, the Lua stack and the log. Scripts leave
 * their results in Lua globals, which globalString() reads back, while LogCapture collects the
 * "[LUA ERROR]" lines that failures produce. Many tests also compare the stack height before and
 * after, because an engine call must leave the caller's values as they were. Later tests let Lua
 * call native functions, nest calls in both directions, bind a C++ type through tolua++ and make
 * unknown globals an error.
 */
#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::LuaEngine;
using engine::ScriptEngineManager;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

// Gives each test a new manager, file system object and Lua state, with an empty temporary
// directory as the resource root. The singletons are destroyed before and after a test, so neither
// globals nor search paths carry over.
class LuaEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEngineManager::destroyInstance();
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setDefaultResourceRootPath(root.path());
    engine = LuaEngine::create();
    // The manager takes ownership here, which is why TearDown() does not delete the engine.
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->getLuaState();
  }
  void TearDown() override {
    ScriptEngineManager::destroyInstance();
    FileUtils::destroyInstance();
  }

  // Returns a global as text, or its type in angle brackets, such as "<nil>" for one that was
  // never set. Numbers pass lua_isstring() too, and only the stack copy is converted, so the
  // global keeps its type. The text is copied before the pop, since Lua may free the string after
  // it.
  std::string globalString(const char* name) {
    lua_getglobal(L, name);
    std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
    lua_pop(L, 1);
    return s;
  }

  TempDir root{"lua-root"};
  // Owned by the manager. Both this and L dangle once the engine has been removed or replaced.
  LuaEngine* engine = nullptr;
  lua_State* L = nullptr;
};

TEST_F(LuaEngineTest, RunsStringsWithTheStandardLibraries) {
  LogCapture capture;
  lua_pushnumber(L, 99);  // something of the caller's on the stack
  EXPECT_EQ(engine->executeString("x = string.format('%d-%s', math.max(1, 7), table.concat({'a','b'}))"), 0);
  EXPECT_EQ(globalString("x"), "7-ab");
  EXPECT_EQ(engine->executeString("return 1, 2, 3"), 0);
  // The three returned values were dropped and only the caller's 99 remains.
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LuaEngineTest, ErrorsGiveOneLineAndANonZeroResult) {
  struct Case {
    std::string code;
    std::string line;
  };
  // Code run from a string has its own text as the chunk name, so it shows up in the message. A
  // table passed to error() carries no text or position, so only its type can be reported.
  const std::vector<Case> cases = {
      {"x = = 1", "[LUA ERROR] [string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"error('boom')", "[LUA ERROR] [string \"error('boom')\"]:1: boom"},
      {"error({})", "[LUA ERROR] (error object is a table value)"},
      {"local t = nil; t.x = 1", "[LUA ERROR] [string \"local t = nil; t.x = 1\"]:1: attempt to index local 't' (a nil value)"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that the comparison below sees this case's line and no
    // earlier one.
    LogCapture capture;
    int top = lua_gettop(L);
    EXPECT_NE(engine->executeString(c.code), 0) << c.code;
    // An error message left behind on the stack would show up here as top + 1.
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(LuaEngineTest, ScriptFilesComeThroughTheSearchPaths) {
  // A hex escape takes in all hex digits that follow it, so the script text after the byte-order
  // mark must not begin with 0-9 or a-f.
  root.write("script/task_1.lua", "\xEF\xBB\xBFloaded = 'packaged'\n");
  root.write("upd/script/task_1.lua", "loaded = 'updated'\n");
  root.write("script/bad.lua", "local a = 1\nerror('broken here')\n");
  root.write("script/syntax.lua", "function f(\n");

  LogCapture capture;
  EXPECT_EQ(engine->executeScriptFile("script/task_1.lua"), 0);  // byte-order mark skipped
  EXPECT_EQ(globalString("loaded"), "packaged");
  // With true the new path is searched ahead of the root, so the same relative name now finds the
  // updated file.
  FileUtils::getInstance()->addSearchPath("upd/", true);
  EXPECT_EQ(engine->executeScriptFile("script/task_1.lua"), 0);
  EXPECT_EQ(globalString("loaded"), "updated");
  // A full path goes straight to its file, past the search order, and so brings back the packaged
  // version.
  EXPECT_EQ(engine->executeScriptFile(root.path() + "script/task_1.lua"), 0);
  EXPECT_EQ(globalString("loaded"), "packaged");
  EXPECT_TRUE(capture.lines().empty());

  EXPECT_NE(engine->executeScriptFile("script/bad.lua"), 0);
  EXPECT_NE(engine->executeScriptFile("script/syntax.lua"), 0);
  EXPECT_NE(engine->executeScriptFile("script/missing.lua"), 0);
  EXPECT_NE(engine->executeScriptFile(""), 0);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "[LUA ERROR] script/bad.lua:2: broken here",
                                 "[LUA ERROR] script/syntax.lua:2: <name> or '...' expected near '<eof>'",
                                 "[LUA ERROR] cannot open script file script/missing.lua",
                                 "[LUA ERROR] cannot open script file ",
                             }));
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngineTest, CallsGlobalsWithArguments) {
  ASSERT_EQ(engine->executeString(R"(
    function callLayerOpen(tag) opened = tag; openedType = type(tag) end
    function mixed(i, f, b, s, n) got = string.format('%d|%.2f|%s|%s|%s', i, f, tostring(b), s, type(n)) end
    function callResTransOver() over = (over or 0) + 1; return 1, 2, 3 end
    function broken(x) error('bad ' .. x) end
    notAFunction = 5
  )"),
            0);
  LogCapture capture;
  lua_pushstring(L, "caller's");
  int top = lua_gettop(L);

  EXPECT_TRUE(engine->callGlobalFunction("callLayerOpen", 1026));
  EXPECT_EQ(globalString("opened"), "1026");
  EXPECT_EQ(globalString("openedType"), "number");
  // The two calls to mixed() cover int, float, bool, std::string and double, then long, a string
  // literal and unsigned. The Lua side formats them, so a wrong conversion changes the text.
  EXPECT_TRUE(engine->callGlobalFunction("mixed", 7, 2.5f, true, std::string("str"), 3.0));
  EXPECT_EQ(globalString("got"), "7|2.50|true|str|number");
  EXPECT_TRUE(engine->callGlobalFunction("mixed", -3L, 0.25, false, "lit", 1u));
  EXPECT_EQ(globalString("got"), "-3|0.25|false|lit|number");
  EXPECT_TRUE(engine->callGlobalFunction("callResTransOver"));
  EXPECT_EQ(globalString("over"), "1");
  // callResTransOver() returned three values; none of them may stay on the stack.
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_TRUE(capture.lines().empty());

  // Not a function: no call, no log.
  EXPECT_FALSE(engine->callGlobalFunction("callNobodyDefines", 1));
  EXPECT_FALSE(engine->callGlobalFunction("notAFunction"));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(lua_gettop(L), top);

  EXPECT_FALSE(engine->callGlobalFunction("broken", "x"));
  // The chunk's first line is empty, so Lua shortens its name to "...".
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"[LUA ERROR] [string \"...\"]:5: bad x"});
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_STREQ(lua_tostring(L, -1), "caller's");
}

TEST_F(LuaEngineTest, PrintWritesOneLogLine) {
  LogCapture capture;
  EXPECT_EQ(engine->executeString("print('a', 1, nil, true, 2.5) print() print('x\\ty')"), 0);
  // Arguments are joined with tabs, and a call without any still writes an empty line. The doubled
  // backslash lets Lua, not C++, turn \t into a tab.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"a\t1\tnil\ttrue\t2.5", "", "x\ty"}));
}

TEST_F(LuaEngineTest, RequireResolvesThroughFileUtils) {
  root.write("lib/util.lua", "\xEF\xBB\xBFlocal M = {} function M.twice(x) return 2 * x end return M\n");
  root.write("script/helpers.lua", "return { name = 'helpers' }\n");
  root.write("upd/lib/util.lua", "return { twice = function(x) return 3 * x end }\n");
  root.write("lib/broken.lua", "return {\n");
  LogCapture capture;
  // The dot in the module name becomes a directory separator, so this loads lib/util.lua: 2 * 21 =
  // 42.
  EXPECT_EQ(engine->executeString("r = require('lib.util').twice(21)"), 0);
  EXPECT_EQ(globalString("r"), "42");
  // Modules load once.
  FileUtils::getInstance()->addSearchPath("upd", true);
  // The copy under upd would give 3. The result 2 shows that the module already loaded is used
  // again.
  EXPECT_EQ(engine->executeString("r = require('lib.util').twice(1)"), 0);
  EXPECT_EQ(globalString("r"), "2");

  // helpers.lua lies under script/, which is not searched yet.
  EXPECT_NE(engine->executeString("require 'helpers'"), 0);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("no file 'helpers.lua' in the file search paths"),
            std::string::npos)
      << capture.lines()[0];
  // Added twice to show that a repeated path does not get in the way of the lookup.
  engine->addSearchPath("script");
  engine->addSearchPath("script");
  EXPECT_EQ(engine->executeString("h = require('helpers').name"), 0);
  EXPECT_EQ(globalString("h"), "helpers");
  EXPECT_EQ(engine->executeString("p = package.path"), 0);
  EXPECT_NE(globalString("p").find(";script/?.lua"), std::string::npos);

  // The size check below counts lines from here, so the earlier failure has to be cleared.
  capture.clear();
  EXPECT_NE(engine->executeString("require 'lib.broken'"), 0);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("error loading module 'lib.broken' from file 'lib/broken.lua'"),
            std::string::npos)
      << capture.lines()[0];
}

// luaL_checknumber() does not return when an argument is no number: it raises a Lua error that
// leaves the function at once. The returned 1 is the count of results on the stack.
int nativeAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}

TEST_F(LuaEngineTest, RegisteredNativeFunctionsAreCallable) {
  engine->registerFunction("nativeAdd", &nativeAdd);
  EXPECT_EQ(engine->executeString("sum = nativeAdd(40, 2)"), 0);
  EXPECT_EQ(globalString("sum"), "42");
  LogCapture capture;
  EXPECT_NE(engine->executeString("nativeAdd('x')"), 0);
  EXPECT_EQ(capture.count("bad argument #1 to 'nativeAdd'"), 1u);
}

// Lua -> C++ -> Lua on one state, to some depth.
int nativeDescend(lua_State* L) {
  int n = static_cast<int>(luaL_checkinteger(L, 1));
  // A native function receives only the state, so it finds the engine through the manager.
  LuaEngine* e = ScriptEngineManager::getInstance()->getScriptEngine();
  lua_pushnumber(L, 123);  // junk of our own: the nested call must not disturb it
  if (n > 0) e->callGlobalFunction("descend", n - 1);
  lua_getglobal(L, "depthReached");
  lua_Integer reached = lua_tointeger(L, -1);
  lua_pop(L, 1);
  // With the global popped, the marker has to be on top again. Anything else means that the nested
  // call left or removed a value.
  if (lua_tointeger(L, -1) != 123) return luaL_error(L, "stack disturbed at %d", n);
  lua_pushinteger(L, reached);
  return 1;
}

// descend() and nativeDescend() call each other with n going from 60 down to 0, so depthReached
// ends at 60 - 0 = 60.
TEST_F(LuaEngineTest, CallsNest) {
  engine->registerFunction("nativeDescend", &nativeDescend);
  ASSERT_EQ(engine->executeString(R"(
    depthReached = 0
    function descend(n) depthReached = math.max(depthReached, 60 - n); return nativeDescend(n) end
  )"),
            0);
  LogCapture capture;
  EXPECT_TRUE(engine->callGlobalFunction("descend", 60));
  EXPECT_EQ(globalString("depthReached"), "60");
  // The streamed text is evaluated only when the check fails, and then there is a first line to
  // read.
  EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
  EXPECT_EQ(lua_gettop(L), 0);
}

// --- a tolua++ usertype like the game's "Vec2" ---------------------------------

struct TestPoint {
  // Number of points constructed and not yet destroyed, which makes collection by Lua visible to
  // the test.
  static int alive;
  float x, y;
  TestPoint(float ax, float ay) : x(ax), y(ay) { ++alive; }
  ~TestPoint() { --alive; }
};
int TestPoint::alive = 0;

// Runs when Lua collects a point it owns, and frees the C++ object.
int collectPoint(lua_State* L) {
  delete static_cast<TestPoint*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

// Called with a colon from Lua, so argument 1 is the PointFunc table and the numbers are 2 and 3.
// tolua_error() raises a Lua error, so the return after it is only formal.
int pointMaker(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "PointFunc", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
      !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
    tolua_error(L, "#ferror in function 'pointMaker'.", &err);
    return 0;
  }
  auto* p = new TestPoint(static_cast<float>(tolua_tonumber(L, 2, 0)),
                          static_cast<float>(tolua_tonumber(L, 3, 0)));
  tolua_pushusertype(L, p, "Vec2");
  // Hands the point to Lua. Without this the collector would never run for it and the object would
  // leak.
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// nil has a check of its own because the pointer is dereferenced below.
int pointSum(lua_State* L) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "PointFunc", 0, &err) ||
      (lua_isnil(L, 2) || !tolua_isusertype(L, 2, "Vec2", 0, &err)) || !tolua_isnoobj(L, 3, &err)) {
    tolua_error(L, "#ferror in function 'pointSum'.", &err);
    return 0;
  }
  auto* p = static_cast<TestPoint*>(tolua_tousertype(L, 2, nullptr));
  lua_pushnumber(L, p->x + p->y);
  return 1;
}

// Declares the type names first, then the classes and functions that refer to them. Each
// tolua_beginmodule() needs its tolua_endmodule(); the null name stands for the global table. Only
// Vec2 gets a collector, as PointFunc is just a table of functions.
int openPointModule(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "Vec2");
  tolua_usertype(L, "PointFunc");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "Vec2", "Vec2", "", collectPoint);
  tolua_cclass(L, "PointFunc", "PointFunc", "", nullptr);
  tolua_beginmodule(L, "PointFunc");
  tolua_function(L, "pointMaker", pointMaker);
  tolua_function(L, "pointSum", pointSum);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

TEST_F(LuaEngineTest, TypesRegisteredThroughToluaAreCollected) {
  openPointModule(L);
  // The counter is static, so it is reset before the points are counted.
  TestPoint::alive = 0;
  EXPECT_EQ(engine->executeString(R"(
    local p = PointFunc:pointMaker(1.5, 2)
    total = PointFunc:pointSum(p)
    for i = 1, 10 do PointFunc:pointMaker(i, i) end
  )"),
            0);
  EXPECT_EQ(globalString("total"), "3.5");
  EXPECT_EQ(engine->executeString("collectgarbage()"), 0);
  // Eleven points were made: p, which went out of scope with the chunk, and ten that were never
  // stored.
  EXPECT_EQ(TestPoint::alive, 0);

  LogCapture capture;
  EXPECT_NE(engine->executeString("PointFunc:pointSum(nil)"), 0);
  EXPECT_NE(engine->executeString("PointFunc:pointSum({})"), 0);
  ASSERT_EQ(capture.lines().size(), 2u);
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.rfind("[LUA ERROR] ", 0), 0u) << line;
    EXPECT_NE(line.find("error in function 'pointSum'."), std::string::npos) << line;
  }

  // Points still held when the engine goes are freed with its state.
  EXPECT_EQ(engine->executeString("kept = PointFunc:pointMaker(0, 0)"), 0);
  EXPECT_EQ(TestPoint::alive, 1);
  // Closing the state runs the remaining collectors. From here on engine and L must not be used.
  ScriptEngineManager::getInstance()->removeScriptEngine();
  EXPECT_EQ(TestPoint::alive, 0);
}

}  // namespace

namespace {

// Scripts may make unknown globals an error; the engine's own lookups must not
// turn that into an unprotected error.
TEST_F(LuaEngineTest, StrictGlobalsDoNotBreakEngineCalls) {
  engine->registerFunction("nativeAdd", &nativeAdd);
  // Installed last in the chunk, so that known() can still be defined. Do not use globalString()
  // after this: its plain lookup of a missing name would raise an error outside any protected
  // call.
  ASSERT_EQ(engine->executeString(R"(
    function known() return 1 end
    setmetatable(_G, {
      __index = function(_, k) error("undeclared " .. tostring(k), 2) end,
      __newindex = function(_, k) error("assignment to " .. tostring(k), 2) end,
    })
  )"),
            0);
  LogCapture capture;
  EXPECT_FALSE(engine->callGlobalFunction("callNobodyDefines", 1));
  EXPECT_TRUE(engine->callGlobalFunction("known"));
  // Adds a new global, which must get past __newindex without raising.
  engine->registerFunction("nativeAdd2", &nativeAdd);
  engine->addSearchPath("script");
  EXPECT_EQ(engine->executeString("assert(rawget(_G, 'nativeAdd2')(1, 2) == 3)"), 0);
  EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
  // The scripts' own lookups stay strict: the same kind of missing name that the engine passed
  // over is an error here.
  EXPECT_NE(engine->executeString("local x = undeclaredName"), 0);
  EXPECT_EQ(capture.count("undeclared undeclaredName"), 1u);
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
