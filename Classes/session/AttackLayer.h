#pragma once
// The attack notice: tells the player that the base was attacked while they
// were away. A modal pop-up on the running scene (z-order 1028, name
// "AttackLayer", no tag) that takes every touch; a touch that ends anywhere
// closes it. Main thread.

#include "engine/scene/Layer.h"

class AttackLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "AttackLayer";
  // Null when no scene runs or the set-up fails.
  static AttackLayer* create();
  bool init() override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  AttackLayer() = default;
  ~AttackLayer() override;

 private:
  float m_fScale = 1.0f;  // visible height / design height
};
