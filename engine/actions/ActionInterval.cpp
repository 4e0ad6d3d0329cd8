/*
 * Implements the actions that run over time. ActionInterval::step adds dt to elapsed_ and hands
 * update a progress from 0 to 1; the leaf actions turn that into a node property using values
 * captured in startWithTarget, so a start must come before the steps. Sequence, Spawn and Repeat
 * override step to drive the actions they hold, and their update turns progress back into a time
 * step, which lets an ease wrap them. These containers retain their actions and release them when
 * destroyed.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <typeinfo>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Absorbs rounding in summed frame times, so an action that ends a hair below its duration still
// finishes in that step.
constexpr double kTolerance = ActionInterval::kEndTolerance;

template <class T>
T* finish(T* action, float duration) {
  action->initWithDuration(duration);
  action->autorelease();
  return action;
}

// Returns 1 for a zero duration, which avoids dividing by zero, and exactly 1 within kTolerance of
// the end, so update gets its final value in the same step in which isDone turns true. For
// example, 0.5 s of 2 s gives 0.25.
double progressOf(double elapsed, float duration) {
  if (duration <= 0 || elapsed >= duration - kTolerance) return 1.0;
  return std::clamp(elapsed / duration, 0.0, 1.0);
}

bool partIsDone(FiniteTimeAction* part) { return part->isDone(); }

}  // namespace

// ---- ActionInterval -------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
  // A negative duration becomes 0, so the action finishes at its first step.
  duration_ = std::max(0.0f, duration);
  elapsed_ = 0;
  started_ = false;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  started_ = false;
}

// Without started_, a zero-length action would count as done before the one step that applies its
// end value.
bool ActionInterval::isDone() const { return started_ && elapsed_ >= duration_ - kTolerance; }

void ActionInterval::step(float dt) {
  started_ = true;
  elapsed_ += dt;
  update(static_cast<float>(progressOf(elapsed_, duration_)));
}

// ---- Sequence ---------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* const* actions, size_t count) {
  auto* s = new Sequence();
  s->initWithActions(actions, count);
  s->autorelease();
  return s;
}

bool Sequence::initWithActions(FiniteTimeAction* const* actions, size_t count) {
  float total = 0;
  parts_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    FiniteTimeAction* a = actions[i];
    assert(a && "Sequence: null action");
    if (!a) continue;
    a->retain();
    // The exact type test leaves out subclasses of DelayTime, whose steps could do more than wait.
    parts_.push_back(Part{a, false, false, typeid(*a) == typeid(DelayTime)});
    total += a->getDuration();
  }
  return initWithDuration(total);
}

Sequence::~Sequence() {
  for (const Part& p : parts_) p.action->release();
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> parts;
  for (const Part& p : parts_) parts.push_back(p.action->clone());
  return create(parts);
}

// Reverses each part and joins them from last to first; a single part without a reverse makes the
// whole result null.
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> parts;
  for (size_t i = parts_.size(); i-- > 0;) {
    FiniteTimeAction* r = parts_[i].action->reverse();
    if (!r) return nullptr;
    parts.push_back(r);
  }
  return create(parts);
}

// Only resets the bookkeeping. Each part is started in step when its turn comes, so it reads the
// node's values as the earlier parts left them.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  for (Part& p : parts_) p.started = p.done = false;
  current_ = 0;
  doneCount_ = 0;
  waitingIn_ = nullptr;
}

// Finished parts were already stopped by step and later ones never started, so just the running
// ones are stopped. The stopped_ flag tells a step still on the call stack to leave its loop.
void Sequence::stop() {
  stopped_ = true;
  waitingIn_ = nullptr;
  for (const Part& p : parts_)
    if (p.started && !p.done) p.action->stop();
  ActionInterval::stop();
}

// Counts finished parts rather than time, so a zero-length part at the end still gets its step. An
// empty sequence is done after its first step.
bool Sequence::isDone() const { return started_ && doneCount_ == parts_.size(); }

// Moves current_ past the finished parts, so step can begin its loop at the first one still open.
void Sequence::markDone(size_t index) {
  parts_[index].done = true;
  ++doneCount_;
  waitingIn_ = nullptr;
  while (current_ < parts_.size() && parts_[current_].done) ++current_;
}

// Splits dt among the parts it spans. With parts of 1 s and 2 s, 0.8 s elapsed and a dt of 0.5,
// the first part gets 0.2 s and finishes, and the second starts and gets the remaining 0.3 s.
void Sequence::step(float dt) {
  started_ = true;
  double before = elapsed_;
  elapsed_ += dt;
  waitingIn_ = nullptr;
  // The parts before the first not done are done: step() would pass them.
  double partStart = startOf(current_);
  retain();  // a part may stop this sequence and drop the last reference
  for (size_t i = current_; i < parts_.size(); ++i) {
    FiniteTimeAction* part = parts_[i].action;
    double partEnd = partStart + part->getDuration();
    if (!parts_[i].done) {
      // A part begins once its start time is reached within kTolerance, so a zero-length part
      // there, such as a CallFunc, runs in this same step.
      if (elapsed_ < partStart - kTolerance) break;
      Node* target = target_;
      if (!parts_[i].started) {
        parts_[i].started = true;
        part->startWithTarget(target);
      }
      // The part's share of this step, carrying time past earlier parts.
      double from = std::max(before, partStart);
      double to = std::min(elapsed_, partEnd);
      // The difference can be slightly negative when a part begins inside the tolerance, so it is
      // raised to 0.
      part->step(static_cast<float>(std::max(0.0, to - from)));
      if (stopped_) break;  // e.g. a RemoveSelf stopped the node's actions
      if (!partIsDone(part)) {
        if (i == current_ && parts_[i].plainDelay) waitingIn_ = part;
        break;
      }
      // Marked done before its stop, so a stop of the whole sequence triggered from there does not
      // stop this part twice.
      markDone(i);
      part->stop();
    }
    partStart = partEnd;
  }
  release();
}

// Steps by the time missing up to progress t. At 0.5 of 4 s with 1.5 s elapsed it steps 0.5 s;
// progress that falls back does nothing. The first call steps even by 0, so zero-length parts at
// the front run.
void Sequence::update(float t) {
  double target = t * static_cast<double>(duration_);
  if (target > elapsed_ || !started_) step(static_cast<float>(std::max(0.0, target - elapsed_)));
}

// ---- Spawn -------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  float longest = 0;
  for (FiniteTimeAction* a : actions) {
    assert(a && "Spawn: null action");
    if (!a) continue;
    a->retain();
    s->actions_.push_back(a);
    // The longest part sets the duration: parts of 1 s and 3 s give 3 s.
    longest = std::max(longest, a->getDuration());
  }
  s->initWithDuration(longest);
  s->autorelease();
  return s;
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> parts;
  for (FiniteTimeAction* a : actions_) parts.push_back(a->clone());
  return create(parts);
}

// All parts start together, so each reads its start values before any of them is stepped. This
// also sizes partDone_, which step indexes without a check.
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  partDone_.assign(actions_.size(), false);
  for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  stopped_ = true;
  // The size check covers a spawn stopped before its first start, when partDone_ is still empty.
  for (size_t i = 0; i < actions_.size(); ++i)
    if (i < partDone_.size() && !partDone_[i]) actions_[i]->stop();
  ActionInterval::stop();
}

bool Spawn::isDone() const {
  if (!started_) return false;
  for (bool d : partDone_)
    if (!d) return false;
  return true;
}

void Spawn::step(float dt) {
  started_ = true;
  elapsed_ += dt;
  // A part may stop this spawn and drop the last outside reference, so the loop holds one of its
  // own.
  retain();
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (partDone_[i]) continue;
    // Each part gets the whole dt and decides its own end; shorter parts are skipped once done.
    actions_[i]->step(dt);
    // Here stop() has already dealt with the unfinished parts, this one included, so it must not
    // be marked or stopped again.
    if (stopped_) break;
    if (actions_[i]->isDone()) {
      partDone_[i] = true;
      actions_[i]->stop();
    }
  }
  release();
}

// Turns progress into a forward time step, as Sequence::update does.
void Spawn::update(float t) {
  double target = t * static_cast<double>(duration_);
  if (target > elapsed_ || !started_) step(static_cast<float>(std::max(0.0, target - elapsed_)));
}

// ---- Repeat ----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
  assert(action && "Repeat: null action");
  auto* r = new Repeat();
  r->inner_ = action;
  if (action) action->retain();
  r->times_ = times;
  // Covers all rounds: 0.5 s repeated 4 times gives 2 s, against which update measures progress.
  r->initWithDuration(action ? action->getDuration() * times : 0);
  r->autorelease();
  return r;
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_ ? inner_->clone() : nullptr, times_); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  stopped_ = false;
  // With times_ at 0 the inner action is never started, and isDone turns true after the first
  // step.
  if (inner_ && (forever_ || times_ > 0)) inner_->startWithTarget(target);
}

void Repeat::stop() {
  stopped_ = true;
  // After the last round step has already stopped the inner action, hence the check.
  if (inner_ && inner_->isRunning()) inner_->stop();
  ActionInterval::stop();
}

bool Repeat::isDone() const {
  if (forever_) return false;
  return started_ && (completed_ >= times_ || !inner_);
}

// Steps the inner action and, when it finishes, restarts it with the time left over. With a 1 s
// action at 0.9 s, a dt of 0.3 ends the round and puts 0.2 s into the next, so rounds do not drift
// with the frame rate.
void Repeat::step(float dt) {
  started_ = true;
  elapsed_ += dt;
  if (!inner_ || (!forever_ && completed_ >= times_)) return;
  retain();
  const double d = inner_->getDuration();
  inner_->step(dt);
  // If the inner step stopped this repeat, the round is neither counted nor restarted.
  if (!stopped_ && inner_->isDone()) {
    double excess = 0;
    // Read before the restart below, which sets the inner elapsed time back to 0. An inner action
    // that is not an interval has no time to carry.
    if (auto* interval = dynamic_cast<ActionInterval*>(inner_)) excess = interval->getElapsed() - d;
    inner_->stop();
    ++completed_;
    if (forever_ || completed_ < times_) {
      inner_->startWithTarget(target_);
      // Carry the excess into the new cycle; a zero-duration inner action
      // runs again at the next step, not now.
      if (d > 0) {
        // A long frame counts as one round: an excess of 1.5 s over a 1 s action is cut to 0.5 s.
        excess = std::fmod(std::max(0.0, excess), d);
        inner_->step(static_cast<float>(excess));
        // The carried step never completes a second cycle in this frame.
      }
    }
  }
  release();
}

void Repeat::update(float t) {
  double target = t * static_cast<double>(duration_);
  if (target > elapsed_ || !started_) step(static_cast<float>(std::max(0.0, target - elapsed_)));
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
  assert(action && "RepeatForever: null action");
  auto* r = new RepeatForever();
  r->inner_ = action;
  if (action) action->retain();
  r->forever_ = true;
  // The duration is that of a single round, though isDone stays false while forever_ is set.
  r->initWithDuration(action ? action->getDuration() : 0);
  r->autorelease();
  return r;
}

// inner_ came in through create as an ActionInterval, and its clone has the same kind, which the
// cast relies on.
RepeatForever* RepeatForever::clone() const {
  return create(inner_ ? static_cast<ActionInterval*>(inner_->clone()) : nullptr);
}

// ---- DelayTime ---------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return finish(new DelayTime(), duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }

// ---- MoveBy / MoveTo -------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* a = new MoveBy();
  a->delta_ = delta;
  return finish(a, duration);
}
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Keep what others did to the position since the previous step.
  Vec2 current = target_->getPosition();
  // If the last step put the node at 10 and something else pushed it to 15, start_ grows by 5 and
  // the rest of the path shifts with it. Two moves on one node therefore add up.
  start_ += current - previous_;
  Vec2 next = start_ + delta_ * t;
  target_->setPosition(next);
  previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* a = new MoveTo();
  a->end_ = position;
  return finish(a, duration);
}
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// The distance is known only now, from the node's position: 30 to 100 gives a delta_ of 70. The
// base call must run too, since it sets start_ and previous_.
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  delta_ = end_ - target->getPosition();
}

// ---- ScaleTo / ScaleBy -------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* a = new ScaleTo();
  a->endX_ = scaleX;
  a->endY_ = scaleY;
  return finish(a, duration);
}
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
  if (!target_) return;
  // The end value comes from the deltas rather than endX_ and endY_, which in ScaleBy hold factors
  // and not target scales.
  if (t >= 1) {
    target_->setScaleX(startX_ + deltaX_);
    target_->setScaleY(startY_ + deltaY_);
    return;
  }
  target_->setScaleX(startX_ + deltaX_ * t);
  target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
  auto* a = new ScaleBy();
  a->endX_ = factorX;
  a->endY_ = factorY;
  return finish(a, duration);
}
ScaleBy* ScaleBy::clone() const { return create(duration_, endX_, endY_); }
// Inverts the factors, so 2 becomes 0.5. A factor of 0 has no inverse, and the result is then
// null.
ScaleBy* ScaleBy::reverse() const {
  if (endX_ == 0 || endY_ == 0) return nullptr;
  return create(duration_, 1 / endX_, 1 / endY_);
}

// Turns the factors into differences from the current scale: a scale of 1.5 with factor 2 gives a
// delta of 1.5 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = startX_ * endX_ - startX_;
  deltaY_ = startY_ * endY_ - startY_;
}

// ---- RotateBy / RotateTo
// -------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
  auto* a = new RotateBy();
  a->delta_ = deltaDegrees;
  return finish(a, duration);
}

// is3D_ records which form was created; clone, reverse and update pick the matching delta by it.
RotateBy* RotateBy::create(float duration, const Vec3& deltaDegrees) {
  auto* a = new RotateBy();
  a->is3D_ = true;
  a->delta3D_ = deltaDegrees;
  return finish(a, duration);
}

RotateBy* RotateBy::clone() const {
  return is3D_ ? create(duration_, delta3D_) : create(duration_, delta_);
}
RotateBy* RotateBy::reverse() const {
  return is3D_ ? create(duration_, -delta3D_) : create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
  start3D_ = target->getRotation3D();
}

// Sets the rotation from the stored start, so unlike MoveBy it overwrites what others do to the
// rotation meanwhile.
void RotateBy::update(float t) {
  if (!target_) return;
  if (is3D_)
    target_->setRotation3D(start3D_ + delta3D_ * t);
  else
    target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* a = new RotateTo();
  a->end_ = degrees;
  return finish(a, duration);
}
RotateTo* RotateTo::clone() const { return create(duration_, end_); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

// Follows the plain numeric difference, not the shorter way round: from 350 to 10 it turns back
// through 340 degrees.
void RotateTo::update(float t) {
  if (!target_) return;
  target_->setRotation(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

// ---- Fades
// -------------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* a = new FadeTo();
  a->to_ = opacity;
  return finish(a, duration);
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  float v = from_ + (static_cast<float>(to_) - from_) * t;
  // Clamped first, because casting a float outside the uint8_t range is undefined. The cast drops
  // the fraction: fading from 255 to 0, t = 0.25 gives 191.25 and sets 191.
  target_->setOpacity(t >= 1 ? to_ : static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) {
  auto* a = new FadeIn();
  a->to_ = 255;
  return finish(a, duration);
}
FadeIn* FadeIn::clone() const { return create(duration_); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
  auto* a = new FadeOut();
  a->to_ = 0;
  return finish(a, duration);
}
FadeOut* FadeOut::clone() const { return create(duration_); }
// The reverse fades to full opacity, not to the value the node had before fading out.
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- Tints
// --------------------------------------------------------------------------------------------

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
  auto* a = new TintBy();
  a->dr_ = deltaR;
  a->dg_ = deltaG;
  a->db_ = deltaB;
  return finish(a, duration);
}
TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }
TintBy* TintBy::reverse() const {
  return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                static_cast<int16_t>(-db_));
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

namespace {
// Rounds to the nearest whole number and limits it to a colour byte: 254.6 gives 255, 300 gives
// 255 and -20 gives 0.
uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }
}  // namespace

// Each colour is computed afresh from from_, so clamping in one step does not distort the next. A
// channel at 200 with a delta of 100 reaches 255 at t = 0.55 and stays there.
void TintBy::update(float t) {
  if (!target_) return;
  target_->setColor(
      Color3B(channel(from_.r + dr_ * t), channel(from_.g + dg_ * t), channel(from_.b + db_ * t)));
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  auto* a = new TintTo();
  a->to_ = Color3B(r, g, b);
  return finish(a, duration);
}
TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  auto mix = [t](uint8_t a, uint8_t b) { return channel(a + (static_cast<float>(b) - a) * t); };
  target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

// ---- Blink
// ---------------------------------------------------------------------------------------------

Blink* Blink::create(float duration, int blinks) {
  auto* a = new Blink();
  // At least one blink, since update divides by times_.
  a->times_ = std::max(1, blinks);
  return finish(a, duration);
}
Blink* Blink::clone() const { return create(duration_, times_); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}

// Splits the duration into times_ equal slices, each hidden in its first half and visible in its
// second. With 2 blinks a slice is 0.5, so t = 0.2 hides the node and t = 0.4 shows it. The end
// restores the visibility found at the start.
void Blink::update(float t) {
  if (!target_) return;
  if (t >= 1) {
    target_->setVisible(originalVisible_);
    return;
  }
  double slice = 1.0 / times_;
  double m = std::fmod(static_cast<double>(t), slice);
  target_->setVisible(m > slice / 2);
}

// A blink cut short must not leave the node hidden. The restore has to come before the base stop,
// which clears target_.
void Blink::stop() {
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

// ---- Jumps
// --------------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  auto* a = new JumpBy();
  a->delta_ = delta;
  a->height_ = height;
  a->jumps_ = jumps;
  return finish(a, duration);
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

// Adds an arc to a straight move. f is the progress within the current jump, and 4 * f * (1 - f)
// rises from 0 to 1 at mid-jump and falls back to 0. With height 50 and 2 jumps, t = 0.25 gives f
// = 0.5 and a lift of 50.
void JumpBy::update(float t) {
  if (!target_) return;
  double f = t >= 1 ? 1.0 : std::fmod(static_cast<double>(t) * jumps_, 1.0);
  float y = static_cast<float>(height_ * 4 * f * (1 - f));
  Vec2 current = target_->getPosition();
  // previous_ includes the arc's lift, so this difference holds just what others did to the
  // position.
  start_ += current - previous_;
  Vec2 next = start_ + delta_ * t + Vec2(0, y);
  target_->setPosition(next);
  previous_ = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  auto* a = new JumpTo();
  a->end_ = position;
  a->height_ = height;
  a->jumps_ = jumps;
  return finish(a, duration);
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

// Works out the distance at start, as MoveTo does, after the base call has stored the starting
// position.
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - target->getPosition();
}

// ---- Bezier
// ---------------------------------------------------------------------------------------------

namespace {
// Cubic Bezier value on one axis, from a at t = 0 to d at t = 1, pulled towards b and c between.
// At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
float cubic(float a, float b, float c, float d, float t) {
  float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  auto* a = new BezierBy();
  a->config_ = config;
  return finish(a, duration);
}
BezierBy* BezierBy::clone() const { return create(duration_, config_); }

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

// The curve is computed as an offset from the start, hence the 0 as first point, and then added to
// start_, which follows outside moves as in MoveBy.
void BezierBy::update(float t) {
  if (!target_) return;
  float x = cubic(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
  float y = cubic(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
  // Uses the given end point itself, free of rounding from the polynomial.
  if (t >= 1) {
    x = config_.endPosition.x;
    y = config_.endPosition.y;
  }
  Vec2 current = target_->getPosition();
  start_ += current - previous_;
  Vec2 next = start_ + Vec2(x, y);
  target_->setPosition(next);
  previous_ = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  auto* a = new BezierTo();
  a->absolute_ = config;
  return finish(a, duration);
}
BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }

// Converts the absolute points into offsets from the node's position: an end at 110 with the node
// at 10 becomes 100. absolute_ stays unchanged, so a later start from another position, or a
// clone, still aims at the same points.
void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  Vec2 p = target->getPosition();
  config_.controlPoint_1 = absolute_.controlPoint_1 - p;
  config_.controlPoint_2 = absolute_.controlPoint_2 - p;
  config_.endPosition = absolute_.endPosition - p;
}

}  // namespace engine
