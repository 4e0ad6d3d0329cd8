#pragma once
// The battle screen's button of one boss skill, and the registry through which
// the battle simulation asks whether that skill may fire, starts its
// cool-down when it fires and disables it when the boss dies.
//
// A skill is identified by (entity id, skill id, skill level). The button
// starts with the skill's first cool-down (CSkillDataXml front cool-down);
// each use spends a charge, and the normal cool-down starts after the last
// one. A cool-down below 1 s makes the skill passive: it never cools down.
// When a cool-down ends the scripts hear callSkillOK(skill id). The cool-down
// counts in whole seconds on the button's own 1 s timer, so it runs while the
// button is on the running scene.
//
// Looks: the skill picture as the normal look with a hidden "select" frame
// and a hidden "num" label of the charges (both children of the normal
// look); a radial cool-down overlay ("zjm_cd_s.png", z 5) that stays full
// during the first cool-down and sweeps down during a normal one; a
// countdown of the seconds left (z 10), shown during the first cool-down
// only; the "ready" animation 85 named "cd_ok" (z 100) while usable. A
// passive skill shows no overlay; a disabled button is grey and
// untouchable.
//
// The registry holds every button made by createItem since the last
// clearSkillItem without owning it (the screen does); a button that goes
// leaves the registry by itself. Main thread only.

#include <vector>

#include "widgets/CNodeButton.h"

namespace engine {
class ProgressTimer;
namespace ui {
class Text;
}
}  // namespace engine

class SkillDispatchItem : public CNodeButton {
 public:
  // The normal look is the sprite frame `picture`; null when it is missing.
  static SkillDispatchItem* createItem(const char* picture, int entityId, int skillId, int lv,
                                       int charges);
  ~SkillDispatchItem() override;

  bool initItem(const char* picture, int entityId, int skillId, int lv, int charges);
  // front: the first cool-down of the battle; otherwise a use (one charge).
  void startCD(bool front);
  // The 1 s cool-down tick.
  void updateTimeCd(float dt);
  // Ends the running cool-down; paid clears are limited per button. Nothing
  // on a disabled button.
  SkillDispatchItem* clearSkillCD(bool paid);
  // The boss died: the skill stays in cool-down for good; neither a clear
  // nor a cool-down start changes the button any more.
  void disable();
  // Stores the charges; the "num" label is hidden at 0, else shows them.
  void updateNum(int charges);

  // The in-cool-down flag of the first registered button with the triple;
  // true when none matches (a skill without a button never fires).
  static bool isSkillInCD(int entityId, int skillId, int lv);
  // The first registered button with the triple, or null.
  static SkillDispatchItem* findItem(int entityId, int skillId, int lv);
  // A use of the skill on every registered button with the triple.
  static void startSkillCD(int entityId, int skillId, int lv);
  static void disableItem(int entityId, int skillId, int lv);
  // Forgets every button (the battle screens, when they go).
  static void clearSkillItem();

  bool isPassive() const { return m_bPassive; }
  int getEntityID() const { return m_nEntityID; }
  int getID() const { return m_nID; }
  int getLv() const { return m_nLv; }
  bool isInCD() const { return m_bInCD; }
  bool isFront() const { return m_bFront; }
  int getCDClear() const { return m_nCDClear; }
  int getCDCost() const { return m_nCDCost; }
  int getCharges() const { return m_nCharges; }
  int getRemaining() const { return m_nRemaining; }
  engine::ProgressTimer* getOverlay() const { return m_pCdTimer; }
  engine::ui::Text* getCountdown() const { return m_pCdLabel; }

 protected:
  SkillDispatchItem() = default;

 private:
  static std::vector<SkillDispatchItem*> m_vec_skillItem;

  bool matches(int entityId, int skillId, int lv) const {
    return m_nEntityID == entityId && m_nID == skillId && m_nLv == lv;
  }

  // The ready animation goes.
  void removeReady();

  int m_nEntityID = 0;
  engine::ProgressTimer* m_pCdTimer = nullptr;  // child of the button
  engine::ui::Text* m_pCdLabel = nullptr;       // child of the button
  int m_nRemaining = 0;                         // seconds
  int m_nTotal = 0;                             // seconds
  int m_nLv = 0;
  int m_nID = 0;
  bool m_bFront = true;
  bool m_bInCD = false;
  bool m_bPassive = false;
  bool m_bDisabled = false;
  int m_nCDClear = 2;
  int m_nCDCost = 5;
  int m_nCharges = 1;
};
