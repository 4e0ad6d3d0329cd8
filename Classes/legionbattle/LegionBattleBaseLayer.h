#pragma once
// The legion-battle screens' common base and the first screen.
//
// So far what the home base and the battle-mode menu use:
// LBFirstLayer::create() and createWithType(type) add the first screen to
// the running scene (name "LBFirstLayer"),
// getLegionBattleLayerByType(TYPE_FIRST) finds it, and its updateTime() is
// the one-second countdown that the base's production tick drives (nothing
// is drawn yet; the steps are counted). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

class LegionBattleBaseLayer : public engine::Layer {
 public:
  enum TYPE { TYPE_FIRST = 0 };
  // The open legion-battle screen of that kind, or null.
  static LegionBattleBaseLayer* getLegionBattleLayerByType(TYPE type);

 protected:
  LegionBattleBaseLayer() = default;
};

class LBFirstLayer : public LegionBattleBaseLayer {
 public:
  static LBFirstLayer* create();
  // The entry screen of a kind (the battle-mode menu opens kind 0).
  static LBFirstLayer* createWithType(int type);
  int getType() const { return m_nType; }
  virtual void updateTime() { ++m_nTimeSteps; }
  int getTimeStepCount() const { return m_nTimeSteps; }

 protected:
  friend struct engine::Creator;
  LBFirstLayer() = default;

 private:
  int m_nTimeSteps = 0;
  int m_nType = 0;
};

// What the attack-report list and the base-information screen share: the
// reply 158 (a legion-battle attack's report with its record beside it)
// kept and played after the loading transition. A reply with an error goes
// to the protocol error; one that does not parse changes nothing.
class LBPlaybackLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // Asks for the record of attack report `id` on `targetUid`'s base (158).
  static void requestPlayback(int id, int targetUid);
  // The home base goes and the replay opens (it adds itself to the scene);
  // this screen stays open below it.
  void startPlayback();
  const msg::get_playback_info_reply& getPlayback() const { return m_playback; }

 protected:
  LBPlaybackLayer() = default;

 private:
  msg::get_playback_info_reply m_playback;
};
