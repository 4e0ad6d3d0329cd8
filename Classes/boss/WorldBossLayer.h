#pragma once
// The world-boss screen, so far the part the boss fight needs: the boss list
// (the world boss 1000001 from 160, the extra bosses from 166, an extra
// boss's remaining HP kept masked), the start of a fight (161; on its reply,
// behind the transition, startBB removes the home base and opens the fight
// screen with the boss's remaining HP) and the closing push 165, which ends
// a running fight. One fight at a time: a start reply while a fight is
// opening or open is dropped (one log line). It stays on the scene under the
// fight (z-order 1023) and is the only receiver of 165; once it has left the
// scene it acts on no reply. Its panel is not built. Main thread only.

#include <vector>

#include "battlesim/IntEncrpt.h"
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

class WorldBossLayer : public engine::Layer, public IMsgProcess {
 public:
  using Entry = msg::get_bb_info_ex_reply_bb_info_ex;
  static constexpr int kWorldBoss = 1000001;

  static WorldBossLayer* create();
  ~WorldBossLayer() override;
  // Names the screen, adds it to the running scene and asks for the world
  // boss (160).
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // The select arrows: moves the current index by `step`; past the end of
  // the list it asks for the extra bosses (166).
  void selectBoss(int step);
  // The battle button: 161 for the current boss while attempts are left.
  void startBattle();
  // Run by the transition after a successful 161.
  void startBB();

  const std::vector<Entry>& getBossList() const { return m_vecBosses; }
  int getCurIndex() const { return m_nCurIndex; }
  // The remaining HP handed to the fight for an entry: 0 for the world boss.
  int handedHp(const Entry& entry) const;
  const msg::start_bb_attack_reply& getStartReply() const { return m_startReply; }

 protected:
  friend struct engine::Creator;
  WorldBossLayer() = default;

 private:
  bool inList() const {
    return m_nCurIndex >= 0 && m_nCurIndex < static_cast<int>(m_vecBosses.size());
  }
  Entry* findEntry(int bossId);

  std::vector<Entry> m_vecBosses;
  int m_nCurIndex = 0;
  msg::start_bb_attack_reply m_startReply;
  // A start reply was taken and its transition has not opened the fight yet.
  bool m_bFightOpening = false;
  IntEncrpt m_encrpt;
};
