// Arbitrary bytes as an element-layout file and as a RapidXML table dump:
// parsed in place on a copy, every element and attribute visited.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boss/BossDamageReward.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/LegionAuthorityData.h"
#include "data/RapidXmlDocument.h"
#include "data/TableDumpLoader.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Log.h"

namespace {

// Adds up the lengths of attribute names and values and of element values below node, so that each
// accessor runs on them; node itself contributes nothing.
size_t visit(const rapidxml::xml_node<>* node, int depth) {
  size_t n = 0;
  for (const rapidxml::xml_node<>* child = node->first_node(); child;
       child = child->next_sibling()) {
    for (const rapidxml::xml_attribute<>* a = child->first_attribute(); a;
         a = a->next_attribute()) {
      n += RapidXmlDocument::name(a).size() + RapidXmlDocument::value(a).size();
    }
    n += RapidXmlDocument::value(child).size();
    // Stops descending at the depth limit to bound the stack: from depth 0, children are still
    // read at kMaxDepth, but nothing beneath them.
    if (depth < RapidXmlDocument::kMaxDepth) n += visit(child, depth + 1);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const engine::LogSink quiet = engine::setLogSink([](const std::string&) {});
  (void)quiet;
  // One const copy serves every loader below, so each starts from the same bytes.
  const std::string text(reinterpret_cast<const char*>(data), size);
  RapidXmlDocument doc;
  if (doc.parse(text, "fuzz.xml")) (void)visit(&doc.document(), 0);
  TableDumpLoader::parseWithRapidXml(text, "t_dict_fuzz.xml", [](const DumpRecord& record) {
    (void)TableDumpLoader::toMapRow(record);
  });
  // The element-layout tables themselves.
  {
    // These tables live only to the end of this block and are destroyed before the pool is
    // drained.
    CMsgTxt texts;
    texts.loadText(text, "msg_txt.xml");
    (void)texts.getTxt(1);
    CResList resources;
    resources.loadText(text, "res_list.xml");
    UIConfig ui;
    if (ui.loadText(text, "ui.xml")) {
      engine::Vec2 a, o;
      (void)ui.getUIInfo("loading", 2, "btn_login", a, o);
      (void)ui.getPlist("Resolution", 2);
    }
    LegionAuthorityData legion;
    legion.loadText(text, "t_dict_legion_authority.xml");
    (void)legion.getFname(1);
    BossDamageReward boss;
    boss.loadText(text, "t_dict_boss_hurt_reward.xml");
  }
  // Empties the pool after each input, as one process runs many and autoreleased objects would
  // pile up.
  engine::AutoreleasePool::getInstance().drain();
  return 0;
}
