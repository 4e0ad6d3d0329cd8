#pragma once
// A node that clips its children to a stencil's region. Nothing is drawn
// headless, so clipping only affects hit tests (widgets under it) and the
// "is shown" query of tests.
//
// The region, in the stencil's own space (the stencil is positioned relative
// to this node and is not one of its children):
//   - a DrawNode stencil: the union of its polygons, boundary included;
//   - any other stencil: its (0, 0, w, h) rectangle;
//   - inverted: the complement.
// With no stencil nothing is clipped. The alpha threshold is stored only.
// The default anchor is (0, 0). Main thread.

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  // Retains `stencil`.
  static ClippingNode* create(Node* stencil);

  void setStencil(Node* stencil);
  Node* getStencil() const { return stencil_; }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }
  void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
  float getAlphaThreshold() const { return alphaThreshold_; }

  // The world box of the region (everything when inverted or without a
  // stencil), for the "is shown" query of tests.
  bool isClippingChildren() const override { return stencil_ != nullptr; }
  Rect getClippingRectInWorld() const override;

  // True when the world point lies inside the clip region.
  bool containsWorldPoint(const Vec2& world) const;

 protected:
  ClippingNode() = default;
  ~ClippingNode() override;

 private:
  Node* stencil_ = nullptr;  // retained
  bool inverted_ = false;
  float alphaThreshold_ = 1.f;
};

}  // namespace engine
