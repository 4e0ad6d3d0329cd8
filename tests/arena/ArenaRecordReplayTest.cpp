// From the arena record list into a replay: the chosen report's replay in
// place of the list, the arena screen, the battle-mode menu and the home
// base; a choice outside the list opens nothing.

#include <gtest/gtest.h>

#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "session/ComService.h"
#include "session/NetLoadingLayer.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

namespace {

// With permissive frames the cache makes up missing pictures, so these cases need not load any
// sheets.
testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;
  return options;
}

// The reports in this file differ only by bid and result, which are the two fields the replay is
// checked against.
msg::arena_report report(int bid, int result) {
  msg::arena_report r;
  r.set_type(1);
  r.set_enemy_name("Rival");
  r.set_enemy_id(9);
  r.set_result(result);
  r.set_pos_prev(12);
  r.set_pos_after(10);
  r.mutable_replay()->set_time_cost(60);
  r.set_bid(bid);
  return r;
}

class ArenaRecordReplay : public ::testing::Test {
 protected:
  // The environment has to exist before a scene can run. The identity is set before the connection
  // starts, and the server must have seen the connection before any case opens a screen.
  ArenaRecordReplay() : env(resources()) {
    IPublicData::setSessionIdentity(7, "s");
    scene = env.runScene();
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    IPublicData::m_arena_report_list.clear();
    // Listed last added first: bid 302 stands at index 0.
    IPublicData::addArenaReport(report(301, 1));
    IPublicData::addArenaReport(report(302, 0));
  }
  // The report list and the battle type are static and outlive the fixture, so both are reset for
  // later cases.
  ~ArenaRecordReplay() override {
    IPublicData::m_arena_report_list.clear();
    IPublicData::m_nBattleType = 0;
  }
  // The arena screens and the home base as a replay finds them.
  JJCBattleRecordLayer* openTheArena() {
    CBaseLayer::create();
    // Commands 10 and 13 are marked as received by hand on the loading layer, if one is up,
    // instead of being served by the test server.
    for (int cmd : {10, 13})
      if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
    // The menu and the arena screen put themselves on the scene, so their pointers are not needed;
    // the lookups below find them. The record list does not and is added by the caller.
    BattleSelectLayer::create();
    JJCMainViewLayer::create();
    JJCBattleRecordLayer* list = JJCBattleRecordLayer::create();
    scene->addChild(list);
    frames.step();
    EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
    EXPECT_NE(BattleSelectLayer::getBattleSelectLayer(), nullptr);
    EXPECT_NE(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
    EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), list);
    return list;
  }
  // The cast also gives null when no node has the tag, so the same call answers both whether a
  // replay is open and which one it is.
  CArenaBattleReplayLayer* replay() const {
    return dynamic_cast<CArenaBattleReplayLayer*>(scene->getChildByTag(LAYER_TAG_ARENA_REPLAY));
  }

  // Members are built in this order and destroyed in reverse, so the environment comes first and
  // outlasts everything that works on top of it.
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
  testsupport::LogCapture log;
  engine::Scene* scene = nullptr;
};

TEST_F(ArenaRecordReplay, TheChosenReportReplacesTheArenaScreensAndTheBase) {
  JJCBattleRecordLayer* list = openTheArena();
  // -1 stands for no choice made yet.
  EXPECT_EQ(list->getSelectedIndex(), -1);
  // Index 1 is bid 301, the older report. Choosing it rather than index 0 shows that the selection
  // is used and not simply the front of the list.
  list->setSelectedIndex(1);
  EXPECT_EQ(list->getSelectedIndex(), 1);
  // Called directly, so the delay that a press on the button would bring plays no part here.
  list->updateGoBattle(0);
  CArenaBattleReplayLayer* shown = replay();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getParent(), scene);
  EXPECT_EQ(shown->getLocalZOrder(), 1001);
  EXPECT_EQ(shown->getReport().bid(), 301);
  EXPECT_EQ(shown->getReport().result(), 1);
  // The others go by their own actions, at the next frame.
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), list);
  // One frame is enough for all four screens to go, and the replay is the same object as before.
  frames.step();
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), nullptr);
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(replay(), shown);
  shown->removeFromParent();
}

TEST_F(ArenaRecordReplay, AChoiceOutsideTheListOpensNothing) {
  JJCBattleRecordLayer* list = openTheArena();
  // With two reports the valid choices are 0 and 1, so these are one below, the first past the end
  // and one far beyond it.
  for (int index : {-1, 2, 40}) {
    SCOPED_TRACE(index);
    // The log is emptied in each round, so the count of 1 below belongs to this index alone.
    log.clear();
    list->setSelectedIndex(index);
    list->updateGoBattle(0);
    frames.step();
    EXPECT_EQ(replay(), nullptr);
    EXPECT_EQ(log.count("JJCBattleRecordLayer: no arena report"), 1u);
    EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), list);
    EXPECT_NE(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
    EXPECT_NE(BattleSelectLayer::getBattleSelectLayer(), nullptr);
    EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  }
}

}  // namespace
