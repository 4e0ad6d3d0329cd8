/*
 * Maps names to retained sprite frames and tracks how many users each sheet has. Loading resolves
 * the path, raises the count of a loaded sheet or parses a new one, then files each frame under
 * its name and aliases. A name already taken goes to shadowed_, where the frame waits until the
 * supplying sheet is removed. Every stored pointer in frames_ and shadowed_ owns one reference,
 * which each removal path must release or hand on.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteSheetParser.h"
#include "engine/storage/FileUtils.h"

#include <vector>

namespace engine {

namespace {
SpriteFrameCache* g_instance = nullptr;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (g_instance == nullptr) {
    g_instance = new SpriteFrameCache();
    EngineReset::registerHook("SpriteFrameCache", [] { SpriteFrameCache::destroyInstance(); },
                              EngineReset::kOrderCaches);
  }
  return g_instance;
}

// Deleting null does nothing, so a second call is harmless. Pointers from an earlier getInstance()
// dangle afterwards.
void SpriteFrameCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

std::string SpriteFrameCache::resolveSheet(const std::string& plist) const {
  return FileUtils::getInstance()->fullPathForFilename(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  loadSheet(plist, std::string(), false);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
  loadSheet(plist, textureFile, true);
}

void SpriteFrameCache::loadSheet(const std::string& plist, const std::string& textureFile,
                                 bool explicitTexture) {
  const std::string full = resolveSheet(plist);
  if (full.empty()) {
    log("sprite frames: cannot find %s", plist.c_str());
    return;
  }
  auto counted = sheetUseCounts_.find(full);
  // The count is checked before any parsing, so adding a loaded sheet again with another texture
  // file keeps the first texture.
  if (counted != sheetUseCounts_.end() && counted->second > 0) {
    ++counted->second;
    return;
  }
  SheetData sheet;
  std::string error;
  if (!SpriteSheetParser::parse(FileUtils::getInstance()->getStringFromFile(full), &sheet,
                                &error)) {
    log("sprite frames: bad sheet %s: %s", plist.c_str(), error.c_str());
    return;
  }
  std::string texture = textureFile;
  // Without a given texture, "ui/main.plist" naming "a.png" yields "ui/a.png"; naming none, it
  // yields "ui/main.png".
  if (!explicitTexture) {
    const size_t slash = full.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    if (!sheet.textureFileName.empty()) {
      texture = dir + sheet.textureFileName;
    } else {
      texture = full;
      const size_t dot = texture.find_last_of('.');
      // Only a dot after the last slash starts an extension: "ui.v2/main" becomes
      // "ui.v2/main.png", not "ui.png".
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        texture.erase(dot);
      }
      texture += ".png";
    }
  }
  // Set only after a successful parse, so a bad sheet stays unlisted and can be tried again.
  sheetUseCounts_[full] = 1;
  auto add = [this, &full](const std::string& name, SpriteFrame* frame) {
    // One reference per name: a frame with two aliases is retained three times, and each name can
    // be removed on its own.
    frame->retain();
    // The first supplier keeps the name; this sheet's frame waits for it.
    if (frames_.count(name) != 0) {
      SpriteFrame*& waiting = shadowed_[full][name];
      if (waiting != nullptr) waiting->release();
      waiting = frame;
      return;
    }
    frames_[name] = Entry{frame, full};
  };
  for (const SheetFrame& f : sheet.frames) {
    SpriteFrame* frame =
        SpriteFrame::create(texture, Rect(f.x, f.y, f.width, f.height), f.rotated,
                            Vec2(f.offsetX, f.offsetY), Size(f.originalWidth, f.originalHeight));
    add(f.name, frame);
    for (const std::string& alias : f.aliases) add(alias, frame);
  }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  auto it = sheetUseCounts_.find(resolveSheet(plist));
  return it != sheetUseCounts_.end() && it->second > 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  const std::string full = resolveSheet(plist);
  auto it = sheetUseCounts_.find(full);
  // A path that no longer resolves, or a sheet that is not loaded, ends here without touching a
  // count.
  if (full.empty() || it == sheetUseCounts_.end() || it->second <= 0) return;
  if (--it->second > 0) return;
  sheetUseCounts_.erase(it);
  std::vector<std::string> gone;
  for (auto f = frames_.begin(); f != frames_.end();) {
    // Matching on the supplier spares names that were since replaced by hand, because their sheet
    // is empty.
    if (f->second.sheet == full) {
      f->second.frame->release();
      gone.push_back(f->first);
      f = frames_.erase(f);
    } else {
      ++f;
    }
  }
  // This sheet's own waiting frames must go before names are passed on, or a name it listed twice
  // would return to it.
  auto own = shadowed_.find(full);
  if (own != shadowed_.end()) {
    for (auto& waiting : own->second) waiting.second->release();
    shadowed_.erase(own);
  }
  // A name this sheet supplied passes to a sheet still loaded that names it
  // (the earliest path first, for a fixed outcome).
  for (const std::string& name : gone) {
    for (auto& [sheet, waiting] : shadowed_) {
      auto w = waiting.find(name);
      if (w == waiting.end()) continue;
      // The waiting map's reference moves into frames_ with the pointer, so there is no retain or
      // release here. The map's path order makes the earliest sheet win.
      frames_[name] = Entry{w->second, sheet};
      waiting.erase(w);
      break;
    }
  }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame == nullptr) return;
  // Retained first, so that adding the frame already stored under this name cannot destroy it.
  frame->retain();
  auto it = frames_.find(name);
  if (it != frames_.end()) it->second.frame->release();
  frames_[name] = Entry{frame, std::string()};
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  // Returned without an extra reference; a caller that keeps the frame must retain it, as
  // Sprite::replaceFrame() does.
  if (it != frames_.end()) return it->second.frame;
  if (!permissive_) return nullptr;
  missed_.push_back(name);
  return SpriteFrame::create(name, Rect(0, 0, 10, 10));
}

// Drops just the current entry; a frame waiting in shadowed_ is not moved up.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  if (it == frames_.end()) return;
  it->second.frame->release();
  frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
  for (auto& f : frames_) f.second.frame->release();
  frames_.clear();
  for (auto& sheet : shadowed_)
    for (auto& waiting : sheet.second) waiting.second->release();
  shadowed_.clear();
  // With the counts gone, the next add of any sheet reads its file again.
  sheetUseCounts_.clear();
}

}  // namespace engine
