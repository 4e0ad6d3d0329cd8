#pragma once
// The legion list and search, for a player without a legion; so far the
// least of it: it places itself in the running scene under its name and
// keeps the legion screen type it was opened with. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class LegionSearchLayer : public engine::Layer {
 public:
  static constexpr int TYPE_LEGIONSEARCH = 2;
  static LegionSearchLayer* createWithType(int type);
  int getType() const { return m_nType; }

 protected:
  friend struct engine::Creator;
  LegionSearchLayer() = default;

 private:
  int m_nType = 0;
};
