/*
 * Turns the placement XML into nested dictionaries and answers lookups from them. Loading runs
 * from init() through initWithXml() to loadText(), which builds the table and then reads the scale
 * factors back out of it through the same getPlist() that callers use. Lookups walk class, layer
 * and item, and turn the attribute text into points, sizes and rectangles anew on each call.
 * RESOLUTION has to be set before loading, because the scale factors are picked for the class
 * current at that moment.
 */
#include "data/UIConfig.h"

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/RapidXmlDocument.h"
#include "data/Resolution.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

UIConfig* m_pUIConfig = nullptr;

UIConfig::UIConfig() {}

// Gives back the reference loadText() took. The global is cleared only if it still points here, so
// destroying an older table leaves a newer published one in place.
UIConfig::~UIConfig() {
  if (m_pTable) m_pTable->release();
  if (m_pUIConfig == this) m_pUIConfig = nullptr;
  engine::log("~UIConfig");
}

// Publishes the table only after a successful load; on failure the global keeps whatever it
// pointed at before.
bool UIConfig::init() {
  bool ok = initWithXml("config/ui.xml");
  if (ok) m_pUIConfig = this;
  return ok;
}

UIConfig* UIConfig::getUIConfig() { return m_pUIConfig; }

// A failed read returns before loadText(), so a table loaded earlier survives it.
bool UIConfig::initWithXml(const std::string& path) {
  std::string text;
  if (!ConfigFile::read(path, "can not read xml file", text)) return false;
  return loadText(text, ConfigFile::baseName(path));
}

// Starts from a new table each time. The old one is dropped before parsing, so malformed XML
// leaves an empty table, while well-formed XML without a UIConfig root returns true with an empty
// table and unchanged scale factors.
bool UIConfig::loadText(const std::string& text, const std::string& fileName) {
  using rapidxml::xml_node;
  if (m_pTable) m_pTable->release();
  m_pTable = engine::Dictionary::create();
  // This reference keeps the table alive between calls; it is paired with the release in the
  // destructor or at the next load.
  m_pTable->retain();

  RapidXmlDocument doc;
  if (!doc.parse(text, fileName)) return false;
  if (xml_node<>* root = doc.root("UIConfig")) {
    for (xml_node<>* layer = root->first_node("Layer"); layer;
         layer = layer->next_sibling("Layer")) {
      const rapidxml::xml_attribute<>* res = layer->first_attribute("resolution");
      const rapidxml::xml_attribute<>* name = layer->first_attribute("name");
      if (!res || !name) {
        engine::log("UIConfig: Layer without resolution or name skipped");
        continue;
      }
      // The class number is the outer key: resolution="2" is stored under 2, the same integer key
      // findLayer() looks up.
      intptr_t cls = ConfigRow::toInt(RapidXmlDocument::value(res).c_str());
      engine::Dictionary* classDict = static_cast<engine::Dictionary*>(m_pTable->objectForKey(cls));
      // The first layer of a class creates that class's dictionary; later layers of the class join
      // it.
      if (!classDict) {
        classDict = engine::Dictionary::create();
        m_pTable->setObject(classDict, cls);
      }
      // Holds the layer's own attributes first and then its items, in one dictionary. An item
      // therefore must not be named like a layer attribute such as "plist".
      engine::Dictionary* layerDict = ShareFunction::GetXmlLine(layer);
      const std::string layerName = RapidXmlDocument::value(name);
      classDict->setObject(layerDict, layerName);  // a later layer of that name replaces
      for (xml_node<>* item = layer->first_node("Item"); item; item = item->next_sibling("Item")) {
        const rapidxml::xml_attribute<>* itemName = item->first_attribute("name");
        if (!itemName) {
          engine::log("UIConfig: Item without name in layer %s skipped", layerName.c_str());
          continue;
        }
        layerDict->setObject(ShareFunction::GetXmlLine(item), RapidXmlDocument::value(itemName));
      }
    }
  }

  // The scale factors of the current class; an empty value keeps the old one.
  struct {
    const char* layer;
    float* target;
  } const scales[] = {
      {"Resolution", &FSCALE}, {"ResolutionFull", &FSCALEFULL}, {"ResolutionUnit", &FSCALE_UNIT}};
  // Here "plist" holds a number instead of a sheet name. With RESOLUTION 2, a layer "Resolution"
  // of class 2 with plist="0.5" sets FSCALE to 0.5.
  for (const auto& s : scales) {
    std::string plist = getPlist(s.layer, RESOLUTION);
    if (!plist.empty()) *s.target = ConfigRow::toFloat(plist.c_str());
  }
  return true;
}

// Each step may come up empty: no table before the first load, no such class, no such layer. All
// of them give null, which findItem() and attributeText() accept.
engine::Dictionary* UIConfig::findLayer(const std::string& layer, int resolution) const {
  if (!m_pTable) return nullptr;
  auto* classDict =
      dynamic_cast<engine::Dictionary*>(m_pTable->objectForKey(static_cast<intptr_t>(resolution)));
  if (!classDict) return nullptr;
  return dynamic_cast<engine::Dictionary*>(classDict->objectForKey(layer));
}

engine::Dictionary* UIConfig::findItem(const std::string& layer, int resolution,
                                       const std::string& item) const {
  engine::Dictionary* layerDict = findLayer(layer, resolution);
  if (!layerDict) return nullptr;
  // An attribute of the layer is an engine string, not an item.
  return dynamic_cast<engine::Dictionary*>(layerDict->objectForKey(item));
}

// Takes a null dictionary so that callers can pass a lookup result on unchecked.
std::string UIConfig::attributeText(const engine::Dictionary* dict, const std::string& key) {
  engine::String* s = dict ? dict->valueForKey(key) : nullptr;
  return s ? s->getString() : std::string();
}

std::string UIConfig::getPlist(const std::string& layer, int resolution) const {
  return attributeText(findLayer(layer, resolution), "plist");
}

// The outputs are written only once the item is found. For a found item they are all overwritten,
// even where the attribute is absent.
bool UIConfig::getUIInfo(const std::string& layer, int resolution, const std::string& item,
                         engine::Vec2& anchor, engine::Vec2& offset) const {
  engine::Dictionary* d = findItem(layer, resolution, item);
  if (!d) return false;
  anchor = ShareFunction::strToPoint(attributeText(d, "anchor").c_str());
  offset = ShareFunction::strToPoint(attributeText(d, "offset").c_str());
  return true;
}

bool UIConfig::getUIInfo(const std::string& layer, int resolution, const std::string& item,
                         engine::Vec2& anchor, engine::Vec2& offset, engine::Size& size) const {
  engine::Dictionary* d = findItem(layer, resolution, item);
  if (!d) return false;
  anchor = ShareFunction::strToPoint(attributeText(d, "anchor").c_str());
  offset = ShareFunction::strToPoint(attributeText(d, "offset").c_str());
  // A size is written like a point: "600,40" becomes width 600 and height 40.
  size = engine::Size(ShareFunction::strToPoint(attributeText(d, "size").c_str()));
  return true;
}

bool UIConfig::getUIInfo(const std::string& layer, int resolution, const std::string& item,
                         engine::Vec2& anchor, engine::Vec2& offset, engine::Rect& rect) const {
  engine::Dictionary* d = findItem(layer, resolution, item);
  if (!d) return false;
  anchor = ShareFunction::strToPoint(attributeText(d, "anchor").c_str());
  offset = ShareFunction::strToPoint(attributeText(d, "offset").c_str());
  rect = ShareFunction::strToRect(attributeText(d, "rect").c_str());
  return true;
}

// Static, so callers need no table pointer: with no table published it returns false, just as for
// a missing item.
bool UIConfig::placement(const std::string& layer, const std::string& item, Placement& out) {
  UIConfig* ui = getUIConfig();
  engine::Dictionary* d = ui != nullptr ? ui->findItem(layer, RESOLUTION, item) : nullptr;
  if (!d) return false;
  out.anchor = ShareFunction::strToPoint(attributeText(d, "anchor").c_str());
  out.offset = ShareFunction::strToPoint(attributeText(d, "offset").c_str());
  out.size = engine::Size(ShareFunction::strToPoint(attributeText(d, "size").c_str()));
  out.rect = ShareFunction::strToRect(attributeText(d, "rect").c_str());
  return true;
}

bool UIConfig::getResRect(const std::string& layer, int resolution, const std::string& item,
                          engine::Rect& rect) const {
  engine::Dictionary* d = findItem(layer, resolution, item);
  if (!d) return false;
  rect = ShareFunction::strToRect(attributeText(d, "rect").c_str());
  return true;
}
