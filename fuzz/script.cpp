// Arbitrary bytes as a script run by the game's script engine, followed by
// the game's events that call into a loaded script (LuaFunc), as a battle or
// the guide would raise them.
//
// The harness, not the game, bounds a script, so that every input ends
// within a fixed amount of work: the libraries that reach the system (os, io,
// loading files) are removed; a run stops after a fixed number of
// instructions; it may hold a few megabytes at once and allocate a fixed
// amount over the whole run (so a loop that keeps making big strings ends
// too); and the library functions that loop in C without running an
// instruction or allocating (the pattern functions, string.rep, the table
// functions that walk a table) draw their worst case from a fixed budget of
// steps before they run, so one call cannot run for minutes. One instruction
// may still work through a whole string (joining two, comparing two, reading
// one as a number) without allocating anything (equal strings are shared),
// so the run also stops after a fixed time on the processor, looked at
// between instructions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "FuzzSupport.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "widgets/LuaFunc.h"

namespace {

constexpr int kInstructionsPerCheck = 250;
constexpr int kChecksPerRun = 2000;
constexpr double kProcessorSeconds = 3;
// In use at once, and made over the whole run.
constexpr int64_t kMemoryBudget = int64_t{8} << 20;
constexpr int64_t kAllocationBudget = int64_t{64} << 20;
// Steps of the library's C loops (a character compared, an element moved),
// counted as their worst case.
constexpr double kLibrarySteps = 5e7;

struct Budget {
  // Signed: blocks made before the budget was installed are freed through it.
  int64_t used = 0;
  int64_t made = 0;
  double steps = 0;
  int checks = 0;
  double startSeconds = 0;
};

double ProcessorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
Budget budget;

// The budgets hold while the script (or a function of it) runs. Outside a
// call, what the engine itself asks of the state (loading the chunk, looking
// up a global to call) is not refused: a refusal there is an error outside
// any protected call, which ends the process.
bool InCall(lua_State* state) {
  lua_Debug ar;
  return lua_getstack(state, 0, &ar) != 0;
}

void* BoundedAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
  const int64_t before = block != nullptr ? static_cast<int64_t>(oldSize) : 0;
  if (newSize == 0) {
    budget.used -= before;
    std::free(block);
    return nullptr;
  }
  const int64_t after = static_cast<int64_t>(newSize);
  if (after > before && InCall(static_cast<lua_State*>(ud)) &&
      (budget.used + (after - before) > kMemoryBudget || budget.made + after > kAllocationBudget))
    return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown != nullptr) {
    budget.used += after - before;
    if (after > before) budget.made += after;
  }
  return grown;
}

void CountInstructions(lua_State* state, lua_Debug*) {
  if (++budget.checks > kChecksPerRun) luaL_error(state, "instruction budget spent");
  if (ProcessorSeconds() - budget.startSeconds > kProcessorSeconds)
    luaL_error(state, "time budget spent");
}

// Draws `steps` from the library budget; raises an error when it is spent.
void Spend(lua_State* state, double steps) {
  budget.steps += steps;
  if (!(budget.steps <= kLibrarySteps)) luaL_error(state, "library step budget spent");
}

// How many items of a pattern may each try every place of the subject
// (quantified single classes, balanced matches, back references); each such
// item multiplies the worst case by the subject's length.
int ExpandingItems(const char* p, size_t m) {
  int items = 0;
  size_t i = (m > 0 && p[0] == '^') ? 1 : 0;
  while (i < m) {
    size_t end = i + 1;
    if (p[i] == '(' || p[i] == ')') {
      i = end;
      continue;
    }
    if (p[i] == '%' && i + 1 < m) {
      const char d = p[i + 1];
      if (d == 'b') {
        ++items;
        i += 4;
        continue;
      }
      if (d >= '0' && d <= '9') {
        ++items;
        i += 2;
        continue;
      }
      end = i + 2;
      if (d == 'f') {
        i = end;
        continue;  // the set that follows is read as an item of its own
      }
    } else if (p[i] == '[') {
      size_t j = i + 1;
      if (j < m && p[j] == '^') ++j;
      do {
        if (j >= m) break;
        if (p[j++] == '%' && j < m) ++j;
      } while (j < m && p[j] != ']');
      end = j + 1;
    }
    if (end < m && std::strchr("*+-?", p[end]) != nullptr) {
      ++items;
      ++end;
    }
    i = end;
  }
  return items;
}

// string.find, match, gmatch and gsub: every place of the subject is tried,
// and from each the pattern's expanding items may each try every place.
int BoundedPattern(lua_State* state) {
  size_t n = 0;
  size_t m = 0;
  const char* pattern = nullptr;
  if (lua_isstring(state, 1)) lua_tolstring(state, 1, &n);
  if (lua_isstring(state, 2)) pattern = lua_tolstring(state, 2, &m);
  const bool plainFind = lua_toboolean(state, lua_upvalueindex(2)) && lua_toboolean(state, 4);
  const int items = pattern != nullptr && !plainFind ? ExpandingItems(pattern, m) : 0;
  const double subject = static_cast<double>(n) + 1;
  Spend(state, std::pow(subject, items + 1) * (static_cast<double>(m) + 1));
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// string.rep loops its count even when the string is empty.
int BoundedRep(lua_State* state) {
  const lua_Number count = lua_isnumber(state, 2) ? lua_tonumber(state, 2) : 0;
  if (count > 0) Spend(state, count);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// table.insert, remove and sort walk the table's sequence in C; an element
// moved costs as much as some sixteen characters compared.
int BoundedTableWalk(lua_State* state) {
  constexpr double kStepsPerElement = 16;
  const double length = lua_istable(state, 1) ? static_cast<double>(lua_objlen(state, 1)) + 1 : 1;
  const bool sorts = lua_toboolean(state, lua_upvalueindex(2));
  Spend(state, kStepsPerElement * (sorts ? length * (std::log2(length) + 1) : length));
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// Replaces library.name by `bound` around the original (upvalue 1), with
// `flag` as upvalue 2.
void Wrap(lua_State* state, const char* library, const char* name, lua_CFunction bound,
          bool flag = false) {
  lua_getglobal(state, library);
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return;
  }
  lua_getfield(state, -1, name);
  lua_pushboolean(state, flag);
  lua_pushcclosure(state, bound, 2);
  lua_setfield(state, -2, name);
  lua_pop(state, 1);
}

void Sandbox(lua_State* state) {
  for (const char* name : {"os", "io", "dofile", "loadfile", "require", "module", "package",
                           "debug", "collectgarbage"}) {
    lua_pushnil(state);
    lua_setglobal(state, name);
  }
  Wrap(state, "string", "find", &BoundedPattern, true);
  Wrap(state, "string", "match", &BoundedPattern);
  Wrap(state, "string", "gmatch", &BoundedPattern);
  Wrap(state, "string", "gsub", &BoundedPattern);
  Wrap(state, "string", "rep", &BoundedRep);
  Wrap(state, "table", "insert", &BoundedTableWalk);
  Wrap(state, "table", "remove", &BoundedTableWalk);
  Wrap(state, "table", "sort", &BoundedTableWalk, true);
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
  budget.startSeconds = ProcessorSeconds();
  lua_setallocf(state, &BoundedAlloc, state);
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
