/*
 * Converts step times into a frame index and a list of due events. play and playWithIndex both end
 * in start, which resets the clock and the event cursor; update then advances elapsed_, appends
 * the events from the cursor up to the frame reached, and either wraps the period or ends
 * playback. No callback is called here: the caller delivers the list and compares playSerial to
 * notice a play or stop made during delivery.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The engine-wide tolerance: a due time counts as reached this much early.
constexpr double kTolerance = 1e-4;
// getCurrentMovementID returns a reference, so the value for "nothing played yet" needs static
// lifetime.
const std::string kNoMovement;
}  // namespace

ArmatureAnimation::ArmatureAnimation(const ArmatureData* data, FrameStamp frameStamp)
    : data_(data), frameStamp_(std::move(frameStamp)) {
  assert(data_);
}

void ArmatureAnimation::play(const std::string& movementName, int /*durationTo*/, int loop) {
  const MovementData* m = data_->movement(movementName);
  if (!m) {
    log("Armature %s: no movement '%s'", data_->name.c_str(), movementName.c_str());
    return;
  }
  start(m, loop);
}

void ArmatureAnimation::playWithIndex(int index, int /*durationTo*/, int loop) {
  if (index < 0 || index >= getMovementCount()) {
    log("Armature %s: no movement at index %d", data_->name.c_str(), index);
    return;
  }
  start(&data_->movements[static_cast<size_t>(index)], loop);
}

void ArmatureAnimation::start(const MovementData* movement, int loop) {
  // Points into the data's movement list, so that list must not change while the animation uses
  // it.
  movement_ = movement;
  loop_ = loop < 0 ? movement->loop : loop != 0;
  playing_ = true;
  paused_ = false;
  complete_ = false;
  startPending_ = true;
  playStamp_ = frameStamp_ ? frameStamp_() : 0;
  elapsed_ = 0;
  nextEventFrame_ = 0;
  currentFrame_ = 0;
  ++serial_;
}

void ArmatureAnimation::stop() {
  playing_ = false;
  paused_ = false;
  startPending_ = false;
  ++serial_;
}

void ArmatureAnimation::pause() { paused_ = true; }

void ArmatureAnimation::resume() { paused_ = false; }

void ArmatureAnimation::setSpeedScale(float scale) { speedScale_ = scale < 0 ? 0 : scale; }

const std::string& ArmatureAnimation::getCurrentMovementID() const {
  return movement_ ? movement_->name : kNoMovement;
}

int ArmatureAnimation::getMovementCount() const {
  return static_cast<int>(data_->movements.size());
}

int ArmatureAnimation::frameCount() const { return movement_->frames <= 1 ? 1 : movement_->frames; }

double ArmatureAnimation::duration() const { return frameCount() / double(data_->frameRate); }

void ArmatureAnimation::update(float dt, std::vector<Event>& out) {
  if (!movement_ || !playing_ || paused_) return;
  Event movementEvent;
  movementEvent.kind = Event::MOVEMENT;
  movementEvent.movementID = movement_->name;
  if (startPending_) {
    startPending_ = false;
    movementEvent.type = START;
    out.push_back(movementEvent);
    // Played earlier in this very frame: its time starts with the next one.
    if (frameStamp_ && frameStamp_() == playStamp_) dt = 0;
  }
  if (dt > 0) elapsed_ += double(dt) * speedScale_;

  const int n = frameCount();
  const double total = duration();
  const bool reachedEnd = elapsed_ >= total - kTolerance;
  // At 60 frames per second, elapsed 0.05 gives floor(0.0501 x 60) = 3; without the tolerance a
  // sum just below 0.05 would still give 2.
  int frame =
      reachedEnd ? n - 1 : static_cast<int>(std::floor((elapsed_ + kTolerance) * data_->frameRate));
  if (frame > n - 1) frame = n - 1;
  for (const ArmatureFrameEvent& e : movement_->events) {
    // nextEventFrame_ is the first frame not yet reported: a step from frame 2 to frame 5 reports
    // 3, 4 and 5, none of them twice. Events numbered below 0 or past the last frame are never
    // reported.
    if (e.frame < nextEventFrame_ || e.frame > frame) continue;
    Event fe;
    fe.kind = Event::FRAME;
    fe.movementID = movement_->name;
    fe.frameEventName = e.name;
    fe.frame = e.frame;
    out.push_back(std::move(fe));
  }
  nextEventFrame_ = frame + 1;
  currentFrame_ = frame;

  if (!reachedEnd) return;
  // With a 1 s period, elapsed 2.3 leaves an excess of 1.3 and wraps to 0.3, with one
  // LOOP_COMPLETE. The end may be reached slightly early, hence the clamp at 0.
  if (loop_) {
    movementEvent.type = LOOP_COMPLETE;
    out.push_back(movementEvent);
    // Carry the excess into the next period, but never more than one period.
    elapsed_ = std::fmod(std::max(0.0, elapsed_ - total), total);
    // The cursor returns to 0 even if the carried time is already past some frames, so the next
    // step still reports their events.
    nextEventFrame_ = 0;
    currentFrame_ =
        std::min(n - 1, static_cast<int>(std::floor((elapsed_ + kTolerance) * data_->frameRate)));
  } else {
    movementEvent.type = COMPLETE;
    out.push_back(movementEvent);
    elapsed_ = total;
    playing_ = false;
    complete_ = true;
  }
}

}  // namespace engine
