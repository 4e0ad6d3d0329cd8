#pragma once
// The home base screen.
//
// So far only what the player model needs of it: whether the new-player guide
// is over (which orders the task bar's lists), the screen's lookup and its
// arena red dot. Main thread only.

#include "engine/scene/Layer.h"

class CBaseLayer : public engine::Layer {
 public:
  // The home base's tag among the running scene's children.
  static constexpr int kTag = 1000;

  // False at start; true once the new-player guide has ended.
  static bool m_bIsNewPlayerIsOver;
  // `on` is whether the guide runs: the flag becomes its opposite.
  static void setNewbieGuide(bool on);

  // The running scene's child with the tag 1000, or null.
  static CBaseLayer* getBaseLayer();

  bool init() override;
  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set (nothing to show while the dot is not built).
  void updateRedTips();
  // The level of the first live headquarters (name id 10000) of the unit
  // manager; 0 when there is none.
  int getCastleLv();

 protected:
  CBaseLayer() = default;

  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree
};
