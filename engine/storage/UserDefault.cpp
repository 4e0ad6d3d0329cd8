/*
 * Keeps settings as strings in an ordered map that mirrors one XML file. getInstance() builds the
 * store and loads the file once; the typed getters go through lookup() and convert the string, and
 * the typed setters format a string and go through set(), which saves the whole map. Two locks are
 * involved: instanceMutex() guards the creation and destruction of the instance, and mutex_ guards
 * the map and the order of file writes.
 */
#include "engine/storage/UserDefault.h"

#include <tinyxml2.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/String.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

const char kFileName[] = "UserDefault.xml";

// A function-local static is built on first call, so the lock exists even when other static
// initialisers ask for the store.
std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<UserDefault>& instanceSlot() {
  static std::unique_ptr<UserDefault> instance;
  return instance;
}

// Attribute text for the file. Tabs and line breaks are written as character
// references, because XML readers turn literal ones in attributes into spaces.
void appendEscaped(std::string* out, const std::string& text) {
  // Bytes of multi-byte UTF-8 characters are 0x80 or higher, match no case, and are copied
  // unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&apos;"; break;
      case '\t': *out += "&#9;"; break;
      case '\n': *out += "&#10;"; break;
      case '\r': *out += "&#13;"; break;
      default:
        out->push_back(static_cast<char>(c));
    }
  }
}

// The rename of an atomic write is durable only once the folder's entry is
// on disk too.
void syncFolderOf(const std::string& filePath) {
  const size_t slash = filePath.rfind('/');
  // "/data/app/UserDefault.xml" gives "/data/app/"; a bare file name gives ".", the current
  // folder.
  const std::string folder = slash == std::string::npos ? "." : filePath.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The renamed file is already in place by now, so a folder that cannot be opened is passed over
  // without failing the save.
  if (fd < 0) return;
  if (::fsync(fd) != 0)
    log("UserDefault: cannot sync %s: %s", folder.c_str(), std::strerror(errno));
  ::close(fd);
}

}  // namespace

// The slot keeps ownership, so the returned pointer is valid only until destroyInstance(). Loading
// happens under the instance lock, so a second thread waits and cannot see a half-read store.
UserDefault* UserDefault::getInstance() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  auto& slot = instanceSlot();
  if (!slot) {
    slot.reset(new UserDefault(getXMLFilePath()));
    slot->load();
    EngineReset::registerHook("UserDefault", [] { UserDefault::destroyInstance(); },
                              EngineReset::kOrderCaches);
  }
  return slot.get();
}

void UserDefault::destroyInstance() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  instanceSlot().reset();
}

std::string UserDefault::getXMLFilePath() {
  return FileUtils::getInstance()->getWritablePath() + kFileName;
}

// The path is fixed here for the life of the instance; a later change of the writable path takes
// effect once the instance is destroyed and created again.
UserDefault::UserDefault(std::string filePath) : filePath_(std::move(filePath)) {}

void UserDefault::load() {
  // What a write killed before its rename left behind.
  FileUtils::removeAbandonedTempFilesOf(filePath_);
  FILE* f = std::fopen(filePath_.c_str(), "rb");
  if (f == nullptr) return;  // first run: nothing stored yet
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLError err = doc.LoadFile(f);
  std::fclose(f);
  // The root is looked at only after a successful parse; a null root then covers both a failed
  // parse and a document without elements.
  const tinyxml2::XMLElement* root = err == tinyxml2::XML_SUCCESS ? doc.RootElement() : nullptr;
  if (root == nullptr || std::string(root->Name()) != "userDefault") {
    log("UserDefault: corrupt settings file %s (%s), starting empty", filePath_.c_str(),
        err != tinyxml2::XML_SUCCESS ? doc.ErrorStr() : "no <userDefault> root");
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("entry"); e != nullptr;
       e = e->NextSiblingElement("entry")) {
    const char* key = e->Attribute("key");
    // An entry without a key cannot be looked up. It is skipped, and since saves write just the
    // map, the next save drops it from the file.
    if (key == nullptr) continue;
    const char* value = e->Attribute("value");
    // A missing value attribute reads as "", and with a repeated key the last entry wins.
    values_[key] = value != nullptr ? value : "";
  }
}

// Copies the string out under the lock, so the getters convert their own copy after the lock is
// released. `value` is left untouched when the key is absent.
bool UserDefault::lookup(const std::string& key, std::string* value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  *value = it->second;
  return true;
}

bool UserDefault::hasKey(const std::string& key) const {
  std::string v;
  return lookup(key, &v);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
  std::string v;
  // The default stands in for an absent key only; a stored string goes through the conversion even
  // when it is empty.
  return lookup(key, &v) ? String::toBool(v) : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
  std::string v;
  return lookup(key, &v) ? String::toInt(v) : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
  std::string v;
  return lookup(key, &v) ? String::toFloat(v) : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
  std::string v;
  return lookup(key, &v) ? String::toDouble(v) : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
  std::string v;
  return lookup(key, &v) ? v : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
  set(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
  set(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
  char buf[32];
  // Nine significant digits identify any float: 0.1f is stored as "0.100000001". The longest
  // output, such as "-1.17549435e-38", has 15 characters and fits the buffer.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  set(key, buf);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
  char buf[40];
  // A double needs 17 significant digits to read back unchanged; the longest output, such as
  // "-2.2250738585072014e-308", takes 24 characters.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  set(key, buf);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
  set(key, value);
}

void UserDefault::set(const std::string& key, std::string value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = std::move(value);
  // Saving before the lock is released keeps file writes in the order of the changes; otherwise a
  // slower thread could put an older snapshot over a newer one.
  saveLocked();
}

void UserDefault::deleteValueForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Deleting an absent key changes nothing, so the file is not rewritten.
  if (values_.erase(key) == 0) return;
  saveLocked();
}

// The caller must hold mutex_. It is not recursive, so locking it again here would deadlock. The
// map is walked in key order, so equal contents give the same text.
void UserDefault::saveLocked() const {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefault>\n";
  for (const auto& kv : values_) {
    xml += "  <entry key=\"";
    appendEscaped(&xml, kv.first);
    xml += "\" value=\"";
    appendEscaped(&xml, kv.second);
    xml += "\"/>\n";
  }
  xml += "</userDefault>\n";
  // writeStringToFile logs its own failure line.
  if (FileUtils::getInstance()->writeStringToFile(xml, filePath_)) syncFolderOf(filePath_);
}

}  // namespace engine
