/*
 * Turns an XML text of conversations into a dictionary of line arrays keyed by integer id, and
 * copies one conversation at a time into plain structs. init loads through initWithXml, whose
 * callback passes the file's text to loadText, and sets the tag only after that succeeds.
 * getTalkInfo reads the same dictionary, so it answers false until some text has parsed.
 */
#include "data/TalkConfig.h"

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "engine/base/Array.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

TalkConfig::TalkConfig() {}

TalkConfig::~TalkConfig() {
  if (m_pTalks) m_pTalks->release();
  engine::log("~TalkConfig");
}

TalkConfig* TalkConfig::create() { return ConfigTable::create<TalkConfig>(); }

bool TalkConfig::init() {
  engine::log("before TalkConfig::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/talk.xml")) return false;
  setTag(ConfigTable::TAG_TALK_CONFIG);
  engine::log("after TalkConfig::init");
  return true;
}

bool TalkConfig::initWithXml(const std::string& path) {
  return ConfigFile::readXml(path, [this](std::string_view text, const std::string& fileName) {
    return loadText(text, fileName);
  });
}

bool TalkConfig::loadText(std::string_view text, const std::string& fileName) {
  using rapidxml::xml_node;
  RapidXmlDocument doc;
  if (!ConfigFile::parseXml(text, fileName, doc)) return false;
  // Created only after a successful parse and kept by later loads, which add to it; the retain
  // pairs with the destructor's release.
  if (!m_pTalks) {
    m_pTalks = engine::Dictionary::create();
    m_pTalks->retain();
  }
  xml_node<>* root = doc.root("TalkConfig");
  if (!root) return true;
  for (xml_node<>* talk = root->first_node("Talk"); talk; talk = talk->next_sibling("Talk")) {
    engine::Array* lines = ShareFunction::GetXmlLines(talk, "Element");
    std::string id = RapidXmlDocument::value(RapidXmlDocument::attribute(talk, "id"));
    // The key is an integer, as in getTalkInfo: id="12" is stored under 12 and found by
    // getTalkInfo(12).
    m_pTalks->setObject(lines, static_cast<intptr_t>(ConfigRow::toInt(id.c_str())));
  }
  return true;
}

TalkConfig* TalkConfig::getTalkConfig() {
  return ConfigTable::find<TalkConfig>(ConfigTable::TAG_TALK_CONFIG);
}

bool TalkConfig::getTalkInfo(int id, std::vector<TALK_INFO>& out) const {
  if (!m_pTalks) return false;
  auto* lines = dynamic_cast<engine::Array*>(m_pTalks->objectForKey(static_cast<intptr_t>(id)));
  // An unknown id gives a null here too, which counts as an empty talk.
  if (!lines) return true;
  for (engine::Ref* object : *lines) {
    auto* line = dynamic_cast<engine::Dictionary*>(object);
    TALK_INFO info;
    info.person = ConfigRow::intValue(line, "person");
    info.pos = ConfigRow::intValue(line, "pos");
    info.text = ConfigRow::text(line, "text");
    out.push_back(std::move(info));
  }
  return true;
}
