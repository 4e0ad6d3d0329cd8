/*
 * Holds the state and life cycle of a battle entity: a property store, a queue of goals, hit
 * points, tiles held on the map, status effects and timed states such as freeze or burn. init
 * fills the properties from the unit configuration, and onEnter starts the tick in which Think
 * ages the current goal and replaces it once fulfilled. Damage runs from delHp through delRealHP
 * to setDead, which ends freeze, burst and mind control before it tells the manager and frees the
 * tiles. Goals are raw pointers owned by the entity; a lock guards the queue, but not the current
 * goal. Tiles taken at one point must be given back with freeChassis and that same point.
 */
#include "battlesim/CEntity.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "battlesim/CBattleRandom.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/EntityAction.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/SkillCooldown.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/CAnimation.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

using engine::Size;
using engine::Value;
using engine::Vec2;

// One callback shared by all entities; it may be null, so setDead tests it before the call.
EntityPropCallback* CEntity::m_pCallBack = nullptr;

namespace {

// Last local id handed out. init raises it before use, so the first id after clearEntityID is 1.
int g_nEntityID = 0;

// A bar wider than this comes from a broken table row.
constexpr int kMaxBloodCells = 100;
constexpr float kBloodBarHideDelay = 2.0f;
constexpr int kSelectSoundKind = 10;
constexpr int kHealEffect = 561;
constexpr int kStillDeathEffect = 524;
const engine::Color3B kOwnSideColour(220, 20, 60);
constexpr int kStandSound = 120;
constexpr int kPauseActionTag = 669;
constexpr int kPauseEffectTag = 548;
// Seconds for a pause without an end time: more than 27 hours, so in practice pauseEnd is what
// ends it.
constexpr float kOpenPause = 99999;

// e / (e + 100) for a general's extra percentage e, in float as the tables'
// arithmetic is. Below -100 the share would turn positive again (-150 gives
// x4), so an extra stops at -100, where the division by zero means no bonus.
float bonusShare(int extra) {
  // Bonuses flatten out as they grow: an extra of 100 gives 100 / 200 = 0.5, and 300 gives 300 /
  // 400 = 0.75. Callers add the share to 1 for speed and attack, and subtract it from 1 for damage
  // taken.
  if (extra <= -100) return 0.0f;
  return static_cast<float>(extra) / (static_cast<float>(extra) + 100.0f);
}

// (p + 100) / 100 for a whole percentage p.
float percentFactor(int percent) { return (static_cast<float>(percent) + 100.0f) / 100.0f; }

using saturate::truncToInt;

}  // namespace

void CEntity::clearEntityID() { g_nEntityID = 0; }

CEntity::CEntity() = default;

CEntity::~CEntity() {
  // Nothing may keep this entity once it is gone: the current manager forgets
  // it and clears every goal of the others that points at it.
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->entityGone(this);
  for (CUnitPart* part : m_vecParts) delete part;
  m_vecParts.clear();
  // The queue is emptied under its lock; the current goal is not part of the queue and needs its
  // own FreeGoal.
  FreeAllGoal();
  FreeGoal(&m_pCurGoal);
  if (!m_sUnitSheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sUnitSheet);
}

bool CEntity::init(int camp, int nameId, int entityId, int lv) {
  FreeGoal(&m_pCurGoal);
  // Setting the total also sets the current hit points, so an entity fresh from init has 0 of both
  // and isDead is true until real values are stored. A tick before that would pause it.
  for (int key = PROP_TOTAL_HP; key <= 7; ++key) setPropValue(key, Value(0));
  setPropValue(PROP_ENTITY_ID, Value(entityId != 0 ? entityId : ++g_nEntityID));
  setPropValue(PROP_CAMP, Value(camp));
  // Mind control overwrites PROP_CAMP, so the camp to return to is kept here for
  // mindControlRecover.
  m_nSrcCamp = camp;
  setPropValue(PROP_STATUS, Value(-1));
  // Defaults for a kind the configuration does not know; the type and description are overwritten
  // below when a record exists.
  setPropValue(PROP_UNIT_TYPE, Value(static_cast<int>(UNIT_TANK)));
  setPropValue(PROP_NAME_ID, Value(nameId));
  setPropValue(PROP_OCCUPY, Value(true));
  setPropValue(PROP_SELECTED, Value(false));
  setPropValue(PROP_DESC, Value("entity"));
  setPropValue(PROP_LV, Value(lv));
  if (CUnitConfig* config = CUnitConfig::getUnitConfig()) {
    std::string sheet;
    if (config->GetUnitFrame(nameId, sheet) && !sheet.empty()) {
      engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
      cache->addSpriteFramesWithFile(sheet);
      if (!m_sUnitSheet.empty()) cache->removeSpriteFramesFromFile(m_sUnitSheet);
      m_sUnitSheet = sheet;
    }
    if (engine::Dictionary* info = config->getUnitInfo(nameId)) {
      // A missing key reads as an empty text, which atoi turns into type 0 and initBloodBar takes
      // as "no bar".
      auto text = [info](const char* key) {
        engine::String* value = info->valueForKey(key);
        return value != nullptr ? value->getString() : std::string();
      };
      setPropValue(PROP_UNIT_TYPE, Value(std::atoi(text("type").c_str())));
      setPropValue(PROP_DESC, Value(text("desc")));
      setPropValue(PROP_BLOODBAR, Value(text("bloodbar")));
      setPropValue(PROP_HIT, Value(text("hit")));
    }
    if (engine::Array* parts = config->GetUnitParts(nameId)) {
      for (size_t i = 0; i < parts->count(); ++i) {
        auto* record = dynamic_cast<engine::Dictionary*>(parts->getObjectAtIndex(i));
        auto* part = new CUnitPart(nameId);
        // A bad record costs only its own part. The index passed on is the place in the
        // configuration, so it can differ from the place in m_vecParts once a part was skipped.
        if (record == nullptr || !part->initPart(record, this, static_cast<int>(i))) {
          delete part;
          continue;
        }
        if (camp == IPublicData::m_nUID) part->SetColor(kOwnSideColour);
        m_vecParts.push_back(part);
      }
    }
    config->GetUnitTile(nameId, m_vecChassis);
  }
  // Has to follow the configuration block, since the bar is built from PROP_BLOODBAR and sized
  // with the sprite frames loaded there.
  initBloodBar();
  return engine::Node::init();
}

const Value* CEntity::findProp(int key) const {
  // The casts turn a negative key into a huge one, so a single comparison sends it to the map
  // instead of in front of the array.
  if (static_cast<unsigned>(key) < static_cast<unsigned>(kDirectKeys)) {
    // One bit per array key tells "never set" from a stored value; a null result means the key was
    // never set.
    return (m_nDirectSet >> key) & 1u ? &m_direct[key] : nullptr;
  }
  auto it = m_props.find(key);
  return it != m_props.end() ? &it->second : nullptr;
}

Value& CEntity::propSlot(int key) {
  if (static_cast<unsigned>(key) < static_cast<unsigned>(kDirectKeys)) {
    // The key counts as set from here on, so a caller has to write to the slot it gets.
    m_nDirectSet |= 1u << key;
    return m_direct[key];
  }
  return m_props[key];
}

Value CEntity::getPropValue(int key) {
  const Value* v = findProp(key);
  if (v == nullptr) {
    // The goal type is normally not stored: unless someone set the property, it is read from the
    // current goal. getInt follows the same rule, and the two must stay in step.
    if (key == PROP_GOAL_TYPE && m_pCurGoal != nullptr) return Value(m_pCurGoal->type);
    return Value();
  }
  if (isMaskedKey(key)) return Value(m_encrypt.decrypt(v->asInt()));
  return *v;
}

// The one way into the store. Besides the slot it refreshes the plain copies that getInt reads
// without a lookup, so writing to a slot directly would leave camp, status, type or hit points
// stale.
void CEntity::setPropValue(int key, const Value& value) {
  if (!isMaskedKey(key)) {
    propSlot(key) = value;
    if (key == PROP_CAMP) m_nCamp = value.asInt();
    if (key == PROP_STATUS) m_nStatus = value.asInt();
    if (key == PROP_UNIT_TYPE) m_nUnitType = value.asInt();
    // The offset parsed from the old text is out of date; getHitPos parses again on its next call.
    if (key == PROP_HIT) m_bHitOffsetKnown = false;
    return;
  }
  const int masked = m_encrypt.encryptValue(value.asInt());
  propSlot(key) = Value(masked);
  // A new total also fills the entity up: with 40 of 100 left, setting the total to 150 gives 150
  // of 150. To keep a lower current value, set PROP_CUR_HP after the total, not before.
  if (key == PROP_TOTAL_HP) propSlot(PROP_CUR_HP) = Value(masked);
  if (key == PROP_TOTAL_HP || key == PROP_CUR_HP) {
    m_nMaskedCurHp = masked;
    m_bHasCurHp = true;
  }
}

// Fast path for values asked for many times a tick: the first four keys come from member copies
// kept by setPropValue. A key that was never set gives 0 in the general path.
int CEntity::getInt(int key) const {
  switch (key) {
    case PROP_CUR_HP:
      return m_bHasCurHp ? m_encrypt.decrypt(m_nMaskedCurHp) : 0;
    case PROP_CAMP:
      return m_nCamp;
    case PROP_STATUS:
      return m_nStatus;
    case PROP_UNIT_TYPE:
      return m_nUnitType;
    default:
      break;
  }
  const Value* v = findProp(key);
  if (v == nullptr) {
    return key == PROP_GOAL_TYPE && m_pCurGoal != nullptr ? m_pCurGoal->type : 0;
  }
  const int stored = v->asInt();
  return isMaskedKey(key) ? m_encrypt.decrypt(stored) : stored;
}

int CEntity::getCurrentHp() { return getInt(PROP_CUR_HP); }

void CEntity::setCurrentHp(int hp) { setPropValue(PROP_CUR_HP, Value(hp)); }

int CEntity::getHp() { return getInt(PROP_TOTAL_HP); }

bool CEntity::isDead() {
  // A hold goal keeps an entity with no hit points from counting as dead, so Think goes on and
  // damage and healing are still let in.
  if (m_pCurGoal != nullptr && m_pCurGoal->type == GOAL_HOLD) return false;
  return getInt(PROP_CUR_HP) < 1;
}

bool CEntity::IsVisible() { return getPropValue(PROP_VISIBLE).asBool(); }

// Widened before subtracting, so that extreme hit points cannot overflow an int.
bool CEntity::isHurt() { return static_cast<long long>(getHp()) - getCurrentHp() > 0; }

// Switches parts, effects and the stored status together. Setting the same status again does
// nothing, so a running effect is not restarted. The property is written last: until then
// getStatus still gives the old status.
void CEntity::setStatus(int status) {
  const int previous = getStatus();
  if (status == previous) return;
  for (CUnitPart* part : m_vecParts) part->SetStatus(status);
  stopEffectByStatus(previous);
  if (status == STATUS_DEAD) {
    // The death effect outlives the entity's place on the map: it keeps the
    // entity alive until the effect is gone, so deadEnd never reaches a
    // destroyed entity.
    retain();
    // The reference taken by retain belongs to the callback below. It is released when the last
    // copy of the callback goes, which is at the end of this block if no effect keeps one.
    std::shared_ptr<CEntity> keep(this, [](CEntity* e) { e->release(); });
    playEffectByStatus(
        status, [keep](int kind, const std::string& name) { return keep->deadEnd(kind, name); });
  } else {
    playEffectByStatus(status, nullptr);
  }
  setPropValue(PROP_STATUS, Value(status));
  if (status == STATUS_STAND) ShareFunction::SoundPlay(kStandSound, false);
}

int CEntity::getStatus() { return getInt(PROP_STATUS); }

bool CEntity::isFire() {
  const int status = getInt(PROP_STATUS);
  return status == STATUS_FIRE || status == STATUS_SKILL_FIRE;
}

float CEntity::getFireRate() {
  const Value* v = findProp(PROP_FIRE_RATE);
  return v != nullptr ? v->asFloat() : 0.0f;
}

float CEntity::getFireRadius() {
  const Value* v = findProp(PROP_FIRE_RADIUS);
  // The scale is applied on reading and the stored radius stays unscaled, so addFireRadius can
  // multiply the stored value without scaling twice.
  return (v != nullptr ? v->asFloat() : 0.0f) * unitScale();
}

void CEntity::addFireRadius(int percent) {
  const float radius = getPropValue(PROP_FIRE_RADIUS).asFloat();
  if (radius > 0) {
    // Changes the stored value for good, so calls compound: 10 percent twice gives a factor of
    // 1.21.
    setPropValue(PROP_FIRE_RADIUS, Value(radius * percentFactor(percent)));
  }
}

int CEntity::getNameID() { return getInt(PROP_NAME_ID); }
int CEntity::getCamp() { return getInt(PROP_CAMP); }
int CEntity::getEntityID() { return getInt(PROP_ENTITY_ID); }
int CEntity::getLv() { return getInt(PROP_LV); }
int CEntity::getType() { return getInt(PROP_UNIT_TYPE); }
int CEntity::getDefense() { return getInt(PROP_DEFENSE); }

float CEntity::getSpeed() {
  const Value* v = findProp(PROP_MOVE_SPEED);
  return (v != nullptr ? v->asFloat() : 0.0f) * (1.0f + bonusShare(m_nExtSpd)) * unitScale();
}

int CEntity::getATK(CEntity* target) {
  // Without a target the ground attack is used, as a tank is not an air type.
  const int type = target != nullptr ? target->getType() : UNIT_TANK;
  const int base =
      getInt(type == UNIT_AIR || type == UNIT_BOSS_AIR ? PROP_AIR_ATK : PROP_GROUND_ATK);
  // With a base of 200 and an extra of 100 the result is 200 * 1.5 = 300. The extra is applied on
  // each call and never written back, unlike addATK.
  return truncToInt(static_cast<float>(base) * (1.0f + bonusShare(m_nExtAtk)));
}

// Raises the stored attack values themselves and drops the fraction: 15 with 10 percent becomes
// 16. A value of 0 stays 0, which matters because getTargetType reads 0 as "cannot hit that kind".
void CEntity::addATK(int percent) {
  const float factor = percentFactor(percent);
  const int air = getInt(PROP_AIR_ATK);
  if (air > 0) setPropValue(PROP_AIR_ATK, Value(truncToInt(static_cast<float>(air) * factor)));
  const int ground = getInt(PROP_GROUND_ATK);
  if (ground >= 1) {
    setPropValue(PROP_GROUND_ATK, Value(truncToInt(static_cast<float>(ground) * factor)));
  }
}

int CEntity::getTargetType() {
  // An entity with neither attack also reports TARGET_GROUND, since the air value is tested first.
  if (getInt(PROP_AIR_ATK) == 0) return TARGET_GROUND;
  return getInt(PROP_GROUND_ATK) != 0 ? TARGET_ALL : TARGET_AIR;
}

void CEntity::addTotalHp(int percent) {
  const int total = getHp();
  if (total >= 1) {
    // Writing the total refills the current hit points as well, so a hurt entity comes out at full
    // health.
    setPropValue(PROP_TOTAL_HP,
                 Value(truncToInt(static_cast<float>(total) * percentFactor(percent))));
  }
}

Size CEntity::getUnitSize() {
  if (m_vecFootprint.size() >= 2) {
    // The first footprint point gives half the width, the second half the height. With x = -30 and
    // y = 20 in these places the size is 60 by 40.
    return Size(std::fabs(2 * m_vecFootprint[0].x), std::fabs(2 * m_vecFootprint[1].y));
  }
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return Size(0, 0);
  const Size tile = map->getTileSize();
  // Without a footprint the unit counts as half a tile each way, cut to whole units.
  return Size(static_cast<float>(static_cast<int>(tile.width / 2)),
              static_cast<float>(static_cast<int>(tile.height / 2)));
}

Vec2 CEntity::getHitPos() {
  // Bullets, turns and effects ask on every shot: the text is parsed once.
  if (!m_bHitOffsetKnown) {
    const std::string hit = getPropValue(PROP_HIT).asString();
    m_hitOffset = ShareFunction::strToPoint(hit.c_str());
    m_bHitOffsetKnown = true;
  }
  return m_hitOffset * unitScale();
}

void CEntity::delHp(int damage, CEntity* attacker) {
  // An extra defence of 100 halves the damage: 80 * (1 - 0.5) = 40.
  int d = truncToInt(static_cast<float>(damage) * (1.0f - bonusShare(m_nExtDef)));
  d = std::max(1, d);  // every hit costs at least 1
  delRealHP(d);
  // Counts blows that come from an entity, even when delRealHP ignores them because the target is
  // dead or invincible. Burn damage passes null and is not counted.
  if (attacker != nullptr) ++m_nHitTimes;
}

// Takes hit points without regard to defence and starts the death when none are left. Dead and
// invincible entities lose nothing.
void CEntity::delRealHP(int amount) {
  if (isDead() || m_bInvincible) return;
  int hp = saturate::add(getCurrentHp(), -static_cast<long long>(amount));
  // An entity marked as surviving the recorded battle never drops below 1 here, so damage alone
  // cannot kill it.
  if (m_bRecordedSurvivor && hp < 1) hp = 1;
  setCurrentHp(hp);
  if (hp > 0) {
    if (m_pBloodBar != nullptr) {
      // The bar stays up until two seconds after the last hit.
      m_pBloodBar->setVisible(true);
      // Dropping the pending hide first restarts the delay, so a hide left over from an earlier
      // hit cannot cut this one short.
      unschedule(engine_schedule_selector(CEntity::delayBloodBarHide));
      scheduleOnce(engine_schedule_selector(CEntity::delayBloodBarHide), kBloodBarHideDelay);
      updateBloodBar();
    }
    return;
  }
  setDead();
}

void CEntity::addHp(int amount) {
  if (isDead() || !isHurt()) return;
  const long long missing = static_cast<long long>(getHp()) - getCurrentHp();
  // Healing stops at the total: with 900 of 1000 left, a heal of 300 adds only 100. Dead or unhurt
  // entities returned above, so they show no heal effect either.
  setCurrentHp(static_cast<int>(getCurrentHp() + std::min<long long>(amount, missing)));
  if (CAnimation* heal = CAnimation::createAnimation(kHealEffect, getHitPos())) addChild(heal, 50);
}

namespace {
int statusEffectId(int nameId, int status) {
  // 0 stands for "no effect" in each failing case: no configuration, no record for this status, or
  // a record without an id.
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  engine::Dictionary* effect = config != nullptr ? config->GetUnitEffect(nameId, status) : nullptr;
  if (effect == nullptr) return 0;
  engine::String* id = effect->valueForKey("id");
  return id != nullptr ? id->intValue() : 0;
}
}  // namespace

void CEntity::playEffectByStatus(int status, const EffectCallback& callback) {
  const int id = statusEffectId(getNameID(), status);
  if (id == 0) return;
  CTileMap* map = CTileMap::getTileMap();
  // The death effect is added to the map, not to the entity, so it needs the hit point in map
  // coordinates.
  const Vec2 hitPoint = getPosition() + getHitPos();
  // This effect is a plain sprite that takes no callback, so deadEnd is not called for it.
  if (status == STATUS_DEAD && id == kStillDeathEffect) {
    engine::Sprite* still = CAnimation::createAnimate(id, Vec2::ZERO);
    if (still == nullptr || map == nullptr) return;
    still->setPosition(still->getPosition() + hitPoint);
    map->addUnit(still, 2000);
    return;
  }
  CAnimation* effect = CAnimation::createAnimation(id, Vec2::ZERO, callback);
  if (effect == nullptr) return;
  // The tag lets stopEffectByStatus find the effect among the children. A death effect hangs on
  // the map, so that search does not reach it.
  effect->setTag(id);
  if (status != STATUS_DEAD) {
    addChild(effect, 50);
  } else if (map != nullptr) {
    effect->setPosition(effect->getPosition() + hitPoint);
    map->addUnit(effect, 2000);
  }
}

void CEntity::stopEffectByStatus(int status) {
  const int id = statusEffectId(getNameID(), status);
  if (id == 0) return;
  engine::Node* effect = getChildByTag(id);
  if (effect == nullptr) return;
  effect->setVisible(false);
  // Old actions are stopped before the removal is started; the other way round the removal would
  // be stopped too.
  effect->stopAllActions();
  effect->runAction(engine::RemoveSelf::create());
}

// Runs once per life: m_bDied blocks a second call until relive clears it, so damage, a recorded
// death and delayDead may all ask for the same death.
void CEntity::setDead() {
  if (m_bDied) return;
  m_bDied = true;
  // Comes before the states are ended: with 0 hit points mindControlRecover gives back the camp
  // but does not send the entity to idle, unless a hold goal is current.
  if (getCurrentHp() > 0) setCurrentHp(0);
  if (m_pBloodBar != nullptr) m_pBloodBar->setVisible(false);
  burstEnd(nullptr);
  pauseEnd(nullptr);
  freezeEnd(nullptr);
  // The original camp is back before the manager and the callback below hear of the death, so both
  // see the entity on its own side.
  mindControlRecover(nullptr);
  setStatus(STATUS_DEAD);
  // A death skill that fires keeps the entity registered and alive for the
  // unit manager: the skill may bring it back.
  const bool skillFired =
      m_pDeathSkill != nullptr &&
      CSkill::trySkill(this, m_pDeathSkill->id(), m_pDeathSkill->lv(), SKILL_RELIVE) != nullptr;
  // With a fired skill the entity keeps its tiles, its place in the manager and its update
  // schedule, ready for relive. Otherwise the skill is disabled first and the entity leaves the
  // battle.
  if (!skillFired) {
    if (m_pDeathSkill != nullptr) {
      SkillCooldown::disableItem(getEntityID(), m_pDeathSkill->id(), m_pDeathSkill->lv());
    }
    if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->unitDead(this);
    unscheduleUpdate();
    if (m_pCallBack != nullptr) m_pCallBack->deadCallback(this);
    freeChassis(getPosition());
  }
  playKindSound(STATUS_DEAD);
}

void CEntity::playKindSound(int kind) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  if (config == nullptr) return;
  const int id = config->GetUnitSoundByName(getNameID(), kind);
  if (id != 0) ShareFunction::SoundPlay(id, false);
}

void CEntity::initBloodBar() {
  const std::string barText = getPropValue(PROP_BLOODBAR).asString();
  // An existing bar is kept, so a second init does not stack another one. No bar at all is a
  // normal state, which is why users of m_pBloodBar test for null.
  if (barText.empty() || m_pBloodBar != nullptr) return;
  int cells = 0;
  int height = 0;
  // The text is "cells,height". Anything that does not give two numbers, or a cell count outside 1
  // to 100, is logged and leaves the entity without a bar.
  if (std::sscanf(barText.c_str(), "%d,%d", &cells, &height) != 2 || cells < 1 ||
      cells > kMaxBloodCells) {
    engine::log("CEntity::initBloodBar bad bloodbar \"%s\" for %d", barText.c_str(), getNameID());
    return;
  }
  const float barHeight = static_cast<float>(height) * unitScale();
  engine::SpriteFrame* cell =
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("smjdt_bg.png");
  const Size cellSize = cell != nullptr ? cell->getOriginalSize() : Size(0, 0);
  // The width here is the number of cells, not a length. burstUp uses the height to place its
  // effect above the bar.
  m_bloodBarSize = Size(static_cast<float>(cells), barHeight);
  m_pBloodBar = engine::Node::create();
  m_pBloodBar->setAnchorPoint(Vec2(0, 0.5f));
  m_pBloodBar->setContentSize(Size(cells * cellSize.width, cellSize.height));
  // Whole-number division: 5 cells start 2 cell widths left of the entity's origin, 4 cells also
  // 2.
  m_pBloodBar->setPosition(Vec2(-static_cast<float>(cells / 2) * cellSize.width, barHeight));
  for (int i = 0; i < cells; ++i) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("smjdt_bg.png");
    if (sprite == nullptr) sprite = engine::Sprite::create();
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(i * cellSize.width, 0));
    m_pBloodBar->addChild(sprite);
  }
  m_pBloodBar->setVisible(false);
  addChild(m_pBloodBar, 1000);
}

void CEntity::updateBloodBar() {
  if (m_pBloodBar == nullptr) return;
  const int total = getHp();
  const double ratio = total > 0 ? std::max(getCurrentHp(), 0) / static_cast<double>(total) : 0;
  const auto& cells = m_pBloodBar->getChildrenView();
  // Rounded up, so that a living entity shows at least one filled cell. With 10 cells and 41 of
  // 100 hit points, 4.1 becomes 5 cells, and the ratio 0.41 picks yellow.
  const int filled = static_cast<int>(std::ceil(ratio * static_cast<double>(cells.size())));
  const char* frame =
      ratio > 0.7 ? "smjdt_green.png" : (ratio > 0.4 ? "smjdt_yellow.png" : "smjdt_red.png");
  for (size_t i = 0; i < cells.size(); ++i) {
    auto* sprite = dynamic_cast<engine::Sprite*>(cells[i]);
    if (sprite != nullptr) {
      sprite->setSpriteFrame(static_cast<int>(i) < filled ? frame : "smjdt_bg.png");
    }
  }
}

void CEntity::delayBloodBarHide(float /*dt*/) {
  if (m_pBloodBar != nullptr) m_pBloodBar->setVisible(false);
}

void CEntity::setPosition(const Vec2& point) {
  const bool moved = !(point == getPosition());
  engine::Node::setPosition(point);
  // Only a real change of place is reported, and only for an entity with a side; a negative
  // m_nMoveSide means none.
  if (moved && m_nMoveSide >= 0) CUnitMgr::noteMove(m_nMoveSide);
}

Vec2 CEntity::tileUnder(const Vec2& point, TileMemo& memo) const {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return Vec2::ZERO;
  // The tile follows from the point and the map alone; equal points (+0 and
  // -0 among them) give equal tiles.
  const uint64_t generation = CTileMap::getGeneration();
  // The generation guards against a tile remembered from another map. Callers pass a memo of their
  // own for each kind of question, so that two alternating points do not push each other out.
  if (memo.generation != generation || !(memo.point == point)) {
    memo.point = point;
    memo.tile = map->convertMapToTileCoord(point);
    memo.generation = generation;
  }
  return memo.tile;
}

void CEntity::setPosition(const Vec2& point, bool occupy) {
  // The position has to be set first, because occupyChassis reads it back. Tiles held at the
  // former place are not freed here; that takes a freeChassis with the old point.
  CEntity::setPosition(point);
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const bool flying = getType() == UNIT_AIR;
  const Vec2 tile = tileUnder(point, m_positionTile);
  if (occupy && !flying) {
    occupyChassis();
    // Every shot places its unit again: the line is made in place, not
    // through the printf-style formatter.
    char line[128];
    char* at = line;
    auto text = [&at, &line](std::string_view part) {
      const size_t room = static_cast<size_t>(line + sizeof line - at);
      at = std::copy_n(part.begin(), std::min(part.size(), room), at);
    };
    auto number = [&at, &line](int value) {
      at = std::to_chars(at, line + sizeof line, value).ptr;
    };
    text("occupyChassis(x:");
    number(static_cast<int>(tile.x));
    text(", y:");
    number(static_cast<int>(tile.y));
    text(") (x:");
    number(TileGrid::tileInt(point.x));
    text(",y:");
    number(TileGrid::tileInt(point.y));
    text("),loaz:");
    // This is the order from before the move; the new one is set after the line is logged.
    number(getLocalZOrder());
    engine::logLine(std::string_view(line, static_cast<size_t>(at - line)));
  }
  // Flying units are drawn 100 above the order of their tile, and they neither take tiles nor
  // write the log line.
  setLocalZOrder(TileGrid::orderOfTile(tile) + (flying ? 100 : 0));
}

void CEntity::occupyChassis() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || !getPropValue(PROP_OCCUPY).asBool()) return;
  const Vec2 tile = map->convertMapToTileCoord(getPosition());
  for (const Vec2& offset : m_vecChassis) {
    const Vec2 t = tile + offset;
    // Tiles outside the building area and tiles already taken are passed over, so an entity may
    // hold fewer tiles than its chassis lists.
    if (map->isBuildingArea(t) && !map->isOccupy(t, this)) map->setOccupy(t, this);
  }
  // The centre tile is blocked in any case, whatever became of the chassis tiles; freeChassis
  // undoes this for the same tile.
  map->setBlock(tile);
}

// Takes the point as a parameter because the entity may already stand elsewhere when its old tiles
// are given back.
void CEntity::freeChassis(const Vec2& point) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || !getPropValue(PROP_OCCUPY).asBool()) return;
  const Vec2 tile = map->convertMapToTileCoord(point);
  map->freeBlock(tile);
  for (const Vec2& offset : m_vecChassis) {
    const Vec2 t = tile + offset;
    // Only tiles held by this entity are freed, since occupyChassis may have left some of them to
    // others.
    if (map->isBuildingArea(t) && map->getOccupy(t) == this) map->freeOccupy(t, this);
  }
}

void CEntity::onEnter() {
  engine::Node::onEnter();
  schedule(engine_schedule_selector(CEntity::update), kTick);
}

void CEntity::update(float dt) {
  // Think opens with the test of death and returns false exactly when it
  // fails: every override first runs CEntity::Think and returns false only
  // when that does. So a false Think is the dead entity, paused as before,
  // and the test is made once a tick.
  if (!Think(dt)) pause();
}

bool CEntity::Think(float dt) {
  if (isDead()) return false;
  CountDown(dt);
  // The goal was aged just before, so its end is noticed in the same tick. Freeing it sets the
  // pointer to null, which GetNextGoal relies on; with an empty queue the entity falls back to
  // idle.
  if (IsCurrentGoalFulfilled()) {
    FreeGoal(&m_pCurGoal);
    if (!GetNextGoal()) Idel();
  }
  return true;
}

void CEntity::CountDown(float dt) {
  // Timers count upwards: a pause of 3 s starts at -3 and is over after passing 0. Only the
  // current goal ages, so an interrupted one keeps its timer while it waits in the queue.
  if (m_pCurGoal != nullptr) m_pCurGoal->timer += dt;
}

bool CEntity::GetNextGoal() {
  std::lock_guard<std::mutex> lock(m_goalLock);
  if (m_goals.empty()) return false;
  // Overwrites the pointer without freeing, so the caller must have freed the current goal before.
  m_pCurGoal = m_goals.front();
  m_goals.pop_front();
  return true;
}

void CEntity::AppendGoal(GOAL* goal) {
  std::lock_guard<std::mutex> lock(m_goalLock);
  m_goals.push_back(goal);
}

// Puts a goal in front of everything and takes ownership of it. If an attack is current and a
// pause is inserted, the pause runs first and the attack is next in the queue.
void CEntity::InsertGoal(GOAL* goal) {
  if (m_pCurGoal == nullptr) {
    m_pCurGoal = goal;
    return;
  }
  std::lock_guard<std::mutex> lock(m_goalLock);
  if (m_pCurGoal->type == GOAL_HOLD) {
    m_goals.push_front(goal);  // the hold stays current
    return;
  }
  // The interrupted goal resumes afterwards.
  m_goals.push_front(m_pCurGoal);
  m_pCurGoal = goal;
}

// Replaces the current goal and the whole queue, and owns the new goal afterwards. Without a
// current goal the new one is simply taken and the queue stays. FreeAllGoal and AppendGoal each
// take the lock, which is not recursive, so it must not be held here.
void CEntity::ChangeGoal(GOAL* goal) {
  if (m_pCurGoal == nullptr) {
    m_pCurGoal = goal;
    return;
  }
  FreeAllGoal();
  // A hold cannot be replaced: it stays current, and the new goal becomes the only one waiting
  // behind it.
  if (m_pCurGoal->type == GOAL_HOLD) {
    AppendGoal(goal);
    return;
  }
  FreeGoal(&m_pCurGoal);
  m_pCurGoal = goal;
}

void CEntity::FreeAllGoal() {
  std::lock_guard<std::mutex> lock(m_goalLock);
  for (GOAL*& goal : m_goals) FreeGoal(&goal);
  m_goals.clear();
}

void CEntity::FreeGoal(GOAL** goal) {
  if (goal == nullptr || *goal == nullptr) return;
  // Sub-goals go first, down the chain. The caller's pointer ends up null, so a second call on it
  // does nothing.
  FreeGoal(&(*goal)->subGoal);
  delete *goal;
  *goal = nullptr;
}

// The result must be handed to InsertGoal, AppendGoal or ChangeGoal, which take ownership. The
// target is held as a plain pointer; forgetEntity clears it when that entity goes.
CEntity::GOAL* CEntity::newGoal(int type, CEntity* target, const Vec2& point, int flag,
                                float timer) {
  auto* goal = new GOAL();
  goal->type = type;
  goal->target = target;
  goal->point = point;
  goal->flag = flag;
  goal->timer = timer;
  return goal;
}

void CEntity::dropGoalsAimedAt(CEntity* gone) {
  if (isDead()) return;
  GOAL* goal = getCurrentGoal();
  if (goal == nullptr) return;
  // Only the current goal is tested, but ChangeGoal then empties the queue as well. The status is
  // left as it is, unlike in Idel.
  if ((goal->type == GOAL_ATTACK || goal->type == GOAL_HEAL) && goal->target == gone) {
    ChangeGoal(newGoal(GOAL_IDLE));
  }
}

void CEntity::Idel() {
  ChangeGoal(newGoal(GOAL_IDLE));
  setStatus(STATUS_IDLE);
}

void CEntity::pauseAction(float seconds) {
  if (seconds > 0) {
    // A pause already running is ended first, along with its timer action, so a new pause replaces
    // the old one and does not add to it.
    pauseEnd(nullptr);
    stopActionByTag(kPauseActionTag);
    engine::Action* wait = engine::Sequence::create(
        engine::DelayTime::create(seconds),
        engine::CallFuncN::create([this](engine::Node* node) { pauseEnd(node); }));
    wait->setTag(kPauseActionTag);
    runAction(wait);
  } else {
    seconds = kOpenPause;
  }
  // The goal's own timer covers the same span as the action. A time of 0 or less gets no action
  // and waits for pauseEnd.
  InsertGoal(newGoal(GOAL_PAUSE, nullptr, Vec2::ZERO, 0, -seconds));
}

void CEntity::pauseEnd(engine::Node* /*node*/) {
  if (getChildByTag(kPauseEffectTag) != nullptr) removeChildByTag(kPauseEffectTag, true);
  // Leaves no current goal; the next one is fetched by Think, not here.
  if (m_pCurGoal != nullptr && m_pCurGoal->type == GOAL_PAUSE) FreeGoal(&m_pCurGoal);
}

std::vector<int> CEntity::getQueuedGoalTypes() {
  std::lock_guard<std::mutex> lock(m_goalLock);
  std::vector<int> types;
  for (const GOAL* goal : m_goals) types.push_back(goal->type);
  return types;
}

// Clears pointers to an entity that is going away, in sub-goals too. The goals themselves stay,
// now with a null target.
void CEntity::forgetEntity(const CEntity* entity) {
  auto clear = [entity](GOAL* goal) {
    for (; goal != nullptr; goal = goal->subGoal) {
      if (goal->target == entity) goal->target = nullptr;
      if (goal->guarded == entity) goal->guarded = nullptr;
    }
  };
  clear(m_pCurGoal);
  std::lock_guard<std::mutex> lock(m_goalLock);
  for (GOAL* goal : m_goals) clear(goal);
}

void CEntity::setSkill(const msg::boss_skill_info& skill) {
  m_pDeathSkill = std::make_unique<msg::boss_skill_info>(skill);
}

void CEntity::relive() {
  // Cleared first, so the entity can die again. resume undoes the pause that update applied to a
  // dead entity, and the full hit points keep the next Think from pausing it once more.
  m_bDied = false;
  resume();
  stopAllActions();
  setCurrentHp(getHp());
  Idel();
}

void CEntity::StopParticle(int tag) {
  if (getChildByTag(tag) != nullptr) removeChildByTag(tag);
}

void CEntity::setSelect(bool selected) {
  setPropValue(PROP_SELECTED, Value(selected));
  for (CUnitPart* part : m_vecParts) {
    if (selected) {
      part->StartBlink();
    } else {
      part->StopBlink();
    }
  }
  if (selected) playKindSound(kSelectSoundKind);
}

void CEntity::setDirection(int direction) {
  // Sixteen steps of 22.5 degrees: direction 5 gives 112.5, and 17 wraps round to 1, which gives
  // 22.5.
  const float angle = static_cast<float>(direction % 16) * 22.5f;
  for (CUnitPart* part : m_vecParts) part->setCurAngle(angle);
}

CUnitPart* CEntity::getPart(const std::string& name) const {
  for (CUnitPart* part : m_vecParts) {
    if (part->getPartName() == name) return part;
  }
  return nullptr;
}

// ---- timed effects -------------------------------------------------------------------

engine::Node* CEntity::addEffect(int animationId, int tag, int z) {
  // The effect's own end never removes it: the state's timed end does.
  engine::Node* effect = CAnimation::createAnimation(animationId, getHitPos(),
                                                     [](int, const std::string&) { return false; });
  if (effect == nullptr) {
    // An empty node stands in for a missing animation, so callers can run their timing on the
    // result without testing for null.
    effect = engine::Node::create();
    effect->setPosition(getHitPos());
  }
  addChild(effect, z, tag);
  return effect;
}

void CEntity::freezeUnit(float duration, float immunity) {
  // Times come in hundredths of a second. A duration of 300 and an immunity of 200 give 3 s and 2
  // s; a skill value p1 of 25 shortens the freeze to 2.25 s and leaves the immunity alone.
  float d = duration / 100.0f;
  const float i = immunity / 100.0f;
  // A shot in flight may land on an entity that died meanwhile.
  if (isFreeze() || isDead()) return;
  int p1 = 0;
  int p2 = 0;
  int p3 = 0;
  if (GeneralSkillImpl::getGSkillImpl()->getSkillParam(getCamp(), 2, p1, p2, p3)) {
    d = d * (1.0f - static_cast<float>(p1) / 100.0f);
  }
  engine::Node* effect = addEffect(TAG_FREEZE_EFFECT, TAG_FREEZE_EFFECT, 2000);
  effect->runAction(
      engine::Sequence::create(engine::DelayTime::create(d), engine::RemoveSelf::create()));
  InsertGoal(newGoal(GOAL_PAUSE, nullptr, Vec2::ZERO, 0, -d));
  // This action outlasts the pause by the immunity time. As isFreeze looks for it, the entity
  // counts as frozen until both are over, and a new freeze is refused.
  engine::Action* wait = engine::Sequence::create(
      engine::DelayTime::create(d + i), engine::CallFunc::create([this] { freezeEnd(nullptr); }));
  wait->setTag(TAG_FREEZE_ACTION);
  runAction(wait);
}

bool CEntity::isFreeze() { return getActionByTag(TAG_FREEZE_ACTION) != nullptr; }

void CEntity::freezeEnd(engine::Node* /*node*/) {
  stopActionByTag(TAG_FREEZE_ACTION);
  if (getChildByTag(TAG_FREEZE_EFFECT) != nullptr) removeChildByTag(TAG_FREEZE_EFFECT);
}

void CEntity::mindControlUnit(int camp, float duration, float /*ignored*/) {
  const float d = duration / 100.0f;
  // A dead entity would be brought back to idle by the Idel below.
  if (camp == getCamp() || isDead()) return;
  engine::Node* effect = addEffect(TAG_MIND_EFFECT, TAG_MIND_EFFECT, 2000);
  // The timer runs on the effect node, so taking the effect away early, as a death does, also
  // cancels the timed recovery.
  effect->runAction(engine::Sequence::create(
      engine::DelayTime::create(d),
      engine::CallFuncN::create([this](engine::Node* node) { mindControlRecover(node); })));
  setPropValue(PROP_CAMP, Value(camp));
  // Goals chosen for the old side are dropped; the entity picks new ones under its new camp.
  Idel();
}

void CEntity::mindControlRecover(engine::Node* node) {
  setPropValue(PROP_CAMP, Value(m_nSrcCamp));
  // The timer passes the effect node itself; other callers pass null and the effect is looked up
  // by its tag.
  if (node != nullptr) {
    node->removeFromParent();
  } else if (getChildByTag(TAG_MIND_EFFECT) != nullptr) {
    removeChildByTag(TAG_MIND_EFFECT);
  }
  if (!isDead()) {
    Idel();
    if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->refreshTarget(this);
  }
}

void CEntity::mindControlEnd(engine::Node* /*node*/) { stopActionByTag(TAG_MIND_EFFECT); }

void CEntity::burnUnit(float seconds, float damage) {
  // A burn in progress is neither extended nor made stronger by a second one.
  if (isBurn() || isDead()) return;
  m_fBurnTime = seconds;
  m_fBurnDamage = damage;
  schedule(engine_schedule_selector(CEntity::updateBurn), 1.0f);
}

bool CEntity::isBurn() { return m_fBurnTime > 0; }

void CEntity::updateBurn(float dt) {
  m_fBurnTime -= dt;
  // Goes through delHp, so defence counts and each tick costs at least 1. A burn of 3 s with
  // damage 10 ticks about three times, for 10 each without extra defence.
  delHp(truncToInt(m_fBurnDamage), nullptr);
  if (m_fBurnTime <= 0) {
    unschedule(engine_schedule_selector(CEntity::updateBurn));
    m_fBurnTime = 0;
    m_fBurnDamage = 0;
  }
}

void CEntity::burstUp(float factor, float seconds, bool effect) {
  if (isDead()) return;
  // The old timer is stopped first, or it would end the new burst too early. Bursts do not
  // multiply: the new factor replaces the old one.
  stopActionByTag(TAG_BURST_ACTION);
  burstEnd(nullptr);
  m_fSpeedUp = factor;
  if (effect) {
    engine::Node* holder = addEffect(538, TAG_BURST_EFFECT, TAG_BURST_EFFECT);
    holder->setPosition(Vec2(0, m_bloodBarSize.height + 10));
  }
  // Without a positive time the burst lasts until burstEnd is called, for example by setDead.
  if (seconds > 0) {
    engine::Action* wait =
        engine::Sequence::create(engine::DelayTime::create(seconds),
                                 engine::CallFunc::create([this] { burstEnd(nullptr); }));
    wait->setTag(TAG_BURST_ACTION);
    runAction(wait);
  }
}

void CEntity::burstEnd(engine::Node* /*node*/) {
  m_fSpeedUp = 1.0f;
  if (getChildByTag(TAG_BURST_EFFECT) != nullptr) removeChildByTag(TAG_BURST_EFFECT);
}

// Each call starts afresh: the earlier timer and state are ended before the new ones are set.
// Switching off works on a dead entity too, and a time of 0 or less leaves the state on until it
// is ended.
void CEntity::setInvincible(bool on, float seconds) {
  if (on && isDead()) return;
  stopActionByTag(TAG_INVINCIBLE_ACTION);
  invincibleEnd(nullptr);
  m_bInvincible = on;
  if (on && seconds > 0) {
    engine::Action* wait =
        engine::Sequence::create(engine::DelayTime::create(seconds),
                                 engine::CallFunc::create([this] { invincibleEnd(nullptr); }));
    wait->setTag(TAG_INVINCIBLE_ACTION);
    runAction(wait);
  }
}

void CEntity::invincibleEnd(engine::Node* /*node*/) {
  m_bInvincible = false;
  if (getChildByTag(TAG_INVINCIBLE_EFFECT) != nullptr) removeChildByTag(TAG_INVINCIBLE_EFFECT);
}

void CEntity::delayDead() {
  // If the entity dies in some other way during the delay, the later setDead finds m_bDied set and
  // does nothing.
  const float delay = static_cast<float>(CBattleRandom::rand_0_1());
  runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                     engine::CallFunc::create([this] { setDead(); })));
}

void CEntity::showTarget(int animationId) {
  // Removes an earlier marker, so that at most one is shown at a time.
  if (getChildByTag(TAG_TARGET_MARK) != nullptr) removeChildByTag(TAG_TARGET_MARK);
  // The marker is a frame animation of the animation table, not an armature.
  engine::Sprite* mark = CAnimation::createAnimate(animationId, getHitPos());
  if (mark == nullptr) return;
  addChild(mark, 2100, TAG_TARGET_MARK);
}

bool CEntity::hasDueRecordedDeath(float clock) const {
  for (const msg::entity_action& step : m_actionList) {
    // The first death step decides alone; steps before it are not looked at, and later ones are
    // never reached.
    if (step.type() == ACTION_DEAD) return ReplaySteps::isDue(step, clock);
  }
  return false;
}

void CEntity::scheduleRecordedDeath() {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return;
  for (const msg::entity_action& step : m_actionList) {
    if (step.type() == ACTION_DEAD) {
      // Only the first recorded death is registered with the manager, by its time and this
      // entity's id.
      mgr->scheduleRecordedDeath(step.time(), getEntityID());
      return;
    }
  }
}

bool CEntity::takeRecordedDeath(float clock) {
  if (!hasDueRecordedDeath(clock)) return false;
  // The search needs no bound, because the test above has shown that a death step exists.
  int at = 0;
  while (m_actionList.Get(at).type() != ACTION_DEAD) ++at;
  // Steps recorded before the death are dropped with it, even if not yet carried out: a death at
  // index 3 removes four steps.
  m_actionList.DeleteSubrange(0, at + 1);
  setDead();
  return true;
}
