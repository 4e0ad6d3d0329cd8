// The world-boss battle screen: the end test of each frame, the end report
// as the test game server gets it and the settlement, the reward chest, the
// speed button, deployment by touch on the boss map, generals, the skill
// buttons' shared charges, the cool-down purchase and the shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleScreenKit.h"
#include "BossBattleKit.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/Boss.h"
#include "boss/BossDamageReward.h"
#include "boss/WorldBossLayer.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::GameTestServer;

// ---- the end test, frame by frame ----------------------------------------------------------

TEST_F(BossBattleTest, EachFrameEndsTheFightByTheBossHpOrByNothingLeft) {
  // One row is one complete fight: hp is what the screen is handed, damage is dealt before a
  // single frame, and the rest is the state expected after that frame.
  struct Case {
    int boss, hp;
    bool unitOnMap;
    int troops;  // placements left besides the one on the map
    int damage;
    bool ends;
    int bossHp;  // the turret's current HP after the frame; -1: never set (its own)
  };
  // The world boss ignores 100000 damage and ends only with no unit and no placement left. The
  // extra boss with 500 HP survives 499 damage with 1 HP and ends at 500. With no unit on the map,
  // 600 damage neither ends the fight nor shows in its HP while a placement is left. Handed 0 HP,
  // the extra boss ends at once although a unit stands on the map.
  const Case cases[] = {
      {kWorldBoss, 0, true, 0, 100000, false, -1}, {kWorldBoss, 0, false, 1, 0, false, -1},
      {kWorldBoss, 0, false, 0, 0, true, -1},      {kExtraBoss, 500, true, 0, 499, false, 1},
      {kExtraBoss, 500, true, 0, 500, true, 0},    {kExtraBoss, 500, false, 1, 600, false, 500},
      {kExtraBoss, 500, false, 0, 0, true, 500},   {kExtraBoss, 0, true, 0, 0, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "boss " << c.boss << " hp " << c.hp << " unit "
                                    << c.unitOnMap << " damage " << c.damage);
    CEntity::clearEntityID();
    // The unit for the map comes out of the reply's troops, so one more is sent; once it is
    // placed, c.troops are left.
    openBoss(reply(c.boss, c.troops + (c.unitOnMap ? 1 : 0)), c.hp);
    ASSERT_NE(screen->getWorldBoss(), nullptr);
    CEntity* boss = screen->getWorldBoss()->getEntity();
    // Read before any damage, as the rows with -1 compare the HP after the frame with this value.
    const int ownHp = boss->getCurrentHp();
    if (c.hp >= 1) EXPECT_EQ(ownHp, c.hp) << "set at creation";
    if (c.unitOnMap) {
      Vec2 tile(14, 20);
      screen->dispatchTroop(kTank, tile);
      ASSERT_EQ(playerUnits(), 1);
    }
    EXPECT_EQ(screen->getUnitsLeft(), c.troops);
    if (c.damage > 0) screen->getWorldBoss()->delHp(c.damage);
    frames.step();
    EXPECT_EQ(screen->isInBattle(), !c.ends);
    EXPECT_EQ(boss->getCurrentHp(), c.bossHp < 0 ? ownHp : c.bossHp);
    // The next row must not find this screen or its settlement. The settlement may be null, as a
    // fight that goes on has none.
    screen->removeFromParent();
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
}


TEST_F(BossBattleReport, TheEndGoesOutOnceWithTheDamageAndTheSurvivorsInPlacingOrder) {
  // Two of the three tanks get placed, so the field is not used up and the fight cannot end for
  // lack of units.
  msg::start_bb_attack_reply r = reply(kExtraBoss, 3);
  ownBoss(r, kOwnBoss, kPlayer);
  ownBoss(r, kStrongBoss, kPlayer);
  ownBoss(r, kStrongBoss, kDefender);  // another player's: never placed
  msg::troop_info* support = r.add_attack_support();
  support->set_id(1003);
  support->set_lv(2);
  // One support entry of 2 units becomes two entries in the report, one for each unit placed.
  support->set_num(2);
  general(r, 501, 1, {});
  openBoss(r, 100000);
  // Receives the 165 pushes below. Making it also sends the one request 160 that is counted at the
  // end of the test.
  WorldBossLayer* world = WorldBossLayer::create();
  ASSERT_NE(world, nullptr);
  Vec2 tile(14, 20);
  screen->dispatchTroop(kTank, tile);
  screen->dispatchTroop(kTank, tile);
  screen->dispatchBoss(kStrongBoss, tile);
  screen->dispatchBoss(kOwnBoss, tile);
  screen->dispatchSupport(kPlayer, tile);
  const std::vector<BossBattleLayer::ARMY_STRUCT>& troops = screen->getPlacedTroops();
  // The size must be certain before troops[0] is used for the entity id.
  ASSERT_EQ(troops.size(), 2u);
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  // Two ways to lose a unit: a dead one that is still registered is reported with 0 HP, while one
  // removed from the unit manager drops out of the report.
  mgr->getEntityByID(troops[0].entityId)->setDead();
  mgr->removeUnit(mgr->getEntityByNameID(kStrongBoss)[0]);  // gone
  // 321 of 100000 HP is far from a kill, so the next frame must leave the fight running.
  screen->getWorldBoss()->delHp(321);

  frames.step();
  EXPECT_TRUE(screen->isInBattle());

  // The closing push during the fight ends it; the end is sent 1 s later, once.
  std::string body = push165(0);
  world->msgRecvCallbacks(165, body.data(), static_cast<int>(body.size()));
  EXPECT_FALSE(screen->isInBattle());
  // A second end and a second push fall into the second between the end and its report; neither
  // may send another report.
  screen->BattleEnd(false, false);
  world->msgRecvCallbacks(165, body.data(), static_cast<int>(body.size()));
  // Passes the 1 s delay, so the report has left when the server is asked.
  frames.advance(1.1);
  const std::vector<msg::end_bb_attack_send> ends = sentEnds();
  ASSERT_EQ(ends.size(), 1u);
  const msg::end_bb_attack_send& end = ends[0];
  EXPECT_EQ(end.uid(), kPlayer);
  EXPECT_EQ(end.damage(), 321);
  EXPECT_EQ(end.boss_id(), kExtraBoss);
  ASSERT_EQ(end.atk_general_size(), 1);
  EXPECT_EQ(end.atk_general(0).gid(), 501);
  ASSERT_EQ(end.bosses_size(), 1) << "the gone boss is left out";
  EXPECT_EQ(end.bosses(0).id(), kOwnBoss);
  // The start reply gave this boss 0 HP; the report must hold the HP of the entity on the field
  // instead.
  EXPECT_EQ(end.bosses(0).hp(), mgr->getEntityByNameID(kOwnBoss)[0]->getCurrentHp());
  ASSERT_EQ(end.troops_size(), 2);
  // The first tank placed is the one killed above, so its place in the list also checks the order.
  EXPECT_EQ(end.troops(0).hp(), 0) << "dead, still registered";
  EXPECT_GT(end.troops(1).hp(), 0);
  EXPECT_EQ(end.troops(1).num(), 1);
  ASSERT_EQ(end.attack_support_size(), 2);
  EXPECT_EQ(end.attack_support(0).id(), 1003);
  EXPECT_EQ(end.attack_support(0).lv(), 2);

  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(settlement, nullptr);
  // The full star count comes although the boss is still alive; the fight whose boss could not be
  // made gets 0.
  EXPECT_EQ(settlement->getRecord().star(), 3);
  EXPECT_EQ(settlement->getRecord().atk_troops_size(), 2);
  EXPECT_EQ(settlement->getRecord().bosses_size(), 1);
  EXPECT_EQ(settlement->getLocalZOrder(), 1043);
  // Text 95 with the reported damage put in for %d.
  EXPECT_EQ(settlement->getTip(), "You dealt 321 damage to the boss");
  frames.advance(2);
  EXPECT_EQ(sentEnds().size(), 1u) << "a push after the end changes nothing";

  // The way back asks for the extra bosses again, not the world boss.
  IPublicData::m_nTaskUI_Type = 2;
  settlement->startReturn();
  frames.step();
  // Called for its marker alone: once it returns, the requests sent by the way back are among the
  // server's frames.
  sentEnds();
  size_t extraLists = 0, worldLists = 0;
  for (const auto& f : server.frames()) {
    // The comparison adds 1 for a match and 0 otherwise. The frames cover the whole connection, so
    // the 160 from the screen's creation counts as well.
    extraLists += f.cmd == 166;
    worldLists += f.cmd == 160;
  }
  EXPECT_EQ(extraLists, 1u);
  EXPECT_EQ(worldLists, 1u) << "only the world-boss screen's own";
}

TEST_F(BossBattleReport, ABossMissingFromTheTablesEndsTheFightAtOnceWithNoDamage) {
  // Must exist before openBoss, which is when the line about the boss is logged.
  testsupport::LogCapture log;
  openBoss(reply(4242, 5), 900);
  EXPECT_EQ(screen->getWorldBoss(), nullptr);
  EXPECT_EQ(log.count("BossBattleLayer: boss 4242 not made"), 1u);
  // Over by the time openBoss returns, although 5 tanks could still be placed.
  EXPECT_FALSE(screen->isInBattle());
  frames.advance(1.1);
  const std::vector<msg::end_bb_attack_send> ends = sentEnds();
  ASSERT_EQ(ends.size(), 1u);
  // The report still goes out, and its damage is 0, not a value taken from the 900 HP handed over.
  EXPECT_EQ(ends[0].damage(), 0);
  EXPECT_EQ(ends[0].boss_id(), 4242);
  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(settlement, nullptr);
  EXPECT_EQ(settlement->getRecord().star(), 0);
}

// The end is one moment: what the report and the settlement say is the
// field at the end, not what the second before the report added to it.
TEST_F(BossBattleReport, TheReportHoldsTheFieldAtTheEndNotASecondLater) {
  // With 100000 HP and a second tank in reserve, nothing but the direct BattleEnd call ends this
  // fight.
  openBoss(reply(kExtraBoss, 2), 100000);
  Vec2 tile(14, 20);
  screen->dispatchTroop(kTank, tile);
  ASSERT_EQ(screen->getPlacedTroops().size(), 1u);
  CEntity* tank = CUnitMgr::getUnitMgr()->getEntityByID(screen->getPlacedTroops()[0].entityId);
  ASSERT_NE(tank, nullptr);
  // Kept now because the tank is dead by the time the report is checked.
  const int tankHp = tank->getCurrentHp();
  ASSERT_GT(tankHp, 0);
  // 200 before the end and 500 after it: a report that read the boss a second late would say 700.
  screen->getWorldBoss()->delHp(200);
  screen->BattleEnd(false, false);
  // After the end: more damage on the boss, the tank falls.
  screen->getWorldBoss()->delHp(500);
  // A late reading would find 0 HP where the report must still hold tankHp.
  tank->setDead();
  frames.advance(1.1);
  const std::vector<msg::end_bb_attack_send> ends = sentEnds();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].damage(), 200);
  ASSERT_EQ(ends[0].troops_size(), 1);
  EXPECT_EQ(ends[0].troops(0).hp(), tankHp) << "alive at the end";
  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(settlement, nullptr);
  // The settlement's text must come from the same moment as the report.
  EXPECT_EQ(settlement->getTip(), "You dealt 200 damage to the boss");
}

TEST_F(BossBattleTest, GoingToTheBackgroundLeavesTheFightRunning) {
  openBoss(reply(kExtraBoss, 2), 800);
  {
    // The inner scope destroys the app object before the frames go on.
    CGameApp app;
    app.applicationDidEnterBackground();
  }
  // Longer than the 1 s between an end and its report, so an end started by the background call
  // would have brought up the settlement by now.
  frames.advance(1.5);
  EXPECT_TRUE(screen->isInBattle());
  EXPECT_EQ(WinSettlementLayer::getWinSettlementLayer(), nullptr);
}

// ---- chest and speed --------------------------------------------------------------------------

TEST_F(BossBattleTest, TheChestLightsAtEachThresholdAndAPressTakesItToTheNext) {
  // Both names need a frame of their own, as the test tells the pictures apart by comparing frame
  // pointers.
  for (const char* name : {"bossz_bx_btn.png", "bossz_bxon_btn.png"}) {
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create("sz_l.png", engine::Rect(0, 0, 8, 8)), name);
  }
  openBoss(reply(kWorldBoss, 5), 0);
  // The stage 7 of the other reward type must not be among the thresholds.
  EXPECT_EQ(screen->getThresholds(), (std::vector<int>{100, 300}));
  auto* chest = dynamic_cast<CNodeButton*>(screen->getResLayer()->getChildByName("btn_reward"));
  ASSERT_NE(chest, nullptr);
  // Looks up the sprite's frame anew at each call, since the chest changes its picture during the
  // test.
  auto picture = [&] {
    return dynamic_cast<engine::Sprite*>(chest->getNodeNormal())->getSpriteFrame();
  };
  auto frameOf = [](const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  };
  // Goes straight to the button handler, so the button's place on the screen does not matter.
  auto press = [&] { screen->selectEvent(chest, engine::ui::Widget::TouchEventType::ENDED); };
  // The steps build on each other: damage adds up over the whole fight, and a press comes after
  // the frame that has counted the new damage.
  struct Step {
    int addDamage;
    bool press;
    int step;
    bool lit;
    std::string label;
  };
  // Total 50 is below 100, so a press does nothing. At 100 the chest lights and a press moves it
  // to step 1 with label 300. At 350 it lights again and a press gives step 2, past both
  // thresholds. At 1350 it stays dark at step 2 and the label stays 300.
  const Step steps[] = {
      {50, false, 0, false, "100"}, {0, true, 0, false, "100"},  // below: nothing
      {50, false, 0, true, "100"},  {0, true, 1, false, "300"},    {250, false, 1, true, "300"},
      {0, true, 2, false, "300"},   {1000, true, 2, false, "300"},  // past the last: kept
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "damage +" << s.addDamage << " press " << s.press);
    if (s.addDamage > 0) screen->getWorldBoss()->delHp(s.addDamage);
    frames.step();
    if (s.press) {
      press();
      // Gives the chest a frame to show its new state before it is checked.
      frames.step();
    }
    EXPECT_EQ(screen->getChestStep(), s.step);
    // Animation and picture must change together; the step and the label follow the press, not the
    // light.
    EXPECT_EQ(chest->getChildByTag(BossBattleLayer::kChestAnimationTag) != nullptr, s.lit);
    EXPECT_EQ(picture(), frameOf(s.lit ? "bossz_bxon_btn.png" : "bossz_bx_btn.png"));
    EXPECT_EQ(screen->getThresholdLabel()->getString(), s.label);
  }
}

TEST_F(BossBattleTest, SpeedGoesUpToTheVipLimitThenBackToOneAndTheEndResetsIt) {
  // Written before the screen opens. The limit that results is 2, so the speed runs 1, 2, 1, 2.
  writeVip(1, 2, 1, 2);
  openBoss(reply(kWorldBoss, 5), 0);
  auto* speed = dynamic_cast<CNodeButton*>(screen->getChildByName("btn_acc"));
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isVisible());
  engine::Director* director = engine::Director::getInstance();
  screen->selectEvent(speed, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 2);
  CPromptMsg::m_lLastTime = 0;
  screen->selectEvent(speed, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 1);
  // Prompt 821 comes with the press that finds the limit reached and goes back to 1.
  EXPECT_EQ(prompts(821), 1);
  screen->selectEvent(speed, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 2);
  // The time scale belongs to the shared director, so without the reset it would outlast the fight
  // and speed up what follows.
  screen->BattleEnd(false, false);
  EXPECT_FLOAT_EQ(director->getTimeScale(), 1);
}

// ---- deployment by touch
// --------------------------------------------------------------------------

TEST_F(BossBattleTest, TouchesPlaceOnTheBottomRowsOnlyAndEveryKindOnce) {
  // The reply mixes what the player may place with a boss of the defender, which must show up in
  // neither the count nor the buttons.
  msg::start_bb_attack_reply r = reply(kWorldBoss, 2);
  msg::troop_info* more = r.add_troops();
  more->set_id(1003);
  more->set_lv(1);
  more->set_num(4);
  ownBoss(r, kOwnBoss, kPlayer);
  ownBoss(r, kStrongBoss, kDefender);
  msg::troop_info* support = r.add_attack_support();
  support->set_id(1003);
  support->set_lv(1);
  support->set_num(3);
  openBoss(r, 0);
  // Two tanks, four of kind 1003, one own boss, and the support of three units counted as a single
  // placement.
  EXPECT_EQ(screen->getUnitsLeft(), 2 + 4 + 1 + 1);
  // Read the number through getTroopCount, not from the stored reply.
  EXPECT_NE(screen->getStartReply().troops(0).num(), 2) << "kept masked";
  EXPECT_EQ(screen->getTroopCount(kTank), 2);
  EXPECT_EQ(button(screen->getBossView(), "dwzs_tb_100151.png"), nullptr)
      << "another player's boss has no button";
  CNodeButton* bossButton = button(screen->getBossView(), "dwzs_tb_100171.png");
  ASSERT_NE(bossButton, nullptr);
  auto* level = dynamic_cast<engine::ui::Text*>(bossButton->getNodeNormal()->getChildByName("lv"));
  ASSERT_NE(level, nullptr);
  // Text 252 filled with the level 10 that ownBoss sets.
  EXPECT_EQ(level->getString(), "Lv 10");
  engine::Node* count = bossButton->getNodeNormal()->getChildByName("num");
  ASSERT_NE(count, nullptr);
  // The upper left corner of the button's picture.
  EXPECT_EQ(count->getPosition(), Vec2(0, bossButton->getNodeNormal()->getContentSize().height));
  EXPECT_FLOAT_EQ(bossButton->getNodeNormal()->getChildByName("icon")->getScale(), 0.35f);

  // The upper rows are the boss's; their marks show when tapped.
  const std::vector<CTileMap::UNABLE_STRUCT>& marks = CTileMap::getTileMap()->getUnableMarks();
  ASSERT_FALSE(marks.empty());
  // Larger y is further down: the last mark lies in row 30 - kUsableRows, so y 3 is refused below
  // and y 20 accepted.
  EXPECT_EQ(marks.back().m_tile.y, 30 - BossBattleLayer::kUsableRows);
  EXPECT_FALSE(marks.front().m_pSprite->getParent()->isVisible());
  tapTile(Vec2(14, 3));
  EXPECT_EQ(prompts(10), 1);
  EXPECT_EQ(playerUnits(), 0);
  EXPECT_TRUE(marks.front().m_pSprite->getParent()->isVisible());

  // No button has been pressed yet, so this tap places the kind selected from the start, the tank.
  tapTile(Vec2(14, 20));
  EXPECT_EQ(playerUnits(), 1);
  EXPECT_EQ(screen->getTroopCount(kTank), 1);
  EXPECT_TRUE(screen->isFirstPlaced());

  // A held finger with the boss selected: placed once, then prompt 11.
  screen->selectBossEvent(button(screen->getBossView(), "dwzs_tb_100171.png"));
  CPromptMsg::m_lLastTime = 0;
  touch.began(0, screenOf(Vec2(12, 22)));
  // Long enough for a held finger to try more than once. The boss is used up by the first try, and
  // the next one brings the prompt.
  frames.advance(0.7);
  touch.ended(0, screenOf(Vec2(12, 22)));
  EXPECT_EQ(CUnitMgr::getUnitMgr()->getEntityByNameID(kOwnBoss).size(), 1u);
  EXPECT_EQ(prompts(11), 1);
  EXPECT_EQ(screen->getPlacedBosses().size(), 1u);
  // Placing an own boss takes its entry out of the stored reply, so the list shows what is still
  // to be placed.
  EXPECT_EQ(screen->getStartReply().bosses_size(), 1) << "only the other player's is left";

  // The support goes once, all of it, with its arrival animation.
  screen->selectSupportEvent(button(screen->getTroopView(), "dw_xtb_yj.png"));
  tapTile(Vec2(16, 20));
  // The second tap finds nothing left: three units stand on the map, not six.
  tapTile(Vec2(16, 20));
  EXPECT_EQ(screen->getPlacedSupport().size(), 3u);
  EXPECT_EQ(screen->getStartReply().attack_support_size(), 0);
  // One tank and four of kind 1003 remain; the boss and the support are used up.
  EXPECT_EQ(screen->getUnitsLeft(), 1 + 4);
}

TEST_F(BossBattleTest, AfterTheEndATouchPlacesNothingAlsoAHeldFinger) {
  msg::start_bb_attack_reply r = reply(kWorldBoss, 5);
  openBoss(r, 0);
  const Vec2 at = screenOf(Vec2(14, 20));
  touch.began(0, at);
  frames.advance(0.3);  // the first of a held finger's placements
  ASSERT_EQ(playerUnits(), 1);
  // The finger is still down, so the repeated placing has to stop by itself.
  screen->BattleEnd(false, false);
  // Twice the time that was enough for the first placement, so a repeat that kept running would
  // show.
  frames.advance(0.6);
  touch.ended(0, at);
  // A fresh tap on a usable tile checks the other way in, apart from the held finger.
  tapTile(Vec2(12, 22));
  EXPECT_EQ(playerUnits(), 1);
  // Five tanks less the one placed before the end.
  EXPECT_EQ(screen->getTroopCount(kTank), 4);
  EXPECT_EQ(screen->getPlacedTroops().size(), 1u);
}

TEST_F(BossBattleTest, SkillOneWithThreePlacesPerTapAndStopsWhenTheCountRunsOut) {
  // In these rows the first number is the skill, the second its level and the third its value, so
  // a tap is to place 3 units.
  writeGeneralSkills({{1, 1, 3, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 2);
  general(r, 601, 0, {{1, 1}});
  openBoss(r, 0);
  CPromptMsg::m_lLastTime = 0;
  tapTile(Vec2(14, 20));
  // Three are asked for and two are there: both are placed, and the third try brings prompt 11
  // instead of a count below 0.
  EXPECT_EQ(playerUnits(), 2);
  EXPECT_EQ(screen->getTroopCount(kTank), 0);
  EXPECT_EQ(prompts(11), 1);
  CNodeButton* tank = button(screen->getTroopView(), "dwzs_tb_1001.png");
  EXPECT_EQ(tank->getNodeNormal()->getChildByName("num"), nullptr) << "gone for good";
  ASSERT_FALSE(screen->getShows(true).empty());
  // The skill is also queued among the player's own shows.
  EXPECT_EQ(screen->getShows(true).front().skillId, 1);
}

// ---- generals and skills
// ----------------------------------------------------------------------------

TEST_F(BossBattleTest, GeneralsRaiseTheTotalsAndTheirIconsAreFramedByType) {
  // Skill 12 raises attack by 50 %, 15 defence by 100 % and 11 speed by 10 %. They are split over
  // two generals to show that a skill raises the values of its own general, not those of the
  // other.
  writeGeneralSkills({{11, 1, 10, 0}, {12, 1, 50, 0}, {15, 1, 100, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  general(r, 701, 2, {{12, 1}, {15, 1}});
  general(r, 702, 5, {{11, 1}});
  openBoss(r, 0);
  // The order is attack, defence, speed, summed over the generals.
  const int* totals = screen->getGeneralTotals();
  EXPECT_EQ(totals[0], 15 + 10);  // 10 raised by 50 %, and 10
  // 20 doubled by skill 15, and the plain 20 of the second general.
  EXPECT_EQ(totals[1], 40 + 20);
  // The plain 30 of the first general, and 30 raised by 10 %.
  EXPECT_EQ(totals[2], 30 + 33);
  engine::Node* first = screen->getResLayer()->getChildByName("7_701");
  engine::Node* second = screen->getResLayer()->getChildByName("7_702");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Icons stand 150 apart in the order of the reply.
  EXPECT_FLOAT_EQ(second->getPositionX() - first->getPositionX(), 150);
}

TEST_F(BossBattleTest, SharedChargesGoDownOnlyWhenACastGoesThroughAndTheClearActsOnItsButton) {
  writeSkill1001();
  // The value 2 comes on top of the one charge a skill has without it, which gives the 3 expected
  // below.
  writeGeneralSkills({{22, 1, 2, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  // Two bosses with the same skill give two buttons, which must show one common number of charges.
  ownBoss(r, kOwnBoss, kPlayer, 1001);
  ownBoss(r, kStrongBoss, kPlayer, 1001);
  general(r, 801, 0, {{22, 1}});
  openBoss(r, 0);
  EXPECT_EQ(screen->getSkillCharges(), 3);
  Vec2 tile(14, 20);
  screen->dispatchBoss(kOwnBoss, tile);
  screen->dispatchBoss(kStrongBoss, tile);
  ASSERT_EQ(screen->getSkillItems().size(), 2u);
  SkillDispatchItem* a = screen->getSkillItems()[0];
  SkillDispatchItem* b = screen->getSkillItems()[1];
  EXPECT_EQ(a->getCharges(), 3);

  // In its first cool-down: only selected, and the cast is refused with
  // prompt 62 keeping the charge.
  ASSERT_TRUE(a->isInCD());
  screen->selectSkillEvent(a);
  EXPECT_EQ(screen->getSelectKind(), BossBattleLayer::SELECT_SKILL);
  EXPECT_EQ(childOf<CTipsLayer>(), nullptr) << "no purchase in the first cool-down";
  CPromptMsg::m_lLastTime = 0;
  tapTile(tile);
  EXPECT_EQ(prompts(62), 1);
  EXPECT_EQ(screen->getSkillCharges(), 3);

  // Passes the 1 s first cool-down of both buttons, as the bosses were placed together.
  frames.advance(1.1);
  ASSERT_FALSE(a->isInCD());
  // The button is still selected from before, so the tap casts without another press.
  tapTile(tile);
  EXPECT_EQ(screen->getSkillCharges(), 2);
  EXPECT_EQ(b->getCharges(), 2);
  EXPECT_EQ(a->getCharges(), 2) << "its own use";
  // A cast from the other button draws on the same charges and lowers the number on both.
  screen->selectSkillEvent(b);
  tapTile(tile);
  EXPECT_EQ(screen->getSkillCharges(), 1);
  EXPECT_EQ(a->getCharges(), 1);
  // Passes the normal cool-down of 5 s. The button b is still selected and casts again, which puts
  // it into the cool-down that the purchase below needs.
  frames.advance(5.1);
  tapTile(tile);
  EXPECT_EQ(screen->getSkillCharges(), 1) << "at 1 it stays";

  // Out of the first cool-down with clears left: the purchase dialog, OK
  // disabled without the diamonds.
  ASSERT_TRUE(b->isInCD());
  // Less than the price of 20, so the dialog comes up but cannot be confirmed.
  IPublicData::m_nDiamond = 10;
  screen->selectSkillEvent(b);
  CTipsLayer* tips = childOf<CTipsLayer>();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getLocalZOrder(), 1043);
  auto* ok =
      dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(ok->isTouchEnabled());
  tips->removeFromParent();
  // Enough for two clears at 20, so a price taken twice would leave 10 and be noticed.
  IPublicData::m_nDiamond = 50;
  screen->selectSkillEvent(b);
  tips = childOf<CTipsLayer>();
  ASSERT_NE(tips, nullptr);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  screen->selectSkillEvent(a);  // another button is selected when the reply comes
  msg::clear_skill_cd_reply failed;
  failed.mutable_reply()->set_err_no(4);
  std::string body = failed.SerializeAsString();
  screen->msgRecvCallbacks(49, body.data(), static_cast<int>(body.size()));
  EXPECT_TRUE(b->isInCD()) << "an error keeps the cool-down";
  EXPECT_EQ(IPublicData::m_nDiamond, 50);
  msg::clear_skill_cd_reply cleared;
  cleared.mutable_reply()->set_err_no(0);
  body = cleared.SerializeAsString();
  // A success with no request waiting for it must change nothing, or a clear would be given and
  // paid without having been asked for.
  screen->msgRecvCallbacks(49, body.data(), static_cast<int>(body.size()));
  EXPECT_EQ(IPublicData::m_nDiamond, 50) << "the failed request was answered already";
  EXPECT_TRUE(b->isInCD());
  // Asked again and granted: the asked button is cleared and its price paid.
  replyArrived(49);
  while (CTipsLayer* left = childOf<CTipsLayer>()) left->removeFromParent();  // the error's
  screen->selectSkillEvent(b);
  tips = childOf<CTipsLayer>();
  ASSERT_NE(tips, nullptr);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  // The reply names no button, so the screen has to remember the one that asked; taking the
  // selected one would clear the wrong cool-down.
  screen->selectSkillEvent(a);
  // The body still holds the successful reply made above; this time a request is waiting for it.
  screen->msgRecvCallbacks(49, body.data(), static_cast<int>(body.size()));
  EXPECT_FALSE(b->isInCD());
  // One of the two paid clears is used up on b, while the other button keeps both.
  EXPECT_EQ(b->getCDClear(), 1);
  EXPECT_EQ(a->getCDClear(), 2);
  // 50 less the price of 20, paid once.
  EXPECT_EQ(IPublicData::m_nDiamond, 30);
}

// An own boss whose skill has no cool-down casts it at once when placed.
TEST_F(BossBattleTest, APassiveSkillOfAnOwnBossIsCastWhenTheBossIsPlaced) {
  // Written before the screen opens, like the other skill tables.
  writePassiveSkill(1002);
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  ownBoss(r, kOwnBoss, kPlayer, 1002);
  openBoss(r, 0);
  auto casts = [] { return castsOnTheMap(1002); };
  // The boss is still unplaced, so opening the screen alone must not cast.
  EXPECT_EQ(casts(), 0);
  Vec2 tile(14, 20);
  screen->dispatchBoss(kOwnBoss, tile);
  // A passive skill gets an item too, but marked so, and its cast needs no tap on it.
  ASSERT_EQ(screen->getSkillItems().size(), 1u);
  EXPECT_TRUE(screen->getSkillItems()[0]->isPassive());
  EXPECT_EQ(casts(), 1);
}

// The boss HP the world-boss screen hands over is set on the boss only
// when it is 1 or more; otherwise the boss keeps its table HP.
TEST_F(BossBattleTest, TheHandedBossHpIsSetOnlyWhenAtLeastOne) {
  // Gives the boss a known HP of its own, so a value that was kept can be told from one that was
  // set.
  writeBossTable(kExtraBoss, 800);
  struct Row {
    int handed;
    int hp;
  };
  // 0 and -5 lie below the limit and leave 800; 1 is the smallest value that is set.
  for (const Row& row : {Row{0, 800}, Row{-5, 800}, Row{1, 1}, Row{500, 500}}) {
    SCOPED_TRACE(testing::Message() << "handed " << row.handed);
    openBoss(reply(kExtraBoss, 1), row.handed);
    ASSERT_NE(screen->getWorldBoss(), nullptr);
    EXPECT_EQ(screen->getWorldBoss()->getEntity()->getCurrentHp(), row.hp);
    // openBoss stops stepping as soon as a tile map exists, so the old screen has to be gone
    // before the next row opens its own.
    screen->removeFromParent();
    screen = nullptr;
    frames.step();
  }
}

TEST_F(BossBattleTest, OwnShowsWaitForTheFirstPlacementOncePerSkillAndBadgeOnce) {
  // The general carries both skills, but just 22 is queued as a show at the start.
  writeGeneralSkills({{22, 1, 1, 0}, {5, 1, 0, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 3);
  general(r, 901, 0, {{22, 1}, {5, 1}});
  openBoss(r, 0);
  ASSERT_EQ(screen->getShows(true).size(), 1u);
  EXPECT_EQ(screen->getShows(true).front().skillId, 22);
  // The same skill and general as the waiting show, so it must be dropped rather than queued
  // twice.
  screen->addSkillShow(kPlayer, 22, 901);
  EXPECT_EQ(screen->getShows(true).size(), 1u) << "once while waiting";
  // A show's picture carries the skill id as its tag, so counting tags counts running shows.
  auto pictures = [&] {
    int n = 0;
    for (engine::Node* child : screen->getChildren()) n += child->getTag() == 22;
    return n;
  };
  frames.advance(1);
  EXPECT_EQ(pictures(), 0) << "waits for the first placement";
  // The other side's show plays at once, with flag 0.
  screen->addSkillShow(kDefender, 5, 77);
  engine::Node* other = screen->getChildByTag(5);
  ASSERT_NE(other, nullptr);
  // The flag is kept in the user data: null stands for the other side, non-null for the player's
  // own show.
  EXPECT_EQ(other->getUserData(), nullptr);

  // The first placement releases the waiting show at once, without another frame.
  tapTile(Vec2(14, 20));
  engine::Node* own = screen->getChildByTag(22);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->getUserData(), nullptr);
  // By then the show is over and has left a badge, again tagged with the skill id, on the icon of
  // its general.
  frames.advance(1.6);
  engine::Node* icon = screen->getResLayer()->getChildByName("7_901");
  ASSERT_NE(icon, nullptr);
  engine::Node* badge = icon->getChildByTag(22);
  ASSERT_NE(badge, nullptr);
  // Lets the badge finish its movement, as the position below is where it comes to rest.
  frames.advance(0.6);
  EXPECT_FLOAT_EQ(badge->getPositionY(), -5 - badge->getContentSize().height * 0.3f);
  EXPECT_TRUE(screen->getShows(true).empty());
  // Shown again after it ended; the badge is not doubled.
  screen->addSkillShow(kPlayer, 22, 901);
  EXPECT_NE(screen->getChildByTag(22), nullptr);
  frames.advance(1.6);
  int badges = 0;
  // The count must stay 1: a second show of the same skill finds the badge already on the icon.
  for (engine::Node* child : icon->getChildren()) badges += child->getTag() == 22;
  EXPECT_EQ(badges, 1);
}

TEST_F(BossBattleTest, SkillNineteenDoublesBoss100171AndTwentyOneRaisesBoss100151) {
  // Skill 19 with value 50 sets the level of the second boss in per cent of the first; 21 with
  // value 40 is a raise in per cent.
  writeGeneralSkills({{19, 1, 50, 0}, {21, 1, 40, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  ownBoss(r, kOwnBoss, kPlayer);
  ownBoss(r, kStrongBoss, kPlayer);
  general(r, 951, 0, {{19, 1}, {21, 1}});
  openBoss(r, 0);
  Vec2 tile(14, 20);
  // A single placement puts two entities of the same id on the map.
  screen->dispatchBoss(kOwnBoss, tile);
  const std::vector<CEntity*> pair = CUnitMgr::getUnitMgr()->getEntityByNameID(kOwnBoss);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0]->getLv(), 10);
  // 50 per cent of level 10; the lower limit of 1 matters for small levels, where the division
  // would give 0.
  EXPECT_EQ(pair[1]->getLv(), 5) << "max(1, 50 x 10 / 100)";
  screen->dispatchBoss(kStrongBoss, tile);
  const std::vector<CEntity*> strong = CUnitMgr::getUnitMgr()->getEntityByNameID(kStrongBoss);
  ASSERT_EQ(strong.size(), 1u);
  EXPECT_EQ(strong[0]->getExtAtk(), 14) << "10 x 1.4";
  // 20 x 1.4, and the speed below is 30 x 1.4.
  EXPECT_EQ(strong[0]->getExtDef(), 28);
  EXPECT_EQ(strong[0]->getExtSpd(), 42);
  // The raise belongs to boss 100171's stronger companion alone, so this one keeps the general's
  // plain 10.
  EXPECT_EQ(pair[0]->getExtAtk(), 10);
}

TEST_F(BossBattleTest, TheGeneralIconFrameTakesTheTypeColourAndTypeFiveIsInvisible) {
  msg::start_bb_attack_reply r = reply(kWorldBoss, 1);
  general(r, 961, 3, {});
  general(r, 962, 5, {});
  openBoss(r, 0);
  // Reads the border of the first polygon in the icon's first DrawNode child, which is the frame.
  auto border = [&](const char* name) {
    engine::Node* icon = screen->getResLayer()->getChildByName(name);
    EXPECT_NE(icon, nullptr);
    for (engine::Node* child : icon->getChildren()) {
      if (auto* frame = dynamic_cast<engine::DrawNode*>(child)) {
        return frame->getPolygons().at(0).borderColor;
      }
    }
    // No real colour has these values, so an icon without a frame fails the comparison instead of
    // matching by chance.
    return engine::Color4F(9, 9, 9, 9);
  };
  EXPECT_EQ(border("7_961"), engine::Color4F(1, 0, 1, 1));
  // Alpha 0 makes the frame invisible although it is still drawn.
  EXPECT_EQ(border("7_962"), engine::Color4F(0, 0, 0, 0));
}

// Puts a zero byte behind the message but leaves it out of the length, so the receiver gets a
// terminated buffer and the true size.
template <class Message>
void deliver(IMsgProcess* receiver, int cmd, const Message& message) {
  std::string body = message.SerializeAsString();
  body.push_back('\0');
  receiver->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()) - 1);
}

TEST_F(BossBattleTest, TheWorldBossScreenStartsTheFightWithTheChosenBossesRemainingHp) {
  WorldBossLayer* world = WorldBossLayer::create();
  ASSERT_NE(world, nullptr);
  // The list starts with the world boss alone; the extra bosses come in a reply of their own.
  msg::get_bb_info_reply info;
  info.mutable_reply()->set_err_no(0);
  info.set_boss_id(kWorldBoss);
  info.set_num_cur(3);
  info.set_max_damage(777);
  deliver(world, 160, info);
  // The entry is used by index right after, so its presence is asserted, not just expected.
  ASSERT_EQ(world->getBossList().size(), 1u);
  EXPECT_EQ(world->handedHp(world->getBossList()[0]), 0) << "the world boss has no HP limit";
  world->selectBoss(1);  // past the end: the extra bosses are asked for
  msg::get_bb_info_ex_reply extra;
  extra.mutable_reply()->set_err_no(0);
  WorldBossLayer::Entry* entry = extra.add_bb_info_list();
  entry->set_status(1);
  // Status 1 marks the boss as open.
  entry->set_boss_id(kExtraBoss);
  entry->set_num_cur(2);
  entry->set_hp(500);
  deliver(world, 166, extra);
  // The extra boss is appended behind the world boss, so its index is 1 and the selection made
  // before the reply now points at it.
  ASSERT_EQ(world->getBossList().size(), 2u);
  EXPECT_EQ(world->handedHp(world->getBossList()[1]), 500);
  EXPECT_EQ(world->getCurIndex(), 1);

  world->startBattle();  // the battle button, on the extra boss shown
  msg::start_bb_attack_reply start = reply(kExtraBoss, 4);
  start.mutable_reply()->set_err_no(0);
  deliver(world, 161, start);
  // The attempt is taken off when the start reply arrives: 2 becomes 1.
  EXPECT_EQ(world->getBossList()[1].num_cur(), 1);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE), nullptr)
      << "behind the transition";
  // Lets the transition finish, after which the battle layer can be found by its tag.
  frames.advance(0.5);
  auto* fight = dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
  ASSERT_NE(fight, nullptr);
  // The HP of the list entry has come through to the battle screen, and below to the boss entity
  // itself.
  EXPECT_EQ(fight->getBossHp(), 500);
  EXPECT_EQ(fight->getLocalZOrder(), LAYER_TAG_BOSS_BATTLE);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_BOSS);
  ASSERT_NE(fight->getWorldBoss(), nullptr);
  EXPECT_EQ(fight->getWorldBoss()->getEntity()->getCurrentHp(), 500);
  // A push that keeps the boss open leaves the fight running.
  msg::push_bb_info_send open;
  // Same command as the closing push but with status 1, so the status and not the arrival of a
  // push decides the end.
  open.set_status(1);
  deliver(world, 165, open);
  EXPECT_TRUE(fight->isInBattle());
}

// The panels' views and the damage box are the ones the screen made: a node
// that carries one of their names later is no view of the screen's.
TEST_F(BossBattleTest, ThePanelsAndTheDamageBoxAreTheOnesMadeAtLoad) {
  writeGeneralSkills({{12, 1, 50, 0}});
  msg::start_bb_attack_reply r = reply(kWorldBoss, 3);
  ownBoss(r, kOwnBoss, kPlayer);
  general(r, 701, 2, {{12, 1}});
  // Made without openBoss so that the decoys can be added before the frames that load the map and
  // fill the views.
  screen = BossBattleLayer::createWithData(r, 0);
  ASSERT_NE(screen, nullptr);
  engine::Node* damageBox = screen->getResLayer()->getChildByName("dqsh");
  ASSERT_NE(damageBox, nullptr);
  engine::Node* boxDecoy = engine::Node::create();
  // Far from the real box, so icons lined up by the decoy would miss the expected height by
  // thousands.
  boxDecoy->setPosition(Vec2(0, 5000));
  screen->getResLayer()->addChild(boxDecoy, 5000, "dqsh");
  engine::ui::ScrollView* bossView = screen->getBossView();
  ASSERT_NE(bossView, nullptr);
  auto* bossDecoy = engine::ui::ScrollView::create();
  // Same name as the real view: filling the panel by a name lookup could put the buttons in this
  // one.
  screen->getBossPanel()->addChild(bossDecoy, 5000, "boss_view");
  // The same wait as in openBoss, run now that the decoys are in place.
  for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
  ASSERT_NE(CTileMap::getTileMap(), nullptr);

  engine::Node* icon = screen->getResLayer()->getChildByName("7_701");
  ASSERT_NE(icon, nullptr);
  EXPECT_FLOAT_EQ(icon->getPositionY(), damageBox->getBoundingBox().getMinY() - 10)
      << "the generals line up under the screen's damage box";
  EXPECT_EQ(screen->getBossView(), bossView);
  EXPECT_NE(button(bossView, "dwzs_tb_100171.png"), nullptr);
  // No button may have landed in the decoy.
  EXPECT_EQ(bossDecoy->getChildrenCount(), 0u);

  engine::ui::ScrollView* troopView = screen->getTroopView();
  ASSERT_NE(troopView, nullptr);
  CNodeButton* tank = button(troopView, "dwzs_tb_1001.png");
  ASSERT_NE(tank, nullptr);
  auto* troopDecoy = engine::ui::ScrollView::create();
  // Added after the buttons were made, so this one tests the lookup during play rather than during
  // loading.
  screen->getTroopPanel()->addChild(troopDecoy, 5000, "troop_view");
  EXPECT_EQ(screen->getTroopView(), troopView);
  tapTile(Vec2(14, 20));
  ASSERT_EQ(playerUnits(), 1);
  auto* count = dynamic_cast<engine::ui::Text*>(tank->getNodeNormal()->getChildByName("num"));
  ASSERT_NE(count, nullptr);
  // Three tanks less the one placed by the tap.
  EXPECT_EQ(count->getString(), "2") << "the placement counts down the screen's own button";
}

}  // namespace
}  // namespace battlescreens
