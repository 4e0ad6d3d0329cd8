#pragma once
// Actions that take time: the interval base and the interval actions the game
// runs (move, scale, rotate, fade, tint, blink, jump, bezier, delay) with the
// composites (sequence, spawn, repeat, repeat forever).
//
// t = elapsed / duration. Time accumulates in double and the end counts as
// reached 1e-4 s early. An interval action sets its end state exactly at its
// last step; a duration of 0 completes at its first step.
//
// "By" actions add their change at each step to the current value, so a drag
// or another action running at the same time is kept; "To" actions compute
// their change when they start and then behave as "By".

#include <algorithm>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"

namespace engine {

class DelayTime;

class ActionInterval : public FiniteTimeAction {
 public:
  ~ActionInterval() override = default;
  bool initWithDuration(float duration);

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }
  double getElapsed() const { return elapsed_; }

  // The end counts as reached this early (s).
  static constexpr double kEndTolerance = 1e-4;

 protected:
  ActionInterval() = default;
  double elapsed_ = 0;
  bool started_ = false;

 private:
  friend class Sequence;  // steps its delays in place (Sequence::stepQuietly)
};

// Composites drive their parts by elapsed time, so an ease can drive them
// through update(t) as well as the manager through step(dt).
class Sequence : public ActionInterval {
 public:
  // Null parts are a misuse and are skipped.
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
    return create(actions.data(), actions.size());
  }
  // The parts listed in place: no list is built on the heap for them (units
  // make a delay-and-callback sequence with every shot).
  template <typename... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    FiniteTimeAction* const parts[] = {first, rest...};
    return create(parts, 1 + sizeof...(rest));
  }
  static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    return create(a, b);
  }
  static Sequence* create(FiniteTimeAction* const* actions, size_t count);
  ~Sequence() override;

  Sequence* clone() const override;
  Sequence* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

 protected:
  Sequence() = default;
  bool initWithActions(FiniteTimeAction* const* actions, size_t count);

 private:
  // A part and how far it has got since the sequence last started: one array,
  // allocated once when the sequence is made.
  struct Part {
    FiniteTimeAction* action;  // retained
    bool started;
    bool done;
    bool plainDelay;  // exactly a DelayTime: its steps call nothing
  };

  friend class ActionManager;
  // The step of a sequence waiting in a delay (waitingIn_ set) that the step
  // `dt` does not end: does exactly what step(dt) would, which calls nothing
  // outside this sequence and its delay, and returns true. Otherwise changes
  // nothing and returns false, and step(dt) is for the caller to run.
  bool stepQuietly(float dt);
  // Where part `index` starts, summed as step() sums it.
  double startOf(size_t index) const {
    double start = 0;
    for (size_t i = 0; i < index; ++i) start = start + parts_[i].action->getDuration();
    return start;
  }
  void markDone(size_t index);

  // The parts in place for the few that most sequences have (a delay and a
  // callback with every shot: no second allocation for them), on the heap
  // beyond.
  class Parts {
   public:
    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
      if (data_ != inPlace_) delete[] data_;
    }
    void reserve(size_t n) {
      if (n <= capacity_) return;
      Part* grown = new Part[n];
      std::copy(data_, data_ + size_, grown);
      if (data_ != inPlace_) delete[] data_;
      data_ = grown;
      capacity_ = n;
    }
    void push_back(const Part& part) {
      if (size_ == capacity_) reserve(2 * capacity_);
      data_[size_++] = part;
    }
    size_t size() const { return size_; }
    Part& operator[](size_t i) { return data_[i]; }
    const Part& operator[](size_t i) const { return data_[i]; }
    Part* begin() { return data_; }
    Part* end() { return data_ + size_; }
    const Part* begin() const { return data_; }
    const Part* end() const { return data_ + size_; }

   private:
    static constexpr size_t kInPlace = 3;
    Part inPlace_[kInPlace];
    Part* data_ = inPlace_;
    size_t size_ = 0;
    size_t capacity_ = kInPlace;
  };

  Parts parts_;
  // The first part not done (step starts there: every part before it is done)
  // and the number of parts done, so neither step nor isDone scans done parts.
  size_t current_ = 0;
  size_t doneCount_ = 0;
  // Action::waitingIn_ holds the current part when it is a started delay,
  // left so by the last step(); null when anything changed since. A step that
  // stays in it is a quiet one.
  bool stopped_ = false;
};

class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  template <typename... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  ~Spawn() override;

  Spawn* clone() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

 protected:
  Spawn() = default;

 private:
  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<bool> partDone_;
  bool stopped_ = false;
};

// Runs `action` `times` times; each completion restarts it and carries the
// excess time (modulo its duration) into the next cycle; at most one cycle
// completes per step. A zero-duration inner action runs once per step.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned int times);
  ~Repeat() override;

  Repeat* clone() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return inner_; }

 protected:
  Repeat() = default;
  FiniteTimeAction* inner_ = nullptr;
  unsigned long times_ = 1;
  unsigned long completed_ = 0;
  bool forever_ = false;
  bool stopped_ = false;
};

// Repeat without end: never done.
class RepeatForever : public Repeat {
 public:
  static RepeatForever* create(ActionInterval* action);
  RepeatForever* clone() const override;
  bool isDone() const override { return false; }

 protected:
  RepeatForever() = default;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float) override {}
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
  Vec2 previous_;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 end_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float endX_ = 1, endY_ = 1;
  float startX_ = 1, startY_ = 1;
  float deltaX_ = 0, deltaY_ = 0;
};

// Ends at start × factor (a factor of 0 is allowed).
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor);
  static ScaleBy* create(float duration, float factorX, float factorY);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  // On rotation3D.
  static RotateBy* create(float duration, const Vec3& deltaDegrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  bool is3D_ = false;
  float delta_ = 0;
  float start_ = 0;
  Vec3 delta3D_;
  Vec3 start3D_;
};

// Interpolates literally: from 0 to 720 turns twice.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float end_ = 0;
  float start_ = 0;
};

// From the current opacity to `opacity`.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t to_ = 0;
  uint8_t from_ = 0;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

// Adds (dr, dg, db) over the duration, clamped to 0..255.
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  int16_t dr_ = 0, dg_ = 0, db_ = 0;
  Color3B from_;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B to_;
  Color3B from_;
};

// `blinks` blinks over the duration: visible when fmod(t, 1/n) > 1/(2n); the
// original visibility comes back at the end or on stop.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);
  Blink* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  int times_ = 1;
  bool originalVisible_ = true;
};

// position = start + Δ·t + (0, height·4f(1 − f)), f = fmod(t·jumps, 1), f = 1 at t = 1.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;
  float height_ = 0;
  int jumps_ = 1;
  Vec2 start_;
  Vec2 previous_;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 end_;
};

struct BezierConfig {
  Vec2 endPosition;
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
};

// A cubic from the start point; the config is relative to the start.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& config);
  BezierBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierConfig config_;
  Vec2 start_;
  Vec2 previous_;
};

// The config in absolute points.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  BezierTo* clone() const override;
  void startWithTarget(Node* target) override;

 private:
  BezierConfig absolute_;
};

// Inline for the manager's pass, which runs it for every waiting sequence at
// every step: the same sums as step() and the delay's own step, without the
// calls. A delay that ends hands over to its next part, which may run
// anything: step() then, as for any other part (step() also starts the delay,
// and leaves it waiting).
inline bool Sequence::stepQuietly(float dt) {
  auto* const delay = static_cast<DelayTime*>(waitingIn_);
  if (!delay) return false;
  const double partStart = current_ == 0 ? 0.0 : startOf(current_);
  const double elapsed = elapsed_ + dt;
  if (elapsed >= partStart - kEndTolerance) {
    const double from = std::max(elapsed_, partStart);
    const double to = std::min(elapsed, partStart + delay->getDuration());
    const float share = static_cast<float>(std::max(0.0, to - from));
    const double delayElapsed = delay->elapsed_ + share;
    if (delayElapsed >= delay->getDuration() - kEndTolerance) return false;
    delay->started_ = true;
    delay->elapsed_ = delayElapsed;
  }
  started_ = true;
  elapsed_ = elapsed;
  return true;
}

}  // namespace engine
