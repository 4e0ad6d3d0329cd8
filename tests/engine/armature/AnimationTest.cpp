// Frame animations as data: duration, which frame is due when, and the
// named cache.

#include <gtest/gtest.h>

#include "engine/core/EngineReset.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"

using namespace engine;

namespace {

// Checks animation data without a scene or stepping: durations, the choice of the frame due at a
// given time, and the reference counts held by the named cache. The helper builds n distinct
// frames for the tests to wrap in an Animation. The frame choice is a static function of count,
// delay and elapsed time, so it is tested from a table.
Vector<SpriteFrame*> frames(int n) {
  Vector<SpriteFrame*> v;
  for (int i = 0; i < n; ++i) v.pushBack(SpriteFrame::create("sheet.png", Rect(i * 10, 0, 10, 10)));
  return v;
}

class AnimationTest : public ::testing::Test {
 protected:
  // The cache is a singleton, so without this reset an animation added by one test would still be
  // there in the next.
  void TearDown() override { EngineReset::runAll(); }
};

}  // namespace

TEST_F(AnimationTest, DurationIsFramesTimesDelayAndDefaultsAreSane) {
  Animation* a = Animation::createWithSpriteFrames(frames(4), 0.6f);
  EXPECT_EQ(a->getFrames().size(), 4u);
  EXPECT_FLOAT_EQ(a->getDuration(), 2.4f);
  EXPECT_EQ(a->getLoops(), 1u);
  EXPECT_FALSE(a->getRestoreOriginalFrame());
  // A negative delay is raised to 0 and a loop count of 0 to 1.
  Animation* twice = Animation::createWithSpriteFrames(frames(2), -1.f, 0);
  EXPECT_EQ(twice->getDelayPerUnit(), 0.f);
  EXPECT_EQ(twice->getLoops(), 1u);
  EXPECT_EQ(Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f)->getDuration(), 0.f);
}

TEST_F(AnimationTest, FrameDueIsTheLastWhoseStartIsReached) {
  struct Case {
    size_t count;
    float delay;
    double elapsed;
    size_t frame;
  };
  // Frames of 0.6 s start at 0, 0.6, 1.2 and 1.8. The float 0.6f is slightly more than the double
  // 0.6, so the start needs a small tolerance: 0.59995 already counts as reached, 0.59 does not.
  // With no delay, any time past 0 gives the last frame.
  const Case cases[] = {
      {4, 0.6f, 0.0, 0},
      {4, 0.6f, 0.59, 0},
      {4, 0.6f, 0.59995, 1},
      {4, 0.6f, 0.6, 1},
      {4, 0.6f, 1.8, 3},
      {4, 0.6f, 2.4, 3},
      {4, 0.6f, 99, 3},
      {4, 0.6f, -1, 0},
      {1, 0.1f, 0.5, 0},
      {0, 0.1f, 0.5, 0},
      {3, 0.f, 0.0, 0},
      {3, 0.f, 0.01, 2},
      // 18 steps of float 1/60 reach 0.3 s: frame 3 of a 0.1 s animation.
      {5, 0.1f, 18 * double(1.0f / 60), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Animation::frameIndexAt(c.count, c.delay, c.elapsed), c.frame)
        << c.count << " frames of " << c.delay << " at " << c.elapsed;
  }
}

TEST_F(AnimationTest, CacheRetainsByNameAndGivesNullWhenAbsent) {
  auto* cache = AnimationCache::getInstance();
  Animation* a = Animation::createWithSpriteFrames(frames(2), 0.1f);
  Animation* b = Animation::createWithSpriteFrames(frames(3), 0.1f);
  // These references keep both animations alive through the reset below, so their counts can still
  // be read.
  a->retain();
  b->retain();
  cache->addAnimation(a, "walk");
  EXPECT_EQ(cache->getAnimation("walk"), a);
  EXPECT_EQ(a->getReferenceCount(), 3u);  // ours, the pool's, the cache's
  cache->addAnimation(b, "walk");
  EXPECT_EQ(cache->getAnimation("walk"), b);
  // Replacing the entry released the cache's hold on the first animation: 3 - 1 = 2.
  EXPECT_EQ(a->getReferenceCount(), 2u);
  cache->removeAnimation("walk");
  cache->removeAnimation("walk");
  EXPECT_EQ(cache->getAnimation("walk"), nullptr);
  EXPECT_EQ(b->getReferenceCount(), 2u);
  // The engine reset empties the cache and lets go of what it held.
  cache->addAnimation(a, "again");
  EngineReset::runAll();
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("again"), nullptr);
  EXPECT_EQ(a->getReferenceCount(), 1u);  // the pool was drained too
  a->release();
  b->release();
}
