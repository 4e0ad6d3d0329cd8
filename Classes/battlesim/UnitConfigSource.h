#pragma once
// What the battle simulation reads of the unit configuration (config/entity.xml):
// the kind's unit type, its property strings and its chassis tiles.
//
// The entities and the unit manager read the unit configuration only through
// the source installed here; with none installed every kind reads as missing
// (type UNIT_TANK's default 100 for entities, no properties, no tiles). The
// configuration table installs itself once it is loaded; tests install their
// own. Not owned. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"

class UnitConfigSource {
 public:
  virtual ~UnitConfigSource() = default;

  // The kind's "type" (UNIT_TYPE); 0 for a kind the table lacks.
  virtual int GetUnitType(int nameId) = 0;
  // The kind's property strings ("type", "desc", "bloodbar", "hit", ...);
  // null for a kind the table lacks.
  virtual const std::map<std::string, std::string>* getUnitInfo(int nameId) = 0;
  // Appends the kind's chassis tile offsets ("Tile").
  virtual void GetUnitTile(int nameId, std::vector<engine::Vec2>& out) = 0;

  static UnitConfigSource* get() { return s_pSource; }
  static void set(UnitConfigSource* source) { s_pSource = source; }

 private:
  static inline UnitConfigSource* s_pSource = nullptr;
};
