#pragma once
// Widget lookup in a tree.
//
// seekWidgetByName / seekWidgetByTag check the root, then every descendant,
// pre-order and depth-first in drawing order (file order for layouts); the
// first match wins and null is returned when there is none. Main thread.

#include <string>

namespace engine {
class Node;
namespace ui {

class Widget;

class Helper {
 public:
  static Widget* seekWidgetByName(Node* root, const std::string& name);
  static Widget* seekWidgetByTag(Node* root, int tag);
};

}  // namespace ui
}  // namespace engine
