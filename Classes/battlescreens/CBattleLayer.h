#pragma once
// The raid, campaign, revenge and general-search attack screen, under tag
// and z-order 1001 (LAYER_TAG_BATTLE). Its start command is 41 and its end
// command 42 (with the end record). Main thread only.

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"

class CBattleLayer : public CBattleBaseLayer, public EntityPropCallback {
 public:
  static constexpr int kTag = 1001;

  static CBattleLayer* create();
  bool init() override;

  void SendStartCmd() override;
  void SendEndCmd() override;

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

 protected:
  friend struct engine::Creator;
  CBattleLayer() = default;
};
