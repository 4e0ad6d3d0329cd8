// Particle systems headless: settings from a property list and from code,
// nothing simulated and no random number drawn, the active time and the
// self-removal, stepped frame by frame at 1/60 s.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public testsupport::EngineTest {
 protected:
  // Systems added to this scene are running, and their time counts from then on.
  void SetUp() override { scene_ = env.runScene(); }
  void step(int n = 1) { frames.stepFrames(n); }
  Scene* scene_ = nullptr;
};

}  // namespace

TEST_F(ParticleSystemTest, PropertyListSettingsAreKept) {
  ParticleSystemQuad* p = ParticleSystemQuad::create("maps/burst.plist");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getTotalParticles(), 40);
  EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
  EXPECT_FLOAT_EQ(p->getLife(), 0.25f);
  EXPECT_FLOAT_EQ(p->getLifeVar(), 0.25f);
  EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
  EXPECT_FLOAT_EQ(p->getStartSize(), 24);
  EXPECT_FLOAT_EQ(p->getStartSizeVar(), 4);
  // The end size is a marker rather than a length: particles keep the size they start with.
  EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
  EXPECT_EQ(p->getBlendFunc(), BlendFunc::ADDITIVE);
  EXPECT_TRUE(p->isBlendAdditive());
  EXPECT_EQ(p->getTextureFileName(), "spark.png");
  EXPECT_EQ(p->getGravity(), Vec2(0, -90));
  EXPECT_FLOAT_EQ(p->getSpeed(), 150);
  EXPECT_FLOAT_EQ(p->getSpeedVar(), 20);
  EXPECT_FLOAT_EQ(p->getRadialAccel(), 5);
  EXPECT_FLOAT_EQ(p->getRadialAccelVar(), 1);
  EXPECT_FLOAT_EQ(p->getTangentialAccel(), -3);
  EXPECT_FLOAT_EQ(p->getTangentialAccelVar(), 2);
  EXPECT_FLOAT_EQ(p->getAngle(), 90);
  EXPECT_EQ(p->getStartColor(), Color4F(1, 0.5f, 0.25f, 1));
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 160);  // 40 particles / 0.25 s
  // The 40 above is only the capacity; the live count is zero because no particles are simulated.
  EXPECT_EQ(p->getParticleCount(), 0);

  // Captured only from here, so the exact comparison below sees just the lines of the failed load.
  testsupport::LogCapture logs;
  EXPECT_EQ(ParticleSystemQuad::create("maps/none.plist"), nullptr);
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"Particle maps/none.plist: cannot read"});
}

TEST_F(ParticleSystemTest, CodeSettingsAndDefaults) {
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(50);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getTotalParticles(), 50);
  EXPECT_EQ(p->getDuration(), ParticleSystem::DURATION_INFINITY);
  EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::FREE);
  EXPECT_EQ(p->getBlendFunc(), BlendFunc::DEFAULT);
  EXPECT_FALSE(p->isAutoRemoveOnFinish());
  p->setPositionType(ParticleSystem::PositionType::GROUPED);
  p->setLife(1);
  // The rate is worked out from the life, so the life is set first: 50 / 1 = 50 per second.
  p->setEmissionRate(p->getTotalParticles() / p->getLife());
  p->setBlendAdditive(true);
  EXPECT_EQ(p->getBlendFunc(), BlendFunc::ADDITIVE);
  // Turning additive off brings back the default blend, not merely some other one.
  p->setBlendAdditive(false);
  EXPECT_EQ(p->getBlendFunc(), BlendFunc::DEFAULT);
  EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::GROUPED);
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 50);
  EXPECT_EQ(ParticleSystemQuad::createWithTotalParticles(-1), nullptr);
}

TEST_F(ParticleSystemTest, ActiveForItsDurationThenRemovesItselfAfterTheLastLife) {
  ParticleSystemQuad* p = ParticleSystemQuad::create("maps/burst.plist");
  p->setAutoRemoveOnFinish(true);
  // No parent holds the system during the steps before it is added, so this reference keeps it
  // alive; it is given back once the scene holds it.
  p->retain();
  step(10);  // not running: its time does not count
  scene_->addChild(p);
  p->release();
  // 29 frames are about 0.483 s, just short of the 0.5 s duration; the 30th frame reaches it.
  step(29);
  EXPECT_TRUE(p->isActive());
  step(1);  // 0.5 s after entering
  EXPECT_FALSE(p->isActive());
  step(29);  // life 0.25 s + variance 0.25 s more
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
  // The wait after the active time is 0.25 + 0.25 = 0.5 s, again 30 frames, so the system goes on
  // the 60th frame after entering.
  step(1);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, StopResetAndForeverWithoutAutoRemove) {
  ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(10);
  scene_->addChild(p);
  step(600);
  EXPECT_TRUE(p->isActive());  // duration -1: for ever
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  step(600);
  EXPECT_EQ(scene_->getChildrenCount(), 1u);  // auto-remove is off
  p->resetSystem();
  EXPECT_TRUE(p->isActive());

  p->setAutoRemoveOnFinish(true);
  // 0.1 s is 6 frames at 1/60 s: still there after 5, removed on the 6th. The wait is counted from
  // the stop, as an endless duration would not run out by itself.
  p->setLife(0.1f);
  p->stopSystem();
  step(5);
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
  step(1);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// With the same seed, the first number drawn is the same. Had the system called std::rand even
// once, the last line would get a later number of the sequence. The 120 frames (2 s) outlast the
// 0.5 s duration and the longest life of 0.5 s, so the whole run is covered.
TEST_F(ParticleSystemTest, DrawsNoRandomNumbers) {
  std::srand(1234);
  const int expected = std::rand();
  std::srand(1234);
  ParticleSystemQuad* p = ParticleSystemQuad::create("maps/burst.plist");
  scene_->addChild(p);
  step(120);
  EXPECT_EQ(std::rand(), expected);
}
