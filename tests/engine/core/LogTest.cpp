/*
 * Checks the log by swapping its sink: LogCapture collects lines in memory until it goes out of
 * scope, and the default sink is tested by pointing stderr at a temporary file. Together the cases
 * cover formatting, long lines, nested captures and several threads writing at once.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;

TEST(Log, FormatsOneLinePerCall) {
  LogCapture capture;
  engine::log("before %s::%s", "CActivityLayer", "init");
  engine::log("Parse xml error = %d\n", 7);
  ASSERT_EQ(capture.lines(), (std::vector<std::string>{"before CActivityLayer::init",
                                                       "Parse xml error = 7"}));
}

TEST(Log, LongLinesAreNeverTruncated) {
  LogCapture capture;
  std::string big(5000, 'x');
  engine::log("%s|%d", big.c_str(), 42);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], big + "|42");
}

TEST(Log, ThreadsLogWholeLines) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) engine::log("thread %d line %d", t, i);
    });
  }
  for (auto& th : threads) th.join();
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& l : lines) EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
}

TEST(Log, CaptureRestoresThePreviousSink) {
  LogCapture outer;
  {
    LogCapture inner;
    engine::log("inner");
    EXPECT_TRUE(inner.contains("inner"));
  }
  engine::log("outer");
  EXPECT_FALSE(outer.contains("inner"));
  EXPECT_TRUE(outer.contains("outer"));
}

// The default sink shares stderr with other writers (a devserver in the same
// terminal): while another thread writes whole lines of its own to the same
// descriptor, no line of either is split.
TEST(Log, DefaultSinkWritesEachLineWhole) {
  char path[] = "/tmp/log-test-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  ::close(file);
  // Append mode puts each write at the current end of the file, so two threads writing at once do
  // not overwrite each other.
  const int out = ::open(path, O_WRONLY | O_APPEND);
  ASSERT_GE(out, 0);
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  ::dup2(out, STDERR_FILENO);
  // The empty sink selects the default one, which writes to stderr, now the file; the returned
  // sink is put back below.
  engine::LogSink previous = engine::setLogSink({});

  constexpr int kLines = 20000;
  std::thread other([] {
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "other " + std::to_string(i) + "\n";
      // One write() per line keeps this side whole, so a split line would come from the log's
      // side.
      ASSERT_EQ(::write(STDERR_FILENO, line.data(), line.size()),
                static_cast<ssize_t>(line.size()));
    }
  });
  for (int i = 0; i < kLines; ++i) engine::log("ProcessMsg cmd = %d", i);
  // Joined before stderr is restored, or the remaining lines would miss the file and the count
  // would fall short.
  other.join();

  engine::setLogSink(std::move(previous));
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(out);

  std::ifstream in(path);
  std::string line;
  int ours = 0, theirs = 0, broken = 0;
  while (std::getline(in, line)) {
    // 17 is the length of the prefix. Digits alone may follow, and at least one, so a merged line
    // such as "ProcessMsg cmd = 12other 7" counts as broken.
    if (line.rfind("ProcessMsg cmd = ", 0) == 0 &&
        line.find_first_not_of("0123456789", 17) == std::string::npos && line.size() > 17) {
      ++ours;
    } else if (line.rfind("other ", 0) == 0 &&
               line.find_first_not_of("0123456789", 6) == std::string::npos && line.size() > 6) {
      ++theirs;
    } else {
      ++broken;
    }
  }
  ::unlink(path);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(ours, kLines);
  EXPECT_EQ(theirs, kLines);
}

TEST(Log, LogLineWritesTheLineAsGiven) {
  LogCapture capture;
  engine::logLine("ProcessMsg cmd = 13");
  engine::logLine("with a newline\n");
  // A formatting call would look for an argument to match %d; logLine must pass the text through
  // untouched.
  engine::logLine("100% as given %d");
  ASSERT_EQ(capture.lines(), (std::vector<std::string>{"ProcessMsg cmd = 13", "with a newline",
                                                       "100% as given %d"}));
}
