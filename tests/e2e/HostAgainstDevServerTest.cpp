// The demo as `make run` plays it: the real host binary against the real
// devserver binary, on ports the system picks, with a settings folder of its
// own. Fails on any reply the game could not read, any request the devserver
// could not read or answer, and any press a player could not make.
#include <gtest/gtest.h>

#include <cstdlib>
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
  // The login chain as the server saw it: the order of the first request of
  // each command, and a second 17 once the queued recruit has finished.
  std::vector<int> firsts;
  std::vector<int> seventeens;
  {
    std::istringstream in(served);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" <- ");
      if (at == std::string::npos || line.find("devserver: ") == std::string::npos) continue;
      const int cmd = std::atoi(line.c_str() + at + 4);
      if (cmd == 17) seventeens.push_back(cmd);
      bool seen = false;
      for (int f : firsts) seen = seen || f == cmd;
      if (!seen && cmd != 16) firsts.push_back(cmd);
    }
  }
  const std::vector<int> chain = {10, 13, 50, 55, 85, 53, 14, 17, 60, 64, 260, 241, 21, 90};
  ASSERT_GE(firsts.size(), chain.size()) << served;
  EXPECT_EQ(std::vector<int>(firsts.begin(), firsts.begin() + chain.size()), chain) << served;
  EXPECT_GE(seventeens.size(), 2u) << served;
  // The buildings stood before the loading screen went.
  const size_t placed = out.find("end initBuidlings()");
  ASSERT_NE(placed, std::string::npos) << out;
  // The loading ended in the login notices.
  EXPECT_NE(out.find("CLoginNoticesLayer name=\"CLoginNoticesLayer\""), std::string::npos) << out;
  EXPECT_NE(out.find("---- player: uid 10001 \"Commander\""), std::string::npos) << out;
  // Six tanks and the recruit that finished on the device.
  EXPECT_NE(out.find("---- troops: present 7, training 0, capacity 20"), std::string::npos) << out;
  // The gold store's upgrade count ran out on the device: it asked once
  // whether it is done (34), and the answer gave it its level 2.
  const std::vector<std::string> finished = linesWith(served, {"<- 34 msg.build_is_finish_send"});
  ASSERT_EQ(finished.size(), 1u) << served;
  EXPECT_NE(finished[0].find(" id: 110 }"), std::string::npos) << finished[0];
  EXPECT_NE(out.find("text=\"Gold Mine LV2\""), std::string::npos) << out;
  // The reward mark (tag 19) right under the medal button in the node tree.
  const size_t medal = out.find("name=\"btn_medal\"");
  ASSERT_NE(medal, std::string::npos) << out;
  const size_t medalLine = out.rfind('\n', medal) + 1;
  const size_t indent = out.find_first_not_of(' ', medalLine) - medalLine;
  bool marked = false;
  std::istringstream after(out.substr(out.find('\n', medal) + 1));
  for (std::string line; std::getline(after, line);) {
    if (line.find_first_not_of(' ') <= indent) break;
    marked = marked || line.find(" tag=19 ") != std::string::npos;
  }
  EXPECT_TRUE(marked) << out;
}

// The first task's script: the talk tapped through, the commander named with
// the server's suggestion, the hand on the shop and the troops panel's entry,
// and the press on the shop that claims the task.
TEST(HostAgainstDevServerTest, TheFirstTaskRunsFromTheTalkToTheShop) {
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-task");
  std::vector<std::string> presses = {
      "acceptBtn",  "btn_login", "ok_btn",   "clost_btn", "AttackLayer", "#1027/#1",
      "#1027/#1",   "#1027/#1",  "commit_btn", "btn_shop"};
  // The next task's skip, the activities and the way out of them.
  const std::vector<std::string> activityPresses = {"task_show_btn", "activity_btn",
                                                    "ActivityLayer/close_btn"};
  presses.insert(presses.end(), activityPresses.begin(), activityPresses.end());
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

  // The activities: the button's press asked for the list, whose reply
  // opened the screen, closed again by its button.
  EXPECT_NE(served.find("<- 260 msg.get_activity_infos_send"), std::string::npos) << served;
  EXPECT_GE(linesWith(served, {"<- 260 msg.get_activity_infos_send"}).size(), 2u) << served;
  EXPECT_EQ(linesWith(out, {"before CActivityLayer::init"}).size(), 1u) << out;
  EXPECT_EQ(linesWith(out, {"after CActivityLayer::init"}).size(), 1u) << out;
  EXPECT_EQ(out.find("name=\"ActivityLayer\""), std::string::npos) << out;
  // The notice pushed after the login came up on the notice bar.
  bool noticePushed = false;
  for (const std::string& line : linesWith(served, {"-> 52 msg.push_msg_send"}))
    noticePushed = noticePushed || line.find("type: 4") != std::string::npos;
  EXPECT_TRUE(noticePushed) << served;
  EXPECT_EQ(linesWith(out, {"after CSystemNoticeLayer::init"}).size(), 1u) << out;
}

}  // namespace
