// One moment is the end of an attack: a give-up or the battle timer cut the
// fight while a store is about to fall. The field goes on for the second
// before the end step, but nothing of that second enters the record: the
// end command the test game server gets over the real session and the
// replay of that record agree with the rating of the moment of the end.

#include <gtest/gtest.h>

#include <set>

#include "BattleScreenKit.h"
#include "battlescreens/BattleRating.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/EntityAction.h"
#include "engine/ui/Helper.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LiveBattle.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::GameTestServer;
using testsupport::HeadlessBattle;
using testsupport::LiveBattle;

constexpr float kDt = 0.05f;

class BattleOneEnd : public BattleScreenTest {
 public:
  BattleOneEnd() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    LiveBattle::armTheKinds(env, scene);
  }
  ~BattleOneEnd() override { closeBattle(); }

  // Two stores and four armed tanks close to them: no turret, so the
  // moment the wave goes in shifts the whole fight and nothing else.
  static msg::battle_start_info start() {
    HeadlessBattle::Scenario s;
    HeadlessBattle::Unit b;
    b.tile = Vec2(12, 12);
    s.buildings.push_back(b);
    b.tile = Vec2(16, 12);
    s.buildings.push_back(b);
    s.wave.resize(4);
    return LiveBattle::startRecordOf(s, kDefender);
  }
  static std::vector<Vec2> wave() {
    return {Vec2(10, 10), Vec2(11, 10), Vec2(18, 12), Vec2(18, 13)};
  }

  void closeBattle() {
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
    if (battle != nullptr) battle->removeFromParent();
    battle = nullptr;
    frames.step(kDt);
  }
  // The battle started by its countdown, nothing placed yet.
  void openStarted() {
    closeBattle();
    CEntity::clearEntityID();
    ASSERT_NE(open(start()), nullptr);
    for (int i = 0; i < 2000 && !battle->isStarted(); ++i) frames.step(kDt);
    ASSERT_TRUE(battle->isStarted());
    replyArrived(41);
  }
  void stepUntilTimer(float timer) {
    for (int i = 0; i < 5000 && battle->isInBattle() && battle->getTimer() > timer; ++i)
      frames.step(kDt);
  }
  void placeWave() {
    for (const Vec2& tile : wave()) {
      touch.tap(screenOf(tile));
      frames.step(kDt);
    }
  }
  // The timer of the first frame with a dead target; 1000 when none fell.
  float stepToFirstFall() {
    for (int i = 0; i < 5000 && battle->isInBattle(); ++i) {
      for (CEntity* e : battle->getTargets())
        if (e->isDead()) return battle->getTimer();
      frames.step(kDt);
    }
    return 1000;
  }
  // How long the wave takes to bring the first store down, in a battle of
  // its own; 0 when none fell.
  float waveTakes() {
    openStarted();
    if (battle == nullptr || !battle->isStarted()) return 0;
    const float placedAt = battle->getTimer();
    placeWave();
    const float fall = stepToFirstFall();
    return fall < 180 ? placedAt - fall : 0;
  }
  static std::set<int> deadNow() {
    std::vector<CEntity*> dead;
    CUnitMgr::getUnitMgr()->getAllUnit(-1, dead, true);
    std::set<int> ids;
    for (CEntity* e : dead) ids.insert(e->getEntityID());
    return ids;
  }
  void giveUp() {
    touch.tapNode(engine::ui::Helper::seekWidgetByName(battle, "btn_end"));
    CTipsLayer* tips = childOf<CTipsLayer>();
    ASSERT_NE(tips, nullptr);
    touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  }
  // The last end command the server got.
  msg::battle_end_info lastEnd() {
    std::vector<GameTestServer::Frame> ends;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      ends.clear();
      for (const auto& f : server.frames())
        if (f.cmd == 42) ends.push_back(f);
      return ends.size() > endsSeen;
    }));
    if (ends.size() <= endsSeen) return {};
    endsSeen = ends.size();
    replyArrived(42);
    msg::end_attack_enemy_send end;
    EXPECT_TRUE(end.ParseFromString(ends.back().body));
    return end.info();
  }
  // Steps from the moment of the end to the end command, then checks that
  // the record holds the moment: a target fell in that second (else the
  // case proves nothing), and neither it nor anything else that died after
  // the moment is recorded dead; the replay of the record plays to the
  // rating of the moment.
  void checkTheEnd(const std::set<int>& deadAtEnd, float timerAtEnd) {
    const float percentAtEnd = battle->getPercent();
    const int starsAtEnd = battle->getStars();
    for (int i = 0; i < 100 && !battle->isEndSent(); ++i) frames.step(kDt);
    ASSERT_TRUE(battle->isEndSent());
    std::set<int> late;
    for (int id : deadNow())
      if (deadAtEnd.count(id) == 0) late.insert(id);
    bool targetFell = false;
    for (CEntity* e : battle->getTargets()) targetFell |= late.count(e->getEntityID()) > 0;
    ASSERT_TRUE(targetFell) << "no target fell in the second after the end";

    const msg::battle_end_info end = lastEnd();
    ASSERT_TRUE(end.IsInitialized());
    EXPECT_EQ(end.replay().time_cost(), static_cast<int>(timerAtEnd));
    EXPECT_EQ(end.percent(), static_cast<int>(percentAtEnd));
    EXPECT_EQ(end.star(), starsAtEnd);
    for (const msg::build_info& b : end.builds()) {
      EXPECT_EQ(b.life(), deadAtEnd.count(b.id()) > 0 ? 0 : 1) << "building " << b.id();
    }
    auto noLateDeath = [&](int id,
                           const google::protobuf::RepeatedPtrField<msg::entity_action>& steps) {
      for (const msg::entity_action& a : steps) {
        if (a.type() == ACTION_DEAD) {
          EXPECT_EQ(deadAtEnd.count(id), 1u) << "entity " << id << " recorded dead after the end";
        }
      }
    };
    for (const msg::build_send& b : end.replay().builds())
      noLateDeath(b.build().id(), b.action_list());
    for (const msg::troop_send& t : end.replay().troops())
      noLateDeath(t.entity_id(), t.action_list());
    closeBattle();
    LiveBattle live(scene, frames, touch, server);
    for (const std::string& fault : live.replayFaults(end, kDt, 1)) ADD_FAILURE() << fault;
  }

  // What the end record names destroyed, rated: its targets are the builds
  // that are no wall pieces.
  static BattleRating::Result ratingOf(const msg::battle_end_info& end) {
    std::vector<BattleRating::Target> targets;
    for (const msg::build_info& b : end.builds()) {
      if (b.type() == StartRecordBuilder::kWall) continue;
      targets.push_back({b.type(), b.lv(), b.life() == 0});
    }
    return BattleRating::rate(targets);
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  size_t endsSeen = 0;
  // Going to the background; gone first, it ends the session.
  CGameApp app;
};

TEST_F(BattleOneEnd, AGiveUpJustBeforeAStoreFallsKeepsTheStoreInTheRecord) {
  const float takes = waveTakes();
  ASSERT_GT(takes, 0);

  // Again, the wave in so that the store falls at x.5 s left; the give-up
  // at x+1.05 s left, half a second before it, and the record's whole
  // seconds left (x+1) still before the fall.
  openStarted();
  const float fallAt = 150.5f;
  stepUntilTimer(fallAt + takes);
  placeWave();
  stepUntilTimer(fallAt + 0.55f);
  ASSERT_TRUE(battle->isInBattle());
  const std::set<int> deadAtEnd = deadNow();
  const float timerAtEnd = battle->getTimer();
  giveUp();
  ASSERT_FALSE(battle->isInBattle());
  checkTheEnd(deadAtEnd, timerAtEnd);
}

TEST_F(BattleOneEnd, TheTimerCutsTheFightHalfASecondBeforeAStoreFalls) {
  const float takes = waveTakes();
  ASSERT_GT(takes, 0);

  openStarted();
  stepUntilTimer(takes - 0.5f);
  placeWave();
  // The dead of the frame before the one whose timer ends the battle.
  std::set<int> deadAtEnd;
  for (int i = 0; i < 5000 && battle->isInBattle(); ++i) {
    deadAtEnd = deadNow();
    frames.step(kDt);
  }
  ASSERT_FALSE(battle->isInBattle());
  // Ended by the timer, not by the fall.
  EXPECT_LE(battle->getTimer(), 0);
  checkTheEnd(deadAtEnd, 0);
}

// An end between frames meets the field as it is then: a store that fell
// after the frame's rating, in the fight or to a hit between frames, is
// named destroyed in the record, and the record's stars and percent and the
// outcome rate it. A give-up is won with that star; the background end
// stays a loss with its stars and percent. The replay ends at the record's
// percent.
TEST_F(BattleOneEnd, AnEndRightAfterAFallRatesTheFallenStore) {
  struct Case {
    const char* what;
    bool hitBetweenFrames;  // else the first frame a store fell in
    bool background;        // else a give-up
  };
  const Case cases[] = {
      {"a give-up right after the frame a store fell in", false, false},
      {"a give-up right after a store fell between frames", true, false},
      {"the background end right after the frame a store fell in", false, true},
      {"the background end right after a store fell between frames", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openStarted();
    ASSERT_TRUE(battle->isStarted());
    placeWave();
    int ratedBefore = 0;
    if (c.hitBetweenFrames) {
      ASSERT_TRUE(deadNow().empty()) << "nothing fell yet";
      std::vector<CEntity*> own;
      CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
      ASSERT_FALSE(own.empty());
      CEntity* store = battle->getTargets().at(0);
      store->delHp(store->getCurrentHp() + 1, own[0]);
      ASSERT_TRUE(store->isDead());
    } else {
      ASSERT_LT(stepToFirstFall(), 180) << "no store fell";
      ratedBefore = battle->getStars();
    }
    if (c.background) {
      app.applicationDidEnterBackground();
    } else {
      giveUp();
    }
    ASSERT_FALSE(battle->isInBattle());
    for (int i = 0; i < 100 && !battle->isEndSent(); ++i) frames.step(kDt);
    const msg::battle_end_info end = lastEnd();
    ASSERT_TRUE(end.IsInitialized());
    const BattleRating::Result named = ratingOf(end);
    ASSERT_GT(named.stars, 0) << "a store named destroyed: 50 %, one star";
    if (c.hitBetweenFrames) {
      EXPECT_GT(named.stars, ratedBefore) << "the fall the frame did not rate";
    }
    EXPECT_EQ(end.percent(), static_cast<int>(named.percent));
    EXPECT_EQ(end.star(), named.stars);
    if (c.background) {
      EXPECT_FALSE(battle->isWin()) << "going to the background is a loss";
    } else {
      EXPECT_TRUE(battle->isWin()) << "given up with a star";
      WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
      ASSERT_NE(settlement, nullptr);
      EXPECT_TRUE(settlement->isWin());
    }
    closeBattle();
    LiveBattle live(scene, frames, touch, server);
    // A hit between frames robs what the replay's forced death does not.
    for (const std::string& fault : live.replayFaults(end, kDt, 1, !c.hitBetweenFrames)) {
      ADD_FAILURE() << fault;
    }
  }
}

// After the end the screen's own records stay as they were at the end: a
// death adds no step, robbed loot moves nothing, the player's stock
// included.
TEST_F(BattleOneEnd, AfterTheEndNoDeathOrLootEntersTheScreensRecords) {
  IPublicData::m_nGold = 10;
  IPublicData::m_nGoldStore = 100;
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  replyArrived(41);
  ASSERT_EQ(battle->getTroopRecords().size(), 1u);
  battle->BattleEnd(false, false);
  const int offered = battle->getLootOnOffer().gold();
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  own[0]->setDead();
  CEntity* store = battle->getTargets().at(1);
  battle->hpDelCallback(store, 1, 50);
  store->setDead();
  EXPECT_EQ(battle->getTroopRecords()[0].action_list_size(), 1);
  for (const msg::build_send& b : battle->getBuildRecords()) EXPECT_EQ(b.action_list_size(), 0);
  EXPECT_EQ(battle->getLootOnOffer().gold(), offered);
  EXPECT_EQ(IPublicData::m_nGold, 10);
  frames.advance(1.1);
  ASSERT_EQ(battle->ends, 1);
  EXPECT_EQ(battle->endRecords[0].resource().gold(), 0);
  IPublicData::m_nGold = IPublicData::m_nGoldStore = 0;
}

}  // namespace
}  // namespace battlescreens
