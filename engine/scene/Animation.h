#pragma once
// A frame animation: sprite frames shown one after another, `delay` seconds
// each, `loops` times per run of an Animate. It is data only; Animate plays it
// on a sprite. Frames are retained. Main thread.

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
 public:
  static Animation* create();
  // An empty `frames` list makes a valid animation without frames (Animate
  // refuses to play it). A delay below 0 counts as 0; loops below 1 as 1.
  static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0,
                                           unsigned int loops = 1);

  void addSpriteFrame(SpriteFrame* frame);
  const Vector<SpriteFrame*>& getFrames() const { return frames_; }

  float getDelayPerUnit() const { return delay_; }
  void setDelayPerUnit(float delay) { delay_ = delay < 0 ? 0 : delay; }
  unsigned int getLoops() const { return loops_; }
  void setLoops(unsigned int loops) { loops_ = loops < 1 ? 1 : loops; }

  // Whether the sprite's own frame comes back once an Animate ends (default false).
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

  // One loop: frame count x delay, in seconds.
  float getDuration() const { return static_cast<float>(frames_.size()) * delay_; }

  // The frame shown `elapsed` seconds into a loop: the last frame whose start
  // (index x delay) has been reached, with the engine's 1e-4 s tolerance;
  // never beyond the last frame. 0 without frames.
  static size_t frameIndexAt(size_t frameCount, float delay, double elapsed);

 protected:
  Animation() = default;

 private:
  Vector<SpriteFrame*> frames_;
  float delay_ = 0;
  unsigned int loops_ = 1;
  bool restoreOriginalFrame_ = false;
};

}  // namespace engine
