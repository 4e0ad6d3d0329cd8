#pragma once
// Fixture of the building-unit tests: a base map with its unit manager, a
// small unit configuration and building table, a fake wall clock, a battle
// callback that records robbed resources, and a loopback game server behind
// the real session, so that the building's reports are seen as the server
// gets them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/EntityPropCallback.h"
#include "data/CBuildingData.h"
#include "data/ConfigTable.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"

namespace buildingkit {

using engine::Vec2;

// 10001 gold mine (2x2, footprint 100 x 60), 10002 steel yard, 10003 gold
// store (a building table row only), 10008 troop
// capacity, 10009 production (doors and floors), 30000 wall piece with its
// four joints, 1002 air unit.
inline const char* kEntities =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"10001\" type=\"0\" vec=\"100,60\" bloodbar=\"4,50\">"
    "<Tile value=\"0,0;1,0;0,1;1,1\"/>"
    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"mine.png\"/></Part></Entity>"
    "<Entity id=\"10002\" type=\"0\"><Tile value=\"0,0\"/>"
    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"yard.png\"/></Part></Entity>"
    "<Entity id=\"10008\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10009\" type=\"0\"><Tile value=\"0,0\"/>"
    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"works.png\"/></Part>"
    "<Part name=\"topdoor\" num=\"1\"><Status type=\"1\" path=\"td.png\"/>"
    "<Status type=\"8\" path=\"td_open.png\"/></Part>"
    "<Part name=\"bottomdoor\" num=\"1\"><Status type=\"1\" path=\"bd.png\"/>"
    "<Status type=\"8\" path=\"bd_open.png\"/></Part>"
    "<Part name=\"airfloor\" num=\"1\"><Status type=\"1\" path=\"af.png\"/></Part>"
    "<Part name=\"tankfloor\" num=\"1\"><Status type=\"1\" path=\"tf.png\"/></Part></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/>"
    "<Part name=\"body\" num=\"1\"><Status type=\"1\" path=\"wall.png\"/></Part>"
    "<Part name=\"left_up\" num=\"1\"><Status type=\"1\" path=\"lu.png\"/></Part>"
    "<Part name=\"right_up\" num=\"1\"><Status type=\"1\" path=\"ru.png\"/></Part>"
    "<Part name=\"left_down\" num=\"1\"><Status type=\"1\" path=\"ld.png\"/></Part>"
    "<Part name=\"right_down\" num=\"1\"><Status type=\"1\" path=\"rd.png\"/></Part></Entity>"
    "<Entity id=\"1002\" type=\"103\"/>"
    "</EntityConfig>";

// Records what the battle screen would hear.
class RobRecorder : public EntityPropCallback {
 public:
  void hpDelCallback(CEntity* /*entity*/, int kind, int amount) override {
    robbed.emplace_back(kind, amount);
  }
  void moveCallback(CEntity*, engine::Vec2&) override {}
  void fireCallback(CEntity*, CEntity*) override {}
  void deadCallback(CEntity*) override { ++deaths; }
  std::vector<std::pair<int, int>> robbed;
  int deaths = 0;
};

class BuildingTest : public battlekit::BattleTest {
 protected:
  static constexpr int64_t kStartWall = 1'000'000;

  BuildingTest() {
    // The session kit resets the identity: the player is logged in again.
    IPublicData::setSessionIdentity(kPlayer, "bs");
    engine::Clock::setWallSource([this] { return wallSeconds * 1'000'000; });
    // This fixture's own unit kinds replace the shared ones.
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", kEntities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    // clang-format off
    writeDump("t_dict_buildings.xml", {
        {{"Fid", "10001"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Mine"}, {"Fblood", "100"},
         {"Fdefense", "3"}, {"Fconsume_time", "30"}, {"Fbring_type", "1"},
         {"Fbring_resource", "3600"}, {"Fgold_max", "95"}},
        {{"Fid", "10001"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fname", "Mine"}, {"Fblood", "200"},
         {"Fconsume_time", "60"}, {"Fbring_type", "1"}, {"Fbring_resource", "7200"},
         {"Fgold_max", "190"}, {"Fconsume_gold", "500"}},
        {{"Fid", "10002"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fname", "Yard"}, {"Fblood", "100"},
         {"Fbring_type", "2"}, {"Fbring_resource", "3600"}, {"Fsteel_max", "50"}},
        {{"Fid", "10003"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fblood", "100"},
         {"Fgold_max", "1000"}},
        {{"Fid", "10003"}, {"Ftype", "2"}, {"Flevel", "2"}, {"Fblood", "100"},
         {"Fgold_max", "1500"}},
        {{"Fid", "10008"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fblood", "80"},
         {"Fsoldier_max", "20"}},
        {{"Fid", "10008"}, {"Ftype", "1"}, {"Flevel", "2"}, {"Fblood", "90"},
         {"Fsoldier_max", "35"}},
        {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fblood", "100"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "1"}, {"Fblood", "50"}, {"Fconsume_time", "5"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "2"}, {"Fblood", "60"}, {"Fconsume_time", "5"}},
        {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "3"}, {"Fblood", "70"}, {"Fconsume_time", "5"}},
    });
    // clang-format on
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    map = makeMap();
    mgr = makeMgr();
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
  }
  ~BuildingTest() override {
    engine::Clock::setWallSource(nullptr);
    IPublicData::m_nMaxTroops = 0;
    IPublicData::m_nGold = 0;
    IPublicData::m_nGoldStore = 0;
  }

  CBuildingUnit* building(int camp, int nameId, int lv, Vec2 tile, bool occupy = true) {
    CEntity* e =
        mgr->createBuildingUnit(camp, nameId, lv, map->convertTileToMapCoord(tile), 0, occupy);
    return dynamic_cast<CBuildingUnit*>(e);
  }

  // The requests of `cmd` the server got, once the session has sent all that
  // was queued before this call (a marker request proves it). The frames
  // stepped while waiting last no game time: how long the loopback takes on a
  // loaded machine must not fire a screen's timers between two checks.
  std::vector<testsupport::GameTestServer::Frame> sent(int cmd) {
    ComService::ShareComService()->SendCmd(kMarker, std::string());
    const size_t markers = markersSent++;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool arrived = false;
    for (;;) {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == kMarker;
      if ((arrived = seen > markers) || std::chrono::steady_clock::now() > deadline) break;
      engine::Director::getInstance()->mainLoop(0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(arrived) << "the marker request never reached the server";
    std::vector<testsupport::GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }

  static constexpr int kMarker = 64;
  int64_t wallSeconds = kStartWall;
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

}  // namespace buildingkit
