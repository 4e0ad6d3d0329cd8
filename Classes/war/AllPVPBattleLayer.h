#pragma once
// The all-player war's attack, battle type 9, under tag and z-order 1037
// (LAYER_TAG_RB_BATTLE). It adds itself to the running scene, so its
// creator must not add it again. Start 292, end 293 (the settlement reads
// its reply's score), 298 when the player leaves before the start; every
// way back asks the camp's list again (291) and rebuilds the home base.
//
// The defender's support troops do not enter at once: each placement of
// the attacker moves the drop point to the map corner nearest it (with
// animation 76 there) and keeps a 0.5-s tick running that brings one unit
// of a kind drawn from the battle's own generator (CBattleRandom, one draw
// per tick that drops), while the attacker has something alive on the
// field. Hits on buildings move no loot; deaths are not recorded (no screen
// replays a war battle). The replies 43 and 49 are the base's handlers,
// their errors shown above this screen. Going to the background does not
// end it. Main thread only.

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "session/IMsgProcess.h"

class AllPVPBattleLayer : public CBattleBaseLayer, public IMsgProcess, public EntityPropCallback {
 public:
  static constexpr int kTag = 1037;
  static constexpr float kDropStep = 0.5f;  // seconds between defender units
  static constexpr const char* kDropTick = "AllPVPBattleLayer_drop";

  // `info` is not read: the base reads IPublicData::m_battle_info.
  static AllPVPBattleLayer* createWithData(const msg::battle_start_info& info);
  void initData(bool scripted) override;
  void updateInitBuildings(float dt) override;
  void dispatchSupport(int uid, engine::Vec2& tile) override;
  void returnBase() override;
  void SendStartCmd() override;
  void SendEndCmd() override;
  virtual bool initWithData(const msg::battle_start_info& info);

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

  // The 0.5-s drop tick of the defender's support.
  void updatePlaceDefSupport(float dt);
  const engine::Vec2& getDefDropTile() const { return m_defDropTile; }

 protected:
  friend struct engine::Creator;
  AllPVPBattleLayer() = default;

 private:
  engine::Vec2 m_defDropTile;
};
