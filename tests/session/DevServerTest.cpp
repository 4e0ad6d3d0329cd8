// The local game server end to end: the real session logs in against it,
// heartbeats and asks for the player information; its HTTP side serves the
// server list the login configuration reads and the data-file list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "data/ServerList.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "session/CFileDownload.h"
#include "session/ComService.h"
#include "support/DevServerProcess.h"
#include "support/EngineEnvironment.h"
#include "support/SessionTestKit.h"
#include "support/TempDir.h"

using testsupport::pumpUntil;
using testsupport::RecordingReceiver;

namespace {

// Each test gets its own server process, started without arguments and so on the default scenario.
// The kit is declared after the server, so it is destroyed before it; the connection is closed
// earlier still, in TearDown.
class DevServerTest : public testsupport::EngineTest {
 protected:
  // TearDown runs before the members are destroyed, so the client side closes the connection while
  // the server object still exists.
  void TearDown() override { ComService::StopComm(); }
  testsupport::DevServerProcess server;
  testsupport::SessionTestKit kit;
};

// Gives the bytes that SendCmd takes as a body. It takes MessageLite, so it serves each request
// type used here. A failed encoding is recorded with EXPECT, since ASSERT returns without a value
// and would not compile in a function that returns a string; the caller then goes on and sends
// what body holds.
std::string Encode(const google::protobuf::MessageLite& m) {
  std::string body;
  EXPECT_TRUE(MsgBody::EncodeBody(m, body));
  return body;
}

// Walks one session in the order a client needs: the login reply supplies the uid and session, and
// the player information, production and logout requests then carry them. The server's log is
// judged last, once it shows the logout.
TEST_F(DevServerTest, LoginPlayerInformationHeartbeatAndLogout) {
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  // Stores the identity as soon as the login reply is delivered. The requests further down read
  // uid and session from IPublicData, so without this they would go out with values the server did
  // not issue.
  receiver.onMsg = [](int cmd, const std::string& body) {
    msg::login_reply reply;
    if (cmd == 10 && reply.ParseFromString(body))
      IPublicData::setSessionIdentity(reply.uid(), reply.session());
  };
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  msg::login_send login;
  login.set_channel(1);
  login.set_pid(1);
  login.set_puid("desk-user");
  login.set_sid(1);
  login.set_check(1);
  service->SendCmd(10, Encode(login));
  // The login reply has to be in before the next request is built, because that one takes its
  // identity from it. A server that does not answer shows up here as a timeout, with its output
  // attached.
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); })) << server.output();
  msg::login_reply reply;
  ASSERT_TRUE(reply.ParseFromString(receiver.msgs[0].body));
  EXPECT_EQ(reply.reply().err_no(), 0);
  EXPECT_GT(reply.uid(), 0);
  EXPECT_FALSE(reply.session().empty());
  EXPECT_EQ(reply.nickname(), "Commander");

  msg::user_info_send info;
  info.set_uid(IPublicData::m_nUID);
  info.set_session(IPublicData::m_sSession);
  service->SendCmd(13, Encode(info));
  service->SendHeartbeat();
  // The count includes the login reply: 1 for the login, 1 for the player information and 1 for
  // the heartbeat, whose answer is command 16. The next check then fixes their order, which the
  // index into msgs below relies on.
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 3; })) << server.output();
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{10, 13, 16}));
  msg::user_info_reply player;
  ASSERT_TRUE(player.ParseFromString(receiver.msgs[1].body));
  EXPECT_EQ(player.resource().gold(), 5000);  // the scenario's player resources

  // Loading waits for the army production reply before the base can show.
  msg::army_produce_info_send army;
  army.set_uid(IPublicData::m_nUID);
  army.set_session(IPublicData::m_sSession);
  service->SendCmd(17, Encode(army));
  // Finds the reply by its command, not by its position, so another message that comes in first
  // does not matter. It gives null until the reply is there, which is what the wait tests; the
  // search is repeated afterwards instead of keeping a pointer while messages are still being
  // added.
  auto armyReply = [&]() -> const RecordingReceiver::Msg* {
    for (const RecordingReceiver::Msg& m : receiver.msgs)
      if (m.cmd == 17) return &m;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return armyReply() != nullptr; })) << server.output();
  msg::army_produce_info_reply production;
  ASSERT_TRUE(production.ParseFromString(armyReply()->body));
  EXPECT_EQ(production.reply().err_no(), 0);

  msg::logout_send logout;
  logout.set_uid(IPublicData::m_nUID);
  logout.set_session(IPublicData::m_sSession);
  service->SendCmd(11, Encode(logout));
  // The logout is judged by the server's log, not by a reply. Waiting for its line also means that
  // the output copied below reaches from the login to the last request.
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("devserver: 1 <- 11 msg.logout_send") != std::string::npos;
  })) << server.output();
  const std::string out = server.output();
  // Every frame is logged decoded, the session hidden.
  EXPECT_NE(out.find("devserver: 1 <- 10 msg.login_send { channel: 1 pid: 1 puid: \"desk-user\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("session: \"(hidden)\""), std::string::npos);
  // The value itself must not appear anywhere in the output, neither from the login reply that
  // issued it nor from the requests that sent it back.
  EXPECT_EQ(out.find(IPublicData::m_sSession), std::string::npos);
  // The counterpart of the stale session test: requests that use the session from the login reply
  // must not raise this message.
  EXPECT_EQ(out.find("carries a session that is not the current one"), std::string::npos);
}

// There is no login here, so the session sent is one this server process never issued. No receiver
// is set up either, as the log is what counts and not the answer.
TEST_F(DevServerTest, ARequestWithAStaleSessionIsLogged) {
  ASSERT_TRUE(server.running()) << server.output();
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  msg::user_info_send info;
  info.set_uid(1);
  info.set_session("from-an-earlier-run");
  service->SendCmd(13, Encode(info));
  // Searches the whole output again on each turn, because the log line appears some time after
  // SendCmd has returned. The 13 in it is the command of the request sent above.
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find(
               "devserver: 1 <- 13 carries a session that is not the current one") !=
           std::string::npos;
  })) << server.output();
  // The message tells which command was wrong without repeating the session it carried.
  EXPECT_EQ(server.output().find("from-an-earlier-run"), std::string::npos);
}

// Uses the client's own download and parsing code on both answers, so a format the client cannot
// read fails here. No game connection is opened.
TEST_F(DevServerTest, HttpServesTheServerListAndTheDataFileList) {
  ASSERT_TRUE(server.running()) << server.output();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  std::string json;
  ASSERT_TRUE(CFileDownload::GetUrlContent((base + "/serverlist").c_str(), json));
  std::vector<ServerEntry> servers;
  ASSERT_TRUE(ServerList::parse(json, servers));
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].ip, "127.0.0.1");
  // The list has to name the port this very process listens on, since a client that reads the list
  // connects to the address found there.
  EXPECT_EQ(servers[0].port, server.gamePort());
  EXPECT_EQ(servers[0].sid, 1);

  std::string index;
  ASSERT_TRUE(CFileDownload::GetUrlContent((base + "/update/index.txt").c_str(), index));
  EXPECT_NE(index.find("login.xml,"), std::string::npos) << index;
  // name,md5 with 32 lower-case hex digits, one per line.
  const size_t comma = index.find(',');
  // The first comma belongs to the first line, so one entry is checked, whichever file it names.
  // If that line starts with login.xml, the comma is at 9, the 32 digits take 10 to 41 and the
  // line break is at 42, which is comma + 33.
  ASSERT_NE(comma, std::string::npos);
  const std::string md5 = index.substr(comma + 1, 32);
  EXPECT_EQ(md5.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(index[comma + 33], '\n');
}

// Reply turns, a reply chosen by a request field and request fields copied
// into the reply, through the real server process and socket.
class DevServerScenarioLanguageTest : public testsupport::EngineTest {
 protected:
  // Replies reach the receivers only within a session.
  void SetUp() override { IPublicData::setSessionIdentity(1, "s"); }
  // The identity is static data that outlives the fixture, so it is put back to no session for the
  // tests that follow. The connection is stopped first.
  void TearDown() override {
    ComService::StopComm();
    IPublicData::setSessionIdentity(0, "");
  }
  testsupport::SessionTestKit kit;
  // Holds the scenario files. As a member it outlives the server process, which is a local of the
  // test body.
  testsupport::TempDir dir;
};

// A line whose condition is met goes before the plain lines and does not use up one of their
// turns. Request 6 has type 2 and gets the conditional line; request 7 is the third sent but still
// gets the second plain line, with err_no 1012 and id 99.
TEST_F(DevServerScenarioLanguageTest, TurnsConditionsAndCopiedFields) {
  const std::string path = dir.write(
      "turns.txt",
      "# type 2 claims get their own reply, with the claim's id and type copied\n"
      "reply 62 when type=2 copy id,type msg.get_task_reward_reply { reply { err_no: 0 } }\n"
      "reply 62 msg.get_task_reward_reply { reply { err_no: 0 } }\n"
      "reply 62 msg.get_task_reward_reply { reply { err_no: 1012 } id: 99 }\n");
  // The scenario is read from the path on the command line, so the file has to be written before
  // the process is constructed.
  testsupport::DevServerProcess server({"--scenario", path});
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  struct Case {
    int id, type;
    int errNo;
    bool copied;  // id and type of the request in the reply
    int replyId;  // when not copied; 0: no id
  };
  const std::vector<Case> cases = {
      {5, 1, 0, false, 0},       // first turn
      {6, 2, 0, true, 0},        // the condition, whatever the other turns
      {7, 1, 1012, false, 99},   // second turn
      {8, 1, 1012, false, 99},   // the last turn repeats
      {9, 2, 0, true, 0},        // a single turn repeats too
      {10, 3, 1012, false, 99},  // no condition met: the plain lines
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    msg::get_task_reward_send claim;
    claim.set_uid(1);
    claim.set_session("s");
    claim.set_id(c.id);
    claim.set_type(c.type);
    service->SendCmd(62, Encode(claim));
    // Each request waits for its own reply before the next is sent, so msgs[i] belongs to cases[i]
    // and the turns advance in a known order.
    ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() > i; })) << server.output();
    msg::get_task_reward_reply reply;
    ASSERT_TRUE(reply.ParseFromString(receiver.msgs[i].body));
    EXPECT_EQ(receiver.msgs[i].cmd, 62);
    EXPECT_EQ(reply.reply().err_no(), c.errNo);
    if (c.copied) {
      EXPECT_EQ(reply.id(), c.id);
      EXPECT_EQ(reply.type(), c.type);
    } else {
      // An unset id also reads as 0, so the presence is checked besides the value. For request 5
      // the field must be missing; for request 7 it must be there with 99. The plain lines name no
      // type, so none may turn up in their replies.
      EXPECT_EQ(reply.has_id(), c.replyId != 0);
      EXPECT_EQ(reply.id(), c.replyId);
      EXPECT_FALSE(reply.has_type());
    }
  }
}

// Both the condition and the copy use a dotted path into the request's inner message, and the part
// after the > names the field of the reply. Type 8 with id 7 meets the condition and gives a reply
// with id 7; type 1 with id 9 falls to the plain line, which has no id.
TEST_F(DevServerScenarioLanguageTest, ACopyFromANestedFieldTakesTheRequestsValue) {
  const std::string path = dir.write(
      "nested.txt",
      "reply 51 when msg.type=8 copy msg.id>id msg.send_msg_reply { reply { err_no: 0 } }\n"
      "reply 51 msg.send_msg_reply { reply { err_no: 0 } }\n");
  testsupport::DevServerProcess server({"--scenario", path});
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  struct Case {
    int type, id;
    bool copied;
  };
  const std::vector<Case> cases = {{8, 7, true}, {1, 9, false}};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].type);
    msg::send_msg_send answer;
    answer.set_uid(1);
    answer.set_session("s");
    answer.mutable_msg()->set_id(cases[i].id);
    answer.mutable_msg()->set_type(cases[i].type);
    answer.mutable_msg()->set_time(0);
    service->SendCmd(51, Encode(answer));
    ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() > i; })) << server.output();
    msg::send_msg_reply reply;
    ASSERT_TRUE(reply.ParseFromString(receiver.msgs[i].body));
    EXPECT_EQ(reply.has_id(), cases[i].copied);
    if (cases[i].copied) EXPECT_EQ(reply.id(), cases[i].id);
  }
}

// Replies and pushes differ in how lines are chosen: one reply line answers a request, but each
// push line whose condition holds is sent, in the order of the file. Type 3 therefore brings 30
// and then 31, while types 1 and 2 bring 31 alone.
TEST_F(DevServerScenarioLanguageTest, APushWithANestedConditionFollowsOnlyTheRequestsThatMeetIt) {
  const std::string path = dir.write(
      "pushes.txt",
      "reply 51 msg.send_msg_reply { reply { err_no: 0 } }\n"
      "push 51 52 when msg.type=3 msg.push_msg_send { msg { id: 30 type: 3 time: 5 content: \"loud\" } }\n"
      "push 51 52 msg.push_msg_send { msg { id: 31 type: 1 time: 6 content: \"always\" } }\n");
  testsupport::DevServerProcess server({"--scenario", path});
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  struct Case {
    int type;
    std::vector<int> pushed;  // ids of the pushes after the reply, in order
  };
  const std::vector<Case> cases = {{1, {31}}, {3, {30, 31}}, {2, {31}}, {1, {31}}};
  // Each request waits for its reply; the pushes of a request come on the
  // same stream before the reply of the next one, so the replies split what
  // came in without a wait on the clock.
  for (size_t i = 0; i < cases.size(); ++i) {
    msg::send_msg_send line;
    line.set_uid(1);
    line.set_session("s");
    line.mutable_msg()->set_id(0);
    line.mutable_msg()->set_type(cases[i].type);
    line.mutable_msg()->set_time(0);
    service->SendCmd(51, Encode(line));
    // Counts the replies and not the messages, because pushes land in the same list and would end
    // the wait too early.
    ASSERT_TRUE(pumpUntil([&] {
      size_t replies = 0;
      for (const auto& m : receiver.msgs) replies += m.cmd == 51;
      return replies > i;
    })) << server.output();
  }
  // Sorts the flat list by request: a 51 opens a new group and a 52 joins the latest one. The
  // sequence 51, 31, 51, 30, 31, 51, 31, 51 becomes {31}, {30, 31}, {31} and an empty group that
  // may still fill up.
  std::vector<std::vector<int>> pushed;
  for (const auto& m : receiver.msgs) {
    if (m.cmd == 51) {
      pushed.emplace_back();
      continue;
    }
    ASSERT_EQ(m.cmd, 52);
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(pushed.empty()) << "a push before any reply";
    msg::push_msg_send push;
    ASSERT_TRUE(push.ParseFromString(m.body));
    pushed.back().push_back(push.msg().id());
  }
  // One group for each request sent. This has to hold before the groups are compared by index.
  ASSERT_EQ(pushed.size(), cases.size());
  // The last request's pushes may still be on their way: only the first
  // three are judged.
  for (size_t i = 0; i + 1 < cases.size(); ++i) EXPECT_EQ(pushed[i], cases[i].pushed) << cases[i].type;
}

// Fields are checked when the scenario is loaded, before a client connects. The expected texts
// show against what: a condition is looked up in the request type of the command, 62 giving
// msg.get_task_reward_send, and a copy needs both the request and the reply type.
TEST(DevServerScenarioTest, BadConditionsAndCopiesStopTheServerWithTheLine) {
  struct Case {
    std::string scenario;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"reply 62 when nothing=1 msg.get_task_reward_reply { reply { err_no: 0 } }\n",
       "line 1: msg.get_task_reward_send has no plain field nothing"},
      // Paths into nested messages: a step that is missing, or not a
      // message, or a path that ends on a message.
      {"\n\npush 51 52 when msg.nothing=3 msg.push_msg_send { msg { id: 1 type: 3 time: 0 } }\n",
       "line 3: msg.send_msg_send has no plain field msg.nothing"},
      {"reply 51 when uid.type=3 msg.send_msg_reply { reply { err_no: 0 } }\n",
       "line 1: msg.send_msg_send has no plain field uid.type"},
      {"push 51 52 when msg=3 msg.push_msg_send { msg { id: 1 type: 3 time: 0 } }\n",
       "line 1: msg.send_msg_send has no plain field msg"},
      {"\nreply 62 when type msg.get_task_reward_reply { reply { err_no: 0 } }\n",
       "line 2: when needs FIELD=VALUE"},
      {"reply 62 copy session msg.get_task_reward_reply { reply { err_no: 0 } }\n",
       "line 1: cannot copy session from msg.get_task_reward_send into "
       "msg.get_task_reward_reply"},
      {"reply 62 copy , msg.get_task_reward_reply { reply { err_no: 0 } }\n",
       "line 1: copy needs FIELD[,FIELD...]"},
      {"reply 51 copy msg.nothing>id msg.send_msg_reply { reply { err_no: 0 } }\n",
       "line 1: cannot copy msg.nothing>id from msg.send_msg_send into msg.send_msg_reply"},
  };
  // Each case needs a new process, since a server that refuses its scenario does not stay up to be
  // given another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::TempDir dir;
    const std::string path = dir.write("bad.txt", c.scenario);
    testsupport::DevServerProcess server({"--scenario", path});
    EXPECT_FALSE(server.running());
    EXPECT_NE(server.output().find(c.line), std::string::npos) << server.output();
  }
}

TEST(DevServerScenarioTest, ABadScenarioStopsTheServerWithTheLine) {
  testsupport::TempDir dir;
  const std::string path = dir.write("bad.txt", "reply 10 msg.login_reply {\n  nonsense: 1\n}\n");
  testsupport::DevServerProcess server({"--scenario", path});
  EXPECT_FALSE(server.running());
  EXPECT_NE(server.output().find("line 1: block is not a msg.login_reply"), std::string::npos)
      << server.output();
}

}  // namespace

namespace {

// The raid of the default scenario: a pick, the start, the end record (its
// summary logged) and the purchases of the battle screen.
TEST_F(DevServerTest, RaidPickStartEndAndPurchases) {
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  // Replies reach the screens only within a session.
  IPublicData::setSessionIdentity(1, "s");
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  // The five requests go out one after another without waiting in between. The replies are matched
  // afterwards by position, which the check of the command order makes valid.
  msg::pick_enemy_random_send pick;
  pick.set_uid(1);
  pick.set_session("s");
  pick.set_type(2);
  service->SendCmd(40, Encode(pick));
  msg::start_attack_enemy_send start;
  start.set_uid(1);
  start.set_session("s");
  start.set_enemy_id(150);
  start.set_type(0);
  service->SendCmd(41, Encode(start));
  msg::end_attack_enemy_send end;
  end.set_uid(1);
  end.set_session("s");
  // info and troop point into end, which owns them, so what is set through them is part of the
  // request once it is encoded. The values return in the log line checked at the end: stars 2,
  // percent 60, time_cost 100.
  msg::battle_end_info* info = end.mutable_info();
  info->set_star(2);
  info->set_percent(60);
  info->mutable_replay()->set_time_cost(100);
  msg::troop_send* troop = info->mutable_replay()->add_troops();
  troop->set_uid(1);
  troop->set_id(20001);
  troop->set_lv(1);
  // Gives the single troop two actions at the same time and place that differ only in type. The
  // logged summary must count one record and one death for them.
  for (int type : {0, 3}) {
    msg::entity_action* a = troop->add_action_list();
    a->set_time(150);
    a->set_type(type);
    a->set_posx(1);
    a->set_posy(2);
  }
  service->SendCmd(42, Encode(end));
  msg::buy_hit_send hit;
  hit.set_uid(1);
  hit.set_session("s");
  service->SendCmd(43, Encode(hit));
  msg::clear_skill_cd_send clear;
  clear.set_uid(1);
  clear.set_session("s");
  clear.set_skill_id(8);
  clear.set_skill_lv(1);
  service->SendCmd(49, Encode(clear));
  // Five replies for five requests, so afterwards position 0 is the pick, 1 the start, 2 the end
  // record, and 3 and 4 are the two purchases.
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 5; })) << server.output();
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{40, 41, 42, 43, 49}));

  msg::pick_enemy_random_reply picked;
  ASSERT_TRUE(picked.ParseFromString(receiver.msgs[0].body));
  EXPECT_EQ(picked.reply().err_no(), 0);
  const msg::battle_start_info& record = picked.battle_info();
  EXPECT_EQ(record.type(), 0);
  EXPECT_GT(record.def_user().uid(), 100);
  EXPECT_EQ(record.map_index(), 1);
  EXPECT_EQ(record.attack_general_size(), 0);
  EXPECT_EQ(record.def_general_size(), 0);
  ASSERT_EQ(record.atk_troops_size(), 1);
  EXPECT_EQ(record.atk_troops(0).num(), 10);
  // Counts the buildings of the picked base by type, each comparison adding 0 or 1. Types 10002
  // and 10004 share one counter, so the two stores may be of either kind. Walls have a lower bound
  // where the other counts are exact, so more walls in the scenario do not break the test.
  int stores = 0, walls = 0, headquarters = 0, turrets = 0;
  for (const msg::build_info& b : record.builds()) {
    headquarters += b.type() == 10000;
    stores += b.type() == 10002 || b.type() == 10004;
    walls += b.type() == 30000;
    turrets += b.type() == 30001;
  }
  EXPECT_EQ(headquarters, 1);
  EXPECT_EQ(stores, 2);
  EXPECT_EQ(turrets, 1);
  EXPECT_GE(walls, 2);

  msg::end_attack_enemy_reply ended;
  ASSERT_TRUE(ended.ParseFromString(receiver.msgs[2].body));
  // The reward is in the reply to the end record, command 42, and not in the one to the start of
  // the attack.
  EXPECT_EQ(ended.reward().resource().gold(), 1100);
  EXPECT_EQ(ended.reward().res_plus(), 10);
  for (size_t i : {1u, 3u, 4u}) {
    msg::buy_hit_reply plain;  // the three share their layout: a reply only
    ASSERT_TRUE(plain.ParseFromString(receiver.msgs[i].body));
    EXPECT_EQ(plain.reply().err_no(), 0);
  }
  EXPECT_NE(server.output().find(
                "devserver: end record stars 2 percent 60 time_cost 100 records 1 deaths 1"),
            std::string::npos)
      << server.output();
}

}  // namespace

namespace {

// Picks by uid and the boss building's replies of the default scenario: a
// visit by uid gets a visit record, a revenge a raid record; a boss upgrade
// and a finished repair name the boss asked about.
TEST_F(DevServerTest, PicksByUidAndTheBossBuildingsReplies) {
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  IPublicData::setSessionIdentity(1, "s");
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  // Type 1 asks for a visit and type 0 for a revenge. The order matters, as the replies are read
  // by position below: the visit first, then the revenge.
  for (int type : {1, 0}) {
    msg::pick_enemy_uid_send pick;
    pick.set_uid(1);
    pick.set_session("s");
    pick.set_enemy_id(150);
    pick.set_type(type);
    service->SendCmd(44, Encode(pick));
  }
  msg::upgrade_boss_send upgrade;
  upgrade.set_uid(1);
  upgrade.set_session("s");
  upgrade.set_build_id(10015);
  upgrade.set_boss_id(100101);
  upgrade.set_frist_activate(0);
  service->SendCmd(92, Encode(upgrade));
  msg::finish_boss_repair_send repair;
  repair.set_uid(1);
  repair.set_session("s");
  repair.set_build_id(10015);
  repair.set_boss_id(100101);
  service->SendCmd(94, Encode(repair));
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 4; })) << server.output();
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{44, 44, 92, 94}));

  msg::pick_enemy_uid_reply visit, revenge;
  ASSERT_TRUE(visit.ParseFromString(receiver.msgs[0].body));
  ASSERT_TRUE(revenge.ParseFromString(receiver.msgs[1].body));
  // Both requests name uid 150, so the type sent is what makes the two records differ.
  EXPECT_EQ(visit.battle_info().type(), 1);
  EXPECT_EQ(revenge.battle_info().type(), 0);
  EXPECT_EQ(visit.battle_info().def_user().uid(), 150);
  EXPECT_EQ(revenge.battle_info().def_user().uid(), 150);
  EXPECT_GT(revenge.battle_info().atk_troops_size(), 0);

  msg::upgrade_boss_reply upgraded;
  ASSERT_TRUE(upgraded.ParseFromString(receiver.msgs[2].body));
  EXPECT_EQ(upgraded.reply().err_no(), 0);
  // The reply has to repeat the boss_id of the request; together with the level it tells a client
  // which boss to update and to what.
  EXPECT_EQ(upgraded.boss_id(), 100101);
  EXPECT_EQ(upgraded.level(), 2);
  EXPECT_TRUE(upgraded.has_resource());
  msg::finish_boss_repair_reply repaired;
  ASSERT_TRUE(repaired.ParseFromString(receiver.msgs[3].body));
  EXPECT_EQ(repaired.reply().err_no(), 0);
  EXPECT_EQ(repaired.boss_id(), 100101);
  EXPECT_TRUE(repaired.has_resource());
}

// The arena fight's requests: the state, the opponents, the start of a
// challenge with both armies and generals, the end with the new position,
// and the report that a replay fetches by its bid.
TEST_F(DevServerTest, ArenaStateOpponentsChallengeEndAndReport) {
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  // The identity must be in place before the replies come in, because they reach the receiver only
  // within a session. The uid is the one the requests below carry.
  IPublicData::setSessionIdentity(5, "s");
  msg::get_arena_info_send state;
  state.set_uid(5);
  state.set_session("s");
  service->SendCmd(80, Encode(state));
  msg::pick_arena_random_send pick;
  pick.set_uid(5);
  pick.set_session("s");
  service->SendCmd(81, Encode(pick));
  // The challenge names an opponent and the position that is at stake. The end request further
  // down carries the opponent and the result but no position.
  msg::start_arena_attack_send start;
  start.set_uid(5);
  start.set_session("s");
  start.set_enemy_id(9);
  start.set_enemy_pos(10);
  service->SendCmd(82, Encode(start));
  msg::end_arena_attack_send end;
  end.set_uid(5);
  end.set_session("s");
  end.set_enemy_id(9);
  end.set_result(1);
  service->SendCmd(83, Encode(end));
  msg::get_arena_report_send reports;
  reports.set_uid(5);
  reports.set_session("s");
  service->SendCmd(85, Encode(reports));
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 5; })) << server.output();
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{80, 81, 82, 83, 85}));
  msg::get_arena_info_reply info;
  ASSERT_TRUE(info.ParseFromString(receiver.msgs[0].body));
  EXPECT_EQ(info.pos(), 12);
  msg::pick_arena_random_reply opponents;
  ASSERT_TRUE(opponents.ParseFromString(receiver.msgs[1].body));
  EXPECT_EQ(opponents.arena_users_size(), 2);
  msg::start_arena_attack_reply fight;
  ASSERT_TRUE(fight.ParseFromString(receiver.msgs[2].body));
  EXPECT_GT(fight.troops_size(), 0);
  EXPECT_EQ(fight.atk_general_size(), 1);
  EXPECT_EQ(fight.enemy_info().enemy_id(), 9);
  EXPECT_GT(fight.enemy_info().troops_size(), 0);
  EXPECT_EQ(fight.enemy_info().bosses_size(), 1);
  EXPECT_EQ(fight.enemy_info().def_general_size(), 1);
  msg::end_arena_attack_reply done;
  ASSERT_TRUE(done.ParseFromString(receiver.msgs[3].body));
  // The state reply put the player at 12; after the end of the fight the position is 10, the
  // enemy_pos given when the challenge started.
  EXPECT_EQ(done.pos(), 10);
  msg::get_arena_report_reply list;
  ASSERT_TRUE(list.ParseFromString(receiver.msgs[4].body));
  ASSERT_EQ(list.reports_size(), 1);
  // The list describes the fight without its recording: the replay has no troops and a time of 0.
  // What a replay needs from here is the bid, 301.
  EXPECT_EQ(list.reports(0).replay().time_cost(), 0);
  EXPECT_EQ(list.reports(0).bid(), 301);
  EXPECT_EQ(list.reports(0).replay().troops_size(), 0);
  // The fixture's TearDown stops the connection but leaves the static identity alone, so it is
  // cleared here.
  IPublicData::setSessionIdentity(0, "");
}

}  // namespace

namespace {

// The veteran's acceleration card of type 2 leaves the building a remaining
// time (build_time) where the shared answer finishes it.
TEST(DevServerVeteranTest, ACardOfType2LeavesABuildTimeAndType1FinishesTheBuilding) {
  // A plain test with its own environment, because the DevServerTest fixture starts its server
  // without a scenario argument. Locals are destroyed in reverse order, so the environment
  // outlives the server and the kit.
  testsupport::EngineEnvironment env;
  testsupport::SessionTestKit kit;
  testsupport::DevServerProcess server(
      {"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/veteran.txt"});
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  IPublicData::setSessionIdentity(1, "s");
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  // Type 2 goes first, so the first reply is the one that leaves time and the second the one that
  // finishes. Both name the same building, 110.
  for (int type : {2, 1}) {
    msg::use_acc_card_send use;
    use.set_uid(1);
    use.set_session("s");
    use.set_type(type);
    use.set_id(110);
    service->SendCmd(205, Encode(use));
  }
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 2; })) << server.output();
  msg::use_acc_card_reply partly, finished;
  ASSERT_TRUE(partly.ParseFromString(receiver.msgs[0].body));
  ASSERT_TRUE(finished.ParseFromString(receiver.msgs[1].body));
  EXPECT_EQ(partly.id(), 110);
  ASSERT_TRUE(partly.has_build_time());
  EXPECT_EQ(partly.build_time(), 600);
  EXPECT_EQ(partly.card_left().type(), 2);
  // A finished building is told by the field being absent, not by a time of 0, so presence is what
  // has to be tested.
  EXPECT_FALSE(finished.has_build_time());
  EXPECT_EQ(finished.card_left().type(), 1);
  // There is no fixture to stop the connection, so it is done by hand while the server is still
  // running.
  ComService::StopComm();
}

}  // namespace

namespace {

// The legion demo's profiles: 240 answers by the asked uid, each answer
// naming the player it describes.
TEST(DevServerLegionTest, TheProfileDetailsFollowTheAskedUid) {
  testsupport::EngineEnvironment env;
  testsupport::SessionTestKit kit;
  testsupport::DevServerProcess server(
      {"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/legion.txt"});
  ASSERT_TRUE(server.running()) << server.output();
  RecordingReceiver receiver;
  IPublicData::setSessionIdentity(10001, "s");
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", server.gamePort()));
  // The asking player stays 10001 in both requests and only find_uid changes, so a reply chosen by
  // the sender's uid would fail on the first one. The second asks for the player's own profile.
  for (int uid : {7, 10001}) {
    msg::get_detail_user_info_send ask;
    ask.set_uid(10001);
    ask.set_session("s");
    ask.set_find_uid(uid);
    service->SendCmd(240, Encode(ask));
  }
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 2; })) << server.output();
  msg::get_detail_user_info_reply scout, own;
  ASSERT_TRUE(scout.ParseFromString(receiver.msgs[0].body));
  ASSERT_TRUE(own.ParseFromString(receiver.msgs[1].body));
  // The uid and the nickname are checked together, so the details have to belong to the player
  // asked for and not just carry the right number.
  EXPECT_EQ(scout.uid(), 7);
  EXPECT_EQ(scout.nickname(), "Scout");
  EXPECT_EQ(scout.jjc_rank(), 0);
  EXPECT_EQ(own.uid(), 10001);
  EXPECT_EQ(own.legion().name(), "Iron Legion");
  ComService::StopComm();
}

}  // namespace
