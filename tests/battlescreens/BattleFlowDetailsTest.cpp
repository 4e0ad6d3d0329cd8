// The smaller rules of the attack screen's course: its log lines, the
// transition it finishes, the same-legion question, stars that are never
// taken back, the defender's bosses, the map's two-finger gesture, and the
// paid clearing of a skill's cool-down.

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CCombatUnit.h"
#include "data/CSkillDataXml.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
using testsupport::GameTestServer;

// Plays small battles on the attack screen and checks rules around its opening, its start and the
// fight. A case prepares the tables and player data it needs, opens the screen on a built start
// record, drives it by taps, frame steps or direct calls, and then reads the screen's getters.
// Cases about commands call connect() before the screen opens and later ask sent() what reached
// the test server. The player data are static, so they are set before the step that reads them.
class BattleFlow : public BattleScreenTest {
 public:
  // The body runs after the members are built, so this identity is set on top of whatever the
  // session kit does in its constructor.
  BattleFlow() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  void connect() {
    // A failed assert leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
  }
  // Returns the frames of one command that the server holds so far. A marker goes out first and
  // the wait lasts until the server shows it; one connection keeps its order, so whatever was sent
  // earlier has arrived too. An empty result therefore proves that nothing was sent, without a
  // fixed delay. Needs connect() first.
  std::vector<GameTestServer::Frame> sent(int cmd) {
    ComService::ShareComService()->SendCmd(kMarker, std::string());
    // Takes the old count, then raises it: the first call waits for more than 0 markers, the
    // second for more than 1, so an earlier marker cannot end a later wait.
    const size_t markers = markersSent++;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == kMarker;
      return seen > markers;
    }));
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }
  engine::ui::Widget* tipsWidget(const char* name) const {
    CTipsLayer* t = childOf<CTipsLayer>();
    return t != nullptr ? engine::ui::Helper::seekWidgetByName(t, name) : nullptr;
  }
  static constexpr int kMarker = 81;
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(BattleFlow, InitLogsAndFinishesTheTransitionOnceTheMapIsBuilt) {
  testsupport::LogCapture log;
  // The transition exists before the screen opens, and the checks below expect the same layer
  // still in the scene, stopped and not replaced.
  CTransitionLayer* trans = CTransitionLayer::createWithCallback(nullptr);
  ASSERT_NE(trans, nullptr);
  open(plainBase().build());
  EXPECT_TRUE(log.contains("before CBattleBaseLayer::init"));
  EXPECT_TRUE(log.contains("after CBattleBaseLayer::init"));
  ASSERT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), trans);
  EXPECT_TRUE(trans->isStopped());
}

TEST_F(BattleFlow, SameLegionAsksFirstAndCancelLooksForAnotherTarget) {
  connect();
  IPublicData::m_legion_info.set_id(3);
  IPublicData::m_legion_info.set_name("Iron");
  // The defender's legion carries the same name as the player's, which is what raises the
  // question.
  open(SRB(plainBase()).defender(kDefender, "Friend", "Iron").build());
  ASSERT_NE(childOf<CTipsLayer>(), nullptr);
  frames.advance(1.0);
  EXPECT_EQ(battle->getCountdown()->getString(), "00:30");  // not counting yet
  ASSERT_NE(childOf<CTipsLayer>(), nullptr);
  ASSERT_NE(tipsWidget("ok_btn"), nullptr);
  ASSERT_NE(tipsWidget("go_on_battle"), nullptr);
  // This button is the dialog's cancel: the dialog goes, the transition comes up, and the request
  // follows within the half second below.
  touch.tapNode(tipsWidget("go_on_battle"));
  frames.step();
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(0.5);
  const auto requests = sent(40);
  ASSERT_EQ(requests.size(), 1u);
  msg::pick_enemy_random_send body;
  ASSERT_TRUE(body.ParseFromString(requests[0].body));
  EXPECT_EQ(body.type(), BATTLE_PVP);
}

TEST_F(BattleFlow, SameLegionCancelOfAScreenThatLeftDuringTheTransitionLooksForNothing) {
  connect();
  IPublicData::m_legion_info.set_id(3);
  IPublicData::m_legion_info.set_name("Iron");
  open(SRB(plainBase()).defender(kDefender, "Friend", "Iron").build());
  ASSERT_NE(tipsWidget("go_on_battle"), nullptr);
  touch.tapNode(tipsWidget("go_on_battle"));
  frames.step();
  ASSERT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // The screen leaves between the cancel and the request. The wait is as long as in the test
  // before, where the request did go out, so an empty result means it was dropped and not merely
  // late.
  battle->removeFromParent();
  frames.advance(0.5);
  EXPECT_TRUE(sent(40).empty());
}

TEST_F(BattleFlow, SameLegionOkStartsTheCountdown) {
  IPublicData::m_legion_info.set_id(3);
  IPublicData::m_legion_info.set_name("Iron");
  open(SRB(plainBase()).defender(kDefender, "Friend", "Iron").build());
  touch.tapNode(tipsWidget("ok_btn"));
  // 30 - 1.1 leaves 28.9 s, shown in whole seconds as 28. Had the countdown run since the opening
  // or not at all, the text would differ.
  frames.advance(1.1);
  EXPECT_EQ(battle->getCountdown()->getString(), "00:28");
}

TEST_F(BattleFlow, StarsShownAreNeverTakenBack) {
  // Adds a third target to the headquarters and the first store, so that two deaths do not finish
  // the base.
  open(plainBase().store(5003, 1, 14, 20, 0, 0, 0).troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  CEntity* hq = CUnitMgr::getUnitMgr()->getEntityByID(5001);
  CEntity* store = CUnitMgr::getUnitMgr()->getEntityByID(5002);
  hq->setDead();
  store->setDead();
  // The deaths are set between frames; the step lets the screen rate them.
  frames.step();
  // 0.25 + 0.375: 63 %, one star.
  EXPECT_EQ(battle->getStars(), 1);
  EXPECT_EQ(battle->getStarsShown(), 1);
  ASSERT_EQ(battle->getStarBackgrounds().size(), 3u);
  EXPECT_EQ(battle->getStarBackgrounds()[0]->getName(), "tytb_xx.png");
  // With the store alive again the headquarters' 0.25 is left, too little for a star. The rating
  // falls back to 0 while the count shown, and the lit first image, stay.
  store->relive();
  frames.step();
  EXPECT_EQ(battle->getStars(), 0);
  EXPECT_EQ(battle->getStarsShown(), 1);
  EXPECT_EQ(battle->getStarBackgrounds()[0]->getName(), "tytb_xx.png");
  EXPECT_EQ(battle->getStarBackgrounds()[1]->getName(), "tytb_xx_bg.png");
}

// A boss with a table value of 500 is placed at 100 damage and left out at 500, where nothing
// remains. For defender 10000 the same 500 damage does not keep it off the field.
TEST_F(BattleFlow, DefenderBossesGuardTheirBuildingWhileTheyHaveHpLeft) {
  writeBossTable(SRB::kBoss, 500);
  struct Row {
    int defender;
    int damage;
    bool placed;
  };
  for (const Row& r :
       {Row{kDefender, 100, true}, Row{kDefender, 500, false}, Row{10000, 500, true}}) {
    SCOPED_TRACE(testing::Message() << "defender " << r.defender << " damage " << r.damage);
    open(SRB()
             .defender(r.defender)
             .building(5001, SRB::kHeadquarters, 1, 20, 20)
             .building(5015, SRB::kTurret, 1, 24, 24)
             .boss(SRB::kBoss, 1, r.damage, r.defender, SRB::kTurret)
             .build());
    EXPECT_EQ(battle->getBossesOnField().size(), r.placed ? 1u : 0u);
    EXPECT_EQ(battle->getBossRecords().size(), r.placed ? 1u : 0u);
    // The size was checked without stopping the test, so the record is read only if there is one.
    if (r.placed && !battle->getBossRecords().empty()) {
      const msg::troop_send& rec = battle->getBossRecords()[0];
      EXPECT_EQ(rec.uid(), r.defender);
      // The placing step is stamped with the full battle time, as the boss stands there from the
      // first moment.
      EXPECT_FLOAT_EQ(rec.action_list(0).time(), CBattleBaseLayer::kBattleTime);
      CEntity* boss = CUnitMgr::getUnitMgr()->getEntityByID(rec.entity_id());
      ASSERT_NE(boss, nullptr);
      EXPECT_EQ(boss->getCamp(), r.defender);
    }
    // The next row opens a screen of its own; this one is taken off and its pointer cleared first.
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
  }
}

// The defender's general 41 holds skill 19 at level 1, with a value of 50 in the table. The
// guarding boss is recorded on opening, the second one when the battle starts.
TEST_F(BattleFlow, DefenderSkill19SendsOutASecondBossAtTheStart) {
  writeGeneralSkills({{19, 1, 50}});
  writeBossTable(SRB::kBoss, 500);
  open(SRB()
           .defender(kDefender)
           .building(5001, SRB::kHeadquarters, 1, 20, 20)
           .building(5015, SRB::kTurret, 1, 24, 24)
           .boss(SRB::kBoss, 4, 0, kDefender, SRB::kTurret)
           .troop(SRB::kTank, 1, 3)
           .defGeneral(41, 0, 0, 0, {{19, 1}})
           .build());
  ASSERT_EQ(battle->getBossRecords().size(), 1u);  // the boss itself, guarding
  // Placing the first troop starts the battle, and with it the second boss goes out.
  touch.tap(screenOf(Vec2(5, 5)));
  ASSERT_TRUE(battle->isStarted());
  ASSERT_EQ(battle->getBossRecords().size(), 2u);
  const msg::troop_send& sortie = battle->getBossRecords()[1];
  EXPECT_EQ(sortie.uid(), kDefender);
  EXPECT_EQ(sortie.id(), SRB::kBoss);
  EXPECT_EQ(sortie.lv(), 2);  // 4 x 50 / 100
  EXPECT_FLOAT_EQ(sortie.action_list(0).time(), CBattleBaseLayer::kBattleTime);
  int shows19 = 0;
  for (const auto& show : battle->getShows(true)) {
    if (show.skillId != 19) continue;
    ++shows19;
    // The entry names the general that holds the skill, and there must be exactly one such entry.
    EXPECT_EQ(show.extra, 41);
  }
  EXPECT_EQ(shows19, 1);
}

TEST_F(BattleFlow, TwoFingersZoomAndTheirEndGivesTheTouchesBack) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  const Vec2 a = screenOf(Vec2(5, 5)) + Vec2(-20, 0);
  const Vec2 b = screenOf(Vec2(9, 9)) + Vec2(20, 0);
  // The fingers start on the two tiles themselves and then move 20 to the left and 20 to the
  // right, to a and b.
  touch.began({{0, a - Vec2(-20, 0)}, {1, b - Vec2(20, 0)}});
  touch.moved({{0, a}, {1, b}});
  // The tile under every finger is kept while the gesture lasts.
  ASSERT_EQ(battle->getPointList().size(), 2u);
  battle->getTouchListener()->setSwallowTouches(false);  // as a pan left it
  // This finger ends where it was last seen, so its point alone is dropped; the other finger still
  // holds the gesture and the touches are not given back yet.
  touch.ended({{0, a}});
  EXPECT_EQ(battle->getPointList().size(), 1u);
  EXPECT_FALSE(battle->getTouchListener()->isSwallowTouches());
  // A finger that ends off the tiles of the gesture empties the list and
  // gives the map's touches back.
  touch.ended({{1, b + Vec2(200, 0)}});
  EXPECT_TRUE(battle->getPointList().empty());
  EXPECT_TRUE(battle->getTouchListener()->isSwallowTouches());
}

TEST_F(BattleFlow, PaidClearOfANormalCooldownSendsCommand49) {
  connect();
  env.writable().write(
      "config/t_dict_skill.xml",
      SRB::dump(
          {{{"Fid", "7"}, {"Ffront_cd", "0"}, {"Fnormal_cd", "30"}, {"Fclear_cd_cost", "5"}}}));
  if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  IPublicData::m_nDiamond = 50;
  open(plainBase().build());
  SkillDispatchItem* item = SkillDispatchItem::createItem("jn_xtu_7.png", 1, 7, 1, 1);
  ASSERT_NE(item, nullptr);
  battle->addChild(item);
  // A front cool-down of 0 makes a passive skill: no clear is offered.
  EXPECT_TRUE(item->isPassive());
  // Calls the handler directly, so the case does not depend on where the item lies on the screen.
  battle->selectSkillEvent(item);
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr);

  env.writable().write(
      "config/t_dict_skill.xml",
      SRB::dump(
          {{{"Fid", "8"}, {"Ffront_cd", "2"}, {"Fnormal_cd", "30"}, {"Fclear_cd_cost", "5"}}}));
  // The old table leaves the scene before another is created from the rewritten file; skill 8 is
  // looked up in the new one.
  CSkillDataXml::getSkillDataXml()->removeFromParent();
  if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  SkillDispatchItem* second = SkillDispatchItem::createItem("jn_xtu_8.png", 2, 8, 1, 1);
  ASSERT_NE(second, nullptr);
  battle->addChild(second);
  battle->selectSkillEvent(second);  // first cool-down: no offer
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr);
  EXPECT_EQ(battle->getSelectKind(), CBattleBaseLayer::SELECT_SKILL);
  // Runs out the 2 s front cool-down. The normal one is then started by hand, since that is the
  // kind a clear is offered for.
  frames.advance(2.1);
  second->startCD(false);
  ASSERT_TRUE(second->isInCD());
  ASSERT_FALSE(second->isFront());
  battle->selectSkillEvent(second);
  ASSERT_NE(childOf<CTipsLayer>(), nullptr);
  touch.tapNode(tipsWidget("ok_btn"));
  frames.step();
  const auto requests = sent(49);
  ASSERT_EQ(requests.size(), 1u);
  msg::clear_skill_cd_send body;
  ASSERT_TRUE(body.ParseFromString(requests[0].body));
  EXPECT_EQ(body.skill_id(), 8);
  EXPECT_EQ(body.skill_lv(), 1);
}

}  // namespace
}  // namespace battlescreens
