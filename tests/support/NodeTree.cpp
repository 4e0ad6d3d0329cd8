/*
 * Writes an engine node tree as text and searches it, leaving the tree unchanged. dumpLook starts
 * lookInto at depth 0, which writes one line for a node and then calls itself for its renderers
 * and children into the same stream. The lookups and offScreen walk down from a root through child
 * lists, while isShown climbs from a node through its parents.
 */
#include "support/NodeTree.h"

#include <cstdio>
#include <sstream>

#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"

namespace testsupport {

std::string dumpTree(const engine::Node* root) { return root ? root->dumpTree() : std::string(); }

namespace {

void lookInto(const engine::Node* node, int depth, const char* mark, std::ostringstream& out) {
  // The node's dump covers its whole subtree, so only the first line is kept; the recursion below
  // writes the descendants itself, with their looks added.
  const std::string line = node->dumpTree();
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << mark
      << line.substr(0, line.find('\n'));
  const engine::Color3B c = node->getColor();
  out << " colour=" << int(c.r) << "," << int(c.g) << "," << int(c.b)
      << " opacity=" << int(node->getOpacity()) << " scale=" << node->getScaleX() << ","
      << node->getScaleY() << " rotation=" << node->getRotation() << " z=" << node->getLocalZOrder();
  if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
    // The grey look is a program of its own; the default one is shared.
    out << " picture=\"" << sprite->getTextureName() << "\"";
    // A running animation changes the frame with time, not with messages.
    if (node->getNumberOfRunningActions() == 0) {
      const engine::Rect r = sprite->getTextureRect();
      out << " rect=(" << r.origin.x << "," << r.origin.y << "," << r.size.width << "," << r.size.height << ")";
    } else {
      out << " animated";
    }
    out << " program=" << sprite->getGLProgram() << " flip=" << sprite->isFlippedX() << sprite->isFlippedY();
  }
  // These casts are separate tests rather than an else chain, so a node that matches several types
  // gets the fields of each one on its line.
  if (auto* nine = dynamic_cast<const engine::Scale9Sprite*>(node))
    out << " picture=\"" << nine->getTextureName() << "\"";
  if (auto* timer = dynamic_cast<const engine::ProgressTimer*>(node))
    out << " percent=" << timer->getPercentage();
  if (auto* widget = dynamic_cast<const engine::ui::Widget*>(node))
    out << " enabled=" << widget->isEnabled() << " bright=" << widget->isBright()
        << " touchable=" << widget->isTouchEnabled() << " highlighted=" << widget->isHighlighted();
  if (auto* image = dynamic_cast<const engine::ui::ImageView*>(node))
    out << " picture=\"" << image->getTextureName() << "\"";
  if (auto* button = dynamic_cast<const engine::ui::Button*>(node))
    out << " picture=\"" << button->getNormalTextureName() << "\"";
  if (auto* box = dynamic_cast<const engine::ui::CheckBox*>(node)) out << " selected=" << box->isSelected();
  if (auto* bar = dynamic_cast<const engine::ui::LoadingBar*>(node)) out << " percent=" << bar->getPercent();
  out << "\n";
  // Renderers are written before the ordinary children at the same depth, and the plus mark tells
  // the two apart.
  if (auto* widget = dynamic_cast<const engine::ui::Widget*>(node))
    for (const engine::Node* child : widget->getRenderers()) lookInto(child, depth + 1, "+", out);
  for (const engine::Node* child : node->getChildrenView()) lookInto(child, depth + 1, "", out);
}

}  // namespace

std::string dumpLook(const engine::Node* root) {
  if (root == nullptr) return std::string();
  std::ostringstream out;
  lookInto(root, 0, "", out);
  return out.str();
}

engine::Node* findByNamePath(const engine::Node* root, const std::string& path) {
  engine::Node* node = const_cast<engine::Node*>(root);
  size_t start = 0;
  // Empty parts are skipped, so a//b and a/b find the same node. After a trailing slash start
  // equals path.size(), which substr still accepts and turns into one last empty part. For a/b the
  // first slash is at 1, start becomes 2, and the second part runs to the end.
  while (node && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) node = node->getChildByName(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Still at root means the path named nothing, which counts as a miss.
  return node == root ? nullptr : node;
}

engine::Node* findByTagPath(const engine::Node* root, const std::vector<int>& tags) {
  engine::Node* node = const_cast<engine::Node*>(root);
  for (int tag : tags) {
    if (!node) return nullptr;
    node = node->getChildByTag(tag);
  }
  return tags.empty() ? nullptr : node;
}

engine::Node* findByName(const engine::Node* root, const std::string& name) {
  if (!root) return nullptr;
  for (engine::Node* child : root->getChildrenView()) {
    // A child is compared before its own subtree, so a match higher on one branch wins over a
    // deeper one there, but a deep match under an earlier child wins over a later sibling.
    if (child->getName() == name) return child;
    if (engine::Node* hit = findByName(child, name)) return hit;
  }
  return nullptr;
}

bool isShown(const engine::Node* node) {
  if (!node) return false;
  for (const engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  engine::Rect box = node->getWorldBoundingBox();
  // The walk starts at the parent, so a node's own clipping does not count against it.
  for (const engine::Node* a = node->getParent(); a; a = a->getParent())
    if (a->isClippingChildren() && !a->getClippingRectInWorld().intersectsRect(box)) return false;
  return true;
}

std::vector<std::string> offScreen(const engine::Node* root, const engine::Rect& screen) {
  std::vector<std::string> out;
  if (!root) return out;
  for (const engine::Node* child : root->getChildrenView()) {
    if (!child->isVisible()) continue;
    // With a screen from 0 to 1280, a left edge at -0.4 passes and one at -0.6 is reported.
    const engine::Rect b = child->getWorldBoundingBox();
    // Half a point of slack: positions scaled to the screen are not exact.
    if (b.size.width > 0 && b.size.height > 0 &&
        (b.getMinX() < screen.getMinX() - 0.5f || b.getMinY() < screen.getMinY() - 0.5f ||
         b.getMaxX() > screen.getMaxX() + 0.5f || b.getMaxY() > screen.getMaxY() + 0.5f)) {
      char box[96];
      std::snprintf(box, sizeof box, " (%.1f, %.1f)-(%.1f, %.1f)", b.getMinX(), b.getMinY(),
                    b.getMaxX(), b.getMaxY());
      out.push_back("\"" + child->getName() + "\"" + box);
    }
    // Runs for a child without size as well, since such a holder may have children that leave the
    // screen.
    const std::vector<std::string> below = offScreen(child, screen);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

}  // namespace testsupport
