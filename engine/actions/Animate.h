#pragma once
// Plays a frame Animation on a Sprite.
//
// The duration is the animation's duration x its loops. At each step the
// sprite shows frame i of the current loop: the last frame whose start
// (i x delay) has been reached, so frame 0 from the start. At the end the
// last frame stays, unless the animation restores the original frame, which
// the sprite then shows again. A target that is no Sprite is left alone.
// Main thread.

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Animation.h"

namespace engine {

class Sprite;

class Animate : public ActionInterval {
 public:
  // Null, with one log line, for an animation without frames (a frame range
  // whose end lies before its start). A null animation is a misuse.
  static Animate* create(Animation* animation);
  ~Animate() override;

  Animation* getAnimation() const { return animation_; }

  Animate* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Animate() = default;
  bool initWithAnimation(Animation* animation);

 private:
  void show(size_t index);

  Animation* animation_ = nullptr;        // retained
  Sprite* sprite_ = nullptr;              // the target when it is a sprite
  SpriteFrame* originalFrame_ = nullptr;  // retained while running
  size_t shown_ = static_cast<size_t>(-1);
};

}  // namespace engine
