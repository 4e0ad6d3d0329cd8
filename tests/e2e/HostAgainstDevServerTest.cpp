// The demo as `make run` plays it: the real host binary against the real
// devserver binary, on ports the system picks, with a settings folder of its
// own. Fails on any reply the game could not read, any request the devserver
// could not read or answer, and any press a player could not make.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/DevServerProcess.h"
#include "support/HostProcess.h"
#include "support/TempDir.h"

namespace {

// Lines of `text` that hold any of `marks`.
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

TEST(HostAgainstDevServerTest, TheDemoRunsCleanToTheNotices) {
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-data");
  const testsupport::HostRun run =
      testsupport::runHost({"--server", "127.0.0.1:" + std::to_string(server.gamePort()),
                            "--http-port", std::to_string(server.httpPort()), "--seconds", "15",
                            "--press", "acceptBtn", "--press", "btn_login", "--press", "ok_btn"},
                           data.path());
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;

  // The game's markers of a body it could not read; the player's refusals.
  EXPECT_EQ(linesWith(out, {"parseError", "is not a valid", "host: refused to press",
                            "host: never pressed"}),
            std::vector<std::string>{})
      << out;
  // The devserver's markers of a request it could not read or a reply it
  // could not build.
  const std::string served = server.output();
  EXPECT_EQ(linesWith(served, {"cannot build", " bytes, not a msg."}), std::vector<std::string>{})
      << served;

  for (const char* name : {"acceptBtn", "btn_login", "ok_btn"})
    EXPECT_NE(out.find(std::string("host: pressing ") + name + " at"), std::string::npos) << name;
  // The server list and the data-file list came from this devserver, and
  // the game logged in on its game port.
  EXPECT_NE(served.find("devserver: http GET /serverlist"), std::string::npos) << served;
  EXPECT_NE(served.find("devserver: http GET /update/index.txt"), std::string::npos) << served;
  EXPECT_NE(served.find("devserver: 1 <- 10 msg.login_send"), std::string::npos) << served;
  EXPECT_NE(served.find("devserver: 1 <- 13 msg.user_info_send"), std::string::npos) << served;
  // The loading ended in the login notices.
  EXPECT_NE(out.find("CLoginNoticesLayer name=\"CLoginNoticesLayer\""), std::string::npos) << out;
  EXPECT_NE(out.find("---- player: uid 10001 \"Commander\""), std::string::npos) << out;
}

}  // namespace
