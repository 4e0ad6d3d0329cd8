#pragma once
// The root of the running tree. Its content size is the window size; its
// anchor is (0.5, 0.5) but ignored for position.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  ~Scene() override = default;
  bool init() override;

 protected:
  Scene();
};

}  // namespace engine
