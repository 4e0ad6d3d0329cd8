#pragma once
// The desktop host's scripted player: presses widgets by name as they appear.
//
// Each name given to press() is tapped once, at its widget's centre, on the
// first frame on which a widget of that name is in the running scene, enabled
// and touch-enabled, and a player could press it there:
//   - it and every ancestor are visible,
//   - its centre lies inside the visible screen,
//   - no swallowing layer above it takes the touch first (a running,
//     touch-enabled layer that swallows, drawn after the widget and not one
//     of its ancestors: the touch dispatcher asks it before the widget).
// A name waits while its widget fails one of these, since screens show and
// move in; one that is still waiting at the end with a widget that failed is
// a refusal. Names wait independently, so a prompt that never shows (it was
// accepted on an earlier run) holds nothing up. Main thread only; call poll()
// once per frame.

#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
namespace ui {
class Widget;
}
}  // namespace engine

class ScriptedPlayer {
 public:
  void press(const std::string& widgetName) { pending_.push_back(widgetName); }
  void poll();
  const std::vector<std::string>& pending() const { return pending_; }

  // Why a player could not press `widget` of the running scene `root` at its
  // centre; empty when it could.
  static std::string whyNotPressable(engine::Node* root, engine::ui::Widget* widget);

  // Logs one line for each name still waiting: "refused to press" with the
  // last reason for a name whose widget was found but failed, "never
  // pressed" for one never found (or never enabled). Returns the number of
  // refusals.
  int finish() const;

 private:
  std::vector<std::string> pending_;
  std::map<std::string, std::string> refusals_;  // name -> last reason
};
