// Arbitrary bytes as the settings file: loaded at start-up, then rewritten by a
// setter and loaded again (what a restart does).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace {

// A private folder for the run, removed at exit.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fuzz-settings-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path = std::string(buf.data()) + "/";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& folder() {
  static Folder f;
  return f.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils::getInstance()->setWritablePath(folder());
  std::string file = engine::UserDefault::getXMLFilePath();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  engine::UserDefault::destroyInstance();
  engine::UserDefault* ud = engine::UserDefault::getInstance();
  ud->getIntegerForKey("offline_time");
  ud->getBoolForKey("_flag");
  ud->setStringForKey("fuzz", std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
  engine::UserDefault::destroyInstance();
  engine::UserDefault::getInstance()->getStringForKey("fuzz");
  engine::UserDefault::destroyInstance();
  return 0;
}
