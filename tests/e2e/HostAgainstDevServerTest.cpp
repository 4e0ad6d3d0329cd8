// The demo as `make run` plays it: the real host binary against the real
// devserver binary, on ports the system picks, with a settings folder of its
// own. Fails on any reply the game could not read, any request the devserver
// could not read or answer, and any press a player could not make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/DevServerProcess.h"
#include "support/HostProcess.h"
#include "support/MissingFiles.h"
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

// No body the game could not read, no press or touch the player could not
// make, no script error; no request the devserver could not read, no reply
// it could not build.
void expectACleanRun(const std::string& out, const std::string& served) {
  EXPECT_EQ(linesWith(out, {"parseError", "is not a valid", "host: passed over", "host: refused to",
                            "host: never pressed", "host: never touched", "[LUA ERROR]"}),
            std::vector<std::string>{})
      << out;
  EXPECT_EQ(linesWith(served, {"cannot build", " bytes, not a msg.", "does not parse"}),
            std::vector<std::string>{})
      << served;
}

// The host's arguments against `server`, followed by `more`.
std::vector<std::string> against(const testsupport::DevServerProcess& server,
                                 const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.gamePort()),
                                   "--http-port", std::to_string(server.httpPort())};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A named demo's script played by the host against `server` in the settings
// folder `data`, to its end.
testsupport::HostRun playDemo(const testsupport::DevServerProcess& server, const std::string& script,
                              const testsupport::TempDir& data) {
  // The script's own --seconds caps its game time; the real-time limit here
  // only stops a host that hangs, and leaves room for a loaded machine.
  return testsupport::runHost(against(server, {"--script", script}), data.path(), 900);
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
  EXPECT_EQ(linesWith(out, {"parseError", "is not a valid", "host: passed over",
                            "host: refused to press", "host: never pressed"}),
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
      "#1027/#1",   "#1027/#1",  "commit_btn", "btn_shop", "ShopUILayer/back_btn"};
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
  EXPECT_EQ(
      linesWith(out, {"parseError", "is not a valid", "host: passed over", "host: refused to press",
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

  // The new name, the troops panel's entry, the shop opened by the press
  // and closed by its back button.
  EXPECT_NE(out.find("---- player: uid 10001 \"Falcon\""), std::string::npos) << out;
  EXPECT_NE(out.find("CNodeButton name=\"dwzs_tb_20001.png\""), std::string::npos) << out;
  EXPECT_NE(out.find("host: pressing ShopUILayer/back_btn at"), std::string::npos) << out;
  EXPECT_EQ(out.find("ShopUILayer name=\"ShopUILayer\""), std::string::npos) << out;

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

// The raid of the demo and the way back: the battle-mode menu, the PvP
// entry, troops held onto a tile, the end record, the settlement and the
// home base built again. The default scenario is answered here by a player
// with no task left (the battle menu's entries open and the base's HUD is
// free of the first task's troops panel) and, for a pick of type 2, by a
// defender's base that is a wall run with nothing to destroy, so the battle
// is won on the first frame after the start.
TEST(HostAgainstDevServerTest, TheRaidIsFoughtSettledAndThePlayerIsBackOnTheBase) {
  std::ifstream in(GAME_DEVSERVER_SCENARIO);
  ASSERT_TRUE(in.good()) << "missing " GAME_DEVSERVER_SCENARIO;
  std::ostringstream scenario;
  scenario << in.rdbuf();
  scenario << "\nreply 60 when uid=10001 copy type msg.get_task_info_reply {\n"
              "  reply { err_no: 0 } taskui_type: 1\n"
              "}\n";
  scenario << "\nreply 40 when type=2 msg.pick_enemy_random_reply {\n"
              "  reply { err_no: 0 }\n"
              "  battle_info {\n"
              "    type: 0 map_index: 1\n"
              "    def_user { uid: 150 nickname: \"Wall Run\" lv: 3 rank: 2 }\n"
              "    resource { gold: 0 steel: 0 }\n"
              "    builds { id: 505 type: 30000 lv: 1 posX: 16 posY: 11 }\n"
              "    builds { id: 506 type: 30000 lv: 1 posX: 17 posY: 11 }\n"
              "    atk_troops { id: 20001 lv: 1 num: 10 }\n"
              "  }\n"
              "}\n";
  testsupport::TempDir files("e2e-raid-scenario");
  const std::string path = files.write("raid.txt", scenario.str());
  // The files the default scenario includes come along, beside it, and the
  // files they include in turn.
  {
    const std::string from = GAME_DEVSERVER_SCENARIO;
    const std::string dir = from.substr(0, from.rfind('/') + 1);
    std::vector<std::string> texts = {scenario.str()};
    std::set<std::string> copied;
    while (!texts.empty()) {
      std::istringstream lines(texts.back());
      texts.pop_back();
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("include ", 0) != 0) continue;
        const std::string name = line.substr(8);
        if (!copied.insert(name).second) continue;
        std::ifstream included(dir + name);
        ASSERT_TRUE(included.good()) << "missing " << dir << name;
        std::ostringstream body;
        body << included.rdbuf();
        files.write(name, body.str());
        texts.push_back(body.str());
      }
    }
  }
  testsupport::DevServerProcess server({"--scenario", path});
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-raid");
  std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.gamePort()),
                                   "--http-port", std::to_string(server.httpPort()),
                                   "--seconds", "60"};
  for (const char* p :
       {"acceptBtn", "btn_login", "ok_btn", "clost_btn", "AttackLayer", "btn_attack", "#1017/#8"}) {
    args.push_back("--press");
    args.push_back(p);
  }
  // Held for less than the second between the end and the end record, so
  // every troop placed is in it.
  for (const char* a : {"--hold-tile", "27,14,0.9", "--press", "zdjs_back_btn"}) args.push_back(a);
  const testsupport::HostRun run = testsupport::runHost(args, data.path(), 900);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  const std::string served = server.output();
  expectACleanRun(out, served);

  // 40 (the PvP pick), 41 (the start against the defender) and 42 (the end
  // record) in this order, then the home base's 13 and 17 again. The base's
  // own 17 (a finished production, asked on the host's real-time clock) may
  // come anywhere before the end record, so the order of the fight's requests
  // is read among themselves, and the base's after the end record.
  std::vector<std::string> fight;
  std::vector<std::string> afterEnd;
  {
    std::istringstream lines(served);
    bool picked = false;
    bool ended = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("<- 40 ") != std::string::npos) picked = true;
      if (!picked) continue;
      if (ended) {
        for (const char* mark : {"<- 13 ", "<- 17 "})
          if (line.find(mark) != std::string::npos) afterEnd.push_back(line);
        continue;
      }
      for (const char* mark : {"<- 40 ", "<- 41 ", "<- 42 "})
        if (line.find(mark) != std::string::npos) fight.push_back(line);
      if (line.find("<- 42 ") != std::string::npos) ended = true;
    }
  }
  ASSERT_EQ(fight.size(), 3u) << served;
  EXPECT_NE(fight[0].find("type: 2"), std::string::npos) << fight[0];
  EXPECT_NE(fight[1].find("<- 41 "), std::string::npos) << served;
  EXPECT_NE(fight[1].find("enemy_id: 150 type: 0"), std::string::npos) << fight[1];
  EXPECT_NE(fight[2].find("<- 42 "), std::string::npos) << served;
  ASSERT_GE(afterEnd.size(), 2u) << served;
  EXPECT_NE(afterEnd[0].find("<- 13 "), std::string::npos) << served;
  EXPECT_NE(afterEnd[1].find("<- 17 "), std::string::npos) << served;

  // The end record as the devserver parsed it: won, one troop record per
  // troop placed.
  const std::vector<std::string> summary = linesWith(served, {"devserver: end record "});
  ASSERT_EQ(summary.size(), 1u) << served;
  const int stars = std::atoi(summary[0].c_str() + summary[0].find("stars ") + 6);
  EXPECT_GE(stars, 1) << summary[0];
  const size_t held = out.find("host: hold tile 27,14 for 0.9 s");
  ASSERT_NE(held, std::string::npos) << out;
  const size_t placed = linesWith(out.substr(held), {"after CCombatUnit::initCombatUnit"}).size();
  EXPECT_GE(placed, 1u) << out;
  EXPECT_NE(summary[0].find("records " + std::to_string(placed) + " "), std::string::npos)
      << summary[0] << " for " << placed << " placed";
  EXPECT_NE(out.find("host: pressing zdjs_back_btn at"), std::string::npos) << out;

  // The last tree holds the home base, and no battle or settlement.
  const std::string tree = out.substr(out.find("---- running scene"));
  EXPECT_NE(tree.find("CBaseLayer name="), std::string::npos) << tree;
  EXPECT_EQ(tree.find("CBattleLayer name="), std::string::npos) << tree;
  EXPECT_EQ(tree.find("WinSettlementLayer name="), std::string::npos) << tree;
}

// The base map under the player's finger, after the first task has been
// claimed (the guide's hand no longer covers the map): a hold on the
// barracks opens its menu; a drag of two tiles moves it, the move (33) goes
// out with its new tile and the devserver's reply rebuilds the
// forbidden-tile overlay around it; a drop on the headquarters sends nothing
// and the barracks goes back to where that drag began. The sample base
// (tile (x, y) at map point (64 (40 + x - y), 32 (79 - x - y))): barracks
// 104 on (10,14) with a 2x2 footprint, the headquarters on (14,14) with
// 3x3 around it.
TEST(HostAgainstDevServerTest, TheBarracksIsHeldMovedByTwoTilesAndNotDroppedOnTheHeadquarters) {
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-move");
  std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.gamePort()),
                                   "--http-port", std::to_string(server.httpPort()),
                                   "--seconds", "30"};
  for (const char* p : {"acceptBtn", "btn_login", "ok_btn", "clost_btn", "AttackLayer",
                        "#1027/#1", "#1027/#1", "#1027/#1", "commit_btn", "btn_shop",
                        "ShopUILayer/back_btn"}) {
    args.push_back("--press");
    args.push_back(p);
  }
  for (const char* a : {"--hold-tile", "10,14,1", "--drag-tile", "10,14,10,16", "--drag-tile",
                        "10,16,14,14"})
    args.push_back(a);
  const testsupport::HostRun run = testsupport::runHost(args, data.path(), 900);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  const std::string served = server.output();
  expectACleanRun(out, served);

  // The three touches in order; the hold opened the barracks' menu before
  // the first drag began.
  const size_t hold = out.find("host: hold tile 10,14 for 1 s from (");
  const size_t move = out.find("host: drag tile 10,14 to 10,16 from (");
  const size_t drop = out.find("host: drag tile 10,16 to 14,14 from (");
  ASSERT_NE(hold, std::string::npos) << out;
  ASSERT_NE(move, std::string::npos) << out;
  ASSERT_NE(drop, std::string::npos) << out;
  EXPECT_LT(hold, move);
  EXPECT_LT(move, drop);
  const size_t opened = out.find("initMenu m_pBuilding getEntityID : 104", hold);
  EXPECT_LT(opened, move) << out;

  // The building requests the server received from the claim on: the one
  // move, with the barracks' entity id, kind and new tile. The drop on the
  // headquarters sent nothing. (34 is the sample building under
  // construction asking whether it is done, at its own time.)
  std::vector<std::string> building;
  {
    const size_t claim = served.find("<- 62 ");
    ASSERT_NE(claim, std::string::npos) << served;
    std::istringstream lines(served.substr(claim));
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find(" <- ");
      if (at == std::string::npos || line.find("devserver: ") == std::string::npos) continue;
      const int cmd = std::atoi(line.c_str() + at + 4);
      if ((cmd >= 29 && cmd <= 36 && cmd != 34) || cmd == 204 || cmd == 205)
        building.push_back(line);
    }
  }
  ASSERT_EQ(building.size(), 1u) << served;
  EXPECT_NE(building[0].find("<- 33 msg.build_move_send {"), std::string::npos) << building[0];
  EXPECT_NE(building[0].find("moves { id: 104 type: 10009 posX: 10 posY: 16 }"),
            std::string::npos)
      << building[0];

  // The last tree: the barracks stands on (10,16), still selected (its name
  // shown above it) with its menu open; the headquarters did not move.
  const size_t treeAt = out.find("---- running scene");
  ASSERT_NE(treeAt, std::string::npos) << out;
  const std::string tree = out.substr(treeAt);
  EXPECT_NE(tree.find("CBuildingUnit name=\"\" tag=-1 pos=(2176,1696) "), std::string::npos)
      << tree;
  EXPECT_EQ(tree.find("CBuildingUnit name=\"\" tag=-1 pos=(2304,1760) "), std::string::npos)
      << tree;
  EXPECT_NE(tree.find("CBuildingUnit name=\"\" tag=-1 pos=(2560,1632) "), std::string::npos)
      << tree;
  // The name stands the blood bar's height (60, unit-scaled: 120 at class
  // 2) and 20 more above the barracks.
  EXPECT_NE(tree.find("pos=(2176,1836) size=(165,37.5) visible=1 text=\"BarracksLv1\""),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("CBuildingMenu name=\"\" tag=8 "), std::string::npos) << tree;

  // The forbidden-tile overlay rebuilt by the move's reply: its marks (the
  // sprites of the map's one plain layer) lie around the barracks' new
  // footprint and no longer around its old one.
  std::vector<std::pair<int, int>> marks;
  {
    const size_t mapAt = tree.find("TMXTiledMap name=");
    ASSERT_NE(mapAt, std::string::npos) << tree;
    std::istringstream lines(tree.substr(mapAt));
    size_t layerIndent = std::string::npos;
    for (std::string line; std::getline(lines, line);) {
      const size_t indent = line.find_first_not_of(' ');
      if (layerIndent == std::string::npos) {
        if (line.compare(indent, 14, "Layer name=\"\" ") == 0) layerIndent = indent;
        continue;
      }
      if (indent <= layerIndent) break;
      if (indent != layerIndent + 2 || line.compare(indent, 7, "Sprite ") != 0) continue;
      float x = 0, y = 0;
      if (std::sscanf(line.c_str() + line.find("pos=("), "pos=(%f,%f)", &x, &y) != 2) continue;
      const float diff = x / 64 - 40;  // tile x - y
      const float sum = 79 - y / 32;   // tile x + y
      marks.emplace_back(static_cast<int>((sum + diff) / 2), static_cast<int>((sum - diff) / 2));
    }
  }
  auto marked = [&](int x, int y) {
    return std::find(marks.begin(), marks.end(), std::make_pair(x, y)) != marks.end();
  };
  ASSERT_FALSE(marks.empty()) << tree;
  for (int x = 9; x <= 11; ++x) {
    EXPECT_TRUE(marked(x, 18)) << x << ",18 around the new place";
    EXPECT_FALSE(marked(x, 13)) << x << ",13 around the old place";
  }
}

// The demo exactly as `make run` plays it: the host with the demo's script
// (host/demo.txt) against the default scenario, with a first run's settings
// folder. It ends by itself once its script is done, and its log names no
// file the sample resource set lacks.
// The values of the script's lines of `option` ("--press NAME"), in order.
std::vector<std::string> scriptValues(const std::string& option) {
  std::ifstream in(GAME_DEMO_SCRIPT);
  std::vector<std::string> values;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(option + " ", 0) == 0) values.push_back(line.substr(option.size() + 1));
  return values;
}

TEST(HostAgainstDevServerTest, TheDemoScriptEndsByItselfOnceDoneAndLoadsNoMissingFile) {
  const std::vector<std::string> presses = scriptValues("--press");
  ASSERT_GE(presses.size(), 10u) << "no presses in " GAME_DEMO_SCRIPT;
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-demo");
  const testsupport::HostRun run = testsupport::runHost(
      {"--server", "127.0.0.1:" + std::to_string(server.gamePort()), "--http-port",
       std::to_string(server.httpPort()), "--script", GAME_DEMO_SCRIPT},
      data.path(), 900);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;

  EXPECT_EQ(testsupport::missingFileLines(out), std::vector<std::string>{}) << out;
  const std::string served = server.output();
  expectACleanRun(out, served);
  // Only the settings screen writes the stored settings, and the demo never
  // opens it: the summary reads every key absent.
  EXPECT_EQ(linesWith(out, {"---- settings: \"_flag\" absent, \"_BGMSoundVolume\" absent, "
                            "\"_effectSoundVolume\" absent, \"_mapSceneID\" absent, "
                            "\"_openPush\" absent;"})
                .size(),
            1u)
      << out;
  // The end summary, in this order: the player, the troops, the lists kept,
  // the stored settings; a line each.
  size_t at = 0;
  for (const char* head : {"\n---- player: uid ", "\n---- troops: present ", "\n---- kept: chat ",
                           "\n---- settings: "}) {
    EXPECT_EQ(linesWith(out, {head + 1}).size(), 1u) << head + 1 << "\n" << out;
    const size_t next = out.find(head, at);
    EXPECT_NE(next, std::string::npos) << head + 1 << " out of order\n" << out;
    if (next != std::string::npos) at = next;
  }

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

// The buildings demo as `make run DEMO=buildings` plays it: its script
// against its scenario, twice on one settings folder. The headquarters'
// upgrade reaches the server as 31 {id 101, type 0} and an acceleration card
// finishes it (205), the barracks' unit goes out as 22, the troop camp's
// dismissal as 26, the technology centre's upgrade as 24, the fortress's
// support troops are asked for (70) and one is sent back (39); every press is
// made once, the run ends by itself with the base on top and its log names no
// missing file. The second run, which remembers the accepted agreement and
// the account, needs neither the permission prompt nor the login button and
// says nothing alarming about them.
TEST(HostAgainstDevServerTest, TheBuildingsDemoWorksEveryPanelAndReadsCleanOnASecondRun) {
  const std::string script = GAME_NAMED_DEMOS "/buildings.script";
  std::vector<std::string> presses;
  std::vector<std::string> firstRunOnly;
  {
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("--press ", 0) == 0) presses.push_back(line.substr(8));
      if (line.rfind("--press-after ", 0) == 0) presses.push_back(line.substr(14));
      if (line.rfind("--press-if-shown ", 0) == 0) firstRunOnly.push_back(line.substr(17));
    }
  }
  ASSERT_GE(presses.size(), 10u) << "no presses in " << script;
  EXPECT_EQ(firstRunOnly, (std::vector<std::string>{"acceptBtn", "btn_login"}));
  testsupport::TempDir data("e2e-buildings");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "first run" : "second run");
    testsupport::DevServerProcess server({"--scenario", GAME_NAMED_DEMOS "/buildings.txt"});
    ASSERT_TRUE(server.running()) << server.output();
    const testsupport::HostRun played = playDemo(server, script, data);
    const std::string& out = played.output;
    ASSERT_EQ(played.exitCode, 0) << out;
    EXPECT_EQ(testsupport::missingFileLines(out), std::vector<std::string>{}) << out;
    const std::string served = server.output();
    expectACleanRun(out, served);
    for (const std::string& p : presses) {
      size_t wanted = 0;
      for (const std::string& q : presses) wanted += q == p ? 1 : 0;
      EXPECT_EQ(linesWith(out, {"host: pressing " + p + " at"}).size(), wanted) << p;
    }
    // The first run accepts the prompt and logs in by the button; the
    // second is let in by the remembered account and says why it did not
    // press them.
    for (const std::string& p : firstRunOnly) {
      EXPECT_EQ(linesWith(out, {"host: pressing " + p + " at"}).size(), run == 1 ? 1u : 0u) << p;
      EXPECT_EQ(linesWith(out, {"host: optional " + p + " not pressed: "}).size(), run == 1 ? 0u : 1u)
          << p;
    }
    const size_t upgrade = served.find("<- 31 msg.build_up_send");
    ASSERT_NE(upgrade, std::string::npos) << served;
    const std::string line = served.substr(upgrade, served.find('\n', upgrade) - upgrade);
    EXPECT_NE(line.find("id: 101 type: 0"), std::string::npos) << line;
    EXPECT_NE(served.find("-> 31 msg.build_up_reply"), std::string::npos) << served;
    EXPECT_EQ(linesWith(out, {"host: the script is done"}).size(), 1u) << out;
    const size_t treeAt = out.find("---- running scene");
    ASSERT_NE(treeAt, std::string::npos) << out;
    // The barracks' production panel queued one unit of the first kind.
    const size_t produce = served.find("<- 22 msg.produce_army_send");
    ASSERT_NE(produce, std::string::npos) << served;
    const std::string queued = served.substr(produce, served.find('\n', produce) - produce);
    EXPECT_NE(queued.find("id: 20001 num: 1 barrack_id: 104 lv: 1"), std::string::npos) << queued;
    EXPECT_NE(served.find("-> 22 msg.produce_army_reply"), std::string::npos) << served;
    // The card on the headquarters, the light tank dismissed from the troop
    // camp and raised at the technology centre, the fortress's troops asked
    // for and one of level 1 sent back: each request once, as sent.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"<- 205 msg.use_acc_card_send", "id: 101 type: 1"},
        {"<- 26 msg.cancel_army_produce_send", "id: 20001 num: 1 lv: 1"},
        {"<- 24 msg.update_army_send", "id: 20001"},
        {"<- 70 msg.get_fortress_info_send", "legion_id: 0"},
        {"<- 39 msg.del_support_army_send", "id: 20001 num: 1 lv: 1"},
    };
    for (const auto& request : sent) {
      const std::vector<std::string> lines = linesWith(served, {request.first});
      ASSERT_EQ(lines.size(), 1u) << request.first << "\n" << served;
      EXPECT_NE(lines[0].find(request.second), std::string::npos) << lines[0];
    }
    for (const char* panel : {"CommandCenterLayer name=", "UseAccCardLayer name=", "TroopsProduceLayer name=",
                              "ResInfoLayer name=", "DefenseInfoLayer name=", "TroopsInfoLayer name=",
                              "TechCenterLayer name=", "LegionInfoLayer name=", "CBuildingMenu name="})
      EXPECT_EQ(out.find(panel, treeAt), std::string::npos) << "none left: " << panel;
  }
}

// The settings and VIP demo as `make run DEMO=vip` plays it: the push switch
// reaches the platform, the package list (200), the purchase reported by the
// simulated platform (202, then push 201) and the map change (244) reach the
// server, and the restart follows.
TEST(HostAgainstDevServerTest, TheVipDemoPaysThroughThePlatformAndMovesTheBase) {
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-vip");
  const testsupport::HostRun run = playDemo(server, GAME_NAMED_DEMOS "/vip.script", data);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  EXPECT_EQ(testsupport::missingFileLines(out), std::vector<std::string>{}) << out;
  const std::string served = server.output();
  EXPECT_EQ(linesWith(out, {"host: doPushEnable 0"}).size(), 1u) << out;
  EXPECT_EQ(linesWith(out, {"host: doSdkPay product 10000"}).size(), 1u) << out;
  for (const char* wire : {"<- 200 msg.get_buy_diamond_send", "transaction_id: \"desktop-1\"",
                           "-> 201 msg.push_vip_level_send", "<- 244 msg.set_map_send"})
    EXPECT_NE(served.find(wire), std::string::npos) << wire << "\n" << served;
  EXPECT_EQ(linesWith(out, {"CArmorRealmScene::restart pApp"}).size(), 1u) << out;
  EXPECT_EQ(linesWith(out, {"host: the script is done"}).size(), 1u) << out;
  // The exit summary shows the five stored settings.
  EXPECT_EQ(linesWith(out, {"---- settings: \"_flag\" true, \"_BGMSoundVolume\" false, "
                            "\"_effectSoundVolume\" true, \"_mapSceneID\" 2, \"_openPush\" false; "
                            "music not playing"})
                .size(),
            1u)
      << out;

  // A second run on the same settings folder starts with the music paused:
  // the home base asks for its music and none plays, and the settings screen
  // shows music off.
  const testsupport::HostRun again = testsupport::runHost(
      against(server, {"--seconds", "60", "--press", "btn_login", "--press", "ok_btn", "--press",
                       "clost_btn", "--press", "AttackLayer", "--press", "set_btn", "--end-when-done"}),
      data.path(), 900);
  const std::string& second = again.output;
  ASSERT_EQ(again.exitCode, 0) << second;
  EXPECT_EQ(linesWith(second, {"host: the script is done"}).size(), 1u) << second;
  EXPECT_EQ(linesWith(second, {"---- settings: \"_flag\" true, \"_BGMSoundVolume\" false"}).size(), 1u)
      << second;
  EXPECT_EQ(linesWith(second, {"; music not playing"}).size(), 1u) << second;
  const size_t treeAt = second.find("---- running scene");
  ASSERT_NE(treeAt, std::string::npos) << second;
  EXPECT_NE(second.find("SetLayer name=", treeAt), std::string::npos) << second;
}

// The VIP reminder demo as `make run DEMO=viprecall` plays it: its script
// against its own scenario. The first upgrade press stops at the reminder,
// whose cancel sends nothing; the second time its OK sends the
// headquarters' upgrade, 31 {id 101, type 0}, once; the run ends by itself
// and its log names no missing file.
TEST(HostAgainstDevServerTest, TheVipReminderDemoSendsTheUpgradeOnlyOnOk) {
  testsupport::DevServerProcess server({"--scenario", GAME_NAMED_DEMOS "/viprecall.txt"});
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-viprecall");
  const testsupport::HostRun run = playDemo(server, GAME_NAMED_DEMOS "/viprecall.script", data);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  EXPECT_EQ(testsupport::missingFileLines(out), std::vector<std::string>{}) << out;
  const std::string served = server.output();
  expectACleanRun(out, served);
  for (const char* press : {"btn_cancel", "btn_ok"})
    EXPECT_EQ(linesWith(out, {std::string("host: pressing ") + press + " at"}).size(), 1u) << press;
  const std::vector<std::string> upgrades = linesWith(served, {"<- 31 msg.build_up_send"});
  ASSERT_EQ(upgrades.size(), 1u) << served;
  EXPECT_NE(upgrades[0].find("id: 101 type: 0"), std::string::npos) << upgrades[0];
  EXPECT_NE(served.find("-> 31 msg.build_up_reply"), std::string::npos) << served;
  EXPECT_EQ(linesWith(out, {"host: the script is done"}).size(), 1u) << out;
  const size_t treeAt = out.find("---- running scene");
  ASSERT_NE(treeAt, std::string::npos) << out;
  EXPECT_EQ(out.find("VipRecallLayer", treeAt), std::string::npos) << "no reminder left";
  EXPECT_EQ(out.find("CommandCenterLayer name=", treeAt), std::string::npos) << "no panel left";
}


// The veteran demo as `make run DEMO=veteran` plays it, to its legion part:
// the search (71), an application (51), the founding with the name the host
// typed (72) and the page (79), then every legion screen closed again.
TEST(HostAgainstDevServerTest, TheVeteranDemoFoundsALegionWithATypedName) {
  testsupport::DevServerProcess server(
      {"--scenario", GAME_NAMED_DEMOS "/veteran.txt"});
  ASSERT_TRUE(server.running()) << server.output();
  testsupport::TempDir data("e2e-veteran-demo");
  const testsupport::HostRun run = testsupport::runHost(
      {"--server", "127.0.0.1:" + std::to_string(server.gamePort()), "--http-port",
       std::to_string(server.httpPort()), "--script", GAME_NAMED_DEMOS "/veteran.script"},
      data.path(), 900);
  const std::string& out = run.output;
  ASSERT_EQ(run.exitCode, 0) << out;
  // The login notices' figure, whose sheet this player's start never loads,
  // is the one picture missing; nothing of the legion screens is.
  std::vector<std::string> missing = testsupport::missingFileLines(out);
  missing.erase(std::remove(missing.begin(), missing.end(), "sprite: no sprite frame named dh_rw_02.png"),
                missing.end());
  EXPECT_EQ(missing, std::vector<std::string>{}) << out;
  EXPECT_EQ(linesWith(out, {"parseError", "host: refused to", "host: never touched", "[LUA ERROR]"}),
            std::vector<std::string>{})
      << out;
  const std::string served = server.output();
  for (const char* wire : {"<- 71 msg.search_legion_send", "legion_id: 601", "title: \"Hawks\"",
                           "<- 79 msg.get_legion_info_send"})
    EXPECT_NE(served.find(wire), std::string::npos) << wire << "\n" << served;
  EXPECT_EQ(linesWith(out, {"host: typing \"Hawks\""}).size(), 1u) << out;
  for (const char* gone : {"MyLegionLayer name=\"mylegion\"", "LegionManagerLayer", "LegionAnthorityLayer",
                           "LegionEmailLayer", "LegionDailyRecordLayer"})
    EXPECT_EQ(linesWith(out, {gone}), std::vector<std::string>{}) << "closed again: " << gone;
  // Last, the page again: the notice mail with the typed text (75) and the
  // log (76).
  const size_t mailed = served.find("<- 75 msg.send_legion_notice_send");
  ASSERT_NE(mailed, std::string::npos) << served;
  EXPECT_NE(served.find("content: \"Muster at dawn\"", mailed), std::string::npos) << served;
  EXPECT_NE(served.find("<- 76 msg.get_legion_log_send", mailed), std::string::npos) << served;
  EXPECT_EQ(linesWith(out, {"host: typing \"Muster at dawn\""}).size(), 1u) << out;
  EXPECT_EQ(linesWith(out, {"host: the script is done"}).size(), 1u) << out;
}


// ---- the named demos' walks ----------------------------------------------------------------
// A named demo as `make run DEMO=<name>` plays it: its script against its
// own scenario, twice on one settings folder (a first run, then a second
// that remembers the agreement and the account). Each run is clean, makes
// every press of the script as often as the script names it, ends by itself
// back on the home base with no battle, replay or settlement left, and the
// requests of its screens reach the server in the script's order.
struct DemoWalk {
  const char* name;
  // "<- CMD msg.type" marks of the server's log and a text each such line
  // holds, in the order the script sends them.
  std::vector<std::pair<std::string, std::string>> sent;
  // Lines of the game's log every run holds.
  std::vector<std::string> logged;
};

std::ostream& operator<<(std::ostream& out, const DemoWalk& walk) { return out << walk.name; }

// The values of `option` in the demo script `script`, in order.
std::vector<std::string> optionsOf(const std::string& script, const std::string& option) {
  std::ifstream in(script);
  std::vector<std::string> values;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(option + " ", 0) == 0) values.push_back(line.substr(option.size() + 1));
  return values;
}

class NamedDemoWalk : public ::testing::TestWithParam<DemoWalk> {};

TEST_P(NamedDemoWalk, PlaysCleanToItsEndOnAFirstAndASecondRun) {
  const DemoWalk& walk = GetParam();
  const std::string script = std::string(GAME_NAMED_DEMOS "/") + walk.name + ".script";
  std::vector<std::string> presses = optionsOf(script, "--press");
  for (const std::string& p : optionsOf(script, "--press-after")) presses.push_back(p);
  ASSERT_GE(presses.size(), 10u) << "no presses in " << script;
  const std::vector<std::string> firstRunOnly = optionsOf(script, "--press-if-shown");
  EXPECT_EQ(firstRunOnly, (std::vector<std::string>{"acceptBtn", "btn_login"}));
  std::vector<std::string> holds = optionsOf(script, "--hold-tile");
  testsupport::TempDir data(std::string("e2e-walk-") + walk.name);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "first run" : "second run");
    testsupport::DevServerProcess server(
        {"--scenario", std::string(GAME_NAMED_DEMOS "/") + walk.name + ".txt"});
    ASSERT_TRUE(server.running()) << server.output();
    const testsupport::HostRun played = playDemo(server, script, data);
    const std::string& out = played.output;
    ASSERT_EQ(played.exitCode, 0) << out;
    EXPECT_EQ(testsupport::missingFileLines(out), std::vector<std::string>{}) << out;
    const std::string served = server.output();
    expectACleanRun(out, served);
    // Every unit a screen or a replay record names is made.
    EXPECT_EQ(linesWith(out, {" not made ("}), std::vector<std::string>{}) << out;
    for (const std::string& p : presses) {
      const size_t wanted = static_cast<size_t>(std::count(presses.begin(), presses.end(), p));
      EXPECT_EQ(linesWith(out, {"host: pressing " + p + " at"}).size(), wanted) << p;
    }
    for (const std::string& p : firstRunOnly) {
      EXPECT_EQ(linesWith(out, {"host: pressing " + p + " at"}).size(), run == 1 ? 1u : 0u) << p;
      EXPECT_EQ(linesWith(out, {"host: optional " + p + " not pressed: "}).size(), run == 1 ? 0u : 1u)
          << p;
    }
    for (const std::string& hold : holds) {
      const std::string tile = hold.substr(0, hold.rfind(','));
      EXPECT_EQ(linesWith(out, {"host: hold tile " + tile + " for "}).size(),
                static_cast<size_t>(std::count(holds.begin(), holds.end(), hold)))
          << hold;
    }
    // The screens' requests, in the order the script reaches them.
    size_t from = 0;
    for (const auto& request : walk.sent) {
      const size_t at = served.find(request.first, from);
      ASSERT_NE(at, std::string::npos) << request.first << " after offset " << from << "\n" << served;
      const std::string line = served.substr(at, served.find('\n', at) - at);
      EXPECT_NE(line.find(request.second), std::string::npos) << line;
      from = at + line.size();
    }
    for (const std::string& line : walk.logged)
      EXPECT_FALSE(linesWith(out, {line}).empty()) << line << "\n" << out;
    // It ended by itself after its last press, back on the home base.
    const std::vector<std::string> ended = linesWith(out, {"host: the script is done"});
    ASSERT_EQ(ended.size(), 1u) << out;
    EXPECT_EQ(out.find("host: time is up"), std::string::npos);
    EXPECT_LT(out.rfind("host: pressing "), out.find("host: the script is done"));
    const size_t treeAt = out.find("---- running scene");
    ASSERT_NE(treeAt, std::string::npos) << out;
    const std::string tree = out.substr(treeAt);
    EXPECT_NE(tree.find("CBaseLayer name="), std::string::npos) << tree;
    for (const char* gone : {"CBattleLayer name=", "CArenaBattleLayer name=", "BossBattleLayer name=",
                             "CBattleReplayLayer name=", "CArenaBattleReplayLayer name=",
                             "RBBattleReplayLayer name=", "WinSettlementLayer name=",
                             "WipeSettlementLayer name=", "CPlayerBaseLayer name=",
                             "CTransitionLayer name="})
      EXPECT_EQ(tree.find(gone), std::string::npos) << "none left: " << gone;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostAgainstDevServerTest, NamedDemoWalk,
    ::testing::Values(
        // The arena challenge of "Raider" fought to its end, the arena record
        // replayed, the extra world boss fought, a stage swept.
        DemoWalk{"fights",
                 {{"<- 82 msg.start_arena_attack_send", "enemy_id: 7"},
                  {"<- 83 msg.end_arena_attack_send", "enemy_id: 7"},
                  {"<- 85 msg.get_arena_report_send", "noreplay: 1"},
                  {"<- 59 msg.get_battle_replay_send", "type: 1 nID: 301"},
                  {"<- 161 msg.start_bb_attack_send", "boss_id: 1000002"},
                  {"<- 162 msg.end_bb_attack_send", "boss_id: 1000002"},
                  {"<- 47 msg.pve_mission_sweep_send", "id: 1 "}},
                 {"after CArenaBattleLayer::init", "after CArenaBattleReplayLayer::init",
                  "after BossBattleLayer::init"}},
        // The chat's defence report replayed, a visit from a chat line, the
        // medal claim, an experience book from the general bag.
        DemoWalk{"reports",
                 {{"<- 59 msg.get_battle_replay_send", "type: 0 nID: 11"},
                  {"<- 44 msg.pick_enemy_uid_send", "enemy_id: 7 type: 1"},
                  {"<- 242 msg.get_user_military_reward_send", "uid: 10001"},
                  {"<- 184 msg.get_general_info_send", "uid: 10001"},
                  {"<- 176 msg.general_eat_book_send", "id: 2"}},
                 {"after CBattleReplayLayer::init", "after CPlayerBaseLayer::init",
                  "after CMedalLayer::init"}},
        // The legion battle's fight, then the newest report replayed (158)
        // from the camp's reports, the defence base edited and the chat.
        DemoWalk{"legion",
                 {{"<- 147 msg.rb_pick_enemy_send", "target_uid: 3001"},
                  {"<- 148 msg.rb_start_attack_enemy_send", "target_uid: 3001"},
                  {"<- 149 msg.rb_end_attack_enemy_send", "battle_id: 9"},
                  {"<- 143 msg.get_rb_attack_report_send", "battle_id: 9"},
                  {"<- 158 msg.get_playback_info_send", "id: 4 target_uid: 501"},
                  {"<- 144 msg.get_rb_base_build_send", "target_uid: 10001"}},
                 {"after RBBattleReplayLayer::init"}}),
    [](const ::testing::TestParamInfo<DemoWalk>& info) { return std::string(info.param.name); });

}  // namespace
