// The private folder of a fuzz run is gone once the run has ended, however
// it ended: the fuzzer ends a run that times out or crashes at once, without
// destructors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "support/TempDir.h"

namespace {

enum class End { kNormally, kQuickExit, kAbort, kKill };

// Runs a process that makes its private folder under `temp`, writes a file
// into it and ends as `end` says. Returns the folder's path once the process
// and whatever it left to clear up have let go of its standard error.
std::string RunAndEnd(const std::string& temp, End end) {
  int errors[2];
  int named[2];
  EXPECT_EQ(::pipe(errors), 0);
  EXPECT_EQ(::pipe(named), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(errors[0]);
    ::close(named[0]);
    ::dup2(errors[1], 2);
    ::close(errors[1]);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setenv("TMPDIR", temp.c_str(), 1);
    {
      fuzzsupport::Folder folder("fuzz-folder-test");
      folder.write("settings/UserDefault.xml", "<x/>");
      const std::string path = folder.path() + "\n";
      if (::write(named[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
        ::_exit(1);
      ::close(named[1]);
      switch (end) {
        case End::kNormally:
          break;
        case End::kQuickExit:
          std::_Exit(70);  // as the fuzzer ends a run that timed out
        case End::kAbort:
          std::abort();
        case End::kKill:
          ::raise(SIGKILL);
      }
    }
    ::_exit(0);
  }
  ::close(errors[1]);
  ::close(named[1]);
  std::string path;
  char c;
  while (::read(named[0], &c, 1) == 1 && c != '\n') path.push_back(c);
  ::close(named[0]);
  // To its end: the process and the watcher it started both hold it.
  while (::read(errors[0], &c, 1) > 0) {
  }
  ::close(errors[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return path;
}

TEST(FuzzFolderTest, TheFolderIsGoneHoweverTheRunEnds) {
  const struct {
    End end;
    const char* name;
  } cases[] = {
      {End::kNormally, "a normal end"},
      {End::kQuickExit, "an exit without destructors"},
      {End::kAbort, "an abort"},
      {End::kKill, "a kill"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir temp("fuzz-folder");
    const std::string folder = RunAndEnd(temp.path(), c.end);
    ASSERT_FALSE(folder.empty()) << c.name;
    EXPECT_EQ(folder.rfind(temp.path(), 0), 0u) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder)) << c.name << ": " << folder;
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << c.name;
  }
}

}  // namespace
