#pragma once
// The key-value settings store.
//
// One XML file, "UserDefault.xml" in the writable path:
//   <userDefault><entry key="..." value="..."/>...</userDefault>
// It is read once, when the instance is created. A missing file is an empty
// store; a corrupt one is too, with one log line (the next setter replaces it).
//
// Every setter and deleteValueForKey rewrites the whole file atomically (a
// temporary file, then a rename), so what was set survives a quit or a crash
// right after the call; flush() has nothing left to do. The folder is synced
// after each rename. Temporary files that a killed write left behind
// ("UserDefault.xml.tmp.PID.N" whose writer is gone, see
// FileUtils::removeAbandonedTempFiles) are removed, with one log line each,
// when the file is read.
//
// Reading rules: an absent key gives the default. Bools are stored as
// "true"/"false" and read false for "", "0" and "false", true otherwise. Ints
// are read with atoi rules ("12abc" is 12, "" is 0), saturating at the int
// range. Floats and doubles are stored with enough digits to read back the
// same value.
//
// Thread safety: every member may be called from any thread.

#include <map>
#include <mutex>
#include <string>

namespace engine {

class UserDefault {
 public:
  // The process-wide store, created (and its file read) on first use.
  static UserDefault* getInstance();
  // Forgets the instance; the next getInstance() reads the file again.
  static void destroyInstance();
  // Full path of the settings file, in the current writable path.
  static std::string getXMLFilePath();

  // Whether the store holds `key` (the getters read their default when not).
  bool hasKey(const std::string& key) const;
  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
  double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
  std::string getStringForKey(const std::string& key,
                              const std::string& defaultValue = std::string()) const;

  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setFloatForKey(const std::string& key, float value);
  void setDoubleForKey(const std::string& key, double value);
  void setStringForKey(const std::string& key, const std::string& value);
  void deleteValueForKey(const std::string& key);

  // Every change is already on disk.
  void flush() {}

 private:
  explicit UserDefault(std::string filePath);
  void load();
  void set(const std::string& key, std::string value);
  bool lookup(const std::string& key, std::string* value) const;
  void saveLocked() const;

  const std::string filePath_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace engine
