#pragma once
// The building panels of the building menu, each the least of its kind on
// the common frame (BaseInfoLayer): it opens on a building and a page under
// its own name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

// The headquarters (10000).
class CommandCenterLayer : public BaseInfoLayer {
 public:
  static CommandCenterLayer* createWithType(int entityId, int view);
};

// The resource buildings (10001 to 10004).
class ResInfoLayer : public BaseInfoLayer {
 public:
  static ResInfoLayer* createWithId(int entityId, int view);
};

// The troop buildings (10008, 10009, 10012; 10015 to 10019 on the
// information page).
class TroopsInfoLayer : public BaseInfoLayer {
 public:
  static TroopsInfoLayer* createWithID(int entityId, int view);
};

// The legion fortress (10013).
class LegionInfoLayer : public BaseInfoLayer {
 public:
  static LegionInfoLayer* createWithType(int entityId, int view);
  static LegionInfoLayer* getLegionInfoLayer();
};

// The wall (30000) and the defence buildings (30001 to 30010).
class DefenseInfoLayer : public BaseInfoLayer {
 public:
  static DefenseInfoLayer* createWithType(int entityId, int view);
};

// The acceleration-card pop-up for one building.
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
