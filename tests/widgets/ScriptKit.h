#pragma once
// Running real Lua against the game's script bridge: scripts are written to
// the test's writable folder (searched first), initLua runs them, and
// globals are read back.
#include <tolua++.h>

#include <climits>
#include <string>

#include "WidgetsTestBase.h"
#include "campaign/BattleSelectLayer.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/storage/FileUtils.h"
#include "widgets/LuaFunc.h"

namespace scriptkit {

class ScriptTest : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
  }
  void TearDown() override {
    BattleSelectLayer::m_nOpenTag = 7;
    BattleSelectLayer::m_bShowUnLock = false;
    WidgetsTest::TearDown();
  }
  static engine::LuaEngine* lua() {
    return engine::ScriptEngineManager::getInstance()->getScriptEngine();
  }
  // Writes script/<name> and runs it with initLua.
  void load(const std::string& name, const std::string& code, bool reset = true) {
    env.writable().write("script/" + name, code);
    LuaFunc::initLua("script/" + name, reset);
  }
  // Runs `code` on the current engine (made when there is none); 0 on success.
  int run(const std::string& code) {
    if (lua() == nullptr) LuaFunc::initLua("", false);
    return lua()->executeString(code);
  }
  double number(const char* name) {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, name);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -12345.0;
    lua_pop(L, 1);
    return v;
  }
  std::string text(const char* name) {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, name);
    std::string v =
        lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
    lua_pop(L, 1);
    return v;
  }
  // The "Vec2" a global holds, (-1, -1) when it is none.
  engine::Vec2 point(const char* name) {
    lua_State* L = lua()->getLuaState();
    lua_getglobal(L, name);
    engine::Vec2 v(-1, -1);
    tolua_Error err;
    if (tolua_isusertype(L, -1, "Vec2", 0, &err) && !lua_isnil(L, -1))
      v = *static_cast<engine::Vec2*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return v;
  }
};

}  // namespace scriptkit
