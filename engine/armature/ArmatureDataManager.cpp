/*
 * Keeps parsed armature data by name, each entry tagged with the path that supplied it.
 * addArmatureFileInfo reads and parses a file and stores its armatures, the lookups return them as
 * a raw or a shared pointer, and removal drops the entries by their tag. The single instance is
 * made on first use and registers its own destruction with EngineReset.
 */
#include "engine/armature/ArmatureDataManager.h"

#include <vector>

#include "engine/armature/ArmatureFileParser.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
ArmatureDataManager* g_instance = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
  if (!g_instance) {
    g_instance = new ArmatureDataManager();
    EngineReset::registerHook("ArmatureDataManager", &ArmatureDataManager::destroyInstance,
                              EngineReset::kOrderCaches);
  }
  return g_instance;
}

void ArmatureDataManager::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
  if (files_.count(path)) return;
  std::string text = FileUtils::getInstance()->getStringFromFile(path);
  if (text.empty()) {
    log("Armature file %s: cannot read", path.c_str());
    return;
  }
  std::vector<ArmatureData> armatures;
  if (!ArmatureFileParser::parse(text, path, armatures)) return;
  files_.insert(path);
  for (ArmatureData& a : armatures) {
    // Copied before the move below, which takes the name out of a along with the rest.
    std::string name = a.name;
    armatures_[name] = Entry{path, std::make_shared<const ArmatureData>(std::move(a))};
  }
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& path) {
  if (!files_.erase(path)) return;
  for (auto it = armatures_.begin(); it != armatures_.end();) {
    // If a later file redefined an armature, its entry carries that file's path and survives the
    // removal of the earlier one.
    if (it->second.file == path) {
      it = armatures_.erase(it);
    } else {
      ++it;
    }
  }
}

const ArmatureData* ArmatureDataManager::getAnimationData(const std::string& name) const {
  auto it = armatures_.find(name);
  // The raw pointer does not keep the data alive; after a removal or replacement it is valid only
  // while someone holds a share.
  return it == armatures_.end() ? nullptr : it->second.data.get();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::shareAnimationData(
    const std::string& name) const {
  auto it = armatures_.find(name);
  return it == armatures_.end() ? nullptr : it->second.data;
}

}  // namespace engine
