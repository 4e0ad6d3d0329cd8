#pragma once
// The battle-mode menu.
//
// So far what the player model and the home base need of it: its opening,
// the lookup in the running scene, the arena red dot, the highlight of an
// entry and the raid entry (tag 8, on the background): it asks for an
// opponent (command 40) behind a transition; the home base takes the reply.
// Main thread only.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

class BattleSelectLayer : public engine::Layer {
 public:
  // Adds the menu to the running scene (tag 1017); null without one.
  static BattleSelectLayer* create();
  // The running scene's child named "BattleSelectLayer", or null.
  static BattleSelectLayer* getBattleSelectLayer();

  // The highest open entry (7 at start; scripts only raise it) and whether
  // the menu plays the unlock animation on it.
  static int m_nOpenTag;
  static bool m_bShowUnLock;

  // Names the menu so getBattleSelectLayer() finds it.
  bool init() override;
  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set; while the dot is not built the value is kept for when it is.
  void updateRedTips();
  // Highlights the entry of a battle kind (2 PvP, 3 arena); the entries are
  // not built yet, so the highlighted kind is only kept.
  void addSkillTag(int entry) { m_nSkillTag = entry; }
  int getSkillTag() const { return m_nSkillTag; }
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);

  // An entry's touch; acts when it ends.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The raid: battle type 2 and the pick request (40).
  void startPVP();
  // The shield question's OK: the raid behind a transition.
  void tipStartPvp();
  engine::Node* getBackground() const { return m_pBackground; }

 protected:
  BattleSelectLayer() = default;

  engine::Node* m_pBackground = nullptr;   // parent of the entries
  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree
  bool m_bShowArenaRedTip = false;         // what the dot shows, kept for its building
  int m_nSkillTag = 0;                     // the highlighted entry, 0 for none

  friend struct engine::Creator;
};
