// Movement timing stepped frame by frame at 1/60 s: when START, frame
// events, COMPLETE and LOOP_COMPLETE arrive, and with which movement name.

#include <gtest/gtest.h>

#include "engine/armature/ArmatureAnimation.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Drives ArmatureAnimation directly, with no scene, and compares the events it reports with the
// steps they should fall in. sampleData supplies the movements and run feeds fixed 1/60 s updates,
// turning the events into text lines that carry the step number. At the default 60 frames per
// second one step is one movement frame, so frame numbers and step numbers match. Other tests
// change speed, frame rate, pausing or the loop choice and look at how the step count moves.
const float kStep = 1.0f / 60;

// The order of the movements matters, since playWithIndex(0) must find "attack". Its event at
// frame 12 lies beyond its 10 frames and must not be reported, and "still" has 0 frames to test
// the shortest movement.
ArmatureData sampleData(float frameRate = 60) {
  ArmatureData d;
  d.name = "tank";
  d.frameRate = frameRate;
  MovementData attack;
  attack.name = "attack";
  attack.frames = 10;
  attack.loop = false;
  attack.events = {{0, "aim"}, {3, "fire"}, {9, "recoil"}, {12, "never"}};
  MovementData normal;
  normal.name = "normal";
  normal.frames = 5;
  normal.loop = true;
  normal.events = {{0, "tick"}};
  MovementData still;
  still.name = "still";
  still.frames = 0;
  d.movements = {attack, normal, still};
  return d;
}

// One line per event: "<step>:START:attack", "<step>:frame:fire".
std::vector<std::string> run(ArmatureAnimation& a, int steps, int firstStep = 1) {
  std::vector<std::string> lines;
  for (int i = 0; i < steps; ++i) {
    // A new list for every step ties each event to the step that produced it.
    std::vector<ArmatureAnimation::Event> events;
    a.update(kStep, events);
    for (auto& e : events) {
      std::string s = std::to_string(firstStep + i) + ":";
      if (e.kind == ArmatureAnimation::Event::FRAME) {
        s += "frame:" + e.frameEventName;
      } else {
        // Indexed by the event type, so the order must match the enum's values.
        static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
        s += names[e.type];
      }
      // Frame events get the movement name too, as in "3:frame:fire:attack".
      lines.push_back(s + ":" + e.movementID);
    }
  }
  return lines;
}

}  // namespace

TEST(ArmatureAnimation, OnceCompletesInTheStepThatReachesTheDurationAndKeepsLastFrame) {
  ArmatureData data = sampleData();
  ArmatureAnimation a(&data);
  a.play("attack");
  EXPECT_TRUE(a.isPlaying());
  // Frame f is reached once f / 60 s have passed, so frame 3 in step 3;
  // frame 0 passes in the first step, with START.
  EXPECT_EQ(run(a, 12),
            (std::vector<std::string>{"1:START:attack", "1:frame:aim:attack", "3:frame:fire:attack",
                                      "9:frame:recoil:attack", "10:COMPLETE:attack"}));
  EXPECT_TRUE(a.isComplete());
  EXPECT_FALSE(a.isPlaying());
  // The index stops at frames - 1, here 10 - 1, and does not move on in the two steps after
  // completion.
  EXPECT_EQ(a.getCurrentFrameIndex(), 9);
  EXPECT_EQ(a.getCurrentMovementID(), "attack");
}

TEST(ArmatureAnimation, LoopReportsLoopCompleteEachPeriodAndNeverComplete) {
  ArmatureData data = sampleData();
  ArmatureAnimation a(&data);
  a.play("normal");
  // The period ends in step 5, but the event at frame 0 of the next round comes only in step 6.
  EXPECT_EQ(run(a, 16),
            (std::vector<std::string>{"1:START:normal", "1:frame:tick:normal",
                                      "5:LOOP_COMPLETE:normal", "6:frame:tick:normal",
                                      "10:LOOP_COMPLETE:normal", "11:frame:tick:normal",
                                      "15:LOOP_COMPLETE:normal", "16:frame:tick:normal"}));
  EXPECT_TRUE(a.isPlaying());
  EXPECT_FALSE(a.isComplete());
}

TEST(ArmatureAnimation, LoopArgumentOverridesTheFileFlag) {
  ArmatureData data = sampleData();
  ArmatureAnimation once(&data);
  // The last argument decides: 0 plays a looping movement once, and 1 below loops one that the
  // data plays once.
  once.play("normal", -1, 0);
  auto lines = run(once, 10);
  EXPECT_EQ(lines.back(), "5:COMPLETE:normal");

  ArmatureAnimation looping(&data);
  looping.playWithIndex(0, 10, 1);
  lines = run(looping, 20);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "10:LOOP_COMPLETE:attack"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "20:LOOP_COMPLETE:attack"), 1);
  // Position 3 is just after a two-digit step and its colon, where "10:COMPLETE:attack" would
  // match. In "10:LOOP_COMPLETE:attack" the same text starts at 8, so loop reports pass.
  for (auto& l : lines) EXPECT_EQ(l.find("COMPLETE:attack") == 3, false) << l;
}

TEST(ArmatureAnimation, SpeedScalePauseAndFrameRateChangeTheStepCount) {
  ArmatureData data = sampleData();
  ArmatureAnimation fast(&data);
  fast.setSpeedScale(2);
  fast.play("attack");
  // At double speed the 10 frames take 5 steps.
  EXPECT_EQ(run(fast, 6).back(), "5:COMPLETE:attack");

  ArmatureAnimation paused(&data);
  paused.play("attack");
  run(paused, 3);
  paused.pause();
  EXPECT_FALSE(paused.isPlaying());
  EXPECT_TRUE(run(paused, 100).empty());  // paused time is not counted
  paused.resume();
  // Three steps ran before the pause, so seven more, numbered from 4, reach the tenth frame.
  EXPECT_EQ(run(paused, 7, 4).back(), "10:COMPLETE:attack");

  ArmatureData slowData = sampleData(30);
  ArmatureAnimation slow(&slowData);
  slow.play("attack");
  // 10 frames at 30 per second last 1/3 s, which is 20 steps.
  EXPECT_EQ(run(slow, 20).back(), "20:COMPLETE:attack");
}

TEST(ArmatureAnimation, SingleFrameMovementStartsAndCompletesInTheFirstStep) {
  ArmatureData data = sampleData();
  ArmatureAnimation a(&data);
  a.play("still");
  EXPECT_EQ(run(a, 3), (std::vector<std::string>{"1:START:still", "1:COMPLETE:still"}));
}

TEST(ArmatureAnimation, UnknownMovementLogsAndKeepsWhatPlays) {
  ArmatureData data = sampleData();
  ArmatureAnimation a(&data);
  a.play("normal");
  uint64_t serial = a.playSerial();
  testsupport::LogCapture logs;
  a.play("dance");
  // The three movements have indices 0 to 2, so 3 is the first one past the end.
  a.playWithIndex(3);
  a.playWithIndex(-1);
  EXPECT_EQ(logs.lines(), (std::vector<std::string>{"Armature tank: no movement 'dance'",
                                                    "Armature tank: no movement at index 3",
                                                    "Armature tank: no movement at index -1"}));
  EXPECT_EQ(a.getCurrentMovementID(), "normal");
  EXPECT_EQ(a.playSerial(), serial);
  // START still arrives, so the refused plays did not disturb the one that was waiting to begin.
  EXPECT_EQ(run(a, 1), (std::vector<std::string>{"1:START:normal", "1:frame:tick:normal"}));
}

TEST(ArmatureAnimation, StopEndsReportsAndReplayRestarts) {
  ArmatureData data = sampleData();
  ArmatureAnimation a(&data);
  a.play("attack");
  run(a, 5);
  uint64_t serial = a.playSerial();
  a.stop();
  // A serial saved before the stop no longer matches, so stopping can be told apart from the same
  // play going on.
  EXPECT_NE(a.playSerial(), serial);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(run(a, 20).empty());
  a.play("attack");
  // The replay needs all 10 steps again, not the 5 that were left when it was stopped.
  EXPECT_EQ(run(a, 10).back(), "10:COMPLETE:attack");
}
