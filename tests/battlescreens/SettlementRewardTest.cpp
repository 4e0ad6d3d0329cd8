// The rewards of finished battles reach the settlement they belong to: the
// test game server answers every end command (42 for a raid, 162 for a
// world-boss fight) at once, through the real session and the global
// receiver. Every settlement opens in the step that sends its end, so its
// reply finds it open; a reply that finds none open (a raid ended in the
// background goes back without one) is dropped whole, rank and level too,
// and nothing of it shows on a later settlement.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BattleScreenKit.h"
#include "BossBattleKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "data/IPublicData.h"
#include "session/CGameApp.h"
#include "session/IMsgHandler.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

constexpr int kRaidGold = 1234;
constexpr int kBossPoints = 50;

class SettlementReward : public BossBattleReport {
 public:
  SettlementReward() {
    IPublicData::m_nRank = 3;
    IPublicData::m_nLv = 10;
    handler.reset(IMsgHandler::createMsgHandler());
    seen = std::make_unique<testsupport::RecordingReceiver>();
    server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
      msg::end_attack_reward reward;
      if (f.cmd == 42) {
        reward.mutable_resource()->set_gold(kRaidGold);
        reward.mutable_resource()->set_rank(5);
        reward.mutable_resource()->set_lv(12);
        msg::end_attack_enemy_reply r;
        r.mutable_reply()->set_err_no(0);
        *r.mutable_reward() = reward;
        s.push(42, r.SerializeAsString());
      } else if (f.cmd == 162) {
        reward.mutable_resource()->set_boss_point(kBossPoints);
        msg::end_bb_attack_reply r;
        r.mutable_reply()->set_err_no(0);
        *r.mutable_reward() = reward;
        s.push(162, r.SerializeAsString());
      }
    });
  }
  ~SettlementReward() override {
    server.setResponder(nullptr);
    seen.reset();
    handler.reset();
    IPublicData::m_nRank = 0;
    IPublicData::m_nLv = 0;
  }

  // Frames run until the reply to `cmd` has been dispatched.
  void waitForReply(int cmd) {
    ASSERT_TRUE(seen->awaitCount(cmd, 1)) << "no reply " << cmd;
    replyArrived(cmd);
  }
  // A world-boss fight with nothing to place: it ends at its first frame and
  // opens its settlement a second later. It takes the home base's place, as
  // the world-boss screen opens it.
  WinSettlementLayer* bossFightSettlement() {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    openBoss(reply(kWorldBoss, 0), 0);
    for (int i = 0; i < 200 && WinSettlementLayer::getWinSettlementLayer() == nullptr; ++i)
      frames.step();
    return WinSettlementLayer::getWinSettlementLayer();
  }

  std::unique_ptr<IMsgHandler> handler;
  std::unique_ptr<testsupport::RecordingReceiver> seen;
};

TEST_F(SettlementReward, EachSettlementGetsTheReplyToItsOwnEnd) {
  // A raid on a base without targets is won at the first frame of the fight.
  open(StartRecordBuilder().defender(kDefender).troop(kTank, 1, 1).build());
  battle->BattleStart();
  frames.advance(1.1);
  WinSettlementLayer* raid = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(raid, nullptr);
  waitForReply(42);
  ASSERT_TRUE(raid->hasReward());
  EXPECT_EQ(raid->getReward().resource().gold(), kRaidGold);
  EXPECT_EQ(raid->getPreRank(), 3);
  EXPECT_EQ(IPublicData::m_nRank, 5);
  raid->removeFromParent();
  battle->removeFromParent();

  WinSettlementLayer* boss = bossFightSettlement();
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(boss->hasReward());
  waitForReply(162);
  ASSERT_TRUE(boss->hasReward());
  EXPECT_EQ(boss->getReward().resource().boss_point(), kBossPoints);
}

TEST_F(SettlementReward, ARaidEndedInTheBackgroundLeavesNothingForTheNextSettlement) {
  testsupport::LogCapture log;
  open(plainBase().troop(kTank, 1, 3).build());
  // Lives to the end of the test: its destruction ends the session.
  CGameApp app;
  app.applicationDidEnterBackground();
  EXPECT_EQ(battle->ends, 1);
  waitForReply(42);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_EQ(log.count("IMsgHandler: settlement reply 42 with no settlement open, dropped"), 1u);
  EXPECT_EQ(IPublicData::m_nRank, 3) << "dropped whole, the rank too";
  EXPECT_EQ(IPublicData::m_nLv, 10) << "and the level";
  // The raid goes back without a settlement.
  frames.advance(1.5);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);

  WinSettlementLayer* boss = bossFightSettlement();
  ASSERT_NE(boss, nullptr);
  EXPECT_FALSE(boss->hasReward()) << "nothing of the raid's reply";
  EXPECT_EQ(boss->getPreRank(), 0);
  waitForReply(162);
  ASSERT_TRUE(boss->hasReward());
  EXPECT_EQ(boss->getReward().resource().boss_point(), kBossPoints);
  EXPECT_FALSE(boss->getReward().resource().has_gold());
  EXPECT_EQ(log.count("reward already set, ignored"), 0u);
}

}  // namespace
}  // namespace battlescreens
