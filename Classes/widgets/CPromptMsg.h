#pragma once
// The short message that floats up in the middle of the screen and fades
// away: a picture by number ("pzts_%d.png" of the sheet "ui/pzts@<class>.plist",
// loaded by the first picture prompt) or a red text. A prompt rises
// 25 points and fades out over 2 s, then removes itself; it is a child of
// the running scene at z-order 1045 without a tag.
//
// Rate limit for the whole program: a prompt asked for within 1,499 ms of
// the last one shown is dropped (null); a prompt that does not show (no
// running scene, no picture) leaves the window as it was. The window is measured on the
// monotonic clock, so a wall clock set back cannot silence prompts.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

class CPromptMsg : public engine::Node {
 public:
  // The new prompt, already on the running scene; null when refused by the
  // rate limit, without a running scene, or (one log line) when the
  // picture's frame is missing.
  static CPromptMsg* createMsg(int n);
  static CPromptMsg* createMsg(const std::string& text);

  // Monotonic milliseconds of the last prompt shown; 0 at start.
  static int64_t m_lLastTime;

 protected:
  CPromptMsg() = default;

 private:
  // Whether 1,500 ms have passed since the last prompt shown (or none was).
  static bool windowOpen();
  static CPromptMsg* show(engine::Node* content);
};
