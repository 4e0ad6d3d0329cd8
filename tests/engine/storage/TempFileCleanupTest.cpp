// The temporary files of atomic writes whose writer was killed: real writes
// killed mid-file, real processes that still run, and the start that clears
// what the dead ones left.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

class TempFileCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::destroyInstance();
    fu = FileUtils::getInstance();
    fu->setWritablePath(writable.path());
  }
  void TearDown() override { FileUtils::destroyInstance(); }

  // The names in the writable folder and its subfolders that hold ".tmp.".
  std::vector<std::string> tempNames() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(writable.path())) {
      const std::string relative = e.path().string().substr(writable.path().size());
      if (relative.find(".tmp.") != std::string::npos) out.push_back(relative);
    }
    return out;
  }

  TempDir writable{"temp-cleanup"};
  FileUtils* fu = nullptr;
};

// A process that writes `bytes` to `path` through FileUtils and is killed by
// the file-size limit before the write is whole, as a kill mid-save does.
// Returns its process id once it has ended.
pid_t killedWriter(const std::string& path, size_t bytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit small{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::signal(SIGXFSZ, SIG_DFL);
    FileUtils::getInstance()->writeStringToFile(std::string(bytes, 'n'), path);
    ::_exit(0);  // not reached: the write is killed
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  return child;
}

// The id of a process that has ended (and been reaped).
long endedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

// A process that runs until released; it holds an exclusive lock on `locked`
// (when given) the whole time, as a write in progress does.
class RunningProcess {
 public:
  explicit RunningProcess(const std::string& locked = std::string()) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!locked.empty()) {
        const int fd = ::open(locked.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      }
      char c = 1;
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      (void)::read(release_[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the process never got ready";
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~RunningProcess() {
    char c = 0;
    (void)::write(release_[1], &c, 1);
    int status;
    ::waitpid(pid_, &status, 0);
    ::close(release_[0]);
    ::close(release_[1]);
  }
  long pid() const { return static_cast<long>(pid_); }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
};

class PlainApp : public engine::Application {};

TEST_F(TempFileCleanupTest, TheNextStartRemovesWhatKilledWritesLeftOneLineEach) {
  const std::string flags = writable.write("mail_read_flag.config", std::string("\1\0\0\0\7\0\0\0", 8));
  const std::string login = writable.write("config/login.xml", "<old/>");
  const pid_t first = killedWriter(flags, 1024);
  const pid_t second = killedWriter(flags, 1024);
  const pid_t third = killedWriter(login, 1024);
  // The kills lost nothing: the files hold what they held; each left its
  // temporary file.
  EXPECT_EQ(writable.read("mail_read_flag.config"), std::string("\1\0\0\0\7\0\0\0", 8));
  EXPECT_EQ(writable.read("config/login.xml"), "<old/>");
  const std::vector<std::string> left = tempNames();
  ASSERT_EQ(left.size(), 3u) << ::testing::PrintToString(left);
  for (const pid_t writer : {first, second, third}) {
    size_t of = 0;
    for (const std::string& name : left) of += name.find(".tmp." + std::to_string(writer) + ".") != std::string::npos;
    EXPECT_EQ(of, 1u) << writer;
  }

  LogCapture capture;
  PlainApp app;
  ASSERT_TRUE(app.launch());
  EXPECT_TRUE(tempNames().empty()) << ::testing::PrintToString(tempNames());
  EXPECT_EQ(capture.count("left by an interrupted write"), 3u);
  for (const std::string& name : left)
    EXPECT_TRUE(capture.contains("FileUtils: removed " + writable.path() + name + ", left by an interrupted write"))
        << name;
  EXPECT_EQ(writable.read("mail_read_flag.config"), std::string("\1\0\0\0\7\0\0\0", 8));
  EXPECT_EQ(writable.read("config/login.xml"), "<old/>");
  // A second start finds nothing more to do.
  capture.clear();
  PlainApp again;
  ASSERT_TRUE(again.launch());
  EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.lines());
}

TEST_F(TempFileCleanupTest, FilesOfRunningWritersAndLookAlikesStay) {
  const std::string dead = std::to_string(endedPid());
  const std::string self = std::to_string(static_cast<long>(::getpid()));
  struct Case {
    std::string name;
    bool removed;
  };
  std::vector<Case> cases = {
      // Writers that are gone.
      {"a.config.tmp." + dead + ".0", true},
      {"config/b.xml.tmp." + dead + ".41", true},
      // This process's id, but none of its writes made it: a process before
      // this one had the same id (ids come round again, in a container at
      // every start).
      {"c.config.tmp." + self + ".7", true},
      // Names that only look like one.
      {"d.config.tmp." + dead, false},
      {"e.config.tmp." + dead + ".4.bak", false},
      {"f.config.tmp." + dead + ".04", false},
      {"g.config.tmp.0" + dead + ".4", false},
      {".tmp." + dead + ".4", false},
      {"h.config.tmp." + dead + "a.4", false},
      {"i.config.TMP." + dead + ".4", false},
      {"j.config.tmp.-" + dead + ".4", false},
      {"k.config.tmp.0.4", false},
      {"l.config.tmp.99999999999999999999.4", false},
      {"m.config.tmp." + dead + ".99999999999", false},
      {"n.config.tmp." + dead + ".", false},
  };
  for (const Case& c : cases) writable.write(c.name, "x");
  // A folder and a link with such names are not files of a write.
  std::filesystem::create_directory(writable.file("o.config.tmp." + dead + ".5"));
  std::filesystem::create_symlink(writable.file("a.config.tmp." + dead + ".0"),
                                  writable.file("p.config.tmp." + dead + ".6"));
  // Another process that runs: its files may be a write in progress.
  RunningProcess other;
  const std::string ofOther = "q.config.tmp." + std::to_string(other.pid()) + ".3";
  writable.write(ofOther, "x");
  // A writer whose id means nothing here (another process namespace) but
  // whose write holds its file locked.
  const std::string lockedName = "r.config.tmp." + dead + ".8";
  const std::string locked = writable.write(lockedName, "x");
  RunningProcess holder(locked);
  // A write of this process in progress: listed and locked.
  const std::string ownName = "s.config.tmp." + self + ".9";
  const int own = ::open(writable.write(ownName, "x").c_str(), O_RDONLY);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::flock(own, LOCK_EX), 0);

  LogCapture capture;
  EXPECT_EQ(FileUtils::removeAbandonedTempFiles(writable.path()), 3u);
  size_t removed = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(writable.exists(c.name), !c.removed) << c.name;
    removed += c.removed;
  }
  EXPECT_EQ(capture.count("left by an interrupted write"), removed);
  EXPECT_TRUE(std::filesystem::is_directory(writable.file("o.config.tmp." + dead + ".5")));
  EXPECT_TRUE(std::filesystem::is_symlink(writable.file("p.config.tmp." + dead + ".6")));
  EXPECT_TRUE(writable.exists(ofOther));
  EXPECT_TRUE(writable.exists(lockedName));
  EXPECT_TRUE(writable.exists(ownName));
  ::close(own);
}

// Writes of this process that run while a cleaner looks through the folder
// all land: none loses its temporary file between its creation and its
// rename.
TEST_F(TempFileCleanupTest, WritesInProgressSurviveACleanerRunningBesideThem) {
  const std::string target = fu->getWritablePath() + "mail_read_flag.config";
  std::atomic<bool> done{false};
  std::atomic<int> failed{0};
  std::thread writer([&] {
    for (int i = 0; i < 400; ++i)
      if (!fu->writeStringToFile(std::string(4 + i % 64, 'w'), target)) ++failed;
    done = true;
  });
  LogCapture capture;
  size_t removed = 0;
  while (!done) removed += FileUtils::removeAbandonedTempFilesOf(target) + FileUtils::removeAbandonedTempFiles(writable.path());
  writer.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(removed, 0u);
  EXPECT_EQ(capture.count("left by an interrupted write"), 0u);
  EXPECT_TRUE(tempNames().empty());
}

// A cleaner in a process namespace of its own: the ids in the writer's
// temporary file names mean nothing to it (no process it can see has them),
// so only the writer's lock keeps it off a write in progress.
class CleanerInOtherNamespace {
 public:
  // False when the machine refuses a namespace.
  bool start(const std::string& folder) {
    int fromCleaner[2];
    if (::pipe(fromCleaner) != 0 || ::pipe(stop_) != 0) return false;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(fromCleaner[0]);
      ::close(stop_[1]);
      const char refused = 'n';
      if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
        (void)::write(fromCleaner[1], &refused, 1);
        ::_exit(0);
      }
      // The first process made after unshare is the new namespace's first.
      const pid_t cleaner = ::fork();
      if (cleaner < 0) {
        (void)::write(fromCleaner[1], &refused, 1);
        ::_exit(0);
      }
      if (cleaner == 0) {
        const char ready = 'y';
        if (::write(fromCleaner[1], &ready, 1) != 1) ::_exit(1);
        ::fcntl(stop_[0], F_SETFL, O_NONBLOCK);
        unsigned long removed = 0;
        unsigned long rounds = 0;
        char c;
        // Round after round until the writer is done, and one more.
        while (::read(stop_[0], &c, 1) != 1) {
          removed += FileUtils::removeAbandonedTempFiles(folder);
          ++rounds;
        }
        removed += FileUtils::removeAbandonedTempFiles(folder);
        const unsigned long result[2] = {removed, rounds};
        (void)::write(fromCleaner[1], result, sizeof result);
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(cleaner, &status, 0);
      ::_exit(0);
    }
    ::close(fromCleaner[1]);
    ::close(stop_[0]);
    from_ = fromCleaner[0];
    char c = 0;
    return ::read(from_, &c, 1) == 1 && c == 'y';
  }
  // Stops the cleaner; what it removed and how many rounds it made.
  std::pair<unsigned long, unsigned long> finish() {
    const char c = 's';
    (void)::write(stop_[1], &c, 1);
    unsigned long result[2] = {~0ul, 0};
    size_t got = 0;
    while (got < sizeof result) {
      const ssize_t n = ::read(from_, reinterpret_cast<char*>(result) + got, sizeof result - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return {result[0], result[1]};
  }
  ~CleanerInOtherNamespace() {
    if (stop_[1] >= 0) ::close(stop_[1]);
    if (from_ >= 0) ::close(from_);
    if (child_ > 0) {
      int status;
      ::waitpid(child_, &status, 0);
    }
  }

 private:
  pid_t child_ = -1;
  int stop_[2] = {-1, -1};
  int from_ = -1;
};

// Writes of this process while the launch's clean-up of another process
// namespace looks through the same folder: every write lands, and the
// cleaner takes none of their files.
TEST_F(TempFileCleanupTest, WritesSurviveACleanerOfAnotherProcessNamespace) {
  const std::string target = fu->getWritablePath() + "UserDefault.xml";
  CleanerInOtherNamespace cleaner;
  if (!cleaner.start(writable.path())) GTEST_SKIP() << "this machine refuses a process namespace";
  LogCapture capture;
  int failed = 0;
  std::string last;
  for (int i = 0; i < 3000; ++i) {
    last = "<settings n=\"" + std::to_string(i) + "\"/>";
    if (!fu->writeStringToFile(last, target)) ++failed;
  }
  const auto [removed, rounds] = cleaner.finish();
  EXPECT_GT(rounds, 0u);
  EXPECT_EQ(failed, 0) << ::testing::PrintToString(capture.lines());
  EXPECT_EQ(removed, 0u);
  EXPECT_EQ(capture.count("cannot write"), 0u);
  EXPECT_EQ(writable.read("UserDefault.xml"), last);
  EXPECT_TRUE(tempNames().empty()) << ::testing::PrintToString(tempNames());
}

}  // namespace
