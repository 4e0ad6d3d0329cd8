#pragma once
// A boss building's panel.
//
// So far what the home base's timers and task jumps use: createWithType
// opens it for a building (name "BossInfoLayer" in the running scene),
// getBossInfoLayer() finds it, getNameID() is the kind of the building it
// shows, updateRepair(boss, seconds) keeps a boss's repair time left and
// goLeftBtn() switches to the left tab. Main thread only.
#include <map>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class BossInfoLayer : public engine::Layer {
 public:
  // Opens on the boss building `entityId` (its kind, 10015 to 10019, is
  // read from the building) with the page `view` (VIEW_FUNCTION).
  static BossInfoLayer* createWithType(int entityId, int view);
  static BossInfoLayer* getBossInfoLayer();

  int getNameID() const { return m_nNameID; }
  int getEntityID() const { return m_nEntityID; }
  int getViewType() const { return m_nViewType; }
  void updateRepair(int bossId, int seconds) { m_repairs[bossId] = seconds; }
  // Repair seconds last shown for a boss; -1 when none was shown.
  int getRepairShown(int bossId) const;
  void goLeftBtn() { m_bLeftTab = true; }
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);
  bool isLeftTab() const { return m_bLeftTab; }

 protected:
  friend struct engine::Creator;
  BossInfoLayer() = default;

 private:
  int m_nEntityID = 0;
  int m_nNameID = 0;
  int m_nViewType = 0;
  bool m_bLeftTab = false;
  std::map<int, int> m_repairs;
};
