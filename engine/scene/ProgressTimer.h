#pragma once
// A progress display over a sprite: radial or bar, with a percentage clamped
// to 0..100 (a non-finite value gives 0). Direction, midpoint and bar change
// rate are recorded. Its content size is the sprite's. The default anchor is
// the middle. Main thread.

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
 public:
  enum class Type { RADIAL, BAR };

  // Null when `sprite` is null. Retains the sprite.
  static ProgressTimer* create(Sprite* sprite);

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }
  void setMidpoint(const Vec2& midpoint) { midpoint_ = midpoint; }
  const Vec2& getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Vec2& rate) { barChangeRate_ = rate; }
  const Vec2& getBarChangeRate() const { return barChangeRate_; }

  void setPercentage(float percentage);
  float getPercentage() const { return percentage_; }

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_; }

 protected:
  ProgressTimer() = default;
  ~ProgressTimer() override;

 private:
  Sprite* sprite_ = nullptr;  // retained
  Type type_ = Type::RADIAL;
  bool reverse_ = false;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1.f, 1.f};
  float percentage_ = 0.f;
};

}  // namespace engine
