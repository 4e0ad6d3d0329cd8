// Where replays are opened: the chat's battle records (CChatLayer) and the
// legion battle's report list and base-information screen (reply 158).
// Each shows the loading transition and opens the replay behind it.

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "data/UIConfig.h"
#include "battlesim/EntityAction.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "session/CTransitionLayer.h"
#include "social/CChatLayer.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

// The same headquarters stands twice, in the replay's builds, from which the battle is built, and
// in the end record's builds, which tells how it ended. Keep the two alike when changing one.
msg::battle_end_info smallBattle() {
  msg::battle_end_info info;
  info.mutable_atk_user()->set_uid(BattleScreenTest::kPlayer);
  info.mutable_def_user()->set_uid(BattleScreenTest::kDefender);
  info.set_star(1);
  msg::build_send* b = info.mutable_replay()->add_builds();
  b->mutable_build()->set_id(5001);
  b->mutable_build()->set_type(StartRecordBuilder::kHeadquarters);
  b->mutable_build()->set_lv(1);
  b->mutable_build()->set_posx(20);
  b->mutable_build()->set_posy(20);
  *info.add_builds() = b->build();
  // The battle clock counts down from 180, so 170 ends the replay 10 s in, well after the half
  // second these tests wait; the replay is still playing when it is checked.
  info.mutable_replay()->set_time_cost(170);
  return info;
}

class ReplayOpeners : public BattleScreenTest {
 public:
  // The chat panel is built from the sample set's placements.
  ReplayOpeners() {
    EXPECT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
    m_pUIConfig = &ui;
  }
  // The report lists are static and outlive the test; a report left in them would be found by the
  // next test's lookup.
  ~ReplayOpeners() override {
    IPublicData::m_attacek_report_list.clear();
    IPublicData::m_defend_report_list.clear();
  }
  // Finds the legion replay as well: RBBattleReplayLayer stands on the scene under the same tag,
  // and the tests tell the two apart by their cast.
  engine::Node* replayOnScene() const { return scene->getChildByTag(CBattleReplayLayer::kTag); }
  // Half a second is enough for the replay to be opened, though not for the transition to go,
  // which takes the longer wait at the end of the legion test.
  void pastTheTransition() { frames.advance(0.5); }
  UIConfig ui;
};

TEST_F(ReplayOpeners, TheChatOpensAKnownReportBehindTheTransition) {
  msg::battle_report_info report;
  report.set_id(12);
  report.set_type(1);
  *report.mutable_info() = smallBattle();
  // Only the attack list holds the report. The second argument of battlePlayBack picks the list, 1
  // for attacks and 0 for defences, so id 12 is found with 1 alone.
  IPublicData::m_attacek_report_list.push_back(report);
  CChatLayer* chat = CChatLayer::getChatLayer();
  ASSERT_NE(chat, nullptr);

  chat->battlePlayBack(99, 1);  // no such report
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
  chat->battlePlayBack(12, 0);  // not in the defence records
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);

  chat->battlePlayBack(12, 1);
  EXPECT_NE(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
  // The transition comes up within the call, the replay only in a later frame, so nothing but the
  // transition may stand here yet.
  EXPECT_EQ(replayOnScene(), nullptr);
  pastTheTransition();
  auto* replay = dynamic_cast<CBattleReplayLayer*>(replayOnScene());
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->getLocalZOrder(), CBattleReplayLayer::kZOrder);
  EXPECT_EQ(replay->getReport().id(), 12);
  EXPECT_TRUE(replay->isLoaded());
}

TEST_F(ReplayOpeners, BothLegionScreensPlayTheReplyOf158AndStayOpen) {
  msg::get_playback_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  msg::rb_attack_report_info* report = reply.mutable_report_info();
  report->set_id(3);
  report->set_type(1);
  *report->mutable_info() = smallBattle();
  *reply.mutable_replay() = report->info().replay();
  // Reply 158 carries the record beside the report, not inside it. The record has to be copied out
  // before this clear, or the reply would hold an empty one.
  report->mutable_info()->clear_replay();
  const std::string body = reply.SerializeAsString();
  msg::get_playback_info_reply failed;
  failed.mutable_reply()->set_err_no(5);
  const std::string error = failed.SerializeAsString();

  // Both screens are created before the first round and put themselves on the scene, so the second
  // is already there while the first is tested. The casts give the list one element type.
  for (LBPlaybackLayer* screen : {static_cast<LBPlaybackLayer*>(LBBattleReportLayer::create()),
                                  static_cast<LBPlaybackLayer*>(LBUserInfoLayer::create())}) {
    ASSERT_NE(screen, nullptr);
    // Each answer follows a request of the screen's own.
    screen->requestPlayback(3, 170);
    // A refused request must leave the scene as it was; the same screen then asks again and gets
    // the good reply.
    screen->msgRecvCallbacks(158, const_cast<char*>(error.data()), static_cast<int>(error.size()));
    EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
    screen->requestPlayback(3, 170);
    screen->msgRecvCallbacks(158, const_cast<char*>(body.data()), static_cast<int>(body.size()));
    EXPECT_NE(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
    pastTheTransition();
    auto* replay = dynamic_cast<RBBattleReplayLayer*>(replayOnScene());
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->getLocalZOrder(), RBBattleReplayLayer::kZOrder);
    EXPECT_TRUE(replay->isLoaded());
    EXPECT_EQ(screen->getParent(), scene) << "the legion-battle screen stays open below";
    // Both the replay and the transition must be gone before the next round: the lookups go by
    // tag, and the next screen's refusal is checked by the absence of a transition.
    replay->removeFromParent();
    frames.advance(6.0);  // the transition goes
    screen->removeFromParent();
  }
}

}  // namespace
}  // namespace battlescreens
