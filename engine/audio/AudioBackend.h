#pragma once
// What actually makes the sound, behind AudioEngine.
//
// AudioEngine keeps the logical state (which track and effects play, ids,
// volumes) and forwards each accepted call here, in order. Volumes arrive
// already clamped to 0..1; effect ids are AudioEngine's. Main thread only.

#include <string>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
  virtual void stopBackgroundMusic(bool releaseData) = 0;
  virtual void pauseBackgroundMusic() = 0;
  virtual void resumeBackgroundMusic() = 0;
  virtual void rewindBackgroundMusic() = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;

  virtual void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                          float gain) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseEffect(unsigned id) = 0;
  virtual void resumeEffect(unsigned id) = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual void preloadEffect(const std::string& path) = 0;
  virtual void unloadEffect(const std::string& path) = 0;

  // How long one play of a non-looping effect lasts, in seconds.
  virtual double getEffectDuration(const std::string& path) = 0;
};

}  // namespace engine
