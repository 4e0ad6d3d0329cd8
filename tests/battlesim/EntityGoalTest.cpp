/*
 * Puts one or two units into a running scene, hands them goals and steps the frames to see which
 * goal is current and which ones wait. ChangeGoal and pauseAction show their effect at once, while
 * a finished or ended goal gives way only on a later tick, so the tests step the frames before
 * they look again. On that tick the front of the queue becomes current, or an idle goal if the
 * queue is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"

namespace {

using Goal = CEntity::GOAL;

// Answers for its goals as a combat unit does: no goal is done; an attack
// when its target is gone or dead; waits and pauses once their timer passes 0.
class GoalUnit : public CEntity {
 public:
  // Setting the total HP also fills the current HP, so the unit starts alive at 100. It goes to
  // autorelease, so a test that steps frames must first give it a parent, as enter() does.
  static GoalUnit* create() {
    auto* unit = new GoalUnit();
    unit->init(7, 1001, 0, 1);
    unit->setPropValue(PROP_TOTAL_HP, engine::Value(100));
    unit->autorelease();
    return unit;
  }
  void doActionList(float, float) override {}
  void refreshTarget(CEntity*) override {}
  bool deadEnd(int, std::string) override { return false; }
  bool IsCurrentGoalFulfilled() override {
    Goal* goal = getCurrentGoal();
    if (goal == nullptr) return true;
    switch (goal->type) {
      case GOAL_ATTACK:
        return goal->target == nullptr || goal->target->isDead();
      case GOAL_WAIT:
      case GOAL_PAUSE:
        // Timers count up from a negative start: a pause of 2 s begins at -2.0, stands near -0.1
        // after 1.9 s and is done once it is above 0.
        return goal->timer > 0;
      default:
        return false;
    }
  }
};

// The caller gives the goal away: the unit that receives it frees it together with its sub-goals,
// so no test deletes one.
Goal* goal(int type, CEntity* target = nullptr) {
  Goal* g = new Goal();
  g->type = type;
  g->target = target;
  return g;
}

int currentType(CEntity* unit) {
  return unit->getCurrentGoal() != nullptr ? unit->getCurrentGoal()->type : 0;
}

class EntityGoalTest : public ::testing::Test {
 protected:
  EntityGoalTest() { scene = env.runScene(); }
  GoalUnit* enter() {
    GoalUnit* unit = GoalUnit::create();
    scene->addChild(unit);
    return unit;
  }
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_F(EntityGoalTest, AFreshEntityGoesIdleOnItsFirstTick) {
  GoalUnit* unit = enter();
  EXPECT_EQ(unit->getCurrentGoal(), nullptr);
  EXPECT_TRUE(unit->getPropValue(CEntity::PROP_GOAL_TYPE).isNull());
  frames.advance(0.06);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_IDLE);
  EXPECT_EQ(unit->getStatus(), STATUS_IDLE);
  EXPECT_EQ(unit->getPropValue(CEntity::PROP_GOAL_TYPE).asInt(), CEntity::GOAL_IDLE);
}

TEST_F(EntityGoalTest, TimedPauseInterruptsAndTheAttackResumes) {
  GoalUnit* unit = enter();
  GoalUnit* enemy = enter();
  unit->ChangeGoal(goal(CEntity::GOAL_ATTACK, enemy));
  unit->pauseAction(2.0f);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_PAUSE);
  EXPECT_FLOAT_EQ(unit->getCurrentGoal()->timer, -2.0f);
  // The interrupted attack is kept in the queue with its target, or it could not resume below.
  EXPECT_EQ(unit->getQueuedGoalTypes(), std::vector<int>{CEntity::GOAL_ATTACK});
  frames.advance(1.9);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_PAUSE);
  frames.advance(0.2);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_ATTACK);
  EXPECT_TRUE(unit->getQueuedGoalTypes().empty());
  // Its target dies: the attack is done and the unit goes idle.
  enemy->setCurrentHp(0);
  frames.advance(0.06);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_IDLE);
}

TEST_F(EntityGoalTest, OpenPausesEndOnlyThroughPauseEnd) {
  GoalUnit* unit = enter();
  GoalUnit* enemy = enter();
  unit->ChangeGoal(goal(CEntity::GOAL_ATTACK, enemy));
  unit->pauseAction(0);
  // Zero seconds gives a pause without an end of its own: after the ten seconds below the timer is
  // still near -99989, far from passing 0.
  EXPECT_FLOAT_EQ(unit->getCurrentGoal()->timer, -99999.0f);
  unit->pauseAction(0);
  EXPECT_EQ(unit->getQueuedGoalTypes(),
            (std::vector<int>{CEntity::GOAL_PAUSE, CEntity::GOAL_ATTACK}));
  frames.advance(10);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_PAUSE);
  // Ends the current pause alone and leaves no goal at all; the next tick fetches the other pause,
  // and only a second pauseEnd lets the attack through.
  unit->pauseEnd(nullptr);
  EXPECT_EQ(unit->getCurrentGoal(), nullptr);
  frames.advance(0.06);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_PAUSE) << "the second pause comes back";
  unit->pauseEnd(nullptr);
  frames.advance(0.06);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_ATTACK);
}

TEST_F(EntityGoalTest, ChangeGoalDropsTheQueueWithSubGoals) {
  GoalUnit* unit = enter();
  GoalUnit* enemy = enter();
  Goal* attack = goal(CEntity::GOAL_ATTACK, enemy);
  attack->subGoal = goal(CEntity::GOAL_GOTO);
  attack->subGoal->subGoal = goal(CEntity::GOAL_WAIT);
  unit->ChangeGoal(attack);
  unit->pauseAction(0);
  unit->AppendGoal(goal(CEntity::GOAL_GUARD));
  // Five goals must go here: the current pause, the queued attack with its two chained sub-goals,
  // and the appended guard.
  unit->ChangeGoal(goal(CEntity::GOAL_GOTO));
  EXPECT_EQ(currentType(unit), CEntity::GOAL_GOTO);
  EXPECT_TRUE(unit->getQueuedGoalTypes().empty()) << "the interrupted attack is freed too";
  // (The leak checker of the test build sees any goal or sub-goal left behind.)
}

TEST_F(EntityGoalTest, HoldKeepsTheEntityAliveAndNewGoalsWaitBehindIt) {
  GoalUnit* unit = enter();
  unit->ChangeGoal(goal(CEntity::GOAL_HOLD));
  unit->setCurrentHp(-5);
  EXPECT_FALSE(unit->isDead());
  unit->InsertGoal(goal(CEntity::GOAL_ATTACK));
  // InsertGoal puts a goal in front of the waiting ones, so the later goto stands before the
  // attack.
  unit->InsertGoal(goal(CEntity::GOAL_GOTO));
  EXPECT_EQ(currentType(unit), CEntity::GOAL_HOLD);
  EXPECT_EQ(unit->getQueuedGoalTypes(),
            (std::vector<int>{CEntity::GOAL_GOTO, CEntity::GOAL_ATTACK}));
  // Under a hold ChangeGoal replaces only the queue: both waiting goals go, the hold stays.
  unit->ChangeGoal(goal(CEntity::GOAL_GUARD));
  EXPECT_EQ(currentType(unit), CEntity::GOAL_HOLD);
  EXPECT_EQ(unit->getQueuedGoalTypes(), std::vector<int>{CEntity::GOAL_GUARD});
  frames.advance(1);
  EXPECT_EQ(currentType(unit), CEntity::GOAL_HOLD) << "never done";
  EXPECT_FALSE(unit->isPaused());
}

TEST_F(EntityGoalTest, ADeadEntityStopsThinkingAndItsNodeIsPaused) {
  GoalUnit* unit = enter();
  frames.advance(0.06);
  unit->delHp(500, nullptr);
  EXPECT_FALSE(unit->Think(0.05f));
  frames.advance(0.06);
  EXPECT_TRUE(unit->isPaused());
  EXPECT_EQ(unit->getStatus(), STATUS_DEAD);
}

}  // namespace
