#pragma once
// What several fuzz targets share: a private folder for the run, a silent
// engine log and protobuf log, and the engine set up on the packaged
// resources with its writable folder in the private one.

#include <google/protobuf/stubs/logging.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/ConfigTableSet.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "session/ComService.h"

namespace fuzzsupport {

// A private folder, removed at exit; ends with '/'.
class Folder {
 public:
  explicit Folder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = std::string(buf.data()) + "/";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // Writes `text` to the file `relative` under the folder (folders made).
  void write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    FILE* f = std::fopen(file.string().c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

inline void SilentProtobuf(google::protobuf::LogLevel, const char*, int, const std::string&) {}

// Logs go nowhere: the targets' inputs are mostly malformed, and each
// malformed input is meant to give a log line. With FUZZ_LOG=1 in the
// environment the engine's log goes to stderr instead, to see what one
// input did.
inline void Quiet() {
  const char* keep = std::getenv("FUZZ_LOG");
  if (keep != nullptr && std::string(keep) == "1") {
    engine::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    return;
  }
  engine::setLogSink([](const std::string&) {});
  google::protobuf::SetLogHandler(&SilentProtobuf);
}

// The engine on the packaged resources, writing into `writable`, with a view
// of the default frame size (the loaders read its height).
inline void UseResources(const Folder& writable) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setDefaultResourceRootPath(std::string(GAME_RESOURCE_DIR) + "/");
  files->setSearchPaths({});
  files->setWritablePath(writable.path());
  engine::Director* director = engine::Director::getInstance();
  if (director->getOpenGLView() == nullptr) director->setOpenGLView(engine::GLView::create("fuzz"));
}

// The message inputs are records of a 4-byte command number (little-endian,
// any value), a 2-byte body length and the body, cut at the end of the input.
// Hands the record at `at` to the session's inbox as the receive thread
// would (the inbox owns the body: malloc'd, one zero byte after it) and
// moves `at` past it; false, and nothing handed over, when fewer than six
// bytes are left.
inline bool HandOverMessage(const uint8_t* data, size_t size, size_t& at) {
  if (at + 6 > size) return false;
  int32_t cmd = 0;
  std::memcpy(&cmd, data + at, 4);
  uint16_t length = 0;
  std::memcpy(&length, data + at + 4, 2);
  at += 6;
  const size_t len = length < size - at ? length : size - at;
  char* body = static_cast<char*>(std::calloc(len + 1, 1));
  if (len > 0) std::memcpy(body, data + at, len);
  at += len;
  ComService::ShareComService()->AddMsg(cmd, body, static_cast<int>(len));
  return true;
}

// The tables the main scene loads, on the running scene `scene`, and the
// sheets of the resource list that the first loading adds. `ui` is the UI
// table the screens find through UIConfig::getUIConfig; the caller keeps it
// until the screens have gone.
inline void AddTables(engine::Scene* scene, UIConfig& ui) {
  if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
  ui.init();
  ConfigTableSet::createAll(scene);
  for (const std::string& name : CResList::getResList())
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(CResList::sheetFile(name));
}

// Stops the run when the scene holds more than `cap` nodes, protected
// children included: a count from outside drawn without bound (one sprite a
// star, one row an entry) is a fault even where it fits in memory.
inline void CheckNodeBound(engine::Node* scene, size_t cap) {
  if (scene == nullptr) return;
  size_t n = 0;
  scene->visit([&n](engine::Node*) { ++n; });
  if (n <= cap) return;
  std::fprintf(stderr, "fuzz: the scene holds %zu nodes, more than %zu\n", n, cap);
  std::abort();
}

}  // namespace fuzzsupport
