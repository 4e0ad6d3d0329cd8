#pragma once
// The general search screen. So far the least of it: it places itself in
// the running scene under its name, and keeps the search result the player
// attacks. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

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
