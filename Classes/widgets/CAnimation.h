#pragma once
// A node that plays one animation of the animation table by number.
//
// So far it carries the animation's number and its position; playing the
// table's frames grows here with the animation table. Main thread only.

#include <functional>
#include <string>

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

class CAnimation : public engine::Node {
 public:
  // Told the animation id and a movement-event name; answers whether to
  // remove the node.
  using Callback = std::function<bool(int id, const std::string& movement)>;

  // A new node (handed to automatic release) for animation `id`, placed at
  // `position`; `callback` may be empty. The caller adds the node.
  static CAnimation* createAnimation(int id, const engine::Vec2& position, Callback callback);

  int getAnimationId() const { return m_nId; }

 protected:
  CAnimation() = default;
  bool initWithId(int id, const engine::Vec2& position, Callback callback);

 private:
  int m_nId = 0;
  Callback m_callback;
};
