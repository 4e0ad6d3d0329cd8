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
  delete slot;
  slot = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
  delete engine_;
  for (LuaEngine* e : retired_) delete e;
}

void ScriptEngineManager::setScriptEngine(LuaEngine* engine) {
  if (engine == engine_) return;
  LuaEngine* previous = engine_;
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
  if (std::find(retired_.begin(), retired_.end(), engine) != retired_.end()) return;
  engine->retired_ = true;
  retired_.push_back(engine);
}

void ScriptEngineManager::collectRetired() {
  // Destroying an engine runs no script code, so the list cannot change under
  // this loop.
  for (auto it = retired_.begin(); it != retired_.end();) {
    if ((*it)->isCallActive()) {
      ++it;
    } else {
      delete *it;
      it = retired_.erase(it);
    }
  }
}

}  // namespace engine
