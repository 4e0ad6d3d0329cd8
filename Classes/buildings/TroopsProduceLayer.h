#pragma once
// The production panel of a production building.
//
// So far what the home base uses: CreateWithID(entity id, view) adds it to
// the running scene under tag 1005 (name "TroopsProduceLayer"), and the
// home base's production tick tells it of finished units and batches and
// refreshes its timers. Nothing is drawn yet; the calls are recorded, and
// they are virtual so that tests can watch them. Main thread only.
#include <vector>

#include "engine/base/Create.h"
#include "buildings/BaseInfoLayer.h"
#include "engine/scene/Layer.h"

class TroopsProduceLayer : public BaseInfoLayer {
 public:
  struct ProduceOver {
    int troopId;
    int lv;
    int barrackId;
  };

  static TroopsProduceLayer* CreateWithID(int entityId, int viewType);
  // The scene child with tag 1005 when it is a production panel.
  static TroopsProduceLayer* getTroopsProduceLayer();

  // A unit of the shown queue finished.
  virtual void corpsProduceOver(int troopId, int lv, int barrackId);
  // A batch finished; the queue list is rebuilt.
  virtual void updateProduceList(int troopId);
  // The one-second refresh of the panel's timers.
  virtual void updateTimeCd(float dt);
  // The whole queue was finished at once: empties the queue display and
  // moves the queue into the troops (CBaseLayer::accomplishTroopsProduce).
  virtual void removeAllSolider();

  int getEntityId() const { return m_nEntityID; }
  const std::vector<ProduceOver>& producedUnits() const { return m_vecProduced; }
  const std::vector<int>& rebuiltLists() const { return m_vecListUpdates; }
  int getTimeCdCount() const { return m_nTimeCds; }
  int getClearCount() const { return m_nClears; }

 protected:
  friend struct engine::Creator;
  TroopsProduceLayer() = default;

 private:
  std::vector<ProduceOver> m_vecProduced;
  std::vector<int> m_vecListUpdates;
  int m_nTimeCds = 0;
  int m_nClears = 0;
};
