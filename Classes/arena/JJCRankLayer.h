#pragma once
// The arena ranking list, drawn from IPublicData::m_arena_rank_info.
//
// So far only its creation, which puts it on the running scene. Main thread.

#include "engine/scene/Layer.h"

class JJCRankLayer : public engine::Layer {
 public:
  static constexpr int kZOrder = 1019;

  // Creates the list and adds it to the running scene at z-order 1019; null
  // when there is no running scene.
  static JJCRankLayer* create();
  bool init() override;

 protected:
  JJCRankLayer() = default;
};
