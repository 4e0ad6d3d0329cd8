#pragma once
// A boss building's panel.
//
// So far what the home base's timers, task jumps and boss replies use:
// createWithType opens it for a building (name "BossInfoLayer" in the
// running scene), getBossInfoLayer() finds it, getNameID() is the kind of
// the building it shows, updateRepair(boss, seconds) keeps a boss's repair
// time left and goLeftBtn() switches to the left tab. The redraws the boss
// replies ask for are recorded (nothing is drawn yet); they are virtual so
// that tests can watch them. Main thread only.
#include <map>
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

class BossInfoLayer : public engine::Layer {
 public:
  // Opens on the boss building `entityId` (its kind, 10015 to 10019, is
  // read from the building) with the page `view` (VIEW_FUNCTION).
  static BossInfoLayer* createWithType(int entityId, int view);
  static BossInfoLayer* getBossInfoLayer();

  int getNameID() const { return m_nNameID; }
  int getEntityID() const { return m_nEntityID; }
  int getViewType() const { return m_nViewType; }
  virtual void updateRepair(int bossId, int seconds) { m_repairs[bossId] = seconds; }
  // Repair seconds last shown for a boss; -1 when none was shown.
  int getRepairShown(int bossId) const;
  void goLeftBtn() { m_bLeftTab = true; }
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);
  bool isLeftTab() const { return m_bLeftTab; }

  // What the boss replies tell the open panel.
  struct BossChange {
    int bossId;
    int a;  // level (upgradeOK) or skill id (skillUpgradeOK)
    int b;  // status (upgradeOK) or skill level (skillUpgradeOK)
  };
  // A boss list of one building (reply 90).
  virtual void resfreshUI(msg::get_boss_info_reply& reply) { m_vecShownLists.push_back(reply); }
  // A boss's new level and status (reply 92).
  virtual void upgradeOK(int bossId, int level, int status) {
    m_vecUpgrades.push_back({bossId, level, status});
  }
  // A boss skill's new level (reply 97).
  virtual void skillUpgradeOK(int bossId, int skillId, int skillLevel) {
    m_vecSkillUpgrades.push_back({bossId, skillId, skillLevel});
  }
  // Each boss's fight state (reply 96).
  virtual void changeState(msg::change_boss_battle_reply& reply) { m_vecStates.push_back(reply); }
  const std::vector<msg::get_boss_info_reply>& shownLists() const { return m_vecShownLists; }
  const std::vector<BossChange>& upgrades() const { return m_vecUpgrades; }
  const std::vector<BossChange>& skillUpgrades() const { return m_vecSkillUpgrades; }
  const std::vector<msg::change_boss_battle_reply>& states() const { return m_vecStates; }

 protected:
  friend struct engine::Creator;
  BossInfoLayer() = default;

 private:
  int m_nEntityID = 0;
  int m_nNameID = 0;
  int m_nViewType = 0;
  bool m_bLeftTab = false;
  std::map<int, int> m_repairs;
  std::vector<msg::get_boss_info_reply> m_vecShownLists;
  std::vector<BossChange> m_vecUpgrades;
  std::vector<BossChange> m_vecSkillUpgrades;
  std::vector<msg::change_boss_battle_reply> m_vecStates;
};
