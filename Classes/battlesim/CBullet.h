#pragma once
// One shot in flight: a node on the tile map (draw order 2000) made by
// CWeapon::firing per bullet entry of the weapon. It waits its launch delay,
// shows its picture or animation, flies one of seven ways, decides when it
// has hit, and applies damage or an effect to its target or to every
// matching unit around its aim point, with the bonuses of the generals'
// skills; then it goes after the rest of its lifetime.
//
// Entities that can go away are never reached through a plain pointer: the
// bullet holds counted references to its shooter and target for as long as
// it lives (their positions and camps stay readable), and applies every
// effect only to entities that the unit manager still holds by id. A target
// that dies on the way is still flown to (its last position) and, being
// dead, takes nothing; a shooter that has left takes no reflected damage.
//
// Main thread only; the per-frame update is the engine's.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}
class WeaponOwner;

// The bullet entry's "type".
enum BULLET_TYPE {
  BULLET_STRAIGHT = 0,  // flies to the aim point, turned along its path
  BULLET_CURVE = 1,     // an arc to the target point
  BULLET_DROP = 2,      // falls straight down to the aim height
  BULLET_BEAM = 3,      // stretched from the start to its advancing head
  BULLET_STILL = 4,     // the head advances, the picture stays
  BULLET_BLAST = 5,     // an animation at the start; the shooter dies with it
  BULLET_SWEEP = 6,     // a beam that turns after its first contact, hitting on the way
};

enum BULLET_EFFECT { EFFECT_DAMAGE = 0, EFFECT_FREEZE = 1, EFFECT_MIND_CONTROL = 2 };

// A shot's record, copied from the weapon into each of its bullets. The
// pointers are not owned by the record; a bullet retains them.
struct bullet_info {
  CEntity::TARGET_RANGE range = CEntity::RANGE_SINGLE;
  CEntity* src = nullptr;     // the shooter
  CEntity* target = nullptr;  // the entity aimed at
  engine::Vec2 startPos;      // map point: shooter position plus muzzle offset
  engine::Vec2 targetPos;     // the target's position when the shot was fired
  int damage = 1;             // per hit; negative heals by its magnitude
  float radius = 0;           // RANGE_AREA radius, map points
  int effect = EFFECT_DAMAGE;
};

// A bullet entry of the weapon table read once: every value a bullet and its
// weapon take from the entry, as the entry's texts give them (absent keys
// read as 0 or empty). The table's records are made when it loads and never
// written afterwards, so an entry that is still the same record says the
// same: a weapon reads each of its entries once and hands the record to
// every bullet it fires. The entry is retained while a record refers to it.
struct BulletEntry {
  // Null without an entry.
  static std::shared_ptr<const BulletEntry> read(engine::Dictionary* entry);
  ~BulletEntry();
  BulletEntry(const BulletEntry&) = delete;
  BulletEntry& operator=(const BulletEntry&) = delete;

  engine::Dictionary* entry = nullptr;  // retained
  int type = 0;
  float speed = 0;  // as written: the bullet scales it for the resolution
  float time = 0;
  float delay = 0;
  int pos = 0;  // the weapon's muzzle position set of the entry
  int animation = 0;
  int blend = 0;
  bool hasScale = false;  // "scale" holds two numbers
  float scaleX = 0;
  float scaleY = 0;
  bool hasSize = false;  // "size" holds two numbers
  float sizeX = 0;
  float sizeY = 0;
  std::string path;
  engine::Dictionary* particle = nullptr;  // the entry's "Particle" record, or null
  std::string particlePath;
  std::string particleOffset;

 private:
  BulletEntry() = default;
};

class CBullet : public engine::Node {
 public:
  static constexpr int SWEEP_STOP_TAG = 1001;

  // Null without an entry or without a shooter and target.
  static CBullet* createWithID(int weaponId, bullet_info info, engine::Dictionary* entry,
                               int index);
  // The same with the entry already read (BulletEntry::read).
  static CBullet* createWithEntry(int weaponId, bullet_info info,
                                  std::shared_ptr<const BulletEntry> values, int index);
  bool initWithID(int weaponId, bullet_info info, engine::Dictionary* entry, int index);
  bool initWithEntry(int weaponId, bullet_info info, std::shared_ptr<const BulletEntry> values,
                     int index);
  ~CBullet() override;

  // The sweep sense alternates with a process-wide count of bullets made;
  // a battle restarts it so that its sweeps do not depend on earlier battles.
  static void resetBulletCount();

  void firing(float launchDelay);
  void launchBullet(engine::Node* node);
  void update(float dt) override;
  void hitEnd(const engine::Vec2& point);
  void hitSweep();
  void curveEnd(engine::Node* node);
  // End of the bullet's own animation: a blast bullet hits and the animation goes.
  bool callbackFireEnd(int id, std::string name);
  // Whichever of a and b has the smaller magnitude, a on a tie.
  static float absMin(float a, float b);
  // The entity as a WeaponOwner, or null: dynamic_cast<WeaponOwner*>(e).
  static WeaponOwner* weaponOwnerOf(CEntity* e);

  const bullet_info& getInfo() const { return m_info; }
  int getType() const { return m_nType; }
  const engine::Vec2& getCurPos() const { return m_curPos; }
  bool isHit() const { return m_bHit; }
  int getSweepDir() const { return m_nSweepDir; }
  float getTime() const { return m_fTime; }
  const std::set<int>& getHitIDs() const { return m_hitIDs; }
  const BulletEntry* getEntry() const { return m_entry.get(); }

 protected:
  CBullet() = default;

 private:
  engine::Vec2 aimPoint() const;
  // One hit entity; `sweep` selects the sweep's order and leaves out the
  // low-HP double.
  void applyEffect(CEntity* entity, bool sweep);
  void impactAnimation();
  // The shooter, while the unit manager still holds it.
  CEntity* liveShooter() const;

  bullet_info m_info;
  int m_nWeaponID = 0;
  int m_nType = BULLET_STRAIGHT;
  float m_fSpeed = 0;  // points per second
  engine::Vec2 m_curPos;
  engine::Sprite* m_pSprite = nullptr;  // child
  int m_nIndex = 0;
  std::shared_ptr<const BulletEntry> m_entry;   // the bullet entry
  float m_fTime = 0;                            // seconds of lifetime left
  std::set<int> m_hitIDs;
  std::vector<engine::Vec2> m_outline;  // the target's outline of the latest step
  bool m_bHit = false;
  int m_nSweepDir = 1;
};
