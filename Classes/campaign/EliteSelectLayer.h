#pragma once
// The elite base map.
//
// So far what the return from an elite battle needs: create() adds it to the
// running scene under tag 1043 (name "EliteSelectLayer") and
// getEliteSelectLayer() finds it; the map itself is not built yet. Main
// thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class EliteSelectLayer : public engine::Layer {
 public:
  static EliteSelectLayer* create();
  static EliteSelectLayer* getEliteSelectLayer();

 protected:
  friend struct engine::Creator;
  EliteSelectLayer() = default;
};
