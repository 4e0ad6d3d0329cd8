#pragma once
// The legion battle's standing and result window (kind TYPE_BATTLE_RESOULT).
// It asks for the battle's state (140) when built and lays itself out once,
// from the first successful reply, by the battle's phase: the two legions
// with empty scores while the battle is prepared (1, 2); their stars and
// attacks with the reward tiers while it runs (3); after it (0) the outcome,
// the final scores, the tiers, their total times the multiplier, the extra
// reward and an animated stamp. Later 140 replies (the entry screen and the
// camp ask too) change nothing. Main thread only.
#include "legionbattle/LegionBattleBaseLayer.h"
#include "widgets/ResourceType.h"

class LBBattleResultLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  // The extra reward's slots: two columns of two.
  static constexpr int kExtraSlots = 4;

  static LBBattleResultLayer* createWithType(LEGIONBATTLE_TYPE type);
  bool initWithType(LEGIONBATTLE_TYPE type) override;
  void initUIInfo() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // Sizes and shows the panel for `state`, then unfolds it. The phase is the
  // server's number: one outside BATTLE_STATE keeps the panel's size.
  void setState(int state);
  // The icon of `type` with "x<amount>" at its right (label "num").
  static engine::Sprite* createAnRes(RESOURCE_TYPE type, int amount);
  void extraReward();

  int getState() const { return m_nState; }
  bool isWaiting() const { return m_bWaiting; }
  const msg::get_rb_info_reply& getBattleInfo() const { return m_battleInfo; }
  int getBuilds() const { return m_nBuilds; }

 protected:
  friend struct engine::Creator;
  LBBattleResultLayer() = default;

 private:
  // The last row of the own legion (`own`) or of another one; an empty row
  // when there is none.
  msg::get_rb_info_reply_rb_info rowOf(bool own, bool* found) const;
  engine::ui::Text* addLabel(const std::string& text, float size, const char* name, float x,
                             float y);
  void addSeparator(float y);
  // "VS", both names and both score rows; `fromRows` reads the scores.
  void addComparison(float top, const std::string& ownName, const std::string& enemyName,
                     bool fromRows);
  void addRewardRows(float top);
  void addStamp();

  int m_nState = 0;
  bool m_bWaiting = true;
  msg::get_rb_info_reply m_battleInfo;
  int m_nBuilds = 0;
  float m_fGoldX = 0;
  float m_fSteelX = 0;
  float m_fExtraY = 0;
};
