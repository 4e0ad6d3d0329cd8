#pragma once
// Holds the one script engine, if any.
//
// setScriptEngine takes ownership and destroys the previous engine;
// removeScriptEngine destroys the engine with its state. An engine removed or
// replaced while a call into it is running (a script called a native function
// that resets scripting) is taken out at once (getScriptEngine no longer gives
// it) but destroyed only after that call has returned: when its outermost
// engine-made call returns, or at the next use of the manager once no raw call
// is running on it either.
//
// Main thread only.

#include <vector>

namespace engine {

class LuaEngine;

class ScriptEngineManager {
 public:
  static ScriptEngineManager* getInstance();
  // Destroys the manager and every engine it holds. No call may be running.
  static void destroyInstance();

  // Takes ownership of `engine` (null is the same as removeScriptEngine).
  void setScriptEngine(LuaEngine* engine);
  // The current engine, or null when none is set.
  LuaEngine* getScriptEngine();
  void removeScriptEngine();

  // Destroys removed engines whose calls have all returned.
  void collectRetired();

 private:
  ScriptEngineManager() = default;
  ~ScriptEngineManager();
  void retire(LuaEngine* engine);

  LuaEngine* engine_ = nullptr;
  std::vector<LuaEngine*> retired_;
};

}  // namespace engine
