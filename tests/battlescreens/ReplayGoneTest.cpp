// A replay screen that has left the scene before its record came, still held
// by a callback, acts on no reply: the record (59) from the test game server,
// through the real session, builds no battle (whose unit manager and tile
// map would replace those of the screen shown now), and a refusal opens no
// settlement over whatever is shown.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BattleScreenKit.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CTileMap.h"
#include "engine/base/Ref.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

class ReplayGone : public BattleScreenTest {
 public:
  ReplayGone() {
    IPublicData::setSessionIdentity(kPlayer, "s");  // the session kit cleared it
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    seen = std::make_unique<testsupport::RecordingReceiver>();
  }
  ~ReplayGone() override { seen.reset(); }

  // An attack report without its record: the screen asks for it (59).
  static msg::battle_report_info attackReport() {
    msg::battle_report_info report;
    report.set_id(12);
    report.set_type(1);
    msg::battle_end_info* info = report.mutable_info();
    info->mutable_atk_user()->set_uid(kPlayer);
    info->mutable_def_user()->set_uid(kDefender);
    info->set_map_index(0);
    info->set_star(2);
    return report;
  }
  // An arena report without its record.
  static msg::arena_report arenaReport() {
    msg::arena_report report;
    report.set_type(1);
    report.set_enemy_id(kDefender);
    report.set_result(1);
    report.set_bid(301);
    report.mutable_replay()->set_time_cost(0);
    return report;
  }
  // The screens, on the scene as their openers add them; each asks for its record.
  engine::Node* attackReplay() {
    msg::battle_report_info report = attackReport();
    CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(report);
    if (replay != nullptr)
      scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
    return replay;
  }
  engine::Node* arenaReplay() {
    CArenaBattleReplayLayer* replay = CArenaBattleReplayLayer::createWithTroop(arenaReport());
    if (replay != nullptr) scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
    return replay;
  }
  // The record the server sends: a headquarters, 30 s.
  static std::string record(int errNo) {
    msg::get_battle_replay_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    msg::replay_info* replay = reply.mutable_replay();
    replay->set_time_cost(30);
    msg::build_info* hq = replay->add_builds()->mutable_build();
    hq->set_id(5001);
    hq->set_type(StartRecordBuilder::kHeadquarters);
    hq->set_lv(1);
    hq->set_posx(20);
    hq->set_posy(20);
    return reply.SerializeAsString();
  }

  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
  std::unique_ptr<testsupport::RecordingReceiver> seen;
};

TEST_F(ReplayGone, AReplayThatLeftBeforeItsRecordActsOnNoReply) {
  struct Case {
    const char* name;
    std::function<engine::Node*()> open;  // adds the screen to the scene
    int errNo;
    std::function<bool(engine::Node*)> built;
  };
  const std::vector<Case> cases = {
      {"the attack replay gets its record", [this] { return attackReplay(); }, 0,
       [](engine::Node* n) { return static_cast<CBattleReplayLayer*>(n)->isLoaded(); }},
      {"the attack replay is refused its record", [this] { return attackReplay(); }, 7,
       [](engine::Node* n) { return static_cast<CBattleReplayLayer*>(n)->isEnded(); }},
      {"the arena replay gets its record", [this] { return arenaReplay(); }, 0,
       [](engine::Node* n) { return static_cast<CArenaBattleReplayLayer*>(n)->isBuilt(); }},
      {"the arena replay is refused its record", [this] { return arenaReplay(); }, 7,
       [](engine::Node* n) { return static_cast<CArenaBattleReplayLayer*>(n)->isEnded(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node* replay = c.open();
    ASSERT_NE(replay, nullptr);
    frames.advance(0.5);
    ASSERT_FALSE(c.built(replay)) << "waits for its record";
    CTileMap* shown = CTileMap::getTileMap();
    // A callback's hold keeps the screen alive after it left.
    std::shared_ptr<engine::Ref> held = engine::hold(replay);
    replay->removeFromParent();
    ASSERT_TRUE(seen->serve(server, 59, record(c.errNo)));
    frames.advance(0.5);
    EXPECT_FALSE(c.built(replay));
    EXPECT_EQ(CTileMap::getTileMap(), shown) << "no battle built";
    EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
    while (engine::Node* tip = scene->getChildByTag(LAYER_TAG_TIPS)) tip->removeFromParent();
  }
}

}  // namespace
}  // namespace battlescreens
