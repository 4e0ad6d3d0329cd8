#pragma once
// The two touch listeners a full-screen layer takes its touches by: a
// single-touch listener calling the layer's onTouchBegan, onTouchMoved and
// onTouchEnded, and an all-at-once listener calling its onTouchesMoved and
// onTouchesEnded, both registered with the layer's scene-graph priority.
// Main thread only.

namespace engine {
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Layer;
}  // namespace engine

struct LayerTouch {
  engine::EventListenerTouchOneByOne* single = nullptr;
  engine::EventListenerTouchAllAtOnce* all = nullptr;

  // Creates and registers both listeners; `swallow`: the single-touch
  // listener swallows from the start.
  void attach(engine::Layer* owner, bool swallow);
  // Only the all-at-once listener, for a layer whose single touches another
  // listener takes (`single` stays null).
  void attachAllAtOnce(engine::Layer* owner);
  // Removes the registered listeners from the event dispatcher.
  void detach();
};
