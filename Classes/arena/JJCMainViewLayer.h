#pragma once
// The arena screen.
//
// So far only what the player model needs of it: the lookup in the running
// scene and the records red dot. Main thread only.

#include "engine/scene/Layer.h"

class JJCMainViewLayer : public engine::Layer {
 public:
  // The running scene's child named "JJCMainViewLayer", or null.
  static JJCMainViewLayer* getJJCMainViewLayer();

  // Names the screen so getJJCMainViewLayer() finds it.
  bool init() override;
  // Shows the records red dot exactly when IPublicData::m_haveNewArenaReport
  // is set (nothing to show while the dot is not built).
  void updateRedTips();

 protected:
  JJCMainViewLayer() = default;

  engine::Node* m_pRecordRedTip = nullptr;  // the records red dot, owned by the tree
};
