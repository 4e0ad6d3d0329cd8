/*
 * Keeps animation records by id and turns one into a running node on request. Loading stores the
 * attributes of each element as a row; createAnimate and createArmature look the row up, form the
 * resource names from it, load the sheet or data file, start the playback and finish with place()
 * for the optional settings. The records themselves are not changed by building, so one id can
 * serve many nodes.
 */
#include "data/CAnimationConfig.h"

#include <utility>

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/String.h"
#include "engine/base/Vector.h"
#include "engine/core/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/ShareFunction.h"

namespace {

bool hasAt(const std::string& text) { return text.find('@') != std::string::npos; }

}  // namespace

CAnimationConfig::CAnimationConfig() = default;

CAnimationConfig::~CAnimationConfig() { engine::log("~CAnimationConfig"); }

CAnimationConfig* CAnimationConfig::create() { return ConfigTable::create<CAnimationConfig>(); }

bool CAnimationConfig::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/animation.xml")) return false;
  setTag(ConfigTable::TAG_ANIMATION_CONFIG);
  return true;
}

bool CAnimationConfig::initWithXml(const std::string& path) {
  return ConfigFile::readXml(path, [this](std::string_view text, const std::string& fileName) {
    return loadText(text, fileName);
  });
}

bool CAnimationConfig::loadText(std::string_view text, const std::string& fileName) {
  using rapidxml::xml_node;
  RapidXmlDocument doc;
  if (!ConfigFile::parseXml(text, fileName, doc)) return false;
  xml_node<>* root = doc.root("AnimationConfig");
  if (!root) return true;
  for (xml_node<>* a = root->first_node("Animation"); a; a = a->next_sibling("Animation")) {
    MapRow record = m_rows.rowOfAttributes(a);
    // The id is read before the row is moved into the store, since the move may leave the record
    // empty.
    const int id = DictRowStore::intValue(&record, "id");
    m_rows.set(id, std::move(record));
  }
  return true;
}

CAnimationConfig* CAnimationConfig::getAnimationConfig() {
  return ConfigTable::find<CAnimationConfig>(ConfigTable::TAG_ANIMATION_CONFIG);
}

engine::Dictionary* CAnimationConfig::getAnimationInfo(int id) const { return m_rows.get(id); }

std::string CAnimationConfig::sheetName(const engine::Dictionary* record) {
  std::string path = ConfigRow::text(record, "path");
  if (hasAt(path)) return path + std::to_string(RESOLUTION) + ".plist";
  return path + ".plist";
}

std::string CAnimationConfig::dataFileName(const engine::Dictionary* record) {
  std::string path = ConfigRow::text(record, "path");
  // The "@" is looked for in the name, not in the path, yet the class number is appended to both,
  // here and in armatureName. A record therefore needs its path written to take the number
  // whenever its name has the "@".
  if (hasAt(ConfigRow::text(record, "name"))) {
    return path + std::to_string(RESOLUTION) + ".ExportJson";
  }
  return path + ".ExportJson";
}

std::string CAnimationConfig::armatureName(const engine::Dictionary* record) {
  std::string name = ConfigRow::text(record, "name");
  return hasAt(name) ? name + std::to_string(RESOLUTION) : name;
}

// An absent or empty field leaves the node's own value alone. Blend is tested as text, so "0"
// still counts as given and is applied. The blend setter is reached through the two concrete
// types, so another kind of node would get only anchor and offset.
void CAnimationConfig::place(engine::Node* node, const engine::Dictionary* record) {
  std::string anchor = ConfigRow::text(record, "anchor");
  if (!anchor.empty()) node->setAnchorPoint(ShareFunction::strToPoint(anchor.c_str()));
  std::string offset = ConfigRow::text(record, "offset");
  if (!offset.empty()) node->setPosition(ShareFunction::strToPoint(offset.c_str()));
  std::string blend = ConfigRow::text(record, "blend");
  if (blend.empty()) return;
  engine::BlendFunc func = ShareFunction::getAlphaBlend(ConfigRow::toInt(blend.c_str()));
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setBlendFunc(func);
  if (auto* armature = dynamic_cast<engine::Armature*>(node)) armature->setBlendFunc(func);
}

void CAnimationConfig::aniEnd(engine::Node* node) {
  if (node) node->removeFromParent();
}

engine::Sprite* CAnimationConfig::createAnimate(int id,
                                                const std::function<bool()>& removeAtEnd) const {
  engine::Dictionary* record = getAnimationInfo(id);
  if (!record) return nullptr;
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  std::string sheet = sheetName(record);
  if (!cache->isSpriteFramesWithFileLoaded(sheet)) cache->addSpriteFramesWithFile(sheet);

  const int start = ConfigRow::intValue(record, "start");
  // Held as 64 bits so that the range length cannot overflow for extreme values in the file. For
  // start 1 and end 5000 the length 5000 exceeds 1024, and end becomes 1 + 1024 - 1 = 1024.
  long long end = ConfigRow::intValue(record, "end");
  if (end - start + 1 > kMaxFrames) {
    engine::log("animation %d: frames %d to %lld cut to %d", id, start, end, kMaxFrames);
    end = static_cast<long long>(start) + kMaxFrames - 1;
  }
  const std::string pattern = ConfigRow::text(record, "name");
  engine::Vector<engine::SpriteFrame*> frames;
  engine::SpriteFrame* first = nullptr;
  // The counter is 64 bits too, so stepping past the largest int ends the loop. The cut only ever
  // lowers end, so each n still fits the int passed on.
  for (long long n = start; n <= end; ++n) {
    std::string picture = ShareFunction::formatInt(pattern, static_cast<int>(n));
    engine::SpriteFrame* frame = picture.empty() ? nullptr : cache->getSpriteFrameByName(picture);
    // Only the picture numbered start can become the first frame. A missing later picture is
    // skipped, which shortens the animation by one delay.
    if (n == start) first = frame;
    if (frame) frames.pushBack(frame);
  }
  if (!first || frames.empty()) {
    engine::log("animation %d has no first frame, not played", id);
    return nullptr;
  }
  engine::Sprite* sprite = engine::Sprite::create();
  // Shows a picture right away, before the action has made its first step.
  sprite->setSpriteFrame(first);
  // The animation plays its frames once; looping comes from RepeatForever below, so the end
  // callback of the other branch follows a single pass.
  engine::Animation* animation =
      engine::Animation::createWithSpriteFrames(frames, ConfigRow::floatValue(record, "delay"), 1);
  engine::Animate* animate = engine::Animate::create(animation);
  if (ConfigRow::flag(record, "repeat")) {
    sprite->runAction(engine::RepeatForever::create(animate));
  } else {
    sprite->runAction(engine::Sequence::create(
        animate, engine::CallFuncN::create([removeAtEnd](engine::Node* node) {
          // The callback is asked once, after the last frame. If it returns false the sprite stays
          // where it is, and removing it is left to the caller. The node arrives as an argument,
          // so the closure holds no sprite pointer.
          if (!removeAtEnd || removeAtEnd()) aniEnd(node);
        })));
  }
  place(sprite, record);
  return sprite;
}

// Forms the same file name as createArmature, so a later call for this id asks for the data read
// here.
void CAnimationConfig::preLoad(int id) const {
  engine::Dictionary* record = getAnimationInfo(id);
  if (!record) return;
  engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(dataFileName(record));
}

engine::Armature* CAnimationConfig::createArmature(int id) const {
  engine::Dictionary* record = getAnimationInfo(id);
  if (!record) return nullptr;
  engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
  store->addArmatureFileInfo(dataFileName(record));
  // The data file has to be registered by now, as the lookup below searches the store. With a
  // RESOLUTION of 2, "hero@" is first tried as "hero@2" and, if the store lacks that, as "hero".
  std::string name = armatureName(record);
  // The data file may name its armature with or without the class suffix.
  if (!store->getAnimationData(name) && hasAt(name)) name = name.substr(0, name.find('@'));
  engine::Armature* armature = engine::Armature::create(name);
  if (!armature) return nullptr;
  armature->getAnimation()->playWithIndex(0);
  place(armature, record);
  return armature;
}

// Neither create method looks at this flag; acting on it is up to the caller.
bool CAnimationConfig::isStay(int id) const {
  return ConfigRow::flag(getAnimationInfo(id), "stay");
}
