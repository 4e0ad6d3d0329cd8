/*
 * Fetches whole files as text or bytes and reports a file without content as one log line and
 * false. readXml in the header chains the byte read, the view and a loader, which in turn calls
 * parseXml.
 */
#include "data/ConfigFile.h"

#include "data/RapidXmlDocument.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"

std::string ConfigFile::read(const std::string& path) {
  return engine::FileUtils::getInstance()->getStringFromFile(path);
}

bool ConfigFile::read(const std::string& path, const char* missingLine, std::string& text) {
  text = read(path);
  if (!text.empty()) return true;
  engine::log("%s", missingLine);
  return false;
}

bool ConfigFile::read(const std::string& path, const char* missingLine, engine::Data& bytes) {
  bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
  if (!bytes.isNull()) return true;
  engine::log("%s", missingLine);
  return false;
}

std::string_view ConfigFile::text(const engine::Data& bytes) {
  // Returns early so that no view is built on the pointer of null data.
  if (bytes.isNull()) return std::string_view();
  return std::string_view(reinterpret_cast<const char*>(bytes.getBytes()), bytes.getSize());
}

bool ConfigFile::parseXml(std::string_view text, const std::string& fileName, RapidXmlDocument& doc) {
  // Covers a loader's loadText called directly with an empty text, without going through readXml.
  if (text.empty()) {
    engine::log("can not read xml file");
    return false;
  }
  return doc.parse(text, fileName);
}

std::string ConfigFile::baseName(const std::string& path) {
  // Accepts both separators; a path that ends in one gives "".
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
