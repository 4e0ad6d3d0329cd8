#pragma once
// A minimal occupier for grid and map tests: a kind id and a dead flag.

#include "battlesim/Entity.h"

namespace battletest {

class StubEntity : public CEntity {
 public:
  explicit StubEntity(int nameId, bool dead = false) : nameId_(nameId), dead_(dead) {}
  bool isDead() override { return dead_; }
  int getNameID() override { return nameId_; }
  void setDead(bool dead) { dead_ = dead; }

 private:
  int nameId_;
  bool dead_;
};

}  // namespace battletest
