#pragma once
// The raid, campaign, revenge and general-search attack screen, under tag
// and z-order 1001 (LAYER_TAG_BATTLE). Its start command is 41 and its end
// command 42 (with the end record), 173 and 174 for the general search.
// While it is open it takes the replies 40 (another target: the battle
// starts over on it), 43 (a concentrated fire bought) and 49 (a skill
// cool-down cleared). Main thread only.

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"
#include "session/IMsgProcess.h"

class CBattleLayer : public CBattleBaseLayer, public IMsgProcess, public EntityPropCallback {
 public:
  static constexpr int kTag = 1001;

  static CBattleLayer* create();
  void update(float dt) override;
  bool init() override;
  void initData(bool scripted) override;
  void updateInitBuildings(float dt) override;

  void SendStartCmd() override;
  void SendEndCmd() override;

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

 protected:
  friend struct engine::Creator;
  CBattleLayer() = default;

  // Reply 40: another target, paid with the search cost.
  void onPickReply(const void* data, int len);
};
