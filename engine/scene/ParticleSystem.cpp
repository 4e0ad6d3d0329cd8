/*
 * Loads an emitter's settings and runs its lifetime clock. initWithFile reads a property list into
 * a map, initWithDictionary turns the map into fields, and initWithTotalParticles, which both rely
 * on, sets up the node and schedules the per-frame update. After that update() works in one of two
 * phases chosen by active_: it counts running time until the duration is reached, then idle time
 * until the node may remove itself.
 */
#include "engine/scene/ParticleSystem.h"

#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
// Lets a sum of frame steps that lands just short of a limit count as reached: with a duration of
// 1, an elapsed time of 0.99995 stops the system now, not a frame later.
constexpr double kTolerance = 1e-4;  // the engine's early-due tolerance

float number(const ValueMap& d, const char* key, float fallback) {
  auto it = d.find(key);
  return it == d.end() ? fallback : it->second.asFloat();
}

// Each channel falls back separately, so a list holding only the red key changes red and keeps the
// other three.
Color4F colour(const ValueMap& d, const std::string& prefix, const Color4F& fallback) {
  return Color4F(number(d, (prefix + "Red").c_str(), fallback.r),
                 number(d, (prefix + "Green").c_str(), fallback.g),
                 number(d, (prefix + "Blue").c_str(), fallback.b),
                 number(d, (prefix + "Alpha").c_str(), fallback.a));
}
}  // namespace

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
  auto* p = new ParticleSystem();
  if (!p->initWithTotalParticles(numberOfParticles)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
  if (numberOfParticles < 0) return false;
  if (!Node::init()) return false;
  totalParticles_ = numberOfParticles;
  active_ = true;
  elapsed_ = 0;
  inactiveTime_ = 0;
  scheduleUpdate();
  return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plistFile);
  if (dictionary.empty()) {
    log("Particle %s: cannot read", plistFile.c_str());
    return false;
  }
  return initWithDictionary(dictionary);
}

// The rate set at the end depends on both count and life: 100 particles with a life of 2 seconds
// give 50 per second, and a life of 0 gives a rate of 0.
bool ParticleSystem::initWithDictionary(const ValueMap& d) {
  int count = static_cast<int>(number(d, "maxParticles", 0));
  // A negative count is raised to 0 here because initWithTotalParticles would reject it and fail
  // the whole load.
  if (!initWithTotalParticles(count < 0 ? 0 : count)) return false;
  duration_ = number(d, "duration", duration_);
  life_ = number(d, "particleLifespan", life_);
  lifeVar_ = number(d, "particleLifespanVariance", lifeVar_);
  mode_ = static_cast<int>(number(d, "emitterType", 0)) == 1 ? Mode::RADIUS : Mode::GRAVITY;
  angle_ = number(d, "angle", angle_);
  angleVar_ = number(d, "angleVariance", angleVar_);
  startSize_ = number(d, "startParticleSize", startSize_);
  startSizeVar_ = number(d, "startParticleSizeVariance", startSizeVar_);
  endSize_ = number(d, "finishParticleSize", endSize_);
  endSizeVar_ = number(d, "finishParticleSizeVariance", endSizeVar_);
  startColor_ = colour(d, "startColor", startColor_);
  startColorVar_ = colour(d, "startColorVariance", startColorVar_);
  endColor_ = colour(d, "finishColor", endColor_);
  endColorVar_ = colour(d, "finishColorVariance", endColorVar_);
  blend_.src = static_cast<uint32_t>(number(d, "blendFuncSource", static_cast<float>(blend_.src)));
  blend_.dst =
      static_cast<uint32_t>(number(d, "blendFuncDestination", static_cast<float>(blend_.dst)));
  // Absent gravity keys give 0, not the current value as for speed and the accelerations.
  gravity_ = Vec2(number(d, "gravityx", 0), number(d, "gravityy", 0));
  speed_ = number(d, "speed", speed_);
  speedVar_ = number(d, "speedVariance", speedVar_);
  radialAccel_ = number(d, "radialAcceleration", radialAccel_);
  radialAccelVar_ = number(d, "radialAccelVariance", radialAccelVar_);
  tangentialAccel_ = number(d, "tangentialAcceleration", tangentialAccel_);
  tangentialAccelVar_ = number(d, "tangentialAccelVariance", tangentialAccelVar_);
  auto texture = d.find("textureFileName");
  if (texture != d.end()) textureFileName_ = texture->second.asString();
  // The editors give no rate: the system keeps its particle count alive.
  emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0;
  return true;
}

void ParticleSystem::setBlendAdditive(bool additive) {
  blend_ = additive ? BlendFunc::ADDITIVE : BlendFunc::DEFAULT;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  inactiveTime_ = 0;
}

// Calling this on a system that has already stopped restarts its idle count, which puts off
// auto-removal.
void ParticleSystem::stopSystem() {
  active_ = false;
  inactiveTime_ = 0;
}

void ParticleSystem::update(float dt) {
  if (active_) {
    elapsed_ += dt;
    // The infinite duration is tested first because it is -1, which any elapsed time would already
    // exceed.
    if (duration_ != DURATION_INFINITY && elapsed_ >= duration_ - kTolerance) stopSystem();
    return;
  }
  // Idle time builds up only while auto-remove is on and the node has a parent, so switching it on
  // late starts the wait from there.
  if (!autoRemove_ || !getParent()) return;
  inactiveTime_ += dt;
  // With life 1 and variance 0.5 the node goes once about 1.5 idle seconds have passed.
  if (inactiveTime_ >= double(life_) + lifeVar_ - kTolerance) {
    // The removal may free this node; nothing touches it afterwards.
    retain();
    removeFromParentAndCleanup(true);
    release();
  }
}

}  // namespace engine
