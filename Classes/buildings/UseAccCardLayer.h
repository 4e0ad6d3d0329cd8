#pragma once
// The acceleration-card pop-up for one building. So far the least
// of it: it opens under its name and keeps its building. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class UseAccCardLayer : public engine::Layer {
 public:
  static UseAccCardLayer* create();
  void setBuildingID(int entityId) { m_nEntityID = entityId; }
  int getBuildingID() const { return m_nEntityID; }

 protected:
  friend struct engine::Creator;
  UseAccCardLayer() = default;

 private:
  int m_nEntityID = 0;
};
