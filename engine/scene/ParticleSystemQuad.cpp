/*
 * Repeats the base factory steps with the derived constructor, since the inherited
 * createWithTotalParticles builds a plain ParticleSystem; an object whose init fails is deleted
 * before it reaches autorelease.
 */
#include "engine/scene/ParticleSystemQuad.h"

namespace engine {

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
  auto* p = new ParticleSystemQuad();
  if (!p->initWithFile(plistFile)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
  auto* p = new ParticleSystemQuad();
  if (!p->initWithTotalParticles(numberOfParticles)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

}  // namespace engine
