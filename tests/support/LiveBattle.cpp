#include "support/LiveBattle.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <set>

#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CTileMap.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "session/NetLoadingLayer.h"
#include "support/FrameStepper.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "support/StartRecordBuilder.h"
#include "support/TouchInjector.h"

namespace testsupport {

namespace {

int tileOf(float v) { return static_cast<int>(v); }

}  // namespace

LiveBattle::LiveBattle(engine::Scene* scene, FrameStepper& frames, TouchInjector& touch,
                       GameTestServer& server)
    : scene_(scene), frames_(frames), touch_(touch), server_(server) {}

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
  if (!scenario.wave.empty()) {
    b.troop(StartRecordBuilder::kTank, 1, static_cast<int>(scenario.wave.size()));
  }
  return b.build();
}

msg::battle_end_info LiveBattle::fight(const HeadlessBattle::Scenario& scenario, int defenderUid) {
  start_ = startRecordOf(scenario, defenderUid);
  IPublicData::m_battle_info = start_;
  IPublicData::m_nBattleType = BATTLE_PVP;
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
  const float dt = scenario.frameTime;
  for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames_.step(dt);
  CTileMap* map = CTileMap::getTileMap();
  EXPECT_NE(map, nullptr);
  if (map == nullptr) return {};
  for (const HeadlessBattle::Unit& u : scenario.wave) {
    const engine::Vec2 tile(static_cast<float>(tileOf(u.tile.x)),
                            static_cast<float>(tileOf(u.tile.y)));
    touch_.tap(map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile)));
    // The start reply the wait overlay holds the touches for has come.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(41);
    frames_.step(dt);
  }
  const int limit =
      static_cast<int>((CBattleBaseLayer::kDeployTime + CBattleBaseLayer::kBattleTime + 2) / dt) +
      1;
  for (int i = 0; i < limit && !battle->isEndSent(); ++i) frames_.step(dt);
  EXPECT_TRUE(battle->isEndSent());
  std::vector<GameTestServer::Frame> ends;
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

std::string LiveBattle::dump(const msg::battle_end_info& record) {
  std::string out;
  google::protobuf::TextFormat::PrintToString(record, &out);
  return out;
}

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
      if (!ids.insert(t.entity_id()).second) faults.push_back(who + ": entity id used twice");
      if (t.action_list_size() == 0 || t.action_list(0).type() != 0) {
        faults.push_back(who + ": does not start with its placement");
        continue;
      }
      const msg::entity_action& first = t.action_list(0);
      if (first.time() > 180) faults.push_back(who + ": placed after 180");
      if (first.posx() < 0 || first.posy() < 0 || first.posx() >= mapWidth ||
          first.posy() >= mapHeight) {
        faults.push_back(who + ": placed off the map");
      }
      int deaths = 0;
      for (int i = 1; i < t.action_list_size(); ++i) {
        const int type = t.action_list(i).type();
        if (type == 0) faults.push_back(who + ": placed twice");
        if (type == 3) {
          ++deaths;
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
