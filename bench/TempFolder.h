/*
 * Makes a uniquely named folder under /tmp and ties it to one holder: a move hands the path over
 * and leaves the source empty, and an empty path means there is nothing to remove.
 */
#pragma once
// The benches' temporary folders.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace benchkit {

// A temporary folder of the bench's own, removed with its holder.
class TempFolder {
 public:
  TempFolder() = default;
  explicit TempFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) std::abort();
    path_ = pattern;
  }
  TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
  TempFolder& operator=(TempFolder&& other) noexcept {
    // Assigning a folder to itself must skip remove(), which would delete the folder still in use.
    if (this != &other) {
      remove();
      path_ = std::exchange(other.path_, std::string());
    }
    return *this;
  }
  ~TempFolder() { remove(); }
  const std::string& path() const { return path_; }

 private:
  void remove() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    path_.clear();
  }
  std::string path_;
};

}  // namespace benchkit
