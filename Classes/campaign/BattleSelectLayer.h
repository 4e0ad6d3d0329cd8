#pragma once
// The battle-mode menu.
//
// So far what the player model and the home base need of it: its opening,
// the lookup in the running scene, the arena red dot and the highlight of
// an entry. Main thread only.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class BattleSelectLayer : public engine::Layer {
 public:
  // Adds the menu to the running scene (tag 1017); null without one.
  static BattleSelectLayer* create();
  // The running scene's child named "BattleSelectLayer", or null.
  static BattleSelectLayer* getBattleSelectLayer();

  // Names the menu so getBattleSelectLayer() finds it.
  bool init() override;
  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set; while the dot is not built the value is kept for when it is.
  void updateRedTips();
  // Highlights the entry of a battle kind (2 PvP, 3 arena); the entries are
  // not built yet, so the highlighted kind is only kept.
  void addSkillTag(int entry) { m_nSkillTag = entry; }
  int getSkillTag() const { return m_nSkillTag; }

 protected:
  BattleSelectLayer() = default;

  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree
  bool m_bShowArenaRedTip = false;         // what the dot shows, kept for its building
  int m_nSkillTag = 0;                     // the highlighted entry, 0 for none

  friend struct engine::Creator;
};
