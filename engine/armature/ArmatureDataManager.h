#pragma once
// The process-wide store of armature data, filled from ".ExportJson" files
// read through FileUtils. Main thread only.
//
// A file is read once: adding a path that was added before (and read
// successfully) does nothing. A later file that defines an armature name
// already known replaces it. Removing a file forgets the armatures it still
// provides; armatures created from them keep their own reference to the data.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/armature/ArmatureData.h"

namespace engine {

class ArmatureDataManager {
 public:
  static ArmatureDataManager* getInstance();
  // Forgets everything; the next getInstance() starts empty.
  static void destroyInstance();

  // Reads the file unless it was added before. A missing or malformed file
  // adds nothing and logs one line; it is tried again on the next call.
  void addArmatureFileInfo(const std::string& path);
  void removeArmatureFileInfo(const std::string& path);

  // The armature of that name, or null when absent.
  const ArmatureData* getAnimationData(const std::string& name) const;
  // The same, shared, for an Armature that keeps it beyond a removal.
  std::shared_ptr<const ArmatureData> shareAnimationData(const std::string& name) const;

 private:
  ArmatureDataManager() = default;

  struct Entry {
    std::string file;  // the file that provides it
    std::shared_ptr<const ArmatureData> data;
  };
  std::set<std::string> files_;
  std::map<std::string, Entry> armatures_;
};

}  // namespace engine
