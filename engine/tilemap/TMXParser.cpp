/*
 * Reads TMX map text into a TMXMapInfo. parse() checks the XML and its root, then readMap() takes
 * the map attributes, properties and tilesets before readLayers() walks the layers, object groups
 * and nested groups recursively. Helpers return false after recording a reason in a Fault; that
 * false climbs to parse(), which logs one line and discards the partly filled map, so callers get
 * a complete model or null. Elements that are merely not supported are logged and skipped.
 */
#include "engine/tilemap/TMXParser.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/tilemap/TMXTileData.h"

using tinyxml2::XML_SUCCESS;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace engine {

namespace {

// Carries the first fault of a parse; the parse stops at it.
struct Fault {
  std::string what;
  // Returns false so that a caller can record and fail in one statement. A later message never
  // replaces the first one.
  bool set(std::string w) {
    if (what.empty()) what = std::move(w);
    return false;
  }
};

// A missing attribute and an empty one look the same here; code that must tell them apart asks
// Attribute() directly.
const char* attr(const XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// An absent optional attribute leaves `out` alone, so callers put the default there first. A
// present but malformed value is a fault even when the attribute is optional.
bool intAttr(const XMLElement* e, const char* name, int& out, bool required, Fault& fault) {
  if (!e->Attribute(name)) {
    if (required) return fault.set(std::string("missing attribute '") + name + "'");
    return true;
  }
  if (e->QueryIntAttribute(name, &out) != XML_SUCCESS)
    return fault.set(std::string("bad attribute '") + name + "'");
  return true;
}

bool floatAttr(const XMLElement* e, const char* name, float& out, bool required, Fault& fault) {
  if (!e->Attribute(name)) {
    if (required) return fault.set(std::string("missing attribute '") + name + "'");
    return true;
  }
  if (e->QueryFloatAttribute(name, &out) != XML_SUCCESS)
    return fault.set(std::string("bad attribute '") + name + "'");
  return true;
}

// An absent attribute counts as success and leaves `out` as it was. Tile ids need this unsigned
// form because a flip bit such as 0x80000000 does not fit a positive int.
bool unsignedAttr(const XMLElement* e, const char* name, uint32_t& out, Fault& fault) {
  if (!e->Attribute(name)) return true;
  unsigned v = 0;
  if (e->QueryUnsignedAttribute(name, &v) != XML_SUCCESS)
    return fault.set(std::string("bad attribute '") + name + "'");
  out = v;
  return true;
}

void readProperties(const XMLElement* owner, TMXPropertyList& out) {
  const XMLElement* props = owner->FirstChildElement("properties");
  if (!props) return;
  for (const XMLElement* p = props->FirstChildElement("property"); p;
       p = p->NextSiblingElement("property")) {
    TMXProperty prop;
    prop.name = attr(p, "name");
    // Without a type attribute the property keeps the "string" set by TMXProperty.
    if (p->Attribute("type")) prop.type = p->Attribute("type");
    // Multi-line strings are written as the element's text instead of a value.
    if (p->Attribute("value")) {
      prop.value = p->Attribute("value");
    } else if (p->GetText()) {
      prop.value = p->GetText();
    }
    out.push_back(std::move(prop));
  }
}

bool checkSize(int w, int h, Fault& fault) {
  // The sides are bounded before the product is formed, and one factor is widened to long so the
  // multiplication is not done in int.
  if (w <= 0 || h <= 0 || w > TMXParser::kMaxSide || h > TMXParser::kMaxSide ||
      static_cast<long>(w) * h > TMXParser::kMaxTiles) {
    return fault.set("bad size " + std::to_string(w) + " x " + std::to_string(h));
  }
  return true;
}

// Everything of a <tileset> but firstgid and source, which only the map gives.
bool readTilesetBody(const XMLElement* e, TMXTilesetInfo& ts, Fault& fault) {
  ts.name = attr(e, "name");
  // None of these attributes is required; an absent one keeps the default from TMXTilesetInfo.
  if (!floatAttr(e, "tilewidth", ts.tileWidth, false, fault) ||
      !floatAttr(e, "tileheight", ts.tileHeight, false, fault) ||
      !intAttr(e, "spacing", ts.spacing, false, fault) ||
      !intAttr(e, "margin", ts.margin, false, fault) ||
      !intAttr(e, "tilecount", ts.tileCount, false, fault) ||
      !intAttr(e, "columns", ts.columns, false, fault)) {
    return false;
  }
  if (const XMLElement* image = e->FirstChildElement("image")) {
    ts.imageSource = attr(image, "source");
  }
  for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
    uint32_t id = 0;
    // Tested separately because unsignedAttr() accepts a missing attribute, which would file the
    // properties under tile 0.
    if (!t->Attribute("id")) return fault.set("tile without id in tileset '" + ts.name + "'");
    if (!unsignedAttr(t, "id", id, fault)) return false;
    TMXPropertyList props;
    readProperties(t, props);
    // Tiles without properties get no entry. If an id appears twice with properties, the later
    // element replaces the earlier.
    if (!props.empty()) ts.tileProperties[id] = std::move(props);
  }
  return true;
}

bool readTileset(const XMLElement* e, const std::string& mapFile,
                 const TMXParser::FileReader& reader, TMXTilesetInfo& ts, Fault& fault) {
  if (!e->Attribute("firstgid")) return fault.set("tileset without firstgid");
  if (!unsignedAttr(e, "firstgid", ts.firstGid, fault)) return false;
  ts.source = attr(e, "source");
  // No source means the tileset is embedded and its body is this same element.
  if (ts.source.empty()) return readTilesetBody(e, ts, fault);

  // An external set: its tiles' properties must not go missing silently, so
  // any problem with the file fails the map.
  std::string path = ts.source[0] == '/' ? ts.source : TMXParser::folderOf(mapFile) + ts.source;
  std::string text;
  if (!reader || !reader(path, text) || text.empty()) {
    return fault.set("cannot read tileset " + path);
  }
  XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != XML_SUCCESS) {
    return fault.set("bad XML in tileset " + path + " (" + doc.ErrorName() + ")");
  }
  const XMLElement* root = doc.RootElement();
  if (!root || std::strcmp(root->Name(), "tileset") != 0) {
    return fault.set("no <tileset> in " + path);
  }
  // A fault keeps its first message, so the body reports into a separate one; the path can then be
  // put in front of the text before it reaches the caller's fault.
  Fault inner;
  if (!readTilesetBody(root, ts, inner)) return fault.set("tileset " + path + ": " + inner.what);
  return true;
}

// Each encoding ends in the same form, `raw` with one 32-bit id per tile and flip bits still set,
// and a shared loop then splits it. The layer's width and height must already have passed
// checkSize().
bool readLayerData(const XMLElement* data, TMXLayerInfo& layer, Fault& fault) {
  // Widening the first factor makes the product a size_t rather than an int.
  const size_t expected = static_cast<size_t>(layer.width) * layer.height;
  const std::string encoding = attr(data, "encoding");
  const std::string compression = attr(data, "compression");
  const char* rawText = data->GetText();
  const std::string text = rawText ? rawText : "";
  std::vector<uint32_t> raw;
  std::string error;
  if (encoding == "csv") {
    if (!compression.empty()) return fault.set("csv data cannot be compressed");
    if (!TMXTileData::parseCsv(text, expected, raw, error)) return fault.set(error);
  } else if (encoding == "base64") {
    std::vector<uint8_t> bytes;
    if (!TMXTileData::decodeBase64(text, bytes, error)) return fault.set(error);
    if (!compression.empty()) {
      std::vector<uint8_t> inflated;
      // Ids are four bytes each, so a 100 x 100 layer should inflate to 40000 bytes.
      if (!TMXTileData::inflate(bytes, compression, expected * 4, inflated, error)) {
        return fault.set(error);
      }
      bytes.swap(inflated);
    }
    if (!TMXTileData::idsFromBytes(bytes, expected, raw, error)) return fault.set(error);
  } else if (encoding.empty()) {
    // With no encoding the ids are child elements, one per tile.
    raw.reserve(expected);
    for (const XMLElement* t = data->FirstChildElement("tile"); t;
         t = t->NextSiblingElement("tile")) {
      // Tested before the push, so surplus elements end the read at once and `raw` never outgrows
      // the reserved space.
      if (raw.size() == expected) return fault.set("more tiles than width x height");
      // A tile element without a gid stays 0, the empty tile.
      uint32_t gid = 0;
      if (!unsignedAttr(t, "gid", gid, fault)) return false;
      raw.push_back(gid);
    }
    // Too few tiles is a fault as well, because the loop below reads `raw` at each index up to
    // `expected`.
    if (raw.size() != expected) {
      return fault.set("tile count " + std::to_string(raw.size()) + " is not width x height " +
                       std::to_string(expected));
    }
  } else {
    return fault.set("unsupported encoding '" + encoding + "'");
  }
  layer.gids.resize(expected);
  layer.flags.resize(expected);
  for (size_t i = 0; i < expected; ++i) {
    // 0x80000005 splits into flag 0x80000000 and id 5; an unflipped 5 keeps flag 0.
    layer.flags[i] = raw[i] & TMX_FLIPPED_ALL;
    layer.gids[i] = raw[i] & ~static_cast<uint32_t>(TMX_FLIPPED_ALL);
  }
  return true;
}

bool readLayer(const XMLElement* e, const TMXMapInfo& map, TMXLayerInfo& layer, Fault& fault) {
  layer.name = attr(e, "name");
  // A layer without its own size takes the map's; its attributes, if present, override that.
  layer.width = map.width;
  layer.height = map.height;
  int visible = 1;
  Fault inner;
  // The order matters: checkSize() comes last because it judges the values the earlier calls have
  // read, and the chain stops at the first failure.
  bool ok = intAttr(e, "width", layer.width, false, inner) &&
            intAttr(e, "height", layer.height, false, inner) &&
            intAttr(e, "visible", visible, false, inner) &&
            floatAttr(e, "opacity", layer.opacity, false, inner) &&
            checkSize(layer.width, layer.height, inner);
  if (ok) {
    layer.visible = visible != 0;
    readProperties(e, layer.properties);
    const XMLElement* data = e->FirstChildElement("data");
    ok = data ? readLayerData(data, layer, inner) : inner.set("no <data>");
  }
  // The inner fault lets the message carry the layer's name, as in "layer 'ground': no data".
  if (!ok) return fault.set("layer '" + layer.name + "': " + inner.what);
  return true;
}

bool readObjectGroup(const XMLElement* e, TMXObjectGroupInfo& group, Fault& fault) {
  group.name = attr(e, "name");
  readProperties(e, group.properties);
  for (const XMLElement* o = e->FirstChildElement("object"); o;
       o = o->NextSiblingElement("object")) {
    TMXObjectInfo obj;
    uint32_t gid = 0;
    // A new fault per object, whose text is then prefixed with the group's name. Each numeric
    // attribute is optional and defaults to 0.
    Fault inner;
    if (!intAttr(o, "id", obj.id, false, inner) || !floatAttr(o, "x", obj.x, false, inner) ||
        !floatAttr(o, "y", obj.y, false, inner) ||
        !floatAttr(o, "width", obj.width, false, inner) ||
        !floatAttr(o, "height", obj.height, false, inner) || !unsignedAttr(o, "gid", gid, inner)) {
      return fault.set("object group '" + group.name + "': " + inner.what);
    }
    obj.name = attr(o, "name");
    // Newer editors write the object's type as "class".
    obj.type = o->Attribute("type") ? attr(o, "type") : attr(o, "class");
    // Object gids carry the same flip bits as layer tiles and are split the same way; an object
    // without a gid keeps 0 in both fields.
    obj.flags = gid & TMX_FLIPPED_ALL;
    obj.gid = gid & ~static_cast<uint32_t>(TMX_FLIPPED_ALL);
    readProperties(o, obj.properties);
    group.objects.push_back(std::move(obj));
  }
  return true;
}

// Where a layer or object group stands among the map's groups, and what the
// enclosing groups do to it.
struct GroupScope {
  std::string path;  // names of the enclosing groups joined by '/', "" at the top
  bool visible = true;
  float opacity = 1.0f;
  // Lets readLayers() tell a tileset directly under the map, already read by readMap(), from one
  // inside a group, which is logged as not read.
  bool top = true;  // the map itself, whose tilesets readMap reads
};

// Reads the layers, object groups and groups among the children of `parent`
// (the map or a group) in document order. `properties` (the owner's own)
// and tilesets are read by the caller; every other element gets one line.
bool readLayers(const XMLElement* parent, const std::string& mapFile, const GroupScope& scope,
                TMXMapInfo& map, long& totalTiles, Fault& fault) {
  for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* name = e->Name();
    if (std::strcmp(name, "layer") == 0) {
      // The entry is added first and filled in place, so a fault leaves a partial one behind; that
      // does no harm because parse() then drops the whole map.
      map.layers.emplace_back();
      TMXLayerInfo& layer = map.layers.back();
      if (!readLayer(e, map, layer, fault)) return false;
      layer.group = scope.path;
      layer.visible = layer.visible && scope.visible;
      // Scope values are already combined from the outside in: a layer at 0.5 inside a group at
      // 0.5 ends at 0.25.
      layer.opacity *= scope.opacity;
      // The count is shared by reference through the recursion, so the limit covers the layers of
      // all groups together. It is tested after each layer, whose own size checkSize() has already
      // bounded.
      totalTiles += static_cast<long>(layer.gids.size());
      if (totalTiles > TMXParser::kMaxMapTiles) return fault.set("too many tiles in all layers");
    } else if (std::strcmp(name, "objectgroup") == 0) {
      map.objectGroups.emplace_back();
      if (!readObjectGroup(e, map.objectGroups.back(), fault)) return false;
      map.objectGroups.back().group = scope.path;
    } else if (std::strcmp(name, "group") == 0) {
      GroupScope inner;
      inner.top = false;
      const std::string groupName = attr(e, "name");
      // At the top level the path is the bare group name, with no leading slash. An unnamed group
      // inside "a" gives "a/".
      inner.path = scope.path.empty() ? groupName : scope.path + "/" + groupName;
      int visible = 1;
      float opacity = 1.0f;
      Fault bad;
      if (!intAttr(e, "visible", visible, false, bad) ||
          !floatAttr(e, "opacity", opacity, false, bad)) {
        return fault.set("group '" + inner.path + "': " + bad.what);
      }
      // A hidden outer group hides everything below it, whatever the inner elements say.
      inner.visible = scope.visible && visible != 0;
      inner.opacity = scope.opacity * opacity;
      if (e->FirstChildElement("properties")) {
        log("TMX %s: properties of group '%s' not read", mapFile.c_str(), inner.path.c_str());
      }
      // Recursing at this point puts the group's layers among their neighbours in document order.
      if (!readLayers(e, mapFile, inner, map, totalTiles, fault)) return false;
    } else if (std::strcmp(name, "imagelayer") == 0) {
      log("TMX %s: image layer '%s' not read", mapFile.c_str(), attr(e, "name"));
    } else if (std::strcmp(name, "properties") == 0 ||
               (scope.top && std::strcmp(name, "tileset") == 0)) {
      // read by the caller
    } else {
      log("TMX %s: element <%s> not read", mapFile.c_str(), name);
    }
  }
  return true;
}

bool readMap(const XMLElement* root, const std::string& mapFile,
             const TMXParser::FileReader& reader, TMXMapInfo& map, Fault& fault) {
  const std::string orientation = attr(root, "orientation");
  if (orientation == "orthogonal") {
    map.orientation = TMXOrientation::ORTHOGONAL;
  } else if (orientation == "isometric") {
    map.orientation = TMXOrientation::ISOMETRIC;
  } else {
    return fault.set("unsupported orientation '" + orientation + "'");
  }
  // Evaluated left to right, so checkSize() sees both sides only after they have been read.
  if (!intAttr(root, "width", map.width, true, fault) ||
      !intAttr(root, "height", map.height, true, fault) ||
      !floatAttr(root, "tilewidth", map.tileWidth, true, fault) ||
      !floatAttr(root, "tileheight", map.tileHeight, true, fault) ||
      !checkSize(map.width, map.height, fault)) {
    return false;
  }
  // Written as a negated comparison so that NaN is rejected too; infinity passes that test and
  // needs isfinite().
  if (!(map.tileWidth > 0) || !(map.tileHeight > 0) || !std::isfinite(map.tileWidth) ||
      !std::isfinite(map.tileHeight)) {
    return fault.set("bad tile size");
  }
  readProperties(root, map.properties);
  // Tilesets first: Tiled writes them before any layer, and a layer's ids
  // mean nothing without them.
  for (const XMLElement* e = root->FirstChildElement("tileset"); e;
       e = e->NextSiblingElement("tileset")) {
    map.tilesets.emplace_back();
    if (!readTileset(e, mapFile, reader, map.tilesets.back(), fault)) return false;
  }
  long totalTiles = 0;
  // The default scope stands for the map itself: empty path, visible, full opacity.
  return readLayers(root, mapFile, GroupScope(), map, totalTiles, fault);
}

}  // namespace

// Keeps the trailing slash so a file name can be appended directly: "maps/town.tmx" gives "maps/"
// and "town.tmx" gives "".
std::string TMXParser::folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::unique_ptr<TMXMapInfo> TMXParser::parse(const std::string& xml, const std::string& mapFile,
                                             const FileReader& readTileset) {
  // The document owns every element the helpers walk, so it must outlive readMap(). The model
  // holds copies of the strings and can be used after the document is gone.
  XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != XML_SUCCESS) {
    log("TMX %s: bad XML (%s)", mapFile.c_str(), doc.ErrorName());
    return nullptr;
  }
  const XMLElement* root = doc.RootElement();
  if (!root || std::strcmp(root->Name(), "map") != 0) {
    log("TMX %s: no <map> element", mapFile.c_str());
    return nullptr;
  }
  auto map = std::make_unique<TMXMapInfo>();
  map->file = mapFile;
  Fault fault;
  if (!readMap(root, mapFile, readTileset, *map, fault)) {
    log("TMX %s: %s", mapFile.c_str(), fault.what.c_str());
    return nullptr;
  }
  return map;
}

}  // namespace engine
