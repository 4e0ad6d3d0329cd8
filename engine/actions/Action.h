#pragma once
// The base of every action run on a node (see ActionManager for when actions
// step).
//
// An action is started on its target when it is run (startWithTarget reads
// the target's start values), then stepped with the frame's scaled dt until it
// is done, then stopped. A stopped action never touches its target again, and
// an end callback never runs after a stop.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  ~Action() override = default;

  // A fresh, unstarted copy.
  virtual Action* clone() const = 0;
  // The reverse action, or null when the action has none.
  virtual Action* reverse() const { return nullptr; }

  virtual bool isDone() const;
  virtual void startWithTarget(Node* target);
  // Detaches from the target; safe to call twice.
  virtual void stop();
  // Advances by `dt` seconds (already scaled).
  virtual void step(float dt);
  // Applies progress `t` in [0, 1].
  virtual void update(float t);

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // True between startWithTarget and stop.
  bool isRunning() const { return target_ != nullptr; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;

 private:
  friend class ActionManager;
  friend class Sequence;
  // Set only on a sequence, while it waits in this delay of its own: the
  // manager's cue to try the sequence's quiet step (Sequence::stepQuietly).
  Action* waitingIn_ = nullptr;
  int tag_ = INVALID_TAG;
  // Action-manager bookkeeping.
  unsigned long startEpoch_ = 0;
  bool stepped_ = false;
  bool removed_ = false;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
 public:
  ~FiniteTimeAction() override = default;
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  FiniteTimeAction() = default;
  float duration_ = 0;
};

}  // namespace engine
