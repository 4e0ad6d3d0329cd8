#include "battlesim/CWeapon.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battlesim/CBullet.h"
#include "battlesim/CTileMap.h"
#include "battlesim/WeaponOwner.h"
#include "data/CWeaponConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "widgets/CAnimation.h"
#include "widgets/Saturate.h"

using engine::Vec2;

namespace {
constexpr const char* kFireAniKey = "CWeapon::fireAni";

int intOf(engine::Dictionary* record, const char* key) {
  engine::String* s = record != nullptr ? record->valueForKey(key) : nullptr;
  return s != nullptr ? s->intValue() : 0;
}
float floatOf(engine::Dictionary* record, const char* key) {
  engine::String* s = record != nullptr ? record->valueForKey(key) : nullptr;
  return s != nullptr ? s->floatValue() : 0.0f;
}

// Truncation toward zero that stays defined for values outside the int
// range (attack multipliers come from data).
int truncDamage(float damage) {
  // Its magnitude must fit an int: a heal negates it.
  return std::max(INT_MIN + 1, saturate::truncToInt(damage));
}
}  // namespace

CWeapon* CWeapon::createWeapon(int weaponId) {
  auto* weapon = new CWeapon();
  if (!weapon->initWithID(weaponId)) {
    delete weapon;
    return nullptr;
  }
  weapon->autorelease();
  return weapon;
}

bool CWeapon::initWithID(int weaponId) {
  if (!engine::Node::init()) return false;
  m_nWeaponID = weaponId;
  return true;
}

void CWeapon::firing(int effect, CEntity* src, int dir, CEntity* target,
                     CEntity::TARGET_RANGE range, float damage, float radius) {
  if (src == nullptr || target == nullptr) return;
  bullet_info info;
  info.range = range;
  info.src = src;
  info.target = target;
  info.targetPos = target->getPosition();
  info.damage = truncDamage(damage);
  info.radius = radius;
  info.effect = effect;

  CWeaponConfig* config = CWeaponConfig::getWeaponConfig();
  if (config == nullptr) return;
  engine::Array* bullets = config->getWeaponBullet(m_nWeaponID);
  if (bullets == nullptr || bullets->count() == 0) return;
  engine::Dictionary* fireStatus = config->getWeaponStatus(m_nWeaponID, STATUS_WEAPON_FIRE);

  Vec2 offset;  // the latest muzzle offset found stays in use
  int index = 0;
  for (engine::Ref* object : bullets->data()) {
    auto* entry = dynamic_cast<engine::Dictionary*>(object);
    if (entry == nullptr) continue;
    if (fireStatus != nullptr && config->getWeaponPos(intOf(fireStatus, "pos"), dir, offset)) {
      m_nFireAni = intOf(fireStatus, "animation");
      m_pShooter = src;
      m_fireOffset = offset;
      const float delay = floatOf(fireStatus, "delay");
      if (delay > 0) {
        unschedule(kFireAniKey);  // a new arming replaces the pending one
        scheduleOnce([this](float dt) { fireAni(dt); }, delay, kFireAniKey);
      } else {
        fireAni(0);
      }
    }
    config->getWeaponPos(intOf(entry, "pos"), dir, offset);
    info.startPos = src->getPosition() + offset;
    CBullet* bullet = CBullet::createWithID(m_nWeaponID, info, entry, index);
    ++index;
    if (bullet != nullptr) {
      if (CTileMap* map = CTileMap::getTileMap()) map->addUnit(bullet, 2000);
    }
  }
}

void CWeapon::fireAni(float /*ignored*/) {
  if (m_nFireAni < 1 || m_pShooter == nullptr || m_pShooter != getParent()) return;
  CAnimation* animation = CAnimation::createAnimation(m_nFireAni, m_fireOffset, nullptr);
  if (animation == nullptr) return;
  animation->setPosition(m_fireOffset);
  auto* owner = dynamic_cast<WeaponOwner*>(m_pShooter);
  animation->setRotation(owner != nullptr ? -owner->getWeaponDir() : 0.0f);
  m_pShooter->addChild(animation, 2000);
}

int CWeapon::getSoundByStatus(int status) {
  CWeaponConfig* config = CWeaponConfig::getWeaponConfig();
  if (config == nullptr) return 0;
  return intOf(config->getWeaponStatus(m_nWeaponID, status), "sound");
}
