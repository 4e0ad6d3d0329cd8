// The end of an arena battle is one moment: what dies in the second before
// the end step enters neither the record nor the opponent's losses, and a
// screen that goes during that second sends its end (83) as it goes. The
// end messages are the ones the test game server got over the session.

#include <gtest/gtest.h>

#include "ArenaKit.h"
#include "battlesim/EntityAction.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {
namespace {

using SRB = StartRecordBuilder;
using testsupport::GameTestServer;
using Troops = google::protobuf::RepeatedPtrField<msg::troop_info>;
using Bosses = google::protobuf::RepeatedPtrField<msg::boss_status>;

class ArenaBattleEnd : public ArenaTest {
 public:
  ArenaBattleEnd() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
  }
  // Two of the player's tanks against three, released.
  void openFight() {
    Troops own, enemy;
    troop(&own, SRB::kTank, 1, 2);
    troop(&enemy, SRB::kTank, 1, 3);
    *info().mutable_enemy_info()->mutable_troops() = enemy;
    ASSERT_NE(openBattle(own, Bosses()), nullptr);
    frames.advance(1.1);
    ASSERT_EQ(arena->getState(), CArenaBattleLayer::STATE_FIGHTING);
  }
  // The give-up, pressed and confirmed as the player does.
  void giveUp() {
    tap(widget(arena, "btn_end"));
    CTipsLayer* tips = childOf<CTipsLayer>();
    ASSERT_NE(tips, nullptr);
    touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
    ASSERT_FALSE(arena->isInBattle());
  }
  std::vector<msg::end_arena_attack_send> endsSentBy(const std::function<void()>& act) {
    std::vector<msg::end_arena_attack_send> out;
    for (const auto& f : testsupport::requestsSentBy(server, act)) {
      if (f.cmd != 83) continue;
      msg::end_arena_attack_send sent;
      EXPECT_TRUE(sent.ParseFromString(f.body));
      out.push_back(sent);
    }
    return out;
  }
  static int deaths(const msg::end_arena_attack_send& end, int entityId) {
    int n = 0;
    for (const msg::troop_send& t : end.replay().troops()) {
      if (t.entity_id() != entityId) continue;
      for (const msg::entity_action& a : t.action_list()) n += a.type() == ACTION_DEAD;
    }
    return n;
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(ArenaBattleEnd, DeathsOfTheSecondAfterTheEndEnterNeitherTheRecordNorTheLosses) {
  openFight();
  std::vector<CEntity*> enemy = units(kOpponent);
  ASSERT_EQ(enemy.size(), 3u);
  enemy[0]->setDead();
  frames.step();
  giveUp();
  const float clockAtEnd = arena->getClock();
  const auto ends = endsSentBy([&] {
    frames.advance(0.5);
    // The field still moves: one more of the opponent's and one of the
    // player's fall before the end step.
    enemy[1]->setDead();
    units(kPlayer).at(0)->setDead();
    frames.advance(0.6);
  });
  ASSERT_EQ(ends.size(), 1u);
  // The screen's records stay as they were at the end.
  for (const msg::troop_send& t : arena->getTroopRecords()) {
    if (t.entity_id() != enemy[0]->getEntityID()) EXPECT_EQ(t.action_list_size(), 1);
  }
  const msg::end_arena_attack_send& end = ends[0];
  EXPECT_EQ(end.result(), 0);
  EXPECT_EQ(end.replay().time_cost(), static_cast<int>(clockAtEnd));
  EXPECT_EQ(deaths(end, enemy[0]->getEntityID()), 1);
  EXPECT_EQ(deaths(end, enemy[1]->getEntityID()), 0);
  int ownDeaths = 0;
  for (const msg::troop_send& t : end.replay().troops()) {
    if (t.uid() == kPlayer) ownDeaths += deaths(end, t.entity_id());
  }
  EXPECT_EQ(ownDeaths, 0);
  // The opponent's losses are the one dead at the end.
  ASSERT_EQ(end.enemy_troops_size(), 1);
  // The player's troops as they stood: both alive, at full health.
  ASSERT_EQ(end.troops_size(), 2);
  for (const msg::troop_info& t : end.troops()) EXPECT_GT(t.hp(), 0);
}

TEST_F(ArenaBattleEnd, AScreenThatGoesDuringItsEndStepSendsItsEndAsItGoes) {
  openFight();
  giveUp();
  units(kOpponent).at(0)->setDead();
  // The normal course keeps its step: nothing is sent before it.
  EXPECT_TRUE(endsSentBy([&] { frames.advance(0.5); }).empty());
  const auto held = engine::hold(arena);
  const auto ends = endsSentBy([&] {
    arena->removeFromParent();
    frames.advance(1.0);
  });
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].result(), 0);
  EXPECT_EQ(ends[0].enemy_troops_size(), 0);
  EXPECT_TRUE(arena->isEndSent());
  // Held by someone, the gone screen sends nothing more.
  EXPECT_TRUE(endsSentBy([&] { frames.advance(2.0); }).empty());
  arena = nullptr;
}

TEST_F(ArenaBattleEnd, TheNormalEndSendsOnceAtItsStep) {
  openFight();
  giveUp();
  const auto ends = endsSentBy([&] { frames.advance(1.1); });
  ASSERT_EQ(ends.size(), 1u);
  // Its reply's settlement has not come yet; the screen goes without a second send.
  EXPECT_TRUE(endsSentBy([&] {
                arena->removeFromParent();
                arena = nullptr;
                frames.step();
              }).empty());
}

}  // namespace
}  // namespace battlescreens
