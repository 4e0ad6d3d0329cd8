#pragma once
// The battle settlement screen over every battle and replay. It waits for the
// battle's reward (setReward, from the global receiver or the screen's
// creator), then plays its victory or defeat sequence on a 0.1 s step timer;
// once the sequence is over a touch takes the player back.
//
// A battle opens its settlement in the step that sends its end, so the end
// reply finds it open; nothing is kept for a settlement that opens later.
// Main thread.

#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
class Touch;
class Event;
class EventListenerTouchOneByOne;
namespace ui {
class Layout;
class Text;
}  // namespace ui
}  // namespace engine
class CAnimation;

class WinSettlementLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "WinSettlementLayer";
  static constexpr int kWinLeaveStep = 35;
  static constexpr int kLostLeaveStep = 13;

  // Creates the screen with an empty record and no battle and adds it to the
  // running scene under its name; null without a running scene.
  static WinSettlementLayer* create();
  // The same with the battle's end record, over the battle screen (at its
  // z-order + 1).
  static WinSettlementLayer* createWithData(const msg::battle_end_info& record,
                                            engine::Node* battle);
  bool initWithData(const msg::battle_end_info& record, engine::Node* battle);
  bool init() override;
  ~WinSettlementLayer() override;

  const msg::battle_end_info& getRecord() const { return m_record; }
  engine::Node* getBattle() const { return m_pBattle; }
  // The running scene's child named "WinSettlementLayer", or null.
  static WinSettlementLayer* getWinSettlementLayer();

  void setPreLv(int level);
  void setPreRank(int rank);
  // Builds the reward items and starts the sequence; once per settlement.
  void setReward(const msg::end_attack_reward& reward);
  // The end reply failed: no reward will come, so the screen shows its leave
  // text and lets the player return without one. Nothing once a reward came.
  void offerReturn();
  void setTip(const std::string& text) { m_sTip = text; }
  void setBossEx(bool on) { m_bBossEx = on; }
  std::string getTip() const;

  int getPreLv() const { return m_nPreLv; }      // 0: no level rise shown
  int getPreRank() const { return m_nPreRank; }  // 0: no rank change shown
  bool hasReward() const { return m_bHasReward; }
  const msg::end_attack_reward& getReward() const { return m_reward; }
  bool isWin() const { return m_bWin; }
  bool mayLeave() const { return m_bMayLeave; }
  unsigned getStep() const { return m_nStep; }
  bool isBossEx() const { return m_bBossEx; }
  engine::ui::Layout* getRoot() const { return m_pRoot; }
  engine::ui::Layout* getPart() const { return m_pPart; }

  void updateWin(float dt);
  void updateLost(float dt);
  void createUpPart();
  void hqAction();
  void createWinSoliderPart();
  void createLostSoliderPart();
  void createList(std::vector<engine::Node*>& cells);
  engine::Sprite* createRes(int type, int amount, int extra, const engine::Vec2& pos);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void returnBase();
  void startReturn();
  void updateQuitCd(float dt);
  bool isLeaving() const { return m_bLeaving; }

 protected:
  WinSettlementLayer() = default;

 private:
  void revealOne();
  void showLeaveText(const std::string& key);
  void showTip(const std::string& key, float fade);
  void createSoliderList(bool win);
  engine::Vec2 keyPos(const std::string& key) const;

  engine::ui::Layout* m_pRoot = nullptr;
  engine::ui::Layout* m_pPart = nullptr;
  msg::battle_end_info m_record;
  engine::Node* m_pBattle = nullptr;  // retained until the return removes it
  unsigned m_nStep = 0;
  CAnimation* m_pLight = nullptr;
  std::vector<engine::Sprite*> m_icons;
  std::vector<engine::Node*> m_labels;
  bool m_bWin = false;
  bool m_bMayLeave = false;
  int m_nPreLv = 0;  // 0 and below: not set
  int m_nPreRank = 0;
  std::string m_sTip;
  bool m_bBossEx = false;

  bool m_bHasReward = false;
  msg::end_attack_reward m_reward;
  bool m_bLeaving = false;
  bool m_bLogoutSent = false;
  engine::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
};
