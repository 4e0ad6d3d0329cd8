/*
 * Drives a shooting building tick by tick: Think advances the entity and its parts, then acts on
 * the current goal. A target passes from updateTarget into an attack goal, then to tryFire, which
 * answers true once the parts face it, and on to firing, which hands the shot to a weapon.
 * STATUS_FIRE is the lock between shots: firing sets it, a delayed fireEnd clears it, and search,
 * aiming and replay steps wait meanwhile. In a replay doActionList feeds recorded steps into the
 * same tryFire and firing pair. The volley functions run a similar cycle with several targets per
 * shot period.
 */
#include "battlesim/CTurrent.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "battlesim/BossTableValues.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBullet.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/CWeapon.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/ReplaySteps.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

using engine::Value;
using engine::Vec2;

namespace {
constexpr float kPi = 3.14159265358979f;
// The kind with a dead zone: getMinRadius gives it an inner radius, and it gets a second range
// circle.
constexpr int kRingKind = 30003;

// A missing dictionary or key reads as 0, which makeWeapon takes as "no weapon".
int configInt(engine::Dictionary* info, const char* key) {
  engine::String* s = info != nullptr ? info->valueForKey(key) : nullptr;
  return s != nullptr ? s->intValue() : 0;
}
}  // namespace

CTurrent* CTurrent::createBuildingUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                       bool occupy) {
  auto* turret = new CTurrent();
  const bool ok = turret->initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
  engine::log("after CBuildingUnit::initBuildindUnit %d", nameId);
  if (!ok) {
    delete turret;
    return nullptr;
  }
  // The caller gets an autoreleased object and must retain it or add it to a parent to keep it.
  turret->autorelease();
  return turret;
}

CWeapon* CTurrent::makeWeapon(int weaponId) {
  if (weaponId <= 0) return nullptr;
  CWeapon* weapon = CWeapon::createWeapon(weaponId);
  // As a child the weapon lives as long as the turret holds it, so the raw member pointers need no
  // release of their own.
  if (weapon != nullptr) addChild(weapon);
  return weapon;
}

bool CTurrent::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                bool occupy) {
  // The base goes first: the values set below go on top of an entity that is already initialised,
  // and a failure there leaves no weapons or circles behind.
  if (!CBuildingUnit::initBuildindUnit(camp, nameId, lv, pos, entityId, occupy)) return false;
  bool fromTable = false;
  if (CBuildingData* table = CBuildingData::getBuildingData()) {
    const MapRow* row = table->findInfo(nameId, lv);
    if (row != nullptr && !row->empty()) {
      applyBuildingRow(*row);
      m_fAttackCD = CBuildingData::getProp(*row, "Fattack_cd");
      fromTable = true;
    }
  }
  // The boss table is asked only when no building row was found, and not for level 0, so a
  // building row is never overwritten by boss values.
  if (!fromTable && lv > 0) initFromBossTable(nameId, lv);
  m_nShootType = 0;
  if (CUnitConfig* config = CUnitConfig::getUnitConfig()) {
    engine::Dictionary* info = config->getUnitInfo(nameId);
    m_pWeapon = makeWeapon(configInt(info, "weapon"));
    m_pAirWeapon = makeWeapon(configInt(info, "air_weapon"));
  }
  // The start direction, 0 to 15, comes from the battle's own generator; adding, removing or
  // reordering draws shifts the results of later ones.
  setDirection(CBattleRandom::rand() % 16);
  addRangeCircle(kFireCircleTag, "range_fire.png");
  if (nameId == kRingKind) addRangeCircle(kSilentCircleTag, "range_silent.png");
  return true;
}

void CTurrent::initFromBossTable(int nameId, int lv) {
  BossTableValues boss;
  // A kind in neither table keeps the values of the entity's own initialisation.
  if (!BossTableValues::apply(*this, nameId, lv, boss)) return;
  m_eTargetRange = boss.targetRange;
  m_fAttackMultiply = boss.attackMultiply;
  m_fDamageRange = boss.damageRange;
  m_fAttackCD = 0;
  addAttackFavours(boss.favours, m_setFavour);
}

void CTurrent::addRangeCircle(int tag, const std::string& picture) {
  engine::Node* circle = ShareFunction::getFullRange(picture);
  // Without a picture the turret simply has no such circle, which is why setSelect tests both
  // children for null.
  if (circle == nullptr) return;
  circle->setAnchorPoint(Vec2(0, 0));
  circle->setVisible(false);
  addChild(circle, -1, tag);
}

// Weapons are not made again here: the unit configuration is looked up by kind alone, so a new
// level does not change them.
void CTurrent::upgradeData() {
  CBuildingUnit::upgradeData();
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow* row = table != nullptr ? table->findInfo(getNameID(), getLv()) : nullptr;
  if (row == nullptr || row->empty()) return;
  applyBuildingRow(*row);  // earlier favours stay
}

void CTurrent::applyBuildingRow(const MapRow& row) {
  // Both attack values are cut to whole numbers, so 12.9 in the table becomes 12.
  setPropValue(PROP_GROUND_ATK,
               Value(static_cast<int>(CBuildingData::getProp(row, "Fground_attack"))));
  setPropValue(PROP_AIR_ATK, Value(static_cast<int>(CBuildingData::getProp(row, "Fair_attack"))));
  setPropValue(PROP_FIRE_RADIUS, Value(CBuildingData::getProp(row, "Frange_of_fire")));
  setPropValue(PROP_FIRE_RATE, Value(CBuildingData::getProp(row, "Fspeed_of_fire")));
  // Any damage type other than RANGE_AREA counts as a single-target shot.
  m_eTargetRange = static_cast<int>(CBuildingData::getProp(row, "Fdamage_type")) == RANGE_AREA
                       ? RANGE_AREA
                       : RANGE_SINGLE;
  // The damage range is scaled once here and later passed to the weapons as it is, while the fire
  // radius above is stored unscaled.
  m_fDamageRange = CBuildingData::getProp(row, "Fdamage_range") * unitScale();
  m_fAttackMultiply = CBuildingData::getAttackMultiply(row);
  addAttackFavours(CBuildingData::getAttackFavour(row), m_setFavour);
}

void CTurrent::setSelect(bool selected, bool hideArrows) {
  CBuildingUnit::setSelect(selected, hideArrows);
  float r = getFireRadius();
  if (getLv() == 0) {
    // A turret still being built shows the reach it will have.
    CBuildingData* table = CBuildingData::getBuildingData();
    const MapRow* first = table != nullptr ? table->findInfo(getNameID(), 1) : nullptr;
    if (first != nullptr && !first->empty()) {
      // A raw table radius, so it needs unitScale before it can be compared with map distances.
      r = CBuildingData::getProp(*first, "Frange_of_fire") * unitScale();
    }
  }
  CTileMap* map = CTileMap::getTileMap();
  // The divisor is three whole tile widths. With a tile width of 64, u is 192, and a radius of 384
  // gives scale 2 for the fire circle and 1 for the inner one. Without a map u is 0 and the old
  // scale stays, which avoids a division by zero.
  const float u =
      map != nullptr ? static_cast<float>(static_cast<int>(map->getTileSize().width) * 3) : 0.0f;
  engine::Node* fire = getChildByTag(kFireCircleTag);
  engine::Node* silent = getChildByTag(kSilentCircleTag);
  if (fire != nullptr) {
    if (u > 0) fire->setScale(r / u);
    fire->setVisible(selected);
  }
  if (silent != nullptr) {
    if (u > 0) silent->setScale(r / 2 / u);
    silent->setVisible(selected);
  }
}

float CTurrent::getFireRadius() {
  const float r = CEntity::getFireRadius();
  int p1 = 0;
  int p2 = 0;
  int p3 = 0;
  if (GeneralSkillImpl::getGSkillImpl()->getSkillParam(getCamp(), 13, p1, p2, p3)) {
    // A p1 of 20 turns a radius of 200 into 240; getMinRadius builds on this result, so the inner
    // ring grows with it to 120.
    return r * (1.0f + static_cast<float>(p1) / 100.0f);
  }
  return r;
}

float CTurrent::getMinRadius() { return getNameID() == kRingKind ? getFireRadius() / 2 : 0.0f; }

// Turns the mathematical angle (0 to the right, counter-clockwise) into a heading that is 0
// upwards and grows clockwise, from 0 up to but not including 360. Right gives 90 - 0 = 90, down
// gives 90 + 90 = 180, and up-left at 135 gives 360 - 45 = 315.
float CTurrent::getDirection(const Vec2& point) {
  const Vec2 d = point - getPosition();
  const float a = std::atan2(d.y, d.x) * 180.0f / kPi;
  return a <= 90 ? 90 - a : 360 - (a - 90);
}

float CTurrent::getDir(const Vec2& point, float& out) {
  const Vec2 p = getPosition();
  const double a =
      std::atan2(static_cast<double>(point.y) - p.y, static_cast<double>(point.x) - p.x) * 180.0 /
      3.14159265358979323846;
  // Same heading as getDirection, computed in double; it is both stored in out and returned.
  out = static_cast<float>(a <= 90 ? 90 - a : 360 - (a - 90));
  return out;
}

float CTurrent::getWeaponDir() {
  CUnitPart* part = getPart("weapon");
  if (part == nullptr) return 0;
  const float c = part->getCurAngle();
  // The way back from a heading to a mathematical angle: 0 gives 90, 270 gives -180, and 300 gives
  // 60 + 90 = 150.
  return c <= 270 ? 90 - c : std::fabs(c - 360) + 90;
}

int CTurrent::getWeaponDir(bool& flip) {
  CUnitPart* part = getPart("weapon");
  return part != nullptr ? part->GetDir(flip) : 0;
}

bool CTurrent::turnAll(float heading) {
  // All parts get the new heading before the first one turns, because the loop below may return
  // early and leave the later parts unturned in this call.
  for (CUnitPart* part : getParts()) part->SetTargetDir(heading);
  for (CUnitPart* part : getParts()) {
    if (!part->TurnDir()) return false;
  }
  return true;
}

// Aims at the target's hit position rather than its origin. Call it again on later ticks until it
// answers true; it only turns the parts and fires nothing itself.
bool CTurrent::tryFire(CEntity* target) {
  if (isDead() || isFire() || target == nullptr) return false;
  const float d = getDirection(target->getPosition() + target->getHitPos());
  if (getPart("weapon") != nullptr) {
    bool done = true;
    for (CUnitPart* part : getParts()) {
      const std::string name = part->getPartName();
      if (name != "weapon" && name != "shadow" && name != "fire") continue;
      part->SetTargetDir(d);
      // TurnDir stands before done so that it still runs after an earlier part reported false;
      // swapped, the short circuit would stop the remaining parts from turning.
      done = part->TurnDir() && done;
    }
    return done;
  }
  return turnAll(d);
}

bool CTurrent::tryTurn(Vec2& point) {
  float heading = 0;
  getDir(point, heading);
  return turnAll(heading);
}

// Tries the favoured kinds first and then the nearest enemy. True means a new attack goal was set;
// finding the current target again answers false.
bool CTurrent::updateTarget(bool /*unused*/) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return false;
  const float r = getFireRadius();
  const float minR = getMinRadius();
  CEntity* e = mgr->getEnemyUnitByPrefer(this, m_setFavour, r, minR);
  if (e == nullptr) e = mgr->getUnitNearest(this, r, true, minR, false);
  GOAL* goal = getCurrentGoal();
  if (e == nullptr || (goal != nullptr && goal->target == e)) return false;
  ChangeGoal(newGoal(GOAL_ATTACK, e));
  if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, e);
  return true;
}

void CTurrent::scheduleFireEnd() {
  // The turret runs the delay itself. Callers check hasFireRate first, so the wait is longer than
  // zero.
  runAction(engine::Sequence::create(
      engine::DelayTime::create(getFireRate()),
      engine::CallFuncN::create([this](engine::Node* node) { fireEnd(node); })));
}

bool CTurrent::hasFireRate() {
  const float rate = getFireRate();
  if (rate > 0) return true;
  // firing may be called on every tick, so the flag keeps the log to one line per turret.
  if (!m_bNoRateLogged) {
    m_bNoRateLogged = true;
    engine::log("CTurrent: kind %d (entity %d) has fire rate %g and does not fire", getNameID(),
                getEntityID(), static_cast<double>(rate));
  }
  return false;
}

void CTurrent::firing(CEntity* target) {
  if (getStatus() == STATUS_FIRE || target == nullptr) return;
  CWeapon* weapon = m_pWeapon;
  // An air target falls back to the ground weapon when there is no air weapon; a ground target
  // never gets the air weapon here.
  if (target->getType() == UNIT_AIR && m_pAirWeapon != nullptr) weapon = m_pAirWeapon;
  // Without a weapon or a fire rate nothing fires, and the turret does not
  // enter a firing status it could never leave.
  if (weapon == nullptr || !hasFireRate()) return;
  setStatus(STATUS_FIRE);
  countFire();
  CUnitPart* part = getPart("weapon");
  const int dir = part != nullptr ? part->GetRealDir() : 0;
  float atk = static_cast<float>(getATK(target));
  // With an attack of 40 and a multiply of 2.5, a favoured kind is hit for 100.
  if (m_setFavour.count(target->getNameID()) != 0) atk *= m_fAttackMultiply;
  weapon->firing(EFFECT_DAMAGE, this, dir, target, getTargetRange(), atk, m_fDamageRange);
  scheduleFireEnd();
  ShareFunction::SoundPlay(weapon->getSoundByStatus(3), false);
}

void CTurrent::fireEnd(engine::Node* /*node*/) {
  // The turret may die during the wait, and a dead one must not be set back to idle.
  if (!isDead()) setStatus(STATUS_IDLE);
}

void CTurrent::idleTurn() {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr || goal->timer < 10.0f) return;
  // One of 16 steps of 22.5 degrees: a draw of 0.35 gives k = 5 and a heading of 112.5.
  const int k = static_cast<int>(CBattleRandom::rand_0_1() * 16);
  for (CUnitPart* part : getParts()) part->SetTargetDir(static_cast<float>(k) * 22.5f);
  // Restarting between 0 and 5 against the limit of 10 leaves 5 to 10 seconds: a restart at 3
  // means the next turn comes 7 seconds later.
  goal->timer = static_cast<float>(CBattleRandom::rand_0_1() * 5);
}

bool CTurrent::idleHeld() {
  const CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  const GOAL* goal = getCurrentGoal();
  return mgr != nullptr && mgr->isFieldHeld() && goal != nullptr && goal->type == GOAL_IDLE;
}

bool CTurrent::Think(float dt) {
  // A held idle turn keeps its idle time too: the first random turn comes
  // 10 s after the hold ends, as it would in the record's replay.
  const bool held = idleHeld();
  if (!CEntity::Think(held ? 0.0f : dt)) return false;
  // Parts get the real dt even during a hold; only the entity's own time stands still.
  for (CUnitPart* part : getParts()) part->update(dt);
  if (isFire()) return true;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  const float r = getFireRadius();
  switch (goal->type) {
    case GOAL_BUILD:
      setStatus(STATUS_STAND);
      break;
    case GOAL_IDLE:
      if (held) break;
      if (updateTarget(false)) {
        // Read again, since updateTarget has just changed the goal and the earlier pointer may be
        // out of date.
        CEntity* t = getCurrentGoal()->target;
        if (t != nullptr && !t->isDead() && getPosition().distance(t->getPosition()) <= r &&
            tryFire(t)) {
          firing(t);
        }
      } else {
        idleTurn();
      }
      break;
    case GOAL_ATTACK:
    case GOAL_CHASE: {
      CEntity* t = goal->target;
      if (t == nullptr || t->isDead()) break;
      const float d = getPosition().distance(t->getPosition());
      // The reach is checked anew on every tick because the target moves. One that leaves the
      // ring, outwards or into the dead zone, is given up through Idel.
      if (d <= r && d > getMinRadius()) {
        if (tryFire(t)) firing(t);
      } else {
        Idel();
      }
      break;
    }
    default:
      break;
  }
  return true;
}

bool CTurrent::IsCurrentGoalFulfilled() {
  // A goal cannot end in the middle of a shot; it is judged again after fireEnd.
  if (isFire()) return false;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  switch (goal->type) {
    case GOAL_ATTACK:
      return goal->target == nullptr || goal->target->isDead();
    case GOAL_WAIT:
    case GOAL_PAUSE:
      return goal->timer > 0;
    default:
      return CBuildingUnit::IsCurrentGoalFulfilled();
  }
}

void CTurrent::doActionList(float time, float /*dt*/) {
  if (m_actionList.empty() || isDead() || isFire()) return;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return;
  // step refers to the head of the list, so each branch reads what it needs from it before
  // dropping the head.
  const msg::entity_action& step = m_actionList.Get(0);
  const bool due = ReplaySteps::isDue(step, time);
  switch (step.type()) {
    case ACTION_NONE:
    case ACTION_MOVE:
      ReplaySteps::dropHead(m_actionList);
      break;
    case ACTION_FIRE: {
      if (!due) break;
      CEntity* target = mgr->getEntityByTile(Vec2(step.target_posx(), step.target_posy()));
      // An empty tile drops the shot. Otherwise the step stays at the head until tryFire answers
      // true, so turning may spread over several calls.
      if (target == nullptr) {
        ReplaySteps::dropHead(m_actionList);
      } else if (tryFire(target)) {
        firing(target);
        ReplaySteps::dropHead(m_actionList);
      }
      break;
    }
    case ACTION_DEAD:
      // Called without the due test above; the time is passed on instead.
      takeRecordedDeath(time);
      break;
    case ACTION_ATTACK: {
      if (!due) break;
      CEntity* target = mgr->getEntityByID(step.target_id());
      if (target == nullptr) {
        ReplaySteps::giveWay(m_actionList, time, getEntityID());
        break;
      }
      CTileMap* map = CTileMap::getTileMap();
      // The recorded attack becomes a chase goal, which Think then handles exactly like an attack.
      InsertGoal(newGoal(GOAL_CHASE, target,
                         map != nullptr ? map->convertMapToTileCoord(target->getPosition())
                                        : Vec2::ZERO));
      ReplaySteps::dropHead(m_actionList);
      break;
    }
    default:
      ReplaySteps::giveWay(m_actionList, time, getEntityID());
      break;
  }
}

std::vector<CEntity*> CTurrent::volleyTargets(const std::function<bool(CEntity*)>& accept) {
  std::vector<CEntity*> kept;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return kept;
  for (CEntity* e : mgr->getUnitsByArea(getPosition(), getFireRadius())) {
    // accept comes last, so it is asked only about live enemies.
    if (e->isDead() || !CUnitMgr::IsEnemy(e->getCamp(), getCamp()) || !accept(e)) continue;
    kept.push_back(e);
    if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, e);
  }
  return kept;
}

void CTurrent::fireVolley(const std::vector<CEntity*>& targets, int effect,
                          const std::function<bool()>& hit) {
  if (getStatus() == STATUS_FIRE) return;
  if (m_pAirWeapon == nullptr || !hasFireRate()) return;
  // Set before any hit is asked: a volley whose shots all miss, or one with no targets, still
  // costs a full fire-rate period.
  setStatus(STATUS_FIRE);
  CUnitPart* part = getPart("weapon");
  const int dir = part != nullptr ? part->GetRealDir() : 0;
  for (CEntity* target : targets) {
    float atk = static_cast<float>(getATK(target));
    if (m_setFavour.count(target->getNameID()) != 0) atk *= m_fAttackMultiply;
    // Asked once per target; a miss skips that target alone and the volley goes on.
    if (!hit()) continue;
    m_pAirWeapon->firing(effect, this, dir, target, getTargetRange(), atk, m_fDamageRange);
  }
  scheduleFireEnd();
  ShareFunction::SoundPlay(m_pAirWeapon->getSoundByStatus(3), false);
}

bool CTurrent::thinkVolley(float dt, const std::function<bool()>& search) {
  const bool held = idleHeld();
  if (!CEntity::Think(held ? 0.0f : dt)) return false;
  for (CUnitPart* part : getParts()) part->update(dt);
  if (isFire()) return true;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  if (goal->type == GOAL_BUILD) {
    setStatus(STATUS_STAND);
  } else if (goal->type == GOAL_IDLE && !held) {
    // search must answer true when it found something to do; false lets the idle turn run.
    if (!search()) idleTurn();
  }
  return true;
}
