// The battle replay screen: its timeline (every due entry of a queue is
// made at the start of the frame after its own, in the battle's order; the
// lead-in; the end at the record's time_cost), its buttons, the record fetched by command 59, the defender's
// base with its stores and loot, the troop row and the skill badges, the
// hostile records it survives, and the legion variant's ending.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <limits>
#include <string>
#include <vector>

#include "BattleScreenKit.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "battlescreens/ReplayTimeline.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/EntityAction.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CNodeButton.h"

namespace battlescreens {
namespace {

using engine::Vec2;

constexpr int kAtk = BattleScreenTest::kPlayer;
constexpr int kDef = BattleScreenTest::kDefender;

// The time is a reading of the battle clock, which counts down from 180, so a larger time comes
// earlier: 179.5 is half a second into the battle, 170 is ten.
msg::entity_action step(int type, float time, float x, float y) {
  msg::entity_action a;
  a.set_type(type);
  a.set_time(time);
  a.set_posx(x);
  a.set_posy(y);
  return a;
}

// A recorded attack: a headquarters and a store that survive, the attacker
// and defender users, map 0.
struct ReportBuilder {
  msg::battle_report_info report;
  ReportBuilder() {
    report.set_id(12);
    report.set_type(1);
    msg::battle_end_info* info = report.mutable_info();
    info->mutable_atk_user()->set_uid(kAtk);
    info->mutable_atk_user()->set_nickname("Atk");
    info->mutable_def_user()->set_uid(kDef);
    info->mutable_def_user()->set_nickname("Def");
    info->set_map_index(0);
    info->set_star(2);
    replay()->set_time_cost(0);
  }
  msg::replay_info* replay() { return report.mutable_info()->mutable_replay(); }
  // Appends the building to the replay's builds and to the end record's builds, so an index names
  // the same building in both as long as nothing else is added to either. The end record's copy
  // gets no life value here, even with a death time; tests that need one set it themselves.
  ReportBuilder& building(int id, int kind, int lv, int x, int y, float deathAt = -1,
                          int gold = 0, int steel = 0) {
    msg::build_send* b = replay()->add_builds();
    msg::build_info* info = b->mutable_build();
    info->set_id(id);
    info->set_type(kind);
    info->set_lv(lv);
    info->set_posx(x);
    info->set_posy(y);
    info->mutable_res_store()->set_gold(gold);
    info->mutable_res_store()->set_steel(steel);
    // A death at clock 0 is a valid one, so the test is for a negative time: the default of -1
    // means the building survives.
    if (deathAt >= 0) *b->add_action_list() = step(ACTION_DEAD, deathAt, x, y);
    *report.mutable_info()->add_builds() = *info;
    return *this;
  }
  // Adds one unit with a single placement step, which gives the time and tile it is made at. With
  // kDef as uid it becomes a unit of the defender's in the same troops queue.
  ReportBuilder& troop(int entity, float time, float x, float y, int kind = 1001,
                       int uid = kAtk) {
    msg::troop_send* t = replay()->add_troops();
    t->set_uid(uid);
    t->set_id(kind);
    t->set_lv(1);
    t->set_entity_id(entity);
    *t->add_action_list() = step(ACTION_NONE, time, x, y);
    return *this;
  }
};

class ReplayScreen : public BattleScreenTest {
 public:
  // The scene owns the screen; `replay` just points at the one opened last. A test that opens
  // several in turn reads the newest through it and through the helpers below.
  CBattleReplayLayer* open(msg::battle_report_info report) {
    replay = CBattleReplayLayer::createLayer(report);
    EXPECT_NE(replay, nullptr);
    if (replay != nullptr) {
      scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
    }
    return replay;
  }
  // Steps the lead-in (1 s) with frames of dt; the first playing frame follows.
  void leadIn(float dt) {
    // The cap of 1000 frames turns a replay that does not start into a failure instead of a hang.
    // The assertion leaves only this helper, so the calling test goes on after it has failed.
    for (int i = 0; i < 1000 && !replay->isStarted(); ++i) frames.step(dt);
    ASSERT_TRUE(replay->isStarted());
  }
  // Counts the scene's children by type, since getWinSettlementLayer returns one layer and could
  // not show that a second was opened.
  static int settlements(engine::Scene* scene) {
    int n = 0;
    for (engine::Node* c : scene->getChildren()) n += dynamic_cast<WinSettlementLayer*>(c) != nullptr;
    return n;
  }
  // Asks the unit manager in place at the time of the call, which is the newest battle's. Null
  // means that the unit has not been made or was left out.
  CEntity* entity(int id) const { return CUnitMgr::getUnitMgr()->getEntityByID(id); }
  // Hands the event straight to the screen's handler, past the touch dispatch. Whether the button
  // reacts is therefore decided by the replay's own state alone.
  void tapButton(CNodeButton* button) {
    ASSERT_NE(button, nullptr);
    replay->selectEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  }

  CBattleReplayLayer* replay = nullptr;
};

// An entry falls due in the step whose clock comes to its time; its unit is
// made before the next step, before any of that step's simulation, where
// the battle's touch made it (the battle wrote the clock of the step before
// the touch). Frames of 1/60 s are one step each at speed 1.
TEST_F(ReplayScreen, EveryDueEntryIsMadeBeforeTheStepAfterItsOwnInRecordOrder) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
  b.troop(1, 180.0f, 2, 2)      // due at the start, made with the first step
      .troop(2, 179.5f, 2, 4)   // the time equals a step's clock
      .troop(3, 170.0f, 2, 6)
      .troop(4, 179.25f, 2, 8)  // due before entity 3, though behind it in the record
      .troop(5, 160.0f, 4, 2)   // in the long frame
      .troop(5, 160.0f, 4, 4, StartRecordBuilder::kAir);  // the same step, id taken: skipped
  // Well below the last troop's time of 160, so that the replay does not end while entries are
  // still due.
  b.replay()->set_time_cost(150);
  ASSERT_NE(open(b.report), nullptr);
  testsupport::LogCapture log;
  const float step = CEntity::kBattleStep;
  leadIn(step);
  EXPECT_EQ(entity(1), nullptr) << "due at the start, made with the first step";
  // Six entries were queued, and the first has left although its unit does not exist yet: taking
  // an entry and making its unit happen in different steps.
  EXPECT_EQ(replay->queuedEntries(), 5u) << "taken from its queue in the step it fell due";
  // Listed in the order they fall due, by falling clock, and not in the order of the record, where
  // entity 3 stands before entity 4.
  const std::pair<int, float> rows[] = {{1, 180.0f}, {2, 179.5f}, {4, 179.25f}, {3, 170.0f}};
  // clocks[k] is the clock after step k, so the loop below can find the step in which an entry
  // fell due.
  std::vector<float> clocks = {replay->getClock()};  // step 0: the start
  std::map<int, int> playedAt;
  // 700 steps of 1/60 s are about 11.7 s and bring the clock to about 168.3, past the last of
  // these rows at 170 but short of the pair at 160.
  for (int k = 1; k <= 700; ++k) {
    frames.step(step);
    clocks.push_back(replay->getClock());
    for (const auto& [id, time] : rows) {
      // Keeps the first step after which the unit is seen; later sightings must not overwrite it.
      if (playedAt.count(id) == 0 && entity(id) != nullptr) playedAt[id] = k;
    }
  }
  for (const auto& [id, time] : rows) {
    SCOPED_TRACE("entity " + std::to_string(id));
    // The due step is the first whose clock is at or below the entry's time. It is looked up in
    // the recorded clocks, not worked out, because the float clock drifts. Entity 1 at 180 is due
    // in step 0 and seen after step 1; entity 2 at 179.5 is due about 30 steps in and seen one
    // later.
    int due = 0;
    while (due < static_cast<int>(clocks.size()) && clocks[due] > time) ++due;
    // The unit is made one step after its due step, so that step too must have been run.
    ASSERT_LT(due, static_cast<int>(clocks.size()) - 1);
    EXPECT_EQ(playedAt[id], due + 1);
  }
  EXPECT_LT(playedAt[4], playedAt[3]);
  // Brings the clock to just above 160 in single steps, so that the one long frame that follows
  // has the due step and further steps inside it.
  for (int k = 0; k < 1000 && replay->getClock() > 161.5f; ++k) frames.step(step);
  EXPECT_EQ(entity(5), nullptr);
  frames.step(3.0f);  // the clock passes 160 inside this one frame
  EXPECT_EQ(replay->queuedEntries(), 0u);
  ASSERT_NE(entity(5), nullptr) << "made before the next step, inside the long frame";
  EXPECT_EQ(entity(5)->getNameID(), 1001) << "the earlier of the record is made first";
  EXPECT_EQ(log.count("not made"), 1u) << "the second, whose id is taken, skipped with one line";
  // The end: the first step whose clock is at or below time_cost.
  b.replay()->set_time_cost(200);
  ASSERT_NE(open(b.report), nullptr);
  leadIn(kFrame);
  EXPECT_FALSE(replay->isEnded());
  frames.step(kFrame);
  EXPECT_TRUE(replay->isEnded());
  EXPECT_EQ(settlements(scene), 1);
  ASSERT_EQ(replay->getStarSlots().size(), 3u);
  EXPECT_EQ(replay->getStarSlots()[0]->getName(), "tytb_xx.png");
  EXPECT_EQ(replay->getStarSlots()[1]->getName(), "tytb_xx.png");
  EXPECT_EQ(replay->getStarSlots()[2]->getName(), "tytb_xx_bg.png");
}

// The battle made the defender's boss with its base, then its first troop
// and the defender's support that troop released: units due together are
// made in that order (ascending entity id), whatever queue they stand in,
// for the order of making is the order of their random facings and ticks.
// The turrets keep their idle turns through the lead-in, as the battle's
// kept them until its start, and turn from the first playing frame on; the
// rest of the base runs from its build.
TEST_F(ReplayScreen, IdleTurnsWaitForTheStartAndUnitsDueTogetherComeInTheBattlesOrder) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
  // The attacker's unit and the defender's support share the troops queue, while the boss below is
  // in a queue of its own. All three are due at 180, so only their ids 1, 2 and 3 can settle the
  // order.
  b.troop(2, 180.0f, 2, 2).troop(3, 180.0f, 2, 6, 1001, kDef);
  msg::troop_send* boss = b.replay()->add_bosses();
  boss->set_uid(kDef);
  boss->set_id(StartRecordBuilder::kBoss);
  boss->set_lv(1);
  boss->set_entity_id(1);
  *boss->add_action_list() = step(ACTION_NONE, 180.0f, 30, 30);
  ASSERT_NE(open(b.report), nullptr);
  frames.step(kFrame);
  ASSERT_NE(entity(5001), nullptr);
  CUnitMgr* field = CUnitMgr::getUnitMgr();
  // The hold on the field and the pause of a unit are separate states: the hold keeps back the
  // idle turns while the buildings themselves already run.
  EXPECT_TRUE(field->isFieldHeld()) << "idle turns held in the lead-in";
  EXPECT_FALSE(entity(5001)->isPaused()) << "the base itself runs";
  leadIn(kFrame);
  // The frame in which isStarted turns true still belongs to the lead-in for the turrets;
  // releasing them here would shift their turns by one frame against the battle.
  EXPECT_TRUE(field->isFieldHeld()) << "held in the frame of the start";
  frames.step(kFrame);
  EXPECT_FALSE(field->isFieldHeld()) << "idle turns from the first playing frame";
  for (int id : {1, 2, 3}) ASSERT_NE(entity(id), nullptr) << id;
  // The order of arrival grows as nodes are added, so comparing it shows which unit was made first
  // even though all three appear in the same frame.
  EXPECT_LT(entity(1)->getOrderOfArrival(), entity(2)->getOrderOfArrival());
  EXPECT_LT(entity(2)->getOrderOfArrival(), entity(3)->getOrderOfArrival());
}

TEST_F(ReplayScreen, ATimeCostAbove180EndsOnTheFirstPlayingFrameWithTheRecordedStars) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
  // The clock starts at 180, already below 200, so the end is due from the very start. It must
  // still wait out the lead-in, since the end is read in playing frames only.
  b.replay()->set_time_cost(200);
  ASSERT_NE(open(b.report), nullptr);
  leadIn(kFrame);
  EXPECT_FALSE(replay->isEnded());
  frames.step(kFrame);
  EXPECT_TRUE(replay->isEnded());
  EXPECT_EQ(settlements(scene), 1);
  // The headquarters still stands, so the two filled slots show the record's star count of 2 and
  // not the outcome of what was played.
  ASSERT_EQ(replay->getStarSlots().size(), 3u);
  EXPECT_EQ(replay->getStarSlots()[0]->getName(), "tytb_xx.png");
  EXPECT_EQ(replay->getStarSlots()[1]->getName(), "tytb_xx.png");
  EXPECT_EQ(replay->getStarSlots()[2]->getName(), "tytb_xx_bg.png");
}

TEST_F(ReplayScreen, ATimeCostBelowZeroEndsWhereTheClockStops) {
  // The second value is the smallest int, which cannot be negated or lowered without overflow;
  // both must act as an end at clock 0.
  for (int cost : {-1000000, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(cost);
    ReportBuilder b;
    b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
    b.replay()->set_time_cost(cost);
    ASSERT_NE(open(b.report), nullptr);
    leadIn(0.25f);
    // 800 frames of a quarter second are 200 s, more than the 180 s the clock can run, so a replay
    // that misses its end fails below.
    for (int k = 0; k < 800 && !replay->isEnded(); ++k) frames.step(0.25f);
    ASSERT_TRUE(replay->isEnded());
    // In the first step at or below 0 (the steps' float clock lands within
    // a step of it).
    EXPECT_LE(replay->getClock(), 0.0f);
    EXPECT_GT(replay->getClock(), -CEntity::kBattleStep);
    EXPECT_EQ(settlements(scene), 1);
    // The next round expects exactly one settlement again, so this one has to leave the scene
    // first.
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
    replay->removeFromParent();
  }
}

TEST_F(ReplayScreen, AGeneralsListIsCutAtTenThousandWithOneLine) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
  // Five more than the list may hold: 10005 generals go in, 10000 are kept, and the log line must
  // name the 5 left out.
  const int many = ReplayTimeline::kMaxEntries + 5;
  for (int i = 0; i < many; ++i) {
    msg::general_info* g = b.replay()->add_def_general();
    g->set_gid(100 + i);
    g->set_type(1);
    g->set_level(1);
  }
  testsupport::LogCapture log;
  ASSERT_NE(open(b.report), nullptr);
  EXPECT_EQ(log.count("CBattleReplayLayer: defence generals: 0 unusable, 5 beyond 10000 left out"),
            1u);
  // The attack generals' list is empty and must add no line of its own.
  EXPECT_EQ(log.count("generals:"), 1u);
  ASSERT_NE(replay->getGeneralBar(), nullptr);
  int icons = 0;
  for (engine::Node* c : replay->getGeneralBar()->getChildren()) {
    // An icon's name is the owner's uid, an underscore and the general's gid; rfind from position
    // 0 is a test for the beginning of the name, which skips the bar's other children.
    icons += c->getName().rfind(std::to_string(kDef) + "_", 0) == 0;
  }
  EXPECT_EQ(icons, ReplayTimeline::kMaxEntries);
  // The cut list costs only the surplus entries; the base is built all the same.
  EXPECT_NE(entity(5001), nullptr);
}

TEST_F(ReplayScreen, ADueDeathHeldBackIsCarriedOutBeforeTheEndIsRead) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20, 175.0f);
  // A step the building cannot carry out stands before its death: the
  // replay step would give way only in the next frame, after the end.
  msg::build_send* hq = b.replay()->mutable_builds(0);
  hq->mutable_action_list()->Clear();
  *hq->add_action_list() = step(ACTION_FIRE, 175.0f, 20, 20);
  *hq->add_action_list() = step(ACTION_DEAD, 175.0f, 20, 20);
  // The end record has to agree with the death in the action list; the building is destroyed at
  // the end in both.
  b.report.mutable_info()->mutable_builds(0)->set_life(0);
  // Equal to the time of the death, so death and end fall due in the same step, which is the case
  // under test.
  b.replay()->set_time_cost(175);
  b.report.mutable_info()->set_star(3);
  b.report.mutable_info()->set_percent(100);
  ASSERT_NE(open(b.report), nullptr);
  leadIn(0.25f);
  // From 180 to 175 are 5 s, that is 20 frames of a quarter second.
  for (int k = 0; k < 20 && !replay->isEnded(); ++k) frames.step(0.25f);
  ASSERT_TRUE(replay->isEnded());
  EXPECT_TRUE(entity(5001)->isDead());
  // The headquarters is the only target. If the end were read before its death, the percentage
  // would stay below 100.
  EXPECT_EQ(replay->getPercentShown(), 100) << "the last frame's death is in the percentage";
}

TEST_F(ReplayScreen, EndButtonWaitsForTheStartAndTheEndOpensOneSettlement) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  ASSERT_NE(open(b.report), nullptr);
  frames.step(kFrame);
  tapButton(replay->getEndButton());
  EXPECT_FALSE(replay->isEnded()) << "inert in the lead-in";
  leadIn(kFrame);
  tapButton(replay->getEndButton());
  EXPECT_TRUE(replay->isEnded());
  // The button has already ended the replay, so this second call must find it ended and open no
  // further settlement.
  replay->BattleEnd();
  EXPECT_EQ(settlements(scene), 1);
  WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getRecord().star(), 2);
  EXPECT_EQ(s->getBattle(), replay);
}

TEST_F(ReplayScreen, SpeedCyclesWithinTheVipCapAndIsOneAfterTheEnd) {
  writeVip(1, 2, 1, 2);
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  ASSERT_NE(open(b.report), nullptr);
  engine::Director* director = engine::Director::getInstance();
  CNodeButton* speed = replay->getSpeedButton();
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isVisible());
  tapButton(speed);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 2);
  // Cleared right before the tap whose prompt is counted below.
  CPromptMsg::m_lLastTime = 0;
  tapButton(speed);
  // The taps go from 1 to 2, then try 3, which is refused with prompt 821 and falls back to 1, and
  // then reach 2 again.
  EXPECT_FLOAT_EQ(director->getTimeScale(), 1) << "3 is above the cap of 2";
  EXPECT_EQ(prompts(821), 1);
  tapButton(speed);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 2);
  leadIn(kFrame);
  // Ends at speed 2 on purpose. The time scale belongs to the director, not to this screen, so a
  // speed left standing would carry over to whatever is shown next.
  replay->BattleEnd();
  EXPECT_FLOAT_EQ(director->getTimeScale(), 1);
  tapButton(speed);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 1) << "no speed after the end";
}

class ReplayFetch : public ReplayScreen {
 public:
  // The members are constructed before this body runs, and the session kit clears the identity;
  // set any earlier, it would be gone before the request is made.
  ReplayFetch() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
};

TEST_F(ReplayFetch, WithItsRecordNoRequestWithoutOne59AndItsRepliesHandled) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  // A report that carries its record is built on the spot, so opening it must send nothing to the
  // server.
  EXPECT_TRUE(testsupport::commandsSentBy(server, [&] { open(b.report); }).empty());
  EXPECT_TRUE(replay->isLoaded());
  replay->removeFromParent();

  msg::battle_report_info bare = b.report;
  // Without the record the screen can only ask for it: the request names the report by its id, 12,
  // as nid, and the screen stays unloaded until the reply.
  bare.mutable_info()->clear_replay();
  const auto sent = testsupport::requestsSentBy(server, [&] { open(bare); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 59);
  msg::get_battle_replay_send request;
  ASSERT_TRUE(request.ParseFromString(sent[0].body));
  EXPECT_EQ(request.type(), 0);
  EXPECT_EQ(request.nid(), 12);
  EXPECT_EQ(request.uid(), kPlayer);
  EXPECT_FALSE(replay->isLoaded());

  testsupport::LogCapture log;
  // Every byte has its continuation bit set, so the first field tag does not end before the data
  // does and the message cannot be parsed.
  std::string junk = "\xff\xff\xff";
  // An unreadable reply is logged and otherwise ignored. It must not use up the request, for the
  // good reply further down still has to be accepted.
  replay->msgRecvCallbacks(59, junk.data(), static_cast<int>(junk.size()));
  EXPECT_TRUE(log.contains("parseError2"));
  EXPECT_FALSE(replay->isLoaded());
  EXPECT_FALSE(replay->isEnded()) << "still waiting";

  msg::get_battle_replay_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.mutable_replay() = b.report.info().replay();
  std::string body = reply.SerializeAsString();
  replay->msgRecvCallbacks(59, body.data(), static_cast<int>(body.size()));
  EXPECT_TRUE(replay->isLoaded());
  ASSERT_NE(entity(5001), nullptr);
  // A second reply (or one after the end) changes nothing.
  replay->msgRecvCallbacks(59, body.data(), static_cast<int>(body.size()));
  // One line only, for the repeated reply: the unreadable one and the first good one both came
  // while the record was awaited.
  EXPECT_EQ(log.count("not awaited"), 1u);
}

// Runs without a server: the reply is handed to the screen's callback directly, so only the
// handling of the refusal is tested.
TEST_F(ReplayScreen, AFailedFetchOpensTheSettlementWithTheRecordedStarsAndNoSlots) {
  ReportBuilder b;
  msg::battle_report_info bare = b.report;
  bare.mutable_info()->clear_replay();
  ASSERT_NE(open(bare), nullptr);
  msg::get_battle_replay_reply reply;
  reply.mutable_reply()->set_err_no(7);
  reply.mutable_reply()->set_err_msg("gone");
  std::string body = reply.SerializeAsString();
  replay->msgRecvCallbacks(59, body.data(), static_cast<int>(body.size()));
  EXPECT_TRUE(replay->isEnded());
  // No battle was built, so there are no star slots to fill; the settlement takes its stars from
  // the report instead.
  EXPECT_TRUE(replay->getStarSlots().empty());
  ASSERT_NE(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer()->getRecord().star(), 2);
  // A late record changes nothing.
  reply.mutable_reply()->set_err_no(0);
  body = reply.SerializeAsString();
  replay->msgRecvCallbacks(59, body.data(), static_cast<int>(body.size()));
  EXPECT_FALSE(replay->isLoaded());
}

TEST_F(ReplayScreen, BaseStoresLevelsWallsLootAndTheSeed) {
  ReportBuilder b;
  // The headquarters' level of 3 differs from the other levels so that counting it by mistake
  // would show in the level total. The two stores hold 100 + 30 gold and 50 + 0 steel.
  b.building(5001, StartRecordBuilder::kHeadquarters, 3, 20, 20)
      .building(5002, StartRecordBuilder::kStore, 2, 24, 24, -1, 100, 50)
      .building(5003, StartRecordBuilder::kStore, 1, 28, 24, -1, 30, 0)
      .building(5004, StartRecordBuilder::kWall, 1, 18, 18)
      .building(5005, StartRecordBuilder::kWall, 1, 18, 19);
  // Index 3 is the wall 5004 in both lists, because building() appends to each. The second wall
  // keeps no flag.
  b.replay()->mutable_builds(3)->mutable_build()->set_flag(1);
  b.report.mutable_info()->mutable_builds(3)->set_life(0);
  // Destroyed before the battle: in the end record, without a build record.
  msg::build_info* gone = b.report.mutable_info()->add_builds();
  gone->set_id(5006);
  gone->set_type(StartRecordBuilder::kStore);
  gone->set_lv(4);
  gone->set_posx(30);
  gone->set_posy(30);
  gone->set_life(0);
  b.report.mutable_info()->mutable_resource()->set_gold(60);
  b.report.mutable_info()->mutable_resource()->set_steel(10);
  // The seed is the sum of both uids, 1000 + 2345 = 3345, the value seeded below to learn the
  // number to expect.
  b.report.mutable_info()->mutable_atk_user()->set_uid(1000);
  b.report.mutable_info()->mutable_def_user()->set_uid(2345);
  CBattleRandom::seed(3345);
  const double expected = CBattleRandom::rand_0_1();
  ASSERT_NE(open(b.report), nullptr);
  // The next draw equals the first one after seeding, so opening the replay seeds the generator
  // and takes no number from it afterwards; an added draw in the build would fail here.
  EXPECT_DOUBLE_EQ(CBattleRandom::rand_0_1(), expected) << "seeded with the uid sum";

  // The walls are no targets, while the store destroyed beforehand is one: it counts towards the
  // percentage from the start.
  EXPECT_EQ(replay->getTargets().size(), 4u) << "HQ, two stores, the one destroyed before";
  EXPECT_EQ(replay->getLevelTotal(), 2 + 1 + 4) << "every target but the headquarters";
  EXPECT_EQ(replay->getLootable().gold(), 130);
  EXPECT_EQ(replay->getLootable().steel(), 50);
  bool flag = false;
  // The animation has no name to look for; it is recognised by its z-order of 2000 among the
  // wall's children.
  for (engine::Node* c : entity(5004)->getChildren()) flag |= c->getLocalZOrder() == 2000;
  EXPECT_TRUE(flag) << "the wall with flag 1 carries its animation";
  EXPECT_TRUE(entity(5006)->isDead());

  // Loot: capped by the recorded loot, the stores never below 0.
  CEntity* store = entity(5002);
  // The second argument is the resource, 1 for gold, 2 for steel and 3 for oil, the third the
  // amount. Two hits of 50 make 100, but the record's loot is 60, so the counter stops there.
  replay->hpDelCallback(store, 1, 50);
  replay->hpDelCallback(store, 1, 50);
  EXPECT_EQ(IPublicData::m_nGold, 60);
  // The lootable gold falls by the full hits: 130 - 50 - 50 leaves 30, and a hit of 500 stops at 0
  // instead of going negative.
  replay->hpDelCallback(store, 1, 500);
  EXPECT_EQ(replay->getLootable().gold(), 0);
  EXPECT_EQ(IPublicData::m_nGold, 60);
  replay->hpDelCallback(store, 2, 7);
  replay->hpDelCallback(store, 2, 7);
  EXPECT_EQ(IPublicData::m_nSteel, 10);
  // Both rules at once: the looted steel is held at the recorded 10, while the lootable amount
  // drops by the full 14, from 50 to 36.
  EXPECT_EQ(replay->getLootable().steel(), 36);
  replay->hpDelCallback(store, 3, 7);
  EXPECT_EQ(replay->getLootable().steel(), 36) << "oil is not counted";
  leadIn(kFrame);
  frames.step(kFrame);
  // HQ alive, the one destroyed before: 4 / 7 x 0.75.
  EXPECT_EQ(replay->getPercentShown(), static_cast<int>(4.0f * 0.75f / 7 * 100 + 0.5f));
}

TEST_F(ReplayScreen, TroopRowMergedByKindCountsDownToGreyAndBadgesNeverStack) {
  writeGeneralSkills({{5, 1, 0, 0}});
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36);
  msg::battle_end_info* info = b.report.mutable_info();
  // Kind 1002 comes first and twice, with different levels. The row must sort by kind and merge by
  // kind alone: 1 + 1 planes, beside 2 tanks.
  for (auto [id, num, lv] : {std::tuple{1002, 1, 2}, {1001, 2, 1}, {1002, 1, 3}}) {
    msg::troop_info* t = info->add_troop_unit();
    t->set_id(id);
    t->set_num(num);
    t->set_lv(lv);
  }
  // The first two fall due at 180 and use up the row's two tanks in the first playing frame; the
  // third follows a second later.
  b.troop(1, 180, 2, 2, 1001).troop(2, 180, 2, 3, 1001).troop(3, 179, 2, 4, 1001);
  msg::general_info* g = b.replay()->add_attack_general();
  g->set_gid(31);
  g->set_type(2);
  g->set_level(4);
  // Two shows of one skill, 9 s apart, so the second comes long after the first has left its
  // badge.
  for (float t : {179.0f, 170.0f}) {
    msg::gskill_send* s = b.replay()->add_gskills();
    s->set_uid(kAtk);
    s->set_gid(31);
    s->set_skill_id(5);
    s->set_time(t);
  }
  ASSERT_NE(open(b.report), nullptr);
  engine::ui::ScrollView* row = replay->getTroopView();
  ASSERT_NE(row, nullptr);
  auto* tanks = dynamic_cast<CNodeButton*>(row->getChildByName("dwzs_tb_1001.png"));
  auto* planes = dynamic_cast<CNodeButton*>(row->getChildByName("dwzs_tb_1002.png"));
  ASSERT_NE(tanks, nullptr);
  ASSERT_NE(planes, nullptr);
  EXPECT_LT(tanks->getPositionX(), planes->getPositionX()) << "ascending kind";
  auto count = [](CNodeButton* button) {
    // The count is a label named "num" under the button's normal-state node, not a child of the
    // button itself.
    return dynamic_cast<engine::ui::Text*>(button->getNodeNormal()->getChildByName("num"));
  };
  EXPECT_EQ(count(planes)->getString(), "2") << "merged: the counts summed";
  EXPECT_EQ(count(tanks)->getString(), "2");
  leadIn(kFrame);
  frames.step(kFrame);
  EXPECT_FALSE(count(tanks)->isVisible()) << "two placed: the count goes and the button is grey";

  engine::Node* icon = replay->getGeneralBar()->getChildByName("7_31");
  ASSERT_NE(icon, nullptr);
  // Taken before any skill is shown, so the badge can be told from the children the icon already
  // had.
  const size_t before = icon->getChildrenCount();
  frames.advance(3.0);  // the first show played, the second queued behind it
  ASSERT_EQ(icon->getChildrenCount(), before + 1);
  engine::Node* badge = icon->getChildByTag(5);
  ASSERT_NE(badge, nullptr);
  frames.advance(1.0);
  const int m = static_cast<int>(badge->getContentSize().width * 0.3f);
  const int n = static_cast<int>(before);  // the icon's children before the badge
  // Worked in whole numbers as the screen does, m / 2 included. With a badge 60 wide and 3 earlier
  // children, m is 18 and x is 2 x 20 - 9 = 31.
  EXPECT_FLOAT_EQ(badge->getPositionX(), static_cast<float>((n - 1) * (m + 2) - m / 2));
  EXPECT_FLOAT_EQ(badge->getPositionY(), badge->getContentSize().height * -0.15f - 5);
  // 16 s have passed since the start by then, so the clock is near 164 and the show due at 170 has
  // had its turn.
  frames.advance(12.0);  // the second show of the same skill
  EXPECT_EQ(icon->getChildrenCount(), before + 1) << "not stacked";
}

TEST_F(ReplayScreen, HostileRecordsAreLeftOutAndTheRestPlays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(ReportBuilder&)> spoil;
    // The good troop alone is expected in each case; a spoiled entry must neither be made nor take
    // the good one down with it.
    int made;  // troops made of the good one (entity 1) and the spoiled ones
  };
  const Case cases[] = {
      {"a tile off the map", [](ReportBuilder& b) { b.troop(2, 179, 500, 2); }, 1},
      {"a NaN time", [&](ReportBuilder& b) { b.troop(2, nan, 2, 4); }, 1},
      {"an infinite tile", [&](ReportBuilder& b) { b.troop(2, 179, inf, 4); }, 1},
      {"a duplicate id", [](ReportBuilder& b) { b.troop(1, 179, 2, 4); }, 1},
      {"an unknown kind", [](ReportBuilder& b) { b.troop(2, 179, 2, 4, 777); }, 1},
      {"no placement step",
       [](ReportBuilder& b) {
         // Index 1 is the spoiled troop just added; index 0 is the good one and keeps its
         // placement step.
         b.troop(2, 179, 2, 4);
         b.replay()->mutable_troops(1)->clear_action_list();
       },
       1},
      {"a NaN skill and show",
       [&](ReportBuilder& b) {
         msg::skill_send* s = b.replay()->add_skills();
         s->set_uid(kAtk);
         s->set_time(nan);
         s->set_posx(2);
         s->set_posy(2);
         s->set_skill_id(1);
         s->set_skill_lv(1);
         msg::gskill_send* g = b.replay()->add_gskills();
         g->set_uid(kAtk);
         g->set_gid(1);
         g->set_skill_id(1);
         // Neither a skill nor a general's show makes a unit, so this case checks that the NaN
         // times do not keep the replay from playing to its end.
         g->set_time(nan);
       },
       1},
      {"100,000 troops",
       [](ReportBuilder& b) {
         // All ids differ and the tiles lie within x 2 to 31 and y 10 to 29, so each entry is well
         // formed and only their number is hostile. Their time of 100 is past the end at 170, so
         // none is made.
         for (int i = 0; i < 100000; ++i) b.troop(1000 + i, 100, 2 + i % 30, 10 + (i / 30) % 20);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportBuilder b;
    b.building(5001, StartRecordBuilder::kHeadquarters, 1, 36, 36)
        .building(5002, StartRecordBuilder::kStore, 1, 500, 500);  // off the map
    b.troop(1, 180, 2, 2);
    c.spoil(b);
    b.replay()->set_time_cost(170);
    ASSERT_NE(open(b.report), nullptr);
    // Read before the lead-in, while the queues are still full; the bound matters for the case
    // with 100,000 troops.
    EXPECT_LE(replay->queuedEntries(), static_cast<size_t>(CBattleReplayLayer::kMaxEntries));
    leadIn(0.5f);
    // The battle lasts 10 s, from 180 to 170, and 40 frames of half a second give it 20.
    for (int k = 0; k < 40 && !replay->isEnded(); ++k) frames.step(0.5f);
    EXPECT_TRUE(replay->isEnded());
    std::vector<CEntity*> troops;
    CUnitMgr::getUnitMgr()->getAllUnit(kAtk, troops, false);
    std::vector<CEntity*> dead;
    // Living and dead units are fetched separately and added up, so a troop shot down before the
    // end still counts as made.
    CUnitMgr::getUnitMgr()->getAllUnit(kAtk, dead, true);
    EXPECT_EQ(static_cast<int>(troops.size() + dead.size()), c.made);
    ASSERT_NE(entity(1), nullptr) << "the good entry played";
    EXPECT_EQ(entity(5002), nullptr);
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
    replay->removeFromParent();
  }
}

TEST_F(ReplayScreen, WithoutAMapTheReplayPlaysAnEmptyFieldToItsEnd) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  b.troop(1, 180, 2, 2);
  b.replay()->set_time_cost(178);
  // RESOLUTION is global and read while the replay is built. It is set back straight after
  // opening, before any assertion on the result can leave the test with the wrong value.
  RESOLUTION = 0;  // no map of this class is packaged
  testsupport::LogCapture log;
  ASSERT_NE(open(b.report), nullptr);
  RESOLUTION = 1;
  EXPECT_TRUE(log.contains("CBattleReplayLayer: no map, no base"));
  leadIn(0.5f);
  for (int k = 0; k < 10 && !replay->isEnded(); ++k) frames.step(0.5f);
  // The end hangs on the clock alone, so 178 is reached after 2 s even with no building or troop
  // on the field.
  EXPECT_TRUE(replay->isEnded());
  EXPECT_TRUE(replay->getTargets().empty());
}

// ---- the legion variant -------------------------------------------------------------

class LegionReplay : public ReplayScreen {
 public:
  // Splits the builder's report as reply 158 delivers it: the report without its record, and the
  // record on its own. The layer puts itself on the scene, so nothing is added here, unlike in
  // open().
  RBBattleReplayLayer* openLegion(const ReportBuilder& b) {
    msg::rb_attack_report_info report;
    report.set_id(b.report.id());
    report.set_type(1);
    *report.mutable_info() = b.report.info();
    report.mutable_info()->clear_replay();
    RBBattleReplayLayer* legion = RBBattleReplayLayer::createLayer(report, b.report.info().replay());
    // The inherited helpers work through `replay`, so leadIn and the buttons serve the legion
    // screen too.
    replay = legion;
    return legion;
  }
};

TEST_F(LegionReplay, NoRequestNoSeedInTheSceneAtOnce) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  CBattleRandom::seed(99);
  const double expected = CBattleRandom::rand_0_1();
  // Seeded again, so the next draw is `expected` once more, provided that opening the replay
  // neither seeds nor draws.
  CBattleRandom::seed(99);
  RBBattleReplayLayer* legion = openLegion(b);
  ASSERT_NE(legion, nullptr);
  EXPECT_EQ(legion->getParent(), scene);
  EXPECT_EQ(legion->getLocalZOrder(), RBBattleReplayLayer::kZOrder);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_LEGION);
  EXPECT_TRUE(legion->isLoaded());
  EXPECT_DOUBLE_EQ(CBattleRandom::rand_0_1(), expected) << "not seeded";
}

TEST_F(LegionReplay, EndsAtTimeCostOnceTheRecordedStarsAreReachedOrAtClockZero) {
  struct Case {
    const char* what;
    int stars;
    float deathAt;  // of the only target; -1: it survives
    float endClock;
  };
  // All three share a time_cost of 170. With 0 stars recorded there is nothing to wait for. With 3
  // the replay runs past 170 until the only target falls at 160, or, if it does not fall, until
  // the clock is out.
  const Case cases[] = {
      {"0 stars: at time_cost", 0, -1, 170},
      {"3 stars reached at 160: then", 3, 160, 160},
      {"3 stars never reached: at clock 0", 3, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportBuilder b;
    b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20, c.deathAt);
    b.report.mutable_info()->set_star(c.stars);
    b.replay()->set_time_cost(170);
    ASSERT_NE(openLegion(b), nullptr);
    leadIn(0.5f);
    // 400 frames of half a second are 200 s, enough for the last case, which runs the whole 180.
    for (int k = 0; k < 400 && !replay->isEnded(); ++k) frames.step(0.5f);
    ASSERT_TRUE(replay->isEnded());
    // In the first step at or below it (the steps' float clock lands within
    // a step of it).
    const float clock = std::max(replay->getClock(), 0.0f);
    // The end may come up to one battle step below the expected clock but not above it; the extra
    // 0.001 takes up float error.
    EXPECT_LE(clock, c.endClock + 1e-3f);
    EXPECT_GT(clock, c.endClock - CEntity::kBattleStep - 1e-3f);
    // The label shows the clock cut to whole seconds and held at 0, so the last case does not show
    // a negative time.
    EXPECT_EQ(replay->getCountdown()->getString(),
              ShareFunction::formatTime2(static_cast<long>(clock)));
    WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), 1038);
    s->removeFromParent();
    replay->removeFromParent();
  }
}

TEST_F(LegionReplay, SmallFingerStepsAreKeptFromTheMap) {
  ReportBuilder b;
  b.building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20);
  RBBattleReplayLayer* legion = openLegion(b);
  ASSERT_NE(legion, nullptr);
  engine::EventListenerTouchOneByOne* listener = legion->getTouchListener();
  ASSERT_NE(listener, nullptr);
  // The callbacks are called directly with a finger of the test's own; each moveTo also keeps the
  // point before it, from which the step is measured.
  engine::Touch finger;
  finger.setTouchInfo(1, Vec2(400, 300));
  EXPECT_TRUE(legion->onTouchBegan(&finger, nullptr));
  struct Step {
    Vec2 to;
    bool swallowed;
  };
  // Each step is measured from the point before and per axis. Reaching (410, 305) is 5 on both
  // axes and is swallowed, though it is over 7 in a straight line and 10 from the start. A step of
  // 6 on either axis goes through to the map, and a small one after it is swallowed again.
  const Step steps[] = {{Vec2(405, 300), true},
                        {Vec2(410, 305), true},
                        {Vec2(416, 305), false},
                        {Vec2(416, 299), false},
                        {Vec2(417, 300), true}};
  for (const Step& st : steps) {
    finger.moveTo(st.to);
    legion->onTouchMoved(&finger, nullptr);
    EXPECT_EQ(listener->isSwallowTouches(), st.swallowed) << st.to.x << "," << st.to.y;
  }
}

}  // namespace
}  // namespace battlescreens
