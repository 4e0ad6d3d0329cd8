#include "engine/storage/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/storage/PropertyListReader.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<FileUtils>& instanceSlot() {
  static std::unique_ptr<FileUtils> instance;
  return instance;
}

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Lexical normalisation of a relative name. Returns false when the name climbs
// above its starting folder.
bool normaliseRelative(const std::string& name, std::string* out) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    if (part.empty() || part == ".") {
      // skip
    } else if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined.push_back('/');
    joined += parts[i];
  }
  *out = joined;
  return true;
}

std::string defaultWritablePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return withSlash(xdg) + "strategy-core/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return withSlash(home) + ".local/share/strategy-core/";
  std::error_code ec;
  return withSlash(fs::current_path(ec).string()) + "writable/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  auto& slot = instanceSlot();
  if (!slot) {
    slot.reset(new FileUtils());
    EngineReset::registerHook("FileUtils", [] { FileUtils::destroyInstance(); },
                              EngineReset::kOrderCaches);
  }
  return slot.get();
}

void FileUtils::destroyInstance() {
  std::lock_guard<std::mutex> lock(instanceMutex());
  instanceSlot().reset();
}

FileUtils::FileUtils() : entries_{""} {
  std::error_code ec;
  resourceRoot_ = withSlash(fs::current_path(ec).string());
  if (ec) resourceRoot_ = "/";
}

// --- search paths ------------------------------------------------------------

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  for (const std::string& p : paths) entries_.push_back(withSlash(p));
  // The resource root stays reachable whatever the caller passes.
  bool hasRoot = false;
  for (const std::string& e : entries_) {
    std::string abs = isAbsolutePath(e) ? e : resourceRoot_ + e;
    if (abs == resourceRoot_) hasRoot = true;
  }
  if (!hasRoot) entries_.push_back("");
}

std::vector<std::string> FileUtils::resolvedSearchPathsLocked() const {
  std::vector<std::string> out;
  for (const std::string& e : entries_) {
    std::string abs = isAbsolutePath(e) ? e : resourceRoot_ + e;
    if (std::find(out.begin(), out.end(), abs) == out.end()) out.push_back(abs);
  }
  return out;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resolvedSearchPathsLocked();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string entry = withSlash(path);
  std::string abs = isAbsolutePath(entry) ? entry : resourceRoot_ + entry;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const std::string& e) {
                                  return (isAbsolutePath(e) ? e : resourceRoot_ + e) == abs;
                                }),
                 entries_.end());
  if (front) {
    entries_.insert(entries_.begin(), entry);
  } else {
    entries_.push_back(entry);
  }
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
  std::string root = withSlash(path);
  if (!isAbsolutePath(root)) {
    std::error_code ec;
    root = withSlash(fs::absolute(root, ec).lexically_normal().string());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  resourceRoot_ = root;
}

std::string FileUtils::getDefaultResourceRootPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resourceRoot_;
}

// --- resolution --------------------------------------------------------------

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return "";
  if (isAbsolutePath(name)) return isRegularFile(name) ? name : "";

  std::string relative;
  if (!normaliseRelative(name, &relative)) {
    log("FileUtils: refusing a name that leaves its folder: %s", name.c_str());
    return "";
  }
  if (relative.empty()) return "";

  std::vector<std::string> paths;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paths = resolvedSearchPathsLocked();
  }
  for (const std::string& dir : paths) {
    std::string candidate = dir + relative;
    if (isRegularFile(candidate)) return candidate;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
  return !fullPathForFilename(name).empty();
}

// --- reading -----------------------------------------------------------------

namespace {

// Reads the open file to its end into `out` (a std::string or a PageBuffer).
// The buffer is sized once from the file's length, so a large table is held
// once instead of through the doubling copies of appending; whatever the file
// holds beyond that length (it grew meanwhile) is still read.
template <class Bytes>
bool readToEnd(FILE* f, Bytes* out) {
  struct stat st {};
  size_t expected = 0;
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<size_t>(st.st_size);
  }
  out->resize(expected);
  size_t size = expected > 0 ? std::fread(out->data(), 1, expected, f) : 0;
  out->resize(size);
  char buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->resize(size + n);
    std::memcpy(out->data() + size, buf, n);
    size += n;
  }
  return !std::ferror(f);
}

}  // namespace

template <class Bytes>
bool FileUtils::readWhole(const std::string& name, Bytes* out) const {
  out->resize(0);
  std::string path = fullPathForFilename(name);
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const bool ok = readToEnd(f, out);
  std::fclose(f);
  if (!ok) out->resize(0);
  return ok;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
  std::string text;
  readWhole(name, &text);
  return text;
}

Data FileUtils::getDataFromFile(const std::string& name) const {
  PageBuffer bytes;
  if (!readWhole(name, &bytes)) return Data();
  return Data(std::move(bytes));
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
  std::string text;
  if (!readWhole(name, &text)) return ValueMap();
  ValueMap map;
  std::string error;
  if (!PropertyListReader::parse(text, &map, &error)) {
    log("FileUtils: bad property list %s: %s", name.c_str(), error.c_str());
    return ValueMap();
  }
  return map;
}

// --- writing -----------------------------------------------------------------

std::string FileUtils::getWritablePath() const {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    path = writablePath_;
  }
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec)
    log("FileUtils: cannot create the writable folder %s: %s", path.c_str(), ec.message().c_str());
  return path;
}

void FileUtils::setWritablePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  writablePath_ = withSlash(path);
}

bool FileUtils::writeBytes(const char* bytes, size_t size, const std::string& path) const {
  if (path.empty() || path.back() == '/') {
    log("FileUtils: cannot write to \"%s\": not a file name", path.c_str());
    return false;
  }
  // A name unique across threads and processes, in the target's own folder so
  // the rename stays on one file system.
  static std::atomic<unsigned> counter{0};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%u", static_cast<long>(::getpid()),
                counter.fetch_add(1));
  std::string temp = path + suffix;

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
  }
  return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) const {
  return writeBytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
  return writeBytes(text.data(), text.size(), path);
}

}  // namespace engine
