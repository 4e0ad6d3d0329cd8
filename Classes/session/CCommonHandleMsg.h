#pragma once
// Request senders shared by several screens, and the keeper of the task and
// achievement lists of the player model.
//
// A process-wide singleton (getInstance), created on first use and never
// destroyed; a session restart keeps it, and with it the awaited task-reward
// id. Every sender fills its request with the player's uid and session
// (IPublicData) and the values given, encodes it and hands it to
// ComService::SendCmd; the answer reaches the registered receivers later.
// A request whose required fields cannot all be filled is not sent.
//
// The keeper half is fed by the global receiver (IMsgHandler): task-list
// replies (60), task progress pushes (61) and achievement progress pushes
// (65). It writes IPublicData::m_task_info_main, m_task_info_everyday and
// m_task_achievement.
//
// Main thread only.

#include <set>
#include <string>

#include "messages/msg.pb.h"

class CCommonHandleMsg {
 public:
  // Main-task ids from this one on are never claimed on the player's behalf.
  static constexpr int kAutoClaimLimit = 10000;

  // The instance, created on the first call; never null.
  static CCommonHandleMsg* getInstance();

  // ---- tasks and achievements ---------------------------------------------
  // 60; a request for main tasks (1) asks for all tasks (0).
  void sendGetTaskInfo(int type);
  // 62; with `remember` set, a sent claim makes `id` the awaited reward id.
  void sendGetTaskReward(int type, int id, bool remember);
  // 63: progress `value` of task `id` (`type` 0, as the scripts report it).
  void sendFinishTaskCond(int id, int value);
  void sendGetAchievementInfo();                     // 64
  void sendGetAchievementReward(int id, int level);  // 66

  // ---- chat and legion ------------------------------------------------------
  // 51: a chat line of `type`; legion chat (2) carries the own legion's id.
  void sendMsg(int type, const std::string& text);
  void sendLegionJoinReply(int msgId, int result);            // 51, type 8
  void sendInviteReply(int msgId, int legionId, int result);  // 51, type 11
  // 51, type 10. Refused with prompt 478 without a legion, with prompt 316
  // when the own legion rank may not invite.
  void sendInviteJionLegion(int invitedUid);
  void sendGetLegionInfo(int targetUid);                                 // 79
  void sendRecvMailItem(int mailId);                                     // 57
  void sendSupport(int supportId, int troopId, int troopLv, int count);  // 73

  // ---- attacks and base visits (44) -------------------------------------------
  // `byId` set: `enemy_id` = id; clear: `enemy_puid` = id as decimal text.
  void sendPickEnemy(int id, bool byId);
  void visitUserBase(int uid);
  // `enemy_id` = the leading decimal digits of `text` (0 without any).
  void sendGmPVPByPuid(const std::string& text);
  // `enemy_id` = a number already read (the chat panel's command words).
  void sendGmPVPByPuid(int enemyId);

  // ---- arena ----------------------------------------------------------------
  // 82, with the opponent's position from IPublicData::m_arena_random_info.
  // An opponent missing from that list cannot be attacked (the server needs
  // the position): nothing is sent and the opponents are asked for again (81).
  void sendStartArenaAttack(int enemyId);
  void sendPickArenaRandom();  // 81

  // ---- shops, resources, campaign, activities ----------------------------------
  void sendGetShopItems();                // 200
  void sendGetTransformResConsumeInfo();  // 220
  // 221: `type` = targetKind, `consume_type` = consumedKind.
  void sendTransformRes(int consumedKind, int consumedNum, int targetKind, int times);
  void getPveStageRewards(int page, int rewardStage);     // 48
  void getActivityInfos();                                // 260
  void getActivityReward(int activityId);                 // 261
  void getExchangeCDkeyReward(const std::string& cdkey);  // 270
  void getActivityNotice();                               // 263
  void pickDailyDraw();                                   // 264
  void get_rank_list();                                   // 120, type 0

  // Senders the server has no command for yet: calling them does nothing.
  void sendGetSkillInfo() {}
  void sendGetSkillProduceInfo() {}
  void sendSkillProduceOperate(int, int, int, int) {}
  void sendSkillUpgradeOperate(int, int, int) {}
  void sendGMAddResource(int, int) {}
  void sendGMChangeLv(int, int) {}

  // ---- keeper -----------------------------------------------------------------
  // Stores a task-list reply by `type`: 1 main, 2 daily (whole copies), 0 both
  // lists rebuilt from its rows. False (nothing changed) for other types.
  bool recvGetTaskInfo(int type, const msg::get_task_info_reply& reply);
  // Applies task progress; then claims the first main task when it is
  // finished and its id is below kAutoClaimLimit, once per id per session.
  void recvPushTaskChange(const msg::push_task_change_send& push);
  // Applies achievement progress to the first row with the push's id and level.
  void recvPushAchievementChange(const msg::push_achievement_change_send& push);

  int getWaitTaskRewardID() const { return m_nWaitTaskRewardID; }

 private:
  CCommonHandleMsg() = default;
  static CCommonHandleMsg* m_pInstance;

  // Encodes `request` and sends it as `cmd`; false (nothing sent) when the
  // request lacks a required field.
  static bool send(int cmd, const google::protobuf::MessageLite& request);
  // A chat request with the common fields of the own player.
  static msg::send_msg_send chatRequest(int id, int type);

  int m_nWaitTaskRewardID = 0;
  // Main tasks claimed on the player's behalf in the session named by
  // m_sAutoClaimSession: each is claimed once per session, so the pushes that
  // arrive before the server's answer do not claim it again.
  std::set<int> m_autoClaimed;
  std::string m_sAutoClaimSession;
};
