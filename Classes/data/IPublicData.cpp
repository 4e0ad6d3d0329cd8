/*
 * Holds the player's state as static members, with the functions that update it from server
 * messages and answer questions about it. setResource() and addResource() write the balances that
 * isResEnough() checks a cost against; other functions insert, trim and search the message, mail
 * and report lists, or pick task and activity rows out of kept replies. dropSession() clears
 * identity, progress, lists and replies when an account leaves. The uid and session text have a
 * second copy behind a mutex for other threads; the rest is used without a lock.
 */
#include "data/IPublicData.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/storage/UserDefault.h"
#include "social/ChatMsgType.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"

// ---- identity and session ----------------------------------------------------
int IPublicData::m_nPid = 0;
int IPublicData::m_nChannel = 0;
int IPublicData::m_nSid = 0;
std::string IPublicData::m_sDomain;
int IPublicData::m_nPort = 0;
std::string IPublicData::m_sPUid;
std::string IPublicData::m_sWXID;
// Change it through setSessionIdentity(), which also updates the locked copy; a direct write would
// leave the two apart.
int IPublicData::s_uid = 0;
std::string IPublicData::s_session;
// A read-only alias: it follows s_uid but gives no way to write it, so outside code cannot bypass
// the setter.
const int& IPublicData::m_nUID = IPublicData::s_uid;
const std::string& IPublicData::m_sSession = IPublicData::s_session;
std::string IPublicData::m_sNickName;
int IPublicData::m_nHead = 0;
int IPublicData::m_nMapIndex = 0;

// ---- levels, resources and points ------------------------------------------------
int IPublicData::m_nDiamond = 0;
int IPublicData::m_nGold = 0;
int IPublicData::m_nAtomic = 0;
int IPublicData::m_nSteel = 0;
int IPublicData::m_nGoldStore = 0;
int IPublicData::m_nAtomicStore = 0;
int IPublicData::m_nSteelStore = 0;
int IPublicData::m_nExp = 0;
int IPublicData::m_nLv = 0;
int IPublicData::m_nRank = 0;
int IPublicData::m_nMaxRank = 0;
int IPublicData::m_nWarScore = 0;
int IPublicData::m_nStamina = 0;
int IPublicData::m_nStamina_buy = 0;
int IPublicData::m_nStamina_cd = -1;
int IPublicData::m_nSkill_point = 0;
int IPublicData::m_nArmy_point = 0;
int IPublicData::m_nBoss_point = 0;
int IPublicData::m_nBoss_point2 = 0;
int IPublicData::m_nBoss_point3 = 0;
int IPublicData::m_nBoss_point4 = 0;
int IPublicData::m_nBoss_point5 = 0;
int IPublicData::m_nFreeze_point = 0;
int IPublicData::m_nMind_point = 0;
google::protobuf::RepeatedPtrField<msg::acc_card> IPublicData::m_accCards;

// ---- VIP, workers and troops ---------------------------------------------------
int IPublicData::m_nVipLv = 0;
int IPublicData::m_nVip_lv_buff = 0;
int IPublicData::m_nVipExp = 0;
int IPublicData::m_nMaxWorker = 0;
int IPublicData::m_nCurWorker = 0;
int IPublicData::m_nMaxTroops = 0;
int IPublicData::m_nCurTroops = 0;
int IPublicData::m_nTrainingTroops = 0;

// ---- legion --------------------------------------------------------------------
int IPublicData::m_nLegion = 0;
int IPublicData::m_nlegionSupportTime = 0;
msg::legion_info IPublicData::m_legion_info;

// ---- arena ---------------------------------------------------------------------
int IPublicData::m_nJJCRank_cur = 0;
int IPublicData::m_nNum_cur = 0;
// dropSession() writes the same 11 again, so the two places must change together.
int IPublicData::m_nNum_max = 11;
int IPublicData::m_nBuy_num = 0;
int IPublicData::m_nBuy_cost = 0;
int IPublicData::m_jjcWin_num = 0;
int IPublicData::m_nChallenge_cd = -1;
msg::resource_info IPublicData::m_rank_reward;

// ---- battles and the army ------------------------------------------------------
int IPublicData::m_nBattleType = 0;
msg::battle_start_info IPublicData::m_battle_info;
int IPublicData::m_nMission = 0;
int IPublicData::m_sweepTimes = 0;
bool IPublicData::b_BeAttacked = false;
int IPublicData::m_haveAttack_Num = 0;
bool IPublicData::m_CanBattle = false;

// ---- saved times ---------------------------------------------------------------
int IPublicData::m_nOfflineTime = 0;
// The mark that addArenaReport() compares report times with, in whole seconds.
int IPublicData::m_ArenaReportOfflineTime = 0;
bool IPublicData::m_haveNewArenaReport = false;

// ---- message, mail and report lists ------------------------------------------
std::deque<msg::msg_info> IPublicData::m_world_msg_common_list;
// This list and the notice list grow at the back, so their oldest message is at the front; the
// public list above is the other way round.
std::deque<msg::msg_info> IPublicData::m_world_msg_bugle_list;
std::deque<msg::msg_info> IPublicData::m_world_msg_notice_list;
// Not in plain order of arrival: getInsertIndex() chooses the position of each new message by its
// kind.
std::deque<msg::msg_info> IPublicData::m_legion_msg_list;
std::deque<msg::mail_info> IPublicData::m_mail_list;
std::deque<msg::mail_info> IPublicData::m_legion_notice_list;
std::deque<msg::battle_report_info> IPublicData::m_defend_report_list;
std::deque<msg::battle_report_info> IPublicData::m_attacek_report_list;
std::deque<msg::arena_report> IPublicData::m_arena_report_list;

// ---- tasks, achievements and activities ----------------------------------------
msg::get_task_info_reply IPublicData::m_task_info_main;
msg::get_task_info_reply IPublicData::m_task_info_everyday;
msg::get_achievement_info_reply IPublicData::m_task_achievement;
int IPublicData::m_nTaskUI_Type = 0;
msg::get_activity_infos_reply IPublicData::m_activityInfosReply;

// ---- kept replies ----------------------------------------------------------------
msg::get_legion_info_reply IPublicData::m_legion_member_info;
msg::get_legion_log_reply IPublicData::m_legion_log_info;
msg::get_fortress_info_reply IPublicData::m_fortress_info;
msg::search_legion_reply IPublicData::m_search_legion_info;
msg::pick_arena_random_reply IPublicData::m_arena_random_info;
msg::get_arena_rank_reply IPublicData::m_arena_rank_info;
msg::start_arena_attack_reply IPublicData::m_arena_battle_info;
msg::pve_mission_list_reply IPublicData::m_pve_list;
msg::get_rb_info_reply IPublicData::m_rb_info_data;
msg::get_army_info_reply IPublicData::m_corps_info;
msg::army_produce_info_reply IPublicData::m_produce_info;
msg::army_update_info_reply IPublicData::m_upgreade_info;

namespace {

// The copy the socket threads read. Function-local so that it exists before
// any static initialiser of another file could touch it.
struct IdentitySnapshot {
  // Covers both identity fields together, so a reader cannot get the uid of one session with the
  // text of another.
  std::mutex mutex;
  IPublicData::SessionIdentity identity;
};

IdentitySnapshot& identitySnapshot() {
  // C++ initialises a local static once, even when several threads make the first call together.
  static IdentitySnapshot snapshot;
  return snapshot;
}

// Amounts come from the server: a sum past the int range saturates instead of
// wrapping (which would also be undefined behaviour).
void addSaturated(int& counter, int amount) { counter = saturate::add(counter, amount); }

// time() narrowed to the 32-bit seconds the model and the server use.
int nowSeconds() { return static_cast<int>(engine::Clock::wallSeconds()); }

// The level-up notice goes out through the engine's custom events; the old
// level travels as an integer in the pointer-sized user-data slot.
void dispatchLevelUp(int oldLevel) {
  // The slot holds a number and not an address, so a listener must cast it back and never
  // dereference it. The step through intptr_t widens the int to pointer size first.
  void* userData = reinterpret_cast<void*>(static_cast<intptr_t>(oldLevel));
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("levelUp", userData);
}

}  // namespace

// ---- session identity ------------------------------------------------------------

void IPublicData::setSessionIdentity(int uid, const std::string& session) {
  // These two are written without the lock, so a thread other than the writer's must use
  // sessionIdentity() and not m_nUID or m_sSession.
  s_uid = uid;
  s_session = session;
  IdentitySnapshot& snapshot = identitySnapshot();
  std::lock_guard<std::mutex> lock(snapshot.mutex);
  snapshot.identity.uid = uid;
  snapshot.identity.session = session;
}

// Returns a copy that is complete before the lock is released, so no reference to the shared
// string gets out.
IPublicData::SessionIdentity IPublicData::sessionIdentity() {
  IdentitySnapshot& snapshot = identitySnapshot();
  std::lock_guard<std::mutex> lock(snapshot.mutex);
  return snapshot.identity;
}

// ---- resources -------------------------------------------------------------------

void IPublicData::setResource(msg::resource_info info, bool levelNotice) {
  // The level-up event waits until every field is copied: its listener redraws
  // the whole resource bar, so it must not see the fields after lv stale.
  bool levelChanged = false;
  int oldLevel = 0;

  // Presence decides, not value: a field missing from the message keeps the held balance, while a
  // zero that was sent overwrites it.
  if (info.has_diamond()) m_nDiamond = info.diamond();
  if (info.has_gold()) m_nGold = info.gold();
  if (info.has_oil()) m_nAtomic = info.oil();
  if (info.has_steel()) m_nSteel = info.steel();
  if (info.has_exp()) m_nExp = info.exp();
  if (info.has_lv()) {
    // A held level of 0 means that no level has arrived yet, as after dropSession(), so the first
    // one is taken silently. Held 7 and sent 8 raises the event with 7; held 0 and sent 8 does
    // not. A lower level also counts as a change.
    if (levelNotice && m_nLv != 0 && m_nLv != info.lv()) {
      levelChanged = true;
      oldLevel = m_nLv;
    }
    m_nLv = info.lv();
  }
  if (info.has_stamina()) m_nStamina = info.stamina();
  if (info.has_skill_point()) m_nSkill_point = info.skill_point();
  if (info.has_army_point()) m_nArmy_point = info.army_point();
  if (info.has_boss_point()) m_nBoss_point = info.boss_point();
  if (info.has_boss_point_2()) m_nBoss_point2 = info.boss_point_2();
  if (info.has_boss_point_3()) m_nBoss_point3 = info.boss_point_3();
  if (info.has_boss_point_4()) m_nBoss_point4 = info.boss_point_4();
  if (info.has_boss_point_5()) m_nBoss_point5 = info.boss_point_5();
  if (info.has_freeze_point()) m_nFreeze_point = info.freeze_point();
  if (info.has_mind_point()) m_nMind_point = info.mind_point();
  if (info.has_rank_point()) m_nWarScore = info.rank_point();
  if (info.has_rank()) m_nRank = info.rank();
  if (info.has_free_worker_num()) m_nCurWorker = info.free_worker_num();

  // By now m_nLv holds the new level; a listener can learn the old one only from the event.
  if (levelChanged) dispatchLevelUp(oldLevel);
}

// Adds to the balances where setResource() replaces them. Experience, level, stamina, rank and
// worker fields of the message have no effect here, and no level-up event is sent.
void IPublicData::addResource(msg::resource_info info) {
  if (info.has_diamond()) addSaturated(m_nDiamond, info.diamond());
  if (info.has_gold()) addSaturated(m_nGold, info.gold());
  if (info.has_oil()) addSaturated(m_nAtomic, info.oil());
  if (info.has_steel()) addSaturated(m_nSteel, info.steel());
  if (info.has_skill_point()) addSaturated(m_nSkill_point, info.skill_point());
  if (info.has_army_point()) addSaturated(m_nArmy_point, info.army_point());
  if (info.has_boss_point()) addSaturated(m_nBoss_point, info.boss_point());
  if (info.has_boss_point_2()) addSaturated(m_nBoss_point2, info.boss_point_2());
  if (info.has_boss_point_3()) addSaturated(m_nBoss_point3, info.boss_point_3());
  if (info.has_boss_point_4()) addSaturated(m_nBoss_point4, info.boss_point_4());
  if (info.has_boss_point_5()) addSaturated(m_nBoss_point5, info.boss_point_5());
  if (info.has_freeze_point()) addSaturated(m_nFreeze_point, info.freeze_point());
  if (info.has_mind_point()) addSaturated(m_nMind_point, info.mind_point());
}

// For callers that do not need to know which kind ran short.
bool IPublicData::isResEnough(const msg::resource_info& cost, int& balance) {
  int shortKind = RES_NONE;
  return isResEnough(cost, balance, shortKind);
}

// Holding 100 gold and 30 steel against a cost of 80 gold and 50 steel, gold leaves 20 and the
// check goes on; steel leaves -20, so the result is false with balance -20 and shortKind
// RES_STEEL. On success the balance is what remains of the last kind checked. A cost with none of
// the listed kinds returns true and leaves the balance as the caller passed it.
bool IPublicData::isResEnough(const msg::resource_info& cost, int& balance, int& shortKind) {
  // Fixed order: after a failure the balance is the shortfall of the first
  // missing kind, which the callers turn into a diamond price.
  struct Kind {
    bool present;
    int held;
    int cost;
    int type;
  };
  const Kind kinds[] = {
      {cost.has_diamond(), m_nDiamond, cost.diamond(), RES_DIAMOND},
      {cost.has_gold(), m_nGold, cost.gold(), RES_GOLD},
      {cost.has_oil(), m_nAtomic, cost.oil(), RES_OIL},
      {cost.has_steel(), m_nSteel, cost.steel(), RES_STEEL},
      {cost.has_army_point(), m_nArmy_point, cost.army_point(), RES_ARMY_POINT},
      {cost.has_boss_point(), m_nBoss_point, cost.boss_point(), RES_BOSS_POINT},
      {cost.has_skill_point(), m_nSkill_point, cost.skill_point(), RES_SKILL_POINT},
      {cost.has_freeze_point(), m_nFreeze_point, cost.freeze_point(), RES_FREEZE_POINT},
      {cost.has_mind_point(), m_nMind_point, cost.mind_point(), RES_MIND_POINT},
  };
  shortKind = RES_NONE;
  for (const Kind& kind : kinds) {
    if (!kind.present) continue;
    // In 64 bits: a hostile cost near the int limits must not overflow.
    const int64_t left = static_cast<int64_t>(kind.held) - kind.cost;
    // Narrowed back to int by clamping, so a huge shortfall stays negative instead of turning into
    // a surplus.
    balance = left < INT32_MIN ? INT32_MIN : left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
    if (left < 0) {
      shortKind = kind.type;
      return false;
    }
  }
  return true;
}

// Covers the stocks, stores, troop numbers and free workers, which dropSession() leaves alone;
// levels, points, identity and lists are cleared there and not here. Neither call replaces the
// other.
void IPublicData::resetData() {
  m_nGold = 0;
  m_nSteel = 0;
  m_nAtomic = 0;
  m_nDiamond = 0;
  m_nGoldStore = 0;
  m_nAtomicStore = 0;
  m_nSteelStore = 0;
  m_nMaxTroops = 0;
  m_nCurTroops = 0;
  m_nTrainingTroops = 0;
  m_nCurWorker = 0;
}

int IPublicData::getPvpGold() { return 0; }

// ---- saved times ---------------------------------------------------------------------

void IPublicData::saveTimeByType(TIME_TYPE type) {
  switch (type) {
    case TIME_ARENA_REPORT:
      // Reports up to this second count as seen from now on, so the flag for new ones is cleared
      // along with it. The copy in UserDefault keeps the mark across restarts.
      m_ArenaReportOfflineTime = nowSeconds();
      m_haveNewArenaReport = false;
      engine::UserDefault::getInstance()->setIntegerForKey("arena_reporttime",
                                                           m_ArenaReportOfflineTime);
      // Comes after the time and the flag are set, so a refresh that reads them finds the new
      // state.
      updateRedTipsByType(TIME_ARENA_REPORT);
      break;
    case TIME_OFFLINE:
      m_nOfflineTime = nowSeconds();
      engine::UserDefault::getInstance()->setIntegerForKey("offline_time", m_nOfflineTime);
      // Returns at once for this type; only the arena report time refreshes any layer.
      updateRedTipsByType(TIME_OFFLINE);
      break;
  }
}

void IPublicData::updateRedTipsByType(TIME_TYPE type) {
  // Each of the layers below may not exist at the moment, so each pointer is tested on its own and
  // a missing one does not stop the others.
  if (type != TIME_ARENA_REPORT) return;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->updateRedTips();
  if (JJCMainViewLayer* arena = JJCMainViewLayer::getJJCMainViewLayer()) arena->updateRedTips();
  if (BattleSelectLayer* menu = BattleSelectLayer::getBattleSelectLayer()) menu->updateRedTips();
}

// ---- message, mail and report lists ------------------------------------------------

void IPublicData::addMsg(const msg::msg_info& message) {
  switch (message.type()) {
    case CHAT_MSG_PUBLIC:
      // Trimming comes before the insertion, so the list does not pass its maximum. New messages
      // enter at the front, which makes the back the oldest.
      if (m_world_msg_common_list.size() >= kPublicMsgMax) m_world_msg_common_list.pop_back();
      m_world_msg_common_list.push_front(message);
      return;
    case CHAT_MSG_BUGLE:
      // Here the front is the oldest, so the trim takes the other end than for public messages.
      if (m_world_msg_bugle_list.size() >= kUnboundedListCap) m_world_msg_bugle_list.pop_front();
      m_world_msg_bugle_list.push_back(message);
      return;
    case CHAT_MSG_NOTICE:
      if (m_world_msg_notice_list.size() >= kUnboundedListCap) m_world_msg_notice_list.pop_front();
      m_world_msg_notice_list.push_back(message);
      return;
    default:
      break;
  }
  // A kind the legion list does not keep must not cost it a message.
  if (getInsertIndex(message.type()) < 0) return;
  if (m_legion_msg_list.size() >= kLegionMsgMax) m_legion_msg_list.pop_back();
  // The position is taken after the trim: the counts it is made of may have
  // changed, and it must stay within the list.
  const int index = getInsertIndex(message.type());
  // With two join applications and one support request held, a legion chat message goes to index
  // 3, behind them and ahead of earlier chat. If the trim had just removed that request, the index
  // would be 2; the earlier value could point past the end of the list.
  m_legion_msg_list.insert(m_legion_msg_list.begin() + index, message);
}

// Replaces a held message of the same id, or adds the message when there is none. Public, bugle
// and notice messages are replaced whole; a message in the legion list keeps its text and position
// and takes over only the two counters.
void IPublicData::updateMsg(const msg::msg_info& message) {
  const int kind = message.type();
  if (kind == CHAT_MSG_PUBLIC || kind == CHAT_MSG_BUGLE || kind == CHAT_MSG_NOTICE) {
    std::deque<msg::msg_info>& list = kind == CHAT_MSG_PUBLIC  ? m_world_msg_common_list
                                      : kind == CHAT_MSG_BUGLE ? m_world_msg_bugle_list
                                                               : m_world_msg_notice_list;
    bool matched = false;
    for (msg::msg_info& held : list) {
      // There is no early exit, so every held copy with this id is replaced.
      if (held.id() == message.id()) {
        held = message;
        matched = true;
      }
    }
    if (!matched) addMsg(message);
    return;
  }
  // A support request's progress is updated in place.
  for (msg::msg_info& held : m_legion_msg_list) {
    if (held.id() == message.id()) {
      held.set_num_cur(message.num_cur());
      held.set_num_max(message.num_max());
      return;
    }
  }
  // A kind that getInsertIndex() does not know is dropped inside addMsg(), so this adds nothing
  // for it.
  addMsg(message);
}

// Searches the chosen list, then the bugle list in either case. A later match overwrites an
// earlier one, so a bugle message wins over one with the same id in the first list. An unknown id
// gives an empty message, which the caller has to recognise.
msg::msg_info IPublicData::getMsgById(bool isPublic, int id) {
  msg::msg_info found;
  for (const msg::msg_info& held : isPublic ? m_world_msg_common_list : m_legion_msg_list) {
    if (held.id() == id) found = held;
  }
  for (const msg::msg_info& held : m_world_msg_bugle_list) {
    if (held.id() == id) found = held;
  }
  return found;
}

// Works on the bugle and notice lists only; any other kind leaves everything unchanged.
void IPublicData::delMsgInfoByType(int kind, int id) {
  std::deque<msg::msg_info>* list = kind == CHAT_MSG_BUGLE    ? &m_world_msg_bugle_list
                                    : kind == CHAT_MSG_NOTICE ? &m_world_msg_notice_list
                                                              : nullptr;
  if (list == nullptr) return;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->id() == id) {
      list->erase(it);
      // Leaves at once because erase() invalidates the iterator; only the first match goes.
      return;
    }
  }
}

// Gives the position in the legion list for a new message of this kind, or -1 for a kind the list
// does not take. The position is computed from the current contents, so it is valid only until the
// list changes.
int IPublicData::getInsertIndex(int kind) {
  switch (kind) {
    case CHAT_MSG_JOIN_APPLY:
    case CHAT_MSG_SUPPORT_UPDATE:
    case CHAT_MSG_INVITE:
      return 0;
    case CHAT_MSG_SUPPORT_REQUEST:
      // Behind the join applications, ahead of the support requests already held.
      return getLegionChatNumByType(CHAT_MSG_JOIN_APPLY);
    case CHAT_MSG_LEGION:
    case CHAT_MSG_JOIN_RESULT:
      // Two applications and three support requests give 5, so chat starts behind all of them and
      // the newest chat line comes first among its own.
      return getLegionChatNumByType(CHAT_MSG_JOIN_APPLY) +
             getLegionChatNumByType(CHAT_MSG_SUPPORT_REQUEST);
    default:
      return -1;
  }
}

// Counts afresh on each call, so there is no stored counter to keep in step with insertions, trims
// and clears.
int IPublicData::getLegionChatNumByType(int kind) {
  int count = 0;
  for (const msg::msg_info& held : m_legion_msg_list) {
    if (held.type() == kind) ++count;
  }
  return count;
}

void IPublicData::addMail(const msg::mail_info& mail) {
  // New mail enters at the front, so the entry lost at the cap is the one added longest ago.
  if (m_mail_list.size() >= kUnboundedListCap) m_mail_list.pop_back();
  m_mail_list.push_front(mail);
}

void IPublicData::delMail(int id) {
  for (auto it = m_mail_list.begin(); it != m_mail_list.end(); ++it) {
    if (it->id() == id) {
      m_mail_list.erase(it);
      return;
    }
  }
}

// Returns a copy, which stays valid when the mail is deleted later; an unknown id gives an empty
// mail.
msg::mail_info IPublicData::getMailInfoBy(int id) {
  msg::mail_info found;
  for (const msg::mail_info& held : m_mail_list) {
    if (held.id() == id) found = held;
  }
  return found;
}

void IPublicData::addReport(const msg::battle_report_info& report) {
  engine::log("%d", report.time());
  // Type 0 goes to the defend list and type 1 to the attack list. Any other type has been logged
  // by now but is not kept.
  std::deque<msg::battle_report_info>* list = report.type() == 0   ? &m_defend_report_list
                                              : report.type() == 1 ? &m_attacek_report_list
                                                                   : nullptr;
  if (list == nullptr) return;
  if (list->size() >= kReportMax) list->pop_back();
  list->push_front(report);
}

// The list argument uses the same 0 and 1 as the report type in addReport(). The copy returned
// outlives a later trim; an unknown list or id gives an empty report.
msg::battle_report_info IPublicData::getBattleReportInfo(int id, int list) {
  const std::deque<msg::battle_report_info>* reports = list == 0   ? &m_defend_report_list
                                                       : list == 1 ? &m_attacek_report_list
                                                                   : nullptr;
  if (reports != nullptr) {
    for (const msg::battle_report_info& held : *reports) {
      if (held.id() == id) return held;
    }
  }
  return msg::battle_report_info();
}

// Takes one defend report's id but clears the flag on every held defend report by the same
// attacker. If reports 4 and 9 both name uid 77, a call with 4 changes both.
void IPublicData::setBattleRevengeFlag(int id) {
  const msg::battle_report_info report = getBattleReportInfo(id, 0);
  const int attacker = report.info().atk_user().uid();
  // An unknown id gives an empty report without an attacker; going on would match held reports
  // that carry no uid either.
  if (attacker <= 0) return;
  for (msg::battle_report_info& held : m_defend_report_list) {
    if (held.type() == 0 && held.info().atk_user().uid() == attacker) held.set_revenge(0);
  }
}

void IPublicData::addArenaReport(const msg::arena_report& report) {
  if (m_arena_report_list.size() >= kArenaReportMax) m_arena_report_list.pop_back();
  // Strictly later than the mark: with 1000 saved, a report of time 1000 is old and one of 1001
  // raises the flag. The flag is only raised here; saveTimeByType() and dropSession() lower it.
  if (report.time() > m_ArenaReportOfflineTime && report.type() == 0) m_haveNewArenaReport = true;
  m_arena_report_list.push_front(report);
}

// ---- tasks, achievements and activities ----------------------------------------

namespace {

// Main tasks with a meaning of their own to the task bar.
constexpr int kGuideEndTaskId = 10045;  // while held, the main list stays first
constexpr int kLastMainTaskId = 40000;  // shown only when nothing else qualifies

template <typename Row>
bool finished(const Row& row) {
  // Progress may pass its target, so 12 of 10 is finished as well as 10 of 10.
  return row.cond_item_cur() >= row.cond_item_max();
}

using TaskList = google::protobuf::RepeatedPtrField<IPublicData::TaskRow>;

// The pointer leads into the kept reply, so callers can change the row in place, but must not hold
// it once the reply is cleared or replaced.
IPublicData::TaskRow* firstWithId(TaskList* tasks, int id) {
  for (IPublicData::TaskRow& row : *tasks) {
    if (row.id() == id) return &row;
  }
  return nullptr;
}

IPublicData::AchievementRow* firstAchievementWithId(int id) {
  for (IPublicData::AchievementRow& row :
       *IPublicData::m_task_achievement.mutable_achievement_list()) {
    if (row.id() == id) return &row;
  }
  return nullptr;
}

}  // namespace

// Picks one row in two passes over both lists, so a finished task in the second list still comes
// before an unfinished one in the first. Null means that neither pass found a row.
IPublicData::TaskRow* IPublicData::getCompleteTask() {
  TaskList* mainTasks = m_task_info_main.mutable_task_list();
  TaskList* dailyTasks = m_task_info_everyday.mutable_task_list();
  // Daily tasks lead only when the new-player phase is over and the guide's last task has left the
  // main list; until then the main list is searched first in both passes.
  const bool dailyFirst =
      CBaseLayer::m_bIsNewPlayerIsOver && firstWithId(mainTasks, kGuideEndTaskId) == nullptr;
  TaskList* order[2] = {mainTasks, dailyTasks};
  if (dailyFirst) std::swap(order[0], order[1]);

  // Reward pass: a reward waiting to be claimed.
  for (TaskList* tasks : order) {
    for (TaskRow& row : *tasks) {
      // For a main task being finished is enough; a daily task must also have status 1, so one
      // with another status is passed over.
      const bool qualifies =
          tasks == mainTasks ? finished(row) : finished(row) && row.status() == 1;
      if (qualifies) return &row;
    }
  }
  // Work pass: something to work on. The last main task only fills in when
  // nothing else is left.
  TaskRow* lastMainTask = nullptr;
  for (TaskList* tasks : order) {
    for (TaskRow& row : *tasks) {
      if (tasks == mainTasks) {
        // No test for finished is needed: a finished main task would have been returned by the
        // reward pass. So any main row other than the last task counts as work.
        if (row.id() != kLastMainTaskId) return &row;
        // Remembered instead of returned, so the daily list still gets its turn. With only task
        // 40000 unfinished in the main list and a daily task open at status 0, the daily one is
        // returned whichever list is first.
        if (lastMainTask == nullptr) lastMainTask = &row;
      } else if (!finished(row) && row.status() == 0) {
        return &row;
      }
    }
  }
  return lastMainTask;
}

// The strict look-up: null when nothing matches, and also for id 0 in the main list, which
// getTaskInfoBy() treats as a request for a finished task.
IPublicData::TaskRow* IPublicData::getTaskInfoById(int list, int id) {
  if (list == 1 && id != 0) return firstWithId(m_task_info_main.mutable_task_list(), id);
  if (list == 2) return firstWithId(m_task_info_everyday.mutable_task_list(), id);
  return nullptr;
}

// The forgiving look-up: as long as the list has rows, it returns one, so a caller must compare
// the id if it needs exactly the task it asked for.
IPublicData::TaskRow* IPublicData::getTaskInfoBy(int list, int id) {
  TaskList* tasks = list == 1   ? m_task_info_main.mutable_task_list()
                    : list == 2 ? m_task_info_everyday.mutable_task_list()
                                : nullptr;
  if (tasks == nullptr || tasks->empty()) return nullptr;
  for (TaskRow& row : *tasks) {
    // List 1 with id 0 asks for the first finished main task; otherwise the id decides.
    const bool matches = list == 1 && id == 0 ? finished(row) : row.id() == id;
    if (matches) return &row;
  }
  return &(*tasks)[0];
}

// Without a finished achievement the last row of the list stands in, so null means that the list
// is empty and a returned row is not proof of completion.
IPublicData::AchievementRow* IPublicData::getCompleteAchievementTask() {
  auto* achievements = m_task_achievement.mutable_achievement_list();
  for (AchievementRow& row : *achievements) {
    if (finished(row)) return &row;
  }
  return achievements->empty() ? nullptr : &(*achievements)[achievements->size() - 1];
}

IPublicData::AchievementRow* IPublicData::getAchievementTaskBy(int id) {
  return firstAchievementWithId(id);
}

// List 1 is the main tasks, 2 the daily tasks and 3 the achievements. Being finished is not
// enough: the status must be 1 too. An unknown list or id gives false.
bool IPublicData::checkCompleteTaskInfo(int list, int id) {
  if (list == 1 || list == 2) {
    TaskList* tasks =
        list == 1 ? m_task_info_main.mutable_task_list() : m_task_info_everyday.mutable_task_list();
    const TaskRow* row = firstWithId(tasks, id);
    return row != nullptr && finished(*row) && row->status() == 1;
  }
  if (list == 3) {
    const AchievementRow* row = firstAchievementWithId(id);
    return row != nullptr && finished(*row) && row->status() == 1;
  }
  return false;
}

// This overload looks at achievements alone and ignores the status, so it stays true for a
// finished row at status 2, where the call with list 3 gives false.
bool IPublicData::checkCompleteTaskInfo(int id) {
  const AchievementRow* row = firstAchievementWithId(id);
  return row != nullptr && finished(*row);
}

namespace {

template <typename Rows>
bool anyUnclaimed(const Rows& rows) {
  for (const auto& row : rows) {
    // Status 0 counts here as well as 1, which is wider than checkCompleteTaskInfo() with a list;
    // only status 2 takes a finished row out.
    if (finished(row) && row.status() != 2) return true;
  }
  return false;
}

}  // namespace

bool IPublicData::isHaveCompleteTaskInfo() {
  // Daily tasks and achievements are looked at only while the lists before them have nothing to
  // show.
  return isHaveCompleteDevelopTask() || isHaveCompleteReward() || isHaveCompleteAchievement();
}

bool IPublicData::isHaveCompleteDevelopTask() { return anyUnclaimed(m_task_info_main.task_list()); }

bool IPublicData::isHaveCompleteReward() { return anyUnclaimed(m_task_info_everyday.task_list()); }

bool IPublicData::isHaveCompleteAchievement() {
  return anyUnclaimed(m_task_achievement.achievement_list());
}

void IPublicData::updateActivityInfo(const msg::push_activity_change_send& push) {
  auto* activities = m_activityInfosReply.mutable_activity_infos_list();
  for (const auto& change : push.activity_change_list()) {
    for (msg::activity_info& activity : *activities) {
      // Rows are matched by id() here, while the functions that take an activityId compare
      // activity_id(); the two numbers are not interchangeable.
      if (activity.id() != change.id()) continue;
      activity.set_curr_num(change.curr_num());
      // Raised from 0 only: an activity going from 4 to 5 of 5 moves to status 1, while one
      // already at 2 is not reopened by a late push.
      if (activity.curr_num() >= activity.max_num() && activity.reward_status() == 0) {
        activity.set_reward_status(1);
      }
      // One row per change: the first match takes it. A change whose id is not in the kept reply
      // is dropped without adding a row.
      break;
    }
  }
}

bool IPublicData::checkCompleteActivityInfo() {
  for (const msg::activity_info& activity : m_activityInfosReply.activity_infos_list()) {
    if (activity.curr_num() >= activity.max_num() &&
        (activity.reward_status() == 0 || activity.reward_status() == 1)) {
      return true;
    }
  }
  return false;
}

// Narrower than checkCompleteActivityInfo(): the row must stand at status 1, so a reached target
// still at 0 is not reported for its parent.
bool IPublicData::checkCompleteActivityInfoByParent(int parentId) {
  for (const msg::activity_info& activity : m_activityInfosReply.activity_infos_list()) {
    if (activity.parent_id() == parentId && activity.curr_num() >= activity.max_num() &&
        activity.reward_status() == 1) {
      return true;
    }
  }
  return false;
}

// The same strict test on status 1 for a single activity. Rows that share an activity_id are all
// tried until one passes.
bool IPublicData::checkCompleteActivityInfoById(int activityId) {
  for (const msg::activity_info& activity : m_activityInfosReply.activity_infos_list()) {
    if (activity.activity_id() == activityId && activity.curr_num() >= activity.max_num() &&
        activity.reward_status() == 1) {
      return true;
    }
  }
  return false;
}

void IPublicData::setActivityCompletdStatus(int activityId) {
  for (msg::activity_info& activity : *m_activityInfosReply.mutable_activity_infos_list()) {
    if (activity.activity_id() == activityId) {
      // From status 2 on, the three checks above skip this row, and updateActivityInfo() changes
      // its count but not its status.
      activity.set_reward_status(2);
      return;
    }
  }
}

// ---- kept replies ----------------------------------------------------------------

msg::troop_info IPublicData::getTroopInfo(int id) {
  msg::troop_info found;
  for (const msg::troop_info& troop : m_produce_info.troops()) {
    // The last entry with the id wins; without one the troop returned is empty, with default
    // fields.
    if (troop.id() == id) found = troop;
  }
  return found;
}

void IPublicData::subTroopInfo(int id, int count) {
  // A negative count would add troops; release builds refuse it too.
  if (count < 0) {
    engine::log("IPublicData::subTroopInfo: refused count %d for troop %d", count, id);
    return;
  }
  for (msg::troop_info& troop : *m_produce_info.mutable_troops()) {
    if (troop.id() != id) continue;
    // Compares before subtracting, so the number cannot go below zero: 15 taken from 10 leaves 0,
    // and 4 taken from 10 leaves 6. Every entry with the id is reduced.
    troop.set_num(count < troop.num() ? troop.num() - count : 0);
  }
}

// ---- dropping the session ----------------------------------------------------------

void IPublicData::dropSession(bool clearRank) {
  // Read once, so both marks below get the same second. They change in memory only; unlike
  // saveTimeByType(), nothing goes to UserDefault here.
  const int now = nowSeconds();
  m_ArenaReportOfflineTime = now;
  m_nOfflineTime = now;
  // Level 0 also keeps setResource() from announcing the next account's first level as a level-up.
  m_nLv = 0;
  // The rank is left standing when the caller passes false.
  if (clearRank) m_nRank = 0;
  // Goes through the setter so that the copy other threads read is emptied together with the
  // static members.
  setSessionIdentity(0, std::string());

  // The leaving account's identity, progress, VIP, legion and arena state:
  // a login reply may leave the nickname and head out, and the next account's
  // player information may leave any of these out, so none may carry over.
  m_sWXID.clear();
  m_sNickName.clear();
  m_nHead = 0;
  m_nMapIndex = 0;
  m_nExp = 0;
  m_nMaxRank = 0;
  m_nWarScore = 0;
  m_nStamina = 0;
  m_nStamina_buy = 0;
  // Back to the value of its definition, which is -1 and not 0; the same holds for m_nChallenge_cd
  // below.
  m_nStamina_cd = -1;
  m_nSkill_point = 0;
  m_nArmy_point = 0;
  m_nBoss_point = 0;
  m_nBoss_point2 = 0;
  m_nBoss_point3 = 0;
  m_nBoss_point4 = 0;
  m_nBoss_point5 = 0;
  m_nFreeze_point = 0;
  m_nMind_point = 0;
  m_nVipLv = 0;
  m_nVip_lv_buff = 0;
  m_nVipExp = 0;
  m_nMaxWorker = 0;
  m_nLegion = 0;
  m_nlegionSupportTime = 0;
  m_legion_info.Clear();
  m_nJJCRank_cur = 0;
  m_nNum_cur = 0;
  m_nNum_max = 11;
  m_nBuy_num = 0;
  m_nBuy_cost = 0;
  m_jjcWin_num = 0;
  m_nChallenge_cd = -1;
  m_rank_reward.Clear();
  m_battle_info.Clear();
  m_nMission = 0;
  m_sweepTimes = 0;
  b_BeAttacked = false;
  m_haveAttack_Num = 0;
  m_CanBattle = false;

  // Lists and kept replies of the account that is leaving.
  m_accCards.Clear();
  m_world_msg_common_list.clear();
  m_world_msg_bugle_list.clear();
  m_world_msg_notice_list.clear();
  m_legion_msg_list.clear();
  m_mail_list.clear();
  m_legion_notice_list.clear();
  m_defend_report_list.clear();
  m_attacek_report_list.clear();
  m_arena_report_list.clear();
  // Belongs to the arena reports just removed; left set, it would announce reports that are no
  // longer held.
  m_haveNewArenaReport = false;
  // Row pointers obtained earlier from getCompleteTask() or the task look-ups must not be used
  // after this; the achievement pointers end two lines on.
  m_task_info_main.Clear();
  m_task_info_everyday.Clear();
  m_task_achievement.Clear();
  m_activityInfosReply.Clear();
  m_legion_member_info.Clear();
  m_legion_log_info.Clear();
  m_fortress_info.Clear();
  m_search_legion_info.Clear();
  m_arena_random_info.Clear();
  m_arena_rank_info.Clear();
  m_arena_battle_info.Clear();
  m_pve_list.Clear();
  m_rb_info_data.Clear();
  m_corps_info.Clear();
  m_produce_info.Clear();
  m_upgreade_info.Clear();
}
