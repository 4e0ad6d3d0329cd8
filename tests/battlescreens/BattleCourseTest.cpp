// The course of an attack: deployment countdown, start on the countdown or
// the first placement, the end by destruction, by nothing left or by going
// to the background, and what the screen leaves behind when it goes.

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"

namespace battlescreens {
namespace {

using engine::Vec2;

// Each test builds a start record, opens the screen from it and drives it with simulated touches
// and stepped frames, so that no real time passes. The screen starts by tap or by countdown,
// notices its end while a frame is stepped, and sends the end command one second of frames later.
// The counters starts and ends show how often a command went out. A call of BattleEnd with true as
// its second argument takes the background path, which sends without that wait.
class BattleCourse : public BattleScreenTest {};

TEST_F(BattleCourse, CountdownStartsTheBattleAfterThirtySecondsAndPlacingStillWorks) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  ASSERT_NE(battle->getCountdown(), nullptr);
  EXPECT_EQ(battle->getCountdown()->getString(), "00:30");
  EXPECT_FALSE(battle->isStarted());
  engine::Node* acc = battle->getChildByName("btn_acc");
  ASSERT_NE(acc, nullptr);
  EXPECT_FALSE(acc->isVisible());

  // 30 s of frames, counted down one frame time at a time.
  frames.advance(29.9);
  // At 29.9 s the countdown still runs. The next 0.1 s and one spare frame carry it past zero, the
  // spare one absorbing rounding in the sum of frame times.
  EXPECT_FALSE(battle->isStarted());
  frames.advance(0.1);
  frames.step();
  EXPECT_TRUE(battle->isStarted());
  EXPECT_EQ(battle->starts, 1);
  // The same label switches from the 30 s of deployment to the 180 s of battle.
  EXPECT_EQ(battle->getCountdown()->getString(), "03:00");
  EXPECT_TRUE(acc->isVisible());

  // The player waits for the start reply, then places again.
  replyArrived(41);
  touch.tap(screenOf(Vec2(5, 5)));
  EXPECT_EQ(battle->getTroopRecords().size(), 1u);
  // Three tanks less the one just placed. The start by countdown spent none.
  EXPECT_EQ(IPublicData::m_battle_info.atk_troops(0).num(), 2);
  EXPECT_EQ(battle->starts, 1);  // the start goes out once
}

TEST_F(BattleCourse, FirstPlacementStartsTheBattle) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  EXPECT_TRUE(battle->isStarted());
  EXPECT_EQ(battle->starts, 1);
  // No frame has run since the tap, so the timer still holds its full value.
  EXPECT_EQ(battle->getTimer(), CBattleBaseLayer::kBattleTime);
}

TEST_F(BattleCourse, BaseWithoutTargetsIsWonOnTheFirstFrameAfterTheStart) {
  open(StartRecordBuilder().defender(kDefender).troop(StartRecordBuilder::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  ASSERT_TRUE(battle->isStarted());
  // The tap starts the battle but does not judge it. The check for targets left runs with the next
  // frame, so an empty base counts as in battle until then.
  EXPECT_TRUE(battle->isInBattle());
  frames.step();
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_TRUE(battle->isWin());
  EXPECT_EQ(battle->getStars(), 3);
}

TEST_F(BattleCourse, AllTargetsDeadEndsWithOneEndSendAndTheSettlementASecondLater) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  touch.tap(screenOf(Vec2(5, 5)));
  // Marking the targets dead changes nothing by itself; the screen notices it in the next step.
  for (CEntity* e : battle->getTargets()) e->setDead();
  frames.step();
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_TRUE(battle->isWin());
  EXPECT_EQ(battle->ends, 0);
  // The second is counted from the frame that ended the battle: 59 frames are one short of it, and
  // the 60th sends the end and opens the settlement.
  frames.stepFrames(59);
  EXPECT_EQ(battle->ends, 0);
  EXPECT_EQ(childOf<WinSettlementLayer>(), nullptr);
  frames.step();
  EXPECT_EQ(battle->ends, 1);
  WinSettlementLayer* settlement = childOf<WinSettlementLayer>();
  ASSERT_NE(settlement, nullptr);
  EXPECT_EQ(settlement->getLocalZOrder(), battle->getLocalZOrder() + 1);
  EXPECT_EQ(settlement->getRecord().star(), 3);
  EXPECT_EQ(settlement->getRecord().percent(), 100);
  // Two more seconds show that the end step does not repeat.
  frames.stepFrames(120);
  EXPECT_EQ(battle->ends, 1);
  // A late background does not send it again.
  battle->BattleEnd(false, true);
  EXPECT_EQ(battle->ends, 1);
}

TEST_F(BattleCourse, LastTroopPlacedDoesNotEndTheBattleWhileAUnitLives) {
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 1).build());
  touch.tap(screenOf(Vec2(5, 5)));
  // With the one tank placed, the stock is 0. What keeps the battle going is the unit on the
  // field.
  ASSERT_EQ(IPublicData::m_battle_info.atk_troops(0).num(), 0);
  frames.stepFrames(10);
  EXPECT_TRUE(battle->isInBattle());
  std::vector<CEntity*> own;
  CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, own, false);
  ASSERT_EQ(own.size(), 1u);
  // Now neither stock nor living unit is left, which ends the battle as a loss, since the targets
  // still stand.
  own[0]->setDead();
  frames.step();
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_FALSE(battle->isWin());  // no stars
}

TEST_F(BattleCourse, BackgroundDuringDeploymentSendsAtOnceAndReturnsHomeWithoutSettlement) {
  testsupport::LogCapture log;
  open(plainBase().troop(StartRecordBuilder::kTank, 1, 3).build());
  ASSERT_TRUE(battle->isInBattle());
  // The way home takes the screen out of the scene, and the checks after that still read it. This
  // extra reference keeps it alive until the release at the end.
  battle->retain();
  // What the application object does on going to the background.
  auto* found = dynamic_cast<CBattleBaseLayer*>(scene->getChildByTag(LAYER_TAG_BATTLE));
  ASSERT_EQ(found, battle);
  found->BattleEnd(false, true);
  EXPECT_EQ(battle->ends, 1);
  EXPECT_TRUE(log.contains("end_attack_enemy send"));
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_FALSE(battle->isWin());
  // A second call sends nothing more.
  battle->BattleEnd(false, true);
  EXPECT_EQ(battle->ends, 1);
  // One second later the transition layer covers the scene; after another half second the battle
  // has left its parent and the base layer exists.
  frames.advance(1.0);
  EXPECT_EQ(childOf<WinSettlementLayer>(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  frames.advance(0.5);
  EXPECT_EQ(battle->getParent(), nullptr);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(battle->ends, 1);
  EXPECT_EQ(childOf<WinSettlementLayer>(), nullptr);
  battle->release();
}

TEST_F(BattleCourse, NothingIsLeftBehindWhenTheScreenGoes) {
  writeGeneralSkills({{12, 1, 10, 0}});
  open(plainBase()
           .troop(StartRecordBuilder::kTank, 1, 3)
           .attackGeneral(5, 10, 10, 10, {{12, 1}})
           .build());
  // Opening registers the screen in two shared places, as the shower of general skills and as the
  // callback of entities, and fills the skill levels. These outlive the screen unless it clears
  // them.
  EXPECT_EQ(GeneralSkillShowImpl::getGSkillShowImpl(), battle);
  EXPECT_EQ(CEntity::m_pCallBack, static_cast<EntityPropCallback*>(battle));
  EXPECT_TRUE(GeneralSkillImpl::getGSkillImpl()->getSkillLv(kPlayer, 12) > 0);
  SkillDispatchItem* item = SkillDispatchItem::createItem("jn_xtu_1.png", 1, 1, 1, 1);
  ASSERT_NE(item, nullptr);
  // As a child of the screen, the item has to go together with it.
  battle->addChild(item);
  battle->removeFromParent();
  // The removal may free the screen, so the pointer is dropped before the frame runs.
  battle = nullptr;
  frames.step();
  EXPECT_EQ(GeneralSkillShowImpl::getGSkillShowImpl(), nullptr);
  EXPECT_EQ(CEntity::m_pCallBack, nullptr);
  EXPECT_EQ(GeneralSkillImpl::getGSkillImpl()->getSkillLv(kPlayer, 12), 0);
  EXPECT_TRUE(SkillDispatchItem::isSkillInCD(1, 1, 1));  // no button answers
}

}  // namespace
}  // namespace battlescreens
