/*
 * Builds autoreleased frame animations and maps elapsed time to a frame index, without keeping any
 * playback state.
 */
#include "engine/scene/Animation.h"

#include <cmath>

namespace engine {

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
  auto* a = new Animation();
  a->frames_ = frames;
  a->setDelayPerUnit(delay);
  a->setLoops(loops);
  a->autorelease();
  return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) { frames_.pushBack(frame); }

size_t Animation::frameIndexAt(size_t frameCount, float delay, double elapsed) {
  if (frameCount == 0) return 0;
  // A zero delay must not reach the division: the first frame shows at time 0, the last at any
  // later time.
  if (!(delay > 0)) return elapsed > 0 ? frameCount - 1 : 0;
  // With 5 frames of 0.1 s, 0.29995 s becomes 0.30005 and gives index 3 instead of 2.
  double index = std::floor((elapsed + 1e-4) / delay);
  if (index < 0) return 0;
  if (index >= static_cast<double>(frameCount - 1)) return frameCount - 1;
  return static_cast<size_t>(index);
}

}  // namespace engine
