/*
 * Steps the real arena screens frame by frame and compares what they do with what was recorded. A
 * fight ends in the command the server received; that command becomes a report, and the replay of
 * the report is checked when built, during its frames and at its end. Units, tile map and
 * settlement are reached through global accessors, so old screens are cleared before a new one is
 * made. Both screens' clocks count down, so a lower clock means a later moment.
 */
#include "support/LiveArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "battlescreens/BattleType.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "session/NetLoadingLayer.h"
#include "support/FrameStepper.h"
#include "support/GameTestServer.h"
#include "support/HeadlessBattle.h"
#include "support/LiveBattle.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

namespace testsupport {

namespace {

constexpr int kReplayCmd = 59;
constexpr int kEndCmd = 83;

// Drops the fraction, so 12.0 and 12.9 are both tile 12.
int tileOf(float v) { return static_cast<int>(v); }

// The server keeps the frames of earlier runs, so callers take a count before and compare it with
// the count after. Without a server the count is 0.
size_t framesOf(const GameTestServer* server, int cmd) {
  size_t n = 0;
  if (server == nullptr) return n;
  for (const auto& f : server->frames()) n += f.cmd == cmd;
  return n;
}

// Tells the wait overlay that `cmd` was answered, so that it does not stay armed for the next
// screen; without an overlay nothing happens.
void liftWait(int cmd) {
  if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
}

// A settlement left by a battle or replay before holds its screen and takes
// every touch: it goes first, then the screens under the arena tags.
void clearArenaScreens(engine::Scene* scene) {
  if (WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer())
    settlement->removeFromParent();
  for (int tag : {LAYER_TAG_ARENA_BATTLE, LAYER_TAG_ARENA_REPLAY, LAYER_TAG_TRANSITION}) {
    while (engine::Node* old = scene->getChildByTag(tag)) old->removeFromParent();
  }
}

std::string who(const char* kind, const msg::troop_send& t) {
  return std::string(kind) + " " + std::to_string(t.entity_id()) + " (" + std::to_string(t.id()) +
         " of " + std::to_string(t.uid()) + ")";
}

}  // namespace

LiveArena::LiveArena(engine::Scene* scene, FrameStepper& frames, GameTestServer* server)
    : scene_(scene), frames_(frames), server_(server) {}

LiveArena::Outcome LiveArena::fight(const Challenge& c) {
  Outcome out;
  EXPECT_NE(server_, nullptr) << "a fight needs the loopback server";
  if (server_ == nullptr) return out;
  clearArenaScreens(scene_);
  // The stored reply, battle type, entity ids and random seed are global state, so they are set
  // before the screen is created.
  IPublicData::m_arena_battle_info = c.start;
  IPublicData::m_nBattleType = BATTLE_ARENA;
  CEntity::clearEntityID();
  CBattleRandom::seed(c.seed);
  const size_t endsBefore = framesOf(server_, kEndCmd);
  auto troops = c.troops;
  auto bosses = c.bosses;
  CArenaBattleLayer* battle = CArenaBattleLayer::createWithTroop(troops, bosses);
  EXPECT_NE(battle, nullptr);
  if (battle == nullptr) return out;
  scene_->addChild(battle, battle->getLocalZOrder(), LAYER_TAG_ARENA_BATTLE);
  const float dt = c.frameTime;
  // Battle time, 0.1 s to build, the 1 s end step and 2 s to spare. At 0.05 s a frame, the 3.1 s
  // on top of the battle come to about 62 frames.
  const int limit =
      static_cast<int>((CArenaBattleLayer::kBattleTime + 0.1f + 1.0f + 2.0f) / dt) + 1;
  bool background = false;
  std::set<int> deadAtEnd;
  bool ended = false;
  auto dead = [] {
    std::set<int> ids;
    std::vector<CEntity*> all;
    if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->getAllUnit(-1, all, true);
    for (CEntity* e : all) ids.insert(e->getEntityID());
    return ids;
  };
  for (int i = 0; i < limit && !battle->isEndSent(); ++i) {
    frames_.step(dt);
    // The first frame found out of battle sets the baseline of the dead. Later frames report an id
    // only when the insert is new: with a baseline of 3 and 5, a later 3, 5 and 8 reports 8, once.
    if (!ended && !battle->isInBattle()) {
      ended = true;
      deadAtEnd = dead();
    }
    if (ended) {
      for (int id : dead()) {
        if (deadAtEnd.insert(id).second) out.diedAfterEnd.push_back(id);
      }
    }
    // The clock falls, so the first frame at or below the mark triggers this, provided the tile
    // map exists. Whether the battle is still on is read before the callback runs, as the callback
    // may change it.
    if (!background && c.backgroundAt >= 0 && c.toBackground &&
        CTileMap::getTileMap() != nullptr && battle->getClock() <= c.backgroundAt) {
      background = true;
      out.backgrounded = battle->isInBattle();
      c.toBackground();
    }
  }
  EXPECT_TRUE(battle->isEndSent());
  // Read while the battle is still on the scene; clearArenaScreens() below removes it.
  out.silenced[0] = battle->getSilencedAir()[0];
  out.silenced[1] = battle->getSilencedAir()[1];
  std::vector<GameTestServer::Frame> ends;
  // The command reaches the server some time after it is sent, so this waits for one more than
  // before the fight. The list is rebuilt on each try because each try scans all the frames.
  EXPECT_TRUE(pumpUntil([&] {
    ends.clear();
    for (const auto& f : server_->frames())
      if (f.cmd == kEndCmd) ends.push_back(f);
    return ends.size() > endsBefore;
  }));
  // The end command armed the wait overlay; its reply is not awaited here.
  liftWait(kEndCmd);
  clearArenaScreens(scene_);
  // With no new command, the last one in the list would belong to an earlier fight, so `end` stays
  // empty.
  if (ends.size() <= endsBefore) return out;
  EXPECT_TRUE(out.end.ParseFromString(ends.back().body));
  return out;
}

msg::arena_report LiveArena::reportOf(const msg::end_arena_attack_send& end, int bid) {
  msg::arena_report report;
  // The same type that replayFaults() expects in request 59.
  report.set_type(1);
  report.set_enemy_name("");
  report.set_enemy_id(end.enemy_id());
  report.set_result(end.result());
  report.set_pos_prev(0);
  report.set_pos_after(0);
  *report.mutable_replay() = end.replay();
  report.set_bid(bid);
  return report;
}

// Turns the record into a table of expected units, plays the report and adds a line for each
// mismatch instead of stopping at the first. A screen that cannot be created is the exception: it
// returns at once with that single line.
std::vector<std::string> LiveArena::replayFaults(const msg::arena_report& report,
                                                 const msg::replay_info& record,
                                                 float frameTime) {
  std::vector<std::string> faults;
  struct Unit {
    std::string who;
    int kind = 0, side = 0, x = 0, y = 0;
    // `dies` and `deathTime` come from the record, `seenDead` and `deadAt` from watching the
    // replay.
    bool dies = false;
    float deathTime = 0;
    bool seenDead = false;
    float deadAt = 0;  // the replay clock of its death
  };
  std::map<int, Unit> units;  // by entity id
  auto take = [&](const google::protobuf::RepeatedPtrField<msg::troop_send>& list,
                  const char* kind) {
    for (const msg::troop_send& t : list) {
      // The first action is taken as the placement, so without one there is no tile to compare.
      // The unit is left out of the table, and if the replay makes it anyway it is also reported
      // as not recorded.
      if (t.action_list_size() == 0) {
        faults.push_back(who(kind, t) + ": recorded without its placement");
        continue;
      }
      Unit u;
      u.who = who(kind, t);
      u.kind = t.id();
      u.side = t.uid();
      u.x = tileOf(t.action_list(0).posx());
      u.y = tileOf(t.action_list(0).posy());
      for (const msg::entity_action& a : t.action_list()) {
        if (a.type() != ACTION_DEAD) continue;
        u.dies = true;
        u.deathTime = a.time();
        // The first death action counts; later ones are ignored.
        break;
      }
      // emplace keeps the first unit under an id, so the second is reported and not checked
      // further.
      if (!units.emplace(t.entity_id(), u).second) {
        faults.push_back(u.who + ": entity id recorded twice");
      }
    }
  };
  take(record.troops(), "troop");
  take(record.bosses(), "boss");

  const bool fetches = report.replay().time_cost() < 1;
  // Counted before the screen is created, so a request sent during creation is included.
  const size_t fetchesBefore = framesOf(server_, kReplayCmd);
  clearArenaScreens(scene_);
  CArenaBattleReplayLayer* replay = CArenaBattleReplayLayer::createWithTroop(report);
  if (replay == nullptr) return {"the replay screen was not made"};
  scene_->addChild(replay, replay->getLocalZOrder(), LAYER_TAG_ARENA_REPLAY);

  // Every entity of the replay's unit manager, by side (living ones only
  // when `living`).
  auto standing = [](bool living) {
    std::map<int, std::set<int>> out;  // side -> entity ids
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    if (mgr == nullptr) return out;
    std::vector<CEntity*> all;
    mgr->getAllUnit(-1, all, false);
    // The full set takes two calls, living and then dead, and relies on the second adding to
    // `all`.
    if (!living) mgr->getAllUnit(-1, all, true);
    for (CEntity* e : all) out[e->getSrcCamp()].insert(e->getEntityID());
    return out;
  };
  auto offTile = [&](const char* when) {
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    CTileMap* map = CTileMap::getTileMap();
    if (mgr == nullptr || map == nullptr) return;
    for (const auto& [id, u] : units) {
      CEntity* e = mgr->getEntityByID(id);
      // Skipped here because the check after the build reports missing units.
      if (e == nullptr) continue;
      const engine::Vec2 tile = map->convertMapToTileCoord(e->getPosition());
      if (tileOf(tile.x) != u.x || tileOf(tile.y) != u.y) {
        faults.push_back(u.who + ": off its recorded tile " + when);
      }
    }
  };

  // Built 0.1 s after it was made, or once reply 59 has brought the record.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The limit is in real time because a fetched record depends on the server. The short sleep
  // gives the reply time to arrive between frames.
  while (!replay->isBuilt() && !replay->isEnded() && std::chrono::steady_clock::now() < giveUp) {
    frames_.step(frameTime);
    if (fetches) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!replay->isBuilt()) {
    faults.push_back("the replay was not built");
  } else {
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    // Starts with every entity on the field and loses each recorded one: 1, 2 and 3 made against 1
    // and 2 recorded leaves 3 as the stray.
    std::set<int> made;
    for (const auto& [side, ids] : standing(false)) made.insert(ids.begin(), ids.end());
    for (const auto& [id, u] : units) {
      CEntity* e = mgr != nullptr ? mgr->getEntityByID(id) : nullptr;
      if (e == nullptr) {
        faults.push_back(u.who + ": not made");
        continue;
      }
      made.erase(id);
      if (e->getNameID() != u.kind || e->getSrcCamp() != u.side) {
        faults.push_back(u.who + ": made as " + std::to_string(e->getNameID()) + " of " +
                         std::to_string(e->getSrcCamp()));
      }
    }
    for (int id : made) faults.push_back("entity " + std::to_string(id) + ": made, not recorded");
    offTile("when built");
  }
  if (server_ != nullptr) {
    const size_t asked = framesOf(server_, kReplayCmd) - fetchesBefore;
    if (asked != (fetches ? 1u : 0u)) {
      faults.push_back(std::to_string(asked) + " requests 59, time_cost " +
                       std::to_string(report.replay().time_cost()));
    }
    if (fetches) {
      size_t seen = 0;
      for (const auto& f : server_->frames()) {
        // Skips requests from before this replay: with two earlier ones, `seen` is 0 and 1 for
        // those, and the third is parsed.
        if (f.cmd != kReplayCmd || seen++ < fetchesBefore) continue;
        msg::get_battle_replay_send sent;
        if (!sent.ParseFromString(f.body) || sent.type() != 1 || sent.nid() != report.bid()) {
          faults.push_back("59 asked for type " + std::to_string(sent.type()) + " nID " +
                           std::to_string(sent.nid()) + ", bid " + std::to_string(report.bid()));
        }
      }
    }
  }
  // The request armed the wait overlay; its reply has come.
  if (fetches) liftWait(kReplayCmd);

  // The battle's clock stops at 0: so does every replay, whatever the record says.
  const float cost = static_cast<float>(std::max(record.time_cost(), 0));
  const int limit =
      static_cast<int>((CArenaBattleReplayLayer::kBattleTime + 2) / frameTime) + 1;
  // The clock of the previous frame. A mark is crossed in the frame where `clock` is at or below
  // it and `before` still above: for 119, going from 119.03 to 118.98 passes, while 119.03 is too
  // early and a step from 118.98 is too late.
  float before = replay->getClock();
  bool endChecked = false;
  bool released = false;
  for (int i = 0; i < limit && replay->isBuilt() && !replay->isEnded(); ++i) {
    frames_.step(frameTime);
    const float clock = replay->getClock();
    if (!released && replay->isStarted()) {
      released = true;
      if (!(clock <= CArenaBattleReplayLayer::kReleaseTime &&
            before > CArenaBattleReplayLayer::kReleaseTime)) {
        faults.push_back("released at clock " + std::to_string(clock));
      }
    }
    if (!released) {
      if (clock <= CArenaBattleReplayLayer::kReleaseTime && !replay->isEnded()) {
        faults.push_back("not released at clock " + std::to_string(clock));
        // Set although nothing was released, so the late release is reported once and the tile
        // checks stop after this frame.
        released = true;
      }
      offTile("before the release");
    }
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    for (auto& [id, u] : units) {
      // The first frame that shows a unit dead fixes its time; later frames leave it alone.
      if (u.seenDead || mgr == nullptr) continue;
      CEntity* e = mgr->getEntityByID(id);
      if (e == nullptr || !e->isDead()) continue;
      u.seenDead = true;
      u.deadAt = clock;
    }
    if (replay->isEnded()) {
      endChecked = true;
      // With a time_cost of 40, ending on the step from 40.02 to 39.97 passes; ending at 40.02 is
      // a fault.
      if (!(clock <= cost && before > cost)) {
        faults.push_back("ended at clock " + std::to_string(clock) + ", time_cost " +
                         std::to_string(record.time_cost()));
      }
    }
    before = clock;
  }
  // A replay that was never built also lands here, as the loop above does not run for it.
  if (!endChecked) faults.push_back("the replay did not end by its clock");

  // The battle's kinds are all on the field by now.
  const float tolerance = HeadlessBattle::deathTolerance(LiveBattle::longestFirePeriod(), frameTime);
  std::map<int, std::set<int>> survivors;  // side -> entity ids, as recorded
  for (const auto& [id, u] : units) {
    if (!u.dies) {
      // This check is one-sided: for a death recorded at 80 with a tolerance of 2, a clock of 78.5
      // passes, 77.5 is a fault, and one above 80 is not reported. A recorded death that was never
      // seen is left to the comparison of survivors.
      survivors[u.side].insert(id);
    } else if (u.seenDead && u.deadAt < u.deathTime - tolerance) {
      faults.push_back(u.who + ": dead at clock " + std::to_string(u.deadAt) + ", recorded at " +
                       std::to_string(u.deathTime));
    }
  }
  if (endChecked) {
    std::map<int, std::set<int>> alive = standing(true);
    // Sides from both maps, so that a side wiped out in the replay or in the record is compared
    // too; indexing a map with a missing side gives an empty set.
    std::set<int> sides;
    for (const auto& [side, ids] : alive) sides.insert(side);
    for (const auto& [side, ids] : survivors) sides.insert(side);
    for (int side : sides) {
      for (int id : alive[side]) {
        if (survivors[side].count(id) == 0)
          faults.push_back("entity " + std::to_string(id) + " of " + std::to_string(side) +
                           ": alive at the end, recorded dead");
      }
      for (int id : survivors[side]) {
        if (alive[side].count(id) != 0) continue;
        CUnitMgr* mgr = CUnitMgr::getUnitMgr();
        // Looked up again to tell a unit that is gone from one that is present but dead.
        CEntity* e = mgr != nullptr ? mgr->getEntityByID(id) : nullptr;
        faults.push_back("entity " + std::to_string(id) + " of " + std::to_string(side) +
                         ": recorded alive, " +
                         (e == nullptr ? std::string("gone")
                                       : "dead with " + std::to_string(e->getCurrentHp()) +
                                             " HP") +
                         " at the end");
      }
    }
  }
  const int stars = report.result() != 0 ? 3 : 0;
  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  // A missing settlement is a fault only after a proper end, but one that is present has its stars
  // checked either way.
  if (endChecked && settlement == nullptr) {
    faults.push_back("no settlement at the end");
  } else if (settlement != nullptr && settlement->getRecord().star() != stars) {
    faults.push_back("the settlement shows " + std::to_string(settlement->getRecord().star()) +
                     " stars, result " + std::to_string(report.result()));
  }
  // Comes last because the settlement and the units were read from these screens.
  clearArenaScreens(scene_);
  return faults;
}

}  // namespace testsupport
