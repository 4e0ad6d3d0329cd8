#include "battlesim/CBlastUnit.h"

#include <vector>

#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "widgets/Saturate.h"

using engine::Vec2;

CBlastUnit* CBlastUnit::createCombatUnit(int camp, int nameId, int lv, const Vec2& point,
                                         int entityId) {
  auto* unit = new CBlastUnit();
  if (!unit->initCombatUnit(camp, nameId, lv, point, entityId)) {
    delete unit;
    return nullptr;
  }
  unit->autorelease();
  return unit;
}

CBlastUnit::~CBlastUnit() = default;

bool CBlastUnit::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  return CCombatUnit::initCombatUnit(camp, nameId, lv, point, entityId);
}

bool CBlastUnit::Think(float dt) {
  if (!CEntity::Think(dt)) return false;
  for (CUnitPart* part : getParts()) part->update(dt);
  // No firing test here: a blast unit in STATUS_FIRE keeps closing in.
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  switch (goal->type) {
    case GOAL_IDLE:
      updateTarget(true);
      break;
    case GOAL_GOTO:
      if (!updateTarget(true)) {
        CTileMap* map = CTileMap::getTileMap();
        if (m_path.empty() && map != nullptr) {
          map->FindDirectPath(getPosition(), goal->point, m_path);
        }
        MoveUnit(dt);
      }
      break;
    case GOAL_ATTACK:
    case GOAL_CHASE: {
      CEntity* target = goal->target;
      if (target == nullptr || target->isDead()) {
        // The goal-end test never ends an attack while the unit is firing;
        // losing the target is what frees a blast unit from STATUS_FIRE.
        Idel();
        break;
      }
      const float d = getPosition().distance(target->getPosition());
      if (d <= getFireRadius() && getStatus() != STATUS_FIRE) {
        if (tryFire(target)) firing(target);
        break;
      }
      const Vec2 targetTile = tileOf(target->getPosition());
      if (targetTile.distance(tileOf(getPosition())) <= 1.0f) {
        blast(target);
        break;
      }
      if (targetTile.distance(goal->point) > 1.0f) {
        goal->point = targetTile;
        m_path.clear();
      }
      if (m_path.empty()) updatePath(target);
      MoveUnit(dt);
      break;
    }
    default:
      break;
  }
  return true;
}

bool CBlastUnit::updateTarget(bool /*useDefRange*/) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return false;
  const float radius = m_fDefRange;
  CEntity* candidate = pickEnemy(mgr, radius);
  if (candidate == nullptr) return false;
  markFirstTarget(candidate);
  GOAL* goal = getCurrentGoal();
  if (goal != nullptr && candidate == goal->target) {
    followTarget(candidate);
    return false;
  }
  insertTargetGoal(GOAL_ATTACK, candidate, 1.0f);
  return true;
}

void CBlastUnit::updatePath(CEntity* target) {
  if (!m_path.empty() || getSpeed() <= 0 || target == nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->FindConnectPath(getPosition(), target->getPosition(), m_path);
  m_bDirectPath = false;
}

bool CBlastUnit::tryFire(CEntity* target) {
  if (isDead() || isFire() || target == nullptr) return false;
  const float heading = getDirection(target->getPosition());
  for (CUnitPart* part : getParts()) part->SetTargetDir(heading);
  for (CUnitPart* part : getParts()) {
    if (!part->TurnDir()) return false;
  }
  return true;
}

void CBlastUnit::firing(CEntity* /*target*/) {
  if (getStatus() == STATUS_FIRE) return;
  setStatus(STATUS_FIRE);
  const float rate = getFireRate();
  if (rate > 0) {
    // Not divided by the speed-up: fireEnd does nothing anyway.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(rate),
        engine::CallFuncN::create([this](engine::Node* node) { fireEnd(node); })));
  }
  playKindSound(STATUS_FIRE);
}

void CBlastUnit::fireEnd(engine::Node* /*node*/) {}

void CBlastUnit::blastAround(const Vec2& center) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return;
  // By id: a hit may kill an entity, and its death handling runs before the
  // next one is hit.
  std::vector<int> ids;
  for (CEntity* e : mgr->getUnitsByArea(center, m_fDamageRange)) {
    if (CUnitMgr::IsEnemy(e->getCamp(), getCamp())) ids.push_back(e->getEntityID());
  }
  for (int id : ids) {
    CEntity* e = mgr->getEntityByID(id);
    if (e == nullptr || e->isDead()) continue;
    float dmg = static_cast<float>(getATK(e));
    if (m_setFavour.count(e->getNameID()) != 0) dmg *= m_fAttackMultiply;
    e->delHp(saturate::truncToInt(dmg), this);
  }
}

void CBlastUnit::blast(CEntity* target) {
  blastAround(target->getPosition());
  // A death set off by the blast may already have killed the unit; it dies once.
  if (!isDead()) setDead();
}

void CBlastUnit::setActionList(const google::protobuf::RepeatedPtrField<msg::entity_action>& list) {
  m_nFireDealtAt = -1;
  CCombatUnit::setActionList(list);
}

void CBlastUnit::doActionList(float clock, float dt) {
  if (m_actionList.empty() || isDead()) return;
  if (isFire()) {
    // After its recorded shot a blast unit stays in its firing status until
    // it dies; its recorded death must still come, or it would stand for the
    // rest of the replay.
    takeRecordedDeath(clock);
    return;
  }
  const msg::entity_action& head = m_actionList.Get(0);
  const int left = m_actionList.size();
  if (head.type() == ACTION_FIRE && head.time() >= clock && m_nFireDealtAt != left) {
    CTileMap* map = CTileMap::getTileMap();
    if (map != nullptr) {
      const Vec2 tile(head.target_posx(), head.target_posy());
      blastAround(map->convertTileToMapCoord(tile));
    }
    m_nFireDealtAt = left;
  }
  CCombatUnit::doActionList(clock, dt);
}

bool CBlastUnit::deadEnd(int /*kind*/, std::string /*name*/) { return true; }
