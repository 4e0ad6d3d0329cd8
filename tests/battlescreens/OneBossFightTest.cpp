// One world-boss fight per start: the start replies (161) come from the test
// game server through the real session. A second reply while a fight is
// opening or open opens nothing (both fights would share the one unit
// manager, and the second would free the first's boss); once the fight has
// gone back, the next start opens a fight again. A world-boss screen or a
// fight that has left the scene, still held by a callback, acts on no reply.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BattleScreenKit.h"
#include "BossBattleKit.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "boss/WorldBossLayer.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "engine/base/Ref.h"
#include "engine/ui/Helper.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

constexpr const char* kDropped = "WorldBossLayer: a fight is open or opening, start reply dropped";

class OneBossFight : public BossBattleReport {
 public:
  OneBossFight() {
    world = WorldBossLayer::create();
    EXPECT_NE(world, nullptr);
    seen = std::make_unique<testsupport::RecordingReceiver>();
    // The screen asks for its boss when its opening ends; the answer lifts
    // the request's wait.
    frames.advance(0.3);
    msg::get_bb_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_boss_id(kWorldBoss);
    info.set_num_cur(3);
    serve(160, info.SerializeAsString());
  }
  ~OneBossFight() override { seen.reset(); }

  void serve(int cmd, const std::string& body) {
    ASSERT_TRUE(seen->serve(server, cmd, body)) << "message " << cmd << " not dispatched";
  }
  // The screen asks to fight its boss (the battle button's and the troops-
  // low dialog's way): it takes a start reply only while one is out.
  void ask() { world->sendStart(kWorldBoss); }
  void serveStart() {
    msg::start_bb_attack_reply start = reply(kWorldBoss, 2);
    start.mutable_reply()->set_err_no(0);
    serve(161, start.SerializeAsString());
  }
  int fights() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<BossBattleLayer*>(child) ? 1 : 0;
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
    ask();
    ask();
    serveStart();
    frames.advance(c.before);
    serveStart();
    frames.advance(1.0);
    EXPECT_EQ(fights(), 1);
    EXPECT_EQ(log.count(kDropped), 1u);
    EXPECT_EQ(attempts(), attemptsBefore - 1) << "the dropped reply is dropped whole";
    auto* fight =
        dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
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
  ask();
  serveStart();
  frames.advance(0.5);
  EXPECT_EQ(fights(), 1);
  EXPECT_EQ(log.count(kDropped), 0u);
}

TEST_F(OneBossFight, AFailedStartLeavesTheNextOneFree) {
  msg::start_bb_attack_reply refused;
  refused.mutable_reply()->set_err_no(7);
  ask();
  serve(161, refused.SerializeAsString());
  frames.advance(0.5);
  EXPECT_EQ(transitions(), 0);
  ask();
  serveStart();
  frames.advance(0.5);
  EXPECT_EQ(fights(), 1);
}

TEST_F(OneBossFight, AWorldBossScreenThatLeftActsOnNoReply) {
  // A callback's hold keeps the screen alive after it left the scene.
  std::shared_ptr<engine::Ref> held = engine::hold(world);
  ask();  // its start is out when it goes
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

TEST_F(OneBossFight, AFightThatLeftActsOnNoClearReply) {
  writeSkill1001();
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  ownBoss(r, kOwnBoss, kPlayer, 1001);
  openBoss(r, 0);
  engine::Vec2 tile(14, 20);
  screen->dispatchBoss(kOwnBoss, tile);
  ASSERT_EQ(screen->getSkillItems().size(), 1u);
  SkillDispatchItem* skill = screen->getSkillItems()[0];
  frames.advance(1.1);
  screen->selectSkillEvent(skill);
  tapTile(tile);
  ASSERT_TRUE(skill->isInCD());
  // The clear is asked for; the fight leaves before its reply.
  IPublicData::m_nDiamond = 50;
  screen->selectSkillEvent(skill);
  auto* tips = childOf<CTipsLayer>();
  ASSERT_NE(tips, nullptr);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  std::shared_ptr<engine::Ref> held = engine::hold(screen);
  screen->removeFromParent();
  msg::clear_skill_cd_reply cleared;
  cleared.mutable_reply()->set_err_no(0);
  serve(49, cleared.SerializeAsString());
  EXPECT_TRUE(skill->isInCD());
  EXPECT_EQ(skill->getCDClear(), 2) << "no clear taken";
  EXPECT_EQ(IPublicData::m_nDiamond, 50);
}

}  // namespace
}  // namespace battlescreens
