/*
 * Screens recorded battle entries before playback, reads the reply that carries a record and turns
 * unit entries into live units. The checks come first, so that entries with no steps, non-finite
 * numbers or tiles off the map never reach the queues; what is dropped or cannot be made is logged
 * under the owner's name.
 */
#include "battlescreens/ReplayTimeline.h"

#include "base/BaseRequests.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

namespace ReplayTimeline {

bool onMap(float x, float y) {
  // Tested before the map is asked, so isLicitTile never sees a NaN or an infinity.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  CTileMap* map = CTileMap::getTileMap();
  return map == nullptr || map->isLicitTile(engine::Vec2(x, y));
}

bool usable(const msg::troop_send& entry) {
  // Must come first: the code below and dueTime both read action_list(0), which needs at least one
  // step.
  if (entry.action_list_size() == 0) return false;
  const msg::entity_action& first = entry.action_list(0);
  return std::isfinite(first.time()) && onMap(first.posx(), first.posy());
}

bool usable(const msg::skill_send& entry) {
  return std::isfinite(entry.time()) && onMap(entry.posx(), entry.posy());
}

bool usable(const msg::gskill_send& entry) { return std::isfinite(entry.time()); }

void logLeftOut(const char* owner, const char* what, int bad, int cut) {
  if (bad > 0 || cut > 0) {
    engine::log("%s: %s: %d unusable, %d beyond %d left out", owner, what, bad, cut, kMaxEntries);
  }
}

void capGenerals(google::protobuf::RepeatedPtrField<msg::general_info>& list, const char* owner,
                 const char* what) {
  if (list.size() <= kMaxEntries) return;
  // Taken before the list shrinks: 10003 generals give a cut of 3, and entries 0 to 9999 stay.
  const int cut = list.size() - kMaxEntries;
  list.DeleteSubrange(kMaxEntries, cut);
  logLeftOut(owner, what, 0, cut);
}

Fetched readFetched(const void* data, int len, msg::get_battle_replay_reply& reply,
                    const char* parseLine) {
  if (!baserequests::parsedOrLog(59, reply, data, len, parseLine)) {
    return Fetched::kUnreadable;
  }
  // Looked at only once the message has parsed; any error number other than 0 means there is no
  // record to play.
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return Fetched::kFailed;
  }
  return Fetched::kRecord;
}

CEntity* createUnit(const msg::troop_send& entry, const engine::Vec2& point, const char* owner,
                    const char* what) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr || CTileMap::getTileMap() == nullptr) return nullptr;
  CUnitConfig* kinds = CUnitConfig::getUnitConfig();
  // Without a kind table this check is skipped, and createCombatUnit alone decides.
  if (kinds != nullptr && kinds->getUnitInfo(entry.id()) == nullptr) {
    engine::log("%s: %s %d of kind %d not made (unknown kind)", owner, what, entry.entity_id(),
                entry.id());
    return nullptr;
  }
  CEntity* unit =
      mgr->createCombatUnit(entry.uid(), entry.id(), entry.lv(), point, entry.entity_id());
  if (unit == nullptr) {
    engine::log("%s: %s %d of kind %d not made (unknown kind or id taken)", owner, what,
                entry.entity_id(), entry.id());
  }
  return unit;
}

}  // namespace ReplayTimeline
