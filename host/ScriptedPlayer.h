#pragma once
// The desktop host's scripted player: presses widgets by name as they appear.
//
// Each name given to press() is tapped once, at its widget's centre, on the
// first frame on which a widget of that name is in the running scene, shown
// (it and its ancestors visible), enabled and touch-enabled. Names wait
// independently, so a prompt that never shows (it was accepted on an earlier
// run) holds nothing up. Main thread only; call poll() once per frame.

#include <string>
#include <vector>

class ScriptedPlayer {
 public:
  void press(const std::string& widgetName) { pending_.push_back(widgetName); }
  void poll();
  const std::vector<std::string>& pending() const { return pending_; }

 private:
  std::vector<std::string> pending_;
};
