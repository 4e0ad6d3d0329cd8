#include "support/NodeTree.h"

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

}  // namespace testsupport
