// The demo exactly as `make run` plays it: the real host binary with the
// demo's script (host/demo.txt) against the real devserver binary and its
// default scenario, on ports the system picks, with a first run's settings
// folder. It ends by itself once its script is done, and its log names no
// file the sample resource set lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DevServerProcess.h"
#include "support/HostProcess.h"
#include "support/TempDir.h"

namespace {

// The log lines of the engine and the game for a file or a picture that is
// not there (a sheet, a frame of a sheet, a texture, a layout, an armature
// file or an armature in it, a map), or a table row naming one.
const std::vector<std::string> kMissingFileMarks = {"cannot find",
                                                    "cannot read",
                                                    "can not read",
                                                    "can not find",
                                                    "no sprite frame",
                                                    "getSpriteFrameByName fail",
                                                    "no armature data",
                                                    "no movement",
                                                    "no sheet",
                                                    "no picture",
                                                    "no texture",
                                                    "missing",
                                                    "Sprite::create fail",
                                                    "TMXTiledMap::create fail",
                                                    "has no first frame"};

std::vector<std::string> linesWith(const std::string& text, const std::vector<std::string>& marks) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const std::string& mark : marks)
      if (line.find(mark) != std::string::npos) {
        found.push_back(line);
        break;
      }
  return found;
}

// The values of the script's lines of `option` ("--press NAME"), in order.
std::vector<std::string> scriptValues(const std::string& option) {
  std::ifstream in(GAME_DEMO_SCRIPT);
  std::vector<std::string> values;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(option + " ", 0) == 0) values.push_back(line.substr(option.size() + 1));
  return values;
}

TEST(DemoScriptTest, TheDemoEndsByItselfOnceItsScriptIsDoneAndLoadsNoMissingFile) {
  const std::vector<std::string> presses = scriptValues("--press");
  ASSERT_GE(presses.size(), 10u) << "no presses in " GAME_DEMO_SCRIPT;
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-demo");
  const testsupport::HostRun run = testsupport::runHost(
      {"--server", "127.0.0.1:" + std::to_string(server.gamePort()), "--http-port",
       std::to_string(server.httpPort()), "--script", GAME_DEMO_SCRIPT},
      data.path(), 300);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;

  EXPECT_EQ(linesWith(out, kMissingFileMarks), std::vector<std::string>{}) << out;
  EXPECT_EQ(linesWith(out, {"parseError", "is not a valid", "host: refused to", "host: passed over",
                            "host: never pressed", "host: never touched", "[LUA ERROR]"}),
            std::vector<std::string>{})
      << out;
  const std::string served = server.output();
  EXPECT_EQ(linesWith(served, {"cannot build", " bytes, not a msg.", "does not parse"}),
            std::vector<std::string>{})
      << served;

  // Every press of the script, each once (the talk's three taps three
  // times), and the hold on the stage's map.
  for (const std::string& p : presses) {
    const std::string pressed = "host: pressing " + p + " at";
    size_t wanted = 0;
    for (const std::string& q : presses) wanted += q == p ? 1 : 0;
    EXPECT_EQ(linesWith(out, {pressed}).size(), wanted) << p;
  }
  for (const std::string& hold : scriptValues("--hold-tile")) {
    const std::string tile = hold.substr(0, hold.rfind(','));
    EXPECT_EQ(linesWith(out, {"host: hold tile " + tile + " for "}).size(), 1u) << hold;
  }

  // It ended by itself, well before its cap, after the last press.
  const std::vector<std::string> ended = linesWith(out, {"host: the script is done"});
  ASSERT_EQ(ended.size(), 1u) << out;
  EXPECT_EQ(out.find("host: time is up"), std::string::npos);
  const size_t open = ended[0].find(" frames (");
  ASSERT_NE(open, std::string::npos) << ended[0];
  const double seconds = std::atof(ended[0].c_str() + open + 9);
  EXPECT_GT(seconds, 10);
  EXPECT_LT(seconds, 120) << ended[0];
  EXPECT_LT(out.rfind("host: pressing "), out.find("host: the script is done"));

  // Back on the home base, with the settlement and the battle gone.
  const size_t treeAt = out.find("---- running scene");
  ASSERT_NE(treeAt, std::string::npos) << out;
  const std::string tree = out.substr(treeAt);
  EXPECT_NE(tree.find("CBaseLayer name="), std::string::npos) << tree;
  EXPECT_EQ(tree.find("CBattleLayer name="), std::string::npos) << tree;
  EXPECT_EQ(tree.find("WinSettlementLayer name="), std::string::npos) << tree;
  EXPECT_EQ(tree.find("CTransitionLayer name="), std::string::npos) << tree;
}

}  // namespace
