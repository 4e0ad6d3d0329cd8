#include "engine/storage/FileUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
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

// --- temporary files of atomic writes -----------------------------------------
//
// A write goes to "<target>.tmp.<pid>.<n>" (n counts this process's writes),
// holds an exclusive lock on it until it is renamed or removed, and is listed
// here from before the file exists until after it is gone.

const char kTempMark[] = ".tmp.";

std::mutex& writesMutex() {
  static std::mutex m;
  return m;
}

std::set<unsigned>& writesInProgress() {
  static std::set<unsigned> numbers;
  return numbers;
}

std::atomic<unsigned>& writeCounter() {
  static std::atomic<unsigned> counter{0};
  return counter;
}

// A decimal number as this process writes them (no sign, no leading zero,
// at most `max`).
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long* out) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (max - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

struct TempName {
  std::string target;  // the file name the write was for
  long pid = 0;
  unsigned number = 0;
};

// The parts of a temporary file name of writeBytes, or false when `name` is
// not one.
bool parseTempName(const std::string& name, TempName* out) {
  const size_t lastDot = name.rfind('.');
  if (lastDot == std::string::npos || lastDot == 0) return false;
  const size_t pidDot = name.rfind('.', lastDot - 1);
  if (pidDot == std::string::npos) return false;
  const size_t markLength = sizeof kTempMark - 1;
  if (pidDot + 1 < markLength) return false;
  const size_t mark = pidDot + 1 - markLength;
  if (mark == 0 || name.compare(mark, markLength, kTempMark) != 0) return false;
  unsigned long long pid = 0;
  unsigned long long number = 0;
  if (!parseNumber(name.substr(pidDot + 1, lastDot - pidDot - 1),
                   static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()), &pid) ||
      pid == 0 ||
      !parseNumber(name.substr(lastDot + 1), std::numeric_limits<unsigned>::max(), &number))
    return false;
  out->target = name.substr(0, mark);
  out->pid = static_cast<long>(pid);
  out->number = static_cast<unsigned>(number);
  return true;
}

// Whether the writer named in a temporary file may still be running. A
// process of that id that runs (or that this one may not signal) may be the
// writer, or one that took a dead writer's id: its file stays. This process
// knows its own writes.
bool writerMayRun(const TempName& temp) {
  if (temp.pid == static_cast<long>(::getpid())) {
    std::lock_guard<std::mutex> lock(writesMutex());
    return writesInProgress().count(temp.number) != 0;
  }
  return ::kill(static_cast<pid_t>(temp.pid), 0) == 0 || errno != ESRCH;
}

// Removes one abandoned temporary file. The lock tells a write that still
// holds it (a writer in another process namespace, whose id means nothing
// here); the file is removed only while it is still the one locked.
bool removeIfAbandoned(const std::string& path, const TempName& temp) {
  if (writerMayRun(temp)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // gone meanwhile, or not a file we may touch
  bool removed = false;
  struct stat opened;
  struct stat named;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    if (::unlink(path.c_str()) == 0) {
      log("FileUtils: removed %s, left by an interrupted write", path.c_str());
      removed = true;
    } else if (errno != ENOENT) {
      log("FileUtils: cannot remove %s: %s", path.c_str(), std::strerror(errno));
    }
  }
  ::close(fd);
  return removed;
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

namespace {

// A write's entry in the list of writes in progress, from before its file
// exists until after it is gone.
class ListedWrite {
 public:
  ListedWrite() : number_(writeCounter().fetch_add(1)) {
    std::lock_guard<std::mutex> lock(writesMutex());
    writesInProgress().insert(number_);
  }
  ~ListedWrite() {
    std::lock_guard<std::mutex> lock(writesMutex());
    writesInProgress().erase(number_);
  }
  ListedWrite(const ListedWrite&) = delete;
  ListedWrite& operator=(const ListedWrite&) = delete;
  unsigned number() const { return number_; }

 private:
  unsigned number_;
};

// A name unique across threads and processes, in the target's own folder so
// the rename stays on one file system.
std::string tempNameFor(const std::string& path, unsigned number) {
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%s%ld.%u", kTempMark, static_cast<long>(::getpid()),
                number);
  return path + suffix;
}

bool sameFile(int fd, const std::string& path) {
  struct stat opened;
  struct stat named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// The temporary file `temp`, made and locked before anything else can see
// it: a file without a name in the target's folder, locked, then given its
// name. -1, with errno set, when the folder cannot hold such a file (or the
// name cannot be given); the caller then makes it the plain way.
int openLockedUnnamed(const std::string& path, const std::string& temp) {
#ifdef O_TMPFILE
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX) == 0) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return -1;
#else
  (void)path;
  (void)temp;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// The plain way: the file is made with its name, then locked. Between the
// two a cleaner may take it for a dead writer's; the lock then finds the
// name gone (or naming another file), and the write goes to a new name.
int openLockedNamed(const std::string& temp) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  if (sameFile(fd, temp)) return fd;
  ::close(fd);
  errno = ENOENT;
  return -2;  // taken: try again under another name
}

}  // namespace

bool FileUtils::writeBytes(const char* bytes, size_t size, const std::string& path) const {
  if (path.empty() || path.back() == '/') {
    log("FileUtils: cannot write to \"%s\": not a file name", path.c_str());
    return false;
  }
  // The temporary file stays locked from before it has its name until after
  // the rename, so that a start that clears killed writers' files (which
  // tells a live write by its lock alone when the writer's process id means
  // nothing to it) leaves this one alone. A try that loses its file to such
  // a start, or finds its name taken (a writer of another namespace may have
  // this process's id), is made again under a new name.
  constexpr int kTries = 4;
  std::unique_ptr<ListedWrite> listed;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTries && fd < 0; ++attempt) {
    listed.reset();
    listed = std::make_unique<ListedWrite>();
    temp = tempNameFor(path, listed->number());
    fd = openLockedUnnamed(path, temp);
    if (fd < 0 && errno != EEXIST) fd = openLockedNamed(temp);
    if (fd == -1 && errno != EEXIST) break;
  }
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
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) ::unlink(temp.c_str());
  // Only now, with the file under its final name or gone, is the lock let go.
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(savedErrno));
  return ok;
}

size_t FileUtils::removeAbandonedTempFiles(const std::string& folder) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory)
      log("FileUtils: cannot look through %s: %s", folder.c_str(), ec.message().c_str());
    return 0;
  }
  std::vector<std::pair<std::string, TempName>> found;
  for (const fs::recursive_directory_iterator end{}; it != end; it.increment(ec)) {
    if (ec) {
      log("FileUtils: cannot look through %s: %s", folder.c_str(), ec.message().c_str());
      break;
    }
    TempName temp;
    std::error_code typeError;
    if (parseTempName(it->path().filename().string(), &temp) &&
        it->symlink_status(typeError).type() == fs::file_type::regular)
      found.emplace_back(it->path().string(), temp);
  }
  size_t removed = 0;
  for (const auto& [path, temp] : found) removed += removeIfAbandoned(path, temp);
  return removed;
}

size_t FileUtils::removeAbandonedTempFilesOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;  // no folder, nothing was written there
  std::vector<std::pair<std::string, TempName>> found;
  for (const fs::directory_iterator end{}; it != end; it.increment(ec)) {
    if (ec) break;
    TempName temp;
    std::error_code typeError;
    if (parseTempName(it->path().filename().string(), &temp) && temp.target == name &&
        it->symlink_status(typeError).type() == fs::file_type::regular)
      found.emplace_back(slash == std::string::npos ? it->path().filename().string()
                                                    : folder + it->path().filename().string(),
                         temp);
  }
  size_t removed = 0;
  for (const auto& [file, temp] : found) removed += removeIfAbandoned(file, temp);
  return removed;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) const {
  return writeBytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
  return writeBytes(text.data(), text.size(), path);
}

}  // namespace engine
