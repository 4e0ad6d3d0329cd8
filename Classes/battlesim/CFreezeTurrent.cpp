#include "battlesim/CFreezeTurrent.h"

#include "battlesim/CBattleRandom.h"
#include "battlesim/CBullet.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/CWeapon.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

CFreezeTurrent* CFreezeTurrent::createBuildingUnit(int camp, int nameId, int lv, const Vec2& pos,
                                                   int entityId, bool occupy) {
  auto* turret = new CFreezeTurrent();
  const bool ok = turret->initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
  engine::log("after CBuildingUnit::initBuildindUnit %d", nameId);
  if (!ok) {
    delete turret;
    return nullptr;
  }
  turret->autorelease();
  return turret;
}

bool CFreezeTurrent::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                      bool occupy) {
  if (!CTurrent::initBuildindUnit(camp, nameId, lv, pos, entityId, occupy)) return false;
  m_nShootType = 4;
  return true;
}

bool CFreezeTurrent::updateTarget() {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return false;
  std::vector<CEntity*> list = mgr->getUnitsByArea(getPosition(), getFireRadius());
  std::vector<CEntity*> kept;
  for (CEntity* e : list) {
    if (e->isDead() || !CUnitMgr::IsEnemy(e->getCamp(), getCamp())) continue;
    if (e->isFreeze() || e->getType() != UNIT_AIR) continue;
    kept.push_back(e);
    if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, e);
  }
  if (kept.empty()) return false;
  firing(kept);
  return true;
}

void CFreezeTurrent::firing(std::vector<CEntity*>& targets) {
  if (getStatus() == STATUS_FIRE) return;
  // Without a weapon nothing fires, and the turret does not enter a firing
  // status it could never leave.
  if (m_pAirWeapon == nullptr) return;
  setStatus(STATUS_FIRE);
  CUnitPart* part = getPart("weapon");
  const int dir = part != nullptr ? part->GetRealDir() : 0;
  for (CEntity* target : targets) {
    float atk = static_cast<float>(getATK(target));
    if (m_setFavour.count(target->getNameID()) != 0) atk *= m_fAttackMultiply;

    m_pAirWeapon->firing(EFFECT_FREEZE, this, dir, target, getTargetRange(), atk, m_fDamageRange);
  }
  scheduleFireEnd();
  ShareFunction::SoundPlay(m_pAirWeapon->getSoundByStatus(3), false);
}

bool CFreezeTurrent::Think(float dt) {
  if (!CEntity::Think(dt)) return false;
  for (CUnitPart* part : getParts()) part->update(dt);
  if (isFire()) return true;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  if (goal->type == GOAL_BUILD) {
    setStatus(STATUS_STAND);
  } else if (goal->type == GOAL_IDLE) {
    if (!updateTarget()) idleTurn();
  }
  return true;
}
