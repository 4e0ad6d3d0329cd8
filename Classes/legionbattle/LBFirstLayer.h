#pragma once
// The legion-battle entry screen.
//
// So far its opening, which the battle-mode menu uses: createWithType(type)
// adds the screen to the running scene (name "LBFirstLayer"). Main thread
// only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class LBFirstLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static LBFirstLayer* createWithType(int type);
  int getType() const { return m_nType; }

 protected:
  friend struct engine::Creator;
  LBFirstLayer() = default;

 private:
  int m_nType = 0;
};
