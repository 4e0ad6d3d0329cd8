#pragma once
// The arena deployment screen, built from IPublicData::m_arena_battle_info.
// So far only its creation; the caller adds it to the running scene.
// Main thread.

#include "engine/scene/Layer.h"

class CArenaPreLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "CArenaPreLayer";
  static CArenaPreLayer* create();
  bool init() override;

 protected:
  CArenaPreLayer() = default;
};
