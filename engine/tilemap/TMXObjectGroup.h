#pragma once
// An object group of a TMX map. Each object is a ValueMap with "name",
// "type", "x", "y", "width", "height" (file units: pixels, y down), "id",
// "gid" when it is a tile object, and its own properties as typed values
// (a property named like one of those keys replaces it). Main thread.

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

class TMXObjectGroup : public Ref {
 public:
  static TMXObjectGroup* create(const TMXObjectGroupInfo& info);

  const std::string& getGroupName() const { return groupName_; }
  const ValueMap& getProperties() const { return properties_; }
  Value getProperty(const std::string& name) const;
  // Objects in file order.
  const ValueVector& getObjects() const { return objects_; }
  // The first object of that name; an empty map when none.
  ValueMap getObject(const std::string& name) const;

 protected:
  TMXObjectGroup() = default;

 private:
  std::string groupName_;
  ValueMap properties_;
  ValueVector objects_;
};

}  // namespace engine
