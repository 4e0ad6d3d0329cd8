// The configured armature animation: who decides its removal at the end of
// a movement, and that loops never end by themselves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTestBase.h"
#include "data/CAnimationConfig.h"
#include "engine/armature/Armature.h"
#include "engine/scene/Sprite.h"
#include "widgets/CAnimation.h"

namespace {

// Fixture that puts the configuration table into the scene before each test and holds its own
// reference to each animation started through play(), so a test can still ask for the parent of
// one that has been removed.
class AnimationTest : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    table = CAnimationConfig::create();
    // A fatal failure here makes gtest skip the test body but still run TearDown, where kept is
    // then simply empty.
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
  }
  // Adds the animation to the scene, keeps a reference and plays 0.5 s.
  CAnimation* play(CAnimation* animation) {
    EXPECT_NE(animation, nullptr);
    if (!animation) return nullptr;
    // Taken before the scene gets the animation: if the movement ends during the advance below,
    // the scene drops its reference and callers would read getParent() from a freed object.
    animation->retain();
    kept.push_back(animation);
    scene->addChild(animation);
    frames.advance(0.5);
    return animation;
  }
  void TearDown() override {
    for (CAnimation* a : kept) a->release();
    WidgetsTest::TearDown();
  }
  CAnimationConfig* table = nullptr;
  std::vector<CAnimation*> kept;
};

TEST_F(AnimationTest, UnknownNumbersGiveNull) {
  EXPECT_EQ(CAnimation::createAnimation(999, engine::Vec2::ZERO), nullptr);
  EXPECT_EQ(CAnimation::createAnimate(999, engine::Vec2::ZERO), nullptr);
  // The lookup depends on the table being in the scene: number 10 is valid in the other tests, yet
  // gives null once the table is removed.
  scene->removeChild(table);
  EXPECT_EQ(CAnimation::createAnimation(10, engine::Vec2::ZERO), nullptr);
}

TEST_F(AnimationTest, OffsetsAddToTheTablesOffset) {
  CAnimation* moved = CAnimation::createAnimation(10, engine::Vec2(1, 2));
  ASSERT_NE(moved, nullptr);
  auto* armature = dynamic_cast<engine::Armature*>(moved->getChildByName("animation"));
  ASSERT_NE(armature, nullptr);
  // The table's offset (5, 6) plus the argument (1, 2) gives (6, 8); the zero argument below shows
  // the table's part alone.
  EXPECT_EQ(armature->getPosition(), engine::Vec2(6, 8));
  CAnimation* still = CAnimation::createAnimation(10, engine::Vec2::ZERO);
  EXPECT_EQ(still->getChildByName("animation")->getPosition(), engine::Vec2(5, 6));
  // This local hides the frames that play() advances, so time can't be stepped by that name from
  // here on.
  engine::Sprite* frames = CAnimation::createAnimate(13, engine::Vec2(3, 4));
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->getPosition(), engine::Vec2(3, 4));
}

TEST_F(AnimationTest, WithoutCallbackTheStayFlagDecides) {
  CAnimation* once = play(CAnimation::createAnimation(10, engine::Vec2::ZERO));
  EXPECT_EQ(once->getParent(), nullptr);
  CAnimation* stays = play(CAnimation::createAnimation(11, engine::Vec2::ZERO));
  EXPECT_TRUE(stays->isStay());
  EXPECT_EQ(stays->getParent(), scene);
}

TEST_F(AnimationTest, TheCallbackDecidesAlone) {
  std::vector<std::string> ends;
  auto yes = [&](int id, const std::string& movement) {
    ends.push_back(std::to_string(id) + ":" + movement);
    return true;
  };
  auto no = [&](int id, const std::string& movement) {
    ends.push_back(std::to_string(id) + ":" + movement);
    return false;
  };
  // Each answer contradicts what the same number does without a callback: 11 would stay but is
  // removed, 10 would go but is kept.
  CAnimation* removedStay = play(CAnimation::createAnimation(11, engine::Vec2::ZERO, yes));
  CAnimation* keptOnce = play(CAnimation::createAnimation(10, engine::Vec2::ZERO, no));
  EXPECT_EQ(removedStay->getParent(), nullptr);
  EXPECT_EQ(keptOnce->getParent(), scene);
  // The order is fixed because play() runs 11 past its end before 10 is created. One entry each
  // also shows that neither end is reported twice.
  EXPECT_EQ(ends, (std::vector<std::string>{"11:play", "10:play"}));
}

TEST_F(AnimationTest, LoopsNeverEndByThemselves) {
  int calls = 0;
  CAnimation* loop =
      play(CAnimation::createAnimation(12, engine::Vec2::ZERO, [&](int, const std::string&) {
        ++calls;
        // Answering true makes a wrong call show up twice, in the count and as a removal.
        return true;
      }));
  frames.advance(2.0);
  EXPECT_EQ(calls, 0);  // loop-complete events do not count
  EXPECT_EQ(loop->getParent(), scene);
}

TEST_F(AnimationTest, AFrameAnimationsCallbackDecidesAtItsLastFrame) {
  // Animation 14: three frames of 0.05 s, played once.
  struct Case {
    bool callback, answer, removed;
  };
  // Without a callback the answer is unused and the sprite is removed; with one, removed equals
  // answer.
  const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.callback) + std::to_string(c.answer));
    std::vector<std::string> ends;
    CAnimation::EndCallback decide;
    if (c.callback) {
      decide = [&ends, answer = c.answer](int id, const std::string& movement) {
        ends.push_back(std::to_string(id) + ":" + movement);
        return answer;
      };
    }
    engine::Sprite* sprite = CAnimation::createAnimate(14, engine::Vec2::ZERO, decide);
    ASSERT_NE(sprite, nullptr);
    // play() can't be used here: its 0.5 s step would skip the check before the last frame, so the
    // reference is held by hand.
    sprite->retain();
    scene->addChild(sprite);
    // Three frames of 0.05 s end at 0.15 s, so 0.1 s is still before the end and the next step, to
    // 0.3 s, is past it.
    frames.advance(0.1);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(sprite->getParent(), scene);
    frames.advance(0.2);
    EXPECT_EQ(sprite->getParent(), c.removed ? nullptr : scene);
    // The movement name is empty for a frame animation, hence nothing after the colon.
    EXPECT_EQ(ends, c.callback ? std::vector<std::string>{"14:"} : std::vector<std::string>{});
    // In the case answered with false the sprite is still in the scene, and its callback refers to
    // this pass's ends.
    sprite->removeFromParent();
    sprite->release();
  }
  // A repeating one never ends.
  int calls = 0;
  auto count = [&](int, const std::string&) {
    ++calls;
    return true;
  };
  engine::Sprite* loop = CAnimation::createAnimate(13, engine::Vec2::ZERO, count);
  ASSERT_NE(loop, nullptr);
  scene->addChild(loop);
  frames.advance(1.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loop->getParent(), scene);
}

}  // namespace
