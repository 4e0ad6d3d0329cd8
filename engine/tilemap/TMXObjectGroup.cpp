/*
 * Converts a parsed object group into generic value maps, one per object, so callers read built-in
 * fields and custom properties the same way. The object's flip flags are not copied into its map.
 */
#include "engine/tilemap/TMXObjectGroup.h"

#include "engine/tilemap/TMXProperties.h"

namespace engine {

TMXObjectGroup* TMXObjectGroup::create(const TMXObjectGroupInfo& info) {
  auto* g = new TMXObjectGroup();
  g->groupName_ = info.name;
  g->properties_ = TMXProperties::toValueMap(info.properties);
  for (const TMXObjectInfo& o : info.objects) {
    ValueMap m;
    m["id"] = o.id;
    m["name"] = o.name;
    m["type"] = o.type;
    m["x"] = o.x;
    m["y"] = o.y;
    m["width"] = o.width;
    m["height"] = o.height;
    if (o.gid) m["gid"] = Value(o.gid);
    for (const TMXProperty& p : o.properties) m[p.name] = TMXProperties::toValue(p);
    g->objects_.push_back(Value(std::move(m)));
  }
  g->autorelease();
  return g;
}

Value TMXObjectGroup::getProperty(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? Value() : it->second;
}

ValueMap TMXObjectGroup::getObject(const std::string& name) const {
  for (const Value& v : objects_) {
    const ValueMap& m = v.asValueMap();
    // The name is taken from the map, so a custom property called "name" decides the match in
    // place of the object's own name.
    auto it = m.find("name");
    if (it != m.end() && it->second.asString() == name) return m;
  }
  return ValueMap();
}

}  // namespace engine
