/*
 * Fights a scenario on the raid screen and plays the resulting record back to see whether the two
 * agree. A scenario becomes a start record plus a list of tiles; fight steps frames, drops the
 * wave by touch and parses the end command that the server received. replayFaults feeds that
 * record to a replay screen and measures it after each frame, while playbackFaults checks the
 * record's form without running anything. The battle info, the time scale, the unit manager and
 * the tile map are global, so battles and replays must run one after another.
 */
#include "support/LiveBattle.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CTileMap.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "session/NetLoadingLayer.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "support/StartRecordBuilder.h"
#include "support/TouchInjector.h"

namespace testsupport {

namespace {

// The cast cuts toward zero, so 3.9 lies on tile 3, and -0.5 gives 0 rather than -1.
int tileOf(float v) { return static_cast<int>(v); }

}  // namespace

LiveBattle::LiveBattle(engine::Scene* scene, FrameStepper& frames, TouchInjector& touch,
                       GameTestServer& server)
    : scene_(scene), frames_(frames), touch_(touch), server_(server) {}

// One id counter runs through buildings, turrets and walls in that order: two buildings, a turret
// and a wall get 5001 to 5004. Changing the order of the loops changes the ids that the end record
// is matched by.
msg::battle_start_info LiveBattle::startRecordOf(const HeadlessBattle::Scenario& scenario,
                                                 int defenderUid) {
  StartRecordBuilder b;
  b.defender(defenderUid);
  int id = 5001;
  for (const HeadlessBattle::Unit& u : scenario.buildings) {
    b.store(id++, 1, tileOf(u.tile.x), tileOf(u.tile.y), 40, 20, 0);
  }
  for (const HeadlessBattle::Unit& u : scenario.turrets) {
    b.building(id++, StartRecordBuilder::kTurret, 1, tileOf(u.tile.x), tileOf(u.tile.y));
  }
  for (const engine::Vec2& w : scenario.walls) b.wall(id++, tileOf(w.x), tileOf(w.y));
  // The start record holds just the number of troops; their tiles reach the battle as touches.
  if (!scenario.wave.empty()) {
    b.troop(StartRecordBuilder::kTank, 1, static_cast<int>(scenario.wave.size()));
  }
  return b.build();
}

// The wave's tiles are passed beside the start record because that record has no place for them.
msg::battle_end_info LiveBattle::fight(const HeadlessBattle::Scenario& scenario, int defenderUid) {
  std::vector<engine::Vec2> wave;
  for (const HeadlessBattle::Unit& u : scenario.wave) wave.push_back(u.tile);
  return fight(startRecordOf(scenario, defenderUid), wave, scenario.frameTime);
}

// Gives game seconds, not real ones: lengths 0.05 and 0.02 at speed 2 give 0.04. An empty list or
// a least length of zero or below falls back to 0.05, and a speed of zero or below counts as 1, so
// the frame limits divide by a positive number.
float LiveBattle::Frames::shortest() const {
  float least = std::numeric_limits<float>::infinity();
  for (float t : times) least = std::min(least, t);
  return (std::isfinite(least) && least > 0 ? least : 0.05f) * (speed > 0 ? speed : 1);
}

msg::battle_end_info LiveBattle::fight(const msg::battle_start_info& start,
                                       const std::vector<engine::Vec2>& wave, float frameTime,
                                       float speed, float deployWait) {
  Frames frames;
  frames.times = {frameTime};
  frames.speed = speed;
  Drops drops;
  drops.deployWait = deployWait;
  return fight(start, wave, frames, drops);
}

// Runs in a fixed order: clear the old screens, make the new one, wait for its map, run down the
// deployment, drop the wave, step to the end command, then wait for the server to have it. A
// failed step reports a test failure, and without a screen, a map or an end command the result is
// an empty record.
msg::battle_end_info LiveBattle::fight(const msg::battle_start_info& start,
                                       const std::vector<engine::Vec2>& wave,
                                       const Frames& frames, const Drops& drops) {
  start_ = start;
  // The globals are filled before the battle screen is created further down; keep them ahead of
  // it.
  IPublicData::m_battle_info = start_;
  IPublicData::m_nBattleType = BATTLE_PVP;
  // The server keeps the frames of earlier fights, so the end commands already there are counted
  // first. With two present, the wait below is over when a third arrives.
  const size_t endsBefore = [&] {
    size_t n = 0;
    for (const auto& f : server_.frames()) n += f.cmd == 42;
    return n;
  }();
  // A battle fought before leaves its settlement (which swallows touches and
  // holds its battle screen) and that screen with its map: both go first.
  if (WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer())
    settlement->removeFromParent();
  if (engine::Node* old = scene_->getChildByTag(CBattleLayer::kTag)) old->removeFromParent();
  CBattleLayer* battle = CBattleLayer::create();
  EXPECT_NE(battle, nullptr);
  if (battle == nullptr) return {};
  scene_->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
  const std::vector<float> times = frames.times.empty() ? std::vector<float>{0.05f} : frames.times;
  size_t turn = 0;
  // Takes the next length and wraps around: with two lengths, turns 0, 1, 2 use the first, the
  // second and the first again.
  auto frame = [&] { frames_.step(times[turn++ % times.size()]); };
  // The map may not exist right after the screen is added, so up to 30 frames are run for it to
  // appear.
  for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frame();
  CTileMap* map = CTileMap::getTileMap();
  EXPECT_NE(map, nullptr);
  if (map == nullptr) return {};
  // The speed is set after the last early return that precedes the battle, so a failed setup
  // leaves the time scale as it was.
  engine::Director::getInstance()->setTimeScale(frames.speed);
  const float shortest = frames.shortest();
  // An upper bound on frames for a whole deployment and battle with two seconds to spare, which
  // keeps a stuck battle from looping forever. Frames of 0.05 at speed 1 cost 20 turns for each
  // game second.
  const int limit =
      static_cast<int>((CBattleBaseLayer::kDeployTime + CBattleBaseLayer::kBattleTime + 2) /
                       shortest) + 1;
  // The countdown is stepped: it reads the deployment's game time.
  const float waitUntil = CBattleBaseLayer::kDeployTime - drops.deployWait + 1e-3f;
  // The timer counts down, so waiting means stepping until it has fallen to the bound. The added
  // 1e-3 absorbs float drift that would otherwise cost one more frame; with no deployWait the
  // bound lies just above kDeployTime and a timer at that value runs no frame.
  for (int i = 0; i < limit && !battle->isStarted() && battle->getTimer() > waitUntil; ++i) {
    frame();
  }
  for (size_t n = 0; n < wave.size(); ++n) {
    // Troop n uses after[n - 1], since the first troop starts the battle and has no entry. A troop
    // beyond the end of the list is dropped without a wait.
    if (n > 0 && n - 1 < drops.after.size()) {
      // Converts seconds since the start to the falling battle clock: in a battle of 180 seconds,
      // an entry of 12.5 means a clock of 167.5.
      const float at = CBattleBaseLayer::kBattleTime - drops.after[n - 1];
      for (int i = 0; i < limit && !battle->isEndSent() && battle->getTimer() > at + 1e-3f; ++i) {
        frame();
      }
      // Frames that step over the drop time, instead of landing on it, are reported here, because
      // the drop would then happen at another time than the test asked for.
      EXPECT_NEAR(battle->getTimer(), at, 1e-3f) << "drop " << n << " met its battle time";
    }
    const engine::Vec2& at = wave[n];
    // Fractions are cut off first, so the touch is aimed at a whole tile, the same one
    // startRecordOf would use for that position.
    const engine::Vec2 tile(static_cast<float>(tileOf(at.x)), static_cast<float>(tileOf(at.y)));
    touch_.tap(map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile)));
    // The start reply the wait overlay holds the touches for has come.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(41);
    // The rounds of frames count from the battle's start.
    if (n == 0) turn = 0;
    // Without drop times this frame separates one touch from the next. With them the wait loop
    // runs the frames, and an extra one here would push the clock past an exact drop time.
    if (drops.after.empty()) frame();
  }
  for (int i = 0; i < limit && !battle->isEndSent(); ++i) frame();
  // The scale is global, so it goes back to 1 before the server is polled and before the next
  // battle.
  engine::Director::getInstance()->setTimeScale(1);
  EXPECT_TRUE(battle->isEndSent());
  std::vector<GameTestServer::Frame> ends;
  // The command travels over the session and may come some time after the battle has sent it. The
  // list is rebuilt on each poll, so its last entry is the newest end command.
  EXPECT_TRUE(pumpUntil([&] {
    ends.clear();
    for (const auto& f : server_.frames())
      if (f.cmd == 42) ends.push_back(f);
    return ends.size() > endsBefore;
  }));
  // The end command armed the wait overlay; its reply is not awaited here.
  if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(42);
  battle->removeFromParent();
  if (ends.size() <= endsBefore) return {};
  msg::end_attack_enemy_send end;
  EXPECT_TRUE(end.ParseFromString(ends.back().body));
  return end.info();
}

// Writes the armed unit table, then replaces the unit config node, then adds a weapon table. The
// weapon attributes 1 and 2 in the first text refer to the Weapon ids in the second, so both must
// change together.
void LiveBattle::armTheKinds(EngineEnvironment& env, engine::Scene* scene) {
  env.writable().write(
      "config/entity.xml",
      "<EntityConfig path=\"5.0\">"
      "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
      "<Entity id=\"10001\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
      "<Entity id=\"10015\" type=\"102\" weapon=\"2\"><Tile value=\"0,0\"/></Entity>"
      "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
      "<Entity id=\"1001\" type=\"100\" weapon=\"1\" hit=\"0,10\"/>"
      "<Entity id=\"1002\" type=\"103\" weapon=\"1\"/>"
      "<Entity id=\"100171\" type=\"100\" weapon=\"1\" hit=\"0,10\"/>"
      "</EntityConfig>");
  // The file is written before the new config is created, and the old node leaves the scene before
  // the new one enters it.
  if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
  if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
  auto* weapons = new CWeaponConfig();
  weapons->loadText(
      "<WeaponConfig>"
      "<Weapon id=\"1\"><Status type=\"3\" sound=\"0\"/><Bullet type=\"0\" speed=\"400\"/>"
      "</Weapon><Weapon id=\"2\"><Bullet type=\"1\" speed=\"300\"/></Weapon>"
      "</WeaponConfig>",
      "weapon.xml");
  // disarmTheKinds finds the weapon table by this tag, so the two numbers must stay equal.
  weapons->setTag(2);
  scene->addChild(weapons);
  // Gives up the reference that came with new; from here the scene's child list keeps the table
  // alive.
  weapons->release();
}

// Undoes armTheKinds on the same scene: the builder's unit table replaces the armed one, and the
// weapon table goes by its tag.
void LiveBattle::disarmTheKinds(EngineEnvironment& env, engine::Scene* scene) {
  env.writable().write("config/entity.xml", StartRecordBuilder::unitTable());
  if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
  if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
  scene->removeChildByTag(2);
}

// Follows the same order as the unit table: file first, then the old node out, then the new node
// in.
void LiveBattle::armTheTurret(EngineEnvironment& env, engine::Scene* scene, int attack) {
  env.writable().write("config/t_dict_buildings.xml", StartRecordBuilder::buildingTable(attack));
  if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
  if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
}

// Gives 0 when there is no unit manager or no unit with a finite positive rate. The manager is
// asked with both values of the last flag.
float LiveBattle::longestFirePeriod() {
  float period = 0;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return period;
  std::vector<CEntity*> all;
  mgr->getAllUnit(-1, all, false);
  mgr->getAllUnit(-1, all, true);
  for (CEntity* e : all) {
    const float rate = e->getPropValue(CEntity::PROP_FIRE_RATE).asFloat();
    // An infinite rate would make the death tolerance infinite and let any late death pass.
    if (std::isfinite(rate)) period = std::max(period, rate);
  }
  return period;
}

// One flag sets two opposite switches. With sameFrames false, early deaths and loot are not
// compared, and late deaths get the tolerance.
std::vector<std::string> LiveBattle::replayFaults(const msg::battle_end_info& record,
                                                  float frameTime, float speed, bool sameFrames) {
  Replay how;
  how.frames.times = {frameTime};
  how.frames.speed = speed;
  how.sameBattle = sameFrames;
  how.lateBy = !sameFrames;
  return replayFaults(record, how);
}

// Works in three passes: it reads the expected placements and deaths from the record, steps the
// replay while noting when each first shows, and compares deaths, survivors, loot, percent and
// stars after the end. Faults are collected rather than stopping the run, so one call can return
// several.
std::vector<std::string> LiveBattle::replayFaults(const msg::battle_end_info& record,
                                                  const Replay& how) {
  std::vector<std::string> faults;
  const msg::replay_info& rec = record.replay();
  struct Placed {
    std::string who;
    float time = 0;
    int x = 0, y = 0;
    bool seen = false;
  };
  struct Death {
    std::string who;
    float time = 0;
    bool seen = false;
    float at = 0;      // the replay clock at the end of the frame of its death
    float before = 0;  // and at the end of the frame before
  };
  std::map<int, Placed> placed;  // entity id
  std::map<int, Death> deaths;   // entity id
  std::set<int> living;          // entity ids recorded without a death
  // Finds the first death step and stores its time in at; without one, at keeps its value and the
  // entity counts as living.
  auto deathOf = [](const google::protobuf::RepeatedPtrField<msg::entity_action>& steps,
                    float& at) {
    for (const msg::entity_action& a : steps) {
      if (a.type() == ACTION_DEAD) {
        at = a.time();
        return true;
      }
    }
    return false;
  };
  auto units = [&](const google::protobuf::RepeatedPtrField<msg::troop_send>& list,
                   const char* kind) {
    for (const msg::troop_send& t : list) {
      // A unit without steps has no placement to compare, so it enters none of the tables.
      if (t.action_list_size() == 0) continue;
      const std::string who = std::string(kind) + " " + std::to_string(t.entity_id());
      Placed p;
      p.who = who;
      // The first step is taken as the placement, giving both the due time and the tile.
      p.time = t.action_list(0).time();
      p.x = tileOf(t.action_list(0).posx());
      p.y = tileOf(t.action_list(0).posy());
      placed[t.entity_id()] = p;
      float at = 0;
      if (deathOf(t.action_list(), at)) {
        deaths[t.entity_id()] = {who, at, false};
      } else {
        living.insert(t.entity_id());
      }
    }
  };
  units(rec.troops(), "troop");
  units(rec.bosses(), "boss");
  units(rec.attack_support(), "support");
  for (const msg::build_send& b : rec.builds()) {
    float at = 0;
    if (deathOf(b.action_list(), at)) {
      deaths[b.build().id()] = {"building " + std::to_string(b.build().id()), at, false};
    } else {
      living.insert(b.build().id());
    }
  }
  // Every entry of the five queues with its due time, to count those waiting.
  std::vector<float> due;
  // These three lists and the two skill lists make up the five queues; a unit without steps is
  // left out here as well.
  for (const auto* list : {&rec.troops(), &rec.bosses(), &rec.attack_support()}) {
    for (const msg::troop_send& t : *list)
      if (t.action_list_size() > 0) due.push_back(t.action_list(0).time());
  }
  for (const msg::skill_send& sk : rec.skills()) due.push_back(sk.time());
  for (const msg::gskill_send& g : rec.gskills()) due.push_back(g.time());

  CBattleReplayLayer* replay = nullptr;
  if (how.legion) {
    msg::rb_attack_report_info report;
    report.set_id(1);
    report.set_type(1);
    *report.mutable_info() = record;
    // The legion replay puts itself on the running scene.
    replay = RBBattleReplayLayer::createLayer(report, record.replay());
  } else {
    msg::battle_report_info report;
    report.set_id(1);
    report.set_type(1);
    *report.mutable_info() = record;
    replay = CBattleReplayLayer::createLayer(report);
    if (replay != nullptr) scene_->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
  }
  if (replay == nullptr) return {"the replay screen was not made"};
  const std::vector<float> times =
      how.frames.times.empty() ? std::vector<float>{0.05f} : how.frames.times;
  size_t turn = 0;
  const float speed = how.frames.speed;
  engine::Director::getInstance()->setTimeScale(speed);
  // The screen's step: the measure is in steps.
  const float step = engine::Director::getInstance()->getFixedStep();
  if (step <= 0) faults.push_back("the replay runs on the frame time, not in steps");
  const float eps = 1e-3f;
  const float cost = static_cast<float>(rec.time_cost());
  const int limit = static_cast<int>((CBattleReplayLayer::kLeadIn +
                                      CBattleReplayLayer::kBattleTime + 2) /
                                     how.frames.shortest()) + 1;
  // The clock of the frame before since the start; none before it.
  float before = std::numeric_limits<float>::infinity();
  bool endChecked = false;
  for (int i = 0; i < limit && !replay->isEnded(); ++i) {
    frames_.step(times[turn++ % times.size()]);
    // Frames before the start are not measured, and before stays infinite through them, so the
    // first measured frame counts as having nothing run ahead of it.
    if (!replay->isStarted()) continue;
    const float clock = replay->getClock();
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    for (auto& [id, p] : placed) {
      if (p.seen) continue;
      CEntity* e = mgr->getEntityByID(id);
      if (e == nullptr) continue;
      // Marked at first sight, so time and tile are checked once. With a due time of 170 and a
      // step of 0.05, the clock must be at most 170.001 and the frame before above 169.951; a
      // frame before at 169.95 had already run the following step.
      p.seen = true;
      // Made where the battle's touch made it: after the first step whose
      // clock came to its time (this frame ran it, or an earlier one did)
      // and before the next one (which an earlier frame had not run), or in
      // the last frame.
      const bool next = clock <= p.time + eps && before > p.time - step + eps;
      const bool last = replay->isEnded() && clock <= p.time + eps && before > p.time;
      if (!next && !last) {
        faults.push_back(p.who + ": made at clock " + std::to_string(clock) + ", due at " +
                         std::to_string(p.time));
      }
      const engine::Vec2 tile = CTileMap::getTileMap()->convertMapToTileCoord(e->getPosition());
      if (tileOf(tile.x) != p.x || tileOf(tile.y) != p.y) {
        faults.push_back(p.who + ": made off its recorded tile");
      }
    }
    size_t waiting = 0;
    // The clock falls, so an entry still waits while its time is strictly below it: at clock 170,
    // entries due at 175, 170 and 160 leave one waiting.
    for (float t : due) waiting += t < clock ? 1 : 0;
    if (!replay->isEnded() && replay->queuedEntries() != waiting) {
      faults.push_back("clock " + std::to_string(clock) + ": " +
                       std::to_string(replay->queuedEntries()) + " entries queued, " +
                       std::to_string(waiting) + " not yet due");
    }
    for (auto& [id, d] : deaths) {
      if (d.seen) continue;
      CEntity* e = mgr->getEntityByID(id);
      if (e == nullptr || !e->isDead()) continue;
      // The death happened somewhere between the previous frame's clock and this one, so both ends
      // are kept for the comparison after the run.
      d.seen = true;
      d.at = clock;
      d.before = before;
    }
    if (replay->isEnded()) {
      endChecked = true;
      // time_cost is compared as a clock value. With 42, a frame from 42.03 to 41.98 may end the
      // replay; ending at 42.03 is too early, and a frame before at 41.99 means that it should
      // have ended there.
      const bool endDue = clock <= cost || clock <= 0;
      const bool dueBefore = before <= cost || before <= 0;
      if (!endDue || dueBefore) {
        faults.push_back("ended at clock " + std::to_string(clock) + ", time_cost " +
                         std::to_string(rec.time_cost()));
      }
    }
    // Must stay the last step of the loop, since the placement, death and end checks above read
    // the previous frame's clock.
    before = clock;
  }
  engine::Director::getInstance()->setTimeScale(1);
  if (!endChecked) faults.push_back("the replay did not end");
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  for (auto& [id, p] : placed) {
    if (!p.seen) faults.push_back(p.who + ": never made");
  }
  // The battle's kinds are all on the field by now.
  const float tolerance =
      how.lateBy ? HeadlessBattle::deathTolerance(longestFirePeriod(), how.frames.shortest()) : 0;
  for (auto& [id, d] : deaths) {
    // Never later than the frame of its recorded step (the forced death
    // bounds it), and when the replay fights the same battle never earlier.
    const bool late = d.before <= d.time - tolerance + eps;
    // For a death recorded at 100 without tolerance, a previous frame at 100 or below makes it
    // late, and a clock above 100.001 makes it early. A tolerance of 2 moves the late bound to
    // about 98.
    const bool early = how.sameBattle && d.at > d.time + eps;
    // A death that was not observed still has zero in both clocks, so seen keeps it out of this
    // message; the check below reports an entity that is not dead.
    if (d.seen && (late || early)) {
      faults.push_back(d.who + ": dead at clock " + std::to_string(d.at) + ", recorded at " +
                       std::to_string(d.time) + (early ? " (early)" : " (late)"));
    }
    CEntity* e = mgr->getEntityByID(id);
    if (e == nullptr || !e->isDead()) faults.push_back(d.who + ": recorded dead, alive at the end");
  }
  // The other direction: a recorded survivor must exist and still be alive when the replay is
  // over.
  for (int id : living) {
    CEntity* e = mgr->getEntityByID(id);
    if (e == nullptr) {
      faults.push_back("entity " + std::to_string(id) + ": recorded alive, never made");
    } else if (e->isDead()) {
      faults.push_back("entity " + std::to_string(id) + ": dead, recorded alive");
    }
  }
  if (how.sameBattle && !how.legion && (IPublicData::m_nGold != record.resource().gold() ||
                     IPublicData::m_nSteel != record.resource().steel())) {
    faults.push_back("loot " + std::to_string(IPublicData::m_nGold) + "/" +
                     std::to_string(IPublicData::m_nSteel) + " taken, " +
                     std::to_string(record.resource().gold()) + "/" +
                     std::to_string(record.resource().steel()) + " recorded");
  }
  if (replay->getPercentShown() != record.percent()) {
    faults.push_back("percent " + std::to_string(replay->getPercentShown()) + " shown, " +
                     std::to_string(record.percent()) + " recorded");
  }
  // Lit slots are recognised by their sprite name. More lit slots than recorded stars are
  // accepted, but the replay's own star count must match exactly.
  int lit = 0;
  for (engine::Sprite* slot : replay->getStarSlots()) lit += slot->getName() == "tytb_xx.png";
  if (lit < record.star() || replay->getStarsShown() != record.star()) {
    faults.push_back(std::to_string(lit) + " stars lit, " + std::to_string(replay->getStarsShown()) +
                     " replayed, " + std::to_string(record.star()) + " recorded");
  }
  // The settlement goes before the replay screen, in the same order as fight clears an earlier
  // battle.
  if (WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer())
    settlement->removeFromParent();
  replay->removeFromParent();
  return faults;
}

std::string LiveBattle::dump(const google::protobuf::Message& record) {
  std::string out;
  google::protobuf::TextFormat::PrintToString(record, &out);
  return out;
}

// Reads the two messages and touches no screen or global, so it can run before a replay is tried.
std::vector<std::string> LiveBattle::playbackFaults(const msg::battle_end_info& record,
                                                    const msg::battle_start_info& start,
                                                    int mapWidth, int mapHeight) {
  std::vector<std::string> faults;
  const msg::replay_info& replay = record.replay();
  std::set<int> ids;
  auto troops = [&](const google::protobuf::RepeatedPtrField<msg::troop_send>& list,
                    const char* kind) {
    for (const msg::troop_send& t : list) {
      const std::string who = std::string(kind) + " " + std::to_string(t.entity_id());
      // One id set serves troops, bosses and support, so a boss sharing a troop's id is a fault
      // too.
      if (!ids.insert(t.entity_id()).second) faults.push_back(who + ": entity id used twice");
      if (t.action_list_size() == 0 || t.action_list(0).type() != 0) {
        faults.push_back(who + ": does not start with its placement");
        // Without a placement there is no time or tile to judge, so the unit's other checks are
        // skipped.
        continue;
      }
      const msg::entity_action& first = t.action_list(0);
      // Exactly 180 passes, as that is the clock at which the first drop starts the battle.
      if (first.time() > 180) faults.push_back(who + ": placed after 180");
      // The upper edges are exclusive: with a width of 40, 39.9 is on the map and 40 is off it.
      if (first.posx() < 0 || first.posy() < 0 || first.posx() >= mapWidth ||
          first.posy() >= mapHeight) {
        faults.push_back(who + ": placed off the map");
      }
      int deaths = 0;
      // Starts at 1 because step 0 is the placement already checked.
      for (int i = 1; i < t.action_list_size(); ++i) {
        const int type = t.action_list(i).type();
        if (type == 0) faults.push_back(who + ": placed twice");
        if (type == 3) {
          ++deaths;
          // Two death steps in a row give two faults: the first is not the last step, and the
          // count reaches 2.
          if (i != t.action_list_size() - 1) faults.push_back(who + ": a step after its death");
        }
      }
      if (deaths > 1) faults.push_back(who + ": died twice");
    }
  };
  troops(replay.troops(), "troop");
  troops(replay.bosses(), "boss");
  troops(replay.attack_support(), "support");
  std::set<int> buildings;
  for (const msg::build_info& b : start.builds()) buildings.insert(b.id());
  for (const msg::build_send& b : replay.builds()) {
    const std::string who = "building " + std::to_string(b.build().id());
    if (buildings.count(b.build().id()) == 0) faults.push_back(who + ": not in the start record");
    int deaths = 0;
    // Starts at 0, unlike the troop loop, because a building's steps do not begin with a
    // placement.
    for (int i = 0; i < b.action_list_size(); ++i) {
      if (b.action_list(i).type() != 3) continue;
      ++deaths;
      if (i != b.action_list_size() - 1) faults.push_back(who + ": a step after its death");
    }
    if (deaths > 1) faults.push_back(who + ": died twice");
  }
  return faults;
}

}  // namespace testsupport
