/*
 * Maps each command number to the protobuf types that travel with it, and creates, parses, checks
 * and encodes bodies by that number. The table is the sole source: an index derived from it at
 * compile time gives find() its entry, and the other lookups, directly or through serverBody(),
 * start from find(). Incoming bytes go through parseAs() when the caller wants a new message, or
 * through parseInto() when the caller supplies one, and both end in parseBytes(). Failures come
 * back as null or false, with a log line from the parsing and encoding paths. The tables are
 * constants, so no call changes shared state here or depends on an earlier one.
 */
#include "messages/CommandTable.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <typeinfo>

#include "engine/core/Log.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"

namespace {

using google::protobuf::MessageLite;

// Gives each message type a plain function whose address is a constant expression. The table can
// then be constexpr, although default_instance() itself returns an object that exists only at run
// time. Calling the function yields the type's shared, read-only default object, which the helpers
// below use for its type and for New().
template <class T>
const MessageLite& prototypeOf() {
  return T::default_instance();
}

// Expands to the address of one prototypeOf instantiation. A misspelt message name in a table row
// therefore fails to compile instead of turning into a null body at run time.
#define BODY(type) &prototypeOf<msg::type>
// A command X that follows the naming rule: request X_send, reply X_reply.
#define REQ(num, name, traffic) \
  { num, #name, BODY(name##_send), BODY(name##_reply), nullptr, nullptr, CommandTraffic::traffic }
// A push push_X carrying push_X_send.
#define PUSH(num, name, traffic) \
  { num, #name, nullptr, nullptr, BODY(name##_send), nullptr, CommandTraffic::traffic }

// In the schema's declaration order. The entries written out in full are the
// ones that break the naming rule (see the header).
constexpr CommandInfo kCommands[] = {
    REQ(10, login, kSentAnswerRead),
    // Sent on the way out; no answer is declared.
    {11, "logout", BODY(logout_send), nullptr, nullptr, nullptr,
     CommandTraffic::kSentAnswerIgnored},
    // The server's forced logout, a push despite its name.
    {12, "logout_push", nullptr, nullptr, BODY(logout_push_send), nullptr,
     CommandTraffic::kPushRead},
    REQ(13, user_info, kSentAnswerRead),
    REQ(14, base_info, kSentAnswerRead),
    REQ(15, change_nickname, kSentAnswerRead),
    // The answer is read as a bare result; hb_reply is declared and never read.
    {16, "heartbeat", BODY(hb_send), BODY(msg_reply), nullptr, nullptr,
     CommandTraffic::kSentAnswerRead},
    REQ(17, army_produce_info, kSentAnswerRead),
    REQ(18, army_update_info, kAnswerReadUnsent),
    REQ(19, stamina_buy, kSentAnswerRead),
    REQ(20, get_resource, kSentAnswerRead),
    REQ(21, get_army_info, kSentAnswerRead),
    REQ(22, produce_army, kSentAnswerRead),
    REQ(23, get_army_update_info, kNone),
    REQ(24, update_army, kSentAnswerRead),
    REQ(25, buy_shiled, kSentAnswerRead),
    REQ(26, cancel_army_produce, kSentAnswerRead),
    REQ(27, finish_army_wait, kSentAnswerRead),
    REQ(28, finish_army_update, kAnswerReadUnsent),
    REQ(29, walls_up, kSentAnswerRead),
    REQ(30, build_create, kSentAnswerRead),
    REQ(31, build_up, kSentAnswerRead),
    REQ(32, build_up_finsh, kSentAnswerRead),
    REQ(33, build_move, kSentAnswerRead),
    REQ(34, build_is_finish, kSentAnswerRead),
    REQ(35, cancel_build_wait, kSentAnswerRead),
    REQ(36, buy_worker, kSentAnswerRead),
    REQ(38, reset_support_cd, kSentAnswerRead),
    REQ(39, del_support_army, kSentAnswerRead),
    REQ(40, pick_enemy_random, kSentAnswerRead),
    REQ(41, start_attack_enemy, kSentAnswerRead),
    REQ(42, end_attack_enemy, kSentAnswerRead),
    // One receiver reads the answer as pick_enemy_random_reply (same fields).
    {44, "pick_enemy_uid", BODY(pick_enemy_uid_send), BODY(pick_enemy_uid_reply), nullptr,
     BODY(pick_enemy_random_reply), CommandTraffic::kSentAnswerRead},
    REQ(45, pve_mission_list, kSentAnswerRead),
    REQ(46, pve_mission_info, kSentAnswerRead),
    REQ(47, pve_mission_sweep, kSentAnswerRead),
    REQ(48, get_pve_prog_rewards, kSentAnswerRead),
    REQ(49, clear_skill_cd, kSentAnswerRead),
    REQ(43, buy_hit, kSentAnswerRead),
    REQ(50, offline_msg, kSentAnswerRead),
    REQ(51, send_msg, kSentAnswerRead),
    PUSH(52, push_msg, kPushRead),
    REQ(53, offline_mail, kSentAnswerRead),
    PUSH(54, push_mail, kPushRead),
    REQ(55, offline_battle_report, kSentAnswerRead),
    PUSH(56, push_battle_report, kPushRead),
    REQ(57, recv_mail_item, kSentAnswerRead),
    REQ(58, get_trumpet, kNone),
    REQ(59, get_battle_replay, kSentAnswerRead),
    REQ(60, get_task_info, kSentAnswerRead),
    PUSH(61, push_task_change, kPushRead),
    REQ(62, get_task_reward, kSentAnswerRead),
    REQ(63, finish_task_cond, kSentAnswerIgnored),
    REQ(64, get_achievement_info, kSentAnswerRead),
    PUSH(65, push_achievement_change, kPushRead),
    REQ(66, get_achievement_reward, kSentAnswerRead),
    REQ(70, get_fortress_info, kSentAnswerRead),
    REQ(71, search_legion, kSentAnswerRead),
    REQ(72, create_legion, kSentAnswerRead),
    REQ(69, manage_legion, kSentAnswerRead),
    // The reply's name is formed from the request's.
    {73, "send_support", BODY(send_support_send), BODY(send_support_send_reply), nullptr, nullptr,
     CommandTraffic::kSentAnswerRead},
    REQ(74, change_legion_rank, kSentAnswerRead),
    REQ(75, send_legion_notice, kSentAnswerRead),
    REQ(76, get_legion_log, kSentAnswerRead),
    REQ(77, quit_legion, kSentAnswerRead),
    REQ(78, dismiss_legion, kSentAnswerRead),
    REQ(79, get_legion_info, kSentAnswerRead),
    PUSH(159, push_user_legion_info, kPushRead),
    REQ(80, get_arena_info, kSentAnswerRead),
    REQ(81, pick_arena_random, kSentAnswerRead),
    REQ(82, start_arena_attack, kSentAnswerRead),
    REQ(83, end_arena_attack, kSentAnswerRead),
    REQ(84, reset_arena_cd, kSentAnswerRead),
    REQ(85, get_arena_report, kSentAnswerRead),
    REQ(86, get_arena_rank, kSentAnswerRead),
    PUSH(87, push_arena_report, kPushRead),
    REQ(88, buy_arena_num, kSentAnswerRead),
    REQ(90, get_boss_info, kSentAnswerRead),
    REQ(92, upgrade_boss, kSentAnswerRead),
    REQ(94, finish_boss_repair, kSentAnswerRead),
    REQ(96, change_boss_battle, kSentAnswerRead),
    REQ(97, upgrade_boss_skill, kSentAnswerRead),
    PUSH(110, push_pvp_status, kPushIgnored),
    REQ(111, enter_pvp, kNone),
    // A request without a reply type.
    {112, "send_pvp_move", BODY(send_pvp_move_send), nullptr, nullptr, nullptr,
     CommandTraffic::kNone},
    PUSH(113, push_pvp_move, kPushIgnored),
    REQ(114, scout_pvp_target, kNone),
    // No body types at all.
    {115, "end_pvp", nullptr, nullptr, nullptr, nullptr, CommandTraffic::kNone},
    REQ(120, get_rank_list, kSentAnswerRead),
    REQ(121, army_is_finish, kNone),
    REQ(37, gm_resource, kAnswerReadUnsent),
    REQ(130, gm_change_lv, kAnswerReadUnsent),
    REQ(140, get_rb_info, kSentAnswerRead),
    REQ(141, get_rb_base_list, kSentAnswerRead),
    REQ(142, get_rb_base_info, kSentAnswerRead),
    REQ(143, get_rb_attack_report, kSentAnswerRead),
    REQ(144, get_rb_base_build, kSentAnswerRead),
    // The answer is read as build_move_reply (same fields).
    {145, "rb_build_move", BODY(rb_build_move_send), BODY(rb_build_move_reply), nullptr,
     BODY(build_move_reply), CommandTraffic::kSentAnswerRead},
    REQ(146, rb_build_place, kSentAnswerRead),
    REQ(147, rb_pick_enemy, kSentAnswerRead),
    REQ(148, rb_start_attack_enemy, kSentAnswerIgnored),
    REQ(149, rb_end_attack_enemy, kSentAnswerRead),
    // The reply's name is formed from the request's.
    {150, "rb_send_support", BODY(rb_send_support_send), BODY(rb_send_support_send_reply), nullptr,
     nullptr, CommandTraffic::kSentAnswerRead},
    REQ(151, get_rb_member_list, kSentAnswerRead),
    REQ(152, confirm_rb_member_list, kSentAnswerRead),
    PUSH(153, push_rb_info, kPushRead),
    REQ(154, rb_del_support_army, kSentAnswerRead),
    PUSH(155, push_rb_army_change, kPushRead),
    REQ(156, set_member_select_state, kAnswerReadUnsent),
    PUSH(157, push_member_select_state, kPushRead),
    REQ(158, get_playback_info, kSentAnswerRead),
    REQ(160, get_bb_info, kSentAnswerRead),
    REQ(161, start_bb_attack, kSentAnswerRead),
    REQ(162, end_bb_attack, kSentAnswerRead),
    REQ(163, buy_bb_num, kSentAnswerRead),
    REQ(164, get_bb_rank, kSentAnswerRead),
    PUSH(165, push_bb_info, kPushRead),
    REQ(166, get_bb_info_ex, kSentAnswerRead),
    REQ(170, get_general_search_info, kSentAnswerRead),
    REQ(171, search_general, kSentAnswerRead),
    REQ(172, gb_pick_enemy, kSentAnswerRead),
    REQ(173, gb_start_attack_enemy, kSentAnswerIgnored),
    REQ(174, gb_end_attack_enemy, kSentAnswerRead),
    // No body types at all.
    {175, "reset_general_search_cd", nullptr, nullptr, nullptr, nullptr, CommandTraffic::kNone},
    REQ(176, general_eat_book, kSentAnswerRead),
    REQ(177, general_add_point, kSentAnswerRead),
    REQ(178, general_eat_spirit, kSentAnswerRead),
    REQ(179, general_set_stat, kSentAnswerRead),
    REQ(180, general_skill_upgrade, kSentAnswerRead),
    REQ(181, general_skill_set, kSentAnswerRead),
    REQ(182, general_skill_compose, kSentAnswerRead),
    REQ(183, general_wash_point, kSentAnswerRead),
    REQ(184, get_general_info, kSentAnswerRead),
    REQ(200, get_buy_diamond, kSentAnswerRead),
    PUSH(201, push_vip_level, kPushRead),
    REQ(202, buy_diamond, kSentAnswerIgnored),
    REQ(203, get_diamond_shop, kSentAnswerRead),
    REQ(204, buy_diamond_item, kSentAnswerRead),
    REQ(205, use_acc_card, kSentAnswerRead),
    REQ(220, get_transform_res_consume_info, kSentAnswerRead),
    REQ(221, transform_res, kSentAnswerRead),
    REQ(240, get_detail_user_info, kSentAnswerRead),
    REQ(241, user_military_reward, kSentAnswerRead),
    REQ(242, get_user_military_reward, kSentAnswerRead),
    REQ(243, buy_map, kNone),
    REQ(244, set_map, kSentAnswerRead),
    REQ(260, get_activity_infos, kSentAnswerRead),
    REQ(261, get_activity_reward, kSentAnswerRead),
    PUSH(262, push_activity_change, kPushRead),
    REQ(263, get_activity_notice, kSentAnswerRead),
    // Sent as the notices request, the head alone like pick_daily_draw_send.
    {264, "pick_daily_draw", BODY(get_activity_notice_send), BODY(pick_daily_draw_reply), nullptr,
     nullptr, CommandTraffic::kSentAnswerRead},
    REQ(270, get_exchange_cdkey, kSentAnswerRead),
    REQ(280, get_elite_base_list, kSentAnswerRead),
    REQ(281, elite_pick_enemy, kSentAnswerRead),
    REQ(282, elite_start_attack_enemy, kSentAnswerIgnored),
    REQ(283, elite_end_attack_enemy, kSentAnswerRead),
    REQ(290, join_allpvp, kSentAnswerRead),
    REQ(291, get_allpvp_list, kSentAnswerRead),
    REQ(292, allpvp_start_attack, kSentAnswerIgnored),
    REQ(293, allpvp_end_attack, kSentAnswerRead),
    REQ(294, allpvp_get_reward, kNone),
    // Sent as the world-boss rank request, the head alone like get_allpvp_rank_send.
    {295, "get_allpvp_rank", BODY(get_bb_rank_send), BODY(get_allpvp_rank_reply), nullptr, nullptr,
     CommandTraffic::kSentAnswerRead},
    REQ(296, get_allpvp_info, kSentAnswerRead),
    REQ(297, allpvp_pick_target, kSentAnswerRead),
    REQ(298, allpvp_cancel_attack, kSentAnswerIgnored),
};

#undef PUSH
#undef REQ
#undef BODY

// Taken from the array itself, so iteration and index building cover whatever rows the table
// holds.
constexpr size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);
// Adding or removing a row stops the build until this number is changed too, which catches a row
// lost or pasted in by accident.
static_assert(kCommandCount == 165, "the schema declares 165 commands");

// Command numbers are small (the highest is 298): a direct index keeps find()
// a single load, which matters on the per-frame dispatch path.
constexpr int kMaxCommand = 298;
// Marks numbers without a row. It has to be negative because 0 is a real position, that of command
// 10.
constexpr int16_t kNoCommand = -1;

// Inverts the table from position-to-number into number-to-position. Rows need not be in numeric
// order: 37 stands far down the table, so command 38 is at position 27 and index[38] becomes 27.
// If two rows shared a number, the later one would win here while iteration would still visit
// both.
constexpr std::array<int16_t, kMaxCommand + 1> makeIndex() {
  std::array<int16_t, kMaxCommand + 1> index{};
  // The braces above zero every slot, and zero would make each unused number look like command 10,
  // so the marker has to be written before the real positions.
  for (auto& slot : index) slot = kNoCommand;
  // A row numbered above kMaxCommand would index outside the array during constant evaluation,
  // which is a compile error. Raise kMaxCommand when adding such a row. Positions fit int16_t with
  // ample room at 165 rows.
  for (size_t i = 0; i < kCommandCount; ++i) index[kCommands[i].cmd] = static_cast<int16_t>(i);
  return index;
}

// Being constexpr, the index is complete before any code runs, so find() also works from the
// initialisers of other static objects.
constexpr std::array<int16_t, kMaxCommand + 1> kIndex = makeIndex();

// Compares the exact dynamic types, since typeid on a polymorphic reference looks at the object
// and not at MessageLite. Two messages with identical fields but different names do not match. A
// null prototype, meaning the command has no such body, matches nothing.
bool sameType(const MessageLite& a, BodyPrototype b) {
  return b != nullptr && typeid(a) == typeid(b());
}

// New() on the default object creates an empty message of the same concrete type on the heap, and
// the caller owns it. A missing body gives null.
std::unique_ptr<MessageLite> newOf(BodyPrototype body) {
  return body != nullptr ? std::unique_ptr<MessageLite>(body().New()) : nullptr;
}

// The shared last step of all parsing. The parser clears `out` before reading, so earlier contents
// do not survive. After a failure `out` may be partly filled and must not be used. A zero length
// is not an error in itself: it parses as a message with no fields set, and fails only if the type
// has required fields.
bool parseBytes(int cmd, const void* data, size_t len, MessageLite& out) {
  // An int-sized length is the most the parser takes; frames never come close.
  if (len > static_cast<size_t>(INT32_MAX) || !out.ParseFromArray(data, static_cast<int>(len))) {
    // The type name comes from the message itself, so the log shows which of the command's bodies
    // was tried.
    engine::log("command %d: body of %zu bytes is not a valid %s", cmd, len,
                out.GetTypeName().c_str());
    return false;
  }
  return true;
}

// Builds a message of the type `body` stands for and fills it from the bytes. `role` is used only
// in the log text. The result is null for an unknown command, for a command without this body and
// for bytes that do not parse; only the log tells these apart.
std::unique_ptr<MessageLite> parseAs(int cmd, BodyPrototype body, const char* role,
                                     const void* data, size_t len) {
  if (body == nullptr) {
    // A null prototype has two causes, and the second lookup separates them for the log. Number 89
    // has no row and is reported as not a command, while 11 has a row but no reply, so it is
    // reported as having no reply or push body.
    if (CommandTable::find(cmd) == nullptr) {
      engine::log("command %d is not a command", cmd);
    } else {
      engine::log("command %d has no %s body", cmd, role);
    }
    return nullptr;
  }
  std::unique_ptr<MessageLite> message(body().New());
  // On failure the half-filled message is destroyed here, so callers never receive a partial one.
  if (!parseBytes(cmd, data, len, *message)) return nullptr;
  return message;
}

}  // namespace

// Together with end() this allows a range-style walk over the rows. The order is that of the
// table, not numeric: 43 comes after 49.
const CommandInfo* CommandTable::begin() { return kCommands; }

const CommandInfo* CommandTable::end() { return kCommands + kCommandCount; }

size_t CommandTable::size() { return kCommandCount; }

// Returns null for numbers outside 0 to 298 and for gaps such as 89. The range test has to come
// first because the index is read unchecked. The pointer refers to the constant table, so it stays
// valid for the whole run and is not to be freed.
const CommandInfo* CommandTable::find(int cmd) {
  if (cmd < 0 || cmd > kMaxCommand || kIndex[cmd] == kNoCommand) return nullptr;
  return &kCommands[kIndex[cmd]];
}

// Gives the one type the server sends under this number. No row has both a reply and a push, so
// the order of preference decides nothing today: 10 yields login_reply, 12 yields
// logout_push_send, and 11 yields null.
BodyPrototype CommandTable::serverBody(int cmd) {
  const CommandInfo* info = find(cmd);
  if (info == nullptr) return nullptr;
  return info->reply != nullptr ? info->reply : info->push;
}

// Null covers both an unknown number and a command without a request body, such as the push 52 or
// the bodiless 115, so callers have to check the result.
std::unique_ptr<MessageLite> CommandTable::newRequest(int cmd) {
  const CommandInfo* info = find(cmd);
  return info != nullptr ? newOf(info->request) : nullptr;
}

std::unique_ptr<MessageLite> CommandTable::newServerBody(int cmd) { return newOf(serverBody(cmd)); }

// Uses the type the table lists as sent, which may differ from the command's name: the bytes of
// 264 are parsed as get_activity_notice_send.
std::unique_ptr<MessageLite> CommandTable::parseRequest(int cmd, const void* data, size_t len) {
  const CommandInfo* info = find(cmd);
  return parseAs(cmd, info != nullptr ? info->request : nullptr, "request", data, len);
}

// Always yields the declared reply or push type, never the alternative in alsoReadAs. For 145 that
// is rb_build_move_reply; a receiver wanting build_move_reply has to use parseInto().
std::unique_ptr<MessageLite> CommandTable::parseServerBody(int cmd, const void* data, size_t len) {
  return parseAs(cmd, serverBody(cmd), "reply or push", data, len);
}

// Accepts a body in either direction, plus the alternative reading type. For 145 this means
// rb_build_move_send, rb_build_move_reply and build_move_reply. An unknown command fits nothing.
bool CommandTable::fits(int cmd, const MessageLite& body) {
  const CommandInfo* info = find(cmd);
  if (info == nullptr) return false;
  return sameType(body, info->request) || sameType(body, serverBody(cmd)) ||
         sameType(body, info->alsoReadAs);
}

// Parses into a message the caller already owns, whose type is checked against the command first.
// This is the way to read a reply as its alsoReadAs type, for example 44 as
// pick_enemy_random_reply.
bool CommandTable::parseInto(int cmd, const void* data, size_t len, MessageLite& out) {
  // A mismatch is a programming error and stops debug builds here. With NDEBUG the assert
  // disappears, so the same test is repeated below.
  assert(fits(cmd, out) && "body type does not travel with this command");
  if (!fits(cmd, out)) {
    // Release builds: refuse rather than read the bytes as the wrong type.
    engine::log("command %d: %s is not its body type", cmd, out.GetTypeName().c_str());
    // `out` has not been touched at this point and still holds whatever the caller had in it.
    return false;
  }
  return parseBytes(cmd, data, len, out);
}

// Serialises a request or a server body into `out`, after checking that its type belongs to the
// command. The result is true only if the type fits and MsgBody reports success.
bool CommandTable::encode(int cmd, const MessageLite& body, std::string& out) {
  const CommandInfo* info = find(cmd);
  // Stricter than fits(): alsoReadAs is left out because it is only a way of reading. A
  // build_move_reply passes fits() for 145 but is refused here.
  const bool fitting =
      info != nullptr && (sameType(body, info->request) || sameType(body, serverBody(cmd)));
  assert(fitting && "body type does not travel with this command");
  if (!fitting) {
    // Emptied so that a caller reusing the string cannot send the bytes of an earlier message
    // after a refusal.
    out.clear();
    engine::log("command %d: %s is not its body type", cmd, body.GetTypeName().c_str());
    return false;
  }
  return MsgBody::EncodeBody(body, out);
}
