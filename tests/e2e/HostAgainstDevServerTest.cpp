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

// The first task's script: the talk tapped through, the commander named with
// the server's suggestion, the hand on the shop and the troops panel's entry,
// and the press on the shop that claims the task.
TEST(HostAgainstDevServerTest, TheFirstTaskRunsFromTheTalkToTheShop) {
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-task");
  const std::vector<std::string> presses = {
      "acceptBtn",  "btn_login", "ok_btn",   "clost_btn", "AttackLayer", "#1027/#1",
      "#1027/#1",   "#1027/#1",  "commit_btn", "btn_shop"};
  std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.gamePort()),
                                   "--http-port", std::to_string(server.httpPort()),
                                   "--seconds", "30"};
  for (const std::string& p : presses) {
    args.push_back("--press");
    args.push_back(p);
  }
  const testsupport::HostRun run = testsupport::runHost(args, data.path());
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  EXPECT_EQ(linesWith(out, {"parseError", "is not a valid", "host: refused to press",
                            "host: never pressed", "[LUA ERROR]", "#ferror"}),
            std::vector<std::string>{})
      << out;
  const std::string served = server.output();
  EXPECT_EQ(linesWith(served, {"cannot build", " bytes, not a msg."}), std::vector<std::string>{})
      << served;

  // Every press was made, the talk's three lines one tap each.
  for (const std::string& p : presses)
    EXPECT_NE(out.find("host: pressing " + p + " at"), std::string::npos) << p;
  EXPECT_EQ(linesWith(out, {"host: pressing #1027/#1 at"}).size(), 3u) << out;
  // The task list ran the first task's script, at its two progress values
  // and not for the task after it, which has none.
  const std::vector<std::string> started = linesWith(out, {"start task : "});
  ASSERT_EQ(started.size(), 3u) << out;
  EXPECT_NE(started[0].find("script/task_1001.lua"), std::string::npos) << started[0];
  EXPECT_NE(started[1].find("script/task_1001.lua"), std::string::npos) << started[1];
  EXPECT_EQ(started[2], "start task : ");

  // What the script and the dialog sent, in the order the player made it.
  const std::vector<std::string> sent = linesWith(
      served, {"<- 63 msg.finish_task_cond_send", "<- 15 msg.change_nickname_send",
               "<- 62 msg.get_task_reward_send"});
  ASSERT_EQ(sent.size(), 4u) << served;
  EXPECT_NE(sent[0].find("id: 1001 cond_item_cur: 1 type: 0"), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find("nickname: \"\" type: 1"), std::string::npos) << sent[1];
  EXPECT_NE(sent[2].find("nickname: \"Falcon\" type: 0"), std::string::npos) << sent[2];
  EXPECT_NE(sent[3].find("id: 1001 type: 1"), std::string::npos) << sent[3];

  // The new name, the troops panel's entry, the shop opened by the press.
  EXPECT_NE(out.find("---- player: uid 10001 \"Falcon\""), std::string::npos) << out;
  EXPECT_NE(out.find("CNodeButton name=\"dwzs_tb_20001.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("ShopUILayer name=\"ShopUILayer\""), std::string::npos) << out;
}

}  // namespace
