/*
 * Turns the damage and hits a boss takes into anger, and anger into skills and levels. delHp feeds
 * the meter; whenever it fills, dispatchSkill draws a skill from the current stage and upgradeData
 * then raises the level and recomputes the attack through initData. setBossSkill has to supply the
 * stages and the entity first, since without an entity nothing is cast and no level or attack is
 * written.
 */
#include "battlesim/Boss.h"

#include <climits>
#include <cmath>

#include "battlesim/CBattleRandom.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "widgets/ShareFunction.h"

using engine::Value;

namespace {

constexpr int kDamagePerPoint = 200;
constexpr int kHitsPerPoint = 50;
constexpr int kMeterFull = 50;
constexpr int kDamageSkill = 3;  // general skill raising the damage counted on a boss

}  // namespace

// The damage total is held only in encrypted form, so even the starting zero goes through the
// encryptor and reads go through getDamage.
Boss::Boss() : m_pEncrpt(std::make_unique<IntEncrpt>()) { m_nDamage = m_pEncrpt->encryptValue(0); }

Boss::~Boss() = default;

int Boss::getDamage() const { return m_pEncrpt->decrypt(m_nDamage); }

int Boss::getNameID() const { return m_pEntity != nullptr ? m_pEntity->getNameID() : 0; }

void Boss::setBossSkill(const Stages& stages, CEntity* entity) {
  m_skillStages = stages;
  m_pEntity = entity;
  initData();
}

// With base 100, plus 10, level 5 and a bonus of 20 percent, the attack is (100 + 50) * 1.2 = 180.
// A stage index past the list gives 0.
void Boss::initData() {
  if (m_pEntity == nullptr) return;
  int atk = 0;
  if (m_nStageIndex < m_skillStages.size()) {
    const msg::bb_skill_info& stage = m_skillStages.Get(m_nStageIndex);
    const long long sum = static_cast<long long>(stage.base_attack()) +
                          static_cast<long long>(stage.plus_attack()) * m_pEntity->getLv();
    atk = ShareFunction::clampToInt(static_cast<double>(
        static_cast<float>(sum) * (static_cast<float>(m_nAtkPlus) / 100.0f + 1.0f)));
  }
  m_pEntity->setPropValue(CEntity::PROP_GROUND_ATK, Value(atk));
  m_pEntity->setPropValue(CEntity::PROP_AIR_ATK, Value(atk));
}

void Boss::setHP(int hp) {
  if (m_pEntity != nullptr) m_pEntity->setCurrentHp(hp);
}

void Boss::delHp(int damage) {
  const int old = getDamage();
  int gain = 0;
  int p1 = 0;
  int p2 = 0;
  int p3 = 0;
  if (GeneralSkillImpl::getGSkillImpl()->getSkillParam(IPublicData::m_nUID, kDamageSkill, p1, p2,
                                                       p3)) {
    damage = ShareFunction::clampToInt(
        static_cast<double>(damage) * (1.0 + static_cast<double>(static_cast<float>(p1) / 100.0f)));
  }
  // The total stops at the largest int instead of wrapping round.
  const int total =
      ShareFunction::clampToInt(static_cast<double>(static_cast<long long>(old) + damage));
  // Comparing quotients before and after counts the thresholds crossed, so remainders carry over
  // between hits: going from 350 to 850 damage gives 4 - 1 = 3 points.
  gain += total / kDamagePerPoint - old / kDamagePerPoint;
  m_nDamage = m_pEncrpt->encryptValue(total);
  gain += (m_nHitCount + 1) / kHitsPerPoint - m_nHitCount / kHitsPerPoint;
  if (m_nHitCount < INT_MAX) ++m_nHitCount;
  m_nAngry += gain;
  const int casts = m_nAngry / kMeterFull;
  if (casts >= 1) {
    for (int i = 0; i < casts; ++i) {
      dispatchSkill();
      upgradeData();
    }
    // Anger beyond the last full meter is kept for the next hits.
    m_nAngry %= kMeterFull;
  }
}

void Boss::dispatchSkill() {
  if (m_nStageIndex >= m_skillStages.size()) return;
  // One roll from 0 to 99 walks the cumulative percentages: with 30 and 20, a roll of 45 leaves 15
  // and picks the second skill, while 70 picks none. An entry with an id below 1 uses up its share
  // without a cast.
  int r = CBattleRandom::rand() % 100;
  for (const msg::bb_skill_info::bb_skill& skill : m_skillStages.Get(m_nStageIndex).skills()) {
    if (r < skill.percent()) {
      if (skill.id() >= 1) castStageSkill(skill);
      return;
    }
    r -= skill.percent();
  }
}

void Boss::castStageSkill(const msg::bb_skill_info::bb_skill& skill) {
  if (m_pEntity == nullptr) return;
  CSkill::createSkill(m_pEntity, getUID(), skill.id(), skill.lv(), m_pEntity->getPosition(),
                      CTileMap::getTileMap());
}

void Boss::upgradeData() {
  if (m_pEntity == nullptr) return;
  const int level = m_pEntity->getLv();
  // The search starts at the current stage, so the boss never falls back to an earlier one;
  // without a match the stage stays.
  for (int i = m_nStageIndex; i < m_skillStages.size(); ++i) {
    const msg::bb_skill_info& stage = m_skillStages.Get(i);
    if (stage.lv_start() <= level && stage.lv_end() >= level) {
      m_nStageIndex = i;
      break;
    }
  }
  // The stage was matched against the old level, but initData computes the attack with the raised
  // one.
  m_pEntity->setPropValue(CEntity::PROP_LV, Value(level < INT_MAX ? level + 1 : level));
  initData();
}

void Boss::setAtkPlus(int percent, float seconds) {
  if (m_pEntity != nullptr) {
    // A pending end action must be stopped first, or it would clear the new bonus early. Bonuses
    // replace each other and don't add up.
    m_pEntity->stopActionByTag(kAtkPlusActionTag);
    atkPlusEnd(nullptr);
  }
  m_nAtkPlus = percent;
  initData();
  if (m_pEntity == nullptr) return;
  // The action runs on the boss's own node, so it never outlives this part.
  engine::Action* end = engine::Sequence::create(
      engine::DelayTime::create(seconds),
      engine::CallFuncN::create([this](engine::Node* node) { atkPlusEnd(node); }));
  end->setTag(kAtkPlusActionTag);
  m_pEntity->runAction(end);
}

void Boss::atkPlusEnd(engine::Node* /*node*/) {
  m_nAtkPlus = 0;
  initData();
}
