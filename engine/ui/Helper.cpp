#include "engine/ui/Helper.h"

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

namespace {
template <class Match>
Widget* seek(Node* node, const Match& match) {
  if (node == nullptr) return nullptr;
  if (auto* w = dynamic_cast<Widget*>(node)) {
    if (match(w)) return w;
  }
  // getChildren is a retained copy in drawing order (a scroll view lists its
  // content), so the walk survives whatever a caller does afterwards.
  // A scroll view keeps its content in the inner container.
  auto* view = dynamic_cast<ScrollView*>(node);
  for (Node* child : view ? view->getChildren() : node->getChildren()) {
    if (Widget* found = seek(child, match)) return found;
  }
  return nullptr;
}
}  // namespace

Widget* Helper::seekWidgetByName(Node* root, const std::string& name) {
  return seek(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekWidgetByTag(Node* root, int tag) {
  return seek(root, [tag](Widget* w) { return w->getTag() == tag; });
}

}  // namespace ui
}  // namespace engine
