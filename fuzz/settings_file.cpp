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

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace {

// The folder is made on first use and shared by later inputs in the same process.
const std::string& folder() {
  static fuzzsupport::Folder f("fuzz-settings");
  return f.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils::getInstance()->setWritablePath(folder());
  std::string file = engine::UserDefault::getXMLFilePath();
  // Mode wb truncates, so nothing of an earlier, longer input stays in the file.
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  // Drops an instance left from before, so the next getInstance starts afresh with the bytes just
  // written.
  engine::UserDefault::destroyInstance();
  engine::UserDefault* ud = engine::UserDefault::getInstance();
  ud->getIntegerForKey("offline_time");
  ud->getBoolForKey("_flag");
  // At most 64 bytes become the value: a 100-byte input stores its first 64, a 10-byte input all
  // 10.
  ud->setStringForKey("fuzz", std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
  engine::UserDefault::destroyInstance();
  engine::UserDefault::getInstance()->getStringForKey("fuzz");
  engine::UserDefault::destroyInstance();
  return 0;
}
