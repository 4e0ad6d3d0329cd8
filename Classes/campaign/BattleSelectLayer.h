#pragma once
// The battle-mode menu: five entries (campaign, raid, arena, legion battle,
// world boss) and a close button over a full-screen background.
//
// The entries are invisible touch areas on the background, tagged 7 to 11
// (EN_BATTLE_TYPE + 6), the close button tag 12. Their icons fly in one
// every 0.1 s, starting at a random entry (one engine random draw, so a
// seeded generator gives the same order); the icon of an entry above
// m_nOpenTag lands with a lock, the one at m_nOpenTag with the unlock
// animation while m_bShowUnLock is set. The script event of the open menu
// (1017) follows the fifth icon. The menu swallows every touch, so nothing
// beneath it is touched while it is open.
//
// An engine layer only: the reply to the raid's pick request (40) is the
// home base's. Added to the running scene by create() (tag and z-order 1017,
// name "BattleSelectLayer"). Main thread only.

#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

enum EN_BATTLE_TYPE {
  EN_BATTLE_PVE = 1,
  EN_BATTLE_PVP = 2,
  EN_BATTLE_ARENA = 3,
  EN_BATTLE_LEGION = 4,
  EN_BATTLE_BOSS = 5,
};

class BattleSelectLayer : public engine::Layer {
 public:
  static constexpr int kEntries = 5;
  static constexpr int kFirstEntryTag = 7;
  static constexpr int kCloseTag = 12;

  // Adds the menu to the running scene; null without one or when init fails.
  static BattleSelectLayer* create();
  // The running scene's child named "BattleSelectLayer", or null.
  static BattleSelectLayer* getBattleSelectLayer();

  // The highest open entry tag (7 at start) and whether the menu plays the
  // unlock animation on it once. Both outlive the menu.
  static int m_nOpenTag;
  static bool m_bShowUnLock;

  // Script event 1017 closed, the sheet's frames dropped, the music off
  // (the base's music 2.0 s later when the base exists), sound 110.
  ~BattleSelectLayer() override;
  bool init() override;

  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set; before the dot exists the value is kept for its landing.
  void updateRedTips();
  // Points the player at the entry of a battle kind (1 to 5): the guide
  // animation (52) on it, when the entry is open. The kind is kept.
  void addSkillTag(int type);
  int getSkillTag() const { return m_nSkillTag; }
  // Guide hook: the background's child tagged `a`, or that child's child
  // tagged `b`.
  engine::Node* getUINode(int a, int b);

  // An entry's or the close button's touch; acts when it ends.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Transition callbacks of the entries.
  void startPVE();
  // The raid: battle type 2 and the pick request (40, type 2).
  void startPVP();
  // The shield question's OK: the raid behind a transition.
  void tipStartPvp();
  void startArena();

  // The 0.1 s fly-in tick and the landing of one icon.
  void aniShow(float dt);
  void callbackAniEnd(engine::Node* icon);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::Node* getBackground() const { return m_pBackground; }
  int getStartIndex() const { return m_nStartIndex; }
  int getShownCount() const { return m_nShowCount; }

  // Start offset from the landing position and start scale of each icon.
  static engine::Vec2 startOffset(int index);
  static float startScale(int index);
  static const char* iconName(int index);

 protected:
  BattleSelectLayer() = default;

  engine::Node* m_pBackground = nullptr;   // parent of the entries and icons
  int m_nStartIndex = 0;                   // the entry whose icon flies first
  int m_nShowCount = 0;                    // fly-ins started, from m_nStartIndex
  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree
  bool m_bShowArenaRedTip = false;         // the dot's state before it exists
  engine::Vec2 m_endPos[kEntries];         // where each icon lands
  int m_nSkillTag = 0;                     // the highlighted kind, 0 for none
  bool m_bReported = false;                // the sheet is loaded, the layer tagged

  friend struct engine::Creator;
};
