/*
 * Loads numbered texts from an XML file into a map and hands out copies by number. init reads the
 * file, loadText parses it and fills the map, and only then is the tag set by which the static
 * getMsgTxt finds the table.
 */
#include "data/CMsgTxt.h"

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "engine/core/Log.h"

CMsgTxt::CMsgTxt() {}

CMsgTxt::~CMsgTxt() { engine::log("~CMsgTxt"); }

CMsgTxt* CMsgTxt::create() { return ConfigTable::create<CMsgTxt>(); }

bool CMsgTxt::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/msg_txt.xml")) return false;
  setTag(ConfigTable::TAG_MSG_TXT);
  return true;
}

bool CMsgTxt::initWithXml(const std::string& path) {
  std::string text;
  if (!ConfigFile::read(path, "can not read xml file", text)) return false;
  return loadText(text, ConfigFile::baseName(path));
}

bool CMsgTxt::loadText(const std::string& text, const std::string& fileName) {
  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  rapidxml::xml_node<>* root = doc.root("MsgTxt");
  // A well-formed document with another root counts as success and adds nothing, so init still
  // tags the table and lookups answer with empty strings.
  if (!root) return true;
  for (rapidxml::xml_node<>* txt = root->first_node("txt"); txt; txt = txt->next_sibling("txt")) {
    const rapidxml::xml_attribute<>* id = txt->first_attribute("id");
    if (!id) {
      engine::log("%s: txt without id skipped", fileName.c_str());
      continue;
    }
    // The text is the first child node's value; no content gives "".
    std::string value = RapidXmlDocument::value(txt->first_node());
    const int key = ConfigRow::toInt(RapidXmlDocument::value(id).c_str());
    // emplace leaves an existing entry alone and reports false: of two entries with id 27, the
    // first text stays and the second is only logged.
    if (!m_mapTxt.emplace(key, value).second)
      engine::log("%s: txt %d given twice, the first kept", fileName.c_str(), key);
  }
  return true;
}

std::string CMsgTxt::getMsgTxt(int id) {
  CMsgTxt* table = ConfigTable::find<CMsgTxt>(ConfigTable::TAG_MSG_TXT);
  return table ? table->getTxt(id) : std::string();
}

std::string CMsgTxt::getTxt(int id) const {
  auto it = m_mapTxt.find(id);
  return it == m_mapTxt.end() ? std::string() : it->second;
}
