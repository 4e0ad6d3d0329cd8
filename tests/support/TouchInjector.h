#pragma once
// Injects input through the real view and dispatcher, in world points, the
// way the host does between frames. Needs a view (the engine fixture installs
// one). Main thread.

#include <utility>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"

namespace engine {
class Node;
}

namespace testsupport {

class TouchInjector {
 public:
  using Finger = std::pair<int, engine::Vec2>;  // id, world point

  // One finger.
  void began(int id, const engine::Vec2& point);
  void moved(int id, const engine::Vec2& point);
  void ended(int id, const engine::Vec2& point);
  void cancelled(int id, const engine::Vec2& point);
  // Several fingers in one event, in the given order (the host sends
  // ascending ids).
  void began(const std::vector<Finger>& fingers);
  void moved(const std::vector<Finger>& fingers);
  void ended(const std::vector<Finger>& fingers);
  void cancelled(const std::vector<Finger>& fingers);

  // Began and ended at one point.
  void tap(const engine::Vec2& point, int id = 0);
  // Began at `from`, `steps` moves along the line (the last at `to`), ended at `to`.
  void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5, int id = 0);
  // Taps the world centre of the node's box (0, 0, w, h).
  void tapNode(const engine::Node* node, int id = 0);
  static engine::Vec2 worldCenterOf(const engine::Node* node);

  void keyPressed(engine::EventKeyboard::KeyCode code);
  void keyReleased(engine::EventKeyboard::KeyCode code);
  // A wheel turn (scrollY), with the cursor at `cursor`.
  void mouseScroll(float scrollY, const engine::Vec2& cursor = engine::Vec2::ZERO,
                   float scrollX = 0);
};

}  // namespace testsupport
