#pragma once
// The headless audio backend: silent, opens no file, and records every call it
// receives with its arguments, in order. It is the engine's default backend, so
// tests read what the game asked for from here.

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioCall {
  std::string op;    // the backend member's name, e.g. "playEffect"
  std::string path;  // music or effect path, when the call has one
  unsigned id = 0;   // effect id, when the call has one
  bool loop = false;
  bool release = false;  // stopBackgroundMusic's argument
  float pitch = 0, pan = 0, gain = 0;
  float volume = 0;  // the set*Volume calls

  // One readable line, e.g. "playEffect id=1 path=sound/a.mp3 loop=0".
  std::string toString() const;
};

class RecordingAudioBackend : public AudioBackend {
 public:
  const std::vector<AudioCall>& calls() const { return calls_; }
  // Calls with this op, in order.
  std::vector<AudioCall> callsOf(const std::string& op) const;
  void clear() { calls_.clear(); }

  // Length of one play of a non-looping effect; unset paths last 0 s, so they
  // are over by the next frame.
  void setEffectDuration(const std::string& path, double seconds);

  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  void rewindBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                  float gain) override;
  void stopEffect(unsigned id) override;
  void pauseEffect(unsigned id) override;
  void resumeEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void preloadEffect(const std::string& path) override;
  void unloadEffect(const std::string& path) override;
  double getEffectDuration(const std::string& path) override;

 private:
  AudioCall& record(const char* op);

  std::vector<AudioCall> calls_;
  std::map<std::string, double> durations_;
};

}  // namespace engine
