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

float CUnitConfig::m_fPathFactor = 5.0f;

namespace {

engine::Dictionary* retainedDictionary() {
  engine::Dictionary* d = engine::Dictionary::create();
  d->retain();
  return d;
}

std::string textAttribute(const rapidxml::xml_node<>* node, const char* name) {
  return RapidXmlDocument::value(RapidXmlDocument::attribute(node, name));
}

engine::Array* records(const rapidxml::xml_node<>* entity, const char* name) {
  engine::Array* list = engine::Array::create();
  for (rapidxml::xml_node<>* e = entity->first_node(name); e; e = e->next_sibling(name)) {
    list->addObject(ShareFunction::GetXmlLine(e));
  }
  return list;
}

}  // namespace

CUnitConfig::CUnitConfig()
    : m_pUnits(retainedDictionary()),
      m_pParts(retainedDictionary()),
      m_pEffects(retainedDictionary()),
      m_pParticles(retainedDictionary()),
      m_pSounds(retainedDictionary()) {}

CUnitConfig::~CUnitConfig() {
  m_pUnits->release();
  m_pParts->release();
  m_pEffects->release();
  m_pParticles->release();
  m_pSounds->release();
  engine::log("~CUnitConfig");
}

CUnitConfig* CUnitConfig::create() { return ConfigTable::create<CUnitConfig>(); }

bool CUnitConfig::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/entity.xml")) return false;
  setTag(ConfigTable::TAG_UNIT_CONFIG);
  return true;
}

bool CUnitConfig::initWithXml(const char* path) {
  std::string text = ConfigFile::read(path ? path : "");
  if (text.empty()) {
    engine::log("can not read xml file");
    return false;
  }
  return loadText(text, ConfigFile::baseName(path));
}

bool CUnitConfig::loadText(const std::string& text, const std::string& fileName) {
  using rapidxml::xml_node;
  if (text.empty()) {
    engine::log("can not read xml file");
    return false;
  }
  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  xml_node<>* root = doc.root("EntityConfig");
  if (!root) {
    engine::log("read root node error");
    return false;
  }
  if (const rapidxml::xml_attribute<>* path = root->first_attribute("path")) {
    m_fPathFactor = ConfigRow::toFloat(RapidXmlDocument::value(path).c_str());
  }
  for (xml_node<>* entity = root->first_node("Entity"); entity;
       entity = entity->next_sibling("Entity")) {
    int id = ConfigRow::toInt(textAttribute(entity, "id").c_str());
    m_pUnits->setObject(ShareFunction::GetXmlLine(entity), id);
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
    engine::Array* parts = engine::Array::create();
    for (xml_node<>* part = entity->first_node("Part"); part; part = part->next_sibling("Part")) {
      engine::Dictionary* record = ShareFunction::GetXmlLine(part);
      record->setObject(records(part, "Status"), textAttribute(part, "name"));
      parts->addObject(record);
    }
    m_pParts->setObject(parts, id);
    m_pEffects->setObject(records(entity, "Effect"), id);
    m_pParticles->setObject(records(entity, "Particle"), id);
    m_pSounds->setObject(records(entity, "Sound"), id);
  }
  return true;
}

CUnitConfig* CUnitConfig::getUnitConfig() {
  return ConfigTable::find<CUnitConfig>(ConfigTable::TAG_UNIT_CONFIG);
}

engine::Array* CUnitConfig::listFor(const engine::Dictionary* lists, int id) {
  return dynamic_cast<engine::Array*>(lists->objectForKey(static_cast<intptr_t>(id)));
}

engine::Dictionary* CUnitConfig::getUnitInfo(int id) const {
  return dynamic_cast<engine::Dictionary*>(m_pUnits->objectForKey(static_cast<intptr_t>(id)));
}

int CUnitConfig::GetUnitType(int id) const {
  engine::Dictionary* unit = getUnitInfo(id);
  return unit ? ConfigRow::intValue(unit, "type") : -1;
}

engine::Array* CUnitConfig::GetUnitParts(int id) const { return listFor(m_pParts, id); }

engine::Dictionary* CUnitConfig::GetUnitEffect(int id, int type) const {
  engine::Array* effects = listFor(m_pEffects, id);
  if (!effects) return nullptr;
  for (engine::Ref* object : *effects) {
    auto* effect = dynamic_cast<engine::Dictionary*>(object);
    if (effect && ConfigRow::intValue(effect, "type") == type) return effect;
  }
  return nullptr;
}

int CUnitConfig::GetUnitSoundByName(int id, int type) const {
  engine::Array* sounds = listFor(m_pSounds, id);
  if (!sounds) return 0;
  for (engine::Ref* object : *sounds) {
    auto* sound = dynamic_cast<engine::Dictionary*>(object);
    if (sound && ConfigRow::intValue(sound, "type") == type) {
      return ConfigRow::intValue(sound, "id");
    }
  }
  return 0;
}

engine::Array* CUnitConfig::GetUnitParticle(int id, int type) const {
  engine::Array* particles = listFor(m_pParticles, id);
  if (!particles) return nullptr;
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
  for (const std::string& item : items) out.push_back(ConfigRow::toInt(item.c_str()));
  return true;
}

bool CUnitConfig::GetUnitFrame(int id, std::string& out) const {
  auto it = m_mapFrame.find(id);
  if (it == m_mapFrame.end()) return false;
  out = it->second;
  return true;
}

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
  if (it == m_mapPlace.end()) return engine::Vec2(0, 0);
  return ShareFunction::strToPoint(it->second.c_str());
}

int CUnitConfig::bulletCount(int weaponId) {
  CWeaponConfig* weapons = CWeaponConfig::getWeaponConfig();
  engine::Array* bullets = weapons ? weapons->getWeaponBullet(weaponId) : nullptr;
  return bullets ? static_cast<int>(bullets->count()) : 0;
}

int CUnitConfig::GetAirWeaponBulletNum(int id) const {
  engine::Dictionary* unit = getUnitInfo(id);
  if (!unit) return 0;
  int air = ConfigRow::intValue(unit, "air_weapon");
  if (air >= 1) return bulletCount(air);
  int main = ConfigRow::intValue(unit, "weapon");
  return main >= 1 ? bulletCount(main) : 0;
}

int CUnitConfig::GetGroundWeaponBulletNum(int id) const {
  engine::Dictionary* unit = getUnitInfo(id);
  if (!unit) return 0;
  int main = ConfigRow::intValue(unit, "weapon");
  return main >= 1 ? bulletCount(main) : 0;
}
