#pragma once
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

// The general search screen.
class GeneralSearchLayer : public engine::Layer {
 public:
  static GeneralSearchLayer* create();
  // The search result the player attacks; the general-search start and end
  // commands (173, 174) send it.
  static inline int m_nLastAttackResultID = 0;

 protected:
  friend struct engine::Creator;
  GeneralSearchLayer() = default;
};
