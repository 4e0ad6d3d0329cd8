// The arena battle screen: the end order, the background end, reply 83,
// the end message (a golden text copy), and the armies in formation with
// their general bonuses and boss skills.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <google/protobuf/text_format.h>

#include "ArenaKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "engine/storage/FileUtils.h"
#include "session/CGameApp.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
using testsupport::GameTestServer;
using Troops = google::protobuf::RepeatedPtrField<msg::troop_info>;
using Bosses = google::protobuf::RepeatedPtrField<msg::boss_status>;

// Hands a reply straight to the screen's message callback, past the server and its socket. The
// body gets a closing zero byte that the passed length leaves out, so a body of 10 bytes goes as
// an 11-byte buffer with length 10.
template <class Reply>
void deliver(CArenaBattleLayer* battle, int cmd, Reply reply) {
  std::string body = reply.SerializeAsString();
  body.push_back('\0');
  battle->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

// Builds a reply 83: an errNo of 0 is a success, another value a refusal, and pos is the player's
// new arena position.
msg::end_arena_attack_reply endReply(int errNo, int pos) {
  msg::end_arena_attack_reply r;
  r.mutable_reply()->set_err_no(errNo);
  r.set_pos(pos);
  return r;
}

// Each row is passed to ArenaTest::troop in order, its last number being the count: {SRB::kTank,
// 1, 14} puts 14 tanks on the field.
Troops troops(std::initializer_list<std::array<int, 3>> rows) {
  Troops out;
  for (const auto& r : rows) ArenaTest::troop(&out, r[0], r[1], r[2]);
  return out;
}

// Fixture with a live session to a loopback server, so an end message can be checked both in the
// log and as a request the server received.
class ArenaBattle : public ArenaTest {
 public:
  ArenaBattle() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    // The server member is built before this body runs, so its port is known here. Waiting for the
    // connection keeps a test from sending before the link stands.
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
  }
  // A return home or a settlement can outlive its test's body. Both are found through static
  // getters, so one left behind would be taken by the next test for its own.
  ~ArenaBattle() override {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
  void background() { app.applicationDidEnterBackground(); }
  // Marks the units dead without running a frame. A caller has to advance the frames before it
  // looks for the battle's end.
  void killAll(int camp) {
    for (CEntity* e : units(camp)) e->setDead();
  }

  testsupport::SessionTestKit kit;
  // Receives what the session sends; requestsSentBy reads the requests from it.
  GameTestServer server;
  // The end order tests count the sent ends by their log lines, which needs no waiting on the
  // server.
  testsupport::LogCapture log;
  // Its end stops the session: it lives as long as the test.
  CGameApp app;
};

// ---- the end order -------------------------------------------------------------------

TEST_F(ArenaBattle, EndOrder) {
  // One way to end a battle: the act runs on a freshly opened screen, and the other fields are
  // what must hold right after it.
  struct Row {
    const char* name;
    Troops own;
    Troops enemy;
    std::function<void(ArenaBattle&)> act;
    int state;
    bool win;
    size_t sendsAtOnce;  // end messages sent right after the act
  };
  // The armies are held for the first second after the opening. 1.1 seconds passes that point,
  // while the 0.4 and 0.8 used below stay before it.
  auto release = [](ArenaBattle& t) { t.frames.advance(1.1); };
  const Row rows[] = {
      {"both sides wiped in one frame: a win", troops({{SRB::kTank, 1, 1}}),
       troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         release(t);
         // No frame runs between the two calls, so the screen meets both sides empty at once. The
         // player's side dies first here, yet the result must still be a win.
         t.killAll(kPlayer);
         t.killAll(kOpponent);
         t.frames.step();
       },
       CArenaBattleLayer::STATE_ENDED, true, 0},
      {"clock at 0: a loss", troops({{SRB::kTank, 1, 1}}), troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         release(t);
         // Paused units kill nobody, so that the clock and not a wiped side ends this battle.
         CUnitMgr::getUnitMgr()->pauseAll(true);
         // 1.1 + 118.0 is 119.1 seconds since the opening, with the battle still on; one more
         // second makes 120.1, past the 120 the clock starts from.
         t.frames.advance(118.0);
         EXPECT_TRUE(t.arena->isInBattle());
         t.frames.advance(1.0);
       },
       CArenaBattleLayer::STATE_ENDED, false, 0},
      {"nothing deployed: lost at release", Troops(), troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         // At 0.8 seconds the empty army has not lost yet. The 0.3 after it makes 1.1, past the
         // release, where the missing units count as a loss.
         t.frames.advance(0.8);
         EXPECT_TRUE(t.arena->isInBattle());
         t.frames.advance(0.3);
       },
       CArenaBattleLayer::STATE_ENDED, false, 0},
      {"neither side has units: won at release", Troops(), Troops(), release,
       CArenaBattleLayer::STATE_ENDED, true, 0},
      {"give-up while waiting, then again", troops({{SRB::kTank, 1, 1}}),
       troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         t.frames.advance(0.4);
         // The first end decides. The second call passes true, and if it were taken the row would
         // see a win instead of the expected loss.
         t.arena->BattleEnd(false, false);
         t.arena->BattleEnd(true, false);
       },
       CArenaBattleLayer::STATE_ENDED, false, 0},
      {"background while waiting", troops({{SRB::kTank, 1, 1}}), troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         // 0.4 seconds is before the release, so the background comes while the armies still wait.
         t.frames.advance(0.4);
         t.background();
       },
       CArenaBattleLayer::STATE_ENDED, false, 1},
      {"background while fighting", troops({{SRB::kTank, 1, 1}}), troops({{SRB::kTank, 1, 1}}),
       [&](ArenaBattle& t) {
         release(t);
         // Well past the release and far from the clock's end, so the background is what ends this
         // fight.
         t.frames.advance(2.0);
         t.background();
       },
       CArenaBattleLayer::STATE_ENDED, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The log lives as long as the fixture; without this the sends of earlier rows would count in
    // this one.
    log.clear();
    *info().mutable_enemy_info()->mutable_troops() = row.enemy;
    // The opponent's troops are put into the shared info first, because the screen is opened from
    // it; the player's army is passed in here.
    ASSERT_NE(openBattle(row.own, Bosses()), nullptr);
    row.act(*this);
    EXPECT_EQ(arena->getState(), row.state);
    EXPECT_EQ(arena->isWin(), row.win);
    // An ordinary end holds its message for its step a second later, so the count is 0; a
    // background end cannot wait and has sent 1 already.
    EXPECT_EQ(log.count("end_arena_attack send"), row.sendsAtOnce);
    // A second background after the end sends nothing more.
    background();
    EXPECT_EQ(log.count("end_arena_attack send"), row.sendsAtOnce);
    // One second after the end the message goes out, once in all.
    frames.advance(1.1);
    // The total is 1 on both paths: 0 + 1 for an ordinary end, 1 + 0 for a background end, whose
    // later step must not send again.
    EXPECT_EQ(log.count("end_arena_attack send"), 1u);
    EXPECT_EQ(arena->getEndMessage().result(), row.win ? 1 : 0);
    arena->removeFromParent();
    arena = nullptr;
    // A transition may still be up after the row. It goes too, so that it cannot run on into the
    // next row's battle.
    if (CTransitionLayer* trans =
            dynamic_cast<CTransitionLayer*>(scene->getChildByTag(LAYER_TAG_TRANSITION))) {
      trans->removeFromParent();
    }
  }
}

// Follows a background end all the way: the message at once, a reply that comes before the return,
// then the new home base and its requests.
TEST_F(ArenaBattle, BackgroundEndReturnsToANewHomeBaseAndAsksForTheArenaState) {
  *info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 1}});
  openBattle(troops({{SRB::kTank, 1, 1}}), Bosses());
  frames.advance(2.0);
  // Only the background call runs inside the capture, with no frames advanced, so the one request
  // found was sent by the call itself.
  const auto asked = testsupport::requestsSentBy(server, [&] { background(); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].cmd, 83);
  msg::end_arena_attack_send sent;
  ASSERT_TRUE(sent.ParseFromString(asked[0].body));
  EXPECT_EQ(sent.result(), 0);
  // A reply 83 before the return opens no settlement but brings the position.
  deliver(arena, 83, endReply(0, 17));
  // The screen is on its way home, so the reply must not open a settlement over it, but its
  // position 17 is still stored.
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nJJCRank_cur, 17);
  const auto later = testsupport::requestsSentBy(server, [&] {
    // The seconds let the transition run through, and the replies 10 and 13 are then reported as
    // arrived before the new base is looked for.
    frames.advance(7.0);
    replyArrived(10);
    replyArrived(13);
  });
  EXPECT_EQ(runningArena(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  // Request 80 is looked for anywhere among the later requests, since the home base sends others
  // too and their order is not under test.
  bool arenaInfo = false;
  for (const auto& f : later) arenaInfo = arenaInfo || f.cmd == 80;
  EXPECT_TRUE(arenaInfo);
  // The return must not send the end a second time.
  for (const auto& f : later) EXPECT_NE(f.cmd, 83);
}

// Runs the same won battle twice, once answered with success and once with error 5, to compare the
// two ways out of the screen.
TEST_F(ArenaBattle, ReplyOpensTheSettlementAndAFailedOneReturnsHome) {
  for (int errNo : {0, 5}) {
    SCOPED_TRACE(errNo);
    *info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 1}});
    openBattle(troops({{SRB::kTank, 1, 1}}), Bosses());
    frames.advance(1.1);
    killAll(kOpponent);
    // 1.2 seconds covers the frame that notices the wiped side and the one-second wait before the
    // message goes out.
    frames.advance(1.2);
    // The reply counts only when an end is waiting for it, so the send has to be sure before the
    // delivery.
    ASSERT_TRUE(arena->isEndSent());
    deliver(arena, 83, endReply(errNo, 4));
    if (errNo == 0) {
      WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer();
      ASSERT_NE(s, nullptr);
      // The settlement's record is filled from this battle: three stars with no loss, and the one
      // kind of troop the player brought.
      EXPECT_EQ(s->getRecord().star(), 3);
      EXPECT_EQ(s->getRecord().atk_troops_size(), 1);
      EXPECT_EQ(IPublicData::m_nJJCRank_cur, 4);
      s->removeFromParent();
      arena->removeFromParent();
    } else {
      // A refused end shows no result; the screen goes home by itself, through the same wait and
      // replies as after a background end.
      EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
      frames.advance(7.0);
      replyArrived(10);
      replyArrived(13);
      EXPECT_EQ(runningArena(), nullptr);
      EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
    }
    // The screen is gone on both paths, removed by hand or by the return, so the fixture's pointer
    // must not outlive it.
    arena = nullptr;
  }
}

// Only the answer to the end sent: an 83 while the fight runs, or a second
// one after the settlement opened, a success or a refusal, opens nothing,
// changes no arena position and ends nothing (one line each).
TEST_F(ArenaBattle, AnEndReplyNobodyAwaitsChangesNothing) {
  *info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 1}});
  openBattle(troops({{SRB::kTank, 1, 1}}), Bosses());
  frames.advance(1.1);
  // 30 differs from the 4 and the 9 of the replies below, so a position taken from any of them
  // would show.
  IPublicData::m_nJJCRank_cur = 30;
  // The log is not cleared here, so the ignored replies are counted from this starting number.
  const size_t lines = log.count("reply 83 with no end waiting, ignored");
  for (int errNo : {0, 5}) deliver(arena, 83, endReply(errNo, 4));
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr) << "no error dialog";
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nJJCRank_cur, 30);
  EXPECT_TRUE(arena->isInBattle());
  // The end, its answer, then a copy of it.
  killAll(kOpponent);
  // Time for the end to be noticed and its message sent; from then on exactly one reply 83 is
  // awaited.
  frames.advance(1.2);
  ASSERT_TRUE(arena->isEndSent());
  deliver(arena, 83, endReply(0, 4));
  ASSERT_NE(WinSettlementLayer::getWinSettlementLayer(), nullptr);
  // The copy differs from the awaited answer in both fields, error 5 and position 9, so either one
  // being used would be seen.
  deliver(arena, 83, endReply(5, 9));
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr) << "no error dialog";
  EXPECT_EQ(IPublicData::m_nJJCRank_cur, 4);
  // Three replies were ignored: two during the fight and one after the settlement. The awaited one
  // in between adds no line.
  EXPECT_EQ(log.count("reply 83 with no end waiting, ignored"), lines + 3);
  WinSettlementLayer::getWinSettlementLayer()->removeFromParent();
  arena->removeFromParent();
  arena = nullptr;
}

// Pressing the end button opens a question and nothing else; the battle goes on until the player
// confirms.
TEST_F(ArenaBattle, GiveUpAsksFirst) {
  *info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 1}});
  openBattle(troops({{SRB::kTank, 1, 1}}), Bosses());
  CNodeButton* end = widget(arena, "btn_end");
  ASSERT_NE(end, nullptr);
  // The event is passed straight to the handler as a finished touch, and no frame runs before the
  // checks.
  arena->selectEvent(end, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_NE(childOf<CTipsLayer>(), nullptr);
  EXPECT_TRUE(arena->isInBattle());
}

// ---- the end message ---------------------------------------------------------------

TEST_F(ArenaBattle, EndMessageGolden) {
  // Each row is a skill's id, its level and its p1. The general below brings skill 19 at level 1,
  // so the message also covers a general's skill.
  writeGeneralSkills({{19, 1, 50}});
  msg::general_info* g = info().add_atk_general();
  g->set_gid(31);
  g->set_atk(10);
  g->set_def(4);
  g->set_speed(2);
  msg::general_skill_info* s = g->add_skills();
  s->set_id(19);
  s->set_level(1);
  *info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 2}});
  Bosses bosses;
  *bosses.Add() = boss(SRB::kBoss, 2, kPlayer);
  openBattle(troops({{SRB::kTank, 1, 1}}), bosses);
  frames.advance(1.1);
  // One of the two opponents dies half a second before the other, which gives the record two death
  // times. The battle goes on in between, as one is still alive.
  units(kOpponent)[0]->setDead();
  frames.advance(0.5);
  killAll(kOpponent);
  frames.advance(1.2);
  ASSERT_TRUE(arena->isEndSent());
  msg::end_arena_attack_send golden = arena->getEndMessage();
  std::string text;
  google::protobuf::TextFormat::PrintToString(golden, &text);
  // The whole message is compared as text, so a change in any printed field, an added one
  // included, fails here until the golden copy is renewed.
  const std::string path =
      std::string(GAME_FIXTURE_DIR) + "/battlescreens/end_arena_attack_send.txt";
  const std::string expected = engine::FileUtils::getInstance()->getStringFromFile(path);
  // With no golden text to compare, the failure prints the current message for a new copy, and the
  // return spares a second failure against an empty string.
  if (expected.empty()) {
    ADD_FAILURE() << "no golden at " << path << "; it would be:\n" << text;
    return;
  }
  EXPECT_EQ(text, expected);
}

// ---- armies --------------------------------------------------------------------------

TEST_F(ArenaBattle, Armies) {
  // Rows of skill id, level and p1. Skill 21 has the same p1 of 20 at levels 4 and 5, so those two
  // cases below differ by level alone.
  writeGeneralSkills({{19, 1, 50}, {19, 2, 5}, {10, 1, 2}, {10, 5, 2}, {21, 4, 20}, {21, 5, 20}});
  // The boss 100151 flies.
  std::string units = SRB::unitTable();
  // Inserted before the closing tag, so the new entry stands inside the table.
  units.insert(units.find("</EntityConfig>"), "<Entity id=\"100151\" type=\"103\"/>");
  env.writable().write("config/entity.xml", units);
  // The table in use was loaded before the file was rewritten; it is removed and created anew so
  // that the added unit is read.
  if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
  if (CUnitConfig* table = CUnitConfig::create()) scene->addChild(table);
  std::string soldiers = SRB::soldierTable();
  // The boss needs its soldier data as well as its unit type, here for level 1, the level at which
  // the rows below bring it.
  soldiers.insert(soldiers.find("</table_data>"),
                  "<row><field name=\"Fid\">100151</field><field name=\"Flevel\">1</field>"
                  "<field name=\"Ftype\">0</field><field name=\"Fblood\">100</field>"
                  "<field name=\"Fground_attack\">5</field></row>");
  env.writable().write("config/t_dict_soldiers.xml", soldiers);
  if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
  if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  // One army: setUp fills the troops and generals before the screen opens, check looks at the
  // field one frame later.
  struct Row {
    const char* name;
    std::function<void(ArenaBattle&)> setUp;
    std::function<void(ArenaBattle&)> check;
  };
  // Reads a birth point from the screen's layout, so the expected places follow the config. The
  // second output holds the tile; the first is not used.
  auto tileOf = [](const char* key) {
    engine::Vec2 a, o;
    UIConfig::getUIConfig()->getUIInfo("jjcbattle", RESOLUTION, key, a, o);
    return o;
  };
  // A record's first action is the unit's birth, so its position is the starting tile.
  auto pointOf = [](const msg::troop_send& r) {
    return Vec2(r.action_list(0).posx(), r.action_list(0).posy());
  };
  // Every general gets the same stats 7, 3 and 1, whichever side's list it joins; the bonus row
  // below counts on these numbers.
  auto general = [](google::protobuf::RepeatedPtrField<msg::general_info>* list, int gid,
                    std::vector<std::pair<int, int>> skills) {
    msg::general_info* g = list->Add();
    g->set_gid(gid);
    g->set_atk(7);
    g->set_def(3);
    g->set_speed(1);
    for (const auto& s : skills) {
      msg::general_skill_info* k = g->add_skills();
      k->set_id(s.first);
      k->set_level(s.second);
    }
  };
  // Shared by all rows through the lambdas' references: setUp fills them and the loop empties them
  // before each row.
  Troops own;
  Bosses ownBosses;
  const Row rows[] = {
      {"14 ground units: the 14th starts the next column",
       [&](ArenaBattle&) { own = troops({{SRB::kTank, 1, 14}}); },
       [&](ArenaBattle& t) {
         const auto& r = t.arena->getTroopRecords();
         ASSERT_EQ(r.size(), 14u);
         CTileMap* map = CTileMap::getTileMap();
         const Vec2 p0 = map->convertTileToMapCoord(tileOf("left_birth1"));
         const engine::Size ts = map->getTileSize();
         // A unit's place in the list is its place in the formation, so an index picks the slot to
         // check.
         auto at = [&](size_t i) { return t.units(kPlayer)[i]->getPosition(); };
         EXPECT_EQ(at(0), Vec2(p0.x, p0.y));
         // The column fills from its middle outwards, one tile to one side and then one to the
         // other. Indexes 0 to 12 make 13 units, so index 13 starts a new column at the middle
         // row.
         EXPECT_EQ(at(1), Vec2(p0.x, p0.y - ts.height));
         EXPECT_EQ(at(2), Vec2(p0.x, p0.y + ts.height));
         // The player's next column stands one tile to the left, behind the first.
         EXPECT_EQ(at(13), Vec2(p0.x - ts.width, p0.y));
         // Births are recorded at the full clock of 120, as the clock counts down.
         EXPECT_EQ(r[13].action_list(0).time(), 120);
         EXPECT_EQ(r[13].action_list(0).type(), 0);
         // The record keeps tile coordinates while the unit itself stands in map coordinates,
         // hence the conversion.
         EXPECT_EQ(pointOf(r[0]), map->convertMapToTileCoord(p0));
       }},
      {"the opponent is mirrored",
       [&](ArenaBattle& t) {
         // With no troops of the player, the first record must belong to the opponent, which the
         // last check of this row uses.
         own = Troops();
         *t.info().mutable_enemy_info()->mutable_troops() = troops({{SRB::kTank, 1, 14}});
       },
       [&](ArenaBattle& t) {
         CTileMap* map = CTileMap::getTileMap();
         const Vec2 p0 = map->convertTileToMapCoord(tileOf("right_birth1"));
         const engine::Size ts = map->getTileSize();
         const auto u = t.units(kOpponent);
         ASSERT_EQ(u.size(), 14u);
         // The opponent's next column is added on the right, so it too stands behind its first.
         EXPECT_EQ(u[13]->getPosition(), Vec2(p0.x + ts.width, p0.y));
         EXPECT_EQ(t.arena->getTroopRecords()[0].uid(), kOpponent);
       }},
      {"no air troops: the bosses still start at their own row",
       [&](ArenaBattle&) {
         own = troops({{SRB::kTank, 1, 1}});
         *ownBosses.Add() = boss(SRB::kBoss, 1, kPlayer);
       },
       [&](ArenaBattle& t) {
         ASSERT_EQ(t.arena->getBossRecords().size(), 1u);
         // The bosses' point is left_birth3 even when no air troops fill a row before it. The tile
         // is converted to the map and back so that it compares with the record on equal terms.
         EXPECT_EQ(pointOf(t.arena->getBossRecords()[0]),
                   CTileMap::getTileMap()->convertMapToTileCoord(
                       CTileMap::getTileMap()->convertTileToMapCoord(tileOf("left_birth3"))));
         // The boss has a record list of its own; the troop list holds just the tank.
         EXPECT_EQ(t.arena->getTroopRecords().size(), 1u);
       }},
      {"skill 19 at p1 50: a copy at level 5 with its own record and button",
       [&](ArenaBattle& t) {
         own = Troops();
         *ownBosses.Add() = boss(SRB::kBoss, 10, kPlayer, 3);
         // Skill 19 at level 1 has a p1 of 50, a percentage of the boss's level: 10 * 50 / 100
         // makes a copy at level 5.
         general(t.info().mutable_atk_general(), 41, {{19, 1}});
       },
       [&](ArenaBattle& t) {
         const auto& r = t.arena->getBossRecords();
         ASSERT_EQ(r.size(), 2u);
         EXPECT_EQ(r[0].lv(), 10);
         EXPECT_EQ(r[1].lv(), 5);
         // Each skill button is found by its boss's entity id, so the copy needs an id of its own
         // to have its own button.
         EXPECT_NE(r[0].entity_id(), r[1].entity_id());
         EXPECT_NE(SkillDispatchItem::findItem(r[0].entity_id(), 3, 1), nullptr);
         EXPECT_NE(SkillDispatchItem::findItem(r[1].entity_id(), 3, 1), nullptr);
         EXPECT_EQ(t.arena->getGSkillRecords().size(), 1u);
       }},
      {"skill 19 at p1 5: the copy is never below level 1",
       [&](ArenaBattle& t) {
         own = Troops();
         *ownBosses.Add() = boss(SRB::kBoss, 10, kPlayer);
         // At level 2 the p1 is 5: 10 * 5 / 100 is below one, and the copy is raised to level 1.
         general(t.info().mutable_atk_general(), 41, {{19, 2}});
       },
       [&](ArenaBattle& t) {
         const auto& r = t.arena->getBossRecords();
         ASSERT_EQ(r.size(), 2u);
         EXPECT_EQ(r[1].lv(), 1);
       }},
      {"skill 10 with p1 2 silences the first two of three air units",
       [&](ArenaBattle& t) {
         own = troops({{SRB::kAir, 1, 3}});
         // The skill belongs to the opponent's general and works on the player's air units.
         general(t.info().mutable_enemy_info()->mutable_def_general(), 51, {{10, 1}});
       },
       [&](ArenaBattle& t) {
         const auto u = t.units(kPlayer);
         ASSERT_EQ(u.size(), 3u);
         EXPECT_TRUE(dynamic_cast<CCombatUnit*>(u[0])->isSilent());
         EXPECT_TRUE(dynamic_cast<CCombatUnit*>(u[1])->isSilent());
         EXPECT_FALSE(dynamic_cast<CCombatUnit*>(u[2])->isSilent());
         // Index 0 counts the silenced units of the player's side, two of the three here.
         EXPECT_EQ(t.arena->getSilencedAir()[0], 2);
       }},
      {"100151 with skill 21 at level 5 is never silenced",
       [&](ArenaBattle& t) {
         *ownBosses.Add() = boss(100151, 1, kPlayer);
         general(t.info().mutable_atk_general(), 41, {{21, 5}});
         // With a p1 of 2 the opponent's skill reaches two air units, so this lone boss would be
         // silenced without its own general's skill 21.
         general(t.info().mutable_enemy_info()->mutable_def_general(), 51, {{10, 5}});
       },
       [&](ArenaBattle& t) {
         const auto u = t.units(kPlayer);
         ASSERT_EQ(u.size(), 1u);
         EXPECT_FALSE(dynamic_cast<CCombatUnit*>(u[0])->isSilent());
         EXPECT_EQ(t.arena->getShows(true).front().skillId, 21);
       }},
      {"100151 with skill 21 at level 4 is tested like any boss",
       [&](ArenaBattle& t) {
         *ownBosses.Add() = boss(100151, 1, kPlayer);
         // The same set-up as the row before, one level lower for skill 21, and the protection is
         // gone.
         general(t.info().mutable_atk_general(), 41, {{21, 4}});
         general(t.info().mutable_enemy_info()->mutable_def_general(), 51, {{10, 5}});
       },
       [&](ArenaBattle& t) {
         const auto u = t.units(kPlayer);
         ASSERT_EQ(u.size(), 1u);
         EXPECT_TRUE(dynamic_cast<CCombatUnit*>(u[0])->isSilent());
       }},
      {"a general without skills adds its plain stats",
       [&](ArenaBattle& t) {
         own = troops({{SRB::kTank, 1, 1}});
         general(t.info().mutable_atk_general(), 41, {});
         // A second general on the player's side shows that the stats add up rather than replace
         // each other.
         general(t.info().mutable_atk_general(), 42, {});
         general(t.info().mutable_enemy_info()->mutable_def_general(), 51, {});
       },
       [&](ArenaBattle& t) {
         // Three numbers per side, the player's first: 7 + 7, 3 + 3 and 1 + 1 for two generals,
         // then 7, 3 and 1 for the opponent's one.
         const int* b = t.arena->getSideBonuses();
         EXPECT_EQ(b[0], 14);
         EXPECT_EQ(b[1], 6);
         EXPECT_EQ(b[2], 2);
         EXPECT_EQ(b[3], 7);
         EXPECT_EQ(b[4], 3);
         EXPECT_EQ(b[5], 1);
         // The generals' nodes are found by names that end in their gid, 41 and 51.
         EXPECT_NE(testsupport::findByName(t.arena, "7_41"), nullptr);
         EXPECT_NE(testsupport::findByName(t.arena, "900_51"), nullptr);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All inputs are emptied before setUp, since rows set just what they need and would otherwise
    // fight with the armies and generals of the row before.
    own.Clear();
    ownBosses.Clear();
    info().clear_atk_general();
    info().mutable_enemy_info()->clear_def_general();
    info().mutable_enemy_info()->clear_troops();
    // The skills are held outside the screen and are not dropped with it, so they are cleared by
    // hand.
    if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
    // Entity ids start again for each row, before the new units are made.
    CEntity::clearEntityID();
    row.setUp(*this);
    ASSERT_NE(openBattle(own, ownBosses), nullptr);
    // One frame is enough to place the armies, and the release is still a second away, so the
    // units stand in formation when checked.
    frames.step();
    row.check(*this);
    arena->removeFromParent();
    arena = nullptr;
  }
}

}  // namespace
}  // namespace battlescreens
