// Arbitrary bytes as a script run by the game's script engine, followed by
// the game's events that call into a loaded script (LuaFunc), as a battle or
// the guide would raise them.
//
// The harness, not the game, bounds a script: the libraries that reach the
// system (os, io, loading files) are removed, a run stops after a fixed
// number of instructions and an allocation budget caps its memory, so an
// endless loop or a huge string ends the run instead of the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "widgets/LuaFunc.h"

namespace {

constexpr int kInstructionsPerCheck = 1000;
constexpr int kChecksPerRun = 500;
constexpr int64_t kMemoryBudget = int64_t{8} << 20;

struct Budget {
  // Signed: blocks made before the budget was installed are freed through it.
  int64_t used = 0;
  int checks = 0;
};
Budget budget;

void* BoundedAlloc(void*, void* block, size_t oldSize, size_t newSize) {
  const int64_t before = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
  if (newSize == 0) {
    budget.used -= before;
    std::free(block);
    return nullptr;
  }
  const int64_t after = static_cast<int64_t>(newSize);
  if (after > before && budget.used + (after - before) > kMemoryBudget) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown != nullptr) budget.used += after - before;
  return grown;
}

void CountInstructions(lua_State* state, lua_Debug*) {
  if (++budget.checks > kChecksPerRun) luaL_error(state, "instruction budget spent");
}

void Sandbox(lua_State* state) {
  for (const char* name : {"os", "io", "dofile", "loadfile", "require", "module", "package",
                           "debug", "collectgarbage"}) {
    lua_pushnil(state);
    lua_setglobal(state, name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static fuzzsupport::Folder writable("fuzz-script");
  fuzzsupport::Quiet();
  fuzzsupport::UseResources(writable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LuaEngine* lua = engine::LuaEngine::create();
  lua_State* state = lua->getLuaState();
  // The state's own allocator is realloc and free as well, so blocks made
  // before the switch may be freed through the bounded one.
  budget = Budget();
  lua_setallocf(state, &BoundedAlloc, nullptr);
  lua_sethook(state, &CountInstructions, LUA_MASKCOUNT, kInstructionsPerCheck);
  Sandbox(state);
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);

  lua->executeString(std::string(reinterpret_cast<const char*>(data), size));
  LuaFunc::callLuaInitBattle();
  LuaFunc::callLuaInitTask(1);
  LuaFunc::callEntityDead(7);
  LuaFunc::callEntityCreate(10000);
  LuaFunc::callTalkOver(1);
  LuaFunc::callGuideTouch(2);
  LuaFunc::callLayerOpen(1000);
  LuaFunc::callCheckLv(5);

  engine::ScriptEngineManager::getInstance()->removeScriptEngine();
  return 0;
}
