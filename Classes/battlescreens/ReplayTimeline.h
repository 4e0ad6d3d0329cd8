#pragma once
// What every replay screen does the same way with a recorded battle
// (msg::replay_info): how it takes a record's lists in and when an entry
// of them is due.
//
// Intake: records come from the server. An entry whose time or tile is not
// a finite number, or whose tile is off the current map, is left out; a
// list keeps at most kMaxEntries (the generals' lists too); one log line
// names how many were left out. A unit that cannot be made (unknown kind,
// entity id taken) is skipped with one log line.
//
// Due rule: the replay clock counts down as the battle's did when it wrote
// the times, so an entry is due once its time is at or above the clock.
// Every due entry plays in record order, and a due entry never waits
// behind one that is not (a record need not be sorted).
//
// End rule: a replay ends once its clock is at or below the record's
// time_cost, and at 0 at the latest, where the battle's clock stopped.
//
// Main thread only.

#include <google/protobuf/repeated_field.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/Vec2.h"
#include "messages/msg.pb.h"

class CEntity;

namespace ReplayTimeline {

// Entries kept per list: as many as an entity keeps steps.
constexpr int kMaxEntries = 10000;

// A tile a record entry names: finite and on the current map (any finite
// tile while no map is shown).
bool onMap(float x, float y);
// A unit entry: its first step (the placement) has a finite time and a tile
// on the map.
bool usable(const msg::troop_send& entry);
bool usable(const msg::skill_send& entry);
bool usable(const msg::gskill_send& entry);

// The clock at which a replay of `record` ends: its time_cost, never below 0.
inline float endClock(const msg::replay_info& record) {
  return static_cast<float>(std::max(record.time_cost(), 0));
}

inline float dueTime(const msg::troop_send& t) { return t.action_list(0).time(); }
inline float dueTime(const msg::skill_send& s) { return s.time(); }
inline float dueTime(const msg::gskill_send& g) { return g.time(); }

// The intake's one line ("<owner>: <what>: <bad> unusable, <cut> beyond
// 10000 left out"), when anything was left out.
void logLeftOut(const char* owner, const char* what, int bad, int cut);

// Copies the usable entries of a record's list, at most kMaxEntries; one
// log line ("<owner>: <what>: ...") says how many were left out.
template <class Entry>
void take(const google::protobuf::RepeatedPtrField<Entry>& in, std::vector<Entry>& out,
          const char* owner, const char* what) {
  out.clear();
  int bad = 0, cut = 0;
  for (const Entry& e : in) {
    if (!usable(e)) {
      ++bad;
    } else if (static_cast<int>(out.size()) >= kMaxEntries) {
      ++cut;
    } else {
      out.push_back(e);
    }
  }
  logLeftOut(owner, what, bad, cut);
}

// Cuts a record's list of generals in place to at most kMaxEntries, with
// the intake's log line ("<owner>: <what>: 0 unusable, <n> beyond ...").
void capGenerals(google::protobuf::RepeatedPtrField<msg::general_info>& list, const char* owner,
                 const char* what);

// One list of a record in playback: the entries not yet played, in record
// order.
template <class Entry>
class Queue {
 public:
  void take(const google::protobuf::RepeatedPtrField<Entry>& in, const char* owner,
            const char* what) {
    ReplayTimeline::take(in, m_entries, owner, what);
    refreshLatest();
  }
  void clear() {
    m_entries.clear();
    refreshLatest();
  }
  // Plays every entry due at the clock, in record order, and keeps the
  // others in theirs; a frame with nothing due looks at no entry. Answers
  // how many played.
  template <class Play>
  int playDue(float clock, Play play) {
    if (m_latest < clock) return 0;
    size_t keep = 0;
    int played = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
      if (dueTime(m_entries[i]) >= clock) {
        play(m_entries[i]);
        ++played;
      } else {
        if (keep != i) m_entries[keep] = std::move(m_entries[i]);
        ++keep;
      }
    }
    m_entries.resize(keep);
    refreshLatest();
    return played;
  }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  void refreshLatest() {
    m_latest = -std::numeric_limits<float>::infinity();
    for (const Entry& e : m_entries) m_latest = std::max(m_latest, dueTime(e));
  }

  std::vector<Entry> m_entries;
  float m_latest = -std::numeric_limits<float>::infinity();  // latest due time held
};

// How a reply 59 (the record a replay asked for) reads.
enum class Fetched {
  kUnreadable,  // logged as `parseLine`; the replay keeps waiting
  kFailed,      // the server's error shown (ShareFunction::protocolError)
  kRecord,      // `reply.replay` is the record
};
Fetched readFetched(const void* data, int len, msg::get_battle_replay_reply& reply,
                    const char* parseLine);

// Makes the unit of a recorded entry on its placement tile under its
// recorded entity id; null (with one log line naming `owner` and `what`)
// when no unit manager or map is there, the kind is unknown or the id is
// taken. The caller hands it its steps.
CEntity* createUnit(const msg::troop_send& entry, const engine::Vec2& point, const char* owner,
                    const char* what);

}  // namespace ReplayTimeline
