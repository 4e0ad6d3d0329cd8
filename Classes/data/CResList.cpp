/*
 * Loads the names of the sprite sheets to preload and turns a name into the sheet file to open.
 * The node's init reads the XML through initWithXml and loadText into a vector, and takes its tag
 * only after that succeeds. The static getResList finds the node by that tag and hands out a copy
 * of the list, which callers then pass entry by entry to sheetFile.
 */
#include "data/CResList.h"

#include "data/ConfigFile.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"

CResList::CResList() {}

CResList::~CResList() { engine::log("~CResList"); }

CResList* CResList::create() { return ConfigTable::create<CResList>(); }

bool CResList::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/res_list.xml")) return false;
  setTag(ConfigTable::TAG_RES_LIST);
  return true;
}

bool CResList::initWithXml(const std::string& path) {
  std::string text;
  if (!ConfigFile::read(path, "can not read xml file", text)) return false;
  return loadText(text, ConfigFile::baseName(path));
}

bool CResList::loadText(const std::string& text, const std::string& fileName) {
  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  rapidxml::xml_node<>* root = doc.root("ResList");
  // A well-formed file without the root counts as loaded and adds nothing.
  if (!root) return true;
  for (rapidxml::xml_node<>* res = root->first_node("res"); res; res = res->next_sibling("res")) {
    const rapidxml::xml_attribute<>* path = res->first_attribute("path");
    if (!path) {
      engine::log("%s: res without path skipped", fileName.c_str());
      continue;
    }
    // Entries are appended, so loading a second text extends the list instead of replacing it.
    m_vList.push_back(RapidXmlDocument::value(path));
  }
  return true;
}

std::string CResList::sheetFile(const std::string& name) {
  return name.find('@') == std::string::npos ? name + ".plist"
                                             : name + std::to_string(RESOLUTION) + ".plist";
}

std::vector<std::string> CResList::getResList() {
  CResList* table = ConfigTable::find<CResList>(ConfigTable::TAG_RES_LIST);
  return table ? table->getList() : std::vector<std::string>();
}
