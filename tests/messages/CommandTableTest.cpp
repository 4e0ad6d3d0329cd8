// The pairing of command numbers with body types, and the parse and encode
// helpers built on it.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "messages/CommandTable.h"
#include "messages/msg.pb.h"
#include "support/LogCapture.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Tests may use reflection; the table and its users do not.
const Descriptor* DescriptorOf(BodyPrototype body) {
  // A null prototype means the command has no body of that kind, so null is passed on instead of
  // being called.
  if (body == nullptr) return nullptr;
  // The prototype is handed over through its base type. The cast is unchecked and relies on the
  // body types being generated for the full runtime, whose classes derive from Message.
  return static_cast<const Message&>(body()).GetDescriptor();
}

// Gives the bare type name without its package, for example logout_send. A missing body gives the
// empty string, the same mark the Pairing table uses, so both cases go through one comparison.
std::string NameOf(BodyPrototype body) {
  const Descriptor* d = DescriptorOf(body);
  return d == nullptr ? "" : d->name();
}

// logout_push has to be named because it does not start with push_. Names shorter than five
// characters are fine: compare then looks at what there is and finds no match.
bool IsPushName(const std::string& name) {
  return name == "logout_push" || name.compare(0, 5, "push_") == 0;
}

// field(i) counts in declaration order, not by field number, so the number is checked as well. The
// head must be declared first and numbered 1 and 2. The count check keeps field(1) within range.
bool HasHead(const Descriptor* d) {
  if (d->field_count() < 2) return false;
  const FieldDescriptor* uid = d->field(0);
  const FieldDescriptor* session = d->field(1);
  return uid->number() == 1 && uid->name() == "uid" && uid->is_required() &&
         uid->type() == FieldDescriptor::TYPE_INT32 && session->number() == 2 &&
         session->name() == "session" && session->is_required() &&
         session->type() == FieldDescriptor::TYPE_STRING;
}

// Comparing descriptor pointers is enough, since a generated type has exactly one descriptor. For
// a scalar field message_type() is null, so such a field named reply does not pass.
bool HasReplyFirst(const Descriptor* d) {
  if (d->field_count() < 1) return false;
  const FieldDescriptor* reply = d->field(0);
  return reply->number() == 1 && reply->name() == "reply" && reply->is_required() &&
         reply->message_type() == msg::msg_reply::descriptor();
}

// Returning a set makes the comparisons independent of the order of the table.
std::set<int> CommandsWith(CommandTraffic traffic) {
  std::set<int> out;
  for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
    if (c->traffic == traffic) out.insert(c->cmd);
  }
  return out;
}

TEST(CommandTable, HoldsEveryCommandOfTheEnumInItsDeclarationOrder) {
  const google::protobuf::EnumDescriptor* cmd = msg::CMD_descriptor();
  // Must stop the test on failure, because the loop below indexes the table with positions taken
  // from the enum.
  ASSERT_EQ(CommandTable::size(), static_cast<size_t>(cmd->value_count()));
  ASSERT_EQ(CommandTable::end() - CommandTable::begin(), cmd->value_count());
  for (int i = 0; i < cmd->value_count(); ++i) {
    const CommandInfo& entry = CommandTable::begin()[i];
    EXPECT_EQ(entry.cmd, cmd->value(i)->number()) << i;
    EXPECT_EQ(entry.name, cmd->value(i)->name()) << i;
  }
  // The range takes in negative numbers and the gaps between commands, such as 89. The enum's own
  // validity check decides what find() must answer for each number.
  for (int n = -5; n <= 400; ++n) {
    const CommandInfo* found = CommandTable::find(n);
    ASSERT_EQ(found != nullptr, msg::CMD_IsValid(n)) << n;
    if (found != nullptr) {
      EXPECT_EQ(found->cmd, n);
    }
  }
  // The extreme values show that a lookup far outside the table still ends in null.
  EXPECT_EQ(CommandTable::find(INT32_MIN), nullptr);
  EXPECT_EQ(CommandTable::find(INT32_MAX), nullptr);
}

// A command X carries X_send and X_reply, a push push_X carries push_X_send;
// these are the commands that do otherwise.
struct Pairing {
  // All four fields hold bare type names, with an empty string where the command has no such body.
  const char* request;
  const char* reply;
  const char* push;
  // A second type the client may read the reply as; 44 and 145 are the entries that have one.
  const char* alsoReadAs;
};

// Keyed by command number. An entry replaces the naming rule as a whole, so all four names must be
// written out, even those that follow the rule. A column left out would be a null pointer, which
// the string comparisons below cannot take.
const std::map<int, Pairing> kExceptions = {
    {11, {"logout_send", "", "", ""}},
    {12, {"", "", "logout_push_send", ""}},
    {16, {"hb_send", "msg_reply", "", ""}},
    {44, {"pick_enemy_uid_send", "pick_enemy_uid_reply", "", "pick_enemy_random_reply"}},
    {73, {"send_support_send", "send_support_send_reply", "", ""}},
    {112, {"send_pvp_move_send", "", "", ""}},
    {115, {"", "", "", ""}},
    {145, {"rb_build_move_send", "rb_build_move_reply", "", "build_move_reply"}},
    {150, {"rb_send_support_send", "rb_send_support_send_reply", "", ""}},
    {175, {"", "", "", ""}},
    {264, {"get_activity_notice_send", "pick_daily_draw_reply", "", ""}},
    {295, {"get_bb_rank_send", "get_allpvp_rank_reply", "", ""}},
};

TEST(CommandTable, PairsBodiesByTheNamingRuleWithTheListedExceptions) {
  for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
    const std::string name = c->name;
    Pairing want;
    // want only points into these strings, so they are declared outside the branches and live
    // until the comparisons are done.
    std::string request, reply, push;
    // Looked up before the name is examined, so a listed entry wins over both naming patterns.
    auto exception = kExceptions.find(c->cmd);
    if (exception != kExceptions.end()) {
      want = exception->second;
    } else if (IsPushName(name)) {
      push = name + "_send";
      want = {"", "", push.c_str(), ""};
    } else {
      request = name + "_send";
      reply = name + "_reply";
      want = {request.c_str(), reply.c_str(), "", ""};
    }
    // NameOf returns a std::string, so these lines compare text and not pointers.
    EXPECT_EQ(NameOf(c->request), want.request) << c->cmd;
    EXPECT_EQ(NameOf(c->reply), want.reply) << c->cmd;
    EXPECT_EQ(NameOf(c->push), want.push) << c->cmd;
    EXPECT_EQ(NameOf(c->alsoReadAs), want.alsoReadAs) << c->cmd;
  }
}

TEST(CommandTable, RequestsCarryTheHeadRepliesTheResultPushesNeither) {
  int requests = 0, replies = 0, pushes = 0;
  for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
    const bool sent = c->traffic == CommandTraffic::kSentAnswerRead ||
                      c->traffic == CommandTraffic::kSentAnswerIgnored;
    if (sent) {
      // Stops the test on failure, because HasHead would go on to use a null descriptor.
      ASSERT_NE(c->request, nullptr) << c->cmd;
      // The login request is the one that obtains uid and session.
      EXPECT_EQ(HasHead(DescriptorOf(c->request)), c->cmd != 10) << c->cmd;
    }
    // Counts requests in every traffic class, including those of commands the client does not
    // send.
    if (c->request != nullptr) ++requests;
    if (c->reply != nullptr) {
      ++replies;
      const Descriptor* d = DescriptorOf(c->reply);
      if (c->cmd == 16) {
        EXPECT_EQ(d, msg::msg_reply::descriptor()) << "the heartbeat's answer is a bare result";
      } else {
        EXPECT_TRUE(HasReplyFirst(d)) << c->cmd;
      }
      // A command has a reply or a push but not both, so its number alone settles which type a
      // body from the server has.
      EXPECT_EQ(c->push, nullptr) << c->cmd;
    }
    if (c->push != nullptr) {
      ++pushes;
      const Descriptor* d = DescriptorOf(c->push);
      // A push may still carry a uid, as push_user_legion_info_send does; what it must not have is
      // the full head.
      EXPECT_FALSE(HasHead(d)) << c->cmd;
      EXPECT_FALSE(HasReplyFirst(d)) << c->cmd;
      // HasReplyFirst looks at the first field only. The searches by name rule out a result or a
      // session at any position.
      EXPECT_EQ(d->FindFieldByName("reply"), nullptr) << c->cmd;
      EXPECT_EQ(d->FindFieldByName("session"), nullptr) << c->cmd;
      EXPECT_EQ(c->request, nullptr) << c->cmd;
      EXPECT_TRUE(c->traffic == CommandTraffic::kPushRead ||
                  c->traffic == CommandTraffic::kPushIgnored)
          << c->cmd;
    }
  }
  // Every command but the pushes and 115, 175 has a request (264 and 295 with
  // other commands' types); all of those but 11 and 112 have a reply.
  EXPECT_EQ(requests, 147);
  // 147 requests less 11 and 112 leave 145 replies.
  EXPECT_EQ(replies, 145);
  EXPECT_EQ(pushes, 16);
}

TEST(CommandTable, SortsTheClientsTrafficIntoItsClasses) {
  // 11 has no reply type at all. The others here have one in the table, although the client does
  // not use the answer.
  const std::set<int> ignored = {11, 63, 148, 173, 202, 282, 292, 298};
  const std::set<int> unsent = {18, 28, 37, 130, 156};
  const std::set<int> pushRead = {12, 52, 54, 56, 61, 65, 87, 153, 155, 157, 159, 165, 201, 262};
  const std::set<int> pushIgnored = {110, 113};
  // No traffic does not mean no body: of these only 115 and 175 have none, while 112 has a request
  // and the rest keep the types the naming rule gives them.
  const std::set<int> none = {23, 58, 111, 112, 114, 115, 121, 175, 243, 294};
  EXPECT_EQ(CommandsWith(CommandTraffic::kSentAnswerIgnored), ignored);
  EXPECT_EQ(CommandsWith(CommandTraffic::kAnswerReadUnsent), unsent);
  EXPECT_EQ(CommandsWith(CommandTraffic::kPushRead), pushRead);
  EXPECT_EQ(CommandsWith(CommandTraffic::kPushIgnored), pushIgnored);
  EXPECT_EQ(CommandsWith(CommandTraffic::kNone), none);
  const std::set<int> read = CommandsWith(CommandTraffic::kSentAnswerRead);
  // The six classes hold 8 + 5 + 14 + 2 + 10 + 126 = 165 commands. That agrees with the previous
  // test: 147 requests, 16 pushes, and 115 and 175 without a body. A new command changes the
  // numbers in both tests.
  EXPECT_EQ(read.size(), 126u);
  EXPECT_EQ(read.count(16), 1u) << "the heartbeat is sent and its answer read";

  // Whatever the client reads has a body to read it with.
  for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
    switch (c->traffic) {
      case CommandTraffic::kSentAnswerRead:
      case CommandTraffic::kAnswerReadUnsent:
        EXPECT_NE(c->reply, nullptr) << c->cmd;
        break;
      case CommandTraffic::kPushRead:
      case CommandTraffic::kPushIgnored:
        EXPECT_NE(c->push, nullptr) << c->cmd;
        break;
      // The remaining classes promise nothing about bodies: 11 is sent without a reply type, and
      // 115 has no body.
      default:
        break;
    }
  }
}

TEST(CommandTable, DrawAndWarRankRequestsAreTheHeadAlone) {
  for (int cmd : {264, 295}) {
    std::unique_ptr<google::protobuf::MessageLite> request = CommandTable::newRequest(cmd);
    ASSERT_NE(request, nullptr) << cmd;
    Message& body = static_cast<Message&>(*request);
    const Descriptor* d = body.GetDescriptor();
    // Exactly two fields means the head and nothing more, and it makes field(1) below a valid
    // index.
    ASSERT_EQ(d->field_count(), 2) << cmd;
    // Reflection lets one loop fill both request types without naming their classes.
    body.GetReflection()->SetInt32(&body, d->field(0), 1001);
    body.GetReflection()->SetString(&body, d->field(1), "abc");
    std::string bytes;
    // Key 08 is field 1 as a varint. 1001 is 7 * 128 + 105, so the low seven bits, 69 hex, go
    // first with the continuation bit as e9, then 07. Key 12 is field 2 with a length, 03,
    // followed by the text: 8 bytes in all. The literal below is split because a, b and c are hex
    // digits and would be read as part of the escape before them.
    ASSERT_TRUE(CommandTable::encode(cmd, body, bytes)) << cmd;
    // 1 uid = 1001, 2 session = "abc", nothing else.
    EXPECT_EQ(bytes, std::string("\x08\xe9\x07\x12\x03"
                                 "abc",
                                 8))
        << cmd;

    // The declared types of the same name read the same bytes.
    msg::pick_daily_draw_send draw;
    msg::get_allpvp_rank_send rank;
    ASSERT_TRUE(draw.ParseFromString(bytes));
    ASSERT_TRUE(rank.ParseFromString(bytes));
    EXPECT_EQ(draw.SerializeAsString(), bytes);
    EXPECT_EQ(rank.SerializeAsString(), bytes);
    // Equal bytes alone would not prove the match, since unknown fields are kept and written back
    // too. The accessors show that the values landed in the declared fields.
    EXPECT_EQ(draw.uid(), 1001);
    EXPECT_EQ(rank.session(), "abc");
  }
}

TEST(CommandTable, AlternativeReadTypesHaveTheSameFields) {
  for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
    if (c->alsoReadAs == nullptr) continue;
    // Relies on every entry with an alternative type also having a reply, as 44 and 145 do.
    const Descriptor* a = DescriptorOf(c->reply);
    const Descriptor* b = DescriptorOf(c->alsoReadAs);
    ASSERT_EQ(a->field_count(), b->field_count()) << c->cmd;
    for (int i = 0; i < a->field_count(); ++i) {
      EXPECT_EQ(a->field(i)->number(), b->field(i)->number()) << c->cmd;
      EXPECT_EQ(a->field(i)->name(), b->field(i)->name()) << c->cmd;
      EXPECT_EQ(a->field(i)->label(), b->field(i)->label()) << c->cmd;
      EXPECT_EQ(a->field(i)->type(), b->field(i)->type()) << c->cmd;
      // Both are null for scalar fields, which then compare equal; embedded records must be of the
      // very same type.
      EXPECT_EQ(a->field(i)->message_type(), b->field(i)->message_type()) << c->cmd;
    }
  }

  // A reply to 44 encoded by its own type reads as the other one.
  msg::pick_enemy_uid_reply reply;
  // Setting the default value still marks the field as present, so it is written out as 08 00.
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_battle_info()->set_map_index(3);
  std::string bytes;
  ASSERT_TRUE(CommandTable::encode(44, reply, bytes));
  msg::pick_enemy_random_reply asRandom;
  ASSERT_TRUE(CommandTable::parseInto(44, bytes.data(), bytes.size(), asRandom));
  EXPECT_EQ(asRandom.battle_info().map_index(), 3);

  msg::build_move_reply asBuildMove;
  // 0a 02 opens field 1 as a record of two bytes, and 08 00 inside it is err_no = 0. The explicit
  // length keeps the final zero byte, which would otherwise end the string.
  const std::string ok("\x0a\x02\x08\x00", 4);
  EXPECT_TRUE(CommandTable::parseInto(145, ok.data(), ok.size(), asBuildMove));
}

TEST(CommandTable, ParsesWhatTheServerSendsByCommandNumber) {
  testsupport::LogCapture log;

  // The heartbeat's answer is a bare result: 08 00.
  const std::string bare("\x08\x00", 2);
  std::unique_ptr<google::protobuf::MessageLite> hb =
      CommandTable::parseServerBody(16, bare.data(), bare.size());
  ASSERT_NE(hb, nullptr);
  EXPECT_EQ(static_cast<msg::msg_reply&>(*hb).err_no(), 0);
  // Shaped as hb_reply (field 1 an embedded record) it is no bare result.
  const std::string shaped("\x0a\x02\x08\x00", 4);
  // Key 0a announces a field with a length, while field 1 of msg_reply is a varint. The bytes
  // therefore do not supply err_no, and the body is refused.
  EXPECT_EQ(CommandTable::parseServerBody(16, shaped.data(), shaped.size()), nullptr);
  EXPECT_TRUE(log.contains("command 16: body of 4 bytes is not a valid msg.msg_reply"));

  // A push parses as its push type.
  msg::push_user_legion_info_send push;
  push.set_uid(5);
  push.set_legion_rank(2);
  const std::string pushBytes = push.SerializeAsString();
  std::unique_ptr<google::protobuf::MessageLite> got =
      CommandTable::parseServerBody(159, pushBytes.data(), pushBytes.size());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(static_cast<msg::push_user_legion_info_send&>(*got).legion_rank(), 2);

  // A reply without its result fails, whatever else it holds.
  msg::get_arena_info_reply arena;
  arena.set_pos(3);
  // The partial form is needed because the required reply is deliberately unset; the ordinary call
  // expects a complete message.
  const std::string noResult = arena.SerializePartialAsString();
  // Cleared so that the count below covers this one call.
  log.clear();
  EXPECT_EQ(CommandTable::parseServerBody(80, noResult.data(), noResult.size()), nullptr);
  EXPECT_EQ(log.count("command 80: body of"), 1u);

  // Commands without such a body, and numbers that are no command.
  log.clear();
  // Four different reasons to refuse: 11 has only a request, 115 has no body, 89 is not in the
  // enum, and 12 is a push and so has no request.
  EXPECT_EQ(CommandTable::parseServerBody(11, bare.data(), bare.size()), nullptr);
  EXPECT_EQ(CommandTable::parseServerBody(115, bare.data(), bare.size()), nullptr);
  EXPECT_EQ(CommandTable::parseServerBody(89, bare.data(), bare.size()), nullptr);
  EXPECT_EQ(CommandTable::parseRequest(12, bare.data(), bare.size()), nullptr);
  // One line for each of the four calls, so no refusal is silent and none is reported twice.
  EXPECT_EQ(log.lines().size(), 4u);
  EXPECT_TRUE(log.contains("command 115 has no reply or push body"));
  EXPECT_TRUE(log.contains("command 89 is not a command"));
  EXPECT_TRUE(log.contains("command 12 has no request body"));

  EXPECT_EQ(CommandTable::newServerBody(175), nullptr);
  EXPECT_EQ(CommandTable::newRequest(12), nullptr);
}

TEST(CommandTable, ParsesRequestsForTheLocalServer) {
  msg::get_rb_base_build_send send;
  send.set_uid(1);
  send.set_session("s");
  send.set_target_uid(99);
  std::string bytes;
  ASSERT_TRUE(CommandTable::encode(144, send, bytes));
  std::unique_ptr<google::protobuf::MessageLite> got =
      CommandTable::parseRequest(144, bytes.data(), bytes.size());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(static_cast<msg::get_rb_base_build_send&>(*got).target_uid(), 99);

  // An empty body lacks the head.
  testsupport::LogCapture log;
  // Zero bytes are well-formed as a protobuf message. It is the check for required fields that
  // turns them into null.
  EXPECT_EQ(CommandTable::parseRequest(144, "", 0), nullptr);
  EXPECT_EQ(log.count("not a valid msg.get_rb_base_build_send"), 1u);
}

TEST(CommandTable, EncodesOnlyCompleteBodies) {
  testsupport::LogCapture log;
  msg::get_task_info_send send;  // type is required and numbered 10
  send.set_uid(1);
  send.set_session("s");
  // Filled beforehand to show that a failed encode empties the output, so a caller is not left
  // with the bytes of an earlier message.
  std::string bytes = "stale";
  EXPECT_FALSE(CommandTable::encode(60, send, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(log.count("msg.get_task_info_send"), 1u);

  send.set_type(2);
  ASSERT_TRUE(CommandTable::encode(60, send, bytes));
  // 08 01 is the uid, 12 01 73 the session. The type has key 50 hex, which is 10 * 8 + 0 = 80 for
  // field 10 as a varint, followed by 02.
  EXPECT_EQ(bytes, std::string("\x08\x01\x12\x01s\x50\x02", 7));

  // The local server encodes replies and pushes through the same table.
  msg::push_vip_level_send vip;
  vip.set_vip_level(3);
  vip.set_vip_exp(40);
  EXPECT_TRUE(CommandTable::encode(201, vip, bytes));
}

TEST(CommandTable, FitsTellsWhichTypesTravelWithACommand) {
  EXPECT_TRUE(CommandTable::fits(264, msg::get_activity_notice_send()));
  // pick_daily_draw_send has the same fields as the type listed for 264 but is refused: the type
  // decides, not its shape.
  EXPECT_FALSE(CommandTable::fits(264, msg::pick_daily_draw_send()));
  EXPECT_TRUE(CommandTable::fits(264, msg::pick_daily_draw_reply()));
  EXPECT_TRUE(CommandTable::fits(16, msg::msg_reply()));
  EXPECT_FALSE(CommandTable::fits(16, msg::hb_reply()));
  // The alternative read type counts as fitting, next to the request and the reply.
  EXPECT_TRUE(CommandTable::fits(145, msg::build_move_reply()));
  EXPECT_FALSE(CommandTable::fits(33, msg::rb_build_move_reply()));
  // A number that is no command gives false and does not stop the program.
  EXPECT_FALSE(CommandTable::fits(89, msg::msg_reply()));
}

TEST(CommandTableDeathTest, AWrongBodyTypeIsAProgrammersError) {
  msg::login_send login;
  std::string bytes;
  // Death is expected only in builds without NDEBUG. With NDEBUG the statement simply runs and its
  // result is not looked at.
  EXPECT_DEBUG_DEATH(CommandTable::encode(13, login, bytes), "does not travel");
  msg::login_reply reply;
  // The message shows that the complaint is about the type, although the empty body could not have
  // been parsed either.
  EXPECT_DEBUG_DEATH(CommandTable::parseInto(13, "", 0, reply), "does not travel");
}

}  // namespace
