/*
 * Configures a particle system in code, with the particle count as its one parameter. Both
 * factories end in initWithTotalParticles, so they give the same effect.
 */
#include "widgets/CCollectionParticle.h"

#include <new>

CCollectionParticle* CCollectionParticle::create(int count) {
  auto* p = new (std::nothrow) CCollectionParticle();
  if (!p) return nullptr;
  if (!p->init(count)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

CCollectionParticle* CCollectionParticle::createWithTotalParticles(int count) {
  auto* p = new (std::nothrow) CCollectionParticle();
  if (!p) return nullptr;
  if (!p->initWithTotalParticles(count)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool CCollectionParticle::init(int count) { return initWithTotalParticles(count); }

bool CCollectionParticle::initWithTotalParticles(int count) {
  if (!ParticleSystemQuad::initWithTotalParticles(count)) return false;
  setDuration(1.5f);
  setEmitterMode(Mode::GRAVITY);
  // Gravity slows the rise: a particle shot straight up at 150 would need 150 / 90, about 1.67 s,
  // to stop, longer than the longest life of 1.5 s.
  setGravity(engine::Vec2(0, -90));
  setSpeed(150);
  setSpeedVar(20);
  setRadialAccel(0);
  setRadialAccelVar(0);
  setPositionType(PositionType::GROUPED);
  setAngle(90);
  setAngleVar(30);
  setLife(1.0f);
  setLifeVar(0.5f);
  // Has to follow setLife, whose value it divides by: a count of 30 and a life of 1.0 give 30
  // particles per second.
  setEmissionRate(static_cast<float>(getTotalParticles()) / getLife());
  setStartColor(engine::Color4F(1, 1, 1, 1));
  setStartColorVar(engine::Color4F(0, 0, 0, 0));
  setEndColor(engine::Color4F(1, 1, 1, 1));
  setEndColorVar(engine::Color4F(0, 0, 0, 0));
  setStartSize(20);
  setStartSizeVar(0);
  setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
  setAutoRemoveOnFinish(true);
  setBlendAdditive(false);
  return true;
}
