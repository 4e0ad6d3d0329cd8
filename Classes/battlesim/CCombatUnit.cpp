#include "battlesim/CCombatUnit.h"

#include "battlesim/CBattleRandom.h"
#include "battlesim/CTileMap.h"
#include "engine/core/Log.h"

using engine::Vec2;

namespace {
constexpr float kReplanTiles = 10.0f;
}

CCombatUnit* CCombatUnit::create(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  auto* unit = new CCombatUnit();
  if (!unit->initCombatUnit(camp, nameId, lv, point, entityId)) {
    delete unit;
    return nullptr;
  }
  unit->autorelease();
  return unit;
}

bool CCombatUnit::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  if (!CEntity::init(camp, nameId, entityId, lv)) return false;
  setPosition(point, true);
  setDirection(CBattleRandom::rand() % 16);
  engine::log("after CCombatUnit::initCombatUnit %d", nameId);
  return true;
}

bool CCombatUnit::IsCurrentGoalFulfilled() {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  if (isFire()) return false;
  switch (goal->type) {
    case GOAL_ATTACK:
    case GOAL_CHASE:
    case GOAL_HEAL:
      return goal->target == nullptr || goal->target->isDead();
    case GOAL_WAIT:
    case GOAL_PAUSE:
      return goal->timer > 0;
    case GOAL_GOTO:
      return true;  // no path is followed yet: a go-to is used up at once
    default:
      return false;
  }
}

void CCombatUnit::replaceGoalsByIdle() {
  GOAL* idle = new GOAL();
  idle->type = GOAL_IDLE;
  ChangeGoal(idle);
}

void CCombatUnit::refreshTarget(CEntity* gone) {
  if (isDead()) return;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return;
  if ((goal->type == GOAL_ATTACK || goal->type == GOAL_HEAL) && goal->target == gone) {
    replaceGoalsByIdle();
  }
}

void CCombatUnit::refreshTarget(const Vec2& tile) {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr || goal->type == GOAL_GOTO) return;
  bool near = tile == Vec2::ZERO;
  if (!near) {
    if (CTileMap* map = CTileMap::getTileMap()) {
      near = map->convertMapToTileCoord(getPosition()).distance(tile) <= kReplanTiles;
    }
  }
  if (near) replaceGoalsByIdle();
}

void CCombatUnit::doActionList(float /*time*/, float /*dt*/) {}

bool CCombatUnit::deadEnd(int /*kind*/, std::string /*name*/) { return true; }
