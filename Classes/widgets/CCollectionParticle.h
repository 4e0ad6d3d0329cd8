#pragma once
// A ready-made burst of rising particles (resources collected): 1.5 s of
// emission in gravity mode, particles living 0.5 to 1.5 s, removed from its
// parent when the last one has died. No texture is set. Main thread only.

#include "engine/scene/ParticleSystemQuad.h"

class CCollectionParticle : public engine::ParticleSystemQuad {
 public:
  static CCollectionParticle* create(int count);
  static CCollectionParticle* createWithTotalParticles(int count);

  bool init(int count);
  bool initWithTotalParticles(int count) override;

 protected:
  CCollectionParticle() = default;
};
