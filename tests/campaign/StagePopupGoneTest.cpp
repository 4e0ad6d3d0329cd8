// A stage pop-up that has left the scene, still held by a callback (a tip's
// OK, a transition), acts on no reply from the loopback game server: a sweep
// opens no results screen and asks for nothing, a refusal offers no stamina,
// a pick does not replace the battle context.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CampaignKit.h"
#include "battlescreens/BattleType.h"
#include "campaign/WipeSettlementLayer.h"
#include "engine/base/Ref.h"
#include "support/SessionTestKit.h"

namespace {

using campaignkit::CampaignTest;
using testsupport::StartRecordBuilder;

class StagePopupGone : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    stages(3);
    IPublicData::m_nLv = 10;
    seen = std::make_unique<testsupport::RecordingReceiver>();
  }
  void TearDown() override {
    seen.reset();
    IPublicData::m_battle_info.Clear();
    IPublicData::m_nBattleType = 0;
    CampaignTest::TearDown();
  }
  int dialogs() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) ? 1 : 0;
    return n;
  }
  std::unique_ptr<testsupport::RecordingReceiver> seen;
};

TEST_F(StagePopupGone, APopUpThatLeftActsOnNoReply) {
  struct Case {
    const char* name;
    int cmd;
    std::function<std::string()> body;
  };
  const std::vector<Case> cases = {
      {"a sweep's results", 47,
       [] {
         msg::pve_mission_sweep_reply reply;
         reply.mutable_reply()->set_err_no(0);
         reply.set_sweep_times(1);
         reply.add_result_list()->set_exp(70);
         return reply.SerializeAsString();
       }},
      {"a sweep refused for stamina", 47,
       [] {
         msg::pve_mission_sweep_reply reply;
         reply.mutable_reply()->set_err_no(3013);
         return reply.SerializeAsString();
       }},
      {"a pick for the stage", 40,
       [] {
         msg::pick_enemy_random_reply reply;
         reply.mutable_reply()->set_err_no(0);
         *reply.mutable_battle_info() = StartRecordBuilder().defender(150).build();
         return reply.SerializeAsString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nBattleType = BATTLE_PVE;
    IPublicData::m_battle_info.Clear();
    IPublicData::m_sweepTimes = 3;
    WipeOutLayer* popUp = WipeOutLayer::createWithInfo(1, "Stage 1", 3);
    ASSERT_NE(popUp, nullptr);
    liftWait();
    // A callback's hold keeps the pop-up alive after it left.
    std::shared_ptr<engine::Ref> held = engine::hold(popUp);
    popUp->removeFromParent();
    const std::vector<int> sent = cmdsSentBy([&] {
      ASSERT_TRUE(seen->serve(server, c.cmd, c.body()));
      frames.advance(0.5);
    });
    EXPECT_EQ(sent, std::vector<int>{}) << "nothing asked for";
    EXPECT_EQ(WipeSettlementLayer::getWipeSettlementLayer(), nullptr);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(IPublicData::m_battle_info.has_def_user()) << "the battle context kept";
    EXPECT_EQ(IPublicData::m_sweepTimes, 3);
    closeDialogs();
    if (WipeSettlementLayer* results = WipeSettlementLayer::getWipeSettlementLayer())
      results->removeFromParent();
  }
}

}  // namespace
