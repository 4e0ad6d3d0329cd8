// The way back from the settlement: the leave touch, the medal screen on a
// rank change, the return by battle type with its request at the test game
// server, and the idle logout.

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "engine/scene/Layer.h"
#include "progression/CMedalLayer.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

#include <memory>

#include "data/UIConfig.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::GameTestServer;

// Drives the way out of a finished settlement, from the touch to the screen it ends on. A return
// test plays a settlement until it may be left, taps, runs two seconds of frames so the transition
// passes, and then looks at the scene and the home base. Requests are read back from a local game
// server. The battle type, task screen type, legion and gold are static in IPublicData, so a test
// sets those it needs before the tap.
class ReturnFromBattle : public BattleScreenTest {
 public:
  // The wait for the accepted connection keeps a test from sending before the server can record
  // it. EXPECT is used because ASSERT returns from its function, which a constructor does not
  // allow.
  ReturnFromBattle() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    // The stage map a campaign return opens needs its star bar's placements.
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
  }
  std::unique_ptr<UIConfig> ui;
  ~ReturnFromBattle() override {
    IPublicData::m_nLegion = 0;
  }
  // Returns the frames with this command received since the server started, not just since the
  // last call. The marker follows them on the same connection, which keeps order, so once it has
  // arrived an empty result means the request was not sent, rather than still on its way.
  std::vector<GameTestServer::Frame> sent(int cmd) {
    ComService::ShareComService()->SendCmd(kMarker, std::string());
    // Markers of earlier calls stay in the frame list, so the wait needs one more than were sent
    // before: on the third call this is 2 and the wait ends at 3.
    const size_t markers = markersSent++;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == kMarker;
      return seen > markers;
    }));
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }
  // A settlement over a stand-in battle screen, played to its end.
  WinSettlementLayer* playedSettlement(int stars, engine::Node* below) {
    msg::battle_end_info info;
    info.set_star(stars);
    WinSettlementLayer* s = WinSettlementLayer::createWithData(info, below);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    // Even an empty reward starts the sequence; without one the step counter stays at 0 and the
    // loop below would run out its 6000 frames.
    s->setReward(msg::end_attack_reward());
    for (int i = 0; i < 6000 && !s->mayLeave(); ++i) frames.step();
    EXPECT_TRUE(s->mayLeave());
    return s;
  }
  engine::Layer* standInBattle() {
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer, LAYER_TAG_BATTLE, LAYER_TAG_BATTLE);
    return layer;
  }
  void tap() {
    touch.began(1, Vec2(640, 360));
    touch.ended(1, Vec2(640, 360));
  }
  static constexpr int kMarker = 81;
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

struct ReturnCase {
  int battleType;
  int taskUi;
  bool bossEx;
  int cmd;          // request expected, 0 for none
  bool stageMap;    // the campaign stage map opened
  bool arena;       // the arena screen opened
};

class ReturnTable : public ReturnFromBattle, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTable, ReturnGoesToTheModeScreenAndBuildsTheHomeBase) {
  const ReturnCase& c = GetParam();
  IPublicData::m_nTaskUI_Type = c.taskUi;
  IPublicData::m_nLegion = 77;
  engine::Layer* battle = standInBattle();
  // The return takes the battle out of the scene, which may drop its last reference; this one
  // keeps the pointer valid for the getParent check.
  battle->retain();
  WinSettlementLayer* s = playedSettlement(3, battle);
  ASSERT_NE(s, nullptr);
  // Set before the tap because the way back is chosen by it when the settlement is left, not when
  // it is created.
  IPublicData::m_nBattleType = c.battleType;
  s->setBossEx(c.bossEx);
  tap();
  ASSERT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(2.0);
  EXPECT_EQ(battle->getParent(), nullptr);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(scene->getChildByName("PVELevelSelectLayer") != nullptr ||
                childOf<PVELevelSelectLayer>() != nullptr,
            c.stageMap);
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer() != nullptr, c.arena);
  // All five requests are checked in each case, so a wrong extra one is caught as well: a boss
  // fight with bossEx must send one 166 and no 160. A case with cmd 0 expects none of them.
  for (int cmd : {140, 160, 166, 280, 291}) {
    SCOPED_TRACE(cmd);
    std::vector<GameTestServer::Frame> requests = sent(cmd);
    EXPECT_EQ(requests.size(), cmd == c.cmd ? 1u : 0u);
    if (cmd == 140 && c.cmd == 140 && requests.size() == 1) {
      msg::get_rb_info_send body;
      ASSERT_TRUE(body.ParseFromString(requests[0].body));
      EXPECT_EQ(body.legion_id(), 77);
      EXPECT_EQ(body.uid(), kPlayer);
    }
  }
  battle->release();
}

// The task screen type decides along with the battle type: a campaign battle opens the stage map
// with 2 but not with 1, and a legion battle sends 140 with 2 but nothing with 1. The home base is
// expected in every case.
INSTANTIATE_TEST_SUITE_P(
    ByBattleType, ReturnTable,
    ::testing::Values(ReturnCase{BATTLE_PVE, 2, false, 0, true, false},
                      ReturnCase{BATTLE_PVE, 1, false, 0, false, false},
                      ReturnCase{BATTLE_ARENA, 2, false, 0, false, true},
                      ReturnCase{BATTLE_LEGION, 2, false, 140, false, false},
                      ReturnCase{BATTLE_LEGION, 1, false, 0, false, false},
                      ReturnCase{BATTLE_BOSS, 2, false, 160, false, false},
                      ReturnCase{BATTLE_BOSS, 2, true, 166, false, false},
                      ReturnCase{BATTLE_ELITE, 2, false, 280, false, false},
                      ReturnCase{BATTLE_ALLPVP, 2, false, 291, false, false},
                      ReturnCase{BATTLE_PVP, 2, false, 0, false, false}));

TEST_F(ReturnFromBattle, RankChangeShowsTheMedalScreenFirstAndReturnsWhenItCloses) {
  testsupport::LogCapture log;
  WinSettlementLayer* s = playedSettlement(3, nullptr);
  ASSERT_NE(s, nullptr);
  s->setPreRank(4);
  tap();
  EXPECT_TRUE(log.contains("WinSettlementLayer::onTouchEnded m_nPreLv = 0"));
  auto* medal = dynamic_cast<CMedalLayer*>(scene->getChildByTag(LAYER_TAG_MEDAL));
  ASSERT_NE(medal, nullptr);
  EXPECT_EQ(medal->getPreRank(), 4);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // More touches meanwhile start nothing.
  tap();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  int medals = 0;
  for (engine::Node* child : scene->getChildren()) medals += dynamic_cast<CMedalLayer*>(child) ? 1 : 0;
  EXPECT_EQ(medals, 1);
  medal->close();
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(2.0);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
}

TEST_F(ReturnFromBattle, CampaignLevelUpReturnsAtOnceWithoutTheMedalScreen) {
  IPublicData::m_nBattleType = BATTLE_PVE;
  WinSettlementLayer* s = playedSettlement(3, nullptr);
  ASSERT_NE(s, nullptr);
  s->setPreLv(9);
  // The same earlier rank brings up the medal screen in the test above; here the campaign battle
  // with an earlier level set goes straight back.
  s->setPreRank(4);
  tap();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_MEDAL), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(2.0);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
}

TEST_F(ReturnFromBattle, ASecondTouchStartsNoSecondReturn) {
  WinSettlementLayer* s = playedSettlement(0, nullptr);
  ASSERT_NE(s, nullptr);
  tap();
  CBaseLayer* before = nullptr;
  tap();
  frames.advance(2.0);
  before = CBaseLayer::getBaseLayer();
  ASSERT_NE(before, nullptr);
  int bases = 0;
  for (engine::Node* child : scene->getChildren()) bases += dynamic_cast<CBaseLayer*>(child) ? 1 : 0;
  EXPECT_EQ(bases, 1);
}

TEST_F(ReturnFromBattle, BattleTakenAwayElsewhereIsNotReachedFreed) {
  engine::Layer* battle = standInBattle();
  WinSettlementLayer* s = playedSettlement(3, battle);
  ASSERT_NE(s, nullptr);
  battle->removeFromParent();  // the settlement still holds it
  tap();
  frames.advance(2.0);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
}

TEST_F(ReturnFromBattle, AWayBackWhoseSettlementLeftMeanwhileDoesNothing) {
  for (const bool medal : {true, false}) {
    SCOPED_TRACE(medal ? "the medal screen closes after the settlement left"
                       : "the transition fades in after the settlement left");
    // The base layer must start out null, or the check at the end of the pass could not tell an
    // old home base from one built by the return.
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    // A marker value: a return that went through would reset the player model and lose it.
    IPublicData::m_nGold = 1234;
    WinSettlementLayer* s = playedSettlement(3, nullptr);
    ASSERT_NE(s, nullptr);
    if (medal) s->setPreRank(4);
    tap();
    // Something else takes the settlement away while its way back runs.
    s->removeFromParent();
    if (medal) {
      auto* shown = dynamic_cast<CMedalLayer*>(scene->getChildByTag(LAYER_TAG_MEDAL));
      ASSERT_NE(shown, nullptr);
      shown->close();
      EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
    }
    frames.advance(2.0);
    EXPECT_EQ(IPublicData::m_nGold, 1234) << "the player model is not reset";
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr) << "no home base is built";
  }
  IPublicData::m_nGold = 0;
}

TEST_F(ReturnFromBattle, IdleLogoutGoesOutOncePerSettlement) {
  WinSettlementLayer* s = WinSettlementLayer::createWithData(msg::battle_end_info(), nullptr);
  ASSERT_NE(s, nullptr);
  frames.advance(3.0);
  EXPECT_EQ(sent(11).size(), 0u);
  env.clock().advance(9001);
  // Frames go on after the logout is due, so one repeated on later frames would raise the total
  // above 1.
  frames.advance(5.0);
  EXPECT_EQ(sent(11).size(), 1u);
}

}  // namespace
}  // namespace battlescreens
