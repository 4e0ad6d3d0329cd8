#pragma once
// The raid and campaign battle screen, under tag 1001. So far only its
// creation and the common battle's end. Main thread only.

#include "battlescreens/CBattleBaseLayer.h"

class CBattleLayer : public CBattleBaseLayer {
 public:
  static CBattleLayer* create();

 protected:
  CBattleLayer() = default;
};
