#pragma once
// A fresh, empty folder under the system temporary directory, removed with
// everything in it when the object goes. Each instance has a unique name, so
// builds running tests at the same time never share one.

#include <string>

namespace testsupport {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "game-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path, ending in "/".
  const std::string& path() const { return path_; }
  // path() + relative.
  std::string file(const std::string& relative) const { return path_ + relative; }

  // Writes `bytes` to `relative` (parent folders created); returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  // The whole file, or "" when it cannot be read.
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace testsupport
