#pragma once
// The quad-drawn particle system the game creates; headless it is a
// ParticleSystem with the usual factories. Main thread.

#include <string>

#include "engine/scene/ParticleSystem.h"

namespace engine {

class ParticleSystemQuad : public ParticleSystem {
 public:
  // Null, with one log line, when the property list is missing or empty.
  static ParticleSystemQuad* create(const std::string& plistFile);
  static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

 protected:
  ParticleSystemQuad() = default;
};

}  // namespace engine
