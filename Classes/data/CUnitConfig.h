#pragma once
// The entity table, "config/entity.xml" (an element layout read with
// RapidXML): every kind of building, wall, turret, unit and boss by entity
// id, with its attributes, sprite sheet, parts with their pictures per status,
// effects, particles, sounds, tile offsets, placement offset and a list of
// numbers; and the path factor of the path finder.
//
//   <EntityConfig path="5.0">
//     <Entity id="10001" type="100" weapon="10" desc="Tank">
//       <Prop value="1,2,3"/> <Tile value="0,0;1,0"/> <Place value="0,8"/>
//       <SpriteFrame path="tank@%d.plist"/>
//       <Part name="body" num="8"><Status type="1" path="tank_%d.png"/></Part>
//       <Effect type="6" id="3"/> <Particle type="1"/> <Sound type="3" id="2"/>
//     </Entity>
//   </EntityConfig>
//
// Records are attribute records (ShareFunction::GetXmlLine) owned by the
// table; callers only read them. They are kept compact (map rows, as in
// DictRowStore) and made into engine records per entity and kind the first
// time a caller asks for them, then kept while the table lives. The table
// loads with no entities when the root is missing, but fails, as the other
// loaders do, when the file is missing, empty or not well-formed. A child of
// the main scene under tag 0. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DictRowStore.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

class CUnitConfig : public engine::Node {
 public:
  CUnitConfig();
  ~CUnitConfig() override;

  static CUnitConfig* create();
  // Loads "config/entity.xml" and takes tag 0; logs no line of its own.
  bool init() override;
  // False (with "can not read xml file") for a missing, unreadable or empty
  // file, and for text that is not well-formed; a file without the
  // EntityConfig root logs "read root node error" and loads with no entities.
  bool initWithXml(const char* path);
  bool loadText(std::string_view text, const std::string& fileName);

  static CUnitConfig* getUnitConfig();

  engine::Dictionary* getUnitInfo(int id) const;
  // The entity's "type"; -1 for an unknown id.
  int GetUnitType(int id) const;
  // Part records in file order; each holds its status records under its own
  // "name". Null for an unknown id.
  engine::Array* GetUnitParts(int id) const;
  engine::Dictionary* GetUnitEffect(int id, int type) const;
  // The "id" of the first sound of that type; 0 when none.
  int GetUnitSoundByName(int id, int type) const;
  // A new autoreleased array of the particles of that type; null for an
  // unknown id.
  engine::Array* GetUnitParticle(int id, int type) const;
  // Appends the Prop numbers; false when the entity has no Prop.
  bool GetUnitProp(int id, std::vector<int>& out) const;
  // The sheet name formatted with the resolution class at load time.
  bool GetUnitFrame(int id, std::string& out) const;
  bool GetUnitTile(int id, std::vector<engine::Vec2>& out) const;
  engine::Vec2 GetUnitPlace(int id) const;
  int GetAirWeaponBulletNum(int id) const;
  int GetGroundWeaponBulletNum(int id) const;

  // The longest ratio of a path around obstacles to the direct path that the
  // path finder still takes; 5.0 until the file sets it.
  static float m_fPathFactor;

 private:
  // A list of one entity's records of one kind, compact, and its engine
  // array once made.
  struct RecordList {
    std::vector<MapRow> rows;
    mutable std::shared_ptr<engine::Ref> made;  // the array, retained
  };
  struct Part {
    MapRow record;
    std::string statusKey;  // the part's "name": the key of its status list
    std::vector<MapRow> statuses;
  };
  // One entity's lists, from the last entity of its id.
  struct Lists {
    std::vector<Part> parts;
    mutable std::shared_ptr<engine::Ref> madeParts;
    RecordList effects;
    RecordList particles;
    RecordList sounds;
  };

  const Lists* listsOf(int id) const;
  // The list's array of records, made on the first request.
  static engine::Array* arrayOf(const RecordList& list);
  static int bulletCount(int weaponId);

  DictRowStore m_units;               // id -> entity record
  std::map<intptr_t, Lists> m_lists;  // id -> its parts, effects, particles, sounds
  // The column lists the records of each kind share.
  MapRowColumns m_partColumns, m_statusColumns, m_effectColumns, m_particleColumns, m_soundColumns;
  std::map<int, std::string> m_mapProp;
  std::map<int, std::string> m_mapFrame;
  std::map<int, std::string> m_mapTile;
  std::map<int, std::string> m_mapPlace;
};
