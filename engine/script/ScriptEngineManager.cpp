/*
 * Owns the current script engine and destroys replaced ones once no call into them is running. A
 * replaced engine moves to the retired list, which is swept when an engine is set or fetched and
 * when an engine's outermost call ends.
 */
#include "engine/script/ScriptEngineManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/EngineReset.h"
#include "engine/script/LuaEngine.h"

namespace engine {
namespace {

ScriptEngineManager*& instanceSlot() {
  static ScriptEngineManager* instance = nullptr;
  return instance;
}

}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
  ScriptEngineManager*& slot = instanceSlot();
  if (slot == nullptr) {
    slot = new ScriptEngineManager();
    EngineReset::registerHook("ScriptEngineManager", [] { ScriptEngineManager::destroyInstance(); },
                              EngineReset::kOrderManagers);
  }
  return slot;
}

void ScriptEngineManager::destroyInstance() {
  ScriptEngineManager*& slot = instanceSlot();
  ScriptEngineManager* doomed = slot;
  slot = nullptr;  // collectors run while the states close must not find it
  delete doomed;
}

// Deletes retired and current engines without testing for running calls; the engine's destructor
// asserts that there are none.
ScriptEngineManager::~ScriptEngineManager() {
  std::vector<LuaEngine*> engines = std::move(retired_);
  if (engine_ != nullptr) engines.push_back(engine_);
  engine_ = nullptr;
  for (LuaEngine* e : engines) delete e;
}

void ScriptEngineManager::setScriptEngine(LuaEngine* engine) {
  if (engine == engine_) return;
  LuaEngine* previous = engine_;
  // Switched before the old engine is retired, so collectors run by its closing state already see
  // the new one.
  engine_ = engine;
  if (engine_ != nullptr) {
    // Taking back an engine that was waiting to be destroyed.
    retired_.erase(std::remove(retired_.begin(), retired_.end(), engine_), retired_.end());
    engine_->retired_ = false;
  }
  if (previous != nullptr) retire(previous);
  collectRetired();
}

LuaEngine* ScriptEngineManager::getScriptEngine() {
  if (!retired_.empty()) collectRetired();
  return engine_;
}

void ScriptEngineManager::removeScriptEngine() { setScriptEngine(nullptr); }

void ScriptEngineManager::retire(LuaEngine* engine) {
  // A second entry for the same engine would make collectRetired delete it twice.
  if (std::find(retired_.begin(), retired_.end(), engine) != retired_.end()) return;
  engine->retired_ = true;
  retired_.push_back(engine);
}

void ScriptEngineManager::collectRetired() {
  // Take the idle engines out first: closing a state runs the game's
  // collectors, which may come back here.
  std::vector<LuaEngine*> idle;
  for (auto it = retired_.begin(); it != retired_.end();) {
    // A script that replaces its own engine lands here with its call still active, so that engine
    // stays listed for a later sweep.
    if ((*it)->isCallActive()) {
      ++it;
    } else {
      idle.push_back(*it);
      it = retired_.erase(it);
    }
  }
  for (LuaEngine* e : idle) delete e;
}

}  // namespace engine
