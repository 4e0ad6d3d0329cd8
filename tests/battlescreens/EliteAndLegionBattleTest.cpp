// The elite and the legion-battle attack screens: their start and end
// commands as the test game server got them, the elite's strengthened
// defence, the legion battle's lack of loot, which replies each takes, the
// death record each keeps, and the application object's background handler
// ending each under its own tag.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BattleScreenKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/EliteBattleLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "campaign/EliteSelectLayer.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
using testsupport::GameTestServer;

// Checks how the elite and legion attack screens behave, by running each on a small base and
// reading back its records, the player's static figures and the commands it sends. The fixture
// writes the config tables first, then a screen is opened on a start record and stepped until its
// map stands. After that, taps, direct callbacks and replies handed over by deliver drive it. A
// second fixture adds a local game server, so the start and end messages are parsed as received.
// The static data is shared by the screens, so each test removes one screen before it opens the
// next.
template <class Screen, class Reply>
void deliver(Screen* battle, int cmd, Reply reply, int errNo = 0) {
  reply.mutable_reply()->set_err_no(errNo);
  std::string body = reply.SerializeAsString();
  // The terminating null is in the buffer but not in the length passed on, which is the size of
  // the serialized message alone.
  body.push_back('\0');
  battle->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

// Base fixture for both screens. Its constructor replaces the building and unit tables and sets
// the legion's ids, so they are in place before a test opens a screen.
class EliteAndLegion : public BattleScreenTest {
 public:
  // Just above the 30000 limit, so this kind gets the elite screen's strengthening while the
  // ordinary turret beside it serves as the control.
  static constexpr int kEliteTurret = 30001;
  static constexpr int kEliteId = 12;
  static constexpr int kLegion = 31;
  static constexpr int kLegionBattle = 405;

  EliteAndLegion() {
    // A turret kind above 30000 beside the ordinary one, both with the same
    // attack, hit points and range.
    std::string units = SRB::unitTable();
    // Inserted before the closing tag, so the builder's own unit kinds stay in the table and the
    // new one joins them as a last entry.
    units.insert(units.find("</EntityConfig>"),
                 "<Entity id=\"30001\" type=\"102\"><Tile value=\"0,0\"/></Entity>");
    env.writable().write("config/entity.xml", units);
    std::vector<SRB::Row> rows;
    for (int kind : {SRB::kHeadquarters, SRB::kStore, SRB::kWall})
      rows.push_back({{"Fid", std::to_string(kind)},
                      {"Ftype", kind == SRB::kWall ? "3" : "1"},
                      {"Flevel", "1"},
                      {"Fblood", "100"}});
    // Both kinds share one row of figures, so a difference between the two turrets in a battle
    // comes from the screen and not from the table. The round values make the strengthened ones
    // whole numbers.
    for (int kind : {SRB::kTurret, kEliteTurret})
      rows.push_back({{"Fid", std::to_string(kind)},
                      {"Ftype", "1"},
                      {"Flevel", "1"},
                      {"Fblood", "200"},
                      {"Fground_attack", "20"},
                      {"Fair_attack", "10"},
                      {"Frange_of_fire", "100"}});
    env.writable().write("config/t_dict_buildings.xml", SRB::dump(rows));
    // The files must be written by now, as the tables are created anew from them. The old table
    // leaves the scene before its successor is created, so two do not stand side by side.
    if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
    if (CUnitConfig* table = CUnitConfig::create()) scene->addChild(table);
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    IPublicData::m_nLegion = kLegion;
    IPublicData::m_rb_info_data.set_battle_id(kLegionBattle);
  }
  // These figures are static and outlive the fixture, so the legion ids and the loot a test put in
  // are cleared for whichever test runs next.
  ~EliteAndLegion() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_rb_info_data.Clear();
    IPublicData::m_nGold = IPublicData::m_nGoldStore = 0;
    IPublicData::m_nSteel = IPublicData::m_nSteelStore = 0;
  }

  static msg::battle_start_info base() {
    return plainBase()
        .building(5003, SRB::kTurret, 1, 14, 24)
        .building(5004, kEliteTurret, 1, 28, 20)
        .wall(5005, 10, 30)
        .troop(SRB::kTank, 1, 3)
        .build();
  }
  // Opens a screen of either kind on the start record and steps past its
  // 0.1 s build.
  EliteBattleLayer* openElite(const msg::battle_start_info& record) {
    IPublicData::m_battle_info = record;
    IPublicData::m_nBattleType = BATTLE_ELITE;
    EliteBattleLayer* screen = EliteBattleLayer::createWithData(record, kEliteId);
    EXPECT_NE(screen, nullptr);
    // The elite screen has to be added by its opener, under the tag and z-order it already
    // carries; the legion screen puts itself into the scene.
    if (screen != nullptr) scene->addChild(screen, screen->getLocalZOrder(), screen->getTag());
    built();
    return screen;
  }
  RBBattleLayer* openLegion(const msg::battle_start_info& record) {
    IPublicData::m_battle_info = record;
    IPublicData::m_nBattleType = BATTLE_LEGION;
    RBBattleLayer* screen = RBBattleLayer::createWithData(record);
    EXPECT_NE(screen, nullptr);
    built();
    return screen;
  }
  void built() {
    // Waits at most 30 frames for the map, so a build that fails ends in a failed check and not in
    // an endless loop. If a tile map already stands, no frame is stepped, so an earlier screen has
    // to be gone before the next is opened.
    for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
  }
  // The first target of that name id, or null if the screen has none; the base holds one of each
  // kind asked for here.
  static CEntity* target(CBattleBaseLayer* screen, int nameId) {
    for (CEntity* e : screen->getTargets())
      if (e->getNameID() == nameId) return e;
    return nullptr;
  }
};

TEST_F(EliteAndLegion, TagsLogLinesAndTheLegionScreenAddsItself) {
  testsupport::LogCapture log;
  EliteBattleLayer* elite = openElite(base());
  ASSERT_NE(elite, nullptr);
  EXPECT_EQ(elite->getTag(), 1044);
  EXPECT_EQ(elite->getLocalZOrder(), 1001);
  EXPECT_EQ(elite->getEliteId(), kEliteId);
  // The entity callback is one static pointer, so the screen opened last must have taken it over.
  // The cast gives the address of the screen's callback base, which may differ from that of the
  // screen itself.
  EXPECT_EQ(CEntity::m_pCallBack, static_cast<EntityPropCallback*>(elite));
  EXPECT_TRUE(log.contains("before EliteBattleLayer::init"));
  EXPECT_TRUE(log.contains("after EliteBattleLayer::init"));
  elite->removeFromParent();

  RBBattleLayer* legion = openLegion(base());
  ASSERT_NE(legion, nullptr);
  EXPECT_EQ(legion->getParent(), scene);
  EXPECT_EQ(scene->getChildByTag(1037), legion);
  EXPECT_EQ(legion->getLocalZOrder(), 1037);
  EXPECT_EQ(CEntity::m_pCallBack, static_cast<EntityPropCallback*>(legion));
  EXPECT_TRUE(log.contains("before RBBattleLayer::init"));
  EXPECT_TRUE(log.contains("after RBBattleLayer::init"));
  legion->removeFromParent();
}

TEST_F(EliteAndLegion, TheEliteDefenceAboveNameId30000IsStrengthened) {
  EliteBattleLayer* elite = openElite(base());
  ASSERT_NE(elite, nullptr);
  CEntity* strong = target(elite, kEliteTurret);
  CEntity* plain = target(elite, SRB::kTurret);
  ASSERT_NE(strong, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getHp(), 200);
  EXPECT_EQ(plain->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 20);
  EXPECT_EQ(plain->getPropValue(CEntity::PROP_AIR_ATK).asInt(), 10);
  EXPECT_FLOAT_EQ(plain->getPropValue(CEntity::PROP_FIRE_RADIUS).asFloat(), 100);
  // Hit points and both attacks are half as much again (200 to 300, 20 to 30, 10 to 15), and the
  // range grows by three tenths (100 to 130).
  EXPECT_EQ(strong->getHp(), 300);
  EXPECT_EQ(strong->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 30);
  EXPECT_EQ(strong->getPropValue(CEntity::PROP_AIR_ATK).asInt(), 15);
  EXPECT_FLOAT_EQ(strong->getPropValue(CEntity::PROP_FIRE_RADIUS).asFloat(), 130);
  elite->removeFromParent();

  // The raid screen leaves the same turret as the table has it.
  open(base());
  // The same record on the raid screen keeps 200 hit points, which shows that the strengthening
  // belongs to the elite screen and is not written into the shared table.
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(target(battle, kEliteTurret)->getHp(), 200);
}

TEST_F(EliteAndLegion, EliteTakesTheRaidsLootButRecordsNoDeathAndIgnoresAnotherTarget) {
  writeVip(0, 4, 0, 4);  // no concentrated fire in hand: one is bought below
  IPublicData::m_nGold = 10;
  IPublicData::m_nGoldStore = 100;
  EliteBattleLayer* elite = openElite(base());
  ASSERT_NE(elite, nullptr);
  touch.tap(screenOf(Vec2(5, 5)));
  // 282 is the elite's own start command, so its reply is what starts the battle here; the legion
  // battle's is 148.
  replyArrived(282);
  CEntity* store = target(elite, SRB::kStore);
  ASSERT_NE(store, nullptr);
  const int offer = elite->getLootOnOffer().gold();
  // Resource kind 1 is gold: the 20 robbed raise the player's 10 to 30, well below the store's
  // 100, and lower the offer by the same 20.
  elite->hpDelCallback(store, 1, 20);
  EXPECT_EQ(IPublicData::m_nGold, 30);
  EXPECT_EQ(offer - elite->getLootOnOffer().gold(), 20);

  ASSERT_EQ(elite->getTroopRecords().size(), 1u);
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  elite->deadCallback(own[0]);
  elite->deadCallback(store);
  // The troop's record keeps its single entry after the death callback, where the same steps in a
  // legion battle leave two.
  EXPECT_EQ(elite->getTroopRecords()[0].action_list_size(), 1);
  for (const msg::build_send& b : elite->getBuildRecords()) EXPECT_EQ(b.action_list_size(), 0);

  // No other target in an elite battle.
  IPublicData::m_nGold = 500;
  msg::pick_enemy_random_reply reply;
  *reply.mutable_battle_info() = StartRecordBuilder().defender(160).build();
  deliver(elite, 40, reply);
  // The reply names defender 160, so an unchanged defender shows it was ignored. The gold is
  // checked too, because a reply taken only in part could still alter it.
  EXPECT_EQ(elite->defenderUid(), kDefender);
  EXPECT_EQ(IPublicData::m_nGold, 500);
  // The concentrated fire bought is the raid's.
  IPublicData::m_nDiamond = 300;
  ASSERT_EQ(elite->getHitNum(), 0);
  // The purchase has to be asked for before its reply comes. The reply then takes 100 diamonds,
  // 300 to 200, and the count of hits goes from 0 to 1.
  askHitPurchase(elite);
  deliver(elite, 43, msg::buy_hit_reply());
  EXPECT_EQ(IPublicData::m_nDiamond, 200);
  EXPECT_EQ(elite->getHitNum(), 1);
  elite->removeFromParent();
}

TEST_F(EliteAndLegion, LegionBattleRobsNothingAndRecordsDeathsAsARaid) {
  IPublicData::m_nGold = 10;
  IPublicData::m_nGoldStore = 100;
  IPublicData::m_nSteel = 10;
  IPublicData::m_nSteelStore = 100;
  RBBattleLayer* legion = openLegion(base());
  ASSERT_NE(legion, nullptr);
  touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(148);
  CEntity* store = target(legion, SRB::kStore);
  ASSERT_NE(store, nullptr);
  // A copy, not a reference, so the later comparison is with the offer as it stood before the two
  // callbacks.
  const msg::resource_info offer = legion->getLootOnOffer();
  legion->hpDelCallback(store, 1, 20);
  // Kind 2 is tried as well as kind 1, so that both gold and steel are shown to stay at 10
  // although the stores have room for 90 more.
  legion->hpDelCallback(store, 2, 20);
  EXPECT_EQ(IPublicData::m_nGold, 10);
  EXPECT_EQ(IPublicData::m_nSteel, 10);
  EXPECT_EQ(legion->getLootOnOffer().gold(), offer.gold());
  EXPECT_EQ(legion->getLootOnOffer().steel(), offer.steel());

  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  legion->deadCallback(own[0]);
  legion->deadCallback(store);
  // An assertion rather than an expectation, because the next line reads the second entry and must
  // not run without it. That entry, of type 3, is the death.
  ASSERT_EQ(legion->getTroopRecords()[0].action_list_size(), 2);
  EXPECT_EQ(legion->getTroopRecords()[0].action_list(1).type(), 3);
  int deaths = 0;
  for (const msg::build_send& b : legion->getBuildRecords()) deaths += b.action_list_size();
  // Summed over all buildings: the store's death adds one action, and no other building may gain
  // one.
  EXPECT_EQ(deaths, 1);

  // Another target is no reply of this screen either.
  IPublicData::m_nGold = 500;
  msg::pick_enemy_random_reply reply;
  *reply.mutable_battle_info() = StartRecordBuilder().defender(160).build();
  deliver(legion, 40, reply);
  EXPECT_EQ(legion->defenderUid(), kDefender);
  EXPECT_EQ(IPublicData::m_nGold, 500);
  legion->removeFromParent();
}

TEST_F(EliteAndLegion, BackFromAnEliteBattleWithoutSettlementOpensTheEliteMap) {
  IPublicData::m_nTaskUI_Type = 2;
  EliteBattleLayer* elite = openElite(base());
  ASSERT_NE(elite, nullptr);
  // The extra reference keeps the screen alive once returnBase has taken it out of the scene;
  // without it, reading its parent afterwards could touch a freed object.
  elite->retain();
  elite->returnBase();
  frames.step();
  EXPECT_EQ(elite->getParent(), nullptr);
  elite->release();
  engine::Node* map = scene->getChildByName("EliteSelectLayer");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map, EliteSelectLayer::getEliteSelectLayer());
  EXPECT_EQ(map->getTag(), LAYER_TAG_ELITE_SELECT);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
}

// The start and end commands, as the test game server got them.
class EliteAndLegionCommands : public EliteAndLegion {
 public:
  // Set before a screen is opened, since the start message is expected to carry this uid and
  // session.
  EliteAndLegionCommands() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(EliteAndLegionCommands, ModeRowsCarryTheirIds) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  {
    SCOPED_TRACE("elite");
    EliteBattleLayer* elite = openElite(base());
    ASSERT_NE(elite, nullptr);
    // Start and end are called directly, without a landing or a reply, so exactly these two frames
    // are expected, in this order.
    const std::vector<GameTestServer::Frame> sent = testsupport::requestsSentBy(server, [&] {
      elite->BattleStart();
      elite->BattleEnd(false, true);
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 282);
    msg::elite_start_attack_enemy_send start;
    ASSERT_TRUE(start.ParseFromString(sent[0].body));
    EXPECT_EQ(start.uid(), kPlayer);
    EXPECT_EQ(start.session(), "s");
    EXPECT_EQ(start.elite_id(), kEliteId);
    EXPECT_EQ(sent[1].cmd, 283);
    msg::elite_end_attack_enemy_send end;
    ASSERT_TRUE(end.ParseFromString(sent[1].body));
    EXPECT_EQ(end.elite_id(), kEliteId);
    EXPECT_EQ(end.info().def_user().uid(), kDefender);
    // Compared with the screen's own end record, so the message must carry as many buildings as
    // the screen recorded.
    EXPECT_EQ(end.info().builds_size(), elite->getEndRecord().builds_size());
    EXPECT_TRUE(elite->isEndSent());
    elite->removeFromParent();
  }
  {
    SCOPED_TRACE("legion");
    RBBattleLayer* legion = openLegion(base());
    ASSERT_NE(legion, nullptr);
    const std::vector<GameTestServer::Frame> sent = testsupport::requestsSentBy(server, [&] {
      legion->BattleStart();
      legion->BattleEnd(false, true);
    });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 148);
    msg::rb_start_attack_enemy_send start;
    ASSERT_TRUE(start.ParseFromString(sent[0].body));
    EXPECT_EQ(start.target_uid(), kDefender);
    // The battle and legion ids come from the static data the fixture filled in, unlike the elite
    // id, which was passed in when the screen was created.
    EXPECT_EQ(start.battle_id(), kLegionBattle);
    EXPECT_EQ(start.legion_id(), kLegion);
    EXPECT_EQ(sent[1].cmd, 149);
    msg::rb_end_attack_enemy_send end;
    ASSERT_TRUE(end.ParseFromString(sent[1].body));
    EXPECT_EQ(end.battle_id(), kLegionBattle);
    EXPECT_EQ(end.legion_id(), kLegion);
    EXPECT_EQ(end.info().def_user().uid(), kDefender);
    EXPECT_TRUE(legion->isEndSent());
    legion->removeFromParent();
  }
}

// A battle screen of another class under 1037 (the all-player war's).
class OtherBattleUnder1037 : public RecordingBattle {
 public:
  static OtherBattleUnder1037* create() { return engine::createNode<OtherBattleUnder1037>(); }

 protected:
  // The constructor is protected, so the engine's creator needs this friendship to build the node.
  friend struct engine::Creator;
  OtherBattleUnder1037() = default;
};

TEST_F(EliteAndLegionCommands, TheBackgroundEndsEachUnderItsTagAndLeavesAnotherClassRunning) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  CGameApp app;
  struct Row {
    const char* what;
    std::function<CBattleBaseLayer*()> open;
    int endCmd;  // 0: the battle goes on
  };
  const Row rows[] = {
      {"raid under 1001", [&]() -> CBattleBaseLayer* { return open(base()); }, 42},
      {"elite under 1044", [&]() -> CBattleBaseLayer* { return openElite(base()); }, 283},
      {"legion under 1037", [&]() -> CBattleBaseLayer* { return openLegion(base()); }, 149},
      {"another class under 1037",
       [&]() -> CBattleBaseLayer* {
         IPublicData::m_battle_info = base();
         OtherBattleUnder1037* other = OtherBattleUnder1037::create();
         // Same tag and z-order as the legion screen, so a handler that went by the tag alone
         // would take this one for a legion battle.
         if (other != nullptr) scene->addChild(other, 1037, 1037);
         built();
         return other;
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CBattleBaseLayer* screen = row.open();
    ASSERT_NE(screen, nullptr);
    // Must hold before the app goes to the background; otherwise a battle that was not running
    // could pass for one that was ended.
    ASSERT_TRUE(screen->isInBattle());
    const std::vector<int> sent =
        testsupport::commandsSentBy(server, [&] { app.applicationDidEnterBackground(); });
    if (row.endCmd != 0) {
      // The whole list is compared, so a second end command, or one belonging to another mode,
      // fails the row.
      EXPECT_EQ(sent, std::vector<int>{row.endCmd});
      EXPECT_FALSE(screen->isInBattle());
      EXPECT_TRUE(screen->isEndSent());
    } else {
      EXPECT_EQ(sent, std::vector<int>{});
      EXPECT_TRUE(screen->isInBattle());
    }
    // Returns the app to the foreground, so the next row starts from a running app and not from
    // one already in the background.
    app.applicationWillEnterForeground();
    screen->removeFromParent();
    // Opening the raid sets the fixture's pointer, which must not go on pointing at a screen that
    // has just been removed.
    battle = nullptr;
  }
}

}  // namespace
}  // namespace battlescreens
