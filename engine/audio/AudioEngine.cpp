/*
 * Answers whether music or an effect is still playing from its own flags and clock arithmetic,
 * without asking the backend. The end of an effect is not an event: playEffect reads the duration
 * once, and isOver compares it with the time played so far. Entries that have ended can therefore
 * linger in effects_ until pruneFinished runs, which playEffect, pauseEffect and pauseAllEffects
 * see to. For effects, the logical state is updated before the backend is told.
 */
#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineReset.h"

namespace engine {
namespace {

std::unique_ptr<AudioEngine>& instanceSlot() {
  static std::unique_ptr<AudioEngine> instance;
  return instance;
}

float clampVolume(float v) {
  // The test is negated because a comparison with NaN is false; `v < 0.0f` would let NaN through.
  if (!(v >= 0.0f)) return 0.0f;  // negative and NaN
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) {
    slot.reset(new AudioEngine());
    EngineReset::registerHook("AudioEngine", [] { AudioEngine::destroyInstance(); },
                              EngineReset::kOrderManagers);
  }
  return slot.get();
}

void AudioEngine::destroyInstance() { instanceSlot().reset(); }

AudioEngine::AudioEngine() : backend_(new RecordingAudioBackend()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // The previous backend is destroyed here, so a pointer kept from getBackend() dangles
  // afterwards.
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

// --- music ---------------------------------------------------------------------

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  if (musicLoaded_) backend_->stopBackgroundMusic(false);
  backend_->playBackgroundMusic(path, loop);
  musicLoaded_ = true;
  musicPaused_ = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
  backend_->stopBackgroundMusic(releaseData);
  musicLoaded_ = false;
  musicPaused_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
  backend_->pauseBackgroundMusic();
  // Set only while a track is loaded, so musicPaused_ implies musicLoaded_. The backend hears of
  // the pause either way.
  if (musicLoaded_) musicPaused_ = true;
}

void AudioEngine::resumeBackgroundMusic() {
  backend_->resumeBackgroundMusic();
  musicPaused_ = false;
}

void AudioEngine::rewindBackgroundMusic() { backend_->rewindBackgroundMusic(); }

bool AudioEngine::isBackgroundMusicPlaying() const { return musicLoaded_ && !musicPaused_; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  backend_->setBackgroundMusicVolume(musicVolume_);
}

// --- effects -------------------------------------------------------------------

bool AudioEngine::isOver(const Effect& e, int64_t now) const {
  if (e.loop || e.paused) return false;
  // A 500 ms effect started at 1000, paused at 1200 and resumed at 5000 has playedMs 200 and
  // runningSince 5000, so it is over at 5300.
  int64_t played = e.playedMs + (now - e.runningSince);
  // A zero-length effect still counts as playing at the instant it started,
  // so it is over by the next frame rather than inside playEffect.
  return played > 0 && played >= e.durationMs;
}

void AudioEngine::pruneFinished() {
  int64_t now = Clock::monotonicMs();
  for (auto it = effects_.begin(); it != effects_.end();) {
    it = isOver(it->second, now) ? effects_.erase(it) : std::next(it);
  }
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
  if (path.empty()) return 0;
  pruneFinished();
  unsigned id = nextEffectId_++;
  Effect e;
  e.loop = loop;
  double seconds = backend_->getEffectDuration(path);
  // Rounded to the nearest millisecond: 0.25 s gives 250. Zero, negative and NaN durations all
  // become 0.
  e.durationMs = seconds > 0 ? static_cast<int64_t>(std::llround(seconds * 1000.0)) : 0;
  e.runningSince = Clock::monotonicMs();
  effects_[id] = e;
  backend_->playEffect(id, path, loop, pitch, pan, gain);
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  if (!issued(id)) return;
  effects_.erase(id);
  backend_->stopEffect(id);
}

void AudioEngine::pauseEffect(unsigned id) {
  if (!issued(id)) return;
  // Must come before the pause: isOver is false for a paused effect, so one that had already ended
  // would be frozen in the map as if unfinished.
  pruneFinished();
  auto it = effects_.find(id);
  // A second pause must not add the time since runningSince again, as that run is already in
  // playedMs.
  if (it != effects_.end() && !it->second.paused) {
    it->second.playedMs += Clock::monotonicMs() - it->second.runningSince;
    it->second.paused = true;
  }
  backend_->pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
  if (!issued(id)) return;
  auto it = effects_.find(id);
  // Restarting the run of an effect that is not paused would drop the time it has played since
  // runningSince.
  if (it != effects_.end() && it->second.paused) {
    it->second.paused = false;
    it->second.runningSince = Clock::monotonicMs();
  }
  backend_->resumeEffect(id);
}

void AudioEngine::pauseAllEffects() {
  pruneFinished();
  int64_t now = Clock::monotonicMs();
  for (auto& kv : effects_) {
    if (kv.second.paused) continue;
    kv.second.playedMs += now - kv.second.runningSince;
    kv.second.paused = true;
  }
  backend_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
  int64_t now = Clock::monotonicMs();
  for (auto& kv : effects_) {
    if (!kv.second.paused) continue;
    kv.second.paused = false;
    kv.second.runningSince = now;
  }
  backend_->resumeAllEffects();
}

void AudioEngine::stopAllEffects() {
  // nextEffectId_ is not reset, so old ids still count as issued and are not handed out again.
  effects_.clear();
  backend_->stopAllEffects();
}

// Being const, this cannot prune, so it checks isOver itself for entries that ended but are still
// in the map.
bool AudioEngine::isEffectPlaying(unsigned id) const {
  auto it = effects_.find(id);
  if (it == effects_.end() || it->second.paused) return false;
  return !isOver(it->second, Clock::monotonicMs());
}

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& path) { backend_->preloadEffect(path); }

void AudioEngine::unloadEffect(const std::string& path) { backend_->unloadEffect(path); }

}  // namespace engine
