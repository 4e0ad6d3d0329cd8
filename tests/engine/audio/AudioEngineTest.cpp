/*
 * Drives the AudioEngine singleton through its public calls and checks both its own answers and
 * what it passes on to its backend. With no backend set, the engine has a recording one, whose
 * call log the tests read back as text. The fixture destroys the singleton around each test, so
 * ids, volumes, music state and the log start afresh. Effect ends depend on time, which the
 * fixture's FakeClock holds still until a test advances it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "support/FakeClock.h"

using engine::AudioEngine;
using engine::RecordingAudioBackend;
using testsupport::FakeClock;

namespace {

// As a member, clock is built before SetUp and destroyed after TearDown, so the engine of a test
// lives wholly under fake time.
class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioEngine::destroyInstance(); }
  void TearDown() override { AudioEngine::destroyInstance(); }

  // Fetched anew on each use because destroyInstance would leave a kept pointer dangling; the next
  // call makes a new engine.
  AudioEngine* audio() { return AudioEngine::getInstance(); }
  // Gives null when the backend is not a recording one. CountingBackend below still passes the
  // cast because it derives from that class.
  RecordingAudioBackend* recorder() {
    return dynamic_cast<RecordingAudioBackend*>(audio()->getBackend());
  }
  std::vector<std::string> log() {
    std::vector<std::string> out;
    for (const auto& c : recorder()->calls()) out.push_back(c.toString());
    return out;
  }
  void frame() { clock.advance(1.0 / 60.0); }

  FakeClock clock;
};

TEST_F(AudioEngineTest, DefaultBackendRecordsEveryCallInOrder) {
  ASSERT_NE(recorder(), nullptr);
  audio()->setBackgroundMusicVolume(0.5f);
  audio()->playBackgroundMusic("music/base.mp3", true);
  audio()->preloadEffect("sound/6.mp3");
  unsigned id = audio()->playEffect("sound/6.mp3", false, 1.0f, 0.0f, 1.0f);
  audio()->stopEffect(id);
  audio()->unloadEffect("sound/6.mp3");
  audio()->stopAllEffects();
  audio()->stopBackgroundMusic(true);
  // Comparing the whole log checks order and also that nothing extra was forwarded: the first play
  // has no stop entry before it, since no track was current.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "setBackgroundMusicVolume volume=0.5",
                       "playBackgroundMusic path=music/base.mp3 loop=1",
                       "preloadEffect path=sound/6.mp3",
                       "playEffect id=1 path=sound/6.mp3 loop=0 pitch=1 pan=0 gain=1",
                       "stopEffect id=1",
                       "unloadEffect path=sound/6.mp3",
                       "stopAllEffects",
                       "stopBackgroundMusic release=1",
                   }));
}

TEST_F(AudioEngineTest, MusicStateFollowsPlayPauseStop) {
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->resumeBackgroundMusic();  // settings start-up resumes with no track
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

  audio()->playBackgroundMusic("music/a.mp3", true);
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  audio()->pauseBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->resumeBackgroundMusic();
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  audio()->rewindBackgroundMusic();
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

  // A new track stops the current one first, paused or not.
  audio()->pauseBackgroundMusic();
  // Drops the earlier entries so the log holds only what the track change causes.
  recorder()->clear();
  audio()->playBackgroundMusic("music/b.mp3", false);
  EXPECT_EQ(log(), (std::vector<std::string>{"stopBackgroundMusic release=0",
                                             "playBackgroundMusic path=music/b.mp3 loop=0"}));
  // The pause belonged to a.mp3 and must not carry over to the new track.
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  frame();
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());  // music plays until stopped
  audio()->stopBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  // After a stop there is no track left, so pause followed by resume must not bring b.mp3 back.
  audio()->pauseBackgroundMusic();
  audio()->resumeBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, VolumesAreClamped) {
  struct Case {
    float in, out;
  };
  // Out-of-range input goes to the nearer bound, such as 7 to 1. NaN needs its own rule, since
  // comparisons with it are false and a simple range check can let it through; here it becomes 0.
  const std::vector<Case> cases = {{0.25f, 0.25f},
                                   {-1.0f, 0.0f},
                                   {7.0f, 1.0f},
                                   {0.0f, 0.0f},
                                   {1.0f, 1.0f},
                                   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                   {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& c : cases) {
    audio()->setBackgroundMusicVolume(c.in);
    audio()->setEffectsVolume(c.in);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), c.out) << c.in;
    EXPECT_EQ(audio()->getEffectsVolume(), c.out) << c.in;
    // The effects volume was set last, so back() is that call; it must carry the clamped value,
    // not the raw input.
    EXPECT_EQ(recorder()->calls().back().volume, c.out);
  }
}

TEST_F(AudioEngineTest, EffectIdsIncreaseFromOneAndEmptyPathsPlayNothing) {
  EXPECT_EQ(audio()->playEffect(""), 0u);
  EXPECT_TRUE(recorder()->calls().empty());
  EXPECT_EQ(audio()->playEffect("a.mp3"), 1u);
  EXPECT_EQ(audio()->playEffect("b.mp3", true, 1.5f, -0.5f, 0.25f), 2u);
  // A refused play uses up no id: the next accepted one gets 3, straight after 2.
  EXPECT_EQ(audio()->playEffect(""), 0u);
  EXPECT_EQ(audio()->playEffect("a.mp3"), 3u);
  auto plays = recorder()->callsOf("playEffect");
  ASSERT_EQ(plays.size(), 3u);
  // The fractions 1.5, -0.5 and 0.25 are exact in binary, so their text has no rounding digits.
  EXPECT_EQ(plays[1].toString(), "playEffect id=2 path=b.mp3 loop=1 pitch=1.5 pan=-0.5 gain=0.25");

  // Volume 0 mutes but the play is still made and recorded.
  audio()->setEffectsVolume(0.0f);
  EXPECT_EQ(audio()->playEffect("c.mp3"), 4u);
  EXPECT_EQ(recorder()->callsOf("playEffect").size(), 4u);
}

TEST_F(AudioEngineTest, NonLoopingEffectsEndAfterTheirDuration) {
  // Durations are set per path on the recorder; quick.mp3 gets none and keeps the default of 0.
  recorder()->setEffectDuration("long.mp3", 0.5);
  unsigned quick = audio()->playEffect("quick.mp3");
  unsigned timed = audio()->playEffect("long.mp3");
  unsigned looped = audio()->playEffect("quick.mp3", true);
  EXPECT_TRUE(audio()->isEffectPlaying(quick));  // still in the frame it started
  EXPECT_TRUE(audio()->isEffectPlaying(timed));
  frame();
  EXPECT_FALSE(audio()->isEffectPlaying(quick));  // default length 0: over by the next frame
  EXPECT_TRUE(audio()->isEffectPlaying(timed));
  // With the frame above this makes 29 frames, about 0.483 s, just short of the 0.5 s duration.
  for (int i = 0; i < 28; ++i) frame();
  EXPECT_TRUE(audio()->isEffectPlaying(timed));
  frame();  // 30 frames = 0.5 s
  EXPECT_FALSE(audio()->isEffectPlaying(timed));
  clock.advance(3600);
  EXPECT_TRUE(audio()->isEffectPlaying(looped));  // loops until stopped
  audio()->stopEffect(looped);
  EXPECT_FALSE(audio()->isEffectPlaying(looped));
}

TEST_F(AudioEngineTest, PausedTimeDoesNotCount) {
  recorder()->setEffectDuration("long.mp3", 0.5);
  unsigned id = audio()->playEffect("long.mp3");
  clock.advance(0.25);
  audio()->pauseEffect(id);
  // A paused effect reports as not playing although it has not ended.
  EXPECT_FALSE(audio()->isEffectPlaying(id));
  clock.advance(10);
  audio()->resumeEffect(id);
  EXPECT_TRUE(audio()->isEffectPlaying(id));
  clock.advance(0.2);
  EXPECT_TRUE(audio()->isEffectPlaying(id));
  audio()->pauseAllEffects();
  EXPECT_FALSE(audio()->isEffectPlaying(id));
  clock.advance(10);
  audio()->resumeAllEffects();
  EXPECT_TRUE(audio()->isEffectPlaying(id));
  clock.advance(0.05);
  EXPECT_FALSE(audio()->isEffectPlaying(id));
}

TEST_F(AudioEngineTest, UnknownIdsAreIgnored) {
  // Takes id 1, so 99 has not been handed out; this loop must also survive the calls with unknown
  // ids.
  unsigned looped = audio()->playEffect("repair.mp3", true);
  recorder()->clear();
  audio()->stopEffect(0);
  audio()->stopEffect(99);
  audio()->pauseEffect(99);
  audio()->resumeEffect(99);
  EXPECT_TRUE(recorder()->calls().empty());
  EXPECT_FALSE(audio()->isEffectPlaying(99));
  EXPECT_TRUE(audio()->isEffectPlaying(looped));

  // An id that was handed out is still forwarded after its effect ended.
  unsigned quick = audio()->playEffect("click.mp3");
  frame();
  recorder()->clear();
  audio()->stopEffect(quick);
  EXPECT_EQ(log(), std::vector<std::string>{"stopEffect id=2"});

  audio()->stopAllEffects();
  EXPECT_FALSE(audio()->isEffectPlaying(looped));
}

// A backend supplied by the host receives what the engine accepts.
class CountingBackend : public RecordingAudioBackend {
 public:
  // The counter is borrowed and written on destruction, so it must outlive the backend.
  explicit CountingBackend(int* destroyed) : destroyed_(destroyed) {}
  ~CountingBackend() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST_F(AudioEngineTest, BackendIsReplaceableAndOwned) {
  int destroyed = 0;
  audio()->playBackgroundMusic("m.mp3", true);
  audio()->setBackend(std::make_unique<CountingBackend>(&destroyed));
  // The new backend starts with an empty log: the engine does not replay the running music to it.
  EXPECT_TRUE(recorder()->calls().empty());
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());  // logical state is kept
  audio()->playEffect("x.mp3");
  EXPECT_EQ(recorder()->calls().size(), 1u);
  // Null brings back a fresh recording backend and destroys the one it replaces.
  audio()->setBackend(nullptr);
  EXPECT_EQ(destroyed, 1);
  ASSERT_NE(recorder(), nullptr);
  EXPECT_TRUE(recorder()->calls().empty());
  audio()->setBackend(std::make_unique<CountingBackend>(&destroyed));
  // Called here, not left to TearDown, because the backend writes to the local destroyed, which is
  // gone once the test body returns.
  AudioEngine::destroyInstance();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
