#include <gtest/gtest.h>

#include <string>

#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"

using engine::LuaEngine;
using engine::ScriptEngineManager;
using testsupport::LogCapture;

namespace {

// Counts closed states: each engine gets a userdata whose __gc runs when its
// state is closed.
int g_closed = 0;
int countClose(lua_State*) {
  ++g_closed;
  return 0;
}
LuaEngine* trackedEngine() {
  LuaEngine* e = LuaEngine::create();
  lua_State* L = e->getLuaState();
  lua_newuserdata(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, countClose);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, "closeTracker");
  return e;
}

int g_marks = 0;
int mark(lua_State*) {
  ++g_marks;
  return 0;
}

// What the game's initLua(file, reset = true) does from inside a script call.
int resetScripting(lua_State*) {
  ScriptEngineManager* m = ScriptEngineManager::getInstance();
  m->removeScriptEngine();
  if (m->getScriptEngine() != nullptr) ++g_marks;  // must already be gone
  LuaEngine* fresh = trackedEngine();
  m->setScriptEngine(fresh);
  fresh->executeString("fresh = true");
  return 0;
}

int removeOnly(lua_State*) {
  ScriptEngineManager::getInstance()->removeScriptEngine();
  return 0;
}

class ScriptEngineManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEngineManager::destroyInstance();
    g_closed = 0;
    g_marks = 0;
  }
  void TearDown() override { ScriptEngineManager::destroyInstance(); }
  ScriptEngineManager* manager() { return ScriptEngineManager::getInstance(); }
};

TEST_F(ScriptEngineManagerTest, OwnsOneEngineAtATime) {
  EXPECT_EQ(manager()->getScriptEngine(), nullptr);
  manager()->removeScriptEngine();  // nothing to remove
  LuaEngine* first = trackedEngine();
  manager()->setScriptEngine(first);
  EXPECT_EQ(manager()->getScriptEngine(), first);
  manager()->setScriptEngine(first);  // the same engine again changes nothing
  EXPECT_EQ(g_closed, 0);

  LuaEngine* second = trackedEngine();
  manager()->setScriptEngine(second);
  EXPECT_EQ(g_closed, 1);  // the previous one is destroyed
  EXPECT_EQ(manager()->getScriptEngine(), second);
  manager()->removeScriptEngine();
  EXPECT_EQ(g_closed, 2);
  EXPECT_EQ(manager()->getScriptEngine(), nullptr);

  manager()->setScriptEngine(trackedEngine());
  ScriptEngineManager::destroyInstance();
  EXPECT_EQ(g_closed, 3);
}

TEST_F(ScriptEngineManagerTest, ResetDuringAnEngineCallIsDeferred) {
  LuaEngine* old = trackedEngine();
  manager()->setScriptEngine(old);
  old->registerFunction("resetScripting", resetScripting);
  old->registerFunction("mark", mark);
  LogCapture capture;
  // The script goes on running after the reset: its state must still exist.
  EXPECT_EQ(old->executeString("resetScripting() mark() local t = {} for i = 1, 100 do t[i] = i end mark()"), 0);
  EXPECT_EQ(g_marks, 2);
  EXPECT_EQ(g_closed, 1);  // destroyed as the outermost call returned
  LuaEngine* fresh = manager()->getScriptEngine();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(capture.lines().empty());
  lua_getglobal(fresh->getLuaState(), "fresh");
  EXPECT_TRUE(lua_toboolean(fresh->getLuaState(), -1));
  lua_pop(fresh->getLuaState(), 1);
}

TEST_F(ScriptEngineManagerTest, RemovalDuringANestedCallWaitsForTheOutermost) {
  LuaEngine* e = trackedEngine();
  manager()->setScriptEngine(e);
  e->registerFunction("removeOnly", removeOnly);
  e->registerFunction("mark", mark);
  ASSERT_EQ(e->executeString("function inner() removeOnly() mark() end "
                             "function outer() inner() mark() end"),
            0);
  EXPECT_TRUE(e->callGlobalFunction("outer"));
  EXPECT_EQ(g_marks, 2);
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(manager()->getScriptEngine(), nullptr);
}

// The game raises its events with raw calls on the state; the engine only
// learns that they ended at the next use of the manager.
TEST_F(ScriptEngineManagerTest, RemovalDuringARawCallIsDeferred) {
  LuaEngine* old = trackedEngine();
  manager()->setScriptEngine(old);
  old->registerFunction("resetScripting", resetScripting);
  ASSERT_EQ(old->executeString("function callTalkOver() resetScripting() end"), 0);

  lua_State* L = old->getLuaState();
  lua_getglobal(L, "callTalkOver");
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
  lua_settop(L, 0);  // the caller still owns a live state here
  EXPECT_EQ(g_closed, 0);

  LuaEngine* fresh = manager()->getScriptEngine();
  EXPECT_EQ(g_closed, 1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
}

}  // namespace

namespace {

// A collector of the game's that asks for the engine while a state closes.
int askWhileClosing(lua_State*) {
  ++g_closed;
  ScriptEngineManager::getInstance()->getScriptEngine();
  return 0;
}

TEST_F(ScriptEngineManagerTest, CollectorsMayUseTheManagerWhileAStateCloses) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) {
      LuaEngine* e = LuaEngine::create();
      lua_State* L = e->getLuaState();
      lua_newuserdata(L, 1);
      lua_newtable(L);
      lua_pushcfunction(L, askWhileClosing);
      lua_setfield(L, -2, "__gc");
      lua_setmetatable(L, -2);
      lua_setfield(L, LUA_REGISTRYINDEX, "asker");
      e->registerFunction("resetScripting", resetScripting);
      manager()->setScriptEngine(e);
      EXPECT_EQ(e->executeString("resetScripting()"), 0);
    }
    manager()->removeScriptEngine();
  }
  ScriptEngineManager::destroyInstance();
  EXPECT_EQ(g_closed, 12);  // 6 askers and 6 fresh engines
}

}  // namespace
