#include "battlesim/CBuildingUnit.h"

#include "battlesim/EntityAction.h"
#include "battlesim/ReplaySteps.h"

using engine::Vec2;

CBuildingUnit* CBuildingUnit::create(int camp, int nameId, int lv, const Vec2& point, int entityId,
                                     bool occupy) {
  auto* building = new CBuildingUnit();
  if (!building->initBuildindUnit(camp, nameId, lv, point, entityId, occupy)) {
    delete building;
    return nullptr;
  }
  building->autorelease();
  return building;
}

bool CBuildingUnit::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                     bool occupy) {
  if (!CEntity::init(camp, nameId, entityId, lv)) return false;
  CEntity::setPosition(pos, occupy);
  return true;
}

bool CBuildingUnit::IsCurrentGoalFulfilled() { return getCurrentGoal() == nullptr; }

void CBuildingUnit::refreshTarget(CEntity* gone) {
  if (isDead()) return;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return;
  if ((goal->type == GOAL_ATTACK || goal->type == GOAL_HEAL) && goal->target == gone) {
    GOAL* idle = new GOAL();
    idle->type = GOAL_IDLE;
    ChangeGoal(idle);
  }
}

void CBuildingUnit::doActionList(float time, float /*dt*/) {
  if (m_actionList.empty() || isDead()) return;
  const msg::entity_action& step = m_actionList.Get(0);
  switch (step.type()) {
    case ACTION_NONE:
    case ACTION_MOVE:
      ReplaySteps::dropHead(m_actionList);
      break;
    case ACTION_DEAD:
      if (ReplaySteps::isDue(step, time)) {
        ReplaySteps::dropHead(m_actionList);
        setDead();
      }
      break;
    default:
      ReplaySteps::giveWay(m_actionList, time, getEntityID());
      break;
  }
}

bool CBuildingUnit::deadEnd(int /*kind*/, std::string /*name*/) { return true; }
