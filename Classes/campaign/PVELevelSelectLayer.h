#pragma once
// The campaign stage map.
//
// So far what the home base uses: create() adds it to the running scene
// under tag 1020 (name "PVELevelSelectLayer"), getPVELevelSelectLayer()
// finds it, getNodeByLevelID(stage) is a stage's button (none is built yet,
// so it answers null), updateRes refreshes its top bar (counted; nothing is drawn yet).
// Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class PVELevelSelectLayer : public engine::Layer {
 public:
  static PVELevelSelectLayer* create();
  static PVELevelSelectLayer* getPVELevelSelectLayer();
  engine::Node* getNodeByLevelID(int stage);
  void updateRes(bool animate);
  int getResRefreshCount() const { return m_nResRefreshes; }

 protected:
  friend struct engine::Creator;
  PVELevelSelectLayer() = default;

 private:
  int m_nResRefreshes = 0;
};
