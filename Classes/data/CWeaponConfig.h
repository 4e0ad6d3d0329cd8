#pragma once
// The weapon table, "config/weapon.xml" (an element layout read with
// RapidXML): per weapon id its records per weapon status, the bullets one shot
// fires, and under position ids the muzzle offsets per drawing direction and
// resolution class. Loading also adds the weapons' sprite sheet to the
// sprite-frame cache.
//
//   <WeaponConfig>
//     <SpriteFrame plist="weapon@%d.plist"/>
//     <Pos id="1" num="16"><Point res="1,2" offset="0,10;4,9;..."/></Pos>
//     <Weapon id="10" type="gun" range="200">
//       <Status type="3" pos="1" animation="5" delay="0.1" sound="2"/>
//       <Bullet type="1" speed="600"><Particle path="p.plist"/><Tail path="t.png"/></Bullet>
//     </Weapon>
//   </WeaponConfig>
//
// Records are attribute records (ShareFunction::GetXmlLine) owned by the
// table; callers only read them. A child of the main scene under tag 2. Main
// thread only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

class CWeaponConfig : public engine::Node {
 public:
  // One "Point": the resolution classes it serves and its offsets by
  // direction, direction 0 first.
  struct POS_STRUCT {
    std::vector<int> res;
    std::vector<engine::Vec2> offsets;
  };

  CWeaponConfig();
  ~CWeaponConfig() override;

  static CWeaponConfig* create();
  // Logs "before CWeaponConfig::init", loads "config/weapon.xml", takes tag 2
  // and logs "after CWeaponConfig::init"; false when the load fails.
  bool init() override;
  // False for an empty or unreadable file ("can not read xml file"), text
  // that is not well-formed, or a file without the WeaponConfig root ("read
  // root node error").
  bool initWithXml(const std::string& path);
  bool loadText(std::string_view text, const std::string& fileName);

  static CWeaponConfig* getWeaponConfig();

  // The status record of that type, or null.
  engine::Dictionary* getWeaponStatus(int id, int type) const;
  // The bullet records in file order (empty for a weapon without bullets),
  // or null for an unknown weapon.
  engine::Array* getWeaponBullet(int id) const;
  // The weapon's "type", or null for an unknown weapon.
  engine::String* getWeaponType(int id) const;
  float getWeaponRange(int id) const;
  // Sets `out` to the integer "id" of the record.
  static void PraseEffectStep(engine::Dictionary* record, int& out);

  // The muzzle offset of position set `pos` for direction `dir` at the
  // current resolution class. Directions past the listed ones mirror one of
  // the first half: direction num - dir with x negated. False only for a
  // negative direction; a set, class or mirrored direction that has no
  // offset leaves `offset` as it was.
  bool getWeaponPos(int pos, int dir, engine::Vec2& offset) const;
  engine::Vec2 getWeaponPos(int pos, int dir) const;

 private:
  engine::Dictionary* m_pWeapons = nullptr;  // id -> weapon record
  engine::Dictionary* m_pStatus = nullptr;   // id -> (status type -> record)
  engine::Dictionary* m_pPos = nullptr;      // position id -> position record
  engine::Dictionary* m_pBullets = nullptr;  // id -> array of bullet records
  std::map<int, std::vector<POS_STRUCT>> m_mapPos;
};
