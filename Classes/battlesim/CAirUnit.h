#pragma once
// Aircraft: flies over walls and buildings on a path that ignores them,
// hovers while firing and never switches targets. The healer kind (name id
// 20009) follows hurt friendly units instead and repairs them: its attack is
// negated, so its shots carry negative damage, which heals.
//
// The UNIT_AIR rules of the combat unit (no blocked-tile stop, no tiles
// taken, drawn above the map, the hover point, the air weapon of shooters)
// test the unit type, so they do not reach the world-boss aircraft (type
// 109), which derives from this class.
//
// Main thread only.

#include <string>

#include "battlesim/CCombatUnit.h"

class CAirUnit : public CCombatUnit {
 public:
  static constexpr int kHealerNameId = 20009;

  // entityId 0 takes the next local id. Null when initialisation fails.
  static CAirUnit* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                    int entityId);
  ~CAirUnit() override;

  bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                      int entityId) override;
  // The entity's attack against the target, negated for the healer.
  int getATK(CEntity* target) override;
  // The death effect removes itself.
  bool deadEnd(int kind, std::string name) override;
  // Search within the defend range whatever the argument: hurt friends for
  // the healer, enemies otherwise (a new target only when it has none).
  bool updateTarget(bool useDefRange) override;
  // A flight path over everything; clears the hover point.
  void updatePath(CEntity* target) override;

  bool isHealer() const { return m_bHealer; }

 protected:
  CAirUnit() = default;

 private:
  bool m_bHealer = false;
};
