#pragma once
// The attack on an enemy legion's base in a legion battle, under tag and
// z-order 1037 (LAYER_TAG_RB_BATTLE). It adds itself to the running scene,
// so its creator must not add it again. Its start (148) and end (149)
// commands carry the legion battle's id and the player's legion id. While it
// is open it takes the replies 43 and 49 as the raid screen does and ignores
// every other. Hits on buildings rob nothing here; deaths are recorded as in
// a raid. Main thread only.

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"
#include "session/IMsgProcess.h"

class RBBattleLayer : public CBattleBaseLayer, public IMsgProcess, public EntityPropCallback {
 public:
  static constexpr int kTag = 1037;

  // `info` is not read: the base reads IPublicData::m_battle_info.
  static RBBattleLayer* createWithData(const msg::battle_start_info& info);
  void initData(bool scripted) override;
  void updateInitBuildings(float dt) override;
  void SendStartCmd() override;
  void SendEndCmd() override;
  virtual bool initWithData(const msg::battle_start_info& info);

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

 protected:
  friend struct engine::Creator;
  RBBattleLayer() = default;
};
