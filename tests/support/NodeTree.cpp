#include "support/NodeTree.h"

#include <cstdio>

#include "engine/scene/Node.h"

namespace testsupport {

std::string dumpTree(const engine::Node* root) { return root ? root->dumpTree() : std::string(); }

engine::Node* findByNamePath(const engine::Node* root, const std::string& path) {
  engine::Node* node = const_cast<engine::Node*>(root);
  size_t start = 0;
  while (node && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) node = node->getChildByName(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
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
  for (const engine::Node* a = node->getParent(); a; a = a->getParent())
    if (a->isClippingChildren() && !a->getClippingRectInWorld().intersectsRect(box)) return false;
  return true;
}

std::vector<std::string> offScreen(const engine::Node* root, const engine::Rect& screen) {
  std::vector<std::string> out;
  if (!root) return out;
  for (const engine::Node* child : root->getChildrenView()) {
    if (!child->isVisible()) continue;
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
    const std::vector<std::string> below = offScreen(child, screen);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

}  // namespace testsupport
