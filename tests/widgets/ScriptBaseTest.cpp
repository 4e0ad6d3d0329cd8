// The script functions on a home base with the sample map: what each call
// does to the units, the screens, the guide and the requests that reach the
// test game server, and what the base functions do without a base.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "ScriptKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlescreens/WinSettlementLayer.h"
#include "buildings/ShopUILayer.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "data/CPveInfo.h"
#include "data/UIConfig.h"
#include "progression/CResTransitionLayer.h"
#include "progression/CTaskLayer.h"
#include "support/StartRecordBuilder.h"
#include "boss/BossInfoLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "widgets/ShareFunction.h"
#include "campaign/WipeOutLayer.h"
#include "data/CCorpsData.h"
#include "progression/CMedalLayer.h"
#include "widgets/CTipsLayer.h"
#include "engine/ui/Button.h"
#include "data/CBuildingData.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CAnimationConfig.h"
#include "data/CUnitConfig.h"
#include "data/Resolution.h"
#include "engine/scene/Layer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "session/CCommonHandleMsg.h"
#include "session/ComService.h"
#include "session/NetLoadingLayer.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/GuideLayer.h"

namespace {

using engine::Vec2;
using testsupport::GameTestServer;
using testsupport::StartRecordBuilder;

// Runs Lua chunks against a home base with a map, a unit manager and a test server, then compares
// what the scene, the static game state and the server's received requests show. SetUp connects
// and sets the identity first, then puts the config tables, the base and the map in place, and
// loads the script last. A chunk started with run() leaves its results in Lua globals, which
// number(), text() and point() read back. Part of the state is static and outlives a test, so
// TearDown clears it.
constexpr int kUid = 77;
// A camp is the uid of the player who owns the unit. kUid is the session's own player, and units
// of kOther show that a call leaves other camps alone.
constexpr int kOther = 88;

// The few kinds the tests place: 1001 is the combat unit, 10000 the headquarters, 10009 a plain
// building and 30000 a wall piece. SetUp writes this text to config/entity.xml before the unit
// table is created.
const char kEntities[] =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\"/>"
    "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"10009\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

// Adds no behaviour to the base. It exists for addTo(), which ends the waiting that the base's
// creation starts.
class BaseForScripts : public CBaseLayer {
 public:
  // The caller does not add the result to the scene: creating the base already puts it there,
  // where it is later found under tag 1000.
  static BaseForScripts* addTo() {
    auto* base = engine::createNode<BaseForScripts>();
    // Its first request armed the wait overlay; nothing answers it here.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) {
      // Reports commands 10 and 13 as received, so that the overlay stops waiting for replies the
      // test server never sends.
      wait->setCmdRecv(10);
      wait->setCmdRecv(13);
    }
    return base;
  }
};

class ScriptBaseTest : public scriptkit::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    // Waits until the server has accepted the connection, so that later requests have somewhere to
    // arrive.
    ASSERT_TRUE(server.waitForConnections(1));
    // Comes before the base, whose creation already sends a request. Scripts get this uid from
    // getUserID(), and the task requests carry the session text.
    IPublicData::setSessionIdentity(kUid, "script-session");
    env.writable().write("config/entity.xml", kEntities);
    CUnitConfig* units = CUnitConfig::create();
    ASSERT_NE(units, nullptr);
    scene->addChild(units);
    CAnimationConfig* animations = CAnimationConfig::create();
    ASSERT_NE(animations, nullptr);
    scene->addChild(animations);
    base = BaseForScripts::addTo();
    ASSERT_NE(base, nullptr);
    // A global that is set before the map is created and put back to 0 in TearDown.
    RESOLUTION = 1;
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    ASSERT_NE(map, nullptr);
    base->addChild(map);
    mgr = CUnitMgr::getUnitMgr();
    ASSERT_NE(mgr, nullptr);
    load("base.lua", "");
  }
  // Statics are cleared by hand because they outlive the scene. An entity id, a stage list or a
  // battle type left over from one test would otherwise change the next.
  void TearDown() override {
    RESOLUTION = 0;
    CEntity::clearEntityID();
    IPublicData::m_pve_list.Clear();
    IPublicData::m_arena_random_info.Clear();
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_battle_info.Clear();
    IPublicData::m_nBattleType = 0;
    ScriptTest::TearDown();
  }
  // Tests think in tiles while the unit manager takes map points, so each placement goes through
  // this conversion.
  Vec2 at(float x, float y) { return map->convertTileToMapCoord(Vec2(x, y)); }
  // Creates a building directly through the manager, past the script functions, as the starting
  // state of a test. Its total hit points are set to 100 here because the entity table above names
  // none.
  CEntity* building(int camp, int kind, int lv, Vec2 tile) {
    CEntity* e = mgr->createBuildingUnit(camp, kind, lv, at(tile.x, tile.y), 0, true);
    EXPECT_NE(e, nullptr);
    e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(100));
    return e;
  }
  // The combat counterpart of building(), with the kind fixed to 1001 at level 1.
  CEntity* unit(int camp, Vec2 tile) {
    CEntity* e = mgr->createCombatUnit(camp, 1001, 1, at(tile.x, tile.y), 0);
    EXPECT_NE(e, nullptr);
    e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(100));
    return e;
  }
  // The requests (heartbeats left out) that `act` made, in order; marker
  // requests (81) before and after prove they all arrived.
  std::vector<GameTestServer::Frame> sentBy(const std::function<void()>& act) {
    return testsupport::requestsSentBy(server, act);
  }
  engine::Node* mapChild(int tag) { return map->getMapNode()->getChildByTag(tag); }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  CBaseLayer* base = nullptr;
  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(ScriptBaseTest, BuildingQueriesCountOnlyTheLivingOwnOnes) {
  // Three headquarters of which one counts: own and alive at level 3, own but dead at level 8,
  // another camp's at level 9. Counting a wrong one would give a level of 8 or 9, or a number
  // above 1.
  building(kUid, 10000, 3, Vec2(5, 5));
  building(kUid, 10000, 8, Vec2(8, 8))->setDead();
  building(kOther, 10000, 9, Vec2(11, 11));
  ASSERT_EQ(run(R"(
    lv = LuaFunc:getBuildLv(10000)
    n = LuaFunc:getBuildNum(10000)
    noLv = LuaFunc:getBuildLv(10009)
    noN = LuaFunc:getBuildNum(10009)
  )"),
            0);
  EXPECT_EQ(number("lv"), 3);
  EXPECT_EQ(number("n"), 1);
  // A kind the player does not own gives level -1 but number 0, so a script can tell "none" from a
  // building at level 0.
  EXPECT_EQ(number("noLv"), -1);
  EXPECT_EQ(number("noN"), 0);
}

TEST_F(ScriptBaseTest, EnemyPosComparesWithTheHeadquartersOrZero) {
  ASSERT_EQ(run("none = LuaFunc:getEnemyPos(1001)"), 0);
  EXPECT_EQ(point("none"), Vec2(0, 0));
  CEntity* tank = unit(kUid, Vec2(10, 10));
  // The later checks move the headquarters around this x of 5, and only x is compared.
  tank->setPositionX(5);
  // At x = -500 this unit would turn the answer to the left-hand point if it were counted.
  unit(kOther, Vec2(12, 12))->setPositionX(-500);  // other camps do not count
  ASSERT_EQ(run("p = LuaFunc:getEnemyPos(1001)"), 0);
  EXPECT_EQ(point("p"), Vec2(20, 3)) << "no headquarters: compared with x = 0";
  CEntity* hq = building(kUid, 10000, 1, Vec2(20, 20));
  // Both now stand at x = 5. Equal counts as left, so the answer changes to (2, 19).
  hq->setPositionX(5);
  ASSERT_EQ(run("p = LuaFunc:getEnemyPos(1001)"), 0);
  EXPECT_EQ(point("p"), Vec2(2, 19)) << "at or left of the headquarters";
  // 5 is greater than 4, which puts the unit to the right again.
  hq->setPositionX(4);
  ASSERT_EQ(run("p = LuaFunc:getEnemyPos(1001)"), 0);
  EXPECT_EQ(point("p"), Vec2(20, 3));
}

TEST_F(ScriptBaseTest, ACombatUnitAimedAtAnOccupiedTileTakesTheNearestFreeOne) {
  // Occupies the very tile the script asks for below.
  building(kUid, 10009, 1, Vec2(12, 12));
  ASSERT_EQ(run(R"(
    function callEntityCreate(n) created = n end
    id = LuaFunc:createCombatUnit(LuaFunc:getUserID(), 1001, 1, LuaFunc:Vec2Maker(12, 12))
  )"),
            0);
  EXPECT_EQ(number("created"), 1001) << "the event gets the name id";
  CEntity* made = mgr->getEntityByID(static_cast<int>(number("id")));
  ASSERT_NE(made, nullptr) << "the caller gets the entity id";
  // Back from map points to tiles, so that the place found can be compared with the tile (12, 12)
  // that was asked for.
  const Vec2 tile = map->convertMapToTileCoord(made->getPosition());
  EXPECT_NE(tile, Vec2(12, 12));
  EXPECT_LE(tile.distance(Vec2(12, 12)), 3.0f) << "near the tile asked for";
  // The building still holds its tile: the new unit gave way and did not take it over.
  EXPECT_EQ(map->getOccupy(Vec2(12, 12)), mgr->getEntityByNameID(10009).front());
}

TEST_F(ScriptBaseTest, BuildBuildingUnitStartsALevelZeroConstruction) {
  GameTestServer::Frame first, second;
  // Each build runs in its own sentBy(), so one request can be matched to one call. The first asks
  // for level 5 and passes a fifth argument, the second asks for level 0 and leaves it out; both
  // have to start at level 0.
  const auto a = sentBy([&] {
    ASSERT_EQ(run("a = LuaFunc:buildBuildingUnit(LuaFunc:getUserID(), 10009, 5, "
                  "LuaFunc:Vec2Maker(20, 21), 1)"),
              0);
  });
  const auto b = sentBy([&] {
    ASSERT_EQ(run("b = LuaFunc:buildBuildingUnit(LuaFunc:getUserID(), 10009, 0, "
                  "LuaFunc:Vec2Maker(24, 21))"),
              0);
  });
  for (const auto* sent : {&a, &b}) {
    ASSERT_EQ(sent->size(), 1u);
    EXPECT_EQ((*sent)[0].cmd, 30);
  }
  msg::build_create_send request;
  ASSERT_TRUE(request.ParseFromString(a[0].body));
  EXPECT_EQ(request.uid(), kUid);
  EXPECT_EQ(request.type(), 10009);
  EXPECT_EQ(request.posx(), 20);
  EXPECT_EQ(request.posy(), 21);
  // The request carries the id the script was given, which ties the server's record to the entity
  // on the map.
  EXPECT_EQ(request.local_id(), static_cast<int>(number("a")));
  for (const char* name : {"a", "b"}) {
    auto* planned =
        dynamic_cast<CBuildingUnit*>(mgr->getEntityByID(static_cast<int>(number(name))));
    ASSERT_NE(planned, nullptr) << name;
    EXPECT_EQ(planned->getLv(), 0) << name;
    // Confirmed at once: no longer only planned, waiting for the reply.
    EXPECT_FALSE(planned->isPlanBuild()) << name;
  }
}

TEST_F(ScriptBaseTest, TaskProgressAndClaimReachTheServer) {
  // Puts the guide on step 3 first, so that the -1 checked at the end can only come from the calls
  // under test.
  GuideLayer::getGuideLayer()->setGuide(3, nullptr);
  const auto sent = sentBy(
      [&] { ASSERT_EQ(run("LuaFunc:finishTaskCond(-2.7, 0/0) LuaFunc:finishTask(1001)"), 0); });
  // The progress goes out before the claim, in the order of the script's calls.
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[0].cmd, 63);
  msg::finish_task_cond_send progress;
  ASSERT_TRUE(progress.ParseFromString(sent[0].body));
  EXPECT_EQ(progress.uid(), kUid);
  EXPECT_EQ(progress.session(), "script-session");
  EXPECT_EQ(progress.id(), -2) << "truncated toward zero";
  EXPECT_EQ(progress.cond_item_cur(), 0) << "NaN is 0";
  EXPECT_EQ(progress.type(), 0);
  ASSERT_EQ(sent[1].cmd, 62);
  msg::get_task_reward_send claim;
  ASSERT_TRUE(claim.ParseFromString(sent[1].body));
  EXPECT_EQ(claim.type(), 1);
  EXPECT_EQ(claim.id(), 1001);
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), -1) << "the guide stopped first";
}

TEST_F(ScriptBaseTest, OpenLayerClearsTheScreensButChatBaseAndDialogue) {
  // Puts a plain layer on the scene under a screen's tag, with the tag as its z-order too. Tags
  // 1012 and 1027 must both survive the clearing.
  auto tagged = [&](int tag) {
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer, tag, tag);
    return layer;
  };
  tagged(1012);
  tagged(1027);
  // The stage map opens with its star bar's placements.
  placements = std::make_unique<UIConfig>();
  ASSERT_TRUE(placements->init());
  // Creating the stage map puts it on the scene under tag 1020, so the call below names a screen
  // that is already open.
  ASSERT_NE(PVELevelSelectLayer::create(), nullptr);
  ASSERT_NE(GuideLayer::getGuideLayer(), nullptr);
  ASSERT_EQ(run("LuaFunc:openLayer(1020)"), 0);
  // The cleared layers are looked for only after a frame has passed.
  frames.step();
  EXPECT_EQ(scene->getChildByTag(1020), nullptr) << "the screen asked for is not opened";
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr) << "the overlay goes like any layer";
  EXPECT_NE(scene->getChildByTag(1012), nullptr);
  EXPECT_EQ(scene->getChildByTag(1000), base);
  EXPECT_NE(scene->getChildByTag(1027), nullptr);
  EXPECT_EQ(texts->getParent(), scene) << "tables are no layers";

  // With the stage map gone, asking for 1017 does open a screen. It also raises the static flag
  // for showing the unlock.
  ASSERT_EQ(run("LuaFunc:openLayer(1017)"), 0);
  EXPECT_NE(dynamic_cast<BattleSelectLayer*>(scene->getChildByTag(1017)), nullptr);
  EXPECT_TRUE(BattleSelectLayer::m_bShowUnLock);
}

TEST_F(ScriptBaseTest, OpenLayerFromTheGuideTouchRemovesTheOverlayInItsOwnHandler) {
  // The script's touch callback clears the screens, and the overlay that is calling it is one of
  // them. The overlay is thus removed while its own handler is still running.
  ASSERT_EQ(run("function callGuideTouch(s) LuaFunc:openLayer(1020) end "
                "LuaFunc:showGuideInMap(LuaFunc:Vec2Maker(3, 3), 1)"),
            0);
  frames.step();
  touch.tap(Vec2(640, 360));
  // Checked before any frame is stepped: the pointer is already empty when the tap returns.
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr);
  // One more frame has to pass without anything still using the removed overlay.
  frames.step();
}

TEST_F(ScriptBaseTest, ShowGuideLayerFindsTheTargetThroughTheScreensHook) {
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1020, 1, 0, 5)"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr) << "a closed screen changes nothing";

  engine::Layer* diamondShop = engine::Layer::create();
  // The child has the tag that is asked for, so a search by tag alone would find it. The call
  // still changes nothing because the layer is not the building shop.
  diamondShop->addChild(engine::Node::create(), 0, 5);
  scene->addChild(diamondShop, 1, 1016);
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1016, 5, 0, 5)"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr) << "1016 held by another shop: nothing";
  diamondShop->removeFromParent();

  // The building shop on the fixture's one kind: the guide points at the
  // headquarters' card of the resource list (code 38) and switches to its tab.
  CBuildingData* table = CBuildingData::create();
  ASSERT_NE(table, nullptr);
  scene->addChild(table);
  ShopUILayer* shop = ShopUILayer::create();
  ASSERT_NE(shop, nullptr);
  // Starts on tab 3, so that the switch to tab 1 below can be seen.
  shop->setCurType(3);
  engine::Node* card = shop->getUINode(38, 10000);
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1016, 38, 10000, 9)"), 0);
  ASSERT_NE(GuideLayer::m_pGuide, nullptr);
  EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), card);
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 9);
  EXPECT_EQ(shop->getCurType(), 1) << "b of 1 or more switches the shop's tab";
  // Code 42 is answered with tab 2 of the shop. No child tag is given, so the shop's current list
  // is left as it is.
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1016, 42, 0, 10)"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), static_cast<engine::Node*>(shop->getTab(2)))
      << "b 0: a tab under the background";

  engine::Layer* elite = engine::Layer::create();  // a tag with no hook of its own
  engine::Node* slot = engine::Node::create();
  elite->addChild(slot, 0, 3);
  scene->addChild(elite, 1, 1043);
  // The first call finds the child with tag 3. The second asks for a child 8 under it, which does
  // not exist, so both the target and step 4 stay and step 6 is never set.
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1043, 3, 0, 4) LuaFunc:showGuideLayer(1043, 3, 8, 6)"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), slot) << "a missing target keeps the earlier one";
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 4);

  // A tag of a screen with a hook answers only through that screen's hook:
  // a plain layer under it gives nothing, whatever its children.
  engine::Layer* stray = engine::Layer::create();
  stray->addChild(engine::Node::create(), 0, 3);
  scene->addChild(stray, 1, 1005);
  ASSERT_EQ(run("LuaFunc:showGuideLayer(1005, 3, 0, 7)"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), slot);
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 4);
}

// The stage list (45) of every stage of a table of kGuideStages: stage 14
// is on the second page.
constexpr int kGuideStages = 14;
// Ids run from 1 to 14 without a gap and match the stage table that the guide test writes.
msg::pve_mission_list_reply everyStage() {
  msg::pve_mission_list_reply reply;
  reply.mutable_reply()->set_err_no(0);
  for (int id = 1; id <= kGuideStages; ++id) {
    msg::pve_mission_list_reply::mission_info* mission = reply.add_mission_list();
    mission->set_id(id);
    mission->set_star(3);
  }
  return reply;
}

// The arena's three opponents (81).
msg::pick_arena_random_reply threeOpponents() {
  msg::pick_arena_random_reply reply;
  reply.mutable_reply()->set_err_no(0);
  // The same number serves as id and position, which keeps the three opponents apart in both.
  for (int id : {5, 6, 7}) {
    msg::arena_info* opponent = reply.add_arena_users();
    opponent->set_enemy_id(id);
    opponent->set_enemy_name("Rival");
    opponent->set_enemy_lv(5);
    opponent->set_enemy_pos(id);
    opponent->set_enemy_rank(1);
  }
  return reply;
}

// The transformation prices (220) of the diamond card.
msg::get_transform_res_consume_info_reply diamondCardPrices() {
  msg::get_transform_res_consume_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  msg::consume_info* card = reply.add_consume_infos();
  card->set_type(1);
  card->set_consume_type(3);
  card->set_bug_one_consume(10);
  card->set_bug_ten_consume(90);
  return reply;
}

// The main task list (60) with task `id` finished and its reward unclaimed.
msg::get_task_info_reply finishedMainTask(int id) {
  msg::get_task_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_type(1);
  msg::get_task_info_reply::task_info* task = reply.add_task_list();
  task->set_id(id);
  task->set_type(1);
  task->set_cond_item_cur(2);
  task->set_cond_item_max(2);
  task->set_status(1);
  return reply;
}

// Every screen of the guide's table, open as the game opens it: the guide
// points at what the screen's own hook finds, not at a child of the screen.
TEST_F(ScriptBaseTest, EveryScreenOfTheGuideTableIsReachedThroughItsHook) {
  CBuildingData* table = CBuildingData::create();
  ASSERT_NE(table, nullptr);
  scene->addChild(table);
  CCorpsData* troops = CCorpsData::create();
  ASSERT_NE(troops, nullptr);
  scene->addChild(troops);
  // Screens are opened for one entity and not for a kind, so the ids are kept here for the rows
  // below.
  const int barracks = building(kUid, 10009, 1, Vec2(10, 10))->getEntityID();
  const int headquarters = building(kUid, 10000, 1, Vec2(16, 16))->getEntityID();
  const int generalHall = building(kUid, 10020, 1, Vec2(22, 10))->getEntityID();
  // The stage map's star bar and the task screen's frame are placed.
  placements = std::make_unique<UIConfig>();
  ASSERT_TRUE(placements->init());
  std::vector<StartRecordBuilder::Row> stages;
  // The table file has to be written before CPveInfo is created, as creating it is what loads the
  // stages.
  for (int id = 1; id <= kGuideStages; ++id)
    stages.push_back(
        {{"Fid", std::to_string(id)}, {"Fname", "Stage"}, {"Fposx", "100"}, {"Fposy", "300"}});
  env.writable().write("config/t_dict_pve.xml", StartRecordBuilder::dump(stages));
  CPveInfo* stageTable = CPveInfo::create();
  ASSERT_NE(stageTable, nullptr);
  scene->addChild(stageTable);
  // A screen's replies come from the server; the global receiver has stored
  // them before the screen hears them.
  testsupport::RecordingReceiver replies;
  auto serve = [&](int cmd, const google::protobuf::MessageLite& reply) {
    EXPECT_TRUE(replies.serve(server, cmd, reply.SerializeAsString())) << cmd;
  };
  // One screen to check: how to open it, how to ask its own hook, and which tags to ask for. Rows
  // run in order on one scene.
  struct Row {
    int tag;
    std::function<engine::Node*()> open;
    std::function<engine::Node*(engine::Node*, int, int)> hook;
    int b;      // the child tag asked for
    int a = 0;  // the tag asked for; 0: the first under which the hook finds a widget
  };
  // The null pointer passed in carries only a type. The returned function casts the screen to that
  // type and calls its getUINode(). The cast is not checked, so a row must pair its screen with
  // the right class.
  auto hook = [](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    return [](engine::Node* screen, int a, int b) { return dynamic_cast<T*>(screen)->getUINode(a, b); };
  };
  const std::vector<Row> rows = {
      {1026, [] { return CTipsLayer::create(); }, hook(static_cast<CTipsLayer*>(nullptr)), 0},
      {1005, [&] { return TroopsProduceLayer::CreateWithID(barracks, BaseInfoLayer::VIEW_PRODUCE); },
       hook(static_cast<TroopsProduceLayer*>(nullptr)), 0},
      {1005, [&] { return TroopsProduceLayer::CreateWithID(barracks, BaseInfoLayer::VIEW_PRODUCE); },
       hook(static_cast<TroopsProduceLayer*>(nullptr)), 1},
      {1017, [] { return BattleSelectLayer::create(); }, hook(static_cast<BattleSelectLayer*>(nullptr)), 0},
      // The button of stage 14 on page 1, in its page picture 1.
      {1020,
       [&] {
         PVELevelSelectLayer* map = PVELevelSelectLayer::create();
         // Served after the screen exists, because the screen builds its stage buttons from the
         // reply it hears.
         serve(45, everyStage());
         return map;
       },
       hook(static_cast<PVELevelSelectLayer*>(nullptr)), 14},
      {1009, [] { return WipeOutLayer::createWithInfo(1, "Stage", 3); },
       hook(static_cast<WipeOutLayer*>(nullptr)), 0},
      {1032, [&] { return CommandCenterLayer::createWithType(headquarters, BaseInfoLayer::VIEW_INFO); },
       hook(static_cast<CommandCenterLayer*>(nullptr)), 0},
      // An opponent's slot.
      {1018,
       [&] {
         JJCMainViewLayer* arena = JJCMainViewLayer::create();
         serve(81, threeOpponents());
         return arena;
       },
       hook(static_cast<JJCMainViewLayer*>(nullptr)), 0},
      {1019, [] { return JJCEnemyMsgLayer::createWithArenaInfo(msg::arena_info()); },
       hook(static_cast<JJCEnemyMsgLayer*>(nullptr)), 0},
      // The claim button, under the screen's root.
      {1007, [] { return CMedalLayer::create(); }, hook(static_cast<CMedalLayer*>(nullptr)), 0, 11},
      // The building panels share their tag: each of the two with a hook of
      // its own is reached through it.
      {1038, [&] { return BossInfoLayer::createWithType(barracks, BaseInfoLayer::VIEW_FUNCTION); },
       hook(static_cast<BossInfoLayer*>(nullptr)), 1},
      {1038, [&] { return GeneralInfoLayer::createWithType(generalHall, BaseInfoLayer::VIEW_FUNCTION); },
       hook(static_cast<GeneralInfoLayer*>(nullptr)), 0},
      // The home base opens the transformation screen on the prices; the
      // guide asks for a widget by its key.
      {1035,
       [&] {
         base->getResTransInfo(1);
         serve(220, diamondCardPrices());
         // This screen is opened by the base, not by the row, so the row finds it by its tag.
         return scene->getChildByTag(1035);
       },
       hook(static_cast<CResTransitionLayer*>(nullptr)), 0},
      // A raid with three tanks: the guide asks the troop panel (15) for the
      // tank's button. The battle takes the base's map and units with it.
      {1001,
       [&] {
         // Battle type and start record are statics that the battle reads when it is created, so
         // both are set first. This row stands behind the ones that need the base's buildings.
         IPublicData::m_nBattleType = BATTLE_PVP;
         IPublicData::m_battle_info =
             StartRecordBuilder()
                 .defender(150)
                 .building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20)
                 .troop(StartRecordBuilder::kTank, 1, 3)
                 .build();
         CBattleLayer* battle = CBattleLayer::create();
         // Unlike the other screens here, the battle does not put itself on the scene, so the row
         // adds it.
         if (battle != nullptr) scene->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
         return battle;
       },
       hook(static_cast<CBattleBaseLayer*>(nullptr)), StartRecordBuilder::kTank},
      // The claim button of task 14 in the main task list (1).
      {1030,
       [&] {
         CTaskLayer* screen = CTaskLayer::create();
         serve(60, finishedMainTask(14));
         return screen;
       },
       hook(static_cast<CTaskLayer*>(nullptr)), 14},
  };
  // Grows by one for each row, so a guide left over from the row before cannot pass the step
  // check.
  int step = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.tag << " b " << row.b);
    engine::Node* screen = row.open();
    ASSERT_NE(screen, nullptr);
    frames.advance(0.5);  // the panels build their pages after the unfold
    ASSERT_EQ(scene->getChildByTag(row.tag), screen);
    // The first tag under which the hook finds a widget (the transformation
    // screen's keys start at 99).
    int a = row.a != 0 ? row.a : 1;
    engine::Node* target = nullptr;
    if (row.a != 0) {
      target = row.hook(screen, a, row.b);
    } else {
      // Tries the tags from 1 to 120 in turn. The counter is raised once more after a hit, hence
      // the step back: found at 7, the loop ends with a = 8 and --a restores 7. Without a hit a
      // ends at 120 and the next check stops the test.
      for (; a <= 120 && target == nullptr; ++a) target = row.hook(screen, a, row.b);
      --a;
    }
    ASSERT_NE(target, nullptr) << "the hook finds no widget";
    // Compares with the plain search by tags. If both gave the same node, the test could not tell
    // whether the guide had used the hook.
    EXPECT_NE(ShareFunction::getChildByTags(screen, a, row.b), target)
        << "the screen's own child: any rule would find it";
    ++step;
    ASSERT_EQ(run("LuaFunc:showGuideLayer(" + std::to_string(row.tag) + ", " + std::to_string(a) + ", " +
                  std::to_string(row.b) + ", " + std::to_string(step) + ")"),
              0);
    ASSERT_NE(GuideLayer::m_pGuide, nullptr);
    EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), target);
    EXPECT_EQ(GuideLayer::m_pGuide->getStep(), step);
    // Several rows share a tag (1005 and 1038), so the screen must be gone before the next one
    // opens.
    screen->removeFromParent();
    frames.step();
  }
}

TEST_F(ScriptBaseTest, TheShopSwitchesItsTabOnlyForAChildTagOfOneOrMore) {
  ShopUILayer* shop = ShopUILayer::create();
  ASSERT_NE(shop, nullptr);
  engine::Node* entry = engine::Node::create();
  // Gives tag 5 something to be found under, while the child tag b changes from case to case.
  shop->addChild(entry, 0, 5);
  struct Case {
    int b;
    int kind;  // the shop's tab afterwards
  };
  // -1 and 0 leave the tab at 7. From 1 upwards b itself becomes the tab: 1 gives 1 and 3 gives 3.
  for (const Case& c : {Case{-1, 7}, Case{0, 7}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.b);
    // Set afresh in each round, since the round before may have changed it.
    shop->skipTask(7);
    ASSERT_EQ(run("LuaFunc:showGuideLayer(1016, 5, " + std::to_string(c.b) + ", 9)"), 0);
    EXPECT_EQ(shop->getSkipKind(), c.kind);
  }
}

TEST_F(ScriptBaseTest, KillAllUnitClearsTheDisabledTileMarks) {
  // Once for a single camp and once for -1, which stands for all camps. The marks go in both
  // cases, although they belong to no camp.
  for (int camp : {kOther, -1}) {
    SCOPED_TRACE(camp);
    unit(kOther, Vec2(14, 14));
    map->setUnabled(Vec2(5, 5));
    ASSERT_FALSE(map->getUnableMarks().empty());
    ASSERT_EQ(run("LuaFunc:killAllUnit(" + std::to_string(camp) + ")"), 0);
    EXPECT_TRUE(map->getUnableMarks().empty());
    // Gives the killed unit time to die before the next round places another on the same tile.
    frames.advance(1.1f, 0.05f);
  }
}

TEST_F(ScriptBaseTest, TheTroopsPanelTheHudGuideAndTheTouchSwitch) {
  // The panel has to be shown first: armies and skills are added to it, and getTroopNum() reads
  // its counts for both, with 0 for an id it does not hold. The last showGuide() passes false and
  // so only hangs a hand on the button.
  ASSERT_EQ(run(R"(
    LuaFunc:showTroopLayer(true)
    LuaFunc:addTroopLayerArmy(1001, 1, 5)
    LuaFunc:addTroopLayerSkill(100002, 1, 3)
    troops = LuaFunc:getTroopNum(1001)
    skills = LuaFunc:getTroopNum(100002)
    none = LuaFunc:getTroopNum(7)
    LuaFunc:showGuide(15, 1001, 3)
    LuaFunc:showGuide(7, 0, 4, false)
    LuaFunc:disableTouch()
  )"),
            0);
  EXPECT_EQ(number("troops"), 5);
  EXPECT_EQ(number("skills"), 3);
  EXPECT_EQ(number("none"), 0);
  engine::Node* panel = base->getUILayout()->getChildByTag(15);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(GuideLayer::m_pGuide, nullptr);
  // The guide asked for tag 15 and id 1001, which leads to the troop button inside the panel and
  // not to the panel itself.
  EXPECT_EQ(GuideLayer::m_pGuide->getTarget(), panel->getChildByName("dwzs_tb_1001.png"));
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 3);
  engine::Node* shopButton = base->getUILayout()->getChildByTag(7);
  ASSERT_NE(shopButton, nullptr);
  EXPECT_NE(shopButton->getChildByTag(999), nullptr) << "a hand without the guide";
  // Still 3 and not 4: the hand-only call leaves the running guide untouched.
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 3);
  EXPECT_TRUE(base->isTouchDisabled());
  ASSERT_EQ(run("LuaFunc:showTroopLayer(false) after = LuaFunc:getTroopNum(1001)"), 0);
  // The count goes with the panel. The 5 troops added before are not kept anywhere the function
  // looks.
  EXPECT_EQ(number("after"), 0);
  EXPECT_EQ(base->getUILayout()->getChildByTag(15), nullptr);
}

TEST_F(ScriptBaseTest, UnitOrdersSpeedUpAndDeath) {
  CEntity* own = unit(kUid, Vec2(10, 10));
  CEntity* foe = unit(kOther, Vec2(14, 14));
  testsupport::LogCapture log;
  // Three factors that must be refused: zero, NaN and a negative one. NaN fails each ordered
  // comparison, so a test for "0 or less" alone would let it through.
  ASSERT_EQ(run(R"(
    LuaFunc:accAllUnit(-1, 0, 5)
    LuaFunc:accAllUnit(-1, 0/0, 5)
    LuaFunc:accAllUnit(-1, -3, 5)
  )"),
            0);
  // Each refused call leaves one log entry, which shows that all three were noticed.
  EXPECT_EQ(log.count("LuaFunc::accAllUnit"), 3u);
  EXPECT_FLOAT_EQ(own->getSpeedUp(), 1.0f) << "a factor not above 0 changes nothing";
  ASSERT_EQ(run("LuaFunc:accAllUnit(LuaFunc:getUserID(), 2, 5) "
                "moved = LuaFunc:moveAllUnit(-1, LuaFunc:Vec2Maker(20, 20))"),
            0);
  EXPECT_FLOAT_EQ(own->getSpeedUp(), 2.0f);
  EXPECT_FLOAT_EQ(foe->getSpeedUp(), 1.0f) << "only the camp asked for";
  // Camp -1 orders the units of both camps, and the result is the number of units moved.
  EXPECT_EQ(number("moved"), 2);
  ASSERT_EQ(run("LuaFunc:killAllUnit(" + std::to_string(kOther) + ")"), 0);
  // A killed unit needs a moment to die, so the test steps past one second before asking.
  frames.advance(1.1f, 0.05f);
  EXPECT_TRUE(foe->isDead());
  EXPECT_FALSE(own->isDead());
}

TEST_F(ScriptBaseTest, TheBaseCarRemovesOnlyItselfWhenItArrives) {
  // Copies an existing picture to the name the car's animation looks for, since the car needs an
  // image to be shown.
  env.writable().write("animation/basecar@1.png",
                       engine::FileUtils::getInstance()->getStringFromFile(
                           engine::FileUtils::getInstance()->fullPathForFilename("sz_l.png")));
  // The hand and the car both end up as children of the map with tag 999. Removing "the child with
  // tag 999" could therefore take the hand, so the car has to remove itself by its own pointer.
  ASSERT_EQ(run(R"(
    function callAniEnd(id) ended = id end
    LuaFunc:showGuideInMap(LuaFunc:Vec2Maker(3, 3), 1)
    LuaFunc:playbasecar(LuaFunc:Vec2Maker(4, 4), LuaFunc:Vec2Maker(9, 4))
  )"),
            0);
  int tagged = 0;
  for (engine::Node* child : map->getMapNode()->getChildren())
    if (child->getTag() == 999) ++tagged;
  ASSERT_EQ(tagged, 2) << "the map hand and the car";
  // Long enough for the car to cover the five tiles from (4, 4) to (9, 4) and report its end.
  frames.advance(0.6f, 0.05f);
  EXPECT_EQ(number("ended"), 0);
  engine::Node* left = mapChild(999);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->getPosition(), at(3, 3)) << "the hand stays";
  tagged = 0;
  for (engine::Node* child : map->getMapNode()->getChildren())
    if (child->getTag() == 999) ++tagged;
  EXPECT_EQ(tagged, 1);
}

TEST_F(ScriptBaseTest, AMapMoveByANonFiniteOffsetIsIgnored) {
  // A valid move first, so the position compared below is one the script has set.
  ASSERT_EQ(run("LuaFunc:moveMap(LuaFunc:Vec2Maker(-30, 20))"), 0);
  const Vec2 start = map->getBackground()->getPosition();
  testsupport::LogCapture log;
  // NaN in x, infinity in y, and infinity in both: one bad coordinate is enough to refuse the
  // whole move, including its finite part.
  ASSERT_EQ(run(R"(
    LuaFunc:moveMap(LuaFunc:Vec2Maker(0/0, 5))
    LuaFunc:moveMap(LuaFunc:Vec2Maker(5, math.huge))
    LuaFunc:moveMap(LuaFunc:Vec2Maker(-math.huge, -math.huge))
  )"),
            0);
  EXPECT_EQ(log.count("LuaFunc::moveMap"), 3u);
  EXPECT_EQ(map->getBackground()->getPosition(), start);
  // The map still pans afterwards.
  ASSERT_EQ(run("LuaFunc:moveMap(LuaFunc:Vec2Maker(10, 0))"), 0);
  EXPECT_EQ(map->getBackground()->getPosition(), start + Vec2(10, 0));
}

TEST_F(ScriptBaseTest, AMapGuideWithoutAMapEndsTheStepAndBlocksNothing) {
  // With a map the guide takes step 1, which leaves an overlay standing for the second half of the
  // test.
  ASSERT_EQ(run("LuaFunc:showGuideInMap(LuaFunc:Vec2Maker(3, 3), 1)"), 0);
  ASSERT_NE(GuideLayer::m_pGuide, nullptr);
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), 1);
  map->removeFromParent();
  frames.step();
  ASSERT_EQ(CTileMap::getTileMap(), nullptr);
  testsupport::LogCapture log;
  // The callback would store the step in "touched" if the guide passed the tap on to the script.
  ASSERT_EQ(run("function callGuideTouch(s) touched = s end "
                "LuaFunc:showGuideInMap(LuaFunc:Vec2Maker(3, 3), 4)"),
            0);
  EXPECT_EQ(log.count("LuaFunc::showGuideInMap"), 1u);
  ASSERT_NE(GuideLayer::m_pGuide, nullptr);
  // The old step 1 is ended and the new step 4 is not begun. An overlay still waiting for a target
  // that cannot be shown would block the screen.
  EXPECT_EQ(GuideLayer::m_pGuide->getStep(), -1);
  EXPECT_FALSE(GuideLayer::m_pGuide->claimsTouchAt(Vec2(640, 360)));
  touch.tap(Vec2(640, 360));
  // The global was never set, so the callback did not run.
  EXPECT_EQ(text("touched"), "<nil>");
}

TEST_F(ScriptBaseTest, BaseFunctionsWithoutABaseDoNothing) {
  base->removeFromParent();
  // The base and its map are gone after this frame, so the calls below find neither.
  frames.step();
  ASSERT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  // Each call needs the base or its map. The two that return a number give 0, and the chunk has to
  // run to its end without a Lua error.
  ASSERT_EQ(run(R"(
    LuaFunc:showTroopLayer(true)
    LuaFunc:showBaseUI(0, false)
    LuaFunc:addTroopLayerArmy(1001, 1, 5)
    LuaFunc:addTroopLayerSkill(100002, 1, 3)
    built = LuaFunc:buildBuildingUnit(LuaFunc:getUserID(), 10009, 0, LuaFunc:Vec2Maker(20, 20))
    LuaFunc:playAni(52, LuaFunc:Vec2Maker(1, 1))
    LuaFunc:showGuide(7, 0, 1)
    LuaFunc:disableTouch()
    LuaFunc:moveMap(LuaFunc:Vec2Maker(10, 10))
    troops = LuaFunc:getTroopNum(1001)
  )"),
            0);
  EXPECT_EQ(number("built"), 0);
  EXPECT_EQ(number("troops"), 0);
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr);
}

TEST_F(ScriptBaseTest, BuildingsWallsStoresAndRemoval) {
  // Sets a store on a building, on a combat unit and on an id that does not exist, and only the
  // first may take effect. The removal is tried on a real and on an unknown id in the same way.
  ASSERT_EQ(run(R"(
    uid = LuaFunc:getUserID()
    hall = LuaFunc:createBuildingUnit(uid, 10009, 2, LuaFunc:Vec2Maker(6, 6))
    tank = LuaFunc:createCombatUnit(uid, 1001, 1, LuaFunc:Vec2Maker(9, 9), 0)
    LuaFunc:setBuildingRes(hall, 1, 300)
    LuaFunc:setBuildingRes(tank, 1, 300)
    LuaFunc:setBuildingRes(424242, 1, 300)
    LuaFunc:createRampart(uid, 1, LuaFunc:Vec2Maker(15, 5), LuaFunc:Vec2Maker(15, 8))
    LuaFunc:removeUnit(tank)
    LuaFunc:removeUnit(424242)
  )"),
            0);
  // The cast also checks that the script call made a building unit and not just some entity.
  auto* hall = dynamic_cast<CBuildingUnit*>(mgr->getEntityByID(static_cast<int>(number("hall"))));
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->getLv(), 2);
  EXPECT_EQ(map->getOccupy(Vec2(6, 6)), hall) << "the building takes its tiles";
  EXPECT_EQ(hall->getStoreResource().gold(), 300) << "only the building's store changed";
  EXPECT_EQ(mgr->getEntityByID(static_cast<int>(number("tank"))), nullptr) << "removed";
  // The line runs from (15, 5) to (15, 8) with both ends included: tiles 5, 6, 7 and 8.
  EXPECT_EQ(mgr->getEntityByNameID(30000).size(), 4u) << "a wall piece on each tile of the line";
}

TEST_F(ScriptBaseTest, ReadsPopUpsAndTheSettlement) {
  // Three different amounts, so that a getter reading the wrong resource would show.
  IPublicData::m_battle_info.mutable_resource()->set_gold(11);
  IPublicData::m_battle_info.mutable_resource()->set_steel(12);
  IPublicData::m_battle_info.mutable_resource()->set_oil(13);
  IPublicData::m_nCurTroops = 20;
  IPublicData::m_nTrainingTroops = 5;
  // The callback is defined before the pop-up opens, because it is called during that opening. The
  // VIP pop-up is still open when isLayerOpen(1034) is asked.
  ASSERT_EQ(run(R"(
    function callLayerOpen(tag) opened = tag end
    res = LuaFunc:getResGold() .. "," .. LuaFunc:getResSteel() .. "," .. LuaFunc:getResOil()
    pop = LuaFunc:getPopulation(false) .. "," .. LuaFunc:getPopulation(true)
    menu = LuaFunc:getMenuNameID()
    LuaFunc:showVipTip()
    open = tostring(LuaFunc:isLayerOpen(1034)) .. "," .. tostring(LuaFunc:isLayerOpen(1043))
    LuaFunc:showResultLayer(100, 200, 3, 2)
  )"),
            0);
  IPublicData::m_battle_info.Clear();
  // TearDown in this fixture does not reset the two troop counts. They are cleared here, ahead of
  // the ASSERT lines that could leave the test early.
  IPublicData::m_nCurTroops = IPublicData::m_nTrainingTroops = 0;
  EXPECT_EQ(text("res"), "11,12,13");
  // Without the flag only the standing troops count, 20; with it those in training are added, 20 +
  // 5 = 25.
  EXPECT_EQ(text("pop"), "20,25");
  EXPECT_EQ(number("menu"), 0) << "no building menu open";
  EXPECT_EQ(number("opened"), 1034) << "the VIP pop-up reports its opening";
  EXPECT_EQ(text("open"), "true,false");
  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(settlement, nullptr);
  // showResultLayer(100, 200, 3, 2) is spread over two messages: stars and steel are read from the
  // record, gold and diamonds from the reward.
  EXPECT_EQ(settlement->getRecord().star(), 2);
  EXPECT_EQ(settlement->getRecord().resource().steel(), 200);
  ASSERT_TRUE(settlement->hasReward());
  EXPECT_EQ(settlement->getReward().resource().gold(), 100);
  EXPECT_EQ(settlement->getReward().resource().diamond(), 3);

  ShopUILayer* shop = ShopUILayer::create();
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(run("LuaFunc:setShopTouch(false)"), 0);
  EXPECT_FALSE(shop->isTouch());
}

}  // namespace
