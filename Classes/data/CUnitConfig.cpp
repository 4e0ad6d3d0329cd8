/*
 * Holds the entity definitions of the battle map and answers queries by entity id. loadText splits
 * an entity in three: its attributes go to m_units, its short texts to one map per kind, and its
 * parts, effects, particles and sounds to a Lists entry of compact rows. Getters that return
 * engine objects build the arrays from those rows on first use and keep them, so later calls share
 * the same objects; getters for numbers read the compact rows or parse the stored text on each
 * call. The bullet counts also need the weapon table to be loaded.
 */
#include "data/CUnitConfig.h"

#include <cstdlib>

#include "data/CWeaponConfig.h"
#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "data/Resolution.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

// Static, so it can be read without a table and keeps its last value after the table is gone.
float CUnitConfig::m_fPathFactor = 5.0f;

namespace {

std::string textAttribute(const rapidxml::xml_node<>* node, const char* name) {
  return RapidXmlDocument::value(RapidXmlDocument::attribute(node, name));
}

// Collects the direct children of that name in file order; all records of a kind share one column
// object, passed in by the caller.
std::vector<MapRow> records(const rapidxml::xml_node<>* entity, const char* name,
                            MapRowColumns& columns) {
  std::vector<MapRow> list;
  for (rapidxml::xml_node<>* e = entity->first_node(name); e; e = e->next_sibling(name)) {
    list.push_back(columns.rowAsDictionary(DictRowStore::attributesOf(e)));
  }
  return list;
}

// Makes new dictionaries on every call, so callers that want stable objects must keep the result,
// as arrayOf and GetUnitParts do.
engine::Array* arrayOfRows(const std::vector<MapRow>& rows) {
  engine::Array* list = engine::Array::create();
  for (const MapRow& row : rows) list->addObject(DictRowStore::dictionaryOf(row));
  return list;
}

}  // namespace

CUnitConfig::CUnitConfig() = default;

CUnitConfig::~CUnitConfig() { engine::log("~CUnitConfig"); }

CUnitConfig* CUnitConfig::create() { return ConfigTable::create<CUnitConfig>(); }

bool CUnitConfig::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/entity.xml")) return false;
  setTag(ConfigTable::TAG_UNIT_CONFIG);
  return true;
}

bool CUnitConfig::initWithXml(const char* path) {
  // A null path becomes "", since building a std::string from null is undefined.
  return ConfigFile::readXml(path ? path : "", [this](std::string_view text, const std::string& fileName) {
    return loadText(text, fileName);
  });
}

bool CUnitConfig::loadText(std::string_view text, const std::string& fileName) {
  using rapidxml::xml_node;
  RapidXmlDocument doc;
  if (!ConfigFile::parseXml(text, fileName, doc)) return false;
  xml_node<>* root = doc.root("EntityConfig");
  if (!root) {
    engine::log("read root node error");
    return false;
  }
  // Without this attribute the factor keeps the value it had before the load.
  if (const rapidxml::xml_attribute<>* path = root->first_attribute("path")) {
    m_fPathFactor = ConfigRow::toFloat(RapidXmlDocument::value(path).c_str());
  }
  for (xml_node<>* entity = root->first_node("Entity"); entity;
       entity = entity->next_sibling("Entity")) {
    int id = ConfigRow::toInt(textAttribute(entity, "id").c_str());
    // A repeated id therefore mixes sources: if entity 7 comes first with Prop "1,2" and again
    // with Prop "3", its attributes and lists are those of the second, but its Prop stays "1,2". A
    // text missing from the first is still taken from the second.
    m_units.set(id, m_units.rowOfAttributes(entity));
    // The texts keep the first entity of an id; the records the last.
    if (xml_node<>* e = entity->first_node("Prop"))
      m_mapProp.emplace(id, textAttribute(e, "value"));
    if (xml_node<>* e = entity->first_node("Tile"))
      m_mapTile.emplace(id, textAttribute(e, "value"));
    if (xml_node<>* e = entity->first_node("Place")) {
      m_mapPlace.emplace(id, textAttribute(e, "value"));
    }
    if (xml_node<>* e = entity->first_node("SpriteFrame")) {
      m_mapFrame.emplace(id, ShareFunction::formatInt(textAttribute(e, "path"), RESOLUTION));
    }
    Lists lists;
    for (xml_node<>* part = entity->first_node("Part"); part; part = part->next_sibling("Part")) {
      Part p;
      p.record = m_partColumns.rowAsDictionary(DictRowStore::attributesOf(part));
      // Kept apart from the record because GetUnitParts later uses it as the key of the status
      // list.
      p.statusKey = textAttribute(part, "name");
      p.statuses = records(part, "Status", m_statusColumns);
      lists.parts.push_back(std::move(p));
    }
    lists.effects.rows = records(entity, "Effect", m_effectColumns);
    lists.particles.rows = records(entity, "Particle", m_particleColumns);
    lists.sounds.rows = records(entity, "Sound", m_soundColumns);
    // Stored even when the entity has no such children, so a known id answers with empty arrays
    // and only an unknown id with null. Assigning the whole struct also drops arrays already made
    // for an earlier entity of this id.
    m_lists[id] = std::move(lists);
  }
  return true;
}

CUnitConfig* CUnitConfig::getUnitConfig() {
  return ConfigTable::find<CUnitConfig>(ConfigTable::TAG_UNIT_CONFIG);
}

// The pointer leads into the map entry itself, so arrays made through it are kept for the next
// caller.
const CUnitConfig::Lists* CUnitConfig::listsOf(int id) const {
  auto it = m_lists.find(id);
  return it == m_lists.end() ? nullptr : &it->second;
}

engine::Array* CUnitConfig::arrayOf(const RecordList& list) {
  // The member is mutable so that const getters can fill it; the hold keeps the array alive
  // between calls.
  if (!list.made) list.made = engine::hold(arrayOfRows(list.rows));
  return static_cast<engine::Array*>(list.made.get());
}

engine::Dictionary* CUnitConfig::getUnitInfo(int id) const { return m_units.get(id); }

int CUnitConfig::GetUnitType(int id) const {
  const MapRow* unit = m_units.find(id);
  // -1 marks an unknown id, so it can be told from an entity whose type is 0.
  return unit ? DictRowStore::intValue(unit, "type") : -1;
}

engine::Array* CUnitConfig::GetUnitParts(int id) const {
  const Lists* lists = listsOf(id);
  if (!lists) return nullptr;
  // Built apart from arrayOf because a part nests a second array, that of its statuses.
  if (!lists->madeParts) {
    engine::Array* parts = engine::Array::create();
    for (const Part& part : lists->parts) {
      engine::Dictionary* record = DictRowStore::dictionaryOf(part.record);
      // For a part named "body" the status array is found under the key "body", so a reader takes
      // the part's "name" first and then looks up that key.
      record->setObject(arrayOfRows(part.statuses), part.statusKey);
      parts->addObject(record);
    }
    lists->madeParts = engine::hold(parts);
  }
  return static_cast<engine::Array*>(lists->madeParts.get());
}

// The first effect of the type in file order wins. The result belongs to the kept array, so
// callers must not change it.
engine::Dictionary* CUnitConfig::GetUnitEffect(int id, int type) const {
  const Lists* lists = listsOf(id);
  if (!lists) return nullptr;
  engine::Array* effects = arrayOf(lists->effects);
  for (engine::Ref* object : *effects) {
    auto* effect = dynamic_cast<engine::Dictionary*>(object);
    if (effect && ConfigRow::intValue(effect, "type") == type) return effect;
  }
  return nullptr;
}

int CUnitConfig::GetUnitSoundByName(int id, int type) const {
  const Lists* lists = listsOf(id);
  if (!lists) return 0;
  // Numbers only: read from the stored records, making none.
  for (const MapRow& sound : lists->sounds.rows) {
    if (DictRowStore::intValue(&sound, "type") == type) return DictRowStore::intValue(&sound, "id");
  }
  return 0;
}

engine::Array* CUnitConfig::GetUnitParticle(int id, int type) const {
  const Lists* lists = listsOf(id);
  if (!lists) return nullptr;
  engine::Array* particles = arrayOf(lists->particles);
  // The array is new on each call, but the particles in it are the shared records of the table. A
  // known id without a match gives an empty array.
  engine::Array* matching = engine::Array::create();
  for (engine::Ref* object : *particles) {
    auto* particle = dynamic_cast<engine::Dictionary*>(object);
    if (particle && ConfigRow::intValue(particle, "type") == type) matching->addObject(particle);
  }
  return matching;
}

bool CUnitConfig::GetUnitProp(int id, std::vector<int>& out) const {
  auto it = m_mapProp.find(id);
  if (it == m_mapProp.end()) return false;
  std::vector<std::string> items;
  ShareFunction::splitString(it->second.c_str(), ",", items);
  // Appends without clearing, so a vector used for several entities collects the numbers of them
  // all: "1,2,3" adds three.
  for (const std::string& item : items) out.push_back(ConfigRow::toInt(item.c_str()));
  return true;
}

bool CUnitConfig::GetUnitFrame(int id, std::string& out) const {
  auto it = m_mapFrame.find(id);
  if (it == m_mapFrame.end()) return false;
  out = it->second;
  return true;
}

// Splits at ";" first, as the comma separates the two coordinates within a point: "0,0;1,0" adds
// two points. Like GetUnitProp, it appends to out.
bool CUnitConfig::GetUnitTile(int id, std::vector<engine::Vec2>& out) const {
  auto it = m_mapTile.find(id);
  if (it == m_mapTile.end()) return false;
  std::vector<std::string> items;
  ShareFunction::splitString(it->second.c_str(), ";", items);
  for (const std::string& item : items) out.push_back(ShareFunction::strToPoint(item.c_str()));
  return true;
}

engine::Vec2 CUnitConfig::GetUnitPlace(int id) const {
  auto it = m_mapPlace.find(id);
  // An entity without a Place cannot be told from one placed at 0,0.
  if (it == m_mapPlace.end()) return engine::Vec2(0, 0);
  return ShareFunction::strToPoint(it->second.c_str());
}

// Counts the entries in the weapon's bullet array; without a weapon table or an array for that id
// the count is 0.
int CUnitConfig::bulletCount(int weaponId) {
  CWeaponConfig* weapons = CWeaponConfig::getWeaponConfig();
  engine::Array* bullets = weapons ? weapons->getWeaponBullet(weaponId) : nullptr;
  return bullets ? static_cast<int>(bullets->count()) : 0;
}

int CUnitConfig::GetAirWeaponBulletNum(int id) const {
  const MapRow* unit = m_units.find(id);
  if (!unit) return 0;
  int air = DictRowStore::intValue(unit, "air_weapon");
  // Falls back to the main weapon only when no air weapon is set: air_weapon 0 with weapon 10
  // counts the bullets of 10, but an air weapon without bullets gives 0.
  if (air >= 1) return bulletCount(air);
  int main = DictRowStore::intValue(unit, "weapon");
  return main >= 1 ? bulletCount(main) : 0;
}

int CUnitConfig::GetGroundWeaponBulletNum(int id) const {
  const MapRow* unit = m_units.find(id);
  if (!unit) return 0;
  int main = DictRowStore::intValue(unit, "weapon");
  // Weapon ids start at 1, so 0 or a negative value means no weapon; the air weapon is not
  // considered here.
  return main >= 1 ? bulletCount(main) : 0;
}
