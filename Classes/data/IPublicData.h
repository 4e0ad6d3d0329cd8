#pragma once
// The player model: what the client knows of the logged-in player.
//
// A set of process-wide static members and functions; never instantiated.
// Receivers of server replies write it on the main thread and every screen
// reads it when it draws. Every member lives for the whole process and starts
// as 0, false, "" or an empty message, except the few given an initial value
// below.
//
// Threads: everything is main-thread only, except the session identity
// (uid and session string), which the socket's send, heartbeat and receive
// threads also need. The main thread reads it through `m_nUID` and
// `m_sSession` as usual; those two names are read-only views, and the only way
// to change them is setSessionIdentity(), which also updates a mutex-guarded
// snapshot that the socket threads read with sessionIdentity().

#include <cstdint>
#include <deque>
#include <string>

#include "messages/msg.pb.h"

// Which saved time saveTimeByType() takes.
enum TIME_TYPE {
  TIME_ARENA_REPORT = 0,  // "arena_reporttime"
  TIME_OFFLINE = 1,       // "offline_time"
};

class IPublicData {
 public:
  IPublicData() = delete;

  // ---- identity and session ----------------------------------------------
  static int m_nPid;             // platform id (login configuration)
  static int m_nChannel;         // distribution channel id (login configuration)
  static int m_nSid;             // server id: configured at start, then the chosen one
  static std::string m_sDomain;  // host name or address of the chosen server
  static int m_nPort;            // port of the chosen server
  static std::string m_sPUid;    // platform user id sent in the login request
  static std::string m_sWXID;    // id of the bound social account
  // Player id and session string (empty while not logged in), the first two
  // fields of every request. Read-only views: write with setSessionIdentity().
  static const int& m_nUID;
  static const std::string& m_sSession;
  static std::string m_sNickName;
  static int m_nHead;      // head picture id
  static int m_nMapIndex;  // number of the home base map in use

  // ---- levels, resources and points ----------------------------------------
  static int m_nDiamond;
  static int m_nGold;
  static int m_nAtomic;  // oil, shown as atomic energy
  static int m_nSteel;
  static int m_nGoldStore;  // storage capacities
  static int m_nAtomicStore;
  static int m_nSteelStore;
  static int m_nExp;
  static int m_nLv;
  static int m_nRank;      // military rank
  static int m_nMaxRank;   // best military rank reached
  static int m_nWarScore;  // rank points, shown as medals
  static int m_nStamina;
  static int m_nStamina_buy;  // stamina purchases made today
  static int m_nStamina_cd;   // seconds to the next stamina point; starts at -1
  static int m_nSkill_point;
  static int m_nArmy_point;
  static int m_nBoss_point;
  static int m_nBoss_point2;
  static int m_nBoss_point3;
  static int m_nBoss_point4;
  static int m_nBoss_point5;
  static int m_nFreeze_point;
  static int m_nMind_point;
  static google::protobuf::RepeatedPtrField<msg::acc_card> m_accCards;  // acceleration cards

  // ---- VIP, workers and troops -------------------------------------------
  static int m_nVipLv;
  static int m_nVip_lv_buff;  // VIP level granted for a while by a buff
  static int m_nVipExp;
  static int m_nMaxWorker;
  static int m_nCurWorker;  // free workers
  static int m_nMaxTroops;  // troop capacity
  static int m_nCurTroops;
  static int m_nTrainingTroops;

  // ---- legion ----------------------------------------------------------------
  static int m_nLegion;             // own legion id, 0 when none
  static int m_nlegionSupportTime;  // seconds to the next free support request
  static msg::legion_info m_legion_info;

  // ---- arena -----------------------------------------------------------------
  static int m_nJJCRank_cur;
  static int m_nNum_cur;  // challenges left today; 0 or less: none left
  static int m_nNum_max;  // challenges allowed per day; starts at 11
  static int m_nBuy_num;
  static int m_nBuy_cost;
  static int m_jjcWin_num;
  static int m_nChallenge_cd;  // seconds of arena cool-down; starts at -1
  static msg::resource_info m_rank_reward;

  // ---- battles and the army --------------------------------------------------
  static int m_nBattleType;  // kind of the battle being fought or replayed
  static msg::battle_start_info m_battle_info;
  static int m_nMission;  // mission or target id of the battle about to start
  static int m_sweepTimes;
  static bool b_BeAttacked;  // the base was attacked since the player was last online
  static int m_haveAttack_Num;
  static bool m_CanBattle;

  // ---- saved times (seconds since 1970) ---------------------------------------
  // When mails and battle reports were last shown or pushed ("offline_time").
  static int m_nOfflineTime;
  // When the arena reports were last seen ("arena_reporttime").
  static int m_ArenaReportOfflineTime;
  // An arena report of type 0 newer than m_ArenaReportOfflineTime arrived.
  static bool m_haveNewArenaReport;

  // TIME_ARENA_REPORT: the arena reports count as seen now; the time is stored
  // under "arena_reporttime", the new-report flag cleared and the arena red
  // dots redrawn. TIME_OFFLINE: mails and battle reports count as seen now;
  // the time is stored under "offline_time". Other values do nothing.
  static void saveTimeByType(TIME_TYPE type);
  // TIME_ARENA_REPORT: the home base, the arena screen and the battle-mode
  // menu redraw their arena red dots, each only while it exists. Other values
  // do nothing.
  static void updateRedTipsByType(TIME_TYPE type);

  // ---- message, mail and report lists ----------------------------------------
  // Double-ended queues of wire records, in the order the chat and arena
  // screens show them. Message kinds are msg::msg_info.type (CHAT_MSG_TYPE).
  static std::deque<msg::msg_info> m_world_msg_common_list;  // kind 1, last added first, 30
  static std::deque<msg::msg_info> m_world_msg_bugle_list;   // kind 3, first added first
  static std::deque<msg::msg_info> m_world_msg_notice_list;  // kind 4, first added first
  // Kinds 2, 5, 6, 7, 8, 10, grouped by kind (getInsertIndex); at most 31.
  static std::deque<msg::msg_info> m_legion_msg_list;
  static std::deque<msg::mail_info> m_mail_list;                     // last added first
  static std::deque<msg::mail_info> m_legion_notice_list;            // emptied with the mail list
  static std::deque<msg::battle_report_info> m_defend_report_list;   // type 0, at most 16
  static std::deque<msg::battle_report_info> m_attacek_report_list;  // type 1, at most 16

  static constexpr size_t kPublicMsgMax = 30;
  static constexpr size_t kLegionMsgMax = 31;
  static constexpr size_t kReportMax = 16;
  // The bugle, notice and mail lists have no bound of their own; this cap
  // keeps a misbehaving server from growing them without end. The oldest
  // entries go first.
  static constexpr size_t kUnboundedListCap = 500;

  // Stores the message by its kind; kinds 9, 11, 100 and unknown ones are not
  // kept (and then remove nothing from any list).
  static void addMsg(const msg::msg_info& message);
  // Kinds 1, 3, 4: replaces every held message of that list with the same id.
  // Other kinds: the first legion message with the id takes num_cur and
  // num_max. With no match the message is stored as new through addMsg.
  static void updateMsg(const msg::msg_info& message);
  // A copy of the message with `id` from the public list (`isPublic`) or the
  // legion list, then the bugle list; the last match wins; empty when none.
  static msg::msg_info getMsgById(bool isPublic, int id);
  // Kind 3 removes from the bugle list, kind 4 from the notice list, the first
  // message with `id`; other kinds do nothing.
  static void delMsgInfoByType(int kind, int id);
  // Position of the legion list at which a message of `kind` goes, or -1.
  static int getInsertIndex(int kind);
  // Legion messages of `kind` held.
  static int getLegionChatNumByType(int kind);

  static void addMail(const msg::mail_info& mail);  // at the front
  static void delMail(int id);                      // the first mail with `id`
  // A copy of the mail with `id` (the last match wins), or an empty record.
  static msg::mail_info getMailInfoBy(int id);

  // Report type 0 to the defence list, 1 to the attack list, others nowhere.
  // Logs the report's time as "%d".
  static void addReport(const msg::battle_report_info& report);
  // A copy of the first report with `id` of list 0 (defence) or 1 (attack);
  // an empty record for another list or no match.
  static msg::battle_report_info getBattleReportInfo(int id, int list);
  // After a revenge on the attacker of defence report `id`, none of that
  // attacker's defence reports offers revenge any more.
  static void setBattleRevengeFlag(int id);

  // ---- arena reports -----------------------------------------------------------
  static std::deque<msg::arena_report> m_arena_report_list;  // last added first, at most 41
  static constexpr size_t kArenaReportMax = 41;
  // Puts the report at the front; one of type 0 newer than
  // m_ArenaReportOfflineTime raises m_haveNewArenaReport.
  static void addArenaReport(const msg::arena_report& report);

  // ---- tasks, achievements and activities ----------------------------------------
  using TaskRow = msg::get_task_info_reply::task_info;
  using AchievementRow = msg::get_achievement_info_reply::achievement_info;

  static msg::get_task_info_reply m_task_info_main;      // main (development) tasks
  static msg::get_task_info_reply m_task_info_everyday;  // daily tasks
  static msg::get_achievement_info_reply m_task_achievement;
  static int m_nTaskUI_Type;  // the tab the task screen opens on
  static msg::get_activity_infos_reply m_activityInfosReply;

  // Task and achievement look-ups return a row of the kept reply, valid until
  // that reply is replaced, or null. "Finished" means cond_item_cur reaches
  // cond_item_max; status 1 is a claimable reward, 2 a reward taken. List 1 is
  // the main list, 2 the daily list, 3 the achievements.

  // The task the home base's task bar shows: a claimable one first, then one
  // to work on, then the main task 40000. The daily list is searched first
  // once the guide is over and the main list holds no task 10045.
  static TaskRow* getCompleteTask();
  // The first row with `id` of list 1 (not for id 0) or 2.
  static TaskRow* getTaskInfoById(int list, int id);
  // The row the task bar's shortcut jumps to: the row with `id` (list 1 with
  // id 0: the first finished row), else the list's first row.
  static TaskRow* getTaskInfoBy(int list, int id);
  // The first finished achievement, else the last one.
  static AchievementRow* getCompleteAchievementTask();
  static AchievementRow* getAchievementTaskBy(int id);
  // Whether the row with `id` of list 1, 2 or 3 is finished with status 1.
  static bool checkCompleteTaskInfo(int list, int id);
  // Whether the first achievement with `id` is finished, whatever its status.
  static bool checkCompleteTaskInfo(int id);
  // Whether any row of the list is finished and not yet claimed (red dots).
  static bool isHaveCompleteTaskInfo();  // any of the three below
  static bool isHaveCompleteDevelopTask();
  static bool isHaveCompleteReward();
  static bool isHaveCompleteAchievement();

  // Applies the progress changes of a push (matched by activity row id); a
  // row whose goal is met with reward status 0 becomes claimable (1).
  static void updateActivityInfo(const msg::push_activity_change_send& push);
  // Any activity whose goal is met with a reward not yet taken (status 0 or 1).
  static bool checkCompleteActivityInfo();
  // An activity of that parent, respectively that activity_id, met with status 1.
  static bool checkCompleteActivityInfoByParent(int parentId);
  static bool checkCompleteActivityInfoById(int activityId);
  // The first activity with that activity_id: reward taken (status 2).
  static void setActivityCompletdStatus(int activityId);

  // ---- kept replies ----------------------------------------------------------------
  // The last copy of replies that several screens read; replaced whole by the
  // next reply of their command.
  static msg::get_legion_info_reply m_legion_member_info;
  static msg::get_legion_log_reply m_legion_log_info;
  static msg::get_fortress_info_reply m_fortress_info;
  static msg::search_legion_reply m_search_legion_info;
  static msg::pick_arena_random_reply m_arena_random_info;
  static msg::get_arena_rank_reply m_arena_rank_info;
  static msg::start_arena_attack_reply m_arena_battle_info;
  static msg::pve_mission_list_reply m_pve_list;
  static msg::get_rb_info_reply m_rb_info_data;
  static msg::get_army_info_reply m_corps_info;
  static msg::army_produce_info_reply m_produce_info;
  static msg::army_update_info_reply m_upgreade_info;

  // A copy of the last entry of m_produce_info.troops with `id`, or an empty
  // record.
  static msg::troop_info getTroopInfo(int id);
  // Takes `count` troops of kind `id` out of m_produce_info.troops, never
  // below 0. A negative count is refused with a log line.
  static void subTroopInfo(int id, int count);

  // ---- session identity ------------------------------------------------------
  struct SessionIdentity {
    int uid = 0;
    std::string session;
  };
  // Main thread. Sets m_nUID and m_sSession and the snapshot together.
  static void setSessionIdentity(int uid, const std::string& session);
  // Any thread: a consistent copy of uid and session as last set.
  static SessionIdentity sessionIdentity();

  // ---- resources ---------------------------------------------------------------
  // Copies every present field of `info` into its member. With `levelNotice`
  // true, a level that changes from a held non-zero level raises the custom
  // event "levelUp" with the old level in the user-data pointer; it is
  // dispatched after every field is copied, so listeners see the whole model.
  static void setResource(msg::resource_info info, bool levelNotice);
  // Adds every present amount (not experience, level, stamina, rank points,
  // rank or workers) to its counter.
  static void addResource(msg::resource_info info);
  // Whether the player holds every amount of `cost`. `balance` receives the
  // held amount minus the cost of the kind tested last (the shortfall of the
  // first missing kind on failure); it is left alone when the cost tests none.
  static bool isResEnough(const msg::resource_info& cost, int& balance);
  // The same; `shortKind` receives the RESOURCE_TYPE of the kind that falls
  // short (RES_NONE when all suffice), so that a price can be asked at that
  // kind's own rate.
  static bool isResEnough(const msg::resource_info& cost, int& balance, int& shortKind);
  // Zeroes the resource, storage, troop and worker counters of a session.
  static void resetData();
  // Gold price of looking for another opponent: always 0.
  static int getPvpGold();

  // ---- dropping the session ----------------------------------------------------
  // Main thread. Forgets the logged-in account, for a platform re-login and the
  // return to the login screen: uid 0, empty session, level 0 (and rank 0 when
  // `clearRank`), both saved times set to the current time (not stored), and
  // everything else that belongs to the account (social id, nickname, head,
  // map index, experience, points, stamina, VIP, legion, arena counters and
  // the battle about to be fought back to their start values; every list and
  // kept reply emptied) so that nothing of one account shows to the next.
  // Counters are reset separately by resetData(). The platform user id and
  // the chosen server stay: they are not the account's.
  static void dropSession(bool clearRank);

 private:
  static int s_uid;
  static std::string s_session;
};
