/*
 * Gives actions their defaults: done at once, unaffected by steps, and stopped by clearing target_
 * while originalTarget_ stays.
 */
#include "engine/actions/Action.h"

namespace engine {

bool Action::isDone() const { return true; }

void Action::startWithTarget(Node* target) {
  originalTarget_ = target;
  target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
