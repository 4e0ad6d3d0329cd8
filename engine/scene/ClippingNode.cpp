/*
 * Answers where a stencil lets children show, either as a world box or as an exact test of one
 * point. Both map the stencil's space to the world through this node's transform, since the
 * stencil is not a child; the box may cover more than the region itself.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/scene/DrawNode.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* c = new ClippingNode();
  if (!c->init()) {
    delete c;
    return nullptr;
  }
  c->setAnchorPoint(Vec2::ZERO);
  c->setStencil(stencil);
  c->autorelease();
  return c;
}

ClippingNode::~ClippingNode() {
  if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == stencil_) return;
  // The new stencil is retained before the old one is released, in case the old one holds the last
  // reference to it.
  if (stencil) stencil->retain();
  if (stencil_) stencil_->release();
  stencil_ = stencil;
}

Rect ClippingNode::getClippingRectInWorld() const {
  // The complement of a region has no useful bounding box, so an inverted clip reports a huge one.
  if (stencil_ == nullptr || inverted_) return Rect(-1e9f, -1e9f, 2e9f, 2e9f);
  const AffineTransform toWorld =
      getNodeToWorldTransform() * stencil_->getNodeToParentTransform();
  Rect local(Vec2::ZERO, stencil_->getContentSize());
  if (auto* draw = dynamic_cast<DrawNode*>(stencil_)) {
    bool first = true;
    for (const DrawNode::Polygon& poly : draw->getPolygons()) {
      for (const Vec2& p : poly.points) {
        Rect point(p, Size::ZERO);
        local = first ? point : local.unionWithRect(point);
        first = false;
      }
    }
    // A DrawNode without polygons clips everything away, so its content size is not used.
    if (first) return Rect::ZERO;
  }
  return toWorld.apply(local);
}

bool ClippingNode::containsWorldPoint(const Vec2& world) const {
  if (stencil_ == nullptr) return true;
  const AffineTransform toWorld =
      getNodeToWorldTransform() * stencil_->getNodeToParentTransform();
  bool inside = false;
  // A stencil scaled to zero has no inverse and contains no point, which the inverted case then
  // turns into true.
  if (toWorld.isInvertible()) {
    const Vec2 local = toWorld.inverse().apply(world);
    if (auto* draw = dynamic_cast<DrawNode*>(stencil_)) {
      inside = draw->polygonsContain(local);
    } else {
      const Size& s = stencil_->getContentSize();
      inside = Rect(0, 0, s.width, s.height).containsPoint(local);
    }
  }
  return inverted_ ? !inside : inside;
}

}  // namespace engine
