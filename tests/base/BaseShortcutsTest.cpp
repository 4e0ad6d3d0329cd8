// The home base's shortcuts on a real base map: the pointing hand (one at a
// time, gone after 6 s), the upgrade, production, collect and panel jumps,
// the troops-low tip with its two buttons, the ways on from it by caller as
// the loopback server receives them, the recharge jump and the re-login.
#include <functional>
#include <string>
#include <vector>

#include "BaseKit.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "boss/WorldBossLayer.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "generals/GeneralSearchLayer.h"
#include "progression/VIPLayer.h"
#include "session/CLoadingLayer.h"
#include "session/CTransitionLayer.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using engine::Vec2;

// A reply handed to `screen` as the session's dispatch would.
void answer(IMsgProcess* screen, int cmd, const google::protobuf::MessageLite& m) {
  // In a void helper this returns from the helper alone: a missing screen is recorded as a
  // failure, and the calling check goes on to its next line.
  ASSERT_NE(screen, nullptr);
  // The buffer gets a zero byte after the message, but the length handed over leaves it out: a
  // 10-byte message travels in an 11-byte buffer announced as 10.
  std::string body = m.SerializeAsString();
  body.push_back('\0');
  screen->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

// Tests place buildings on the map, call a jump on the base and then look for its effect in the
// scene, among the pointers or at the loopback server. The members are public because the check
// functions of the caller table reach them through a Shortcuts reference, which protected access
// would refuse inside a test's own derived class.
class Shortcuts : public BaseTest {
 public:
  // The base has to exist before the map can become its child. If the map fails to load, the fatal
  // check ends the set-up and the framework skips the test body, so no test works with a null map.
  void SetUp() override {
    BaseTest::SetUp();
    addTable(CCorpsData::create());
    makeBase();
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    ASSERT_NE(map, nullptr);
    base->addChild(map);
  }
  // These are statics and outlive the fixture, so what one test leaves (stamina 5, the arena
  // opponent 900, barracks 73, search result 77) would still be there for the next one.
  void TearDown() override {
    IPublicData::m_nStamina = 0;
    IPublicData::m_arena_random_info.Clear();
    IPublicData::m_produce_info.Clear();
    GeneralSearchLayer::m_nLastAttackResultID = 0;
    BaseTest::TearDown();
  }

  // A building of the player on a tile, finished and idle or, when `busy`,
  // under construction; a few ticks let it take the status it gives itself.
  CEntity* building(int kind, int lv, int x, int y, int id, bool busy = false) {
    // The id given here is the one the tests later compare with the entity id of an opened panel,
    // so it has to differ between the buildings of one test.
    CEntity* made = CUnitMgr::getUnitMgr()->createBuildingUnit(
        kUid, kind, lv,
        map->convertTileToMapCoord(Vec2(static_cast<float>(x), static_cast<float>(y))), id, true);
    // A fatal check cannot be used in a function that returns a value, hence the plain expectation
    // followed by an explicit null return.
    EXPECT_NE(made, nullptr) << kind << " " << lv;
    if (made == nullptr) return nullptr;
    EXPECT_EQ(made->getLv(), lv);
    // This has to come before the ticks: they settle the status, and a building with a build time
    // then ends in STATUS_STAND, where an untouched one ends in STATUS_IDLE.
    if (busy) static_cast<CBuildingUnit*>(made)->setBuildTime(0);
    frames.advance(0.1);
    EXPECT_EQ(made->getStatus(), busy ? STATUS_STAND : STATUS_IDLE) << kind << " " << lv;
    return made;
  }
  // The pointers anywhere on the map.
  std::vector<engine::Node*> hands() const {
    std::vector<engine::Node*> out;
    // The lambda is held in a std::function so that it can call itself. It goes depth first
    // through the whole tree, also below a match, so a second hand on another building would be
    // counted as well.
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
      for (engine::Node* child : node->getChildren()) {
        if (child->getName() == "skik_action") out.push_back(child);
        walk(child);
      }
    };
    walk(map);
    return out;
  }
  CTipsLayer* tips() const {
    // Null when nothing carries the tag and also when the node there is of another type.
    return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS));
  }
  static std::string textOf(engine::Node* root, const char* name) {
    auto* text = dynamic_cast<engine::ui::Text*>(find(root, name));
    // The placeholder keeps a missing label apart from one that is there with an empty text.
    return text != nullptr ? text->getString() : "<none>";
  }
  template <class T>
  T* opened(const char* name) const {
    // The cast also gives null for a node of another type under this name, so checks that no
    // screen exists at all ask the scene by name instead.
    return dynamic_cast<T*>(scene->getChildByName(name));
  }
  void closeScreens() {
    // Each name is looked up until none is left, since several children may share it. Screens
    // outside the list, such as WipeOutLayer, stay open, and so do the pointing hands, which are
    // on the map and not directly on the scene.
    for (const char* name :
         {"TroopsProduceLayer", "ResInfoLayer", "TechCenterLayer", "BossInfoLayer",
          "PVELevelSelectLayer", "BattleSelectLayer", "VIPLayer", "WorldBossLayer",
          "GeneralSearchLayer"}) {
      while (engine::Node* open = scene->getChildByName(name)) open->removeFromParent();
    }
    while (engine::Node* tip = scene->getChildByTag(LAYER_TAG_TIPS)) tip->removeFromParent();
  }

  // Borrowed: the base holds the map as its child, so the pointer is good only as long as the base
  // is.
  CTileMap* map = nullptr;
};

TEST_F(Shortcuts, ThePointerStandsOnceAndGoesAfterSixSeconds) {
  EXPECT_FALSE(base->isFindBuilding(10001)) << "no building of the kind";
  building(10001, 1, 10, 10, 41, true);
  EXPECT_FALSE(base->isFindBuilding(10001)) << "a building under construction is not pointed at";
  // The busy building 41 stays on the map at another tile, so the position check below also shows
  // which of the two was chosen.
  CEntity* standing = building(10001, 1, 20, 20, 42);
  EXPECT_TRUE(base->isFindBuilding(10001));
  // The second call still reports success although the hand is already there; the count of one
  // below shows that it added no other.
  EXPECT_TRUE(base->isFindBuilding(10001));
  base->addTipAction();  // no production building: nothing
  ASSERT_EQ(hands().size(), 1u);
  EXPECT_EQ(hands()[0]->getPosition(), standing->getPosition());
  // 5.9 s and then 0.2 s more make 6.1 s, which puts one look on each side of the 6 s limit.
  frames.advance(5.9);
  EXPECT_EQ(hands().size(), 1u);
  frames.advance(0.2);
  EXPECT_TRUE(hands().empty());
  // The production building's hand needs no idle building.
  CEntity* works = building(10009, 1, 30, 30, 43);
  base->addTipAction();
  ASSERT_EQ(hands().size(), 1u);
  EXPECT_EQ(hands()[0]->getPosition(), works->getPosition());
}

TEST_F(Shortcuts, TheUpgradeJumpOpensTheHighestBelowTheLimitOrPointsAtAnIdleOne) {
  // Levels 2, 4 and 6, all busy, below 5: the level-4 one's panel.
  building(10001, 2, 10, 10, 51, true);
  building(10001, 4, 14, 10, 52, true);
  // Level 6 is over the limit of 5, so a choice by highest level alone would open 53 instead of
  // 52.
  CEntity* six = building(10001, 6, 18, 10, 53, true);
  base->choseNeedBuildForUpgrade(10001, 5);
  auto* panel = opened<ResInfoLayer>("ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getEntityID(), 52);
  EXPECT_EQ(panel->getViewType(), BaseInfoLayer::VIEW_UPGRADE);
  EXPECT_TRUE(hands().empty());
  closeScreens();
  // One of them idle again (its work ended): the hand on it, no panel.
  static_cast<CBuildingUnit*>(six)->accomplishUpgrade(false);
  ASSERT_EQ(six->getStatus(), STATUS_IDLE);
  // The idle building was made at level 6, above the limit of 5, and still gets the hand: the
  // limit counts only when choosing among busy ones.
  base->choseNeedBuildForUpgrade(10001, 5);
  EXPECT_EQ(opened<ResInfoLayer>("ResInfoLayer"), nullptr);
  ASSERT_EQ(hands().size(), 1u);
  EXPECT_EQ(hands()[0]->getPosition(), six->getPosition());
  // No building of the kind: nothing.
  closeScreens();
  base->choseNeedBuildForUpgrade(10003, 5);
  // Only the panel is checked here, because the hand from the step before may still be standing.
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), nullptr);
}

TEST_F(Shortcuts, TheCollectJumpTakesTheBuildingOfTheTaskEvent) {
  CEntity* emptyMine = building(10001, 1, 10, 10, 61);
  CEntity* fullMine = building(10001, 1, 14, 14, 62);
  CEntity* store = building(10003, 1, 20, 20, 63);
  // Gives null for an empty selection and for several units, so each comparison below also proves
  // that exactly one building is selected.
  auto selected = [&]() -> CEntity* {
    const auto units = base->getSelectUnits();
    return units.size() == 1 ? units[0] : nullptr;
  };
  // 9, the mines (10001): without resources anywhere, the first one.
  base->skipCollectResource(9);
  EXPECT_EQ(selected(), emptyMine);
  // The one with resources to collect, though it comes later.
  msg::resource_info stored;
  stored.set_gold(50);
  dynamic_cast<CBuildingUnit*>(fullMine)->setStoreResource(stored);
  // Makes sure that the mine really has something to collect; otherwise a wrong pick below could
  // come from the preparation and not from the jump.
  ASSERT_TRUE(dynamic_cast<CBuildingUnit*>(fullMine)->canCollect());
  base->skipCollectResource(9);
  EXPECT_EQ(selected(), fullMine);
  // 8: the store (10003).
  base->skipCollectResource(8);
  EXPECT_EQ(selected(), store);
  // Any other event: the selection stays as it is.
  for (int other : {7, 10, 0}) {
    // The store is selected when the loop starts, so an event that cleared the selection would be
    // noticed just like one that moved it.
    base->skipCollectResource(other);
    EXPECT_EQ(selected(), store) << other;
  }
}

TEST_F(Shortcuts, ThePanelAndProductionJumps) {
  // The map has no buildings yet, so both jumps must come back without opening anything.
  base->openBuildingUI(10012);
  base->skipDrillSoldier();
  EXPECT_EQ(opened<TechCenterLayer>("TechCenterLayer"), nullptr);
  EXPECT_EQ(opened<TroopsProduceLayer>("TroopsProduceLayer"), nullptr);
  building(10017, 1, 10, 10, 71);
  base->openBuildingUI(10017);
  auto* boss = opened<BossInfoLayer>("BossInfoLayer");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->getEntityID(), 71);
  EXPECT_EQ(boss->getViewType(), BaseInfoLayer::VIEW_FUNCTION);
  closeScreens();
  base->openBuildingUI(10001);  // only centres
  EXPECT_EQ(scene->getChildByName("ResInfoLayer"), nullptr);
  // The barracks with room in the last production reply.
  building(10009, 1, 20, 20, 72);
  building(10009, 1, 24, 24, 73);
  // The reply names only 73, although 72 was built first. Opening 73 therefore shows that the
  // reply decides and not the order of building.
  IPublicData::m_produce_info.add_barracks()->set_id(73);
  base->skipDrillSoldier();
  auto* production = opened<TroopsProduceLayer>("TroopsProduceLayer");
  ASSERT_NE(production, nullptr);
  EXPECT_EQ(production->getEntityId(), 73);
  EXPECT_EQ(production->getViewType(), BaseInfoLayer::VIEW_PRODUCE);
}

TEST_F(Shortcuts, TheTroopsLowTipByShare) {
  building(10009, 3, 10, 10, 81);
  building(10009, 5, 14, 14, 82);
  building(10009, 5, 18, 18, 83);
  struct Case {
    const char* name;
    int cur, max;
    bool shown;
    bool cancelEnabled;
  };
  // The limit is included: 20 * 100 / 100 = 20 shows the tip and 21 does not. A capacity of 0 or
  // less cannot be divided by and counts as low. The last row would overflow if 2147483647 * 100
  // were worked out in 32 bits. Cancel is enabled whenever there are troops at all: 5 of 0 allows
  // it, 0 of 100 does not. Where no tip is expected, the cancel value is not read.
  const Case cases[] = {
      {"20 of 100 is 20 %: the tip", 20, 100, true, true},
      {"21 of 100: the battle goes on", 21, 100, false, false},
      {"no troops: only the way to production", 0, 100, true, false},
      {"no capacity yet counts as none", 5, 0, true, true},
      {"a capacity below 0 too", 5, -3, true, true},
      {"the share of the largest army", 2147483647, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tip left from the row before would be taken for this row's.
    closeScreens();
    IPublicData::m_nCurTroops = c.cur;
    IPublicData::m_nMaxTroops = c.max;
    EXPECT_EQ(base->IsShowSoldierNoEnoughTip("ChatLayer", false, 7, 0, nullptr), c.shown);
    CTipsLayer* tip = tips();
    ASSERT_EQ(tip != nullptr, c.shown);
    if (tip == nullptr) continue;
    // The numbers are shown as they are, without correction: the row with the negative capacity
    // reads "Troops 5 of -3".
    EXPECT_EQ(textOf(tip, "desc_lab"),
              "Troops " + std::to_string(c.cur) + " of " + std::to_string(c.max));
    EXPECT_EQ(textOf(tip, "txt_lab"), "Train");
    auto* cancel = dynamic_cast<engine::ui::Button*>(find(tip, "go_on_battle"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getTitleText(), "Fight on");
    EXPECT_EQ(cancel->isTouchEnabled(), c.cancelEnabled);
  }
  // OK: production on the highest building, the first of equal levels.
  closeScreens();
  IPublicData::m_nCurTroops = 10;
  IPublicData::m_nMaxTroops = 100;
  ASSERT_TRUE(base->IsShowSoldierNoEnoughTip("WorldBossLayer", false, 3, 0, nullptr));
  touch.tapNode(find(tips(), "ok_btn"));
  frames.step();
  auto* production = opened<TroopsProduceLayer>("TroopsProduceLayer");
  ASSERT_NE(production, nullptr);
  // 81 has level 3, while 82 and 83 both have level 5; the first of those two wins.
  EXPECT_EQ(production->getEntityId(), 82);
  EXPECT_EQ(tips(), nullptr);
  // Cancel goes on with the caller's start (a revenge's pick).
  ASSERT_TRUE(base->IsShowSoldierNoEnoughTip("ChatLayer", false, 3, 0, nullptr));
  // Troops are still 10 of 100, so the tip comes up again. Its second button must send one
  // request, the same 44 that the revenge row of the caller table expects.
  const auto sent = sentBy([&] {
    touch.tapNode(find(tips(), "go_on_battle"));
    frames.step();
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 44);
}

TEST_F(Shortcuts, GoingOnWithTheBattleByCaller) {
  // The arena row passes only the enemy id 900. The position 4 in its request can therefore come
  // only from this list.
  IPublicData::m_arena_random_info.add_arena_users()->set_enemy_id(900);
  IPublicData::m_arena_random_info.mutable_arena_users(0)->set_enemy_pos(4);
  struct Case {
    const char* name;
    // Runs before the recording starts, so requests made by a screen's own opening do not count as
    // the row's.
    std::function<void()> before;
    const char* caller;
    // For BattleSelectLayer this separates opening the menu (true) from starting the raid in a
    // menu already open (false).
    bool fromTask;
    // Its meaning depends on the caller: 4242 is an enemy's uid, 1000002 a boss id, 77 a search
    // result and 3 the menu entry to mark.
    int a;
    // The exact requests in order; an empty list demands that nothing is sent.
    std::vector<int> cmds;
    std::function<void(Shortcuts&, const std::vector<testsupport::GameTestServer::Frame>&)> check;
  };
  // The order of the rows matters. Those with a closed screen rely on it being gone: closeScreens
  // removes the boss and search screens before the next row, the arena pop-up leaves by itself,
  // and the row with the closed battle-mode menu stands before the one that opens it.
  const std::vector<Case> cases = {
      {"the revenge picks the attacker by uid",
       nullptr,
       "ChatLayer",
       false,
       4242,
       {44},
       [](Shortcuts&, const auto& sent) {
         msg::pick_enemy_uid_send pick;
         ASSERT_TRUE(pick.ParseFromString(sent[0].body));
         EXPECT_EQ(pick.enemy_id(), 4242);
       }},
      {"the world boss screen starts its attack",
       [this] {
         ASSERT_NE(WorldBossLayer::create(), nullptr);
         frames.advance(0.4);  // its opening asks for the boss
       },
       "WorldBossLayer",
       false,
       1000002,
       {161},
       [](Shortcuts&, const auto& sent) {
         msg::start_bb_attack_send start;
         ASSERT_TRUE(start.ParseFromString(sent[0].body));
         EXPECT_EQ(start.uid(), kUid);
         EXPECT_EQ(start.boss_id(), 1000002);
         // The screen awaits the answer as its own.
         msg::start_bb_attack_reply refused;
         // The log line looked for below would mean that the request went out without the screen
         // noting that it waits for an answer. A refusal is enough to test this, as the reply only
         // has to be accepted as expected.
         refused.mutable_reply()->set_err_no(5);
         testsupport::LogCapture log;
         answer(WorldBossLayer::getWorldBossLayer(), 161, refused);
         EXPECT_FALSE(log.contains("WorldBossLayer: reply 161 with no request waiting, ignored"));
       }},
      {"the general search screen picks its result",
       [] { ASSERT_NE(GeneralSearchLayer::create(), nullptr); },
       "GeneralSearchLayer",
       false,
       77,
       {172},
       [](Shortcuts&, const auto& sent) {
         msg::gb_pick_enemy_send pick;
         ASSERT_TRUE(pick.ParseFromString(sent[0].body));
         EXPECT_EQ(pick.result_id(), 77);
         EXPECT_EQ(GeneralSearchLayer::m_nLastAttackResultID, 77);
         // The screen awaits the answer as its own.
         msg::gb_pick_enemy_reply refused;
         refused.mutable_reply()->set_err_no(5);
         // The capture has to exist before the reply is handed over, or the line it looks for
         // would go by unrecorded.
         testsupport::LogCapture log;
         answer(GeneralSearchLayer::getGeneralSearchLayer(), 172, refused);
         EXPECT_FALSE(log.contains("GeneralSearchLayer: reply 172 with no request waiting, ignored"));
       }},
      {"the arena opponent pop-up starts the arena attack and goes",
       [] { ASSERT_NE(JJCEnemyMsgLayer::createWithArenaInfo(msg::arena_info()), nullptr); },
       "JJCEnemyMsgLayer",
       false,
       900,
       {82},
       [](Shortcuts& t, const auto& sent) {
         msg::start_arena_attack_send start;
         ASSERT_TRUE(start.ParseFromString(sent[0].body));
         EXPECT_EQ(start.enemy_id(), 900);
         EXPECT_EQ(start.enemy_pos(), 4);
         EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
         (void)t;
       }},
      {"a closed arena opponent pop-up starts nothing",
       nullptr,
       "JJCEnemyMsgLayer",
       false,
       900,
       {},
       nullptr},
      {"a closed stage pop-up starts nothing", nullptr, "WipeOutLayer", false, 5, {}, nullptr},
      {"a closed world boss screen starts nothing", nullptr, "WorldBossLayer", false, 1000002, {},
       nullptr},
      {"a closed general search starts nothing", nullptr, "GeneralSearchLayer", false, 77, {},
       nullptr},
      {"a closed battle-mode menu starts nothing",
       nullptr,
       "BattleSelectLayer",
       false,
       0,
       {},
       nullptr},
      {"without an elite map its go-on starts nothing", nullptr, "EliteSelectLayer", true, 31, {}, nullptr},
      {"an unknown caller starts nothing", nullptr, "SomeLayer", true, 1, {}, nullptr},
      {"the raid from the open menu, no shield: the pick behind a transition",
       [] { ASSERT_NE(BattleSelectLayer::create(), nullptr); },
       "BattleSelectLayer",
       false,
       0,
       {40},
       [](Shortcuts& t, const auto&) {
         EXPECT_EQ(t.tips(), nullptr);
         // The loop sets the type to 0 before each row, so the 2 comes from this call.
         EXPECT_EQ(IPublicData::m_nBattleType, 2);
       }},
      {"the task's battle-mode menu marks its entry",
       nullptr,
       "BattleSelectLayer",
       true,
       3,
       {},
       [](Shortcuts& t, const auto&) {
         auto* menu = t.opened<BattleSelectLayer>("BattleSelectLayer");
         ASSERT_NE(menu, nullptr);
         EXPECT_EQ(menu->getSkillTag(), 3);
       }},
      {"the task's campaign opens the stage map",
       nullptr,
       "PVELevelSelectLayer",
       true,
       4,
       {45},
       [](Shortcuts& t, const auto&) {
         EXPECT_NE(t.opened<PVELevelSelectLayer>("PVELevelSelectLayer"), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closeScreens();
    IPublicData::m_nBattleType = 0;
    if (c.before) c.before();
    const auto sent = sentBy([&] {
      base->callFuncGoOnBattle(c.caller, c.fromTask, c.a, 0, nullptr);
      frames.advance(0.4);  // past a transition's darkening
    });
    std::vector<int> cmds;
    for (const auto& frame : sent) cmds.push_back(frame.cmd);
    EXPECT_EQ(cmds, c.cmds);
    // The check reads sent[0] without testing the size, so it may run only when the commands
    // matched; for a row that expects one command, that guarantees the frame is there.
    if (c.check && cmds == c.cmds) c.check(*this, sent);
  }
  IPublicData::m_nBattleType = 0;
}

TEST_F(Shortcuts, TheRaidUnderAShieldAsksFirstAndTheStageChecksItsStamina) {
  // The shield: a confirmation (59, 58) whose OK starts the raid.
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  // The shield is a value on the base itself, so it lasts for the rest of this test.
  base->m_nSheildCD = 100;
  base->callFuncGoOnBattle("BattleSelectLayer", false, 0, 0, nullptr);
  ASSERT_NE(tips(), nullptr);
  EXPECT_EQ(textOf(tips(), "title_lab"), CMsgTxt::getMsgTxt(59));
  EXPECT_EQ(textOf(tips(), "desc_lab"), CMsgTxt::getMsgTxt(58));
  // The question alone must not start anything; the transition and request 40 wait for the OK.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  const auto sent = cmdsSentBy([&] {
    touch.tapNode(find(tips(), "ok_btn"));
    frames.advance(0.4);
  });
  EXPECT_EQ(sent, std::vector<int>{40});
  closeScreens();
  // The stage part below expects no transition on the scene, so the raid's is given time to pass
  // first.
  frames.advance(6);

  // The stage pop-up: too little stamina offers stamina (586), else the
  // attack starts behind a transition.
  ASSERT_NE(WipeOutLayer::createWithInfo(1, "Stage 1", 3), nullptr);
  // 4 and 5 lie on either side of the limit: with 4 the offer comes and no transition, with 5 the
  // transition and no offer.
  IPublicData::m_nStamina = 4;
  base->callFuncGoOnBattle("WipeOutLayer", false, 5, 0, nullptr);
  ASSERT_NE(tips(), nullptr);
  EXPECT_EQ(textOf(tips(), "desc_lab"), CMsgTxt::getMsgTxt(586));
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // Takes the offer away so that the next look at the tips speaks for the second call alone. The
  // stage pop-up is not among the screens closed here and stays open for that call.
  closeScreens();
  IPublicData::m_nStamina = 5;
  base->callFuncGoOnBattle("WipeOutLayer", false, 5, 0, nullptr);
  EXPECT_EQ(tips(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
}

TEST_F(Shortcuts, TheRechargeJumpOnlyFromAnOpenScreen) {
  base->callFuncOpenRechargeLayer("CResTransitionLayer");
  EXPECT_EQ(scene->getChildByName("VIPLayer"), nullptr);
  // A plain layer with the right name is enough, which shows that the jump finds the calling
  // screen by name and not by type.
  engine::Layer* draw = engine::Layer::create();
  scene->addChild(draw);
  draw->setName("CResTransitionLayer");
  base->callFuncOpenRechargeLayer("CResTransitionLayer");
  auto* vip = opened<VIPLayer>("VIPLayer");
  ASSERT_NE(vip, nullptr);
  EXPECT_EQ(vip->getType(), VIPLayer::TYPE_RECHARGE);
  // The calling screen is only looked for after a frame has passed, so its removal need not be
  // immediate.
  frames.step();
  EXPECT_EQ(scene->getChildByName("CResTransitionLayer"), nullptr);
}

TEST_F(Shortcuts, TheReLoginSendsThePlatformIdentityOnly) {
  // The identity is kept in statics shared with the other tests, so the old values are saved here
  // and put back after the call.
  const int channel = IPublicData::m_nChannel, pid = IPublicData::m_nPid, sid = IPublicData::m_nSid;
  const std::string puid = IPublicData::m_sPUid;
  IPublicData::m_nChannel = 3;
  IPublicData::m_nPid = 8;
  IPublicData::m_sPUid = "platform-7";
  IPublicData::m_nSid = 2;
  // Filled on purpose: with an empty value, a login without wx_id would not show that the field is
  // left out.
  IPublicData::m_sWXID = "wx";
  CLoadingLayer::m_bFileCheck = true;
  const auto sent = sentBy([&] { base->delayReLogin(0); });
  // Everything is put back before the first fatal check, which would leave the test at once and
  // skip any restoring placed after it.
  IPublicData::m_sWXID.clear();
  CLoadingLayer::m_bFileCheck = false;
  IPublicData::m_nChannel = channel;
  IPublicData::m_nPid = pid;
  IPublicData::m_nSid = sid;
  IPublicData::m_sPUid = puid;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 10);
  msg::login_send login;
  ASSERT_TRUE(login.ParseFromString(sent[0].body));
  EXPECT_EQ(login.channel(), 3);
  EXPECT_EQ(login.pid(), 8);
  EXPECT_EQ(login.puid(), "platform-7");
  EXPECT_EQ(login.sid(), 2);
  EXPECT_EQ(login.check(), 1);
  EXPECT_FALSE(login.has_wx_id());
  // Nothing of the session: the body is exactly these five fields.
  msg::login_send expected;
  expected.set_channel(3);
  expected.set_pid(8);
  expected.set_puid("platform-7");
  expected.set_sid(2);
  expected.set_check(1);
  // Comparing the bytes also catches a field that no line above asks about, since any further
  // field that was set would lengthen the body.
  EXPECT_EQ(sent[0].body, expected.SerializeAsString());
}

TEST_F(Shortcuts, GoingToTheLegionBaseTakesTheHomeBaseOut) {
  base->gotoRBBase();
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  // The call has already taken the layer out, so the fixture must not keep a pointer to it. The
  // map was its child and must not be used after this either.
  base = nullptr;
}

}  // namespace
