#pragma once
// One Lua 5.1 interpreter state with the standard libraries.
//
// Running code: executeString and executeScriptFile return 0 on success and a
// non-zero code on failure, with one log line "[LUA ERROR] <message>". Script
// files are found through FileUtils (its search paths, prepended ones
// included); a UTF-8 byte-order mark is skipped and the chunk is named
// "@<path>", so error messages read "path:line: ...".
//
// `require "a.b"` loads "a/b.lua" through FileUtils, tried as it is and then
// under every folder given to addSearchPath (which also extends package.path).
// `print` writes one line to the engine log, arguments separated by tabs.
//
// Calls the engine makes (executeString, executeScriptFile,
// callGlobalFunction) leave the stack height as they found it, and nest to any
// depth: a native function called from Lua may call back into Lua on the same
// state. The engine registers nothing of the game's; the game opens tolua++ and
// its module on getLuaState() itself.
//
// Main thread only. Owned by ScriptEngineManager once handed to it; the
// manager defers destroying an engine while a call into it is running.

#include <lua.hpp>

#include <string>
#include <vector>

namespace engine {

class LuaEngine {
 public:
  // A new engine with a fresh state. The caller owns it until it hands it to
  // ScriptEngineManager::setScriptEngine.
  static LuaEngine* create();
  ~LuaEngine();
  LuaEngine(const LuaEngine&) = delete;
  LuaEngine& operator=(const LuaEngine&) = delete;

  // For raw calls (lua_getglobal, lua_pcall, lua_settop ...).
  lua_State* getLuaState() const { return state_; }

  int executeString(const std::string& code);
  int executeScriptFile(const std::string& path);

  // Adds a folder for `require` (and to package.path).
  void addSearchPath(const std::string& path);

  // Makes `fn` the global `name`.
  void registerFunction(const std::string& name, lua_CFunction fn);

  // Calls the global function `name` with the given arguments (integers,
  // floating point numbers, bools, strings) and discards its results.
  // When the global is not a function: returns false, calls nothing, logs
  // nothing. A script error is logged as one "[LUA ERROR]" line and discarded;
  // the result is then false. True when the function ran to its end.
  template <typename... Args>
  bool callGlobalFunction(const char* name, const Args&... args) {
    int top = lua_gettop(state_);
    pushRawGlobal(name);
    if (!lua_isfunction(state_, -1)) {
      lua_settop(state_, top);
      return false;
    }
    (pushArgument(args), ...);
    return callPrepared(top, static_cast<int>(sizeof...(Args)));
  }

  // True while any call into this state is on the C stack: one the engine
  // made, or a raw lua_pcall that reached a native function.
  bool isCallActive() const;

 private:
  friend class ScriptEngineManager;
  class CallScope;

  LuaEngine();
  // Globals are read and written raw: a script may give the globals table a
  // metatable that raises errors for unknown names ("strict" mode), and an
  // error outside protected mode would abort the process.
  void pushRawGlobal(const char* name);
  // Runs the function and arguments above `top` in protected mode; restores
  // the stack to `top`.
  bool callPrepared(int top, int nargs);
  int runChunk(int top, int loadStatus);
  void logError(int top);

  void pushArgument(int v) { lua_pushinteger(state_, v); }
  void pushArgument(unsigned v) { lua_pushnumber(state_, v); }
  void pushArgument(long v) { lua_pushnumber(state_, static_cast<lua_Number>(v)); }
  void pushArgument(unsigned long v) { lua_pushnumber(state_, static_cast<lua_Number>(v)); }
  void pushArgument(long long v) { lua_pushnumber(state_, static_cast<lua_Number>(v)); }
  void pushArgument(unsigned long long v) { lua_pushnumber(state_, static_cast<lua_Number>(v)); }
  void pushArgument(float v) { lua_pushnumber(state_, v); }
  void pushArgument(double v) { lua_pushnumber(state_, v); }
  void pushArgument(bool v) { lua_pushboolean(state_, v ? 1 : 0); }
  void pushArgument(const char* v) { lua_pushstring(state_, v != nullptr ? v : ""); }
  void pushArgument(const std::string& v) { lua_pushlstring(state_, v.data(), v.size()); }

  static int luaPrint(lua_State* L);
  static int luaRequireLoader(lua_State* L);
  int findModule(lua_State* L, const char* name) const;

  lua_State* state_;
  int callDepth_ = 0;
  bool retired_ = false;  // removed from the manager while a call was running
  std::vector<std::string> searchPaths_;
};

}  // namespace engine
