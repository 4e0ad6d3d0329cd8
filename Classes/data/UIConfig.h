#pragma once
// The UI placement table, "config/ui.xml": per resolution class and screen
// ("layer"), the screen's sprite sheet and, per named element ("item"), its
// anchor, offset, size and rectangle. It also carries the three scale factors
// of each class (layers "Resolution", "ResolutionFull", "ResolutionUnit") and
// the nine-slice insets of stretchable pictures (layer "Sprite9").
//
//   <UIConfig>
//     <Layer resolution="2" name="LoadingLayer" plist="ui/loading@2">
//       <Item name="bar" anchor="0.5,0.5" offset="0,-200" size="600,40"/>
//     </Layer>
//   </UIConfig>
//
// Not a scene node: the main scene creates it on the heap after the login
// configuration has chosen RESOLUTION, calls init() and keeps the pointer; the
// global m_pUIConfig points at the loaded table. Read-only after loading; main
// thread only. Points, sizes and rectangles are parsed when asked for.

#include <string>

#include "engine/base/Dictionary.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

class UIConfig {
 public:
  UIConfig();
  virtual ~UIConfig();
  UIConfig(const UIConfig&) = delete;
  UIConfig& operator=(const UIConfig&) = delete;

  // Loads "config/ui.xml"; on success m_pUIConfig points at this table.
  virtual bool init();
  // Reads the file through the engine's file access, parses it in place and
  // fills the table, then sets FSCALE, FSCALEFULL and FSCALE_UNIT of the
  // current RESOLUTION where the table has them. False only when the file is
  // empty or unreadable ("can not read xml file") or not well-formed XML.
  bool initWithXml(const std::string& path);

  static UIConfig* getUIConfig();

  // The layer's "plist" text, or "" when the class or layer is missing.
  std::string getPlist(const std::string& layer, int resolution) const;

  // False when the class, layer or item is missing (outputs untouched).
  bool getUIInfo(const std::string& layer, int resolution, const std::string& item,
                 engine::Vec2& anchor, engine::Vec2& offset) const;
  bool getUIInfo(const std::string& layer, int resolution, const std::string& item,
                 engine::Vec2& anchor, engine::Vec2& offset, engine::Size& size) const;
  bool getUIInfo(const std::string& layer, int resolution, const std::string& item,
                 engine::Vec2& anchor, engine::Vec2& offset, engine::Rect& rect) const;
  // Everything an item gives, for the current RESOLUTION; absent
  // attributes read as zero. False (outputs untouched) when it is missing.
  struct Placement {
    engine::Vec2 anchor, offset;
    engine::Size size;
    engine::Rect rect;
  };
  static bool placement(const std::string& layer, const std::string& item, Placement& out);
  // The item's "rect"; false (rectangle untouched) when the item is missing.
  bool getResRect(const std::string& layer, int resolution, const std::string& item,
                  engine::Rect& rect) const;

  // Parses `text` (already read) into the table; `fileName` names it in log
  // lines. Used by initWithXml.
  bool loadText(const std::string& text, const std::string& fileName);

 private:
  // The item's attribute dictionary, or null.
  engine::Dictionary* findItem(const std::string& layer, int resolution,
                               const std::string& item) const;
  engine::Dictionary* findLayer(const std::string& layer, int resolution) const;
  static std::string attributeText(const engine::Dictionary* dict, const std::string& key);

  // resolution class (int key) -> layer name -> layer dictionary, whose
  // entries are the layer's attributes (engine strings) and its items
  // (dictionaries of attribute name to engine string), by name.
  engine::Dictionary* m_pTable = nullptr;
};

extern UIConfig* m_pUIConfig;
