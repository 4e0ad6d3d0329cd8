#include "support/NodeTree.h"

#include <cstdio>
#include <sstream>

#include "engine/scene/Node.h"

namespace testsupport {
namespace {

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void dumpInto(const engine::Node* node, int depth, std::ostringstream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << node->getDescription() << " name=\""
      << node->getName() << "\" tag=" << node->getTag() << " pos=(" << num(node->getPositionX())
      << "," << num(node->getPositionY()) << ") size=(" << num(node->getContentSize().width) << ","
      << num(node->getContentSize().height) << ") visible=" << (node->isVisible() ? 1 : 0)
      << " text=\"" << node->getDumpText() << "\"\n";
  for (const engine::Node* child : node->getChildrenView()) dumpInto(child, depth + 1, out);
}

}  // namespace

std::string dumpTree(const engine::Node* root) {
  std::ostringstream out;
  if (root) dumpInto(root, 0, out);
  return out.str();
}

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
