/*
 * Turns frame names into sprites from the engine's shared frame cache and loads the sheets that
 * fill it. A lookup finds only frames already in that cache, so loading has to come first. The
 * lookups differ in what a miss yields, an empty sprite or null, and in whether it is logged here.
 * Loads made through SheetUses are remembered and undone in its destructor, while loadSheet leaves
 * no record.
 */
#include "widgets/SheetSprites.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"

engine::Sprite* frameSprite(const std::string& name) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
  return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::Sprite* frameSpriteIfAny(const std::string& name, const char* owner) {
  // Probed first: the engine's own miss line would make two lines of one.
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) == nullptr) {
    engine::log("%s: no picture \"%s\"", owner != nullptr ? owner : "", name.c_str());
    return nullptr;
  }
  return engine::Sprite::createWithSpriteFrameName(name);
}

engine::Sprite* frameSpriteOrEmpty(const std::string& name, const char* owner) {
  engine::Sprite* sprite = frameSpriteIfAny(name, owner);
  return sprite != nullptr ? sprite : engine::Sprite::create();
}

void loadSheet(const std::string& plist, const char* owner) {
  if (plist.empty()) return;
  if (!engine::FileUtils::getInstance()->isFileExist(plist)) {
    if (owner != nullptr) engine::log("%s: no sheet \"%s\"", owner, plist.c_str());
    return;
  }
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

SheetUses::~SheetUses() {
  // A sheet taken twice is listed twice, so it is removed as often as it was added.
  for (const std::string& plist : taken_)
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
}

void SheetUses::take(const std::string& plist, const char* owner) {
  if (plist.empty()) return;
  if (!engine::FileUtils::getInstance()->isFileExist(plist)) {
    loadSheet(plist, owner);  // its line
    return;
  }
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  taken_.push_back(plist);
}
