/*
 * Runs a fighting unit of the battle: takes its stats from a table, picks enemies, plans and walks
 * paths, and turns, fires and cools down. Think works on the current goal once per tick, and the
 * goal check ends a goal whose target is gone or whose walk is done. Planning and walking meet in
 * m_path, the waypoints still ahead; emptying it is the signal to plan again. m_bDirectPath marks
 * a path that may run through enemy buildings, which then become targets. A shot blocks goal work
 * until the delayed fireEnd leaves the firing status. A recorded action list can drive the same
 * walking and firing methods instead.
 */
#include "battlesim/CCombatUnit.h"

#include <cmath>
#include <string>
#include <vector>

#include "battlesim/BossTableValues.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/CWeapon.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "battlesim/ReplaySteps.h"
#include "data/CBossData.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

using engine::Value;
using engine::Vec2;

namespace {
// In tiles: a refresh around a tile reaches units up to and including this distance.
constexpr float kReplanTiles = 10.0f;
constexpr float kDirectReplanSeconds = 3.0f;
constexpr float kPi = 3.14159265358979f;

// The outline distanceTo asks its target for, kept between the calls.
std::vector<Vec2> g_outline;

// A missing record or key reads as 0, which makeWeapon takes as "no weapon".
int configInt(engine::Dictionary* info, const char* key) {
  engine::String* s = info != nullptr ? info->valueForKey(key) : nullptr;
  return s != nullptr ? s->intValue() : 0;
}

// The map's content area: used as a radius, it covers the whole map.
float wholeMap() {
  CTileMap* map = CTileMap::getTileMap();
  // Without a map the result is 0, so a unit set up before the map exists gets a defence range of
  // 0.
  if (map == nullptr || map->getMapNode() == nullptr) return 0;
  const engine::Size size = map->getMapNode()->getContentSize();
  // An area standing in for a length: a map of 2000 by 1000 gives 2,000,000, far more than its
  // diagonal of about 2236, so every point of the map lies inside the radius.
  return size.width * size.height;
}
}  // namespace

// Returns null when initialisation fails. Otherwise the unit is autoreleased, so the caller has to
// add it to a parent or retain it to keep it.
CCombatUnit* CCombatUnit::create(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  auto* unit = new CCombatUnit();
  if (!unit->initCombatUnit(camp, nameId, lv, point, entityId)) {
    delete unit;
    return nullptr;
  }
  unit->autorelease();
  return unit;
}

// The weapon becomes a child node of the unit. Ids of 0 or less give null, and firing has to cope
// with a null weapon.
CWeapon* CCombatUnit::makeWeapon(int weaponId) {
  if (weaponId <= 0) return nullptr;
  CWeapon* weapon = CWeapon::createWeapon(weaponId);
  if (weapon != nullptr) addChild(weapon);
  return weapon;
}

bool CCombatUnit::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  engine::log("before CCombatUnit::initCombatUnit %d", nameId);
  if (!CEntity::init(camp, nameId, entityId, lv)) return false;
  // Set before the tables are read: a unit from the corps table keeps this whole-map range, while
  // the boss table may replace it.
  m_fDefRange = wholeMap();
  bool troop = false;
  if (CCorpsData* corps = CCorpsData::getCorpsData()) {
    const MapRow* row = corps->findInfo(nameId, lv);
    // An empty row counts as no row, so the unit then falls through to the boss table.
    if (row != nullptr && !row->empty()) {
      setPropValue(PROP_TOTAL_HP, Value(CCorpsData::getHp(*row)));
      setPropValue(PROP_GROUND_ATK,
                   Value(static_cast<int>(CCorpsData::getProp(*row, "Fground_attack"))));
      setPropValue(PROP_AIR_ATK, Value(static_cast<int>(CCorpsData::getProp(*row, "Fair_attack"))));
      setPropValue(PROP_DEFENSE, Value(static_cast<int>(CCorpsData::getProp(*row, "Fdefense"))));
      setPropValue(PROP_FIRE_RADIUS, Value(CCorpsData::getProp(*row, "Frange_of_fire")));
      setPropValue(PROP_FIRE_RATE, Value(CCorpsData::getProp(*row, "Fspeed_of_fire")));
      setPropValue(PROP_MOVE_SPEED, Value(CCorpsData::getProp(*row, "Fmove_speed")));
      // Only the table value equal to RANGE_AREA selects area damage; every other value becomes a
      // single-target shot.
      m_eTargetRange = static_cast<int>(CCorpsData::getProp(*row, "Fdamage_type")) == RANGE_AREA
                           ? RANGE_AREA
                           : RANGE_SINGLE;
      m_fDamageRange = CCorpsData::getProp(*row, "Fdamage_range") * unitScale();
      m_fAttackMultiply = CCorpsData::getAttackMultiply(*row);
      addAttackFavours(CCorpsData::getAttackFavour(*row), m_setFavour);
      troop = true;
    }
  }
  if (!troop) initFromBossTable(nameId, lv);
  m_nShootType = 0;
  if (CUnitConfig* config = CUnitConfig::getUnitConfig()) {
    // The record may be null. All three weapons are then null, and firing returns before it enters
    // a firing status.
    engine::Dictionary* info = config->getUnitInfo(nameId);
    m_pWeapon = makeWeapon(configInt(info, "weapon"));
    m_pAirWeapon = makeWeapon(configInt(info, "air_weapon"));
    m_pSkillWeapon = makeWeapon(configInt(info, "skill_weapon"));
    // Read later by fireEnd, which then ends a shot without going through setStatus.
    engine::String* noswitch = info != nullptr ? info->valueForKey("noswitch") : nullptr;
    m_bNoSwitch = noswitch != nullptr && noswitch->boolValue();
  }
  setPosition(point, true);
  // The first direction is one of sixteen, 0 to 15, drawn from the battle's random numbers.
  setDirection(CBattleRandom::rand() % 16);
  engine::log("after CCombatUnit::initCombatUnit %d", nameId);
  return true;
}

// Fallback for kinds without a corps row. BossTableValues::apply gets the unit itself and a record
// to fill; the values taken from that record are copied into the members here.
void CCombatUnit::initFromBossTable(int nameId, int lv) {
  BossTableValues boss;
  // A kind in neither table keeps the values of the entity's own initialisation.
  if (!BossTableValues::apply(*this, nameId, lv, boss)) return;
  m_eTargetRange = boss.targetRange;
  m_fAttackMultiply = boss.attackMultiply;
  m_fDamageRange = boss.damageRange;
  m_fDefRange = boss.defRange;
  // A range below 1 is read as "not limited": 0 in the table makes the unit watch the whole map.
  if (m_fDefRange < 1) m_fDefRange = wholeMap();
  addAttackFavours(boss.favours, m_setFavour);
  if (m_pBloodBar == nullptr) return;
  engine::Sprite* sign = engine::Sprite::createWithSpriteFrameName("smjdt_boss.png");
  if (sign == nullptr) return;
  const engine::Rect box = m_pBloodBar->getBoundingBox();
  // Anchored at the middle of its right edge, so the sign ends 10 points left of the bar whatever
  // its width: a bar starting at x = -30 puts that edge at -40.
  sign->setAnchorPoint(Vec2(1, 0.5f));
  sign->setPosition(Vec2(box.getMinX() - 10, box.getMidY()));
  // Hidden until updateBloodBar finds that the unit is an enemy of the viewer.
  sign->setVisible(false);
  addChild(sign, 1000);
  m_pBossSign = sign;
}

// The sign is switched on only for an enemy of IPublicData::m_nUID, but the bar itself is updated
// in either case. delayBloodBarHide and deadEnd switch the sign off again.
void CCombatUnit::updateBloodBar() {
  if (m_pBossSign != nullptr && CUnitMgr::IsEnemy(getCamp(), IPublicData::m_nUID)) {
    m_pBossSign->setVisible(true);
  }
  CEntity::updateBloodBar();
}

void CCombatUnit::delayBloodBarHide(float dt) {
  if (m_pBossSign != nullptr) m_pBossSign->setVisible(false);
  CEntity::delayBloodBarHide(dt);
}

// Without a map each point gives Vec2::ZERO, the same value as tile (0, 0).
Vec2 CCombatUnit::tileOf(const Vec2& point) const {
  CTileMap* map = CTileMap::getTileMap();
  return map != nullptr ? map->convertMapToTileCoord(point) : Vec2::ZERO;
}

// ---- orders ----------------------------------------------------------------------

void CCombatUnit::GotoTarget(const Vec2& point) {
  m_path.clear();
  // Left false although the path is a direct one: updateTarget then does not search the waypoints
  // for enemy buildings to break through.
  m_bDirectPath = false;
  // The path is laid before the goal is set, because a goto goal with an empty path counts as
  // finished.
  if (CTileMap* map = CTileMap::getTileMap()) map->FindDirectPath(getPosition(), point, m_path);
  // The point of a goto goal is a map point, whereas attack and chase goals store a tile. Think
  // hands it to FindDirectPath unconverted.
  ChangeGoal(newGoal(GOAL_GOTO, nullptr, point, 1, 0));
}

void CCombatUnit::AttackTarget(CEntity* target) {
  GOAL* goal = getCurrentGoal();
  // A paused unit ignores attack orders and keeps its pause goal.
  if (goal != nullptr && goal->type == GOAL_PAUSE) return;
  if (target == nullptr) return;
  m_path.clear();
  m_bDirectPath = false;
  if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, target);
  ChangeGoal(newGoal(GOAL_ATTACK, target, tileOf(target->getPosition()), 0, 1.0f));
}

// Sends the unit to a patrol point around the guarded entity. Air units fly there directly; others
// follow a connected path.
void CCombatUnit::GuardTarget(CEntity* guarded) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || guarded == nullptr) return;
  m_path.clear();
  const bool air = CUnitMgr::isAirUnit(getType());
  m_bDirectPath = air;
  const engine::Size tile = map->getTileSize();
  Vec2 extent;
  if (tile.width > 0 && tile.height > 0) {
    // The defence range as whole tiles per axis, rounded up: a range of 250 on tiles of 64 by 32
    // gives 4 by 8. A tile size of 0 leaves the extent at zero instead of dividing by it.
    extent = Vec2(std::ceil(m_fDefRange / tile.width), std::ceil(m_fDefRange / tile.height));
  }
  const Vec2 centre = tileOf(guarded->getPosition());
  const Vec2 patrol = map->getPatrolPoint(centre, extent, !air);
  if (air) {
    map->FindDirectPath(getPosition(), patrol, m_path);
  } else {
    map->FindConnectPath(getPosition(), patrol, m_path);
  }
  GOAL* goal = newGoal(GOAL_GUARD, nullptr, patrol, 1, 0);
  // Kept in the goal so that Think can choose the next patrol point around wherever the guarded
  // entity stands by then.
  goal->guarded = guarded;
  goal->extent = extent;
  ChangeGoal(goal);
}

// Switches between watching the whole map and the boss table's range for this kind and level,
// scaled by unitScale(). Without boss data the range becomes 0.
void CCombatUnit::setDef(bool fromTable) {
  if (!fromTable) {
    m_fDefRange = wholeMap();
    return;
  }
  CBossData* boss = CBossData::getBossData();
  m_fDefRange = boss != nullptr
                    ? static_cast<float>(boss->getDefRange(getNameID(), getLv())) * unitScale()
                    : 0.0f;
}

// Sets only the numbers of the skill shot; the skill weapon itself comes from the unit
// configuration. The chance is in percent.
void CCombatUnit::setSkillWeapon(float multiply, float chance, TARGET_RANGE range, float radius) {
  m_fSkillMultiply = multiply;
  m_fSkillChance = chance;
  m_eSkillRange = range;
  m_fSkillRadius = radius;
}

// ---- directions -------------------------------------------------------------------

float CCombatUnit::getWeaponDir() {
  CUnitPart* part = getPart("weapon");
  if (part == nullptr) return 0;
  // Turns the part's heading back into a mathematical angle, the reverse of getDirection: heading
  // 0 gives 90, and heading 300 gives 150.
  const float h = part->getCurAngle();
  return h <= 270 ? 90 - h : 450 - h;
}

int CCombatUnit::getWeaponDir(bool& mirrored) {
  CUnitPart* part = getPart("weapon");
  // Without a weapon part the result is 0 and mirrored keeps the value the caller gave it.
  if (part == nullptr) return 0;
  return part->GetDir(mirrored);
}

float CCombatUnit::getDirection(const Vec2& point) {
  const Vec2 d = point - getPosition();
  const float a = std::atan2(d.y, d.x) * 180.0f / kPi;
  // Heading in degrees from 0 up to 360, with 0 along +y and 90 along +x. An angle of 180 gives
  // 270, and -90 gives 180; the second branch keeps angles above 90 from turning negative.
  return a <= 90 ? 90 - a : 450 - a;
}

// The same heading as getDirection, computed in double and rounded to float only at the end. The
// result is both stored in heading and returned.
float CCombatUnit::getDir(const Vec2& point, float& heading) {
  const Vec2 p = getPosition();
  const double a =
      std::atan2(static_cast<double>(point.y) - p.y, static_cast<double>(point.x) - p.x) * 180.0 /
      3.14159265358979323846;
  heading = static_cast<float>(a <= 90 ? 90 - a : 450 - a);
  return heading;
}

bool CCombatUnit::tryTurn(Vec2& point) {
  const float heading = getDirection(point);
  for (CUnitPart* part : getParts()) part->SetTargetDir(heading);
  // Parts turn one after another: the first that is not yet in line ends the call, so the caller
  // has to repeat it until it returns true.
  for (CUnitPart* part : getParts()) {
    if (!part->TurnDir()) return false;
  }
  return true;
}

float CCombatUnit::absMin(float a, float b) { return std::fabs(a) > std::fabs(b) ? b : a; }

// ---- the tick ---------------------------------------------------------------------

float CCombatUnit::distanceTo(CEntity* target) {
  const Vec2 p = getPosition();
  // This kind measures to the target's position; others measure to the nearest edge of its
  // outline, so large targets come into range earlier.
  if (getNameID() == 20010) return p.distance(target->getPosition());
  // Units measure their target on every tick: the outline is filled anew
  // in storage kept from the ticks before (main thread only).
  std::vector<Vec2>& outline = g_outline;
  outline.clear();
  if (target->getVecPoints(outline) && !outline.empty()) {
    float best = 999999.0f;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
      // The modulo closes the outline: with four points the last edge runs from point 3 back to
      // point 0.
      const float d = ShareFunction::getNearestDistance(outline[i], outline[(i + 1) % n], p);
      // Negative distances are passed over. If no edge gives a usable one, the result stays 999999
      // and the target reads as far away.
      if (d >= 0 && d < best) best = d;
    }
    return best;
  }
  // Without an outline the target's width is taken off. The result can be negative: 30 points away
  // from a target 40 wide gives -10, which counts as in range.
  return p.distance(target->getPosition()) - target->getUnitSize().width;
}

void CCombatUnit::followTarget(CEntity* target) {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr || target == nullptr) return;
  const Vec2 tile = tileOf(target->getPosition());
  // A move of up to one tile keeps the planned path. From (5, 5) to (6, 5) nothing changes; to (6,
  // 6) the distance is about 1.41 and the path is dropped, to be planned again.
  if (tile.distance(goal->point) > 1.0f) {
    goal->point = tile;
    m_path.clear();
  }
}

bool CCombatUnit::Think(float dt) {
  if (!CEntity::Think(dt)) return false;
  for (CUnitPart* part : getParts()) part->update(dt);
  // While a shot is under way the goal rests: the unit neither walks nor picks targets, and only
  // an air unit drifts.
  if (isFire()) {
    FloatUnit(dt);
    return true;
  }
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  const Vec2 p = getPosition();
  CTileMap* map = CTileMap::getTileMap();
  switch (goal->type) {
    case GOAL_IDLE:
      updateTarget(true);
      break;
    case GOAL_GUARD: {
      // An empty path means the last patrol point was reached or could not be planned for, so a
      // new one is chosen around the guarded entity's present position.
      if (m_path.empty() && map != nullptr && goal->guarded != nullptr) {
        const bool air = CUnitMgr::isAirUnit(getType());
        m_bDirectPath = air;
        goal->point = map->getPatrolPoint(tileOf(goal->guarded->getPosition()), goal->extent, !air);
        if (air) {
          map->FindDirectPath(p, goal->point, m_path);
        } else {
          map->FindConnectPath(p, goal->point, m_path);
        }
      }
      MoveUnit(dt);
      break;
    }
    case GOAL_ATTACK: {
      CEntity* target = goal->target;
      if (target == nullptr || target->isDead()) break;
      // In range the unit only turns and fires. The path is dropped once it has fired, so a target
      // that later moves away is approached by a new one.
      if (distanceTo(target) <= getFireRadius()) {
        if (tryFire(target)) {
          firing(target);
          m_path.clear();
        }
      } else if (!updateTarget(false)) {
        // A tick either plans the way or walks it.
        if (m_path.empty()) {
          updatePath(target);
        } else {
          MoveUnit(dt);
        }
      }
      break;
    }
    case GOAL_GOTO:
      // Enemies within the defence range interrupt the walk. Inserting the attack empties the
      // path, so a goto that is current again plans from where the unit then stands.
      if (!updateTarget(true)) {
        if (m_path.empty() && map != nullptr) map->FindDirectPath(p, goal->point, m_path);
        MoveUnit(dt);
      }
      break;
    // Unlike an attack, a chase never looks for another target, and it plans and walks within the
    // same tick.
    case GOAL_CHASE: {
      CEntity* target = goal->target;
      if (target == nullptr || target->isDead()) break;
      if (distanceTo(target) <= getFireRadius()) {
        // Kind 20009 holds its fire as long as its target is unhurt.
        if ((getNameID() != 20009 || target->isHurt()) && tryFire(target)) {
          firing(target);
          m_path.clear();
        }
      } else {
        followTarget(target);
        if (m_path.empty()) updatePath(target);
        MoveUnit(dt);
      }
      break;
    }
    case GOAL_HEAL: {
      CEntity* target = goal->target;
      if (target == nullptr || target->isDead()) break;
      // Range is measured to the target's position here, not to its outline, and nothing is fired
      // at an unhurt target.
      if (p.distance(target->getPosition()) <= getFireRadius()) {
        if (target->isHurt() && tryFire(target)) {
          firing(target);
          m_path.clear();
        }
      } else if (!updateTarget(false)) {
        if (m_path.empty()) {
          updatePath(target);
          // The idle status is entered anew: parts switched, the fire effect stopped.
          setPropValue(PROP_STATUS, Value(static_cast<int>(STATUS_FIRE)));
          setStatus(STATUS_IDLE);
        } else {
          MoveUnit(dt);
        }
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// Returns true only when it has inserted an attack goal; callers then skip their walking for the
// tick. When it keeps the present target it returns false, though it may still have dropped the
// path because that target moved.
bool CCombatUnit::updateTarget(bool useDefRange) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return false;
  const float radius = useDefRange ? m_fDefRange : getFireRadius();
  CEntity* candidate = pickEnemy(mgr, radius);
  GOAL* goal = getCurrentGoal();
  if (candidate == nullptr) {
    // With no enemy in the radius, a direct path is searched in walking order, and the first
    // living enemy building standing on it becomes the target.
    if (m_bDirectPath) {
      for (const Vec2& waypoint : m_path) {
        CEntity* building = mgr->getBuildingByTile(tileOf(waypoint));
        if (building != nullptr && CUnitMgr::IsEnemy(building->getCamp(), getCamp()) &&
            !building->isDead()) {
          candidate = building;
          // The target is only remembered here: insertTargetGoal empties m_path, which must not
          // happen while this loop runs over it.
          break;
        }
      }
    } else if (goal != nullptr && goal->target != nullptr && !goal->target->isDead()) {
      followTarget(goal->target);
    }
  }
  if (candidate == nullptr) return false;
  markFirstTarget(candidate);
  // The pick is already the target, so only its tile is brought up to date.
  if (goal != nullptr && candidate == goal->target) {
    followTarget(candidate);
    return false;
  }
  // A new target is taken by a unit that has none, or by one on a direct path, which has to clear
  // what stands in its way.
  if (goal == nullptr || goal->target == nullptr || m_bDirectPath) {
    insertTargetGoal(GOAL_ATTACK, candidate, 0);
    return true;
  }
  return false;  // a ground unit on a normal path keeps the target it walks to
}

CEntity* CCombatUnit::pickEnemy(CUnitMgr* mgr, float radius) {
  // The kinds the unit does extra damage to are asked for first; the nearest enemy is the fallback
  // when that finds none.
  CEntity* candidate = mgr->getEnemyUnitByPrefer(this, m_setFavour, radius, 0);
  if (candidate == nullptr) candidate = mgr->getUnitNearest(this, radius, true, 0, false);
  return candidate;
}

void CCombatUnit::markFirstTarget(CEntity* target) {
  // Only the first target the unit picks is marked; later ones are not.
  if (m_bTargetShown) return;
  target->showTarget(75);
  m_bTargetShown = true;
}

void CCombatUnit::insertTargetGoal(int type, CEntity* target, float timer) {
  // The old waypoints led elsewhere; with the path empty, Think plans toward the new target.
  m_path.clear();
  InsertGoal(newGoal(type, target, tileOf(target->getPosition()), 0, timer));
  if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, target);
}

void CCombatUnit::updatePath(CEntity* target) {
  // Plans only for a unit that can move and has no path left, so callers that want a new way must
  // clear m_path first.
  if (!m_path.empty() || getSpeed() <= 0 || target == nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  // Units re-plan on most ticks while others block their way, and most
  // answers come from the tile map's store: both candidates are weighed as
  // the store holds them and only the one taken is copied.
  const TileGrid::PathAnswer around = map->FindConnectAnswer(getPosition(), target->getPosition());
  const TileGrid::PathAnswer direct = map->FindDirectAnswer(getPosition(), target->getPosition());
  // An empty direct path cannot be divided by: the way round is taken when
  // there is one.
  const bool takeAround =
      around.size() > 0 && (direct.size() == 0 ||
                            static_cast<float>(around.size()) / static_cast<float>(direct.size()) <=
                                CUnitConfig::m_fPathFactor);
  // The way round wins up to and including the factor: 30 points against 20 is a ratio of 1.5,
  // taken if m_fPathFactor is at least 1.5. Otherwise the direct path is used, even if it is
  // empty.
  const TileGrid::PathAnswer& taken = takeAround ? around : direct;
  // Without points m_path stays empty, and a later tick tries again.
  if (taken.points != nullptr) m_path.assign(taken.points->begin(), taken.points->end());
  m_bDirectPath = !takeAround;
}

// Heads for the front waypoint, at most one step per call.
void CCombatUnit::MoveUnit(float dt) {
  if (m_path.empty()) return;
  Vec2 next = m_path.front();
  const Vec2 p = getPosition();
  Vec2 tile = tileUnder(p, m_positionTile);
  // Exact comparison works because the last step is cut to the remaining difference rather than
  // overshooting the waypoint.
  if (p == next) {
    if (m_pCallBack != nullptr) m_pCallBack->moveCallback(this, tile);
    m_path.pop_front();
    // The walk is over. For a goto goal this empty path is what marks it as fulfilled.
    if (m_path.empty()) return;
    next = m_path.front();
  }
  float heading = 0;
  getDir(next, heading);
  for (CUnitPart* part : getParts()) part->SetTargetDir(heading);
  for (CUnitPart* part : getParts()) {
    if (!part->TurnDir()) return;  // a unit turns before it moves
  }
  const int type = getType();
  CTileMap* map = CTileMap::getTileMap();
  if (type != UNIT_AIR && type != UNIT_BLAST && map != nullptr) {
    const Vec2 nextTile = tileUnder(next, m_waypointTile);
    // Only a tile other than the unit's own is tested; otherwise a unit whose own tile is blocked
    // could never leave it. Air and blast units skip the test.
    if (nextTile != tile && map->isBlock(nextTile)) {
      m_path.clear();  // the next tick re-plans
      return;
    }
  }
  // Speed is in points per 0.02 s: speed 2 with speed-up 1.5 and dt 0.04 gives a step of 6.
  const float step = getSpeed() * getSpeedUp() * dt / 0.02f;
  const float a = std::atan2(next.y - p.y, next.x - p.x);
  // Each axis is cut to what is left, sign included. With (3, 4) remaining and a step of 10, the
  // shares 6 and 8 become 3 and 4, and the unit lands on the waypoint.
  const Vec2 move(absMin(step * std::cos(a), next.x - p.x),
                  absMin(step * std::sin(a), next.y - p.y));
  setPosition(p + move, false);
  // Ground is given back only when the step crossed into another tile, and from the position
  // before the step.
  if (type != UNIT_AIR && tileUnder(getPosition(), m_positionTile) != tile) freeChassis(p);
  if (getStatus() != STATUS_MOVE && !isFire()) setStatus(STATUS_MOVE);
}

// Drift of an air unit during its shot, at 5 points per second times the speed-up and independent
// of its own speed. Vec2::ZERO means that no hover point is chosen.
void CCombatUnit::FloatUnit(float dt) {
  if (getType() != UNIT_AIR) return;
  const Vec2 p = getPosition();
  if (m_hoverPoint == p || m_hoverPoint == Vec2::ZERO) return;
  const float step = getSpeedUp() * 0.1f * dt / 0.02f;
  const float a = std::atan2(m_hoverPoint.y - p.y, m_hoverPoint.x - p.x);
  const Vec2 move(absMin(step * std::cos(a), m_hoverPoint.x - p.x),
                  absMin(step * std::sin(a), m_hoverPoint.y - p.y));
  setPosition(p + move, false);
}

// Turns toward the target and returns true once the unit is in line and may fire. Callers repeat
// it each tick until then.
bool CCombatUnit::tryFire(CEntity* target) {
  if (isDead() || isFire() || target == nullptr) return false;
  const float heading = getDirection(target->getPosition() + target->getHitPos());
  if (getPart("weapon") != nullptr) {
    bool done = true;
    for (CUnitPart* part : getParts()) {
      // A unit with a weapon part aims without its body: parts with "body" in their name keep
      // their direction.
      if (part->getPartName().find("body") != std::string::npos) continue;
      part->SetTargetDir(heading);
      // TurnDir stands first so that it runs for every part. With the operands swapped, one
      // unfinished part would stop those after it from turning.
      done = part->TurnDir() && done;
    }
    if (!done) return false;
  } else {
    for (CUnitPart* part : getParts()) part->SetTargetDir(heading);
    for (CUnitPart* part : getParts()) {
      if (!part->TurnDir()) return false;
    }
  }
  if (getType() == UNIT_AIR && m_hoverPoint == Vec2::ZERO) {
    // Two separate statements fix the order of the draws. Each maps 0 to 1 onto -1 to 1, so 0.75
    // becomes 0.5, or 10 points of the 20 allowed per axis. The point is kept until the attack,
    // chase or heal goal ends.
    const float r1 = static_cast<float>(CBattleRandom::rand_0_1() * 2.0 - 1.0);
    const float r2 = static_cast<float>(CBattleRandom::rand_0_1() * 2.0 - 1.0);
    m_hoverPoint = getPosition() + Vec2(r1 * 20, r2 * 20);
  }
  return true;
}

// Does not check the aim itself, so tryFire must have returned true first.
void CCombatUnit::firing(CEntity* target) {
  if (isFire() || m_bSilent || target == nullptr) return;
  countFire();
  setPosition(getPosition(), true);
  CWeapon* weapon = nullptr;
  // The draw is 0 to 99, so a chance of 30 succeeds for 30 of the 100 values and a chance of 0
  // never does. The number is drawn even by units without a skill weapon.
  const bool skill = CBattleRandom::rand() % 100 < m_fSkillChance;
  if (skill) {
    weapon = m_pSkillWeapon;
  } else {
    weapon = m_pWeapon;
    // Without an air weapon the ordinary one also serves against air units.
    if (target->getType() == UNIT_AIR && m_pAirWeapon != nullptr) weapon = m_pAirWeapon;
  }
  // Without a weapon for this kind of shot nothing fires, and the unit does
  // not enter a firing status it could never leave.
  if (weapon == nullptr) return;
  setStatus(skill ? STATUS_SKILL_FIRE : STATUS_FIRE);
  // Fetched after the status is set, since entering a status can switch parts.
  CUnitPart* part = getPart("weapon");
  const int dir = part != nullptr ? part->GetRealDir() : 0;
  float atk = static_cast<float>(getATK(target));
  // The multipliers stack: an attack of 100 with a favour factor of 1.5 and a skill factor of 2
  // gives 300. An ordinary shot stops at 150.
  if (m_setFavour.count(target->getNameID()) != 0) atk *= m_fAttackMultiply;
  if (skill) {
    weapon->firing(EFFECT_DAMAGE, this, dir, target, m_eSkillRange, atk * m_fSkillMultiply,
                   m_fSkillRadius);
  } else {
    weapon->firing(EFFECT_DAMAGE, this, dir, target, getTargetRange(), atk, m_fDamageRange);
  }
  float rate = getFireRate();
  if (rate > 0) {
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    // Skill 9 shortens the pause between shots by p1 percent while the shot count is at most p2: a
    // rate of 2 with p1 = 25 becomes 1.5.
    if (GeneralSkillImpl::getGSkillImpl()->getSkillParam(getCamp(), 9, p1, p2, p3) &&
        getFireTimes() <= p2) {
      rate = rate - rate * static_cast<float>(p1) / 100.0f;
      if (GeneralSkillShowImpl* show = GeneralSkillShowImpl::getGSkillShowImpl()) {
        show->addSkillShow(getCamp(), 9, p3);
      }
    }
  }
  // A rate of 0 or less (or a speed-up of 0) would keep the unit firing for
  // good: the shot then ends at the next action step.
  const float speedUp = getSpeedUp();
  // Seconds until the next shot: a rate of 1.5 with a speed-up of 1.5 waits 1 s.
  const float wait = rate > 0 && speedUp > 0 ? rate / speedUp : 0.0f;
  // The action runs on the unit itself, so the captured pointer is used only while the unit
  // exists. Until fireEnd has run, isFire() holds back further goals and shots.
  runAction(engine::Sequence::create(
      engine::DelayTime::create(wait),
      engine::CallFuncN::create([this](engine::Node* node) { fireEnd(node); })));
  ShareFunction::SoundPlay(weapon->getSoundByStatus(3), false);
}

void CCombatUnit::fireEnd(engine::Node* /*node*/) {
  // A unit that died during its shot must not be put back to idle.
  if (isDead()) return;
  if (m_bNoSwitch) {
    // Writes the status value alone, leaving out what setStatus does on entering a status, such as
    // switching parts.
    setPropValue(PROP_STATUS, Value(static_cast<int>(STATUS_IDLE)));
  } else {
    setStatus(STATUS_IDLE);
  }
}

// ---- goals ----------------------------------------------------------------------

bool CCombatUnit::IsCurrentGoalFulfilled() {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return true;
  // A shot under way keeps its goal, even if the target has already died, until fireEnd.
  if (isFire()) return false;
  switch (goal->type) {
    case GOAL_GOTO:
      if (!m_path.empty()) return false;
      // This check also reports the arrival to Lua, so calling it is not free of effects.
      LuaFunc::callEntityGotoOver(getEntityID());
      return true;
    case GOAL_HEAL:
      // Ends with the target's death, not with its recovery; a healed target stays the goal.
      if (goal->target == nullptr || goal->target->isDead()) {
        m_hoverPoint = Vec2::ZERO;
        m_path.clear();
        return true;
      }
      return false;
    case GOAL_WAIT:
    case GOAL_PAUSE:
      return goal->timer > 0;
    case GOAL_ATTACK:
    case GOAL_CHASE: {
      if (goal->target == nullptr || goal->target->isDead()) {
        m_hoverPoint = Vec2::ZERO;
        m_path.clear();
        return true;
      }
      const int type = getType();
      // Only ground units are sent back to planning; for air and blast units a direct path is the
      // normal way.
      if (type != UNIT_AIR && type != UNIT_BLAST && m_bDirectPath &&
          goal->timer > kDirectReplanSeconds) {
        refreshTarget(Vec2::ZERO);  // a breakthrough attack is re-planned after 3 s
      }
      // The refresh may have replaced the goal, so the local pointer must not be read from here
      // on.
      return false;
    }
    default:
      return false;
  }
}

// Drops the goals aimed at an entity that is going away, so that none keeps pointing at it.
void CCombatUnit::refreshTarget(CEntity* gone) { dropGoalsAimedAt(gone); }

void CCombatUnit::refreshTarget(const Vec2& tile) {
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr || goal->type == GOAL_GOTO) return;
  // Vec2::ZERO means "wherever the unit is". Any other tile counts within 10 tiles: a unit on (4,
  // 3) is exactly 10 from (12, 9) and is refreshed.
  bool near = tile == Vec2::ZERO;
  if (!near) near = tileOf(getPosition()).distance(tile) <= kReplanTiles;
  if (near) {
    m_bDirectPath = false;
    // From idle, the next tick picks a target anew within the defence range. Units on a goto order
    // returned earlier and keep walking.
    ChangeGoal(newGoal(GOAL_IDLE));
  }
}

void CCombatUnit::setActionList(
    const google::protobuf::RepeatedPtrField<msg::entity_action>& list) {
  // The base class fills m_actionList, which the loop below reads, so it has to run first.
  CEntity::setActionList(list);
  m_path.clear();
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  for (const msg::entity_action& step : m_actionList) {
    // One waypoint per recorded step, in order, so that MoveUnit can walk a replay like any
    // planned path.
    m_path.push_back(map->convertTileToMapCoord(Vec2(step.posx(), step.posy())));
  }
}

// Works on the head of the list only, one step per call. Dead or firing units leave the list
// waiting.
void CCombatUnit::doActionList(float time, float dt) {
  if (m_actionList.empty() || isDead() || isFire()) return;
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  // A reference into the list: it must not be read after dropHead has removed the step.
  const msg::entity_action& step = m_actionList.Get(0);
  const bool due = ReplaySteps::isDue(step, time);
  const Vec2 tile = tileOf(getPosition());
  const Vec2 stepTile(step.posx(), step.posy());
  switch (step.type()) {
    case ACTION_NONE:
      ReplaySteps::dropHead(m_actionList);
      break;
    case ACTION_MOVE:
      // Until the step is due the unit walks toward its tile; once due, the step is dropped
      // whether or not the tile was reached.
      if (due) {
        ReplaySteps::dropHead(m_actionList);
      } else if (tile != stepTile) {
        MoveUnit(dt);
      }
      break;
    case ACTION_FIRE: {
      if (!due) {
        if (tile != stepTile) MoveUnit(dt);
        break;
      }
      // The target is looked up by its recorded tile rather than by id. If nothing stands there,
      // the shot is skipped.
      CEntity* target = mgr->getEntityByTile(Vec2(step.target_posx(), step.target_posy()));
      if (target == nullptr) {
        ReplaySteps::dropHead(m_actionList);
        break;
      }
      // A unit that is late is put on the recorded tile at once, so that the shot comes from the
      // right place.
      if (tile != stepTile) {
        const Vec2 left = getPosition();
        setPosition(map->convertTileToMapCoord(stepTile), false);
        // The tiles it was standing on are given back, as a step of a walk does.
        if (getType() != UNIT_AIR) freeChassis(left);
        m_path.clear();
        // Starts at 1 because the unit already stands on the head step's tile; only the later
        // steps remain as waypoints.
        for (int i = 1; i < m_actionList.size(); ++i) {
          const msg::entity_action& later = m_actionList.Get(i);
          m_path.push_back(map->convertTileToMapCoord(Vec2(later.posx(), later.posy())));
        }
      }
      // The step stays at the head until the unit has turned, so the attempt is repeated on later
      // calls.
      if (tryFire(target)) {
        firing(target);
        ReplaySteps::dropHead(m_actionList);
      }
      break;
    }
    case ACTION_DEAD:
      takeRecordedDeath(time);
      break;
    case ACTION_ATTACK: {
      if (!due) break;
      CEntity* target = mgr->getEntityByID(step.target_id());
      if (target == nullptr) {
        ReplaySteps::giveWay(m_actionList, time, getEntityID());
        break;
      }
      m_path.clear();
      // A chase keeps to the recorded target, where an attack goal might switch to another enemy.
      InsertGoal(newGoal(GOAL_CHASE, target, tileOf(target->getPosition()), 0, 0));
      ReplaySteps::dropHead(m_actionList);
      break;
    }
    default:
      ReplaySteps::giveWay(m_actionList, time, getEntityID());
      break;
  }
}

bool CCombatUnit::deadEnd(int /*kind*/, std::string /*name*/) {
  // Hidden here as well, since a unit can die while its bar and sign are still showing.
  if (m_pBossSign != nullptr) m_pBossSign->setVisible(false);
  return true;
}
