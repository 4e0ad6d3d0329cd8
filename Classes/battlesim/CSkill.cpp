/*
 * Runs a battle skill from the cast to its last animation. A factory makes the node and settles
 * who owns the caster, then initSkill loads the table values through initData and schedules
 * update, which drives the rest. It counts down to the hit, calls applyEffect once and starts the
 * elements that are due, handing them the units collected in that frame. An element marked as the
 * end gives its animation a callback that removes the node.
 */
#include "battlesim/CSkill.h"

#include <algorithm>
#include <new>

#include "battlesim/Boss.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/SkillBuffItem.h"
#include "battlesim/SkillCooldown.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "data/ConfigRow.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Array.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

namespace {

constexpr int kSkillZOrder = 10000;
constexpr int kMapEffectZOrder = 2000;
constexpr int kRangeSound = 33;
constexpr float kRangeGrowTime = 0.5f;
constexpr float kRangeStartScale = 0.1f;

}  // namespace

// The shared pointer owns a slot holding this, not the node itself, so it adds no reference that
// would keep the skill alive.
CSkill::CSkill() : m_self(std::make_shared<CSkill*>(this)) {}

CSkill::~CSkill() {
  for (element_info& element : m_info.elements) {
    if (element.action != nullptr) element.action->release();
  }
  if (m_pConfig != nullptr) m_pConfig->release();
  dropCaster();
}

CSkill* CSkill::createSkill(CEntity* caster, int camp, int id, int lv, const engine::Vec2& point,
                            engine::Node* parent) {
  auto* skill = new (std::nothrow) CSkill();
  if (skill == nullptr) return nullptr;
  // Autoreleased at once, so each failing return below can simply leave the node to the pool.
  skill->autorelease();
  if (parent == nullptr) {
    engine::log("CSkill::createSkill %d without a parent", id);
    return nullptr;
  }
  // Ownership is settled here, where the parent is known. initSkill then sees the same caster and
  // skips its own setCaster with a null parent, which would retain even a caster that is the
  // parent.
  skill->setCaster(caster, parent);
  if (!skill->initSkill(caster, camp, id, lv, point)) return nullptr;
  if (skill->m_nType == SKILL_RELIVE) return nullptr;
  parent->addChild(skill, kSkillZOrder);
  return skill;
}

CSkill* CSkill::trySkill(CEntity* entity, int id, int lv, int type) {
  if (entity == nullptr) return nullptr;
  auto* skill = new (std::nothrow) CSkill();
  if (skill == nullptr) return nullptr;
  skill->autorelease();
  // The entity is both caster and parent, so it is not retained. A reference here would form a
  // cycle: the entity owns the skill as a child while the skill holds the entity.
  skill->setCaster(entity, entity);
  if (!skill->initSkill(entity, id, lv, type)) return nullptr;
  entity->addChild(skill);
  return skill;
}

bool CSkill::initSkill(CEntity* caster, int camp, int id, int lv, const engine::Vec2& point) {
  if (caster != m_pCaster) setCaster(caster, nullptr);
  m_pos = point;
  m_nCamp = camp;
  if (!initData(id, lv)) return false;
  // Types 1 to 3 announce their area with a growing circle; SKILL_SHIELD (11) also works by range
  // but shows none.
  if (m_nType <= SKILL_STUN) showRange();
  if (m_nType == SKILL_RELIVE) {
    // Kept for the caster's death; nothing happens now.
    if (CEntity* owner = liveCaster()) {
      msg::boss_skill_info record;
      record.set_id(id);
      record.set_lv(lv);
      owner->setSkill(record);
    }
    dropCaster();
    return true;
  }
  scheduleUpdate();
  return true;
}

bool CSkill::initSkill(CEntity* entity, int id, int lv, int type) {
  m_pos = entity->getPosition();
  m_nCamp = entity->getCamp();
  if (!initData(id, lv)) return false;
  if (m_nType != type) return false;
  // Checked last: only a cast that really starts uses the button's charge.
  if (SkillCooldown::isSkillInCD(entity->getEntityID(), id, lv)) return false;
  SkillCooldown::startSkillCD(entity->getEntityID(), id, lv);
  scheduleUpdate();
  return true;
}

bool CSkill::initData(int id, int lv) {
  CSkillConfig* effects = CSkillConfig::getSkillConfig();
  engine::Dictionary* entry = effects != nullptr ? effects->getSkillInfo(id) : nullptr;
  if (entry == nullptr) {
    engine::log("CSkill::initData no skill effect for %d", id);
    return false;
  }
  CSkillDataXml* table = CSkillDataXml::getSkillDataXml();
  if (table == nullptr) {
    engine::log("CSkill::initData no battle skill table for %d", id);
    return false;
  }
  m_fEffect = table->getSkillEffect(id, lv);
  m_nType = table->getSkillType(id);
  m_fDuration = table->getDurationTime(id, lv);
  m_info.id = ConfigRow::intValue(entry, "id");
  m_info.name = ConfigRow::text(entry, "name");
  m_info.hittime = ConfigRow::floatValue(entry, "hittime");
  // Range, offset and move are all multiplied by unitScale(), so they stay in step; hittime, delay
  // and duration are times and are not scaled.
  m_info.range = static_cast<float>(table->getRange(id, lv)) * unitScale();
  if (m_pConfig != nullptr) m_pConfig->release();
  m_pConfig = dynamic_cast<engine::Dictionary*>(entry->objectForKey("Config"));
  // Held by the skill because applyEffect reads it only after the hit time has passed.
  if (m_pConfig != nullptr) m_pConfig->retain();

  auto* list = dynamic_cast<engine::Array*>(entry->objectForKey("Element"));
  if (list == nullptr) return true;
  for (engine::Ref* object : *list) {
    auto* row = dynamic_cast<engine::Dictionary*>(object);
    if (row == nullptr) continue;
    element_info element;
    element.type = ConfigRow::intValue(row, "type");
    element.animation = ConfigRow::intValue(row, "animation");
    element.animate = ConfigRow::intValue(row, "animate");
    element.sound = ConfigRow::intValue(row, "sound");
    element.offset =
        ShareFunction::strToPoint(ConfigRow::text(row, "offset").c_str()) * unitScale();
    element.delay = ConfigRow::floatValue(row, "delay");
    element.end = ConfigRow::flag(row, "end");
    if (element.type == 1) {
      const engine::Vec2 move =
          ShareFunction::strToPoint(ConfigRow::text(row, "move").c_str()) * unitScale();
      element.action = engine::Sequence::create(
          engine::MoveBy::create(ConfigRow::floatValue(row, "duration"), move),
          engine::RemoveSelf::create());
      // create returns an autoreleased action, which would be gone before the delay ends. Copies
      // of the struct share the bare pointer and this one reference, so it must be released
      // exactly once.
      element.action->retain();
    }
    m_info.elements.push_back(element);
  }
  return true;
}

void CSkill::setCaster(CEntity* caster, engine::Node* parent) {
  dropCaster();
  m_pCaster = caster;
  // A caster that is not the skill's parent may leave the map before the hit.
  if (caster != nullptr && caster != parent) {
    caster->retain();
    m_bCasterRetained = true;
  }
}

CEntity* CSkill::liveCaster() {
  // The parent can be read here because the caster is either retained or the node that owns this
  // skill, so the pointer does not dangle.
  if (m_pCaster != nullptr && m_pCaster->getParent() == nullptr) dropCaster();
  return m_pCaster;
}

void CSkill::dropCaster() {
  if (m_pCaster != nullptr && m_bCasterRetained) m_pCaster->release();
  m_pCaster = nullptr;
  m_bCasterRetained = false;
}

void CSkill::showRange() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const int tileWidth = static_cast<int>(map->getTileSize().width);
  engine::Node* range = ShareFunction::getFullRange("range_skill.png");
  range->setAnchorPoint(engine::Vec2(0, 0));
  range->setPosition(m_pos);
  range->setScale(kRangeStartScale);
  // A map without tile width cannot size the circle: it is not shown grown.
  const float scale =
      tileWidth > 0 ? m_info.range / (static_cast<float>(tileWidth) * 3.0f) : kRangeStartScale;
  // The picture at scale 1 stands for a range of three tile widths: range 300 with tiles 50 wide
  // gives 300 / 150 = 2, reached from 0.1 in half a second.
  range->runAction(engine::Sequence::create(engine::ScaleTo::create(kRangeGrowTime, scale),
                                            engine::RemoveSelf::create()));
  map->addUnit(range, kMapEffectZOrder);
  ShareFunction::SoundPlay(kRangeSound, false);
}

void CSkill::update(float dt) {
  retain();  // an effect may end this skill's node; it stays until the frame is done
  m_info.hittime -= dt;
  std::vector<CEntity*> affected;  // retained for this frame
  // hittime goes on falling below zero, so m_bHit is what limits the effect to one time. With
  // hittime 0.5 and frames of 0.2 it reads 0.3, 0.1, then -0.1, and the third frame hits.
  if (!m_bHit && m_info.hittime <= 0) {
    m_bHit = true;
    // Runs before the elements because the list lives for one frame: a type 2 element finds units
    // only when it comes due in the frame of the hit.
    applyEffect(affected);
    dropCaster();  // nothing after the effect needs it
  }
  // Every element counts down each frame; those due start in list order.
  for (auto it = m_info.elements.begin(); it != m_info.elements.end();) {
    it->delay -= dt;
    if (it->delay > 0) {
      ++it;
      continue;
    }
    // Copied and erased before it starts, so the list holds only steps still to come;
    // callbackAniEnd relies on that to tell whether the last one has begun.
    element_info element = *it;
    it = m_info.elements.erase(it);
    startElement(element, affected);
    if (element.action != nullptr) element.action->release();
  }
  for (CEntity* unit : affected) unit->release();
  // Nothing more will happen: idle until the parent goes or an end callback.
  if (m_bHit && m_info.elements.empty()) unscheduleUpdate();
  // Must stay the last statement, as it may free the skill.
  release();
}

std::vector<CEntity*> CSkill::ownSide() const {
  std::vector<CEntity*> out;
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->getAllUnit(m_nCamp, out, false);
  return out;
}

void CSkill::applyEffect(std::vector<CEntity*>& affected) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  // Burst, stun and shield report their units through this. Damage does not, so a type 2 element
  // finds nobody to play on after a SKILL_DAMAGE hit.
  auto affect = [&affected](CEntity* unit) {
    unit->retain();
    affected.push_back(unit);
  };
  auto inRange = [&]() {
    return mgr != nullptr ? mgr->getUnitsByArea(m_pos, m_info.range) : std::vector<CEntity*>();
  };
  CEntity* caster = liveCaster();
  switch (m_nType) {
    case SKILL_DAMAGE:
      for (CEntity* unit : inRange()) {
        if (!CUnitMgr::IsEnemy(unit->getCamp(), m_nCamp)) continue;
        // Strength 50 against defence 20 takes 30, against defence 60 the minimum of 1; the cast
        // below cuts off fractions.
        const float damage = std::max(1.0f, m_fEffect - static_cast<float>(unit->getDefense()));
        unit->delHp(static_cast<int>(damage), nullptr);
      }
      break;
    case SKILL_BURST:
      for (CEntity* unit : inRange()) {
        auto* combat = dynamic_cast<CCombatUnit*>(unit);
        if (combat == nullptr || unit->getCamp() != m_nCamp) continue;
        combat->burstUp(m_fEffect, m_fDuration, true);
        affect(unit);
      }
      break;
    case SKILL_STUN:
      for (CEntity* unit : inRange()) {
        if (unit->getType() <= 99 || !CUnitMgr::IsEnemy(m_nCamp, unit->getCamp())) continue;
        unit->pauseAction(m_fDuration);
        affect(unit);
      }
      break;
    case SKILL_WEAPON:
      if (auto* combat = dynamic_cast<CCombatUnit*>(caster)) {
        combat->setSkillWeapon(
            ConfigRow::floatValue(m_pConfig, "Fattack_multiply"), m_fEffect,
            static_cast<CEntity::TARGET_RANGE>(ConfigRow::intValue(m_pConfig, "Fdamage_type")),
            ConfigRow::floatValue(m_pConfig, "Fdamage_range"));
      }
      break;
    case SKILL_ATK_PLUS:
      if (auto* boss = dynamic_cast<Boss*>(caster)) {
        boss->setAtkPlus(static_cast<int>(m_fEffect), m_fDuration);
        SkillBuffItem::createItem(m_info.id, m_nType, m_fDuration);
      }
      break;
    case SKILL_INVINCIBLE:
      if (caster != nullptr) caster->setInvincible(true, m_fDuration);
      SkillBuffItem::createItem(m_info.id, m_nType, m_fDuration);
      break;
    case SKILL_INVINCIBLE_ALL:
      for (CEntity* unit : ownSide()) unit->setInvincible(true, m_fDuration);
      SkillBuffItem::createItem(m_info.id, m_nType, m_fDuration);
      break;
    case SKILL_KILL_SHARE: {
      std::vector<CEntity*> enemies;
      if (mgr != nullptr) mgr->getAllEnemyUnit(m_nCamp, enemies);
      const int n = static_cast<int>(enemies.size());
      const int kind = ConfigRow::intValue(m_pConfig, "Fid");
      // The share is a whole number and is compared strictly: 3 of 8 enemies give 300 / 8 = 37,
      // which passes an Fpercent of 36 but not one of 37.
      const int count = static_cast<int>(std::count_if(
          enemies.begin(), enemies.end(), [kind](CEntity* e) { return e->getNameID() == kind; }));
      // No hostile unit: no share to compare.
      if (n > 0 && count * 100 / n > ConfigRow::intValue(m_pConfig, "Fpercent")) {
        // With 8 enemies and a strength of 30, 2.4 is cut to 2. The clamp keeps the index inside
        // the list for a strength above 100 or below 0. The victims are the first in the list,
        // whatever their kind.
        const int kills =
            std::clamp(static_cast<int>(static_cast<float>(n) * m_fEffect / 100.0f), 0, n);
        for (int i = 0; i < kills; ++i) {
          enemies[i]->setInvincible(false, 0);
          enemies[i]->setDead();
        }
      }
      SkillBuffItem::createItem(m_info.id, m_nType, m_fDuration);
      break;
    }
    case SKILL_HP_PERCENT:
      for (CEntity* unit : ownSide()) {
        unit->addHp(static_cast<int>(static_cast<float>(unit->getHp()) * m_fEffect / 100.0f));
      }
      SkillBuffItem::createItem(m_info.id, m_nType, m_fDuration);
      break;
    // Reached only through trySkill: the other initSkill stores this type for later and returns
    // before it schedules update.
    case SKILL_RELIVE:
      if (auto* combat = dynamic_cast<CCombatUnit*>(caster)) combat->relive();
      break;
    case SKILL_SHIELD:
      for (CEntity* unit : inRange()) {
        if (dynamic_cast<CCombatUnit*>(unit) == nullptr || unit->getCamp() != m_nCamp) continue;
        unit->setInvincible(true, m_fDuration);
        affect(unit);
      }
      break;
    default:
      break;  // other types apply nothing; their elements still play
  }
}

engine::Node* CSkill::makeAnimation(const element_info& element) {
  CAnimation::EndCallback onEnd;
  if (element.end) {
    std::weak_ptr<CSkill*> self = m_self;
    onEnd = [self](int id, const std::string& movement) {
      // The lock also keeps the slot alive while callbackAniEnd resets m_self. With the skill
      // gone, true still lets the animation be removed.
      std::shared_ptr<CSkill*> skill = self.lock();
      return skill ? (*skill)->callbackAniEnd(id, movement) : true;
    };
  }
  if (element.animation < 1) return CAnimation::createAnimate(element.animate, {}, onEnd);
  return CAnimation::createAnimation(element.animation, engine::Vec2::ZERO, onEnd);
}

void CSkill::startElement(const element_info& element, const std::vector<CEntity*>& affected) {
  if (element.type == 0 || element.type == 1) {
    CTileMap* map = CTileMap::getTileMap();
    engine::Node* node = map != nullptr ? makeAnimation(element) : nullptr;
    if (node != nullptr) {
      node->setPosition(m_pos + element.offset);
      map->addUnit(node, kMapEffectZOrder);
      if (element.type == 1 && element.action != nullptr) node->runAction(element.action);
    }
  } else if (element.type == 2) {
    for (CEntity* unit : affected) {
      engine::Node* node = makeAnimation(element);
      if (node == nullptr) continue;
      node->setPosition(unit->getHitPos());
      node->setTag(element.animation);
      unit->addChild(node, kMapEffectZOrder);
    }
  }
  // Played once per element, however many units it covers, and even when no node could be made.
  if (element.sound > 0) ShareFunction::SoundPlay(element.sound, false);
}

void CSkill::actionEnd(engine::Node* node) {
  if (node != nullptr) node->removeFromParent();
}

bool CSkill::callbackAniEnd(int /*animationId*/, const std::string& /*movement*/) {
  const int id = m_info.id;
  // Ending while steps are still waiting discards them with the node, and the scripts are then not
  // told.
  const bool last = m_info.elements.empty();
  m_self.reset();      // later end callbacks find the skill gone
  removeFromParent();  // may free this node: no member is read below
  if (last) LuaFunc::callSkillOver(id);
  return true;
}
