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
// Each press is tapped once, at its node's centre, once its node has been
// pressable for 0.5 s on end with no transition running (a node tagged 1028
// in the running scene): a player waits for a screen to settle before
// touching it. A node is pressable when it is in the running scene, can take
// a touch (a widget enabled and touch-enabled; a text or another node with a
// touch listener on it or on an ancestor) and a player could press it there:
//   - it and every ancestor are visible,
//   - its centre lies inside every clipping ancestor's window (a clipping
//     node's stencil, a clipping layout's or list's rectangle): a widget
//     clipped away is hidden,
//   - its centre lies inside the visible screen,
//   - no swallowing layer above it takes the touch first (a running layer
//     with a swallowing one-by-one touch listener, drawn after the node and
//     not one of its ancestors: the touch dispatcher asks it before the
//     node), nor a swallowing widget drawn over it (a button or a list of
//     another screen part). The wait overlay takes touches only while a
//     reply is awaited, the guide overlay only those its current step
//     filters out, and the text input none.
// When something covers its centre, the node is touched at another point of
// it that shows (a third of its size in from the centre or the edges), as a
// player touches the uncovered part of a button.
// A press waits while its node fails one of these, since screens show and
// move in; one that is still waiting at the end with a node that failed is a
// refusal. Presses wait independently (the same one given n times is n
// taps), so a prompt that never shows (it was accepted on an earlier run)
// holds nothing up.
//
// Tile actions touch a tile of the map on show: a tap, a drag from one tile
// to another (over 0.25 s) or a hold of some seconds. The map is the home
// base's, or a battle screen's once its troop bar shows; the tile's point
// must be on the visible screen with no swallowing layer above the map, and
// the same settle rule applies. A tile action waits for the press or tile
// action given just before it, which is what leads to its map (the PvP entry
// before a hold on the battle map), and every press given after a tile
// action waits for it (what follows the troops placed).
//
// Typing (--type) puts a text into the text field attached to the keyboard
// as one insertion, as a paste would: it waits for the action given just
// before it (the tap that attached the field) and for a field to be
// attached, and every press given after it waits for it. A text nothing
// was attached for is never typed.
//
// One touch at a time, one per frame at most, and every screen settles
// again after a touch: a drag or a hold in progress makes no other press.
//
// A press that has never been pressable for the settle time while an action
// given after it has been made is passed over: the game went on without it (the permission
// prompt and the login button, which only a first run shows). It still
// waits, but it is no refusal at the end. The script is over when every
// action has been made or passed over; it is done once the screen has
// settled after that: for kQuietTime on end after the last touch no
// transition, no reply awaited by the wait overlay, no finger down and the
// same screens in the running scene.
// Main thread only; call poll() once per frame with the frame's time.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {
class Node;
}  // namespace engine

class ScriptedPlayer {
 public:
  static constexpr float kSettleTime = 0.5f;  // seconds pressable before a touch
  static constexpr float kDragTime = 0.25f;   // seconds a drag takes
  static constexpr int kTransitionTag = 1028;
  static constexpr float kQuietTime = 1.0f;  // seconds settled before the script is done

  void press(const std::string& target);
  // A press that waits, besides, for the action given just before it to be
  // made: a close button that shows with its screen is pressed only once the
  // press made on that screen is done.
  void pressAfter(const std::string& target);
  // A press that only some runs show (the permission prompt, the login
  // button that a remembered account skips): made like any other when its
  // node becomes pressable, and when it is not it ends quietly, with no
  // "passed over" or "never pressed" line (see finish()).
  void pressIfShown(const std::string& target);
  void tapTile(const engine::Vec2& tile);
  void dragTile(const engine::Vec2& from, const engine::Vec2& to);
  void holdTile(const engine::Vec2& tile, float seconds);
  void type(const std::string& text);
  void poll(float dt);
  // What is still to do, one line each ("btn_login", "hold tile 20,18 for 2 s").
  std::vector<std::string> pending() const;
  // The script is over and the screen has settled since (see above).
  bool isDone() const;

  // The node a press names in the running scene `root`, or null.
  static engine::Node* find(engine::Node* root, const std::string& target);
  // Why a player could not press `node` of the running scene `root`; empty
  // when it could. With `at`, a node whose centre is covered may be touched
  // at another point of it that shows (then put in `at`, else its centre).
  static std::string whyNotPressable(engine::Node* root, engine::Node* node,
                                     engine::Vec2* at = nullptr);
  // The screen point of `tile` on the map on show, or why there is none a
  // player could touch.
  static std::string tilePoint(engine::Node* root, const engine::Vec2& tile, engine::Vec2& point);

  // Logs one line for each press still waiting: "refused to press" with the
  // last reason for one whose node was found but failed, "passed over" with
  // it for such a press passed over, "never pressed" for one never found (or
  // never able to take a touch); for a tile action "refused to touch" or
  // "never touched". A press given by pressIfShown that was passed over or
  // never found gets "optional NAME not pressed" instead, which says the run
  // did not need it. Returns the number of refusals.
  int finish() const;

  // "X,Y" and "X,Y,SECONDS" (SECONDS above 0) into `out`; false when the
  // text is not that many numbers.
  static bool parseNumbers(const std::string& text, size_t count, std::vector<float>& out);

 private:
  struct Action {
    enum Kind { PRESS, TAP, DRAG, HOLD, TYPE };
    Kind kind = PRESS;
    std::string target;  // a press's node, a typing's text
    engine::Vec2 from;   // tiles
    engine::Vec2 to;
    float seconds = 0;
    int id = 0;
    int after = 0;  // it waits for this one (0: none)
    bool afterPrevious = false;  // a press that waits for the action before it
    bool optional = false;       // a press only some runs show
    float settled = 0;
    bool pressable = false;  // it has been pressable for kSettleTime on some frame
    std::string refusal;  // the last reason it could not be made
  };
  // A drag or a hold in progress.
  struct Gesture {
    bool active = false;
    engine::Vec2 from;
    engine::Vec2 to;
    float seconds = 0;
    float elapsed = 0;
    bool drag = false;
  };
  void add(Action action);
  std::string describe(const Action& action) const;
  bool isPending(int id) const;
  // Why the action cannot be made this frame (empty: it can), with the
  // point to touch.
  std::string blocker(engine::Node* root, const Action& action, engine::Vec2& point,
                      bool& waiting) const;
  void step(float dt);
  // A press that has never been pressable while an action given after it
  // has been made: the game went on without it.
  bool isPassedOver(const Action& action) const;
  bool isScriptOver() const;
  // Counts the time the screen has stayed settled (see above).
  void watchScreen(engine::Node* scene, float dt);

  std::vector<Action> pending_;
  Gesture gesture_;
  int nextId_ = 1;
  int lastTileAction_ = 0;
  int lastMade_ = 0;  // the id of the latest action given that has been made
  float quiet_ = 0;   // seconds settled since the last touch
  // The running scene's screens (its children) as last seen.
  std::vector<std::pair<const engine::Node*, std::string>> screens_;
};
