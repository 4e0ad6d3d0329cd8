/*
 * Builds the game's requests and hands them to the network service, and keeps the player model's
 * task and achievement lists in step with what the server reports. A sender starts from a message
 * stamped with the current uid and session, adds its own fields and passes it to one shared exit;
 * chat requests first get the player's name and rank from a common builder. The receiving half
 * works the other way: replies and pushes rewrite lists in IPublicData, and a task push can end in
 * a reward claim sent back through the sending half. That claim depends on per-session memory held
 * in the singleton.
 */
#include "session/CCommonHandleMsg.h"

#include <cctype>
#include <climits>

#include "data/IPublicData.h"
#include "data/LegionAuthorityData.h"
#include "engine/core/Log.h"
#include "session/ComService.h"
#include "widgets/CPromptMsg.h"

CCommonHandleMsg* CCommonHandleMsg::m_pInstance = nullptr;

CCommonHandleMsg* CCommonHandleMsg::getInstance() {
  // Creation takes no lock, so the first call must not race with another thread.
  if (m_pInstance == nullptr) m_pInstance = new CCommonHandleMsg();
  return m_pInstance;
}

bool CCommonHandleMsg::send(int cmd, const google::protobuf::MessageLite& request) {
  return ComService::ShareComService()->SendRequest(cmd, request);
}

namespace {

// Works for any message type that has set_uid and set_session. The identity is read at the moment
// of the call, so a request should be built right before it is sent, not kept across a new login.
template <typename Request>
Request withIdentity() {
  Request request;
  request.set_uid(IPublicData::m_nUID);
  request.set_session(IPublicData::m_sSession);
  return request;
}

}  // namespace

void CCommonHandleMsg::sendGetTaskInfo(int type) {
  auto request = withIdentity<msg::get_task_info_send>();
  request.set_type(type == 1 ? 0 : type);  // main tasks come with the full list
  send(60, request);
}

void CCommonHandleMsg::sendGetTaskReward(int type, int id, bool remember) {
  auto request = withIdentity<msg::get_task_reward_send>();
  request.set_type(type);
  request.set_id(id);
  // The order of the test matters: the awaited id changes only after a successful send, so a
  // failed claim, or one with `remember` clear, leaves the earlier id in place.
  if (send(62, request) && remember) m_nWaitTaskRewardID = id;
}

void CCommonHandleMsg::sendFinishTaskCond(int id, int value) {
  auto request = withIdentity<msg::finish_task_cond_send>();
  request.set_id(id);
  request.set_cond_item_cur(value);
  request.set_type(0);
  send(63, request);
}

void CCommonHandleMsg::sendGetAchievementInfo() {
  send(64, withIdentity<msg::get_achievement_info_send>());
}

void CCommonHandleMsg::sendGetAchievementReward(int id, int level) {
  auto request = withIdentity<msg::get_achievement_reward_send>();
  request.set_id(id);
  request.set_level(level);
  send(66, request);
}

// An id of 0 marks a new message; the replies to a join request or an invitation pass the id of
// the message they answer. The result is returned by value so that callers can add the fields
// their type needs.
msg::send_msg_send CCommonHandleMsg::chatRequest(int id, int type) {
  auto request = withIdentity<msg::send_msg_send>();
  msg::msg_info* m = request.mutable_msg();
  m->set_id(id);
  m->set_type(type);
  m->set_time(0);
  m->set_uid(IPublicData::m_nUID);
  m->set_rank(IPublicData::m_nRank);
  m->set_name(IPublicData::m_sNickName);
  return request;
}

void CCommonHandleMsg::sendMsg(int type, const std::string& text) {
  auto request = chatRequest(0, type);
  request.mutable_msg()->set_content(text);
  if (type == 2) request.mutable_msg()->set_legion_id(IPublicData::m_legion_info.id());
  send(51, request);
}

void CCommonHandleMsg::sendLegionJoinReply(int msgId, int result) {
  auto request = chatRequest(msgId, 8);
  request.mutable_msg()->set_result(result);
  request.mutable_msg()->set_legion_id(IPublicData::m_nLegion);
  send(51, request);
}

void CCommonHandleMsg::sendInviteReply(int msgId, int legionId, int result) {
  auto request = chatRequest(msgId, 11);
  request.mutable_msg()->set_result(result);
  request.mutable_msg()->set_legion_id(legionId);
  send(51, request);
}

void CCommonHandleMsg::sendInviteJionLegion(int invitedUid) {
  // Tested before the rank, so a player without a legion gets prompt 478 even when the authority
  // table is missing as well.
  if (IPublicData::m_nLegion == 0) {
    CPromptMsg::createMsg(478);
    return;
  }
  // Without the authority table the right cannot be confirmed: refused too.
  LegionAuthorityData* authority = LegionAuthorityData::getLegionAuthorityData();
  if (authority == nullptr || !authority->getInviteAuthority(IPublicData::m_legion_info.rank())) {
    CPromptMsg::createMsg(316);
    return;
  }
  auto request = chatRequest(0, 10);
  msg::msg_info* m = request.mutable_msg();
  m->set_invite_uid(invitedUid);
  m->set_content("");
  m->set_legion_id(IPublicData::m_nLegion);
  send(51, request);
}

void CCommonHandleMsg::sendGetLegionInfo(int targetUid) {
  auto request = withIdentity<msg::get_legion_info_send>();
  request.set_target_uid(targetUid);
  send(79, request);
}

void CCommonHandleMsg::sendRecvMailItem(int mailId) {
  auto request = withIdentity<msg::recv_mail_item_send>();
  request.set_id(mailId);
  send(57, request);
}

void CCommonHandleMsg::sendSupport(int supportId, int troopId, int troopLv, int count) {
  auto request = withIdentity<msg::send_support_send>();
  request.set_id(supportId);
  msg::troop_info* troop = request.add_troops();
  troop->set_id(troopId);
  troop->set_lv(troopLv);
  troop->set_num(count);
  send(73, request);
}

void CCommonHandleMsg::sendPickEnemy(int id, bool byId) {
  auto request = withIdentity<msg::pick_enemy_uid_send>();
  if (byId)
    request.set_enemy_id(id);
  else
    request.set_enemy_puid(std::to_string(id));
  request.set_type(0);
  send(44, request);
}

void CCommonHandleMsg::visitUserBase(int uid) {
  auto request = withIdentity<msg::pick_enemy_uid_send>();
  request.set_enemy_id(uid);
  // Type 1 is what sets a visit apart from the attack requests, which use the same command and
  // message with type 0.
  request.set_type(1);
  send(44, request);
}

void CCommonHandleMsg::sendGmPVPByPuid(const std::string& text) {
  // Leading digits only; a number too large for the field stops at its limit
  // rather than wrapping into some other player's id.
  long long value = 0;
  // Parsing stops at the first character that is not a digit: "12ab" gives 12, while "-5" and an
  // empty text give 0, which is still sent. The limit is tested after each digit, so value is at
  // most INT_MAX before the next multiplication and cannot overflow a long long; "9999999999" ends
  // as 2147483647.
  for (char c : text) {
    // The cast is needed because isdigit is undefined for negative char values, which bytes of
    // non-ASCII text can produce.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) {
      value = INT_MAX;
      break;
    }
  }
  sendGmPVPByPuid(static_cast<int>(value));
}

void CCommonHandleMsg::sendGmPVPByPuid(int enemyId) {
  auto request = withIdentity<msg::pick_enemy_uid_send>();
  request.set_enemy_id(enemyId);
  request.set_type(0);
  send(44, request);
}

void CCommonHandleMsg::sendStartArenaAttack(int enemyId) {
  // Points into the stored opponent list, so that list must not change until enemy_pos has been
  // read below.
  const msg::arena_info* opponent = nullptr;
  for (const auto& user : IPublicData::m_arena_random_info.arena_users()) {
    if (user.enemy_id() == enemyId) {
      opponent = &user;
      break;
    }
  }
  if (opponent == nullptr) {
    engine::log("CCommonHandleMsg::sendStartArenaAttack opponent %d not in the list", enemyId);
    // Only the list is refreshed; the attack itself is not repeated when the new opponents arrive.
    sendPickArenaRandom();
    return;
  }
  auto request = withIdentity<msg::start_arena_attack_send>();
  request.set_enemy_id(enemyId);
  request.set_pos(IPublicData::m_nJJCRank_cur);
  request.set_enemy_pos(opponent->enemy_pos());
  send(82, request);
}

void CCommonHandleMsg::sendPickArenaRandom() {
  send(81, withIdentity<msg::pick_arena_random_send>());
}

void CCommonHandleMsg::sendGetShopItems() { send(200, withIdentity<msg::get_buy_diamond_send>()); }

void CCommonHandleMsg::sendGetTransformResConsumeInfo() {
  send(220, withIdentity<msg::get_transform_res_consume_info_send>());
}

void CCommonHandleMsg::sendTransformRes(int consumedKind, int consumedNum, int targetKind,
                                        int times) {
  // The argument order differs from the field order: (1, 500, 2, 3) sends type 2, times 3,
  // consume_type 1 and consume_num 500.
  auto request = withIdentity<msg::transform_res_send>();
  request.set_type(targetKind);
  request.set_times(times);
  request.set_consume_type(consumedKind);
  request.set_consume_num(consumedNum);
  send(221, request);
}

void CCommonHandleMsg::getPveStageRewards(int page, int rewardStage) {
  auto request = withIdentity<msg::get_pve_prog_rewards_send>();
  request.set_page(page);
  request.set_rewards_stage(rewardStage);
  send(48, request);
}

void CCommonHandleMsg::getActivityInfos() {
  send(260, withIdentity<msg::get_activity_infos_send>());
}

void CCommonHandleMsg::getActivityReward(int activityId) {
  auto request = withIdentity<msg::get_activity_reward_send>();
  request.set_activity_id(activityId);
  send(261, request);
}

void CCommonHandleMsg::getExchangeCDkeyReward(const std::string& cdkey) {
  auto request = withIdentity<msg::get_exchange_cdkey_send>();
  request.set_cdkey(cdkey);
  send(270, request);
}

void CCommonHandleMsg::getActivityNotice() {
  send(263, withIdentity<msg::get_activity_notice_send>());
}

void CCommonHandleMsg::pickDailyDraw() { send(264, withIdentity<msg::pick_daily_draw_send>()); }

void CCommonHandleMsg::get_rank_list() {
  auto request = withIdentity<msg::get_rank_list_send>();
  request.set_type(0);
  send(120, request);
}

// ---- keeper -----------------------------------------------------------------

bool CCommonHandleMsg::recvGetTaskInfo(int type, const msg::get_task_info_reply& reply) {
  // Types 1 and 2 replace one list and leave the other alone, without looking at the type of the
  // single rows.
  if (type == 1) {
    IPublicData::m_task_info_main = reply;
    return true;
  }
  if (type == 2) {
    IPublicData::m_task_info_everyday = reply;
    return true;
  }
  // Must stay ahead of the clearing below, so that an unknown type leaves both lists as they were.
  if (type != 0) return false;
  // Rows are appended below, so old ones have to go first; a reply without rows empties both
  // lists. `reply` must not be one of these two lists, or it would be cleared before it is read.
  // Rows of a type other than 1 or 2 are dropped.
  IPublicData::m_task_info_main.Clear();
  IPublicData::m_task_info_everyday.Clear();
  for (const auto& row : reply.task_list()) {
    // The whole row is kept, reward included: the task screen and the reward
    // pop-up show every part of it.
    if (row.type() == 1)
      *IPublicData::m_task_info_main.add_task_list() = row;
    else if (row.type() == 2)
      *IPublicData::m_task_info_everyday.add_task_list() = row;
  }
  return true;
}

void CCommonHandleMsg::recvPushTaskChange(const msg::push_task_change_send& push) {
  // Progress is only written to rows already held: a change whose id is not in its list adds
  // nothing.
  for (const auto& change : push.task_list()) {
    msg::get_task_info_reply* list = nullptr;
    if (change.type() == 1)
      list = &IPublicData::m_task_info_main;
    else if (change.type() == 2)
      list = &IPublicData::m_task_info_everyday;
    else
      continue;
    for (auto& row : *list->mutable_task_list()) {
      if (row.id() != change.id()) continue;
      row.set_cond_item_cur(change.cond_item_cur());
      // With a cond_item_max of 5, progress 5 sets status 1 while 4 leaves the status untouched; a
      // lower value does not take a finished status back.
      if (row.cond_item_cur() >= row.cond_item_max()) row.set_status(1);
      break;
    }
  }
  // Reached after all changes are applied, so the claim test sees the new progress. It looks at
  // the first main task even when this push did not mention it. The guard is needed because
  // task_list(0) requires a row.
  if (IPublicData::m_task_info_main.task_list_size() == 0) return;
  const int id = IPublicData::m_task_info_main.task_list(0).id();
  if (id >= kAutoClaimLimit || !IPublicData::checkCompleteTaskInfo(1, id)) return;
  // The singleton outlives a session restart, so ids claimed under an earlier session are
  // forgotten here; otherwise they would block claims in the new one.
  if (m_sAutoClaimSession != IPublicData::m_sSession) {
    m_autoClaimed.clear();
    m_sAutoClaimSession = IPublicData::m_sSession;
  }
  // insert reports false for an id already in the set, and records a new one before its claim goes
  // out.
  if (!m_autoClaimed.insert(id).second) return;  // already claimed in this session
  // Passes false so that the automatic claim does not overwrite the reward id a caller asked to
  // remember.
  sendGetTaskReward(1, id, false);
}

void CCommonHandleMsg::recvPushAchievementChange(const msg::push_achievement_change_send& push) {
  for (auto& row : *IPublicData::m_task_achievement.mutable_achievement_list()) {
    // Id and level must both match, so progress for level 2 of an achievement does not touch its
    // level 1 row. Without a match nothing changes.
    if (row.id() != push.id() || row.level() != push.level()) continue;
    row.set_cond_item_cur(push.cond_item_cur());
    if (row.cond_item_cur() >= row.cond_item_max()) row.set_status(1);
    return;
  }
}
