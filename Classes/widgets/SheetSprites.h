#pragma once
// Sprites of the loaded sprite sheets, the way every screen takes them.
// Main thread only.

#include <string>
#include <vector>

namespace engine {
class Sprite;
}

// The sprite of a frame of the loaded sheets; an empty sprite when no sheet
// has it, so that a widget keeps its shape and names.
engine::Sprite* frameSprite(const std::string& name);
// The sprite of a frame whose name came from outside (a server number in a
// picture name): null, with one line naming `owner`, when no sheet has it.
engine::Sprite* frameSpriteIfAny(const std::string& name, const char* owner);
// The same for a picture that other parts hang on (a card holding its
// portrait, a badge holding its caption): an empty sprite stands in for a
// missing one, after the same one line, so that the parts stay.
engine::Sprite* frameSpriteOrEmpty(const std::string& name, const char* owner);
// Loads a sprite sheet when its file exists. A missing sheet gets one line
// naming `owner`; with no owner it is an optional sheet and is passed over.
void loadSheet(const std::string& plist, const char* owner = nullptr);

// The sheets one screen took, given back when it goes: the cache counts the
// users of each sheet, so a screen that takes a sheet at each opening and
// never gives it back keeps it loaded for good. A member of the screen;
// `take` loads as loadSheet does and counts the use only when the sheet
// was there to load.
class SheetUses {
 public:
  SheetUses() = default;
  ~SheetUses();
  SheetUses(const SheetUses&) = delete;
  SheetUses& operator=(const SheetUses&) = delete;

  void take(const std::string& plist, const char* owner = nullptr);

 private:
  std::vector<std::string> taken_;
};
