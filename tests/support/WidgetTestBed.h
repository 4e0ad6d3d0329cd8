#pragma once
// A running scene for sprite and widget tests: resources from
// tests/fixtures/ui, deterministic async textures, frames stepped by hand and
// touches injected through the real event dispatcher. The engine is reset
// after each test.

#include <gtest/gtest.h>

#include <map>

#include "engine/base/Vec2.h"

namespace engine {
class Scene;
class Touch;
}  // namespace engine

namespace testsupport {

class WidgetTestBed : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  engine::Scene* scene() const { return scene_; }
  void step(float dt = 1.f / 60.f);
  // round(seconds / dt) frames.
  void advance(float seconds, float dt = 1.f / 60.f);

  // Touches in world points, one finger per id.
  void began(int id, const engine::Vec2& p);
  void moved(int id, const engine::Vec2& p);
  void ended(int id, const engine::Vec2& p);
  void cancelled(int id, const engine::Vec2& p);
  void tap(const engine::Vec2& p) {
    began(0, p);
    ended(0, p);
  }
  // Began at `from`, `steps` moves ending at `to`, ended at `to`.
  void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 4);

 private:
  void dispatch(int code, int id, const engine::Vec2& p);
  engine::Scene* scene_ = nullptr;  // retained
  std::map<int, engine::Touch*> touches_;  // retained while the finger is down
};

}  // namespace testsupport
