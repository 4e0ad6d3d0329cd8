#pragma once
// The arena record list.
//
// So far only its lookup in the running scene and the redraw entry point the
// global receiver calls when arena reports arrive. Main thread only.

#include "engine/scene/Layer.h"

class JJCBattleRecordLayer : public engine::Layer {
 public:
  // The running scene's child named "JJCBattleRecordLayer", or null.
  static JJCBattleRecordLayer* getJJCBattleRecordLayer();

  // Names the list so getJJCBattleRecordLayer() finds it.
  bool init() override;
  // Redraws the list from IPublicData::m_arena_report_list.
  void refershUI();

 protected:
  JJCBattleRecordLayer() = default;
};
