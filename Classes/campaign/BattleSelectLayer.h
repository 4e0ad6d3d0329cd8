#pragma once
// The battle-mode menu.
//
// So far only what the player model needs of it: the lookup in the running
// scene and the arena red dot. Main thread only.

#include "engine/scene/Layer.h"

class BattleSelectLayer : public engine::Layer {
 public:
  // The running scene's child named "BattleSelectLayer", or null.
  static BattleSelectLayer* getBattleSelectLayer();

  // Names the menu so getBattleSelectLayer() finds it.
  bool init() override;
  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set; while the dot is not built the value is kept for when it is.
  void updateRedTips();

 protected:
  BattleSelectLayer() = default;

  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree
  bool m_bShowArenaRedTip = false;         // what the dot shows, kept for its building
};
