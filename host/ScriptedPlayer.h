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
//
// A name may also be a path: steps separated by "/", each a name or "#TAG",
// each found at any depth below the node the step before found (the first
// below the running scene), as "#1017/#8". A path's widget is pressed once
// it has been pressable for 0.5 s of frame time with no transition (tag
// 1028) in the scene: screens reached by a path move in and hand their
// touches over behind transitions.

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

  static constexpr float kSettleSeconds = 0.5f;
  static constexpr int kTransitionTag = 1028;
  static bool isPath(const std::string& name);
  // The node a path names below `root`, or null.
  static engine::Node* findByPath(engine::Node* root, const std::string& path);

 private:
  // The widget a pending name stands for now, or null.
  engine::ui::Widget* lookUp(engine::Node* scene, const std::string& name) const;
  // Whether a path's pressable widget has settled; counts its time.
  bool settled(engine::Node* scene, const std::string& name);

  std::map<std::string, float> pressableFor_;  // path -> seconds pressable
  std::vector<std::string> pending_;
  std::map<std::string, std::string> refusals_;  // name -> last reason
};
