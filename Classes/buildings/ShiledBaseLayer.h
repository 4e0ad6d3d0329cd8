#pragma once
// The shield purchase screen.
//
// So far what the home base uses: create() adds it to the running scene
// (name "ShiledBaseLayer"), getShiledBaseLayer() finds it, and refreshRes()
// is the one-second refresh of its prices and shield time (there is nothing
// drawn yet; the refreshes are counted). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class ShiledBaseLayer : public engine::Layer {
 public:
  static ShiledBaseLayer* create();
  static ShiledBaseLayer* getShiledBaseLayer();
  void refreshRes() { ++m_nRefreshes; }
  int getRefreshCount() const { return m_nRefreshes; }

 protected:
  friend struct engine::Creator;
  ShiledBaseLayer() = default;

 private:
  int m_nRefreshes = 0;
};
