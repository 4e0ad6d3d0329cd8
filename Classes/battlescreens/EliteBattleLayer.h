#pragma once
// The attack on an elite base, under tag 1044 (LAYER_TAG_ELITE_BATTLE) and
// z-order 1001. Made with the elite base's id, which its start (282) and
// end (283) commands carry. The defender's buildings of name id above 30000
// are strengthened when the battle data is set up. While it is open it
// takes the replies 43 and 49 as the raid screen does; another target (40)
// does not exist here and is ignored. It takes the raid's loot but records
// no death steps. The creator adds it to the running scene. Main thread only.

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"
#include "session/IMsgProcess.h"

class EliteBattleLayer : public CBattleBaseLayer, public IMsgProcess, public EntityPropCallback {
 public:
  static constexpr int kTag = 1044;
  static constexpr int kZOrder = 1001;
  // Defender buildings above this name id are strengthened.
  static constexpr int kStrongNameId = 30000;
  static constexpr int kStrongAttack = 50;  // percent
  static constexpr int kStrongHp = 50;
  static constexpr int kStrongRadius = 30;

  // `info` is not read: the base reads IPublicData::m_battle_info.
  static EliteBattleLayer* createWithData(const msg::battle_start_info& info, int eliteId);
  void initData(bool scripted) override;
  void updateInitBuildings(float dt) override;
  void SendStartCmd() override;
  void SendEndCmd() override;
  virtual bool initWithData(const msg::battle_start_info& info, int eliteId);

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

  int getEliteId() const { return m_nEliteId; }

 protected:
  friend struct engine::Creator;
  EliteBattleLayer() = default;

  int m_nEliteId = 0;
};
