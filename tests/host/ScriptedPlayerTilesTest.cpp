// The host's scripted player on a map: tile actions touch the battle map
// once its troop bar shows, after the option given before them, and wait
// for the screen to settle like presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedPlayer.h"
#include "battlescreens/BattleScreenKit.h"
#include "engine/ui/Button.h"
#include "support/LogCapture.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;

class ScriptedPlayerTiles : public BattleScreenTest {
 public:
  void pollFor(ScriptedPlayer& player, float seconds) {
    for (float t = 0; t + 1e-4f < seconds; t += kFrame) {
      player.poll(kFrame);
      // The start reply the wait overlay holds the touches for has come.
      replyArrived(41);
      frames.step();
    }
  }
  static constexpr Vec2 kField{5, 5};
};

TEST_F(ScriptedPlayerTiles, AHeldTilePlacesTroopsEvery022SecondsAfterTheScreenSettles) {
  open(plainBase().troop(SRB::kTank, 1, 10).build());
  ScriptedPlayer player;
  player.holdTile(kField, 1.0f);
  // Settling: nothing touched in the first 0.5 s.
  pollFor(player, 0.45f);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  testsupport::LogCapture log;
  pollFor(player, 0.1f);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("host: hold tile 5,5 for 1 s from ("), 0u) << log.lines()[0];
  // Held for 1 s: one placement each 0.22 s, then one as the finger lifts.
  pollFor(player, 1.1f);
  EXPECT_TRUE(player.pending().empty());
  ASSERT_EQ(battle->getTroopRecords().size(), 5u);
  EXPECT_TRUE(battle->isStarted());
  // Each troop is born next to the tile held.
  for (const msg::troop_send& t : battle->getTroopRecords()) {
    EXPECT_NEAR(t.action_list(0).posx(), kField.x, 1);
    EXPECT_NEAR(t.action_list(0).posy(), kField.y, 1);
  }
  EXPECT_EQ(player.finish(), 0);
}

TEST_F(ScriptedPlayerTiles, APressGivenAfterATileActionWaitsForIt) {
  open(plainBase().troop(SRB::kTank, 1, 10).build());
  ASSERT_NE(ScriptedPlayer::find(scene, "btn_acc"), nullptr);
  ScriptedPlayer player;
  player.holdTile(kField, 1.0f);
  player.press("btn_acc");
  testsupport::LogCapture log;
  pollFor(player, 2.5f);
  EXPECT_TRUE(player.pending().empty());
  std::vector<std::string> made;
  for (const std::string& line : log.lines())
    if (line.find("host: ") == 0) made.push_back(line.substr(0, line.find(" from (")));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], "host: hold tile 5,5 for 1 s");
  EXPECT_EQ(made[1].find("host: pressing btn_acc at"), 0u) << made[1];
}

TEST_F(ScriptedPlayerTiles, ATileActionWaitsForTheOptionBeforeItAndForTheMap) {
  ScriptedPlayer player;
  player.press("never-there");
  player.tapTile(kField);
  pollFor(player, 0.2f);
  open(plainBase().troop(SRB::kTank, 1, 10).build());
  pollFor(player, 1.0f);
  // Still behind the press before it.
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  {
    testsupport::LogCapture log;
    EXPECT_EQ(player.finish(), 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: never pressed never-there",
                                                     "host: never touched tap tile 5,5"}));
  }

  // Alone it waits for a map and taps once the troop bar shows and settled.
  ScriptedPlayer alone;
  alone.tapTile(kField);
  battle->getTroopPanel()->setVisible(false);
  pollFor(alone, 1.0f);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  battle->getTroopPanel()->setVisible(true);
  // A transition on the scene (found by its tag; this one takes no touch
  // itself) holds every touch, and the settling starts again after it.
  pollFor(alone, 0.4f);
  engine::Node* transition = engine::Node::create();
  scene->addChild(transition, 0, ScriptedPlayer::kTransitionTag);
  pollFor(alone, 0.3f);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  transition->removeFromParent();
  pollFor(alone, 0.45f);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  pollFor(alone, 0.1f);
  EXPECT_EQ(battle->getTroopRecords().size(), 1u);
  EXPECT_TRUE(alone.pending().empty());
}

TEST_F(ScriptedPlayerTiles, ATileOffTheScreenOrOffTheMapIsARefusal) {
  open(plainBase().troop(SRB::kTank, 1, 10).build());
  ScriptedPlayer tap;
  tap.tapTile(Vec2(-3, 5));
  ScriptedPlayer drag;
  drag.dragTile(kField, Vec2(5, 900));
  pollFor(tap, 1.0f);
  pollFor(drag, 1.0f);
  testsupport::LogCapture log;
  EXPECT_EQ(tap.finish(), 1);
  EXPECT_EQ(drag.finish(), 1);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "host: refused to touch tap tile -3,5: tile -3,5 is not on the map");
  EXPECT_EQ(log.lines()[1],
            "host: refused to touch drag tile 5,5 to 5,900: tile 5,900 is not on the map");
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
}

// A button drawn over the map takes a touch on the tile under it first (as
// the building menu's row along the bottom of the home base does): a player
// cannot touch that tile, and the button is not pressed for it.
TEST_F(ScriptedPlayerTiles, ATileUnderAButtonIsARefusalAndTheButtonIsNotPressed) {
  open(plainBase().troop(SRB::kTank, 1, 10).build());
  Vec2 point;
  ASSERT_EQ(ScriptedPlayer::tilePoint(scene, kField, point), "");
  auto* button = engine::ui::Button::create();
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(engine::Size(100, 40));
  button->setName("over");
  button->setPosition(point);
  int presses = 0;
  button->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) ++presses;
  });
  // Drawn above the battle screen.
  scene->addChild(button, 2000);
  ScriptedPlayer player;
  player.tapTile(kField);
  pollFor(player, 1.0f);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  testsupport::LogCapture log;
  EXPECT_EQ(player.finish(), 1);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "host: refused to touch tap tile 5,5: it is covered by the widget over"}));

  // Once the button is hidden the tile takes the tap.
  button->setVisible(false);
  ScriptedPlayer again;
  again.tapTile(kField);
  pollFor(again, 1.0f);
  EXPECT_TRUE(again.pending().empty());
  EXPECT_EQ(battle->getTroopRecords().size(), 1u);
}

TEST(ScriptedPlayerNumbers, TileOptionValuesAreWholeListsOfNumbers) {
  std::vector<float> n;
  EXPECT_TRUE(ScriptedPlayer::parseNumbers("20,18", 2, n));
  EXPECT_EQ(n, (std::vector<float>{20, 18}));
  EXPECT_TRUE(ScriptedPlayer::parseNumbers("20,18,2.5", 3, n));
  EXPECT_EQ(n, (std::vector<float>{20, 18, 2.5f}));
  for (const char* bad : {"", "20", "20,", ",18", "20,18,1", "20;18", "20,x", "1e9,1", "nan,1"})
    EXPECT_FALSE(ScriptedPlayer::parseNumbers(bad, 2, n)) << bad;
}

}  // namespace
}  // namespace battlescreens
