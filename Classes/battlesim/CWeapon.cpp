/*
 * Turns one shot of a weapon into bullets on the tile map and a fire animation on the shooter,
 * driven by table records looked up by weapon id. firing walks the bullet list, sets m_nFireAni,
 * m_pShooter and m_fireOffset for fireAni, which runs at once or after a delay, and hands each
 * entry it has read to a new CBullet. Parsed records are remembered by pointer, so repeated shots
 * do not parse the same strings again. The animation shows only while the weapon is a child of the
 * shooter that fired.
 */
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

CWeapon::~CWeapon() {
  if (m_fireStatus.record != nullptr) m_fireStatus.record->release();
}

// The record must not be null; both callers test it first. It is retained as long as its values
// are kept, so no other record can take over its address and the pointer comparison stays
// reliable.
const CWeapon::FireStatus& CWeapon::fireStatusOf(engine::Dictionary* record) {
  if (record != m_fireStatus.record) {
    record->retain();
    if (m_fireStatus.record != nullptr) m_fireStatus.record->release();
    m_fireStatus.record = record;
    m_fireStatus.pos = intOf(record, "pos");
    m_fireStatus.animation = intOf(record, "animation");
    m_fireStatus.delay = floatOf(record, "delay");
    m_fireStatus.sound = intOf(record, "sound");
  }
  return m_fireStatus;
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
  const std::vector<engine::Ref*>& objects = bullets->data();
  // Slots keep what earlier firings read. New slots start null, which makes the test below read
  // them.
  m_entries.resize(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    auto* entry = dynamic_cast<engine::Dictionary*>(objects[i]);
    if (entry == nullptr) {
      m_entries[i] = nullptr;
      continue;
    }
    if (m_entries[i] == nullptr || m_entries[i]->entry != entry)
      m_entries[i] = BulletEntry::read(entry);
    // This local share keeps the entry alive for the whole pass, even if the slot is replaced
    // meanwhile.
    const std::shared_ptr<const BulletEntry> values = m_entries[i];
    if (fireStatus != nullptr) {
      const FireStatus& fire = fireStatusOf(fireStatus);
      if (config->getWeaponPos(fire.pos, dir, offset)) {
        m_nFireAni = fire.animation;
        m_pShooter = src;
        m_fireOffset = offset;
        // With a delay, each entry replaces the pending timer, so a weapon with three entries
        // shows one animation. Without a delay, fireAni runs once per entry and shows three.
        if (fire.delay > 0) {
          unschedule(kFireAniKey);  // a new arming replaces the pending one
          scheduleOnce([this](float dt) { fireAni(dt); }, fire.delay, kFireAniKey);
        } else {
          fireAni(0);
        }
      }
    }
    // When this lookup finds nothing, the bullet starts from the offset found for the fire status
    // or for a previous entry.
    config->getWeaponPos(values->pos, dir, offset);
    info.startPos = src->getPosition() + offset;
    CBullet* bullet = CBullet::createWithEntry(m_nWeaponID, info, values, index);
    // Only real entries advance the index: in a list of entry, other object, entry, the bullets
    // get 0 and 1 while their slots in m_entries are 0 and 2.
    ++index;
    if (bullet != nullptr) {
      if (CTileMap* map = CTileMap::getTileMap()) map->addUnit(bullet, 2000);
    }
  }
}

void CWeapon::fireAni(float /*ignored*/) {
  // A delayed call may come after the weapon has left its shooter, so the pointer is compared with
  // the parent before it is used.
  if (m_nFireAni < 1 || m_pShooter == nullptr || m_pShooter != getParent()) return;
  CAnimation* animation = CAnimation::createAnimation(m_nFireAni, m_fireOffset, nullptr);
  if (animation == nullptr) return;
  animation->setPosition(m_fireOffset);
  WeaponOwner* owner = CBullet::weaponOwnerOf(m_pShooter);
  animation->setRotation(owner != nullptr ? -owner->getWeaponDir() : 0.0f);
  m_pShooter->addChild(animation, 2000);
}

int CWeapon::getSoundByStatus(int status) {
  CWeaponConfig* config = CWeaponConfig::getWeaponConfig();
  if (config == nullptr) return 0;
  engine::Dictionary* record = config->getWeaponStatus(m_nWeaponID, status);
  // Every shot asks for the fire sound: the fire status is read once.
  if (status == STATUS_WEAPON_FIRE && record != nullptr) return fireStatusOf(record).sound;
  return intOf(record, "sound");
}
