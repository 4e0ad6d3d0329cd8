#pragma once
// The registry of reset hooks that returns the engine to a fresh state.
//
// Every engine singleton (director, caches, managers, recorders) registers a
// hook under its own name when it is first created; the hook destroys or
// empties it, so its next getInstance() builds a fresh one. The test fixture
// calls runAll() between tests; nothing in the product calls it.
//
// Hooks run by ascending order value, ties in registration order. The scene
// and its managers go first (their nodes let go of textures, sounds and
// listeners), then the frame pool once while the stores and caches still
// stand (an object the frame still held may write a setting as it goes),
// caches after them, and the frame pool again last. Registering a name
// again replaces its hook and keeps its place. Main thread only.

#include <functional>
#include <string>

namespace engine {

class EngineReset {
 public:
  using Hook = std::function<void()>;

  static constexpr int kOrderDirector = 0;    // running scene, scheduler, actions, events
  static constexpr int kOrderFramePool = 50;  // what the frame held, before the stores go
  static constexpr int kOrderManagers = 100;  // other managers and recorders
  static constexpr int kOrderCaches = 200;    // texture, frame, animation caches, stores
  static constexpr int kOrderPool = 1000;     // the frame pool, drained last

  static void registerHook(const std::string& name, Hook hook, int order = kOrderCaches);
  static void unregisterHook(const std::string& name);
  static bool hasHook(const std::string& name);
  // Runs every hook once. Hooks may register hooks (a singleton re-created
  // while resetting); those run at the next runAll.
  static void runAll();
};

}  // namespace engine
