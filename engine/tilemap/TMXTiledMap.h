#pragma once
// A TMX tile map node (orthogonal or isometric), read through FileUtils.
//
// Each tile layer becomes a TMXLayer child named after it, at z = its index
// among the file's tile layers; layers inside groups are children of the map
// like the others, in document order, found by their own names (the groups
// are not nodes). Game nodes added to the map are ordinary
// children. The content size is (W tw, H th) for orthogonal maps and
// ((W + H) tw/2, (W + H) th/2) for isometric ones; the anchor is (0, 0).
// Tilesets (embedded or external .tsx, read relative to the map) are kept as
// data; no image is loaded. Main thread.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace engine {

class TMXTiledMap : public Node {
 public:
  // Null, after one log line naming the file and the fault, for a missing
  // file, bad XML, an orientation other than orthogonal or isometric, a layer
  // whose decoded tile count is not its width x height, or a missing or
  // malformed external tileset.
  static TMXTiledMap* create(const std::string& file);

  const Size& getMapSize() const { return mapSize_; }    // tiles
  const Size& getTileSize() const { return tileSize_; }  // points
  TMXOrientation getMapOrientation() const { return info_->orientation; }

  const ValueMap& getProperties() const { return properties_; }
  // Value::Null when absent.
  Value getProperty(const std::string& name) const;
  // The properties of the tile with that global id as a ValueMap, or
  // Value::Null when its tileset gives it none.
  Value getPropertiesForGID(uint32_t gid) const;

  // The tile layer of that name, null when absent.
  TMXLayer* getLayer(const std::string& name) const;
  // The object group of that name, null when absent.
  TMXObjectGroup* getObjectGroup(const std::string& name) const;
  const Vector<TMXObjectGroup*>& getObjectGroups() const { return objectGroups_; }

  // The data the map was built from (tilesets included).
  const TMXMapInfo& getMapInfo() const { return *info_; }

 protected:
  TMXTiledMap() = default;
  bool initWithFile(const std::string& file);

 private:
  std::unique_ptr<TMXMapInfo> info_;
  Size mapSize_;
  Size tileSize_;
  ValueMap properties_;
  std::unordered_map<uint32_t, Value> gidProperties_;
  Vector<TMXLayer*> layers_;
  Vector<TMXObjectGroup*> objectGroups_;
};

}  // namespace engine
