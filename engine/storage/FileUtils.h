#pragma once
// Resource lookup and file access.
//
// Names are resolved against an ordered list of search paths. Relative search
// paths are relative to the resource root, and the resource root itself is
// always in the list (last, unless the caller placed it elsewhere), so the
// packaged files stay reachable when an update folder is put in front.
//
// Thread safety: every member may be called from any thread. The search
// paths, resource root and writable path sit under one mutex, and each
// resolution works on a copy taken under it; no file is touched with the lock
// held.
//
// Relative names are normalised ("a/./b", "a/../b"); a name that would climb
// above the folder it is looked up in ("../x", "a/../../x") is refused with one
// log line, because names may come from downloaded lists. Absolute names are
// used as given.

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/storage/Data.h"

namespace engine {

class FileUtils {
 public:
  // The process-wide instance, created on first use.
  static FileUtils* getInstance();
  // Destroys the instance; the next getInstance() starts from the defaults.
  static void destroyInstance();

  // --- search paths ---------------------------------------------------------
  // Replaces the list. Entries get a trailing "/"; relative entries count from
  // the resource root; the root is appended when no entry names it.
  void setSearchPaths(const std::vector<std::string>& paths);
  // The list as absolute folders ending in "/", in lookup order.
  std::vector<std::string> getSearchPaths() const;
  // Adds one entry in front (front = true) or at the back. An entry already in
  // the list moves instead of appearing twice.
  void addSearchPath(const std::string& path, bool front = false);

  // The folder the packaged resources live in (absolute, ends in "/").
  // Defaults to the current working directory.
  void setDefaultResourceRootPath(const std::string& path);
  std::string getDefaultResourceRootPath() const;

  // --- resolution -----------------------------------------------------------
  // An existing absolute name is returned as it is; otherwise the first search
  // path holding a regular file of that name wins. With no hit the result is
  // "" (never the name itself).
  std::string fullPathForFilename(const std::string& name) const;
  // Resolves like fullPathForFilename.
  bool isFileExist(const std::string& name) const;
  static bool isAbsolutePath(const std::string& path);

  // --- reading (names resolved as above) ------------------------------------
  // The whole file as text; "" when missing or unreadable.
  std::string getStringFromFile(const std::string& name) const;
  // The exact bytes; empty when missing or unreadable.
  Data getDataFromFile(const std::string& name) const;
  // An XML property list whose top level is a <dict>: <string>, <integer>
  // (int, saturating), <real> (double), <true/>, <false/>, <date> and <data>
  // (kept as text), nested <dict> and <array>. Empty on failure: silently for a
  // missing file, with one log line for a malformed one.
  ValueMap getValueMapFromFile(const std::string& name) const;

  // --- writing --------------------------------------------------------------
  // A folder ending in "/", created when missing. Defaults to
  // $XDG_DATA_HOME (or ~/.local/share) + "/strategy-core/".
  std::string getWritablePath() const;
  void setWritablePath(const std::string& path);

  // Writes the whole file atomically: a temporary file beside it, flushed to
  // disk, then renamed over the target, so a reader (or a crash) sees either
  // the old or the new contents. `path` is used as given (not resolved).
  // Returns false, with one log line, on failure.
  bool writeDataToFile(const Data& data, const std::string& path) const;
  bool writeStringToFile(const std::string& text, const std::string& path) const;

  // A write killed between creating its temporary file and the rename leaves
  // "<name>.tmp.<pid>.<n>" behind for good. These remove such files, one log
  // line each, and return how many went. A temporary file is abandoned when
  // no write holds it (each write keeps its file locked) and its writer is
  // gone: the process of that id has ended, or it is this process and none of
  // its writes made the file (an earlier process had the same id). A file
  // that a running process of that id may still be writing is kept, as is
  // anything that only looks similar (not a regular file, other digits).
  // Every such file in `folder` and its subfolders (symbolic links are not
  // followed):
  static size_t removeAbandonedTempFiles(const std::string& folder);
  // Only those of the file `path`:
  static size_t removeAbandonedTempFilesOf(const std::string& path);

 private:
  FileUtils();
  std::vector<std::string> resolvedSearchPathsLocked() const;
  // The file's bytes into a std::string or a byte vector; false when it
  // cannot be found or read.
  template <class Bytes>
  bool readWhole(const std::string& name, Bytes* out) const;
  bool writeBytes(const char* bytes, size_t size, const std::string& path) const;

  mutable std::mutex mutex_;
  // Entries as given (trailing "/" added); "" stands for the resource root.
  std::vector<std::string> entries_;
  std::string resourceRoot_;
  mutable std::string writablePath_;  // filled with the default on first use
};

}  // namespace engine
