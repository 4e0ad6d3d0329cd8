#pragma once
// Looking at a node tree from a test: a text dump, lookups by name or tag
// path, and whether a node is on screen.

#include <string>
#include <vector>

#include "engine/base/Rect.h"

namespace engine {
class Node;
}

namespace testsupport {

// Node::dumpTree of `root` ("" for null): one line per node, indented two
// spaces per level, children in drawing order: class, name, tag, position,
// size, visible, text. For example
//   Layer name="main" tag=7 pos=(0,0) size=(1280,720) visible=1 text=""
std::string dumpTree(const engine::Node* root);

// More than dumpTree shows, for a test that asks whether anything the
// player sees changed: each node's line of dumpTree with its colour,
// opacity, scale and rotation, its picture (texture and rectangle of a
// sprite, image view or nine-slice frame, the pictures of a button) and
// whether it is drawn grey; a widget's enabled, bright and touchable
// state, a check box's selection, a bar's or progress timer's percentage;
// and the protected children (a widget's renderers) under "+" lines.
std::string dumpLook(const engine::Node* root);

// "a/b/c": a direct child named "a" of root, its child "b", and so on (the
// child on top wins at each step); null when a step misses.
engine::Node* findByNamePath(const engine::Node* root, const std::string& path);
// The same by tags.
engine::Node* findByTagPath(const engine::Node* root, const std::vector<int>& tags);
// The first node named `name` anywhere below root, depth first in drawing order.
engine::Node* findByName(const engine::Node* root, const std::string& name);

// It and all its ancestors are visible, and its world box meets the clip
// rectangle of every clipping ancestor.
bool isShown(const engine::Node* node);

// The shown nodes below root (hidden ones and their children left out) with
// a size whose world box leaves `screen`, each as
// "\"name\" (minX, minY)-(maxX, maxY)", in drawing order.
std::vector<std::string> offScreen(const engine::Node* root, const engine::Rect& screen);

}  // namespace testsupport
