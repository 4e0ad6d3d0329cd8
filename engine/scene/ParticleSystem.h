#pragma once
// A particle emitter, headless: it keeps every emitter setting the game
// reads or writes, but simulates no particle (getParticleCount() is always
// 0) and draws no random number, so the game's seeded sequences never shift.
//
// What it does keep is the emitter's life: the system is active from the
// moment it runs (onEnter) for `duration` seconds (DURATION_INFINITY = -1:
// for ever), or until stopSystem(). With auto-remove on, once it has been
// inactive for life + life variance more seconds (the time its last particle
// would need to die) it removes itself from its parent with cleanup. Its
// clock is a per-frame update, so it follows the node's pause and the
// Director's time scale. Main thread.

#include <string>

#include "engine/base/BlendFunc.h"
#include "engine/base/Color.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class Mode { GRAVITY = 0, RADIUS = 1 };
  enum class PositionType { FREE, RELATIVE, GROUPED };
  static constexpr float DURATION_INFINITY = -1;
  // The end size that means "the same as the start size".
  static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;

  static ParticleSystem* createWithTotalParticles(int numberOfParticles);

  // Sets the system up for `numberOfParticles` (0 or more) with the engine's
  // defaults; false for a negative count.
  virtual bool initWithTotalParticles(int numberOfParticles);
  // Reads a particle property list through FileUtils; false, with one log
  // line, when it is missing or empty.
  virtual bool initWithFile(const std::string& plistFile);
  // The settings of a particle property list (keys as the editors write
  // them); absent keys keep their defaults.
  virtual bool initWithDictionary(const ValueMap& dictionary);

  // Emitter life.
  void resetSystem();
  void stopSystem();
  bool isActive() const { return active_; }
  // Always 0: nothing is simulated.
  int getParticleCount() const { return 0; }

  void update(float dt) override;

  // Settings (seconds, points, degrees, particles per second).
  int getTotalParticles() const { return totalParticles_; }
  void setTotalParticles(int n) { totalParticles_ = n < 0 ? 0 : n; }
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  float getLife() const { return life_; }
  void setLife(float v) { life_ = v; }
  float getLifeVar() const { return lifeVar_; }
  void setLifeVar(float v) { lifeVar_ = v; }
  Mode getEmitterMode() const { return mode_; }
  void setEmitterMode(Mode m) { mode_ = m; }
  PositionType getPositionType() const { return positionType_; }
  void setPositionType(PositionType t) { positionType_ = t; }
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float r) { emissionRate_ = r; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  void setAutoRemoveOnFinish(bool v) { autoRemove_ = v; }

  float getAngle() const { return angle_; }
  void setAngle(float v) { angle_ = v; }
  float getAngleVar() const { return angleVar_; }
  void setAngleVar(float v) { angleVar_ = v; }
  float getStartSize() const { return startSize_; }
  void setStartSize(float v) { startSize_ = v; }
  float getStartSizeVar() const { return startSizeVar_; }
  void setStartSizeVar(float v) { startSizeVar_ = v; }
  float getEndSize() const { return endSize_; }
  void setEndSize(float v) { endSize_ = v; }
  float getEndSizeVar() const { return endSizeVar_; }
  void setEndSizeVar(float v) { endSizeVar_ = v; }
  const Color4F& getStartColor() const { return startColor_; }
  void setStartColor(const Color4F& c) { startColor_ = c; }
  const Color4F& getStartColorVar() const { return startColorVar_; }
  void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
  const Color4F& getEndColor() const { return endColor_; }
  void setEndColor(const Color4F& c) { endColor_ = c; }
  const Color4F& getEndColorVar() const { return endColorVar_; }
  void setEndColorVar(const Color4F& c) { endColorVar_ = c; }

  // Gravity mode.
  const Vec2& getGravity() const { return gravity_; }
  void setGravity(const Vec2& g) { gravity_ = g; }
  float getSpeed() const { return speed_; }
  void setSpeed(float v) { speed_ = v; }
  float getSpeedVar() const { return speedVar_; }
  void setSpeedVar(float v) { speedVar_ = v; }
  float getRadialAccel() const { return radialAccel_; }
  void setRadialAccel(float v) { radialAccel_ = v; }
  float getRadialAccelVar() const { return radialAccelVar_; }
  void setRadialAccelVar(float v) { radialAccelVar_ = v; }
  float getTangentialAccel() const { return tangentialAccel_; }
  void setTangentialAccel(float v) { tangentialAccel_ = v; }
  float getTangentialAccelVar() const { return tangentialAccelVar_; }
  void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }

  // Drawing settings, recorded only.
  const BlendFunc& getBlendFunc() const { return blend_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  // Additive is {SRC_ALPHA, ONE}; switching it off restores the default.
  void setBlendAdditive(bool additive);
  bool isBlendAdditive() const { return blend_ == BlendFunc::ADDITIVE; }
  const std::string& getTextureFileName() const { return textureFileName_; }
  void setTextureFileName(const std::string& name) { textureFileName_ = name; }

 protected:
  ParticleSystem() = default;

 private:
  int totalParticles_ = 0;
  float duration_ = DURATION_INFINITY;
  float life_ = 0, lifeVar_ = 0;
  Mode mode_ = Mode::GRAVITY;
  PositionType positionType_ = PositionType::FREE;
  float emissionRate_ = 0;
  bool autoRemove_ = false;
  float angle_ = 0, angleVar_ = 0;
  float startSize_ = 0, startSizeVar_ = 0;
  float endSize_ = 0, endSizeVar_ = 0;
  Color4F startColor_, startColorVar_, endColor_, endColorVar_;
  Vec2 gravity_;
  float speed_ = 0, speedVar_ = 0;
  float radialAccel_ = 0, radialAccelVar_ = 0;
  float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  BlendFunc blend_;
  std::string textureFileName_;

  bool active_ = true;
  double elapsed_ = 0;       // seconds active since the last (re)start
  double inactiveTime_ = 0;  // seconds since the system stopped
};

}  // namespace engine
