#pragma once
// The chat panel. So far only its lookup, which creates the panel when there
// is none: the session restart keeps the panel (and its messages) across the
// rebuild of the home base. Main thread only.

#include "engine/scene/Layer.h"

class CChatLayer : public engine::Layer {
 public:
  static constexpr int kTag = 1012;
  static constexpr int kZOrder = 1003;

  static CChatLayer* create();
  bool init() override;
  // The running scene's child with the tag 1012; when there is none, creates
  // the panel (its initialisation adds it to the running scene) and returns
  // it. Null only when no scene runs.
  static CChatLayer* getChatLayer();

 protected:
  CChatLayer() = default;
};
