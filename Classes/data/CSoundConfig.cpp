/*
 * Maps sound ids to file paths and offers the loaded table through the global m_pSound instead of
 * a tag search. init parses the file into m_mapSound and publishes the node as its last step, so
 * getSoundConfig never returns a table whose init failed. The destructor withdraws the pointer
 * again.
 */
#include "data/CSoundConfig.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "data/ConfigFile.h"
#include "data/ConfigTable.h"
#include "engine/core/Log.h"

CSoundConfig* m_pSound = nullptr;

CSoundConfig::CSoundConfig() {}

CSoundConfig::~CSoundConfig() {
  // The test matters when a newer table has already taken the pointer: destroying the older one
  // must not clear it.
  if (m_pSound == this) m_pSound = nullptr;
  engine::log("~CSoundConfig");
}

CSoundConfig* CSoundConfig::create() { return ConfigTable::create<CSoundConfig>(); }

CSoundConfig* CSoundConfig::getSoundConfig() { return m_pSound; }

bool CSoundConfig::init() {
  engine::log("before CSoundConfig::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/sound.xml")) return false;
  setTag(ConfigTable::TAG_SOUND_CONFIG);
  engine::log("after CSoundConfig::init");
  m_pSound = this;
  return true;
}

bool CSoundConfig::initWithXml(const std::string& path) {
  engine::Data bytes;
  if (!ConfigFile::read(path, "not file", bytes)) return false;
  return loadText(ConfigFile::text(bytes));
}

bool CSoundConfig::loadText(std::string_view text) {
  // The first argument turns on entity processing, so "&amp;" in a path is stored as "&".
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    engine::log("file error!");
    return false;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root || std::string(root->Name()) != "SoundConfig") return false;
  for (const tinyxml2::XMLElement* s = root->FirstChildElement("Sound"); s;
       s = s->NextSiblingElement("Sound")) {
    const char* id = s->Attribute("id");
    const char* path = s->Attribute("path");
    // A missing or non-numeric id files the sound under 0, and a missing path is stored as "",
    // which getSoundPath answers for an unknown id too.
    m_mapSound[id ? std::atoi(id) : 0] = path ? path : "";  // a later id replaces
  }
  return true;
}

std::string CSoundConfig::getSoundPath(int id) const {
  // find leaves the map unchanged, where operator[] would insert an empty path for an unknown id.
  auto it = m_mapSound.find(id);
  return it == m_mapSound.end() ? std::string() : it->second;
}
