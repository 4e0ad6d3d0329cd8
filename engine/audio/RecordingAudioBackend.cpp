/*
 * Turns each playback command into an AudioCall appended to calls_, and plays nothing. Every
 * override goes through record(), which adds an entry with default fields and returns it for the
 * override to fill in. The op string is the key that ties things together: callsOf filters by it
 * and toString chooses by it which arguments to print. Durations are separate state, set
 * beforehand through setEffectDuration and left alone by clear().
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <cstdio>

namespace engine {

// Effect 3 playing a.mp3 once at gain 0.5 gives "playEffect id=3 path=a.mp3 loop=0 pitch=1 pan=0
// gain=0.5". An op that matches no branch is printed as its bare name.
std::string AudioCall::toString() const {
  std::string s = op;
  char buf[96];
  if (op == "playEffect") {
    std::snprintf(buf, sizeof buf, " id=%u path=", id);
    // The path is appended as a string and not formatted into buf, so a long one is not cut off.
    s += buf + path;
    std::snprintf(buf, sizeof buf, " loop=%d pitch=%g pan=%g gain=%g", loop ? 1 : 0,
                  static_cast<double>(pitch), static_cast<double>(pan), static_cast<double>(gain));
    s += buf;
  } else if (op == "playBackgroundMusic") {
    s += " path=" + path + (loop ? " loop=1" : " loop=0");
  } else if (op == "stopBackgroundMusic") {
    s += release ? " release=1" : " release=0";
  } else if (op == "stopEffect" || op == "pauseEffect" || op == "resumeEffect") {
    std::snprintf(buf, sizeof buf, " id=%u", id);
    s += buf;
  } else if (op == "setBackgroundMusicVolume" || op == "setEffectsVolume") {
    std::snprintf(buf, sizeof buf, " volume=%g", static_cast<double>(volume));
    s += buf;
  } else if (op == "preloadEffect" || op == "unloadEffect") {
    s += " path=" + path;
  }
  return s;
}

// Returns copies, which stay valid after clear() or further calls.
std::vector<AudioCall> RecordingAudioBackend::callsOf(const std::string& op) const {
  std::vector<AudioCall> out;
  for (const AudioCall& c : calls_) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

// AudioEngine reads the duration when an effect starts, so a change here affects only later plays.
void RecordingAudioBackend::setEffectDuration(const std::string& path, double seconds) {
  durations_[path] = seconds;
}

// The reference is good only until the next record() or clear(), since growing the vector may move
// its elements. `op` must be spelled exactly as toString and callsOf expect it.
AudioCall& RecordingAudioBackend::record(const char* op) {
  calls_.emplace_back();
  calls_.back().op = op;
  return calls_.back();
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
  AudioCall& c = record("playBackgroundMusic");
  c.path = path;
  c.loop = loop;
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
  record("stopBackgroundMusic").release = releaseData;
}

void RecordingAudioBackend::pauseBackgroundMusic() { record("pauseBackgroundMusic"); }

void RecordingAudioBackend::resumeBackgroundMusic() { record("resumeBackgroundMusic"); }

void RecordingAudioBackend::rewindBackgroundMusic() { record("rewindBackgroundMusic"); }

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
  record("setBackgroundMusicVolume").volume = volume;
}

void RecordingAudioBackend::playEffect(unsigned id, const std::string& path, bool loop,
                                       float pitch, float pan, float gain) {
  AudioCall& c = record("playEffect");
  c.id = id;
  c.path = path;
  c.loop = loop;
  c.pitch = pitch;
  c.pan = pan;
  c.gain = gain;
}

void RecordingAudioBackend::stopEffect(unsigned id) { record("stopEffect").id = id; }

void RecordingAudioBackend::pauseEffect(unsigned id) { record("pauseEffect").id = id; }

void RecordingAudioBackend::resumeEffect(unsigned id) { record("resumeEffect").id = id; }

void RecordingAudioBackend::pauseAllEffects() { record("pauseAllEffects"); }

void RecordingAudioBackend::resumeAllEffects() { record("resumeAllEffects"); }

void RecordingAudioBackend::stopAllEffects() { record("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
  record("setEffectsVolume").volume = volume;
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
  record("preloadEffect").path = path;
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
  record("unloadEffect").path = path;
}

// A query, so it leaves no entry in calls_. Using find keeps unknown paths out of durations_.
double RecordingAudioBackend::getEffectDuration(const std::string& path) {
  auto it = durations_.find(path);
  return it == durations_.end() ? 0.0 : it->second;
}

}  // namespace engine
