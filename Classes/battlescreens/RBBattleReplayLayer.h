#pragma once
// The replay of one legion-battle attack on a legion base: the battle
// replay's timeline, display and rating with the legion options (no seed,
// no generals or shows, no rank points or loot, no request: the record
// comes beside the report). It ends at the record's time_cost once the
// replayed destruction has reached the recorded stars, and at clock 0
// whatever the stars; an attacker's boss button counts down and gives way
// to its visible skill item. Battle type BATTLE_LEGION, so that leaving the
// settlement (z-order 1038, above the replay's 1037) asks for the legion
// battle again. createLayer adds the screen to the running scene. A
// single-touch listener keeps finger steps of at most 5 points from the
// map. Main thread only.

#include "battlescreens/CBattleReplayLayer.h"
#include "engine/base/Create.h"

class RBBattleReplayLayer : public CBattleReplayLayer {
 public:
  static constexpr int kZOrder = 1037;
  static constexpr float kSwallowStep = 5;  // points per move step

  static RBBattleReplayLayer* createLayer(const msg::rb_attack_report_info& report,
                                          const msg::replay_info& record);
  ~RBBattleReplayLayer() override;
  bool init(const msg::rb_attack_report_info& report, const msg::replay_info& record);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  engine::EventListenerTouchOneByOne* getTouchListener() const { return m_pTouchListener; }

 protected:
  friend struct engine::Creator;
  RBBattleReplayLayer() = default;

 private:
  engine::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
};
