#pragma once
// The battle settlement screen. So far what the global receiver gives it:
// the level and rank before the battle and the battle's reward.
//
// The end-of-battle reply may arrive before the screen opens (it opens 1 s
// after the battle ends): the receiver then keeps the reply's values here
// (keepPending) and the screen takes them over when it opens. Main thread.

#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

class WinSettlementLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "WinSettlementLayer";

  // Creates the screen, applies kept values and adds it to the running scene
  // under its name; null without a running scene.
  static WinSettlementLayer* create();
  // The same with the battle's end record, over the battle screen (at its
  // z-order + 1; the record is kept for the sequence of the settlement).
  static WinSettlementLayer* createWithData(const msg::battle_end_info& record,
                                            engine::Node* battle);
  const msg::battle_end_info& getRecord() const { return m_record; }
  engine::Node* getBattle() const { return m_pBattle; }
  bool init() override;
  // The running scene's child named "WinSettlementLayer", or null.
  static WinSettlementLayer* getWinSettlementLayer();

  void setPreLv(int level) { m_nPreLv = level; }
  void setPreRank(int rank) { m_nPreRank = rank; }
  void setReward(const msg::end_attack_reward& reward);

  int getPreLv() const { return m_nPreLv; }      // 0: no level rise shown
  int getPreRank() const { return m_nPreRank; }  // 0: no rank change shown
  bool hasReward() const { return m_bHasReward; }
  const msg::end_attack_reward& getReward() const { return m_reward; }

  // Values of a reply that came before the screen; the next screen opened
  // applies them. A later reply replaces them.
  static void keepPending(const msg::end_attack_reward& reward, int preLv, int preRank);
  static bool hasPending();
  static void clearPending();

 protected:
  WinSettlementLayer() = default;

 private:
  int m_nPreLv = 0;
  int m_nPreRank = 0;
  bool m_bHasReward = false;
  msg::end_attack_reward m_reward;
  msg::battle_end_info m_record;
  engine::Node* m_pBattle = nullptr;  // not owned; the screen under this one
};
