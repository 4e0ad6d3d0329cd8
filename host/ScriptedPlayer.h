#pragma once
// The desktop host's scripted player: presses shown nodes as they appear.
//
// A press names its node by steps separated by '/': a step is a node name or
// "#N", a tag; the first step is looked for among every node of the running
// scene, each later one among the descendants of the node the step before
// found (depth first, children in order). A single name means the widget of
// that name when there is one, else the first node of that name; so
// "btn_login" is a button, "AttackLayer" a whole screen and "#1027/#1" the
// child tagged 1 of the node tagged 1027.
//
// Each press is tapped once, at its node's centre, on the first frame on
// which its node is in the running scene, can take a touch (a widget enabled
// and touch-enabled; another node with a touch listener on it or on an
// ancestor) and a player could press it there:
//   - it and every ancestor are visible,
//   - its centre lies inside the visible screen,
//   - no swallowing layer above it takes the touch first (a running layer
//     with a swallowing one-by-one touch listener, drawn after the node and
//     not one of its ancestors: the touch dispatcher asks it before the
//     node). The wait overlay takes touches only while a reply is awaited,
//     the guide overlay only those its current step filters out, and the
//     text input none.
// A press waits while its node fails one of these, since screens show and
// move in; one that is still waiting at the end with a node that failed is a
// refusal. Presses wait independently (the same one given n times is n
// taps, one per frame), so a prompt that never shows (it was accepted on an
// earlier run) holds nothing up. Main thread only; call poll() once per
// frame.

#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}  // namespace engine

class ScriptedPlayer {
 public:
  void press(const std::string& target) { pending_.push_back(target); }
  void poll();
  const std::vector<std::string>& pending() const { return pending_; }

  // The node a press names in the running scene `root`, or null.
  static engine::Node* find(engine::Node* root, const std::string& target);
  // Why a player could not press `node` of the running scene `root` at its
  // centre; empty when it could.
  static std::string whyNotPressable(engine::Node* root, engine::Node* node);

  // Logs one line for each press still waiting: "refused to press" with the
  // last reason for one whose node was found but failed, "never pressed"
  // for one never found (or never able to take a touch). Returns the number
  // of refusals.
  int finish() const;

 private:
  std::vector<std::string> pending_;
  std::map<std::string, std::string> refusals_;  // press -> last reason
};
