// The real host binary: what it stores at its exit and how it ends when its
// scripted player is refused a press.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/HostProcess.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace {

// A server on which nothing listens: the game starts without one.
std::string nowhere() { return "127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()); }

// The stored time cannot be known beforehand, so the test reads the clock just before and just
// after the run and expects the value to lie between the two.
TEST(HostBinaryTest, ExitStoresTheOfflineTime) {
  testsupport::TempDir data("host-data");
  const long before = static_cast<long>(std::time(nullptr));
  const testsupport::HostRun run =
      testsupport::runHost({"--server", nowhere(), "--seconds", "0.5"}, data.path());
  const long after = static_cast<long>(std::time(nullptr));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(data.exists("strategy-core/UserDefault.xml")) << run.output;
  const std::string settings = data.read("strategy-core/UserDefault.xml");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(settings, m, std::regex("key=\"offline_time\" value=\"(\\d+)\"")))
      << settings;
  const long stored = std::stol(m[1].str());
  // Both bounds are inclusive because the clock readings are whole seconds: a run that starts and
  // ends within one second has all three values equal.
  EXPECT_GE(stored, before);
  EXPECT_LE(stored, after);
}

TEST(HostBinaryTest, ARefusedPressEndsTheRunWithAFailure) {
  // The sample resources with the login button placed below the screen.
  testsupport::TempDir copy("host-resources");
  namespace fs = std::filesystem;
  // The edit is made on a copy, so the resources other tests use stay as they are. The path is
  // joined without a separator, which relies on path() ending in one.
  fs::copy(GAME_RESOURCE_DIR, copy.path() + "res", fs::copy_options::recursive);
  const std::string uiPath = copy.path() + "res/config/ui.xml";
  std::string ui = copy.read("res/config/ui.xml");
  // Group 1 runs from the loading layer's tag up to the opening quote of the button's offset. What
  // follows it, the old offset and its closing quote, is what gets replaced.
  const std::regex login(
      "(<Layer resolution=\"2\" name=\"loading\"[^>]*>\\s*<Item name=\"btn_login\" "
      "anchor=\"[^\"]*\" offset=\")[^\"]*\"");
  // regex_replace returns the text unchanged when nothing matches, which would leave the button on
  // the screen and make the later failures misleading.
  ASSERT_TRUE(std::regex_search(ui, login)) << ui;
  // The group is written with two digits because a 0 follows it: $01 and then 0,-900 gives
  // offset="0,-900", while $10 would be read as group 10.
  ui = std::regex_replace(ui, login, "$010,-900\"");
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the host starts.
  std::ofstream(uiPath, std::ios::binary | std::ios::trunc) << ui;

  testsupport::TempDir data("host-data");
  const testsupport::HostRun run =
      testsupport::runHost({"--server", nowhere(), "--resources", copy.path() + "res", "--seconds",
                            "2", "--press", "acceptBtn", "--press", "btn_login"},
                           data.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("host: pressing acceptBtn"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("host: pressing btn_login"), std::string::npos) << run.output;
  // The message is checked in two parts, leaving out the coordinates between them, which depend on
  // the layout.
  EXPECT_NE(run.output.find("host: refused to press btn_login: its centre"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("is off the visible screen"), std::string::npos);
}

// The demo's way of running: its options from a script file, and an end of
// its own once the script is done and the screen has settled, well before
// the time cap.
TEST(HostBinaryTest, AScriptFileGivesTheOptionsAndTheRunEndsOnceItIsDone) {
  testsupport::TempDir files("host-script");
  // Besides two plain options, the text has a comment, an empty line and an option with spaces
  // around it, none of which may upset the reading.
  const std::string script =
      files.write("demo.txt",
                  "# the permission prompt, then nothing\n\n--seconds 30\n  --end-when-done  \n"
                  "--press acceptBtn\n");
  testsupport::TempDir data("host-data");
  const testsupport::HostRun run =
      testsupport::runHost({"--server", nowhere(), "--script", script}, data.path(), 60);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("host: pressing acceptBtn at"), std::string::npos) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      run.output, m,
      std::regex("host: the script is done and the screen has settled after \\d+ frames "
                 "\\(([0-9.]+) s\\)")))
      << run.output;
  // The cap is 30 s, so an end below 10 s can only come from the script being done.
  EXPECT_LT(std::stod(m[1].str()), 10) << run.output;
  EXPECT_EQ(run.output.find("host: time is up"), std::string::npos) << run.output;

  // Without --end-when-done the cap ends it.
  const testsupport::HostRun capped = testsupport::runHost(
      {"--server", nowhere(), "--seconds", "2", "--press", "acceptBtn"}, data.path());
  // The data directory is the one the first run used, so the prompt may not show again; a press
  // whose node is never found does not make the run fail.
  EXPECT_EQ(capped.exitCode, 0) << capped.output;
  // 2 seconds at 60 frames a second are 120 frames.
  EXPECT_NE(capped.output.find("host: time is up after 120 frames"), std::string::npos)
      << capped.output;
}

TEST(HostBinaryTest, AScriptThatIsNoListOfOptionsIsRefused) {
  testsupport::TempDir files("host-script");
  testsupport::TempDir data("host-data");
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string path = files.file("bad.txt");
  const std::vector<Case> cases = {
      {"--seconds 1\npress acceptBtn\n", path + ":2: not an option line: press acceptBtn"},
      {"--script other.txt\n", path + ":1: not an option line: --script other.txt"},
      {"--\n", path + ":1: not an option line: --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    files.write("bad.txt", c.text);
    const testsupport::HostRun run = testsupport::runHost({"--script", path}, data.path());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("host: --script " + c.error), std::string::npos) << run.output;
  }
  // This name is never written to the directory, so the file cannot be opened.
  const testsupport::HostRun missing =
      testsupport::runHost({"--script", files.file("none.txt")}, data.path());
  EXPECT_EQ(missing.exitCode, 2) << missing.output;
  EXPECT_NE(missing.output.find("host: --script cannot read " + files.file("none.txt")),
            std::string::npos)
      << missing.output;
}

TEST(HostBinaryTest, ABadServerOptionIsRefused) {
  testsupport::TempDir data("host-data");
  // In turn: no port, an empty port, port 0, a port above 65535, and no host.
  for (const char* bad : {"localhost", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", ":5"}) {
    SCOPED_TRACE(bad);
    const testsupport::HostRun run = testsupport::runHost({"--server", bad}, data.path());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("host: --server needs HOST:PORT"), std::string::npos) << run.output;
  }
}

}  // namespace
