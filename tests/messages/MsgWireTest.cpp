// Bodies on the wire: what parses, what does not, and how fields are encoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "battlesim/EntityAction.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "social/ChatMsgType.h"
#include "social/MailType.h"

namespace {

// Builds a body from int literals. Values such as 0xac do not fit a signed char and would be
// refused as narrowing in a braced char list, hence the int list and the cast. Zero bytes are
// kept.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Reduces a parse to its verdict: malformed bytes and an absent required field both give false.
// Each T yields a plain function, which is what lets a table hold the parsers as function
// pointers.
template <typename T>
bool Parses(const std::string& body) {
  T message;
  return message.ParseFromString(body);
}

TEST(MsgWire, HeartbeatAnswerIsABareResultRecord) {
  msg::msg_reply reply;
  ASSERT_TRUE(reply.ParseFromString(Bytes({0x08, 0x00})));
  EXPECT_EQ(reply.err_no(), 0);

  // Field 1 as an embedded record, as hb_reply would put it, has the wrong
  // wire type for err_no: err_no stays unset and the body is refused.
  msg::hb_reply hb;
  hb.mutable_reply()->set_err_no(0);
  // The outer tag 0x0a is field 1 with wire type 2, and its length 2 covers the inner 08 00.
  const std::string hbBytes = hb.SerializeAsString();
  EXPECT_EQ(hbBytes, Bytes({0x0a, 0x02, 0x08, 0x00}));
  EXPECT_FALSE(Parses<msg::msg_reply>(hbBytes));
  EXPECT_TRUE(Parses<msg::hb_reply>(hbBytes));
}

TEST(MsgWire, UnknownFieldsAreSkipped) {
  // err_no = 3, then field 99 varint 7, field 100 length-delimited "ab", field 101 fixed32.
  const std::string body =
      Bytes({0x08, 0x03, 0x98, 0x06, 0x07, 0xa2, 0x06, 0x02, 'a', 'b', 0xad, 0x06, 1, 2, 3, 4});
  // The tags above take two bytes: field 99 as a varint is 99 * 8 = 792, whose low seven bits 0x18
  // plus the continuation bit give 0x98, followed by 792 >> 7 = 6.
  msg::msg_reply reply;
  ASSERT_TRUE(reply.ParseFromString(body));
  EXPECT_EQ(reply.err_no(), 3);
  EXPECT_FALSE(reply.has_err_msg());
}

// An int32 is sign-extended to 64 bits before it is written as a varint, and 64 bits at seven per
// byte need ten bytes. A small magnitude saves nothing: -1 is as long as INT32_MIN.
TEST(MsgWire, NegativeInt32TakesTenBytesAndComesBack) {
  for (int value : {-1, -2005, INT32_MIN}) {
    msg::msg_reply reply;
    reply.set_err_no(value);
    std::string body;
    ASSERT_TRUE(MsgBody::EncodeBody(reply, body));
    EXPECT_EQ(body.size(), 11u) << value;  // one tag byte, ten varint bytes
    msg::msg_reply back;
    ASSERT_TRUE(back.ParseFromString(body));
    EXPECT_EQ(back.err_no(), value);
  }
}

// A required field is enforced through each enclosing record, so one gap deep inside refuses the
// whole body. The bodies are otherwise well formed, with lengths that match their contents, so
// that the missing field is what makes the parse fail.
TEST(MsgWire, MissingRequiredFieldAtAnyDepthFailsToParse) {
  struct Case {
    const char* what;
    bool (*parse)(const std::string&);
    std::string body;
  };
  const Case cases[] = {
      {"reply without err_no", Parses<msg::login_reply>, Bytes({0x0a, 0x00, 0x10, 0x05})},
      {"reply field absent", Parses<msg::login_reply>, Bytes({0x10, 0x05})},
      // army_produce_info_reply: reply ok, troop_info with id and lv but no num.
      {"troop without num", Parses<msg::army_produce_info_reply>,
       Bytes({0x0a, 0x02, 0x08, 0x00, 0x12, 0x04, 0x08, 0x01, 0x10, 0x01})},
      // Mission list entry without star.
      {"mission without star", Parses<msg::pve_mission_list_reply>,
       Bytes({0x0a, 0x02, 0x08, 0x00, 0x22, 0x02, 0x08, 0x07})},
      // build_create_reply needs local_id even when the request failed.
      {"failed create without local_id", Parses<msg::build_create_reply>,
       Bytes({0x0a, 0x02, 0x08, 0x07})},
      {"push without its report", Parses<msg::push_battle_report_send>, Bytes({})},
      {"logout push without type", Parses<msg::logout_push_send>, Bytes({0x08, 0x01})},
      // Three levels down: end_attack_enemy_send.info.replay.troops[0] lacks lv.
      {"replay troop without lv", Parses<msg::end_attack_enemy_send>,
       Bytes({0x08, 0x01, 0x12, 0x00, 0x1a, 0x08, 0x5a, 0x06, 0x2a, 0x04, 0x08, 0x01, 0x10, 0x02})},
  };
  // The loop uses EXPECT and prints the label, so one wrongly accepted body does not hide the
  // others.
  for (const Case& c : cases) EXPECT_FALSE(c.parse(c.body)) << c.what;

  // The same bodies with the missing field filled in do parse.
  EXPECT_TRUE(Parses<msg::login_reply>(Bytes({0x0a, 0x02, 0x08, 0x00, 0x10, 0x05})));
  // Adding num as 18 04 lengthens the troop record by two bytes, so its length byte goes from 4 to
  // 6.
  EXPECT_TRUE(Parses<msg::army_produce_info_reply>(
      Bytes({0x0a, 0x02, 0x08, 0x00, 0x12, 0x06, 0x08, 0x01, 0x10, 0x01, 0x18, 0x04})));
  EXPECT_TRUE(Parses<msg::build_create_reply>(Bytes({0x0a, 0x02, 0x08, 0x07, 0x20, 0x09})));
  // The added lv, 18 03, is two bytes, and each enclosing length grows with it: troop 4 to 6,
  // replay 6 to 8, info 8 to 10.
  EXPECT_TRUE(
      Parses<msg::end_attack_enemy_send>(Bytes({0x08, 0x01, 0x12, 0x00, 0x1a, 0x0a, 0x5a, 0x08,
                                                0x2a, 0x06, 0x08, 0x01, 0x10, 0x02, 0x18, 0x03})));
}

TEST(MsgWire, FieldsDeclaredOutOfOrderEncodeInAscendingOrder) {
  msg::build_create_reply reply;  // declared 1, 4, 2, 6, 3
  reply.mutable_reply()->set_err_no(0);
  reply.set_local_id(5);
  reply.set_id(77);
  reply.mutable_resource()->set_gold(9);
  // A build record has five required fields. Leaving one out would make EncodeBody refuse the
  // whole reply.
  reply.add_builds()->set_id(1);
  reply.mutable_builds(0)->set_type(2);
  reply.mutable_builds(0)->set_lv(3);
  reply.mutable_builds(0)->set_posx(4);
  reply.mutable_builds(0)->set_posy(5);
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(reply, body));
  // Setter order and declaration order both differ from this layout; the C++ serializer goes by
  // field number. The build record's length 0x0a is five fields of a tag and a one-byte value
  // each.
  const std::string want = Bytes({0x0a, 0x02, 0x08, 0x00,                    // 1 reply
                                  0x10, 0x4d,                                // 2 id
                                  0x1a, 0x0a, 0x08, 0x01, 0x10, 0x02, 0x18,  // 3 builds
                                  0x03, 0x20, 0x04, 0x28, 0x05,              //
                                  0x20, 0x05,                                // 4 local_id
                                  0x32, 0x02, 0x18, 0x09});                  // 6 resource
  EXPECT_EQ(body, want);

  // Any order parses: local_id and resource first, reply last.
  const std::string shuffled =
      Bytes({0x32, 0x02, 0x18, 0x09, 0x20, 0x05, 0x10, 0x4d, 0x0a, 0x02, 0x08, 0x00});
  // This body has no builds at all, which is fine for a repeated field; the two required ones,
  // reply and local_id, are there.
  msg::build_create_reply back;
  ASSERT_TRUE(back.ParseFromString(shuffled));
  EXPECT_EQ(back.local_id(), 5);
  EXPECT_EQ(back.id(), 77);
  EXPECT_EQ(back.resource().gold(), 9);
}

// Each element repeats the tag 0x18 instead of sharing one length-prefixed run. 300 is 2 * 128 +
// 44, so it goes out as 44 with the continuation bit, 0xac, and then 0x02.
TEST(MsgWire, RepeatedInt32IsUnpacked) {
  msg::walls_up_send walls;
  walls.set_uid(1);
  walls.set_session("s");
  walls.add_id(300);
  walls.add_id(301);
  walls.set_type(2);
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(walls, body));
  EXPECT_EQ(body,
            Bytes({0x08, 0x01, 0x12, 0x01, 's', 0x18, 0xac, 0x02, 0x18, 0xad, 0x02, 0x20, 0x02}));
}

TEST(MsgWire, EmptyOptionalRecordIsZeroBytesButStillPresent) {
  msg::stamina_buy_reply reply;
  reply.mutable_reply()->set_err_no(0);
  // Calling the mutable accessor is enough to mark the record present. It is written as tag 0x12
  // and length 0, and the reader can still tell it from an absent one.
  reply.mutable_resource();  // no field set
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(reply, body));
  EXPECT_EQ(body, Bytes({0x0a, 0x02, 0x08, 0x00, 0x12, 0x00}));
  msg::stamina_buy_reply back;
  ASSERT_TRUE(back.ParseFromString(body));
  EXPECT_TRUE(back.has_resource());
  EXPECT_FALSE(back.resource().has_gold());
}

TEST(MsgWire, FloatsAreFourBytes) {
  msg::skill_send skill;
  skill.set_uid(1);
  skill.set_time(1.5f);
  skill.set_posx(2.0f);
  skill.set_posy(-0.25f);
  skill.set_skill_id(4);
  skill.set_skill_lv(5);
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(skill, body));
  // Float tags use wire type 5, so time in field 2 is 2 * 8 + 5 = 0x15. The bytes are
  // little-endian IEEE: 1.5 is 0x3fc00000 and goes out as 00 00 c0 3f.
  EXPECT_EQ(body, Bytes({0x08, 0x01, 0x15, 0x00, 0x00, 0xc0, 0x3f, 0x25, 0x00, 0x00, 0x00,
                         0x40, 0x2d, 0x00, 0x00, 0x80, 0xbe, 0x30, 0x04, 0x38, 0x05}));
  msg::skill_send back;
  ASSERT_TRUE(back.ParseFromString(body));
  // Exact comparison is sound here because the four bytes are carried unchanged, with no rounding
  // on the way.
  EXPECT_EQ(back.posy(), -0.25f);
}

TEST(MsgWire, TwinReplyTypesShareTheirBytes) {
  // One receiver reads the answer to 44 with the type of 40's answer.
  msg::pick_enemy_uid_reply uid;
  uid.mutable_reply()->set_err_no(0);
  uid.mutable_battle_info()->set_map_index(3);
  uid.mutable_battle_info()->mutable_def_user()->set_nickname("def");
  msg::pick_enemy_random_reply random;
  ASSERT_TRUE(random.ParseFromString(uid.SerializeAsString()));
  EXPECT_EQ(random.battle_info().map_index(), 3);
  EXPECT_EQ(random.battle_info().def_user().nickname(), "def");
  // Equal bytes after a second serialization show that nothing was lost or moved when the other
  // type read the body.
  EXPECT_EQ(random.SerializeAsString(), uid.SerializeAsString());
}

TEST(MsgWire, BattleRecordSurvivesTheRoundTrip) {
  msg::end_attack_enemy_send end;
  end.set_uid(1001);
  end.set_session("s");
  msg::battle_end_info* info = end.mutable_info();
  info->set_star(2);
  msg::replay_info* replay = info->mutable_replay();
  replay->set_time_cost(95);
  msg::troop_send* troop = replay->add_troops();
  troop->set_uid(1001);
  troop->set_id(10001);
  troop->set_lv(3);
  // The order matters for the checks below, which find the fire step at index 2, the attack at 3
  // and the dead step at 4.
  const int kinds[] = {ACTION_NONE, ACTION_MOVE, ACTION_FIRE, ACTION_ATTACK, ACTION_DEAD};
  float clock = 180.0f;
  for (int kind : kinds) {
    msg::entity_action* step = troop->add_action_list();
    // The clock drops before it is stored, so the steps read 179.5, 179, 178.5, 178 and 177.5.
    // Halves are exact in a float, which permits the equality check on the last one.
    step->set_time(clock -= 0.5f);
    step->set_type(kind);
    step->set_posx(10.0f);
    step->set_posy(-1.0f);
    if (kind == ACTION_FIRE) {
      step->set_target_posx(11.0f);
      step->set_target_posy(12.0f);
    }
    if (kind == ACTION_ATTACK) step->set_target_id(77);
  }
  // The copy is taken after the loop so that it includes the five steps.
  replay->add_attack_support()->CopyFrom(*troop);  // field 2, declared after 7

  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(end, body));
  msg::end_attack_enemy_send back;
  ASSERT_TRUE(back.ParseFromString(body));
  EXPECT_EQ(back.SerializeAsString(), body);
  const msg::troop_send& got = back.info().replay().troops(0);
  ASSERT_EQ(got.action_list_size(), 5);
  EXPECT_EQ(got.action_list(2).type(), ACTION_FIRE);
  EXPECT_EQ(got.action_list(2).target_posy(), 12.0f);
  EXPECT_EQ(got.action_list(3).target_id(), 77);
  EXPECT_FALSE(got.action_list(4).has_target_id());
  EXPECT_EQ(got.action_list(4).time(), 177.5f);
  EXPECT_EQ(back.info().replay().attack_support_size(), 1);
}

TEST(MsgWire, ChatAndMailRecordsCarryTheirKinds) {
  msg::msg_info line;
  line.set_id(5);
  line.set_type(CHAT_MSG_SUPPORT_REQUEST);
  line.set_time(1700000000);
  line.set_num_max(20);
  line.set_num_cur(4);
  line.set_legion_id(3);  // 12, declared before 9
  line.set_legion_name("L");
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(line, body));
  msg::msg_info lineBack;
  ASSERT_TRUE(lineBack.ParseFromString(body));
  EXPECT_EQ(lineBack.type(), CHAT_MSG_SUPPORT_REQUEST);
  EXPECT_EQ(lineBack.num_cur(), 4);
  EXPECT_EQ(lineBack.legion_id(), 3);

  msg::mail_info mail;
  mail.set_id(9);
  mail.set_title("t");
  mail.set_content("c");
  mail.set_type(MAIL_TYPE_LEGION_NOTICE);
  EXPECT_FALSE(mail.IsInitialized());  // time is required too
  // Without this the serialized mail would lack a required field and mailBack would refuse it.
  mail.set_time(1);
  msg::mail_info mailBack;
  ASSERT_TRUE(mailBack.ParseFromString(mail.SerializeAsString()));
  EXPECT_EQ(mailBack.type(), MAIL_TYPE_LEGION_NOTICE);
}

}  // namespace
