#pragma once
// The world-boss battle screen. So far only what the battle skills need of
// it: it is the running scene's child under tag 1042 (LAYER_TAG_BOSS_BATTLE)
// and has a resource layer holding the bar "bossz_jdt_bg" along which the
// buff icons of running skills line up. When it goes, the list of buff icons
// is emptied. Main thread only.

#include "engine/scene/Layer.h"

class BossBattleLayer : public engine::Layer {
 public:
  static BossBattleLayer* create();
  ~BossBattleLayer() override;
  bool init() override;

  // The HUD layer the buff icons go on (a child of this screen).
  engine::Node* getResLayer() const { return m_pResLayer; }

 protected:
  BossBattleLayer() = default;

 private:
  engine::Node* m_pResLayer = nullptr;
};
