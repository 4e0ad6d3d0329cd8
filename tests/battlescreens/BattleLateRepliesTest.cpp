// What lands late on the attack screen's countdown: the end button pressed
// in its last frame, and another target (40) asked for before the start and
// answered after the countdown ran out. A battle either starts and ends, or
// never starts; the start waits for the answer to a search.

#include <gtest/gtest.h>

#include <string>

#include "BattleScreenKit.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {
namespace {

using SRB = StartRecordBuilder;

class BattleLateReplies : public BattleScreenTest {
 public:
  ~BattleLateReplies() override {
    if (battle != nullptr) battle->release();
  }
  RecordingBattle* openHeld() {
    open(plainBase().troop(SRB::kTank, 1, 3).build());
    if (battle != nullptr) battle->retain();
    return battle;
  }
  // Steps the countdown to its last frame: the next one runs it out.
  void toTheLastFrame() {
    while (battle->getTimer() > kFrame * 1.5f) frames.step();
    ASSERT_FALSE(battle->isStarted());
  }
  // The press of a HUD button (the end of its touch).
  void press(const char* name) {
    engine::Node* button = engine::ui::Helper::seekWidgetByName(battle, name);
    ASSERT_NE(button, nullptr) << name;
    battle->selectEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  }
  void deliverPick(int errNo, int defender) {
    msg::pick_enemy_random_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    *reply.mutable_battle_info() = StartRecordBuilder()
                                       .defender(defender)
                                       .building(6001, SRB::kHeadquarters, 1, 20, 20)
                                       .troop(SRB::kTank, 1, 4)
                                       .build();
    std::string body = reply.SerializeAsString();
    body.push_back('\0');
    battle->msgRecvCallbacks(40, body.data(), static_cast<int>(body.size()) - 1);
  }
};

TEST_F(BattleLateReplies, TheEndButtonInTheCountdownsLastFrameLeavesWithNoBattle) {
  ASSERT_NE(openHeld(), nullptr);
  toTheLastFrame();
  press("btn_end");
  frames.advance(1.0);
  EXPECT_EQ(battle->getParent(), nullptr);
  // Leaving stopped the countdown: no start without its end.
  EXPECT_EQ(battle->starts, 0);
  EXPECT_EQ(battle->ends, 0);
}

TEST_F(BattleLateReplies, ASearchAskedBeforeTheStartHoldsTheStartUntilItsAnswer) {
  struct Row {
    const char* name;
    int errNo;
    int defender;  // after the answer
  };
  for (const Row& row : {Row{"another target", 0, 160}, Row{"an error", 3, kDefender}}) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(openHeld(), nullptr);
    toTheLastFrame();
    // A finger held on the map places every 0.22 s; it places nothing
    // (and starts nothing) while the search is open.
    const engine::Vec2 field = screenOf(engine::Vec2(5, 5));
    touch.began(0, field);
    press("btn_next");
    // The transition, the request and a countdown long run out.
    frames.advance(2.0);
    replyArrived(40);
    touch.ended(0, field);
    EXPECT_FALSE(battle->isStarted());
    EXPECT_EQ(battle->starts, 0);
    EXPECT_TRUE(battle->getTroopRecords().empty());

    deliverPick(row.errNo, row.defender);
    EXPECT_EQ(battle->defenderUid(), row.defender);
    if (row.errNo == 0) EXPECT_EQ(battle->getCountdown()->getString(), "00:30");
    frames.step();
    if (row.errNo == 0) {
      // The new battle counts down afresh and starts once.
      EXPECT_FALSE(battle->isStarted());
      frames.advance(CBattleBaseLayer::kDeployTime + 0.1);
    }
    EXPECT_TRUE(battle->isStarted());
    EXPECT_EQ(battle->starts, 1);
    replyArrived(41);
    if (childOf<CTipsLayer>() != nullptr) childOf<CTipsLayer>()->removeFromParent();
    battle->removeFromParent();
    battle->release();
    battle = nullptr;
  }
}

}  // namespace
}  // namespace battlescreens
