#include <gtest/gtest.h>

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
