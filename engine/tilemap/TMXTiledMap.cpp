/*
 * Builds a map node from a TMX file: the path is resolved and read, TMXParser turns the text into
 * info_, and the sizes, properties, layer children and object groups are all derived from that.
 * The work happens once, in initWithFile, and the lookups afterwards only search what it stored.
 * Name lookups are linear and return the first match in file order.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXParser.h"
#include "engine/tilemap/TMXProperties.h"

namespace engine {

TMXTiledMap* TMXTiledMap::create(const std::string& file) {
  auto* map = new TMXTiledMap();
  if (!map->initWithFile(file)) {
    delete map;
    return nullptr;
  }
  map->autorelease();
  return map;
}

bool TMXTiledMap::initWithFile(const std::string& file) {
  if (!Node::init()) return false;
  FileUtils* files = FileUtils::getInstance();
  const std::string fullPath = files->fullPathForFilename(file);
  if (fullPath.empty()) {
    log("TMX %s: file not found", file.c_str());
    return false;
  }
  const std::string text = files->getStringFromFile(fullPath);
  // External tilesets are named relative to the map; they resolve through the
  // search paths like the map itself.
  auto readTileset = [files](const std::string& path, std::string& out) {
    std::string full = files->fullPathForFilename(path);
    if (full.empty()) return false;
    out = files->getStringFromFile(full);
    return true;
  };
  info_ = TMXParser::parse(text, file, readTileset);
  // The header's getters dereference info_ without a check; failing here makes create delete the
  // map, so it never returns one without parsed data.
  if (!info_) return false;

  mapSize_ = Size(static_cast<float>(info_->width), static_cast<float>(info_->height));
  tileSize_ = Size(info_->tileWidth, info_->tileHeight);
  properties_ = TMXProperties::toValueMap(info_->properties);
  for (const TMXTilesetInfo& ts : info_->tilesets) {
    for (const auto& tile : ts.tileProperties) {
      // Tile ids are local to their tileset, so the key adds its first global id: local tile 4 in
      // a tileset starting at 101 is stored under 105.
      gidProperties_[ts.firstGid + tile.first] = Value(TMXProperties::toValueMap(tile.second));
    }
  }

  if (info_->orientation == TMXOrientation::ISOMETRIC) {
    // A 10 x 6 map of 64 x 32 tiles has a span of 16 and so measures 512 x 256.
    const float span = mapSize_.width + mapSize_.height;
    setContentSize(Size(span * tileSize_.width / 2, span * tileSize_.height / 2));
  } else {
    setContentSize(Size(mapSize_.width * tileSize_.width, mapSize_.height * tileSize_.height));
  }
  setAnchorPoint(Vec2(0, 0));

  int z = 0;
  for (const TMXLayerInfo& layerInfo : info_->layers) {
    TMXLayer* layer = TMXLayer::create(layerInfo, *info_);
    layer->setContentSize(getContentSize());
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setPosition(Vec2(0, 0));
    addChild(layer, z++, layerInfo.name);
    layers_.pushBack(layer);
  }
  for (const TMXObjectGroupInfo& group : info_->objectGroups) {
    objectGroups_.pushBack(TMXObjectGroup::create(group));
  }
  return true;
}

Value TMXTiledMap::getProperty(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? Value() : it->second;
}

Value TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
  auto it = gidProperties_.find(gid);
  return it == gidProperties_.end() ? Value() : it->second;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
  for (TMXLayer* layer : layers_) {
    // layers_ still lists a layer after it has been removed from the map, so the parent check
    // keeps such a layer from being found.
    if (layer->getLayerName() == name && layer->getParent() == this) return layer;
  }
  return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
  for (TMXObjectGroup* group : objectGroups_) {
    if (group->getGroupName() == name) return group;
  }
  return nullptr;
}

}  // namespace engine
