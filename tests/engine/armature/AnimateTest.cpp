// Frame animations played on a sprite, stepped at 1/60 s: which frame shows
// at which step, the end frame, restoring, loops and for-ever repeats.

#include <gtest/gtest.h>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Plays frame animations on a sprite in a running scene and checks which frame shows after each
// 1/60 s step. SetUp builds four frames plus a separate original frame, and the tests wrap those
// four in an Animation, run an Animate on the sprite and step the environment. stepAndRecord turns
// the steps into a list of frame indices by asking shown after each one. Two tests cover the
// edges: an empty animation and a target that is not a sprite.
class AnimateTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene_ = env.runScene();
    original_ = SpriteFrame::create("sheet.png", Rect(0, 100, 8, 8));
    sprite_ = Sprite::createWithSpriteFrame(original_);
    scene_->addChild(sprite_);
    for (int i = 0; i < 4; ++i)
      frames_.pushBack(SpriteFrame::create("sheet.png", Rect(i * 10, 0, 10, 10)));
  }
  // Index of the frame the sprite shows: 0..3, -1 for the original.
  int shown() const {
    SpriteFrame* f = sprite_->getSpriteFrame();
    if (f == original_) return -1;
    long i = frames_.getIndex(f);
    return static_cast<int>(i);
  }
  // Entry k of the result is what shows after step k + 1, so a check on index 23 speaks of step
  // 24.
  std::vector<int> stepAndRecord(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      frames.step();
      out.push_back(shown());
    }
    return out;
  }
  Scene* scene_ = nullptr;
  Sprite* sprite_ = nullptr;
  SpriteFrame* original_ = nullptr;
  Vector<SpriteFrame*> frames_;
};

}  // namespace

TEST_F(AnimateTest, ShowsEachFrameFromItsStartAndKeepsTheLast) {
  Animation* anim = Animation::createWithSpriteFrames(frames_, 0.1f);
  Animate* animate = Animate::create(anim);
  ASSERT_TRUE(animate);
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
  sprite_->runAction(animate);
  std::vector<int> shown = stepAndRecord(30);
  // Frame i from i x 0.1 s = 6 i steps; the end (24 steps) keeps frame 3.
  std::vector<int> expected;
  // n / 6 gives 0 at step 5, 1 at step 6 and 3 at step 18. The cap is needed from step 24 on,
  // where the division would give 4, one past the last frame.
  for (int n = 1; n <= 30; ++n) expected.push_back(n >= 18 ? 3 : n / 6);
  EXPECT_EQ(shown, expected);
  // The action lasts 24 steps, so the six extra ones show that it has been taken off the sprite.
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoreBringsTheOriginalFrameBackAtTheEnd) {
  Animation* anim = Animation::createWithSpriteFrames(frames_, 0.1f);
  anim->setRestoreOriginalFrame(true);
  sprite_->runAction(Animate::create(anim));
  std::vector<int> shown = stepAndRecord(25);
  EXPECT_EQ(shown[22], 3);
  EXPECT_EQ(shown[23], -1);  // step 24: the end
  EXPECT_EQ(shown[24], -1);
}

TEST_F(AnimateTest, LoopsMultiplyTheDurationAndRestartAtFrameZero) {
  Animation* anim = Animation::createWithSpriteFrames(frames_, 0.1f, 2);
  Animate* animate = Animate::create(anim);
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
  sprite_->runAction(animate);
  std::vector<int> shown = stepAndRecord(50);
  EXPECT_EQ(shown[22], 3);  // step 23
  // 0.4 s is both the end of loop one and the start of loop two, and the new loop wins. At step 48
  // no loop follows, so frame 3 stays.
  EXPECT_EQ(shown[23], 0);  // step 24: the second loop begins
  EXPECT_EQ(shown[29], 1);  // step 30
  EXPECT_EQ(shown[47], 3);  // step 48: the end
  EXPECT_EQ(shown[49], 3);
}

TEST_F(AnimateTest, ForeverFourFramesAtSixTenthsOfASecond) {
  Animation* anim = Animation::createWithSpriteFrames(frames_, 0.6f);
  sprite_->runAction(RepeatForever::create(Animate::create(anim)));
  // One round is 4 x 36 = 144 steps, so 300 steps cover two rounds and 12 steps of a third.
  std::vector<int> shown = stepAndRecord(300);
  EXPECT_EQ(shown[35], 1);   // 0.6 s
  EXPECT_EQ(shown[142], 3);  // just before 2.4 s
  EXPECT_EQ(shown[143], 0);  // 2.4 s: round again
  EXPECT_EQ(shown[179], 1);  // 3.0 s
  EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimateTest, AnAnimationWithoutFramesMakesNoAction) {
  testsupport::LogCapture logs;
  EXPECT_EQ(Animate::create(Animation::createWithSpriteFrames(Vector<SpriteFrame*>(), 0.1f)),
            nullptr);
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"Animate: animation without frames"});
}

TEST_F(AnimateTest, ATargetThatIsNoSpriteIsLeftAlone) {
  Node* node = Node::create();
  scene_->addChild(node);
  node->runAction(Animate::create(Animation::createWithSpriteFrames(frames_, 0.1f)));
  // The action still runs its 24 steps on a plain node and then ends like any other.
  frames.stepFrames(30);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}
