#pragma once
// A minimal occupier for grid and map tests: a kind id and a dead flag that
// it answers itself, whatever its hit points.

#include <string>

#include "battlesim/CEntity.h"

namespace battletest {

class StubEntity : public CEntity {
 public:
  explicit StubEntity(int nameId, bool dead = false) : nameId_(nameId), dead_(dead) {}
  bool isDead() override { return dead_; }
  int getNameID() override { return nameId_; }
  void markDead(bool dead) { dead_ = dead; }

  void doActionList(float, float) override {}
  void refreshTarget(CEntity*) override {}
  bool IsCurrentGoalFulfilled() override { return false; }
  bool deadEnd(int, std::string) override { return false; }

 private:
  int nameId_;
  bool dead_;
};

}  // namespace battletest
