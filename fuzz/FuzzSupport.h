#pragma once
// What several fuzz targets share: a private folder for the run, a silent
// engine log and protobuf log, and the engine set up on the packaged
// resources with its writable folder in the private one.

#include <fcntl.h>
#include <google/protobuf/stubs/logging.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A private folder, removed when the process ends, however it ends: at a
// normal exit by the destructor, and when the fuzzer stops the run (a
// timeout or a crash ends the process at once, and no destructor runs) by a
// watcher started with the folder. The watcher waits for the end of a pipe
// whose other end only this process holds, then removes the folder; it
// keeps this process's standard error open until it is done, so whoever
// reads that to its end knows the folder is gone. Ends with '/'.
class Folder {
 public:
  explicit Folder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = std::string(buf.data()) + "/";
    watch();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (watcher_ > 0) {
      ::close(alive_);
      int status = 0;
      ::waitpid(watcher_, &status, 0);
    }
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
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
  // Starts the watcher: a shell that reads its standard input (the pipe) to
  // its end and then removes the folder. Without one (no shell, no pipe),
  // only a normal exit removes the folder.
  void watch() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const std::string script = "cat >/dev/null; exec rm -rf -- \"$0\"";
    const std::string folder = path_.substr(0, path_.size() - 1);
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                          const_cast<char*>(script.c_str()), const_cast<char*>(folder.c_str()),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (spawned != 0) {
      ::close(ends[1]);
      return;
    }
    watcher_ = pid;
    alive_ = ends[1];
  }

  std::string path_;
  pid_t watcher_ = -1;
  int alive_ = -1;  // the pipe's writing end: closed, the watcher goes to work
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
