/*
 * Turns single touches, finger lists, taps and drags into calls on the view the Director holds.
 * The touch methods all end in send(), which splits the fingers into the parallel id and
 * coordinate arrays the view takes, while keys and the wheel go to the view directly. Nothing is
 * remembered between calls, so whoever calls began() must also call ended() or cancelled() for
 * that id.
 */
#include "support/TouchInjector.h"

#include <cassert>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Node.h"

namespace testsupport {
namespace {

engine::GLView* view() {
  engine::GLView* v = engine::Director::getInstance()->getOpenGLView();
  // The assert is gone when NDEBUG is defined, so the callers test the result for null as well.
  assert(v && "TouchInjector: no view installed");
  return v;
}

enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

void send(Phase phase, const std::vector<TouchInjector::Finger>& fingers) {
  engine::GLView* v = view();
  if (!v || fingers.empty()) return;
  std::vector<int> ids;
  std::vector<float> xs, ys;
  for (const auto& f : fingers) {
    ids.push_back(f.first);
    xs.push_back(f.second.x);
    ys.push_back(f.second.y);
  }
  const int n = static_cast<int>(ids.size());
  switch (phase) {
    case Phase::BEGAN:
      v->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
      break;
    case Phase::MOVED:
      v->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
      break;
    case Phase::ENDED:
      v->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
      break;
    case Phase::CANCELLED:
      v->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
      break;
  }
}

}  // namespace

void TouchInjector::began(int id, const engine::Vec2& p) { send(Phase::BEGAN, {{id, p}}); }
void TouchInjector::moved(int id, const engine::Vec2& p) { send(Phase::MOVED, {{id, p}}); }
void TouchInjector::ended(int id, const engine::Vec2& p) { send(Phase::ENDED, {{id, p}}); }
void TouchInjector::cancelled(int id, const engine::Vec2& p) { send(Phase::CANCELLED, {{id, p}}); }
void TouchInjector::began(const std::vector<Finger>& f) { send(Phase::BEGAN, f); }
void TouchInjector::moved(const std::vector<Finger>& f) { send(Phase::MOVED, f); }
void TouchInjector::ended(const std::vector<Finger>& f) { send(Phase::ENDED, f); }
void TouchInjector::cancelled(const std::vector<Finger>& f) { send(Phase::CANCELLED, f); }

void TouchInjector::tap(const engine::Vec2& point, int id) {
  began(id, point);
  ended(id, point);
}

void TouchInjector::drag(const engine::Vec2& from, const engine::Vec2& to, int steps, int id) {
  began(id, from);
  // With 0 or fewer steps the loop would send no move; now one move goes straight to `to`.
  if (steps < 1) steps = 1;
  // Each point is computed from `from`, so rounding does not add up: 5 steps from x = 0 to x = 100
  // give 20, 40, 60, 80 and 100.
  for (int i = 1; i <= steps; ++i) moved(id, from + (to - from) * (static_cast<float>(i) / steps));
  ended(id, to);
}

engine::Vec2 TouchInjector::worldCenterOf(const engine::Node* node) {
  // A null node gives the origin, so tapNode(nullptr) still sends a tap, at (0, 0).
  if (!node) return engine::Vec2::ZERO;
  const engine::Size& s = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

void TouchInjector::tapNode(const engine::Node* node, int id) { tap(worldCenterOf(node), id); }

void TouchInjector::keyPressed(engine::EventKeyboard::KeyCode code) {
  if (auto* v = view()) v->handleKeyEvent(code, true);
}

void TouchInjector::keyReleased(engine::EventKeyboard::KeyCode code) {
  if (auto* v = view()) v->handleKeyEvent(code, false);
}

void TouchInjector::mouseScroll(float scrollY, const engine::Vec2& cursor, float scrollX) {
  if (auto* v = view()) v->handleMouseScroll(scrollX, scrollY, cursor);
}

}  // namespace testsupport
