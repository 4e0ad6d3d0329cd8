#pragma once
// One configured animation of the animation table, played by number, which
// decides at the end of a movement whether it goes away.
//
// Only the armature's movement-complete event ends it (start and
// loop-complete never do, so a looping animation stays until its parent
// removes it). At the end the callback decides alone when one is set;
// without one the table's "stay" keeps it. Removal takes effect at the next
// action step. Main thread only.

#include <functional>
#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class Armature;
class Sprite;
}  // namespace engine

class CAnimation : public engine::Node {
 public:
  // (animation number, movement name) -> whether to remove the animation.
  using EndCallback = std::function<bool(int, const std::string&)>;

  // A node holding the armature "animation" of animation `id`, moved by
  // `offset` from the table's offset; null when the table is missing or has
  // no such skeletal animation. The caller adds it.
  static CAnimation* createAnimation(int id, const engine::Vec2& offset,
                                     const EndCallback& endCallback = nullptr);
  // The table's frame animation sprite, moved by `offset`; no CAnimation.
  // Null when the table or the id is missing. A repeating one never ends; a
  // one-shot one ends after its last frame: with a callback, that is called
  // with (id, "") and decides alone whether the sprite goes, as for an
  // armature (so a skill's "end" element can end its skill); without one
  // the sprite removes itself.
  static engine::Sprite* createAnimate(int id, const engine::Vec2& offset,
                                       const EndCallback& callback = nullptr);

  bool initAnimation(int id, const engine::Vec2& offset, const EndCallback& endCallback);
  void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                      const std::string& movementName);

  int getAnimationId() const { return m_nAnimationId; }
  bool isStay() const { return m_bStay; }

 protected:
  CAnimation() = default;

 private:
  EndCallback m_endCallback;
  int m_nAnimationId = 0;
  bool m_bStay = false;
};
