#pragma once
// Background music and sound effects over a replaceable backend.
//
// The engine keeps the logical state that the game queries (is the music
// playing, is an effect still playing, the volumes, effect ids) and forwards
// each accepted call to the backend, in order. The default backend is the
// silent RecordingAudioBackend.
//
// Music: playBackgroundMusic stops the current track first; a track counts as
// playing from play until stop, and not while paused.
// Effects: playEffect returns ids that increase from 1; an empty path plays
// nothing and returns 0. A looping effect plays until stopped; a non-looping one
// for the backend's duration of its path (time read from the monotonic clock
// seam, paused time not counted). Ids never handed out are ignored by the
// per-effect calls.
// Volumes are clamped to 0..1. A volume of 0 mutes but still plays: the game's
// own settings decide whether to play at all.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  // Destroys the instance and its backend; the next getInstance() starts anew
  // with a fresh recording backend.
  static void destroyInstance();

  // Takes ownership of `backend` (null restores a fresh recording backend).
  // The logical state is kept.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* getBackend() const { return backend_.get(); }

  // --- music ----------------------------------------------------------------
  void playBackgroundMusic(const std::string& path, bool loop = false);
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setBackgroundMusicVolume(float volume);

  // --- effects --------------------------------------------------------------
  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f);
  void stopEffect(unsigned id);
  void pauseEffect(unsigned id);
  void resumeEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  bool isEffectPlaying(unsigned id) const;
  float getEffectsVolume() const { return effectsVolume_; }
  void setEffectsVolume(float volume);
  void preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);

 private:
  AudioEngine();
  struct Effect {
    bool loop = false;
    bool paused = false;
    int64_t durationMs = 0;
    int64_t playedMs = 0;     // time played before the current run
    int64_t runningSince = 0;  // monotonic ms when the current run began
  };
  bool isOver(const Effect& e, int64_t now) const;
  void pruneFinished();
  bool issued(unsigned id) const { return id != 0 && id < nextEffectId_; }

  std::unique_ptr<AudioBackend> backend_;
  bool musicLoaded_ = false;  // a track was played and not stopped
  bool musicPaused_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  unsigned nextEffectId_ = 1;
  std::map<unsigned, Effect> effects_;  // effects that may still be playing
};

}  // namespace engine
