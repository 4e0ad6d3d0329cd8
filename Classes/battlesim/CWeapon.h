#pragma once
// A shooter's weapon: a node, child of the combat unit or turret that owns it
// (it lives as long as its shooter), made from a weapon id of the weapon
// table. Each firing spawns one CBullet per bullet entry of the weapon onto
// the tile map, with the muzzle offsets of the weapon's position sets, and
// plays the fire animation of the weapon's fire status on the shooter.
//
// The table is looked up at each firing, so a weapon made before the table
// is loaded works once it is; an entry or status record is read once, while
// the table gives the same record (its records never change once loaded).
// Main thread only.

#include <memory>
#include <vector>

#include "battlesim/CEntity.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Dictionary;
}
struct BulletEntry;

class CWeapon : public engine::Node {
 public:
  // Weapon status records used here.
  enum WEAPON_STATUS { STATUS_WEAPON_FIRE = 3, STATUS_WEAPON_HIT = 4 };

  // Holds the id only; no table lookup happens here.
  static CWeapon* createWeapon(int weaponId);
  bool initWithID(int weaponId);

  // Fires once at `target`. dir: direction index of the shooter's weapon part
  // (muzzle offsets); damage: the caller's attack value, truncated toward
  // zero (negative heals); effect: a BULLET_EFFECT. A weapon without bullet
  // entries, or a null shooter or target, fires nothing.
  void firing(int effect, CEntity* src, int dir, CEntity* target, CEntity::TARGET_RANGE range,
              float damage, float radius);
  // Plays the fire animation of the latest firing on the shooter.
  void fireAni(float ignored);
  // The "sound" of the weapon status; 0 when the table, weapon or status is missing.
  int getSoundByStatus(int status);

  int getWeaponID() const { return m_nWeaponID; }
  int getFireAni() const { return m_nFireAni; }
  const engine::Vec2& getFireOffset() const { return m_fireOffset; }
  // The read bullet entries, in the order of the latest firing (a slot is
  // null for an object that is no entry).
  const std::vector<std::shared_ptr<const BulletEntry>>& getBulletEntrys() const {
    return m_entries;
  }

 protected:
  CWeapon() = default;
  ~CWeapon() override;

 private:
  int m_nWeaponID = 0;
  int m_nFireAni = 0;
  engine::Vec2 m_fireOffset;
  // The shooter of the latest firing. Only used while it is this weapon's
  // parent, so a weapon never reaches an entity that has gone.
  CEntity* m_pShooter = nullptr;
  // The bullet entries as read (BulletEntry::read), one per object of the
  // weapon's bullet list: a firing reads again only an entry that is not the
  // record read before.
  std::vector<std::shared_ptr<const BulletEntry>> m_entries;
  // The fire status record and its values, read again when the table gives
  // another record.
  struct FireStatus {
    engine::Dictionary* record = nullptr;  // retained
    int pos = 0;
    int animation = 0;
    float delay = 0;
    int sound = 0;
  };
  FireStatus m_fireStatus;
  const FireStatus& fireStatusOf(engine::Dictionary* record);
};
