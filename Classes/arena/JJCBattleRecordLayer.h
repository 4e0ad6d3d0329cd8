#pragma once
// The arena record list.
//
// So far its lookup in the running scene, the redraw entry point the global
// receiver calls when arena reports arrive, the row the player chose and the
// way from that row into its replay. Main thread only.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class JJCBattleRecordLayer : public engine::Layer {
 public:
  // The list, named; the caller adds it to the running scene.
  static JJCBattleRecordLayer* create();
  // The running scene's child named "JJCBattleRecordLayer", or null.
  static JJCBattleRecordLayer* getJJCBattleRecordLayer();

  // Names the list so getJJCBattleRecordLayer() finds it.
  bool init() override;
  // Redraws the list from IPublicData::m_arena_report_list.
  void refershUI();

  // The row chosen: an index into IPublicData::m_arena_report_list (-1 for
  // none).
  void setSelectedIndex(int index) { m_nSelectedIndex = index; }
  int getSelectedIndex() const { return m_nSelectedIndex; }

  // Into the replay of the chosen report: this list, the arena screen, the
  // battle-mode menu and the home base remove themselves (as actions, at the
  // next frame), and the arena replay of the report is added to the running
  // scene. A chosen index outside the list gets one log line and nothing
  // opens or goes.
  void updateGoBattle(float dt);

 protected:
  friend struct engine::Creator;
  JJCBattleRecordLayer() = default;

 private:
  int m_nSelectedIndex = -1;
};
