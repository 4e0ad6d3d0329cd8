/*
 * Flies one shot from a shooter to its aim and applies its effect on impact. A bullet reads its
 * values from a weapon table entry, waits out its launch delay in firing, and builds its picture
 * in launchBullet. From there the type picks the path to the hit: a curve ends through its arc
 * action, a blast through the end of its animation, and the others through update on each step.
 * hitEnd settles a single impact, while hitSweep repeats as a sweeping beam turns. Both gather
 * entity ids in m_hitIDs and hand the entities to applyEffect. m_curPos is the travelling point
 * that update moves and the hits use.
 */
#include "battlesim/CBullet.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "battlesim/CBattleRandom.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/CWeapon.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "battlesim/WeaponOwner.h"
#include "data/CWeaponConfig.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Rect.h"
#include "engine/base/String.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/CAnimation.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

using engine::Size;
using engine::Vec2;

namespace {
// Bullets made in this process (or since the battle restarted the count).
int s_nBulletCount = 0;

// Node rotation is in degrees and runs against the sign of atan2's radians, so an angle of pi/2
// becomes a rotation of -90. kRotationToRad is the inverse.
constexpr float kRadToRotation = -57.29578f;
constexpr float kRotationToRad = -0.017453292f;
constexpr float kSweepRadius = 50.0f;

// Null for a missing record as well as a missing key, which lets the readers below fall back to 0
// or an empty string.
engine::String* textOf(engine::Dictionary* record, const char* key) {
  return record != nullptr ? record->valueForKey(key) : nullptr;
}
int intOf(engine::Dictionary* record, const char* key) {
  engine::String* s = textOf(record, key);
  return s != nullptr ? s->intValue() : 0;
}
float floatOf(engine::Dictionary* record, const char* key) {
  engine::String* s = textOf(record, key);
  return s != nullptr ? s->floatValue() : 0.0f;
}
std::string stringOf(engine::Dictionary* record, const char* key) {
  engine::String* s = textOf(record, key);
  return s != nullptr ? std::string(s->getCString()) : std::string();
}
// Both numbers must parse: "1.5,2" gives true, "1.5" gives false although a has been written by
// then. Callers must go by the result, not by the values.
bool parsePair(const std::string& text, float& a, float& b) {
  return std::sscanf(text.c_str(), "%f,%f", &a, &b) == 2;
}

// Gates the freeze and mind control effects. The splash skill in hitEnd is narrower and asks for
// UNIT_TURRET alone.
bool isTurret(CEntity* e) {
  const int type = e->getType();
  return type == UNIT_TURRET || type == UNIT_BOSS_TURRET || type == UNIT_FREEZE_TURRET ||
         type == UNIT_MIND_TURRET;
}
float attackCD(CEntity* e) {
  WeaponOwner* owner = CBullet::weaponOwnerOf(e);
  return owner != nullptr ? owner->getAttackCD() : 0.0f;
}
float weaponDir(CEntity* e) {
  WeaponOwner* owner = CBullet::weaponOwnerOf(e);
  return owner != nullptr ? owner->getWeaponDir() : 0.0f;
}

// Classes asked of weaponOwnerOf lately: where an object's WeaponOwner part
// sits (or that it has none) follows from its class alone.
struct OwnerOfClass {
  // Null marks a slot not filled yet; it can't match, because the address of a typeid result is
  // never null.
  const std::type_info* type = nullptr;
  bool owner = false;
  std::ptrdiff_t offset = 0;  // of the WeaponOwner part from the CEntity part
};
// Slots are refilled in turn, so a fifth class overwrites the slot that was filled first.
constexpr int kOwnerClasses = 4;
OwnerOfClass s_ownerClasses[kOwnerClasses];
int s_nextOwnerClass = 0;
// The outputs are cleared before the lookup, so a caller's variables hold no leftovers from an
// earlier skill.
bool skillParam(int camp, int skillId, int& p1, int& p2, int& p3) {
  p1 = p2 = p3 = 0;
  return GeneralSkillImpl::getGSkillImpl()->getSkillParam(camp, skillId, p1, p2, p3);
}
void showSkill(int camp, int skillId, int gid) {
  if (GeneralSkillShowImpl* show = GeneralSkillShowImpl::getGSkillShowImpl()) {
    show->addSkillShow(camp, skillId, gid);
  }
}
}  // namespace

// Copies the table texts into plain values once, so that bullets sharing the result need not parse
// them again. A null entry gives null, which initWithEntry turns into a failure.
std::shared_ptr<const BulletEntry> BulletEntry::read(engine::Dictionary* entry) {
  if (entry == nullptr) return nullptr;
  std::shared_ptr<BulletEntry> values(new BulletEntry());
  values->entry = entry;
  // The reference keeps the dictionary alive for as long as these values exist. The particle
  // pointer below is borrowed from it and takes no reference of its own; the destructor releases
  // the entry.
  entry->retain();
  values->type = intOf(entry, "type");
  values->speed = floatOf(entry, "speed");
  values->time = floatOf(entry, "time");
  values->delay = floatOf(entry, "delay");
  values->pos = intOf(entry, "pos");
  values->animation = intOf(entry, "animation");
  values->blend = intOf(entry, "blend");
  const std::string scale = stringOf(entry, "scale");
  // An empty or malformed pair leaves the flag false, and launchBullet then ignores scaleX and
  // scaleY.
  values->hasScale = !scale.empty() && parsePair(scale, values->scaleX, values->scaleY);
  const std::string size = stringOf(entry, "size");
  values->hasSize = !size.empty() && parsePair(size, values->sizeX, values->sizeY);
  values->path = stringOf(entry, "path");
  values->particle = dynamic_cast<engine::Dictionary*>(entry->objectForKey("Particle"));
  if (values->particle != nullptr) {
    values->particlePath = stringOf(values->particle, "path");
    values->particleOffset = stringOf(values->particle, "offset");
  }
  return values;
}

BulletEntry::~BulletEntry() {
  if (entry != nullptr) entry->release();
}

CBullet* CBullet::createWithID(int weaponId, bullet_info info, engine::Dictionary* entry,
                               int index) {
  return createWithEntry(weaponId, info, BulletEntry::read(entry), index);
}

CBullet* CBullet::createWithEntry(int weaponId, bullet_info info,
                                  std::shared_ptr<const BulletEntry> values, int index) {
  auto* bullet = new CBullet();
  if (!bullet->initWithEntry(weaponId, info, std::move(values), index)) {
    // Not autoreleased yet at this point, so a bullet that failed to initialise is deleted
    // directly.
    delete bullet;
    return nullptr;
  }
  // The caller gets no reference of its own: the bullet must be added to a parent or retained to
  // outlive the autorelease pool.
  bullet->autorelease();
  return bullet;
}

CBullet::~CBullet() {
  if (m_info.src != nullptr) m_info.src->release();
  if (m_info.target != nullptr) m_info.target->release();
}

void CBullet::resetBulletCount() { s_nBulletCount = 0; }

bool CBullet::initWithID(int weaponId, bullet_info info, engine::Dictionary* entry, int index) {
  return initWithEntry(weaponId, info, BulletEntry::read(entry), index);
}

bool CBullet::initWithEntry(int weaponId, bullet_info info,
                            std::shared_ptr<const BulletEntry> values, int index) {
  // Checked before anything is stored, so a refused bullet has taken no reference on shooter or
  // target.
  if (values == nullptr || info.src == nullptr || info.target == nullptr) return false;
  if (!engine::Node::init()) return false;
  m_info = info;
  // Shooter and target may leave the map while the bullet is under way. These references, released
  // in the destructor, keep both pointers valid until then.
  m_info.src->retain();
  m_info.target->retain();
  // Successive bullets turn in opposite directions once they sweep: count 0 gives 1, count 1 gives
  // -1, count 2 gives 1 again. The count restarts with resetBulletCount.
  m_nSweepDir = s_nBulletCount % 2 == 0 ? 1 : -1;
  ++s_nBulletCount;
  m_nWeaponID = weaponId;
  m_nIndex = index;
  // The parameter is empty after the move, so the lines below must read from m_entry.
  m_entry = std::move(values);
  m_nType = m_entry->type;
  m_fSpeed = m_entry->speed * unitScale();
  m_fTime = m_entry->time;
  // Staggers a salvo by index: with a delay of 0.1, index 0 launches after 0.1 s and index 2 after
  // 0.3 s.
  firing(m_entry->delay * static_cast<float>(index + 1));
  return true;
}

// With a single target the aim is asked anew each time and follows the target as it moves. With
// the other ranges it stays at the point fixed when the shot was made.
Vec2 CBullet::aimPoint() const {
  if (m_info.range == CEntity::RANGE_SINGLE) {
    return m_info.target->getPosition() + m_info.target->getHitPos();
  }
  return m_info.targetPos;
}

// The id may be gone from the manager or belong to another entity by now, so the entity found must
// be the very object that fired. Comparing is sound because m_info.src is still retained.
CEntity* CBullet::liveShooter() const {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return nullptr;
  CEntity* e = mgr->getEntityByID(m_info.src->getEntityID());
  return e == m_info.src ? e : nullptr;
}

// Picks the value of smaller magnitude, sign included. Used as absMin(step, remaining) it stops a
// step at its goal: absMin(10, 4) is 4, absMin(-3, -8) is -3.
float CBullet::absMin(float a, float b) { return std::fabs(a) > std::fabs(b) ? b : a; }

WeaponOwner* CBullet::weaponOwnerOf(CEntity* e) {
  if (e == nullptr) return nullptr;
  // Every shot asks, and a cross cast searches the class graph each time:
  // the search runs once for each class among the last few asked.
  const std::type_info* type = &typeid(*e);
  // Offsets are counted in bytes from the CEntity part, both when stored and when applied. A
  // cached negative answer returns null without a cast.
  auto* at = reinterpret_cast<char*>(e);
  for (const OwnerOfClass& known : s_ownerClasses) {
    if (known.type == type) {
      return known.owner ? reinterpret_cast<WeaponOwner*>(at + known.offset) : nullptr;
    }
  }
  auto* owner = dynamic_cast<WeaponOwner*>(e);
  OwnerOfClass& slot = s_ownerClasses[s_nextOwnerClass];
  s_nextOwnerClass = (s_nextOwnerClass + 1) % kOwnerClasses;
  slot.type = type;
  slot.owner = owner != nullptr;
  slot.offset = owner != nullptr ? reinterpret_cast<char*>(owner) - at : 0;
  return owner;
}

void CBullet::firing(float launchDelay) {
  const float turn = -weaponDir(m_info.src);
  // A beam faces its aim from the start, a drop keeps its rotation untouched, and the others take
  // over the direction of the shooter's weapon.
  if (m_nType == BULLET_BEAM) {
    const Vec2 d = aimPoint() - m_info.src->getPosition();
    setRotation(std::atan2(d.y, d.x) * kRadToRotation);
  } else if (m_nType != BULLET_DROP) {
    setRotation(turn);
  }
  setPosition(m_info.startPos);
  m_curPos = m_info.startPos;
  runAction(engine::Sequence::create(
      engine::DelayTime::create(launchDelay),
      engine::CallFuncN::create([this](engine::Node* node) { launchBullet(node); })));
}

void CBullet::launchBullet(engine::Node* /*node*/) {
  if (m_pSprite != nullptr) {
    m_pSprite->removeFromParent();
    m_pSprite = nullptr;
  }
  m_pSprite = engine::Sprite::create();
  addChild(m_pSprite);
  const BulletEntry& values = *m_entry;
  // With an animation the sprite stays without a frame, and the size comes from the table;
  // otherwise the frame's own size becomes the content size. update relies on that width for
  // stretching and for the hit test.
  if (values.animation >= 1) {
    if (values.hasScale) {
      setScaleX(values.scaleX);
      setScaleY(values.scaleY);
    }
    if (values.hasSize) setContentSize(Size(values.sizeX * unitScale(), values.sizeY));
    CAnimation* animation = CAnimation::createAnimation(
        values.animation, Vec2::ZERO,
        [this](int id, const std::string& name) { return callbackFireEnd(id, name); });
    if (animation != nullptr) addChild(animation);
  } else {
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(values.path)) {
      m_pSprite->setSpriteFrame(frame);
    }
    if (values.blend > 0) m_pSprite->setBlendFunc(ShareFunction::getAlphaBlend(values.blend));
    setContentSize(m_pSprite->getContentSize());
  }
  if (values.particle != nullptr) {
    if (engine::ParticleSystemQuad* system =
            engine::ParticleSystemQuad::create(values.particlePath)) {
      // Relative particles move along with the bullet instead of staying where they were emitted.
      system->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
      system->setAnchorPoint(Vec2(0.5f, 0.5f));
      system->setPosition(ShareFunction::strToPoint(values.particleOffset.c_str()));
      system->setVisible(true);
      system->setAutoRemoveOnFinish(false);
      system->setScale(0.5f);
      addChild(system);
    }
  }
  // The arc is left to an action, so a curve never schedules update. It flies to the fixed target
  // point, even with a single moving target. A distance of 300 at speed 150 takes 2 s.
  if (m_nType == BULLET_CURVE) {
    const float s = unitScale();
    const Vec2 here = getPosition();
    const float distance = m_info.targetPos.distance(here);
    // A speed of 0 or less in the table would give an endless arc: it lands at once.
    const float duration = m_fSpeed > 0 ? distance / m_fSpeed : 0.0f;
    engine::BezierConfig arc;
    arc.endPosition = m_info.targetPos + Vec2(0, 80 * s);
    arc.controlPoint_1 = here;
    arc.controlPoint_2 = (m_info.targetPos + here) * 0.5f + Vec2(0, 120 * s);
    runAction(engine::Sequence::create(
        engine::BezierTo::create(duration, arc),
        engine::CallFuncN::create([this](engine::Node* node) { curveEnd(node); })));
  } else if (m_nType != BULLET_BLAST) {
    // Curve and blast don't get here: their impact comes from curveEnd and callbackFireEnd.
    scheduleUpdate();
    // Limits the sweep from its launch, so it goes away after its table time even if it never
    // reaches anything.
    if (m_nType == BULLET_SWEEP) {
      runAction(engine::Sequence::create(engine::DelayTime::create(std::max(0.0f, m_fTime)),
                                         engine::RemoveSelf::create()));
    }
  }
}

void CBullet::curveEnd(engine::Node* /*node*/) {
  m_curPos = getPosition();
  hitEnd(m_curPos);
}

// Every launched animation reports here, but only for a blast does its end mean the impact.
bool CBullet::callbackFireEnd(int /*id*/, std::string /*name*/) {
  if (m_nType != BULLET_BLAST) return false;
  hitEnd(m_curPos);
  return true;
}

// One step: move m_curPos, show the picture accordingly, test for a hit, then settle it. m_fTime
// is counted down here because hitEnd and hitSweep use what is left of it.
void CBullet::update(float dt) {
  m_fTime -= dt;
  const Vec2 d = aimPoint();
  const Vec2 p = getPosition();
  const float w = getContentSize().width;
  Vec2 nose;
  if (m_nType == BULLET_DROP) {
    m_curPos.y -= absMin(m_fSpeed * dt, m_curPos.y - d.y);
  } else if (m_nType == BULLET_SWEEP && m_bHit) {
    // After its first hit the sweep turns one degree per 0.02 s, so a step of 0.1 s turns it by 5
    // degrees. The tip runs on a circle around the bullet's position, as far out as the aim is.
    setRotation(getRotation() + static_cast<float>(m_nSweepDir) * (dt / 0.02f));
    const float a = getRotation() * kRotationToRad;
    const float length = d.distance(p);
    m_curPos = p + Vec2(length * std::cos(a), length * std::sin(a));
  } else {
    const float a = std::atan2(d.y - p.y, d.x - p.x);
    setRotation(a * kRadToRotation);
    // Each axis is clamped by itself to the distance left, so a long step lands on the aim instead
    // of flying past it.
    const float dy = absMin(m_fSpeed * std::sin(a) * dt, d.y - m_curPos.y);
    const float dx = absMin(m_fSpeed * std::cos(a) * dt, d.x - m_curPos.x);
    m_curPos += Vec2(dx, dy);
    nose = Vec2(w / 2 * std::cos(a), w / 2 * std::sin(a));
  }

  // Beam and sweep stay at their start and are stretched until the picture reaches the tip: a
  // width of 50 with the tip 200 away gives a scale of 4. Straight and drop move the node itself.
  if (m_nType == BULLET_BEAM || m_nType == BULLET_SWEEP) {
    // A picture without width cannot be stretched (and must not divide by 0).
    if (w > 0) setScaleX(m_curPos.distance(p) / w);
  } else if (m_nType == BULLET_STRAIGHT || m_nType == BULLET_DROP) {
    setPosition(m_curPos);
  }

  // The aim's size, asked only by the tests that use it (a plain read).
  auto aimSize = [this] {
    return m_info.range == CEntity::RANGE_SINGLE ? m_info.target->getUnitSize() : Size(1, 1);
  };
  bool hit = false;
  if (m_nType == BULLET_STRAIGHT) {
    // Filled anew on every step, in storage kept from the steps before.
    std::vector<Vec2>& outline = m_outline;
    // The target's outline is tested edge by edge, and the modulo closes it from the last point to
    // the first. The bullet hits once an edge is within half its width; negative distances are
    // ignored. Without an outline, the two rectangles are compared instead.
    outline.clear();
    if (m_info.target->getVecPoints(outline) && !outline.empty()) {
      float nearest = 999999.0f;
      const size_t n = outline.size();
      for (size_t i = 0; i < n; ++i) {
        const float dist =
            ShareFunction::getNearestDistance(outline[i], outline[(i + 1) % n], m_curPos);
        if (dist >= 0 && dist < nearest) nearest = dist;
      }
      hit = nearest <= w / 2;
    } else {
      const Size s = aimSize();
      const Size own = getContentSize();
      const engine::Rect bullet(m_curPos.x - own.width / 2, m_curPos.y - own.height / 2, own.width,
                                own.height);
      const engine::Rect aim(d.x - s.width / 2, d.y - s.height / 2, s.width, s.height);
      hit = bullet.intersectsRect(aim);
    }
    // Moves the impact point from the middle of the picture to its front. The node has been placed
    // already and doesn't jump.
    if (hit) m_curPos += nose;
  }
  if ((m_nType == BULLET_BEAM || m_nType == BULLET_SWEEP) && !m_bHit) {
    hit = hit || m_curPos.distance(d) < aimSize().height / 2;
  }
  if (m_nType == BULLET_DROP) hit = hit || m_curPos.y <= d.y;
  // Last resort for every moving type: within 1 of the aim counts as a hit whatever the sizes are.
  hit = hit || m_curPos.distance(d) < 1;

  if (m_nType == BULLET_SWEEP && m_bHit) {
    hitSweep();
  } else if (hit) {
    if (m_nType == BULLET_SWEEP) {
      hitSweep();
    } else {
      hitEnd(m_curPos);
    }
    // Must follow the call: hitEnd returns at once when the flag is already set, and the impact
    // would be lost. For a sweep, it switches the next steps to turning.
    m_bHit = true;
  }
}

// Works out the effect on one entity. Freeze and mind control deal no damage and do nothing unless
// a turret fired; negative damage heals; the rest goes through defence and skills to delHp.
void CBullet::applyEffect(CEntity* entity, bool sweep) {
  CEntity* src = m_info.src;
  const int srcCamp = src->getCamp();
  if (m_info.effect == EFFECT_FREEZE) {
    if (isTurret(src)) {
      entity->freezeUnit(static_cast<float>(src->getATK(entity)), attackCD(src));
    }
    return;
  }
  if (m_info.effect == EFFECT_MIND_CONTROL) {
    if (isTurret(src)) {
      entity->mindControlUnit(srcCamp, static_cast<float>(src->getATK(entity)), attackCD(src));
    }
    return;
  }
  if (m_info.damage < 0) {
    // -INT_MIN is kept out of the record, so the magnitude fits.
    entity->addHp(std::max(1, -m_info.damage));
    return;
  }
  int p1 = 0;
  int p2 = 0;
  int p3 = 0;
  // At least 1 gets through: 50 against a defence of 20 gives 30, 10 against 40 gives 1.
  int d = std::max(1, saturate::add(m_info.damage, -static_cast<long long>(entity->getDefense())));
  if (!sweep && src->getType() == UNIT_TANK && skillParam(srcCamp, 16, p1, p2, p3)) {
    // p1 is a percentage of full HP: with p1 = 30 and 200 HP, a tank at 60 HP or less deals double
    // damage. The long long product keeps the multiplication from overflowing.
    const long long limit = static_cast<long long>(p1) * src->getHp() / 100;
    if (src->getCurrentHp() <= limit) {
      showSkill(srcCamp, 16, p3);
      d = saturate::mul(d, 2);
    }
  }
  const int countSkill = m_nType == BULLET_BEAM || m_nType == BULLET_SWEEP ? 5 : 4;
  // Adds p1 whenever the shooter's fire count is a multiple of p2; testing p2 first keeps the
  // modulo from dividing by 0. It comes after the doubling, so the bonus isn't doubled: 30 becomes
  // 60, then 70 with p1 = 10.
  if (skillParam(srcCamp, countSkill, p1, p2, p3) && p1 >= 1 && p2 >= 1 &&
      src->getFireTimes() % p2 == 0) {
    showSkill(srcCamp, countSkill, p3);
    d = saturate::add(d, p1);
  }
  entity->delHp(d, src);
  // Asks for the skill of the camp that was hit, not the shooter's, and runs after delHp. With d =
  // 70 and r1 = 20 the shooter loses 14. The null attacker means this damage names no source.
  auto reflect = [&] {
    int r1 = 0;
    int r2 = 0;
    int r3 = 0;
    const int camp = entity->getCamp();
    if (skillParam(camp, 17, r1, r2, r3) && r2 != 0 && entity->getHitTimes() % r2 == 0) {
      showSkill(camp, 17, r3);
      // Only a shooter still on the map takes its reflection.
      if (CEntity* shooter = liveShooter()) {
        shooter->delHp(saturate::toInt(static_cast<long long>(d) * r1 / 100), nullptr);
      }
    }
  };
  auto burn = [&] {
    int b1 = 0;
    int b2 = 0;
    int b3 = 0;
    if (skillParam(srcCamp, 6, b1, b2, b3)) {
      showSkill(srcCamp, 6, b3);
      entity->burnUnit(static_cast<float>(b2), static_cast<float>(b1));
    }
  };
  // The order differs between the two: a sweep burns before the reflection, a single impact after
  // it.
  if (sweep) {
    burn();
    reflect();
  } else {
    reflect();
    burn();
  }
}

void CBullet::impactAnimation() {
  CWeaponConfig* config = CWeaponConfig::getWeaponConfig();
  if (config == nullptr) return;
  engine::Dictionary* status = config->getWeaponStatus(m_nWeaponID, CWeapon::STATUS_WEAPON_HIT);
  if (status == nullptr) return;
  CAnimation* animation =
      CAnimation::createAnimation(intOf(status, "animation"), m_curPos, nullptr);
  if (animation == nullptr) return;
  animation->setPosition(m_curPos);
  if (CTileMap* map = CTileMap::getTileMap()) map->addUnit(animation, 2000);
}

// Collects the ids of all entities affected first and applies the effects afterwards, so that no
// effect changes the unit list while it is being walked.
void CBullet::hitEnd(const Vec2& /*point*/) {
  if (m_bHit) return;  // one impact per bullet
  m_bHit = true;
  CEntity* src = m_info.src;
  const int srcCamp = src->getCamp();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  CEntity* first = nullptr;
  if (m_info.range == CEntity::RANGE_SINGLE) {
    m_hitIDs.insert(m_info.target->getEntityID());
    first = m_info.target;
  } else if (mgr != nullptr) {
    const int targetType = src->getTargetType();
    // The area lies around the fixed target point, not around the place where the bullet stopped.
    // Healing takes the shooter's friends but not the shooter; damage takes enemies, and the first
    // one found becomes the centre of the splash below.
    for (CEntity* e : mgr->getUnitsByArea(m_info.targetPos, m_info.radius)) {
      if (!CUnitMgr::MatchTargetType(e->getType(), targetType)) continue;
      if (m_info.damage < 0) {
        if (e != src && !CUnitMgr::IsEnemy(e->getCamp(), srcCamp))
          m_hitIDs.insert(e->getEntityID());
      } else if (CUnitMgr::IsEnemy(e->getCamp(), srcCamp)) {
        m_hitIDs.insert(e->getEntityID());
        if (first == nullptr) first = e;
      }
    }
  }
  int p1 = 0;
  int p2 = 0;
  int p3 = 0;
  if (first != nullptr && mgr != nullptr && src->getType() == UNIT_TURRET &&
      skillParam(srcCamp, 8, p1, p2, p3)) {
    // p1 is a chance in percent: with 25, the values 0 to 24 of 100 succeed. The splash adds
    // enemies within p2 of the first one hit without matching the target type; ids already
    // collected aren't hit twice.
    if (CBattleRandom::rand() % 100 < p1) {
      showSkill(srcCamp, 8, p3);
      for (CEntity* e : mgr->getUnitsByArea(first->getPosition(), static_cast<float>(p2))) {
        if (CUnitMgr::IsEnemy(e->getCamp(), srcCamp)) m_hitIDs.insert(e->getEntityID());
      }
    }
  }
  if (mgr != nullptr) {
    for (int id : m_hitIDs) {
      // Looked up by id because an effect on an earlier entity may have taken this one off the
      // map.
      if (CEntity* e = mgr->getEntityByID(id)) applyEffect(e, false);
    }
  }
  impactAnimation();
  // A blast costs the shooter its life, after the effects have been applied.
  if (m_nType == BULLET_BLAST) src->setStatus(STATUS_DEAD);
  unscheduleUpdate();
  // What is left of the table time keeps the bullet visible: time 2 with a hit after 0.5 s leaves
  // 1.5 s. Curve and blast never run update, so they stay for the full time after impact.
  if (m_fTime > 0) {
    runAction(
        engine::Sequence::create(engine::DelayTime::create(m_fTime), engine::RemoveSelf::create()));
  } else {
    runAction(engine::RemoveSelf::create());
  }
}

void CBullet::hitSweep() {
  impactAnimation();
  // hitSweep runs on every step after the first hit; the tag makes sure that the removal is queued
  // once.
  if (getActionByTag(SWEEP_STOP_TAG) == nullptr) {
    engine::Action* stop = engine::Sequence::create(
        engine::DelayTime::create(std::max(0.0f, m_fTime)), engine::RemoveSelf::create());
    stop->setTag(SWEEP_STOP_TAG);
    runAction(stop);
  }
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return;
  CEntity* src = m_info.src;
  const int srcCamp = src->getCamp();
  const int targetType = src->getTargetType();
  std::vector<int> fresh;
  for (CEntity* e : mgr->getUnitsByArea(m_curPos, kSweepRadius)) {
    if (!CUnitMgr::MatchTargetType(e->getType(), targetType)) continue;
    if (!CUnitMgr::IsEnemy(e->getCamp(), srcCamp)) continue;
    // Only a first insertion counts as fresh, so a sweep affects each entity once, however long
    // the tip stays near it.
    if (m_hitIDs.insert(e->getEntityID()).second) fresh.push_back(e->getEntityID());
  }
  // Looked up again by id: an effect may change what the others are.
  for (int id : fresh) {
    if (CEntity* e = mgr->getEntityByID(id)) applyEffect(e, true);
  }
}
