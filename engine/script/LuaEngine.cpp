#include "engine/script/LuaEngine.h"

#include <cassert>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

const char kBom[] = "\xEF\xBB\xBF";

// The script text without a leading UTF-8 byte-order mark.
std::string withoutBom(std::string text) {
  if (text.compare(0, 3, kBom) == 0) text.erase(0, 3);
  return text;
}

}  // namespace

// Counts engine-made calls so that a removal during one is deferred, and hands
// a retired engine back to the manager when the outermost call ends. Nothing
// may touch the engine after the scope closes: the manager may destroy it.
class LuaEngine::CallScope {
 public:
  explicit CallScope(LuaEngine* engine) : engine_(engine) { ++engine_->callDepth_; }
  ~CallScope() {
    if (--engine_->callDepth_ == 0 && engine_->retired_) {
      ScriptEngineManager::getInstance()->collectRetired();
    }
  }

 private:
  LuaEngine* engine_;
};

LuaEngine* LuaEngine::create() { return new LuaEngine(); }

LuaEngine::LuaEngine() : state_(luaL_newstate()) {
  assert(state_ != nullptr && "out of memory creating a Lua state");
  luaL_openlibs(state_);

  lua_pushcfunction(state_, &LuaEngine::luaPrint);
  lua_setglobal(state_, "print");

  // Our loader goes right after the preload one, so scripts in the resource
  // search paths win over anything on package.path.
  lua_getglobal(state_, "package");
  lua_getfield(state_, -1, "loaders");
  if (lua_istable(state_, -1)) {
    int n = static_cast<int>(lua_objlen(state_, -1));
    for (int i = n; i >= 2; --i) {
      lua_rawgeti(state_, -1, i);
      lua_rawseti(state_, -2, i + 1);
    }
    lua_pushlightuserdata(state_, this);
    lua_pushcclosure(state_, &LuaEngine::luaRequireLoader, 1);
    lua_rawseti(state_, -2, 2);
  }
  lua_settop(state_, 0);
}

LuaEngine::~LuaEngine() {
  assert(!isCallActive() && "a Lua engine destroyed while a call into it is running");
  lua_close(state_);
}

bool LuaEngine::isCallActive() const {
  if (callDepth_ > 0) return true;
  lua_Debug ar;
  return lua_getstack(state_, 0, &ar) != 0;
}

void LuaEngine::logError(int top) {
  const char* msg = lua_tostring(state_, -1);
  if (msg != nullptr) {
    log("[LUA ERROR] %s", msg);
  } else {
    log("[LUA ERROR] (error object is a %s value)", luaL_typename(state_, -1));
  }
  lua_settop(state_, top);
}

bool LuaEngine::callPrepared(int top, int nargs) {
  bool ok;
  {
    CallScope scope(this);
    int status = lua_pcall(state_, nargs, 0, 0);
    ok = status == 0;
    if (!ok) logError(top);
    lua_settop(state_, top);
  }
  return ok;
}

int LuaEngine::runChunk(int top, int loadStatus) {
  int status = loadStatus;
  {
    CallScope scope(this);
    if (status == 0) status = lua_pcall(state_, 0, 0, 0);
    if (status != 0) logError(top);
    lua_settop(state_, top);
  }
  return status;
}

int LuaEngine::executeString(const std::string& code) {
  int top = lua_gettop(state_);
  int status = luaL_loadbuffer(state_, code.data(), code.size(), code.c_str());
  return runChunk(top, status);
}

int LuaEngine::executeScriptFile(const std::string& path) {
  int top = lua_gettop(state_);
  FileUtils* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(path);
  if (full.empty()) {
    log("[LUA ERROR] cannot open script file %s", path.c_str());
    return LUA_ERRFILE;
  }
  std::string code = withoutBom(files->getStringFromFile(full));
  std::string chunkName = "@" + path;
  int status = luaL_loadbuffer(state_, code.data(), code.size(), chunkName.c_str());
  return runChunk(top, status);
}

void LuaEngine::addSearchPath(const std::string& path) {
  if (path.empty()) return;
  for (const std::string& p : searchPaths_) {
    if (p == path) return;
  }
  searchPaths_.push_back(path);

  int top = lua_gettop(state_);
  pushRawGlobal("package");
  if (lua_istable(state_, -1)) {
    lua_pushliteral(state_, "path");
    lua_rawget(state_, -2);
    std::string luaPath = lua_isstring(state_, -1) ? lua_tostring(state_, -1) : "";
    lua_pop(state_, 1);
    std::string folder = path.back() == '/' ? path : path + "/";
    luaPath += (luaPath.empty() ? "" : ";") + folder + "?.lua";
    lua_pushliteral(state_, "path");
    lua_pushlstring(state_, luaPath.data(), luaPath.size());
    lua_rawset(state_, -3);
  }
  lua_settop(state_, top);
}

void LuaEngine::registerFunction(const std::string& name, lua_CFunction fn) {
  lua_pushlstring(state_, name.data(), name.size());
  lua_pushcfunction(state_, fn);
  lua_rawset(state_, LUA_GLOBALSINDEX);
}

void LuaEngine::pushRawGlobal(const char* name) {
  lua_pushstring(state_, name);
  lua_rawget(state_, LUA_GLOBALSINDEX);
}

// Lua raises errors with longjmp, which skips C++ destructors: in the two
// functions below no C++ object with a destructor is alive when an error may
// be raised.

// print(...): like the standard one (each argument through tostring), but one
// line to the engine log.
int LuaEngine::luaPrint(lua_State* L) {
  int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    lua_replace(L, i);
  }
  std::string line;
  for (int i = 1; i <= n; ++i) {
    size_t len = 0;
    const char* s = lua_tolstring(L, i, &len);
    if (i > 1) line.push_back('\t');
    line.append(s, len);
  }
  log("%s", line.c_str());
  return 0;
}

// Looks `name` up for require. Leaves the loaded chunk (returns 0), a "not
// found" message (1) or an error message (2) on the stack.
int LuaEngine::findModule(lua_State* L, const char* name) const {
  std::string relative = name;
  for (char& c : relative) {
    if (c == '.') c = '/';
  }
  relative += ".lua";

  std::vector<std::string> candidates{relative};
  for (const std::string& p : searchPaths_) {
    candidates.push_back((p.back() == '/' ? p : p + "/") + relative);
  }
  FileUtils* files = FileUtils::getInstance();
  for (const std::string& candidate : candidates) {
    std::string full = files->fullPathForFilename(candidate);
    if (full.empty()) continue;
    std::string code = withoutBom(files->getStringFromFile(full));
    std::string chunkName = "@" + candidate;
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
      std::string message = "error loading module '" + std::string(name) + "' from file '" +
                            candidate + "':\n\t" + lua_tostring(L, -1);
      lua_pop(L, 1);
      lua_pushlstring(L, message.data(), message.size());
      return 2;
    }
    return 0;
  }
  std::string notFound = "\n\tno file '" + relative + "' in the file search paths";
  lua_pushlstring(L, notFound.data(), notFound.size());
  return 1;
}

// package.loaders entry: "a.b" -> "a/b.lua" through FileUtils, as it is and
// under each folder given to addSearchPath.
int LuaEngine::luaRequireLoader(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  auto* self = static_cast<LuaEngine*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (self->findModule(L, name) == 2) return lua_error(L);
  return 1;
}

}  // namespace engine
