#pragma once
// Playback of one armature's movements: which movement plays, how far it
// has got and which events are due. It holds no node and no clock: the
// Armature feeds it the step's time and delivers the events it reports.
//
// Timing rules (times in seconds, steps are dt x speed scale):
// - A movement of N frames (N <= 1 counts as 1) lasts N / frameRate; frame i
//   starts at i / frameRate. A due time counts as reached 1e-4 s early, like
//   every timer of the engine.
// - START is reported in the first step after play(), not inside play(). A
//   step in the same frame as the play() counts no time (see FrameStamp).
// - Frame events are reported as their frame is reached, in frame order.
// - Non-looping: COMPLETE is reported once, in the step that reaches the
//   duration; the last frame stays and playback stops.
// - Looping: LOOP_COMPLETE at each period end and never COMPLETE. There is
//   no catch-up: one step completes at most one period, and the frame events
//   of the next period are reported from the next step on.
// - Order within a step: START, frame events, then the completion.
// The transition time `durationTo` is accepted and ignored. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"

namespace engine {

class Armature;

enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

class ArmatureAnimation {
 public:
  struct Event {
    enum Kind { MOVEMENT, FRAME };
    Kind kind = MOVEMENT;
    MovementEventType type = START;  // MOVEMENT events
    std::string movementID;          // the movement that was playing
    std::string frameEventName;      // FRAME events
    int frame = 0;                   // FRAME events: the event's frame
  };

  // Called by the Armature as events happen. The armature is retained for the
  // call; a callback may remove or free it, and it then gets no further
  // events. A callback that plays another movement drops the rest of the old
  // movement's events of that step.
  using MovementEventCallback =
      std::function<void(Armature*, MovementEventType, const std::string& movementID)>;
  using FrameEventCallback =
      std::function<void(Armature*, const std::string& eventName, int frameIndex)>;

  // Number of the frame being run (the Director's frame count).
  using FrameStamp = std::function<unsigned long()>;

  // `data` must outlive the animation (the Armature keeps its own copy).
  // With `frameStamp`, a play() made during a frame does not count that
  // frame's time: the movement's time starts with the next frame, as every
  // timer of the engine does. Without it every step counts.
  explicit ArmatureAnimation(const ArmatureData* data, FrameStamp frameStamp = nullptr);

  // loop: -1 takes the movement's flag, 0 plays once, any other value loops.
  // An unknown name or index logs one line and changes nothing.
  void play(const std::string& movementName, int durationTo = -1, int loop = -1);
  void playWithIndex(int index, int durationTo = -1, int loop = -1);

  // Stops playback where it is; nothing more is reported until the next play.
  void stop();
  void pause();
  void resume();

  void setSpeedScale(float scale);
  float getSpeedScale() const { return speedScale_; }

  // The movement last played, "" before any.
  const std::string& getCurrentMovementID() const;
  int getMovementCount() const;
  int getCurrentFrameIndex() const { return currentFrame_; }
  // True from play() until completion or stop(), and false while paused.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // True once a non-looping movement has reached its end.
  bool isComplete() const { return complete_; }

  void setMovementEventCallFunc(MovementEventCallback callback) {
    movementCallback_ = std::move(callback);
  }
  void setFrameEventCallFunc(FrameEventCallback callback) { frameCallback_ = std::move(callback); }
  const MovementEventCallback& getMovementEventCallFunc() const { return movementCallback_; }
  const FrameEventCallback& getFrameEventCallFunc() const { return frameCallback_; }

  // Changes on every play() and stop(): events collected before the change
  // belong to a movement that no longer plays and are dropped by the caller.
  uint64_t playSerial() const { return serial_; }

  // Advances by `dt` (already scaled by the time scale) times the speed
  // scale and appends the due events to `out`, in delivery order.
  void update(float dt, std::vector<Event>& out);

 private:
  void start(const MovementData* movement, int loop);
  int frameCount() const;
  double duration() const;

  const ArmatureData* data_;
  FrameStamp frameStamp_;
  unsigned long playStamp_ = 0;
  const MovementData* movement_ = nullptr;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool complete_ = false;
  bool startPending_ = false;
  double elapsed_ = 0;  // seconds into the current period
  int nextEventFrame_ = 0;
  int currentFrame_ = 0;
  float speedScale_ = 1.0f;
  uint64_t serial_ = 0;
  MovementEventCallback movementCallback_;
  FrameEventCallback frameCallback_;
};

}  // namespace engine
