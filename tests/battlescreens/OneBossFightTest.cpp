// One world-boss fight per start: the start replies (161) come from the test
// game server through the real session. A second reply while a fight is
// opening or open opens nothing (both fights would share the one unit
// manager, and the second would free the first's boss); once the fight has
// gone back, the next start opens a fight again. A world-boss screen that
// has left the scene, still held by a callback, acts on no reply.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BattleScreenKit.h"
#include "BossBattleKit.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "boss/WorldBossLayer.h"
#include "engine/base/Ref.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

constexpr const char* kDropped = "WorldBossLayer: a fight is open or opening, start reply dropped";

class OneBossFight : public BossBattleReport {
 public:
  OneBossFight() {
    world = WorldBossLayer::create();
    EXPECT_NE(world, nullptr);
    // Registered after the world-boss screen: it sees each message after it.
    seen = std::make_unique<testsupport::RecordingReceiver>();
    msg::get_bb_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_boss_id(kWorldBoss);
    info.set_num_cur(3);
    serve(160, info.SerializeAsString());
  }
  ~OneBossFight() override { seen.reset(); }

  // The server sends `body` as `cmd`; frames run until it has been dispatched.
  void serve(int cmd, const std::string& body) {
    size_t before = 0;
    for (int c : seen->cmds()) before += c == cmd;
    ASSERT_TRUE(server.push(cmd, body));
    ASSERT_TRUE(testsupport::pumpUntil([&] {
      size_t now = 0;
      for (int c : seen->cmds()) now += c == cmd;
      return now > before;
    }));
  }
  void serveStart() {
    msg::start_bb_attack_reply start = reply(kWorldBoss, 2);
    start.mutable_reply()->set_err_no(0);
    serve(161, start.SerializeAsString());
  }
  int fights() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<BossBattleLayer*>(child) ? 1 : 0;
    return n;
  }
  int transitions() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren()) n += child->getTag() == LAYER_TAG_TRANSITION;
    return n;
  }
  int attempts() const { return world->getBossList().at(0).num_cur(); }

  WorldBossLayer* world = nullptr;
  std::unique_ptr<testsupport::RecordingReceiver> seen;
};

TEST_F(OneBossFight, ASecondStartWhileTheFightIsOpeningOrOpenOpensNothing) {
  struct Case {
    const char* name;
    double before;  // seconds between the two replies
  };
  const Case cases[] = {
      {"the second reply behind the first one's transition", 0.0},
      {"the second reply during the fight", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    const int attemptsBefore = attempts();
    serveStart();
    frames.advance(c.before);
    serveStart();
    frames.advance(1.0);
    EXPECT_EQ(fights(), 1);
    EXPECT_EQ(log.count(kDropped), 1u);
    EXPECT_EQ(attempts(), attemptsBefore - 1) << "the dropped reply is dropped whole";
    auto* fight = dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
    ASSERT_NE(fight, nullptr);
    ASSERT_NE(fight->getWorldBoss(), nullptr);
    // The fight goes on on its own boss: frames read its damage.
    frames.advance(0.5);
    EXPECT_TRUE(fight->isInBattle());
    EXPECT_EQ(fight->getDamage(), 0);
    // Back from the fight, the next start opens one again.
    fight->BattleEnd(false, false);
    frames.advance(1.1);
    WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
    ASSERT_NE(settlement, nullptr);
    settlement->startReturn();
    frames.step();
    EXPECT_EQ(fights(), 0);
  }
  testsupport::LogCapture log;
  serveStart();
  frames.advance(0.5);
  EXPECT_EQ(fights(), 1);
  EXPECT_EQ(log.count(kDropped), 0u);
}

TEST_F(OneBossFight, AFailedStartLeavesTheNextOneFree) {
  msg::start_bb_attack_reply refused;
  refused.mutable_reply()->set_err_no(7);
  serve(161, refused.SerializeAsString());
  frames.advance(0.5);
  EXPECT_EQ(transitions(), 0);
  serveStart();
  frames.advance(0.5);
  EXPECT_EQ(fights(), 1);
}

TEST_F(OneBossFight, AWorldBossScreenThatLeftActsOnNoReply) {
  // A callback's hold keeps the screen alive after it left the scene.
  std::shared_ptr<engine::Ref> held = engine::hold(world);
  world->removeFromParent();
  msg::get_bb_info_reply info;
  info.mutable_reply()->set_err_no(0);
  info.set_boss_id(kWorldBoss);
  info.set_num_cur(9);
  serve(160, info.SerializeAsString());
  EXPECT_EQ(attempts(), 3);
  serveStart();
  frames.advance(1.0);
  EXPECT_EQ(transitions(), 0);
  EXPECT_EQ(fights(), 0);
  EXPECT_EQ(attempts(), 3);
}

}  // namespace
}  // namespace battlescreens
