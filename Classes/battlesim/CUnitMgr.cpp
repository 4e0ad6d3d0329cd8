#include "battlesim/CUnitMgr.h"

#include <algorithm>
#include <cmath>

#include "battlesim/Boss.h"
#include "battlesim/BossAir.h"
#include "battlesim/BossTank.h"
#include "battlesim/BossTurrent.h"
#include "battlesim/CAirUnit.h"
#include "battlesim/CBlastUnit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CFreezeTurrent.h"
#include "battlesim/CMindTurrent.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CTurrent.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "widgets/LuaFunc.h"

using engine::Vec2;

CUnitMgr* CUnitMgr::m_pUnitMgr = nullptr;
int CUnitMgr::s_nLiveManagers = 0;
uint64_t CUnitMgr::s_sideMoves[2] = {0, 0};

CUnitMgr* CUnitMgr::create() {
  auto* mgr = new CUnitMgr();
  if (!mgr->init()) {
    mgr->release();
    return nullptr;
  }
  mgr->autorelease();
  return mgr;
}

CUnitMgr* CUnitMgr::getUnitMgr() { return m_pUnitMgr; }

CUnitMgr::~CUnitMgr() {
  // Another manager may still hold units with local ids: restarting the ids
  // under it would hand out ids it has registered, which it refuses.
  if (--s_nLiveManagers == 0) CEntity::clearEntityID();
  engine::log("~CUnitMgr");
  if (m_pUnitMgr == this) m_pUnitMgr = nullptr;
}

bool CUnitMgr::init() {
  if (!engine::Node::init()) return false;
  m_nEnemyCount = 0;
  m_nPlayerCount = 0;
  m_pUnitMgr = this;
  return true;
}

bool CUnitMgr::IsEnemy(int a, int b) {
  if (a == 0) return b > 0;
  return a != b;
}

bool CUnitMgr::MatchTargetType(int unitType, int targetType) {
  switch (targetType) {
    case TARGET_GROUND:
      return unitType == UNIT_BUILDING || unitType == UNIT_WALL || unitType == UNIT_TANK ||
             unitType == UNIT_TURRET || unitType == UNIT_BLAST || unitType == UNIT_BOSS_TANK ||
             unitType == UNIT_BOSS_TURRET || unitType == UNIT_FREEZE_TURRET ||
             unitType == UNIT_MIND_TURRET;
    case TARGET_AIR:
      return unitType == UNIT_AIR || unitType == UNIT_BOSS_AIR;
    default:
      return true;
  }
}

bool CUnitMgr::isAirUnit(int unitType) { return unitType == UNIT_AIR || unitType == UNIT_BOSS_AIR; }

bool CUnitMgr::registerEntity(CEntity* e) {
  if (e == nullptr) return false;
  const int id = e->getEntityID();
  if (m_entities.count(id) != 0) {
    engine::log("CUnitMgr: entity id %d already registered, kind %d refused", id, e->getNameID());
    return false;
  }
  m_entities[id] = e;
  m_kinds[e->getNameID()].push_back(id);
  if (e->getType() == UNIT_WALL) return true;  // on neither side, in neither count
  ++m_nSidesVersion;
  if (IsEnemy(e->getCamp(), IPublicData::m_nUID)) {
    ++m_nEnemyCount;
    m_enemySide[id] = e;
    e->setMoveSide(0);
  } else {
    ++m_nPlayerCount;
    m_playerSide[id] = e;
    e->setMoveSide(1);
  }
  return true;
}

void CUnitMgr::leaveSide(int id) {
  // An id is on at most one side and leaves it once, so a death followed by
  // a removal lowers the count once.
  ++m_nSidesVersion;
  if (m_enemySide.erase(id) != 0) --m_nEnemyCount;
  if (m_playerSide.erase(id) != 0) --m_nPlayerCount;
}

CEntity* CUnitMgr::getEntityByID(int id) const {
  auto it = m_entities.find(id);
  return it != m_entities.end() ? it->second : nullptr;
}

std::vector<CEntity*> CUnitMgr::getEntityByNameID(int nameId) const {
  std::vector<CEntity*> out;
  auto kind = m_kinds.find(nameId);
  if (kind == m_kinds.end()) return out;
  for (int id : kind->second) {
    if (CEntity* e = getEntityByID(id)) out.push_back(e);
  }
  return out;
}

CEntity* CUnitMgr::getEntityByTile(const Vec2& tile) const {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return nullptr;
  for (const auto& [id, e] : m_entities) {
    if (!e->isDead() && map->convertMapToTileCoord(e->getPosition()) == tile) return e;
  }
  return nullptr;
}

std::vector<CEntity*> CUnitMgr::getUnitsByArea(const Vec2& center, float radius) const {
  std::vector<CEntity*> out;
  for (const auto& [id, e] : m_entities) {
    if (!e->isDead() && (e->getPosition() + e->getHitPos()).distance(center) < radius) {
      out.push_back(e);
    }
  }
  return out;
}

CEntity* CUnitMgr::getEnemyUnitByPrefer(CEntity* e, const std::set<int>& nameIds, float maxDist,
                                        float minDist) const {
  if (m_entities.empty() || nameIds.empty() || e == nullptr) return nullptr;
  float best = maxDist;
  CEntity* result = nullptr;
  for (int nameId : nameIds) {
    auto kind = m_kinds.find(nameId);
    if (kind == m_kinds.end()) continue;
    for (int id : kind->second) {
      CEntity* c = getEntityByID(id);
      if (c == nullptr || c->isDead() || c == e) continue;
      if (!IsEnemy(e->getCamp(), c->getCamp())) continue;
      const float d = e->getPosition().distance(c->getPosition());
      if (d < best && d > minDist) {
        result = c;
        best = d;
      }
    }
  }
  return result;
}

CEntity* CUnitMgr::getSelfUnitByPrefer(CEntity* e, const std::set<int>& nameIds, float maxDist,
                                       float minDist, bool hurtOnly) const {
  if (m_entities.empty() || nameIds.empty() || e == nullptr) return nullptr;
  float best = maxDist;
  CEntity* result = nullptr;
  for (int nameId : nameIds) {
    auto kind = m_kinds.find(nameId);
    if (kind == m_kinds.end()) continue;
    for (int id : kind->second) {
      CEntity* c = getEntityByID(id);
      if (c == nullptr || c->isDead() || c == e) continue;
      if (IsEnemy(e->getCamp(), c->getCamp())) continue;
      if (hurtOnly && !c->isHurt()) continue;
      const float d = e->getPosition().distance(c->getPosition());
      if (d < best && d > minDist) {
        result = c;
        best = d;
      }
    }
  }
  return result;
}

CEntity* CUnitMgr::getUnitNearest(CEntity* e, float maxDist, bool enemy, float minDist,
                                  bool hurtOnly) const {
  if (m_entities.empty() || e == nullptr) return nullptr;
  // The current camp decides, so a mind-controlled unit scans the side it now
  // fights.
  const int camp = e->getCamp();
  const bool onEnemySide = IsEnemy(camp, IPublicData::m_nUID);
  const std::map<int, CEntity*>& scan = onEnemySide == enemy ? m_playerSide : m_enemySide;
  const int which = &scan == &m_enemySide ? 0 : 1;
  const std::vector<CEntity*>& flat = flatSide(scan);
  // Read only once a candidate needs it: the scan changes nothing it reads.
  int targetType = -1;
  bool targetTypeRead = false;
  const Vec2 from = e->getPosition();
  float best = maxDist;
  CEntity* result = nullptr;
  uint32_t resultPlace = 0;
  // The nearest wins, ties to the lowest id: the flat side is in ascending
  // id, so a tie is decided by the place in it, whatever order the entities
  // are met in.
  // True when the entity at that place and position is the new best.
  auto consider = [&](uint32_t place, const Vec2& at) {
    // The distance first: it rules out most entities, and the tests below
    // only read, so the order of the tests does not change the result.
    const float d = from.distance(at);
    if (!(d > minDist)) return false;
    if (!(d < best || (d == best && result != nullptr && place < resultPlace))) return false;
    CEntity* c = flat[place];
    if (c == e) return false;
    if (c->isDead()) return false;
    const int type = c->getType();
    if (type == UNIT_WALL || type == 101) return false;
    const bool hostile = IsEnemy(camp, c->getCamp());
    if (enemy) {
      if (!hostile) return false;
      if (!targetTypeRead) {
        targetType = e->getTargetType();
        targetTypeRead = true;
      }
      if (!MatchTargetType(type, targetType)) return false;
    } else if (hostile || (type != UNIT_TANK && type != UNIT_AIR && type != UNIT_BLAST)) {
      return false;
    }
    if (hurtOnly && !c->isHurt()) return false;
    result = c;
    resultPlace = place;
    best = d;
    return true;
  };

  const SideIndex* index = usableIndex(which);
  const float fx = index != nullptr ? (from.x - index->x0) / index->cell : 0.0f;
  const float fy = index != nullptr ? (from.y - index->y0) / index->cell : 0.0f;
  if (index == nullptr || !std::isfinite(fx) || !std::isfinite(fy)) {
    for (uint32_t place = 0; place < flat.size(); ++place) {
      consider(place, flat[place]->getPosition());
    }
    return result;
  }
  // Every entity taken lies strictly between the bounds: none can be when they
  // leave no room (or one of them is not a number).
  if (!(maxDist > minDist)) return nullptr;
  // The buckets of the rectangle within `reach` of the searcher on both axes,
  // row by row from the searcher's row outwards, the rectangle shrinking with
  // the best distance. An entity whose distance d is at most best lies at
  // most reach away on each axis: d is computed in float from the rounded
  // differences, which the margin of reach covers (a relative 1e-4 and an
  // absolute 0.01 for squares too small for a float). The bounds of the
  // rectangle go through the same float steps as the build's bucket of an
  // entity, and rounding keeps order, so an entity within reach falls in a
  // bucket between the bounds' buckets. Which buckets are looked into changes
  // only the work: the winner is decided by distance and place alone.
  const float x0 = index->x0;
  const float y0 = index->y0;
  const float cell = index->cell;
  const float lastColumn = index->lastColumn;
  const float lastRow = index->lastRow;
  // A coordinate's bucket as the build computes it for an entity, clamped
  // into the grid (before the conversion: beyond the grid it may be infinite).
  auto clampTo = [](float f, float last) {
    return static_cast<int>(std::min(std::max(f, 0.0f), last));
  };
  float reach = best * 1.0001f + 0.01f;
  // Outside the side's box by more than reach on an axis: nothing within it.
  if (from.x - reach > index->x1 || from.x + reach < x0 || from.y - reach > index->y1 ||
      from.y + reach < y0) {
    return nullptr;
  }
  int xlo = 0;
  int xend = 0;  // one past the last column
  int ylo = 0;
  int yhi = 0;
  auto bound = [&] {
    reach = best * 1.0001f + 0.01f;
    xlo = clampTo((from.x - reach - x0) / cell, lastColumn);
    xend = clampTo((from.x + reach - x0) / cell, lastColumn) + 1;
    ylo = clampTo((from.y - reach - y0) / cell, lastRow);
    yhi = clampTo((from.y + reach - y0) / cell, lastRow);
  };
  bound();
  const SideIndex::Item* const items = index->items.data();
  const size_t cols = static_cast<size_t>(index->cols);
  // Buckets xlo..xend-1 of a row lie next to each other in items.
  auto scanRow = [&](int y) {
    const uint32_t* const starts = index->cellStart.data() + static_cast<size_t>(y) * cols;
    for (uint32_t k = starts[xlo], end = starts[xend]; k < end; ++k) {
      // The index's positions are the entities' own: no entity of the side
      // has moved since it was built.
      const SideIndex::Item& item = items[k];
      if (consider(item.place, Vec2(item.x, item.y))) bound();
    }
  };
  // The searcher's row, the rows above it, then those below: the nearest rows
  // first, so that the rectangle shrinks early.
  const int cy = clampTo(fy, lastRow);
  for (int y = cy; y <= yhi; ++y) scanRow(y);
  for (int y = cy - 1; y >= ylo; --y) scanRow(y);
  return result;
}

const CUnitMgr::SideIndex* CUnitMgr::checkIndex(int which) const {
  SideIndex& index = m_sideIndex[which];
  const uint64_t moves = s_sideMoves[which];
  if (index.valid && index.sidesVersion == m_nSidesVersion && index.moves == moves) return &index;
  const bool settled = index.lastMoves == moves && index.lastSidesVersion == m_nSidesVersion;
  index.lastMoves = moves;
  index.lastSidesVersion = m_nSidesVersion;
  index.valid = false;
  if (!settled) return nullptr;
  buildIndex(index, flatSide(which == 0 ? m_enemySide : m_playerSide));
  index.sidesVersion = m_nSidesVersion;
  index.moves = moves;
  return index.valid ? &index : nullptr;
}

void CUnitMgr::buildIndex(SideIndex& index, const std::vector<CEntity*>& flat) {
  // Small sides are scanned in full: a grid would not pay for itself.
  constexpr size_t kMinIndexed = 16;
  constexpr float kBucket = 32.0f;  // map points, half a tile: few entities a bucket
  constexpr int kMaxBuckets = 256;  // per axis
  index.valid = false;
  if (flat.size() < kMinIndexed) return;
  float minX = flat[0]->getPosition().x;
  float minY = flat[0]->getPosition().y;
  float maxX = minX;
  float maxY = minY;
  for (CEntity* c : flat) {
    const Vec2& p = c->getPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  const float extent = std::max(maxX - minX, maxY - minY);
  if (!std::isfinite(extent)) return;
  index.cell = std::max(kBucket, extent / static_cast<float>(kMaxBuckets - 1));
  index.x0 = minX;
  index.y0 = minY;
  index.x1 = maxX;
  index.y1 = maxY;
  index.cols = std::min(kMaxBuckets, static_cast<int>((maxX - minX) / index.cell) + 1);
  index.rows = std::min(kMaxBuckets, static_cast<int>((maxY - minY) / index.cell) + 1);
  index.lastColumn = static_cast<float>(index.cols - 1);
  index.lastRow = static_cast<float>(index.rows - 1);
  const size_t cells = static_cast<size_t>(index.cols) * static_cast<size_t>(index.rows);
  std::vector<uint32_t>& cellOf = index.cellOf;
  cellOf.resize(flat.size());
  index.cellStart.assign(cells + 1, 0);
  for (size_t i = 0; i < flat.size(); ++i) {
    const Vec2& p = flat[i]->getPosition();
    const int x = std::min(index.cols - 1, static_cast<int>((p.x - minX) / index.cell));
    const int y = std::min(index.rows - 1, static_cast<int>((p.y - minY) / index.cell));
    cellOf[i] = static_cast<uint32_t>(y * index.cols + x);
    ++index.cellStart[cellOf[i] + 1];
  }
  for (size_t k = 0; k < cells; ++k) index.cellStart[k + 1] += index.cellStart[k];
  index.items.resize(flat.size());
  std::vector<uint32_t>& fill = index.fill;
  fill.assign(index.cellStart.begin(), index.cellStart.end() - 1);
  for (size_t i = 0; i < flat.size(); ++i) {
    const Vec2& p = flat[i]->getPosition();
    index.items[fill[cellOf[i]]++] = SideIndex::Item{p.x, p.y, static_cast<uint32_t>(i)};
  }
  index.valid = true;
}

const std::vector<CEntity*>& CUnitMgr::flatSide(const std::map<int, CEntity*>& side) const {
  const int which = &side == &m_enemySide ? 0 : 1;
  std::vector<CEntity*>& flat = m_flatSides[which];
  if (m_flatVersions[which] != m_nSidesVersion) {
    flat.clear();
    for (const auto& [id, c] : side) flat.push_back(c);
    m_flatVersions[which] = m_nSidesVersion;
  }
  return flat;
}

void CUnitMgr::refreshTarget(CEntity* e) {
  // A copy: an entity's refreshTarget may change the registry.
  const std::map<int, CEntity*> entities = m_entities;
  for (const auto& [id, c] : entities) {
    if (!c->isDead()) c->refreshTarget(e);
  }
}

void CUnitMgr::unitDead(CEntity* e) {
  if (e == nullptr) return;
  if (e->getType() == UNIT_WALL) {
    // An opened tile makes the opposing side's ground units near it re-plan.
    destroyWall(e->getPosition());
    CTileMap* map = CTileMap::getTileMap();
    const Vec2 tile = map != nullptr ? map->convertMapToTileCoord(e->getPosition()) : Vec2::ZERO;
    const auto& opposite =
        IsEnemy(e->getSrcCamp(), IPublicData::m_nUID) ? m_playerSide : m_enemySide;
    for (const auto& [otherId, other] : opposite) {
      auto* unit = dynamic_cast<CCombatUnit*>(other);
      if (unit != nullptr && !unit->isDead() && unit->getType() != UNIT_AIR) {
        unit->refreshTarget(tile);
      }
    }
  } else {
    leaveSide(e->getEntityID());
  }
  LuaFunc::callEntityDead(e->getEntityID());
  e->setLocalZOrder(0);  // the body is drawn under the living
}

void CUnitMgr::removeUnit(CEntity* e) {
  if (e == nullptr) return;
  const int id = e->getEntityID();
  auto it = m_entities.find(id);
  if (it == m_entities.end()) return;
  CEntity* registered = it->second;
  // No goal may keep pointing at an entity that leaves.
  for (const auto& [otherId, c] : m_entities) {
    if (c == registered) continue;
    c->refreshTarget(registered);
    c->forgetEntity(registered);
  }
  auto kind = m_kinds.find(registered->getNameID());
  if (kind != m_kinds.end()) {
    auto pos = std::find(kind->second.begin(), kind->second.end(), id);
    if (pos != kind->second.end()) kind->second.erase(pos);
  }
  // Its tiles too: the map must not keep an occupier that has left.
  if (auto* building = dynamic_cast<CBuildingUnit*>(registered)) building->setBaseInfoVisible(false);
  registered->freeChassis(registered->getPosition());
  leaveSide(id);
  registered->runAction(engine::RemoveSelf::create());
  m_entities.erase(it);
}

void CUnitMgr::alterEntityID(int oldId, int newId) {
  auto it = m_entities.find(oldId);
  if (it == m_entities.end() || m_entities.count(newId) != 0) return;
  CEntity* e = it->second;
  m_entities.erase(it);
  e->setPropValue(CEntity::PROP_ENTITY_ID, engine::Value(newId));
  m_entities[newId] = e;
  auto kind = m_kinds.find(e->getNameID());
  if (kind != m_kinds.end()) {
    auto pos = std::find(kind->second.begin(), kind->second.end(), oldId);
    if (pos != kind->second.end()) *pos = newId;
  }
  ++m_nSidesVersion;
  for (std::map<int, CEntity*>* side : {&m_enemySide, &m_playerSide}) {
    if (side->erase(oldId) != 0) (*side)[newId] = e;
  }
}

void CUnitMgr::pauseAll(bool pause) {
  for (const auto& [id, e] : m_entities) {
    if (pause) {
      e->pauseAction(0);
    } else {
      e->pauseEnd(nullptr);
    }
  }
}

void CUnitMgr::holdField() {
  m_bFieldHeld = true;
  for (const auto& [id, e] : m_entities) {
    if (e->isPaused() || e->isDead() || e->getScheduler()->isTargetPaused(e)) continue;
    // An upgrade counts on through the hold and finishes when its time is up.
    const CEntity::GOAL* goal = e->getCurrentGoal();
    if (goal != nullptr && goal->type == CEntity::GOAL_BUILD) continue;
    e->getScheduler()->pauseTarget(e);
    m_heldIds.push_back(id);
  }
}

void CUnitMgr::releaseField() {
  m_bFieldHeld = false;
  std::vector<int> held;
  held.swap(m_heldIds);
  for (int id : held) {
    // One gone or dead since stays as it is.
    CEntity* e = getEntityByID(id);
    if (e != nullptr && !e->isDead()) e->getScheduler()->resumeTarget(e);
  }
}

void CUnitMgr::getAllUnit(int camp, std::vector<CEntity*>& out, bool dead) const {
  for (const auto& [id, e] : m_entities) {
    if (e->isDead() == dead && (camp < 0 || e->getCamp() == camp)) out.push_back(e);
  }
}

void CUnitMgr::getAllEnemyUnit(int camp, std::vector<CEntity*>& out) const {
  for (const auto& [id, e] : m_entities) {
    if (!e->isDead() && IsEnemy(camp, e->getCamp())) out.push_back(e);
  }
}

void CUnitMgr::removeAllUnit() {
  // The entities outlive the manager's lists (the screen clears the map
  // later), so their tiles and blocks go first: no occupier is left pointing
  // at an entity once nothing here can free it.
  for (const auto& [id, e] : m_entities) e->freeChassis(e->getPosition());
  if (CTileMap* map = CTileMap::getTileMap()) map->freeAllOccupy();
  m_entities.clear();
  m_recordedDeaths.clear();
  m_bFieldHeld = false;
  m_heldIds.clear();
  m_kinds.clear();
  ++m_nSidesVersion;
  m_enemySide.clear();
  m_playerSide.clear();
  m_nEnemyCount = 0;
  m_nPlayerCount = 0;
}

void CUnitMgr::doActionList(float time, float dt) {
  const std::map<int, CEntity*> entities = m_entities;
  for (const auto& [id, e] : entities) {
    if (!e->isDead()) e->doActionList(time, dt);
  }
}

int CUnitMgr::takeRecordedDeaths(float time) {
  // The due entities are picked first (a death's handling may change the
  // registry), most frames none; they die in ascending id.
  std::vector<int> due;
  while (!m_recordedDeaths.empty() && m_recordedDeaths.front().first >= time) {
    std::pop_heap(m_recordedDeaths.begin(), m_recordedDeaths.end());
    due.push_back(m_recordedDeaths.back().second);
    m_recordedDeaths.pop_back();
  }
  if (due.empty()) return 0;
  std::sort(due.begin(), due.end());
  due.erase(std::unique(due.begin(), due.end()), due.end());
  int n = 0;
  for (int id : due) {
    // An entity gone, dead already or handed other steps since (its own
    // list decides) takes nothing.
    CEntity* e = getEntityByID(id);
    if (e != nullptr && !e->isDead() && e->takeRecordedDeath(time)) ++n;
  }
  return n;
}

void CUnitMgr::scheduleRecordedDeath(float time, int entityId) {
  m_recordedDeaths.emplace_back(time, entityId);
  std::push_heap(m_recordedDeaths.begin(), m_recordedDeaths.end());
}

// ---- creation -----------------------------------------------------------------------

namespace {
constexpr int kWallNameId = 30000;
}  // namespace

CEntity* CUnitMgr::createCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  CEntity* e = nullptr;
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  switch (config != nullptr ? config->GetUnitType(nameId) : UNIT_TANK) {
    case UNIT_AIR:
      e = CAirUnit::createCombatUnit(camp, nameId, lv, point, entityId);
      break;
    case UNIT_BLAST:
      e = CBlastUnit::createCombatUnit(camp, nameId, lv, point, entityId);
      break;
    case UNIT_BOSS_AIR:
      e = BossAir::createCombatUnit(camp, nameId, lv, point, entityId);
      break;
    case UNIT_BOSS_TANK:
      e = BossTank::createCombatUnit(camp, nameId, lv, point, entityId);
      break;
    default:
      e = CCombatUnit::createCombatUnit(camp, nameId, lv, point, entityId);
      break;
  }
  if (e == nullptr) return nullptr;
  if (!registerEntity(e)) {
    e->freeChassis(e->getPosition());  // the map keeps no refused entity
    return nullptr;
  }
  if (CTileMap* map = CTileMap::getTileMap()) map->addUnit(e, 0);
  LuaFunc::callEntityCreate(nameId);
  return e;
}

CEntity* CUnitMgr::createBuildingUnit(int camp, int nameId, int lv, const Vec2& point, int entityId,
                                      bool flag) {
  CEntity* e = nullptr;
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  switch (config != nullptr ? config->GetUnitType(nameId) : UNIT_BUILDING) {
    case UNIT_TURRET:
      e = CTurrent::createBuildingUnit(camp, nameId, lv, point, entityId, flag);
      break;
    case UNIT_BOSS_TURRET:
      e = BossTurrent::createBuildingUnit(camp, nameId, lv, point, entityId, flag);
      break;
    case UNIT_FREEZE_TURRET:
      e = CFreezeTurrent::createBuildingUnit(camp, nameId, lv, point, entityId, flag);
      break;
    case UNIT_MIND_TURRET:
      e = CMindTurrent::createBuildingUnit(camp, nameId, lv, point, entityId, flag);
      break;
    default:
      e = CBuildingUnit::createBuildingUnit(camp, nameId, lv, point, entityId, flag);
      break;
  }
  if (e == nullptr) return nullptr;
  if (!registerEntity(e)) {
    e->freeChassis(e->getPosition());
    return nullptr;
  }
  if (CTileMap* map = CTileMap::getTileMap()) map->addUnit(e, 0);
  return e;
}

Boss* CUnitMgr::createBoss(int camp, int nameId, int lv, const Vec2& point,
                           const google::protobuf::RepeatedPtrField<msg::bb_skill_info>& stages) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  const bool turret = config != nullptr && config->GetUnitType(nameId) == UNIT_BOSS_TURRET;
  CEntity* e = turret ? createBuildingUnit(camp, nameId, lv, point, 0, true)
                      : createCombatUnit(camp, nameId, lv, point, 0);
  auto* boss = dynamic_cast<Boss*>(e);
  if (boss != nullptr) boss->setBossSkill(stages, e);
  return boss;
}

void CUnitMgr::createRampart(int camp, int lv, const Vec2& from, const Vec2& to) {
  if (to == Vec2::ZERO) {
    CEntity* piece = createBuildingUnit(camp, kWallNameId, lv, from, 0, true);
    createWall(camp, dynamic_cast<CBuildingUnit*>(piece));
    return;
  }
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const Vec2 a = map->convertMapToTileCoord(from);
  const Vec2 b = map->convertMapToTileCoord(to);
  const int width = static_cast<int>(map->getMapSize().width);
  const int height = static_cast<int>(map->getMapSize().height);
  auto place = [&](int x, int y) {
    // The ends come from scripts: tiles off the map get no piece.
    if (x < 0 || y < 0 || x >= width || y >= height) {
      engine::log("CUnitMgr::createRampart tile (%d,%d) is off the map", x, y);
      return;
    }
    const Vec2 point =
        map->convertTileToMapCoord(Vec2(static_cast<float>(x), static_cast<float>(y)));
    CEntity* piece = createBuildingUnit(camp, kWallNameId, lv, point, 0, true);
    createWall(camp, dynamic_cast<CBuildingUnit*>(piece));
  };
  // Clamped to the map so that a far-off end cannot make the walk long.
  auto clampTo = [](int v, int limit) { return std::max(-1, std::min(v, limit)); };
  const int ax = static_cast<int>(a.x);
  const int ay = static_cast<int>(a.y);
  const int bx = static_cast<int>(b.x);
  const int by = static_cast<int>(b.y);
  if (ax == bx) {
    const int lo = clampTo(std::min(ay, by), height);
    const int hi = clampTo(std::max(ay, by), height);
    for (int y = lo; y <= hi; ++y) place(ax, y);
  } else if (ay == by) {
    const int lo = clampTo(std::min(ax, bx), width);
    const int hi = clampTo(std::max(ax, bx), width);
    for (int x = lo; x <= hi; ++x) place(x, ay);
  }
}

void CUnitMgr::createWall(int /*camp*/, CBuildingUnit* /*wall*/) {}
void CUnitMgr::destroyWall(const Vec2& /*tile*/) {}
void CUnitMgr::upgradeWall(CBuildingUnit* /*wall*/) {}

void CUnitMgr::selectWall(CBuildingUnit* wall, std::vector<CBuildingUnit*>& out) {
  out.assign(1, wall);
  CTileMap* map = CTileMap::getTileMap();
  if (wall == nullptr || map == nullptr) return;
  const Vec2 t = map->convertMapToTileCoord(wall->getPosition());
  const int w = static_cast<int>(map->getMapSize().width);
  const int h = static_cast<int>(map->getMapSize().height);
  const int tx = static_cast<int>(t.x);
  const int ty = static_cast<int>(t.y);
  auto piece = [&](int x, int y) -> CBuildingUnit* {
    CBuildingUnit* b = getBuildingByTile(Vec2(static_cast<float>(x), static_cast<float>(y)));
    return b != nullptr && b->getType() == UNIT_WALL && b->getLv() == wall->getLv() ? b : nullptr;
  };
  for (int x = tx + 1; x < w; ++x) {
    CBuildingUnit* b = piece(x, ty);
    if (b == nullptr) break;
    out.push_back(b);
  }
  for (int x = tx - 1; x >= 0; --x) {
    CBuildingUnit* b = piece(x, ty);
    if (b == nullptr) break;
    out.insert(out.begin(), b);
  }
  if (out.size() > 1) return;
  for (int y = ty + 1; y < h; ++y) {
    CBuildingUnit* b = piece(tx, y);
    if (b == nullptr) break;
    out.push_back(b);
  }
  for (int y = ty - 1; y >= 0; --y) {
    CBuildingUnit* b = piece(tx, y);
    if (b == nullptr) break;
    out.insert(out.begin(), b);
  }
}

CBuildingUnit* CUnitMgr::buildingById(int entityId) {
  CUnitMgr* units = getUnitMgr();
  if (units == nullptr || entityId <= 0) return nullptr;
  return dynamic_cast<CBuildingUnit*>(units->getEntityByID(entityId));
}

CBuildingUnit* CUnitMgr::getBuildingByTile(const Vec2& tile) const {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return nullptr;
  return dynamic_cast<CBuildingUnit*>(map->getOccupy(tile));
}

void CUnitMgr::getAllBuilding(std::vector<CBuildingUnit*>& out) const {
  for (const auto& [id, e] : m_entities) {
    if (e->isDead()) continue;
    if (auto* building = dynamic_cast<CBuildingUnit*>(e)) out.push_back(building);
  }
}

void CUnitMgr::entityGone(CEntity* e) {
  // Called from ~CEntity: only the base's own members are read here.
  const int id = e->CEntity::getEntityID();
  auto it = m_entities.find(id);
  if (it != m_entities.end() && it->second == e) {
    auto kind = m_kinds.find(e->CEntity::getNameID());
    if (kind != m_kinds.end()) {
      auto pos = std::find(kind->second.begin(), kind->second.end(), id);
      if (pos != kind->second.end()) kind->second.erase(pos);
    }
    leaveSide(id);
    m_entities.erase(it);
  }
  for (const auto& [otherId, other] : m_entities) other->forgetEntity(e);
}

int CUnitMgr::getMaxUsableCapacityByName(int nameId) const {
  CCorpsData* corps = CCorpsData::getCorpsData();
  CBuildingData* buildings = CBuildingData::getBuildingData();
  if (corps == nullptr || buildings == nullptr) return 0;
  int best = 0;
  long long bestRoom = 0;
  for (const msg::barrack_info& barracks : IPublicData::m_produce_info.barracks()) {
    long long used = 0;
    for (const msg::produce_info& produce : barracks.produces()) {
      used += static_cast<long long>(
                  CCorpsData::getPopulation(corps->getInfo(produce.id(), produce.lv()))) *
              produce.build_num();
    }
    CEntity* entity = getEntityByID(barracks.id());
    const int level = entity != nullptr ? entity->getLv() : 1;
    const long long room = CBuildingData::getMaxTroops(buildings->getInfo(nameId, level)) - used;
    if (room > bestRoom) {
      bestRoom = room;
      best = barracks.id();
    }
  }
  return best;
}
