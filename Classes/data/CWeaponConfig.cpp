/*
 * Turns the weapon XML into nested engine dictionaries and arrays and answers lookups by id. init
 * reads the file and hands its text to loadText, which fills the containers that the getters later
 * search. Position sets are kept in two forms, the attribute record for its "num" and the parsed
 * points in m_mapPos, and getWeaponPos needs both.
 */
#include "data/CWeaponConfig.h"

#include <cstdlib>

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "data/Resolution.h"
#include "engine/base/Downcast.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/ShareFunction.h"

namespace {

// The retain is the reference that the destructor's release gives back, so each of the four
// dictionaries lives as long as the table.
engine::Dictionary* retainedDictionary() {
  engine::Dictionary* d = engine::Dictionary::create();
  d->retain();
  return d;
}

// A missing attribute reads as 0, so an element without an "id" is filed under key 0.
int intAttribute(const rapidxml::xml_node<>* node, const char* name) {
  const rapidxml::xml_attribute<>* a = RapidXmlDocument::attribute(node, name);
  return a ? ConfigRow::toInt(RapidXmlDocument::value(a).c_str()) : 0;
}

std::string textAttribute(const rapidxml::xml_node<>* node, const char* name) {
  return RapidXmlDocument::value(RapidXmlDocument::attribute(node, name));
}

}  // namespace

CWeaponConfig::CWeaponConfig()
    : m_pWeapons(retainedDictionary()),
      m_pStatus(retainedDictionary()),
      m_pPos(retainedDictionary()),
      m_pBullets(retainedDictionary()) {}

CWeaponConfig::~CWeaponConfig() {
  m_pWeapons->release();
  m_pStatus->release();
  m_pPos->release();
  m_pBullets->release();
  engine::log("~CWeaponConfig");
}

CWeaponConfig* CWeaponConfig::create() { return ConfigTable::create<CWeaponConfig>(); }

bool CWeaponConfig::init() {
  engine::log("before CWeaponConfig::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/weapon.xml")) return false;
  setTag(ConfigTable::TAG_WEAPON_CONFIG);
  engine::log("after CWeaponConfig::init");
  return true;
}

// The text is a view into bytes that readXml holds only for this call, so nothing that loadText
// stores may point into it.
bool CWeaponConfig::initWithXml(const std::string& path) {
  return ConfigFile::readXml(path, [this](std::string_view text, const std::string& fileName) {
    return loadText(text, fileName);
  });
}

// Both failure exits come before anything is stored, so a false result leaves the containers as
// they were. After the root check, absent elements are simply skipped and the result is true.
bool CWeaponConfig::loadText(std::string_view text, const std::string& fileName) {
  using rapidxml::xml_node;
  RapidXmlDocument doc;
  if (!ConfigFile::parseXml(text, fileName, doc)) return false;
  xml_node<>* root = doc.root("WeaponConfig");
  if (!root) {
    engine::log("read root node error");
    return false;
  }
  if (xml_node<>* sheet = root->first_node("SpriteFrame")) {
    std::string plist = textAttribute(sheet, "plist");
    if (!plist.empty()) {
      std::string name = ShareFunction::formatInt(plist, RESOLUTION);
      if (!name.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name);
    }
  }
  for (xml_node<>* pos = root->first_node("Pos"); pos; pos = pos->next_sibling("Pos")) {
    int id = intAttribute(pos, "id");
    m_pPos->setObject(ShareFunction::GetXmlLine(pos), id);
    std::vector<POS_STRUCT> points;
    for (xml_node<>* point = pos->first_node("Point"); point;
         point = point->next_sibling("Point")) {
      POS_STRUCT entry;
      std::vector<std::string> items;
      // Commas separate the classes here, but in "offset" they sit inside a point, so points are
      // split at semicolons. With res="1,2" and offset="0,10;4,9" the entry serves classes 1 and
      // 2, with (0,10) for direction 0 and (4,9) for direction 1.
      ShareFunction::splitString(textAttribute(point, "res").c_str(), ",", items);
      for (const std::string& item : items) entry.res.push_back(ConfigRow::toInt(item.c_str()));
      // The vector is reused, and clearing it keeps the class numbers from being read as points.
      items.clear();
      ShareFunction::splitString(textAttribute(point, "offset").c_str(), ";", items);
      for (const std::string& item : items) {
        entry.offsets.push_back(ShareFunction::strToPoint(item.c_str()));
      }
      points.push_back(std::move(entry));
    }
    m_mapPos.emplace(id, std::move(points));  // an id already present keeps its first list
  }
  for (xml_node<>* weapon = root->first_node("Weapon"); weapon;
       weapon = weapon->next_sibling("Weapon")) {
    int id = intAttribute(weapon, "id");
    m_pWeapons->setObject(ShareFunction::GetXmlLine(weapon), id);
    engine::Dictionary* statuses = engine::Dictionary::create();
    for (xml_node<>* status = weapon->first_node("Status"); status;
         status = status->next_sibling("Status")) {
      // Keyed by the status "type" and not by file position, which is what lets getWeaponStatus
      // look a status up directly.
      statuses->setObject(ShareFunction::GetXmlLine(status), intAttribute(status, "type"));
    }
    m_pStatus->setObject(statuses, id);
    // Created even when the weapon has no Bullet elements, so that getWeaponBullet can tell a
    // weapon without bullets from an unknown id.
    engine::Array* bullets = engine::Array::create();
    for (xml_node<>* bullet = weapon->first_node("Bullet"); bullet;
         bullet = bullet->next_sibling("Bullet")) {
      engine::Dictionary* record = ShareFunction::GetXmlLine(bullet);
      // Particle and Tail become nested dictionaries inside the bullet's record, beside its own
      // attributes. Only the first element of each name is taken, and the key is absent when there
      // is none.
      if (xml_node<>* particle = bullet->first_node("Particle")) {
        record->setObject(ShareFunction::GetXmlLine(particle), "Particle");
      }
      if (xml_node<>* tail = bullet->first_node("Tail")) {
        record->setObject(ShareFunction::GetXmlLine(tail), "Tail");
      }
      bullets->addObject(record);
    }
    m_pBullets->setObject(bullets, id);
  }
  return true;
}

CWeaponConfig* CWeaponConfig::getWeaponConfig() {
  return ConfigTable::find<CWeaponConfig>(ConfigTable::TAG_WEAPON_CONFIG);
}

// Looks up in two steps, first the weapon's dictionary of statuses and then the record: id 10 with
// type 3 reads entry 10 of m_pStatus and entry 3 of the result. An unknown id has to stop after
// the first step because the second dereferences its result.
engine::Dictionary* CWeaponConfig::getWeaponStatus(int id, int type) const {
  auto* statuses =
      engine::downcast<engine::Dictionary>(m_pStatus->objectForKey(static_cast<intptr_t>(id)));
  if (!statuses) return nullptr;
  return engine::downcast<engine::Dictionary>(statuses->objectForKey(static_cast<intptr_t>(type)));
}

engine::Array* CWeaponConfig::getWeaponBullet(int id) const {
  return engine::downcast<engine::Array>(m_pBullets->objectForKey(static_cast<intptr_t>(id)));
}

engine::String* CWeaponConfig::getWeaponType(int id) const {
  auto* weapon =
      engine::downcast<engine::Dictionary>(m_pWeapons->objectForKey(static_cast<intptr_t>(id)));
  return weapon ? weapon->valueForKey("type") : nullptr;
}

float CWeaponConfig::getWeaponRange(int id) const {
  auto* weapon =
      engine::downcast<engine::Dictionary>(m_pWeapons->objectForKey(static_cast<intptr_t>(id)));
  // An unknown weapon needs no test of its own, since floatValue answers 0 for a null row.
  return ConfigRow::floatValue(weapon, "range");
}

void CWeaponConfig::PraseEffectStep(engine::Dictionary* record, int& out) {
  // A null record or a missing "id" writes 0, so the caller's earlier value is not kept.
  out = ConfigRow::intValue(record, "id");
}

bool CWeaponConfig::getWeaponPos(int pos, int dir, engine::Vec2& offset) const {
  if (dir < 0) return false;
  auto it = m_mapPos.find(pos);
  if (it == m_mapPos.end()) return true;
  auto* record =
      engine::downcast<engine::Dictionary>(m_pPos->objectForKey(static_cast<intptr_t>(pos)));
  // A set without "num" reads 0 here. No mirrored index can then fall inside the list, so only the
  // listed directions have an offset.
  int num = ConfigRow::intValue(record, "num");
  for (const POS_STRUCT& entry : it->second) {
    for (int res : entry.res) {
      // The first Point that serves the current class decides the result. Later ones are not
      // tried, even when this one has no offset for the direction.
      if (res != RESOLUTION) continue;
      const int count = static_cast<int>(entry.offsets.size());
      if (dir < count) {
        offset = entry.offsets[dir];
      } else {
        // Only the first half of the directions is listed; the others mirror
        // it. A mirrored index outside the list keeps the caller's offset.
        long long mirrored = static_cast<long long>(num) - dir;
        // The difference is taken in 64 bits because "num" comes from the file and a very low
        // value minus dir would overflow an int. With num 16 and nine offsets, direction 12 reads
        // index 4 and negates its x, while direction 17 gives -1 and changes nothing.
        if (mirrored >= 0 && mirrored < count) {
          engine::Vec2 p = entry.offsets[static_cast<size_t>(mirrored)];
          offset = engine::Vec2(-p.x, p.y);
        }
      }
      return true;
    }
  }
  return true;
}

engine::Vec2 CWeaponConfig::getWeaponPos(int pos, int dir) const {
  // Starting from zero makes a negative direction, an unknown set and a missing offset all read as
  // (0, 0). Callers that must tell a negative direction apart need the other overload.
  engine::Vec2 offset(0, 0);
  getWeaponPos(pos, dir, offset);
  return offset;
}
