// The arena battle replay: the record asked for by command 59 when the
// report has none, the build 0.1 s after opening, the release at 119 s and
// the end at time_cost, the sides by the report's type (facing and the
// generals' sums), the shows by the record, the settlement with the
// recorded result, the one end whatever ends it, hostile entries, and the
// map touch it shares with the arena battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ArenaKit.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/ReplayTimeline.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/EntityAction.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
// The fixture also stores this id as the opponent in the start reply, so records and fixture agree
// on who the other side is.
constexpr int kEnemy = ArenaTest::kOpponent;

// Builds one recorded step. Its time is a reading of the battle clock, which counts down from 120,
// so a larger time comes earlier in the fight.
msg::entity_action step(int type, float time, float x, float y) {
  msg::entity_action a;
  a.set_type(type);
  a.set_time(time);
  a.set_posx(x);
  a.set_posy(y);
  return a;
}

// An arena report: the player attacked kEnemy and won, the record ending
// at 100 s with both sides' generals.
struct ArenaReportBuilder {
  msg::arena_report report;
  ArenaReportBuilder() {
    // Type 1 makes the player the attacker. Type 0 swaps the sides, as the facing test checks with
    // its rows.
    report.set_type(1);
    report.set_enemy_name("Rival");
    report.set_enemy_id(kEnemy);
    report.set_result(1);
    report.set_pos_prev(12);
    report.set_pos_after(10);
    // This id comes back as nid in the request for a missing record.
    report.set_bid(301);
    // A clock reading, not a duration: 100 ends the replay about 20 s after the build, since the
    // clock starts at 120.
    replay()->set_time_cost(100);
    // The two generals share no value among 10, 5, 2 and 8, 4, 1, so a sum taken from the wrong
    // side or the wrong field shows up in the tests.
    general(replay()->add_attack_general(), 1, 10, 5, 2);
    general(replay()->add_def_general(), 2, 8, 4, 1);
  }
  // Static and given the target entry, so that a test can add generals to either side's list, as
  // the cut at ten thousand does.
  static void general(msg::general_info* g, int gid, int atk, int def, int speed) {
    g->set_gid(gid);
    g->set_type(1);
    g->set_atk(atk);
    g->set_def(def);
    g->set_speed(speed);
    g->set_level(1);
  }
  msg::replay_info* replay() { return report.mutable_replay(); }
  // A deathAt below 0 records no death, which makes the unit a survivor. Returning the builder
  // lets a test chain its units in one statement.
  ArenaReportBuilder& troop(int entity, int uid, float x, float y, float deathAt = -1,
                            int kind = SRB::kTank) {
    add(replay()->add_troops(), entity, uid, x, y, deathAt, kind);
    return *this;
  }
  ArenaReportBuilder& boss(int entity, int uid, float x, float y) {
    add(replay()->add_bosses(), entity, uid, x, y, -1, SRB::kBoss);
    return *this;
  }
  // The time is the clock reading at which the show falls due. Entries are kept in the order of
  // the calls, so a test can record them out of order.
  ArenaReportBuilder& show(int uid, int skill, int gid, float time) {
    msg::gskill_send* g = replay()->add_gskills();
    g->set_uid(uid);
    g->set_skill_id(skill);
    g->set_gid(gid);
    g->set_time(time);
    return *this;
  }
  // Shared by troops and bosses. The first step stands at 120, the full clock, and gives the unit
  // its place from the start; an entry without steps counts as unusable.
  static void add(msg::troop_send* t, int entity, int uid, float x, float y, float deathAt,
                  int kind) {
    t->set_uid(uid);
    t->set_id(kind);
    t->set_lv(1);
    t->set_entity_id(entity);
    *t->add_action_list() = step(ACTION_NONE, 120, x, y);
    // The death follows the placing step and uses the same position. A time of 0 is still a death;
    // only negative values leave it out.
    if (deathAt >= 0) *t->add_action_list() = step(ACTION_DEAD, deathAt, x, y);
  }
};

template <class Reply>
std::string body(const Reply& reply) {
  return reply.SerializeAsString();
}

class ArenaReplay : public ArenaTest {
 public:
  // Runs before the base destructor, so the settlement and the replay leave the scene while the
  // tables owned by the base fixture still exist.
  ~ArenaReplay() override {
    // A copy of the list, because removing a child changes the scene's own list during the loop.
    const auto children = scene->getChildren();
    for (engine::Node* child : children) {
      if (dynamic_cast<WinSettlementLayer*>(child) ||
          dynamic_cast<CArenaBattleReplayLayer*>(child)) {
        child->removeFromParent();
      }
    }
  }
  // Only opens the screen and steps no frame, so a test can look at the state before the build or
  // deliver a record by hand.
  CArenaBattleReplayLayer* open(const msg::arena_report& report) {
    replay = CArenaBattleReplayLayer::createWithTroop(report);
    EXPECT_NE(replay, nullptr);
    if (replay != nullptr) scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
    return replay;
  }
  // Opens the report and steps past the 0.1 s build.
  CArenaBattleReplayLayer* build(const msg::arena_report& report) {
    if (open(report) == nullptr) return nullptr;
    // Bounded at 30 frames, so a build that never comes fails the expectation below instead of
    // hanging the test.
    for (int i = 0; i < 30 && !replay->isBuilt(); ++i) frames.step();
    EXPECT_TRUE(replay->isBuilt());
    return replay;
  }
  // Hands the reply straight to the screen's handler without a server. The local string keeps the
  // bytes alive for the length of the call.
  void deliver59(const msg::get_battle_replay_reply& reply) {
    std::string b = body(reply);
    replay->msgRecvCallbacks(59, b.data(), static_cast<int>(b.size()));
  }
  // Makes a reply to command 59. The record is filled in even when errNo is not 0, so a failed
  // reply differs by its error alone.
  static msg::get_battle_replay_reply fetched(int errNo, const msg::replay_info& record) {
    msg::get_battle_replay_reply r;
    r.mutable_reply()->set_err_no(errNo);
    if (errNo != 0) r.mutable_reply()->set_err_msg("gone");
    *r.mutable_replay() = record;
    return r;
  }
  int settlements() const {
    int n = 0;
    for (engine::Node* c : scene->getChildren())
      n += dynamic_cast<WinSettlementLayer*>(c) != nullptr;
    return n;
  }
  // Gives null both when the id is unknown and when there is no unit manager, so a check for null
  // also holds before anything is built.
  CEntity* entity(int id) const {
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    return mgr != nullptr ? mgr->getEntityByID(id) : nullptr;
  }
  // An entity that is missing or has no parts gives NaN, which equals nothing, so the float
  // comparison fails instead of matching an angle by chance.
  static float angle(CEntity* e) {
    return e != nullptr && !e->getParts().empty() ? e->getParts().front()->getCurAngle()
                                                  : std::numeric_limits<float>::quiet_NaN();
  }
  // Frames until the replay ends (at most `seconds`); the clock of the
  // frame it ended in.
  float playToTheEnd(float seconds) {
    // The division is cut down to a whole number, so two frames are added to cover the part lost
    // and one frame more.
    const int n = static_cast<int>(seconds / kFrame) + 2;
    for (int i = 0; i < n && !replay->isEnded(); ++i) frames.step();
    EXPECT_TRUE(replay->isEnded());
    return replay->getClock();
  }

  CArenaBattleReplayLayer* replay = nullptr;
};

// Adds a local game server and a session identity, for the tests that look at what the screen
// really sends.
class ArenaReplayFetch : public ArenaReplay {
 public:
  ArenaReplayFetch() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
};

// Two halves: a report that holds its record sends nothing and builds on time, and one without a
// usable record sends a single request and then waits.
TEST_F(ArenaReplayFetch, ARecordIsBuiltATenthLaterAndAMissingOneIsAskedForOnce) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  // The build is read frame by frame inside the act: the flush that shows
  // what was sent steps frames of its own for as long as the server takes.
  const auto sent = testsupport::commandsSentBy(server, [&] {
    ASSERT_NE(open(b.report), nullptr);
    EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_ARENA);
    // Four steps of 0.024 s stop just short of the 0.1 s delay, and the step of 0.008 s below
    // crosses it, which pins the build to one frame.
    for (int i = 0; i < 4; ++i) frames.step(0.024f);  // 0.096 s
    EXPECT_FALSE(replay->isBuilt());
    frames.step(0.008f);  // 0.104 s
    EXPECT_TRUE(replay->isBuilt());
    // Built in this frame: at most this frame counted down.
    EXPECT_GE(replay->getClock(), CArenaBattleReplayLayer::kBattleTime - 0.008f);
    EXPECT_NE(entity(1), nullptr);
  });
  // The report already held its record, so command 59 must not go out.
  EXPECT_TRUE(sent.empty());
  replay->removeFromParent();

  // A time_cost of 0 or below marks the record as missing, so both values must lead to the
  // request.
  for (int cost : {0, -3}) {
    SCOPED_TRACE(cost);
    ArenaReportBuilder bare;
    bare.replay()->Clear();
    bare.replay()->set_time_cost(cost);
    const auto sent = testsupport::requestsSentBy(server, [&] { open(bare.report); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 59);
    msg::get_battle_replay_send request;
    ASSERT_TRUE(request.ParseFromString(sent[0].body));
    EXPECT_EQ(request.type(), 1);
    // The request names the report by its bid, 301 from the builder.
    EXPECT_EQ(request.nid(), 301);
    EXPECT_EQ(request.uid(), kPlayer);
    // Ten times the normal build delay, so a build started by the timer instead of by the reply
    // would show here.
    frames.advance(1.0);
    EXPECT_FALSE(replay->isBuilt()) << "waits for the record";
    replay->removeFromParent();
  }
}

TEST_F(ArenaReplay, TheScreenOpensBlackAndTheFlashGoesOnceClear) {
  // Looks the layer up afresh on each call, since it leaves the scene when the fade is over and a
  // kept pointer would then dangle.
  auto flash = [&]() -> engine::LayerColor* {
    for (engine::Node* c : scene->getChildren()) {
      if (auto* layer = dynamic_cast<engine::LayerColor*>(c)) {
        if (c->getLocalZOrder() == LAYER_TAG_PROMPT_Z) return layer;
      }
    }
    return nullptr;
  };
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  ASSERT_NE(open(b.report), nullptr);
  ASSERT_NE(flash(), nullptr);
  EXPECT_EQ(flash()->getOpacity(), 255);
  // The bound of 200 rather than 255 leaves room for a fade that has just begun in the last frame
  // of the 0.3 s.
  frames.advance(0.3);
  ASSERT_NE(flash(), nullptr);
  EXPECT_GT(flash()->getOpacity(), 200) << "black for 0.3 s";
  // Brings the total to 0.75 s, by which time the layer must be gone from the scene and not merely
  // transparent.
  frames.advance(0.45);
  EXPECT_EQ(flash(), nullptr) << "cleared and gone";
}

TEST_F(ArenaReplay, TheRecordArrivesByFiftyNineAndIsBuiltAtOnce) {
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  msg::arena_report bare = b.report;
  bare.mutable_replay()->Clear();
  bare.mutable_replay()->set_time_cost(0);
  ASSERT_NE(open(bare), nullptr);
  testsupport::LogCapture log;
  // Each byte has its continuation bit set, so the varint never ends and protobuf refuses the
  // message.
  std::string junk = "\xff\xff\xff";
  replay->msgRecvCallbacks(59, junk.data(), static_cast<int>(junk.size()));
  EXPECT_TRUE(log.contains("parseError2 3"));
  EXPECT_FALSE(replay->isBuilt());
  EXPECT_FALSE(replay->isEnded()) << "still waiting";
  // No frame is stepped between the reply and the check: a fetched record is built inside the
  // handler, without the 0.1 s delay.
  deliver59(fetched(0, b.report.replay()));
  EXPECT_TRUE(replay->isBuilt());
  ASSERT_NE(entity(1), nullptr);
  ASSERT_NE(entity(2), nullptr);
  // The fetched record is now part of the report the screen holds, which was opened with an empty
  // one.
  EXPECT_EQ(replay->getReport().replay().troops_size(), 2);
  // A second reply changes nothing.
  deliver59(fetched(0, b.report.replay()));
  // The junk did not use up the wait, but the first good reply did, so only the second good one is
  // logged as not awaited.
  EXPECT_EQ(log.count("not awaited"), 1u);
}

TEST_F(ArenaReplay, ReleasedAtHundredNineteenAndEndedInTheFirstFrameAtOrBelowTimeCost) {
  struct Row {
    int cost;
    bool viaFetch;  // a record of time_cost 0 is asked for
  };
  // A record below 0 (hostile or a battle's stopped clock) ends where the
  // battle's clock stops: at 0, 120 s after the build.
  for (const Row row : {Row{125, false}, Row{119, false}, Row{60, false}, Row{0, true},
                        Row{-1000000, true}, Row{std::numeric_limits<int>::min(), true}}) {
    SCOPED_TRACE(row.cost);
    ArenaReportBuilder b;
    b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
    b.replay()->set_time_cost(row.cost);
    // A record with a time_cost of 0 or below inside the report would only be asked for again, so
    // these rows open a bare report and get the value through the reply.
    if (row.viaFetch) {
      msg::arena_report bare = b.report;
      bare.mutable_replay()->Clear();
      bare.mutable_replay()->set_time_cost(0);
      ASSERT_NE(open(bare), nullptr);
      deliver59(fetched(0, b.report.replay()));
    } else {
      ASSERT_NE(build(b.report), nullptr);
    }
    ASSERT_TRUE(replay->isBuilt());
    // Paused until 119.
    while (replay->getClock() - kFrame > CArenaBattleReplayLayer::kReleaseTime) {
      frames.step();
      ASSERT_FALSE(replay->isStarted());
      ASSERT_FALSE(replay->isEnded());
    }
    // The loop stopped with the clock at most one frame above 119, so this step is the one that
    // reaches the release.
    frames.step();
    EXPECT_TRUE(replay->isStarted());
    // With 125 the clock is below the recorded end from the start, yet the replay may not end
    // while it is still paused; it ends with the release, as it does for 119.
    if (row.cost >= 119) {
      EXPECT_TRUE(replay->isEnded()) << "ends in the frame of the release";
    } else {
      // Negative costs are held at 0, where the clock stops. For 60 the end must fall in the last
      // frame's width below 60, with 1% allowed for float rounding.
      const float endAt = static_cast<float>(std::max(row.cost, 0));
      const float end = playToTheEnd(121);
      EXPECT_LE(end, endAt);
      EXPECT_GT(end, endAt - kFrame * 1.01f);
    }
    EXPECT_EQ(settlements(), 1);
    replay->removeFromParent();
    // The settlement is a child of the scene and outlives the replay, so it is removed as well;
    // otherwise the next row would count two.
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
}

TEST_F(ArenaReplay, SidesFaceAndCarryTheSumsByTheReportsType) {
  // The tank and the boss with one turning part, so that their facing shows.
  std::string units = StartRecordBuilder::unitTable();
  const std::string part =
      "><Part name=\"body\" num=\"16\"><Status type=\"1\" path=\"dw_%d.png\"/></Part></Entity>";
  for (const char* kind :
       {"\"1001\" type=\"100\" hit=\"0,10\"", "\"100171\" type=\"100\" hit=\"0,10\""}) {
    // The sample entry closes itself with "/>". The replacement opens it instead, adds the part
    // and ends with its own closing tag.
    const std::string from = std::string("<Entity id=") + kind + "/>";
    const size_t at = units.find(from);
    // Without this stop a changed sample table would make the replace below run from npos and
    // throw.
    ASSERT_NE(at, std::string::npos) << from;
    units.replace(at, from.size(), std::string("<Entity id=") + kind + part);
  }
  env.writable().write("config/entity.xml", units);
  // The table already loaded was read from the old file, so it is dropped and a new one is created
  // after the write.
  if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
  if (CUnitConfig* table = CUnitConfig::create()) scene->addChild(table);
  // Facing 4 is 90 degrees, 12 is 270.
  struct Row {
    int type;
    int attacker, defender;  // the portraits' uids
    float ownTroop, enemyTroop, ownBoss, enemyBoss;
    bool ownBossAttacks;
  };
  // Troops face by the report's type, bosses by their camp: own bosses stay at 90 and enemy ones
  // at 270 in each row. Type 5 stands for an unknown type, with portraits under uid 0 and both
  // sides' troops at 270.
  const Row rows[] = {
      {1, kPlayer, kEnemy, 90, 270, 90, 270, true},
      {0, kEnemy, kPlayer, 270, 90, 90, 270, false},
      {5, 0, 0, 270, 270, 90, 270, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    ArenaReportBuilder b;
    b.report.set_type(row.type);
    b.troop(1, kPlayer, 8, 15)
        .troop(2, kEnemy, 21, 15)
        .boss(3, kPlayer, 5, 15)
        .boss(4, kEnemy, 24, 15);
    ASSERT_NE(build(b.report), nullptr);
    ASSERT_NE(entity(1), nullptr);
    ASSERT_FALSE(entity(1)->getParts().empty()) << "the sample kinds have parts";
    EXPECT_FLOAT_EQ(angle(entity(1)), row.ownTroop);
    EXPECT_FLOAT_EQ(angle(entity(2)), row.enemyTroop);
    EXPECT_FLOAT_EQ(angle(entity(3)), row.ownBoss);
    EXPECT_FLOAT_EQ(angle(entity(4)), row.enemyBoss);
    const int* sums = replay->getSideSums();
    // Attack, defence and speed of the attacking side come first, then those of the defending
    // side. The order does not depend on the report's type.
    EXPECT_EQ(std::vector<int>(sums, sums + 6), (std::vector<int>{10, 5, 2, 8, 4, 1}));
    CEntity* own = entity(3);
    CEntity* other = entity(4);
    // A boss takes the sums of the side its owner fought on. Type 1 gives 10 to the own boss and 8
    // to the other, type 0 the reverse, and type 5 gives both the defender's 8.
    const int atk[2] = {row.ownBossAttacks ? 10 : 8, row.type == 0 ? 10 : 8};
    EXPECT_EQ(own->getExtAtk(), atk[0]);
    EXPECT_EQ(own->getExtDef(), row.ownBossAttacks ? 5 : 4);
    EXPECT_EQ(own->getExtSpd(), row.ownBossAttacks ? 2 : 1);
    EXPECT_EQ(other->getExtAtk(), atk[1]);
    // Troops get no extra values.
    EXPECT_EQ(entity(1)->getExtAtk(), 0);
    EXPECT_EQ(entity(2)->getExtAtk(), 0);
    // The portraits name the side's uid and the general.
    EXPECT_NE(replay->getChildByName(std::to_string(row.attacker) + "_1"), nullptr);
    EXPECT_NE(replay->getChildByName(std::to_string(row.defender) + "_2"), nullptr);
    // The player's own bosses go to the settlement.
    ASSERT_EQ(replay->getOwnBosses().size(), 1);
    EXPECT_EQ(replay->getOwnBosses().Get(0).id(), SRB::kBoss);
    replay->removeFromParent();
  }
}

TEST_F(ArenaReplay, ASkillRecordedThreeTimesShowsThreeTimesAndLeavesOneBadge) {
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  // Out of order on purpose: a due entry never waits behind a later one.
  b.show(kPlayer, 22, 1, 119)
      .show(kPlayer, 22, 1, 50)
      .show(kPlayer, 22, 1, 118)
      .show(kEnemy, 22, 2, 118);
  // Far below 50, so the last show has time to start and finish before the replay ends.
  b.replay()->set_time_cost(10);
  ASSERT_NE(build(b.report), nullptr);
  EXPECT_EQ(replay->queuedShows(), 4u);
  // The clock is near 117.95 here, so the entries at 119 and at 118 have left the queue and only
  // the one at 50 is left.
  frames.advance(2.05);  // clock below 118
  EXPECT_EQ(replay->queuedShows(), 1u);
  EXPECT_EQ(replay->getShows(true).size(), 2u) << "one running, the same skill queued behind it";
  EXPECT_EQ(replay->getShows(false).size(), 1u);
  engine::Node* portrait = replay->getChildByName(std::to_string(kPlayer) + "_1");
  ASSERT_NE(portrait, nullptr);
  // A badge carries the skill's id as its tag, so the count finds repeats of skill 22 on this
  // portrait.
  auto badges = [&] {
    int n = 0;
    for (engine::Node* c : portrait->getChildren()) n += c->getTag() == 22;
    return n;
  };
  // Each show takes 1.5 s; the third starts once the clock is at 50.
  int started = 0;
  size_t last = replay->getShows(true).size();
  // An empty list alone is not the end, since it is also empty between the second show and the
  // third. The third runs from 50 to about 48.5, so below 48 it is over too. The frame limit keeps
  // a stuck show from looping forever.
  for (int i = 0; i < 90 * 60 && !(replay->getShows(true).empty() && replay->getClock() < 48);
       ++i) {
    frames.step();
    const size_t now = replay->getShows(true).size();
    // The list shrinks when a show finishes, so this counts shows that ended, despite the
    // variable's name.
    if (now < last) ++started;
    last = now;
    if (replay->getClock() > 50) EXPECT_LE(replay->queuedShows(), 1u);
  }
  EXPECT_EQ(started, 3) << "three shows ended";
  EXPECT_EQ(badges(), 1);
}

TEST_F(ArenaReplay, TheSettlementShowsTheRecordedResultWithoutTroops) {
  // Any result other than 0 is a win with three stars, which the 7 checks; 0 gives no star.
  for (int result : {1, 0, 7}) {
    SCOPED_TRACE(result);
    ArenaReportBuilder b;
    b.report.set_result(result);
    b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15).boss(3, kPlayer, 5, 15);
    b.replay()->set_time_cost(118);
    ASSERT_NE(build(b.report), nullptr);
    playToTheEnd(3);
    WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRecord().star(), result != 0 ? 3 : 0);
    // The record holds a tank of the player's, yet the settlement gets no troops, only the
    // player's own boss.
    EXPECT_EQ(s->getRecord().atk_troops_size(), 0);
    ASSERT_EQ(s->getRecord().bosses_size(), 1);
    EXPECT_EQ(s->getRecord().bosses(0).id(), SRB::kBoss);
    EXPECT_EQ(s->getRecord().bosses(0).lv(), 1);
    EXPECT_EQ(s->getBattle(), replay);
    replay->removeFromParent();
    s->removeFromParent();
  }
}

TEST_F(ArenaReplay, TheReplayEndsOnceWhateverEndsIt) {
  struct Row {
    const char* name;
    // Takes the fixture as an argument, so the table needs no captures and each row acts on the
    // replay opened for it.
    std::function<void(ArenaReplay&)> end;
  };
  const Row rows[] = {
      {"a failed fetch", [](ArenaReplay& t) { t.deliver59(fetched(5, msg::replay_info())); }},
      {"the end button while waiting",
       [](ArenaReplay& t) {
         auto* end = dynamic_cast<CNodeButton*>(t.replay->getChildByName("btn_end"));
         ASSERT_NE(end, nullptr);
         t.replay->selectEvent(end, engine::ui::Widget::TouchEventType::ENDED);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArenaReportBuilder b;
    b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
    msg::arena_report bare = b.report;
    bare.mutable_replay()->Clear();
    bare.mutable_replay()->set_time_cost(0);
    ASSERT_NE(open(bare), nullptr);
    row.end(*this);
    EXPECT_TRUE(replay->isEnded());
    // The win comes from the report's result, 1, so it holds even though no record was ever
    // played.
    EXPECT_TRUE(replay->isWin());
    EXPECT_EQ(settlements(), 1);
    // A record arriving after the end builds nothing and opens no second
    // settlement.
    deliver59(fetched(0, b.report.replay()));
    // Longer than the 0.1 s delay, so a build put off by the late reply would also show.
    frames.advance(0.5);
    EXPECT_FALSE(replay->isBuilt());
    EXPECT_EQ(entity(1), nullptr);
    EXPECT_EQ(settlements(), 1);
    replay->removeFromParent();
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
  // The end button after the clock's end changes nothing either.
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  // Ends in the very frame of the release, so the button below is pressed on a replay that has
  // already opened its settlement.
  b.replay()->set_time_cost(119);
  ASSERT_NE(build(b.report), nullptr);
  playToTheEnd(2);
  auto* end = dynamic_cast<CNodeButton*>(replay->getChildByName("btn_end"));
  ASSERT_NE(end, nullptr);
  replay->selectEvent(end, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(settlements(), 1);
}

TEST_F(ArenaReplay, RecordedDeathsAndSurvivorsHoldAtTheEnd) {
  ArenaReportBuilder b;
  // Face to face within range: they fight.
  b.troop(1, kPlayer, 14, 15, 110)
      .troop(2, kPlayer, 14, 16)
      .troop(3, kEnemy, 15, 15, 100.5f)
      .troop(4, kEnemy, 15, 16);
  // Both recorded deaths, at 110 and 100.5, lie before this end. Units 2 and 4 have none, so they
  // must come through the fight alive, with at least 1 point left.
  b.replay()->set_time_cost(90);
  ASSERT_NE(build(b.report), nullptr);
  playToTheEnd(31);
  for (int id : {1, 3}) {
    ASSERT_NE(entity(id), nullptr) << id;
    EXPECT_TRUE(entity(id)->isDead()) << id;
  }
  for (int id : {2, 4}) {
    ASSERT_NE(entity(id), nullptr) << id;
    EXPECT_FALSE(entity(id)->isDead()) << id;
    EXPECT_GE(entity(id)->getCurrentHp(), 1) << id;
  }
}

TEST_F(ArenaReplay, ADueDeathHeldBackIsCarriedOutBeforeTheEndIsRead) {
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  // A step the unit cannot carry out stands before its death at the end's
  // clock: the unit's own steps would give way only in a frame after the end.
  msg::troop_send* t = b.replay()->mutable_troops(0);
  *t->add_action_list() = step(ACTION_FIRE, 110, 8, 15);
  *t->add_action_list() = step(ACTION_DEAD, 110, 8, 15);
  // The same clock reading as the death, so there is no later frame in which the unit could still
  // die on its own.
  b.replay()->set_time_cost(110);
  ASSERT_NE(build(b.report), nullptr);
  playToTheEnd(11);
  ASSERT_NE(entity(1), nullptr);
  EXPECT_TRUE(entity(1)->isDead()) << "recorded dead at the end";
  ASSERT_NE(entity(2), nullptr);
  EXPECT_FALSE(entity(2)->isDead());
}

TEST_F(ArenaReplay, AGeneralsListIsCutAtTenThousandWithOneLine) {
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  // 10005 in all: the builder already added one, so the loop starts at 1 and adds 10004 more,
  // which leaves 5 over the limit.
  const int many = ReplayTimeline::kMaxEntries + 5;
  for (int i = 1; i < many; ++i) {
    ArenaReportBuilder::general(b.replay()->add_attack_general(), 100 + i, 1, 0, 0);
  }
  testsupport::LogCapture log;
  ASSERT_NE(build(b.report), nullptr);
  EXPECT_EQ(log.count("CArenaBattleReplayLayer: attack generals: 0 unusable, 5 beyond 10000 "
                      "left out"),
            1u);
  // The shorter text matches a line for either side, so a count of 1 shows that the defending side
  // logged nothing.
  EXPECT_EQ(log.count("generals:"), 1u) << "the defending side's one general is whole";
  int portraits = 0;
  for (engine::Node* c : replay->getChildren()) {
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the name's prefix.
    portraits += c->getName().rfind(std::to_string(kPlayer) + "_", 0) == 0;
  }
  EXPECT_EQ(portraits, ReplayTimeline::kMaxEntries);
  // The first general's 10 and one for each of the others kept.
  EXPECT_EQ(replay->getSideSums()[0], 10 + ReplayTimeline::kMaxEntries - 1);
  EXPECT_NE(entity(1), nullptr);
}

TEST_F(ArenaReplay, HostileEntriesAreLeftOutWithALine) {
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15)
      .troop(2, kPlayer, 8, 500)             // off the map
      .troop(3, kPlayer, std::nanf(""), 15)  // not a number
      .troop(4, kPlayer, 8, 16, -1, 424242)  // unknown kind
      .troop(1, kEnemy, 21, 15)              // entity id taken
      .boss(5, kEnemy, 24, 15);
  // Without steps the entry has no position to start from, and it becomes the third unusable one.
  b.replay()->add_troops()->set_id(SRB::kTank);  // no steps at all
  b.show(kPlayer, 22, 1, std::numeric_limits<float>::infinity());
  testsupport::LogCapture log;
  ASSERT_NE(build(b.report), nullptr);
  EXPECT_NE(entity(1), nullptr);
  // The first entry with an id keeps it; the enemy's later troop 1 is refused and must not replace
  // the player's.
  EXPECT_EQ(entity(1)->getCamp(), kPlayer);
  EXPECT_NE(entity(5), nullptr);
  for (int id : {2, 3, 4}) EXPECT_EQ(entity(id), nullptr) << id;
  // The three are the one off the map, the one that is not a number and the one without steps. The
  // unknown kind and the taken id pass this check and fail only when the unit is made, so each has
  // a line of its own.
  EXPECT_EQ(log.count("CArenaBattleReplayLayer: troops: 3 unusable, 0 beyond 10000 left out"), 1u);
  EXPECT_EQ(log.count("CArenaBattleReplayLayer: general skills: 1 unusable"), 1u);
  EXPECT_EQ(log.count("of kind 424242 not made (unknown kind)"), 1u);
  EXPECT_EQ(log.count("troop 1 of kind 1001 not made (unknown kind or id taken)"), 1u);
  EXPECT_EQ(replay->queuedShows(), 0u);
  // What is left must still play to its end at 100, about 20 s after the build.
  playToTheEnd(25);
}

TEST_F(ArenaReplay, OneFingerPansTheReplayBothWaysAndTheBattleOnlyUpAndDown) {
  // Zoomed in, so that the background can move either way.
  auto pan = [&] {
    CTileMap* map = CTileMap::getTileMap();
    EXPECT_NE(map, nullptr);
    if (map == nullptr) return Vec2();
    map->scaleMap(3);
    // The result is how far the background moved, so the same gesture can be compared between the
    // two screens.
    const Vec2 before = map->getBackground()->getPosition();
    const Vec2 at(600, 300);
    touch.began(0, at);
    touch.moved(0, at + Vec2(30, 20));
    touch.moved(0, at + Vec2(60, 40));
    touch.ended(0, at + Vec2(60, 40));
    return map->getBackground()->getPosition() - before;
  };
  ArenaReportBuilder b;
  b.troop(1, kPlayer, 8, 15).troop(2, kEnemy, 21, 15);
  ASSERT_NE(build(b.report), nullptr);
  const Vec2 moved = pan();
  EXPECT_NE(moved.x, 0);
  EXPECT_NE(moved.y, 0);
  // Steps of at most 5 points are a press: swallowed.
  auto* listener = replay->getMapTouch().listener();
  ASSERT_NE(listener, nullptr);
  touch.began(0, Vec2(600, 300));
  // Exactly 5 points on each axis, the largest step that still counts as a press. The next move
  // goes 6 points along x and turns it into a pan, which lets the touch through.
  touch.moved(0, Vec2(605, 295));
  EXPECT_TRUE(listener->isSwallowTouches());
  touch.moved(0, Vec2(611, 295));
  EXPECT_FALSE(listener->isSwallowTouches());
  EXPECT_TRUE(replay->getMapTouch().isMoved());
  touch.ended(0, Vec2(611, 295));
  EXPECT_FALSE(replay->getMapTouch().isMoved());
  // openBattle steps frames only while there is no tile map, so the replay has to go before the
  // battle opens.
  replay->removeFromParent();

  openBattle(google::protobuf::RepeatedPtrField<msg::troop_info>(),
             google::protobuf::RepeatedPtrField<msg::boss_status>());
  ASSERT_NE(arena, nullptr);
  const Vec2 battleMoved = pan();
  // The same drag has a sideways part of 60 points, which the battle must ignore while it follows
  // the upward part.
  EXPECT_EQ(battleMoved.x, 0);
  EXPECT_NE(battleMoved.y, 0);
}

}  // namespace
}  // namespace battlescreens
