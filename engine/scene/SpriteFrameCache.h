#pragma once
// The process-wide cache of sprite frames, filled from sheets (XML property
// lists) and by hand.
//
// Sheets are counted by their resolved path: adding a loaded sheet only
// increments its count and never re-reads the file; removing decrements it,
// and at 0 exactly the names that sheet supplied leave the cache (later
// removals do nothing). This lets screens that share a sheet each add and
// remove it without knowing about the others.
//
// A name already in the cache keeps its frame when a later sheet names it
// again; each name remembers the sheet that supplied it. When that sheet
// leaves while a later sheet that names it is still loaded, the name passes
// to the later sheet's frame. Frames are retained
// by the cache and by the sprites showing them. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  // Releases every frame; the next getInstance() starts empty (also run by
  // the engine's reset registry).
  static void destroyInstance();

  // Reads the sheet's frames; the texture is the sheet's metadata
  // textureFileName (relative to the plist) or the plist's name with ".png".
  // The picture itself need not exist. A missing or bad plist adds nothing
  // and logs one line.
  void addSpriteFramesWithFile(const std::string& plist);
  // As above with an explicit texture file name (used as given).
  void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  // How many users the loaded sheets have now, by resolved path (a sheet
  // at 0 is not listed).
  const std::map<std::string, int>& getSheetUseCounts() const { return sheetUseCounts_; }
  void removeSpriteFramesFromFile(const std::string& plist);

  // Adds or replaces `name` (recorded as supplied by no sheet).
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null when missing; does not log (callers probe names freely).
  SpriteFrame* getSpriteFrameByName(const std::string& name);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  size_t getSpriteFrameCount() const { return frames_.size(); }

  // Tests only: an unknown name yields a synthetic 10x10 frame (not cached)
  // and is recorded in the miss list. Off by default.
  void setPermissive(bool permissive) { permissive_ = permissive; }
  bool isPermissive() const { return permissive_; }
  const std::vector<std::string>& getMissedNames() const { return missed_; }

 private:
  SpriteFrameCache() = default;
  ~SpriteFrameCache();
  std::string resolveSheet(const std::string& plist) const;
  void loadSheet(const std::string& plist, const std::string& textureFile, bool explicitTexture);

  struct Entry {
    SpriteFrame* frame = nullptr;  // retained
    std::string sheet;             // resolved plist path, "" when added by hand
  };
  std::map<std::string, Entry> frames_;
  std::map<std::string, int> sheetUseCounts_;
  // Per loaded sheet, the frames of names an earlier sheet supplied
  // (retained): when that sheet leaves, the name passes to this one.
  std::map<std::string, std::map<std::string, SpriteFrame*>> shadowed_;
  bool permissive_ = false;
  std::vector<std::string> missed_;
};

}  // namespace engine
