#pragma once
// The panel of the legion fortress (10013): the information page asks for
// the troops legion mates sent in support (70), lists them by kind and level
// with the capacity they fill, and sends one troop back a touch (39, the
// count and the population lowered at once); the upgrade page shows the hit
// points and the troop capacity of this level and the next. The home base
// stores each fortress answer and calls refreshUI on the open panel, which
// getLegionInfoLayer() finds by its name in the running scene. Main thread
// only.
#include "buildings/BaseInfoLayer.h"
#include "engine/base/Create.h"

class LegionInfoLayer : public BaseInfoLayer {
 public:
  // Null (nothing opens) when no entity has the id.
  static LegionInfoLayer* createWithType(int entityId, int view);
  static LegionInfoLayer* getLegionInfoLayer();

  void createMSGLayer() override;
  void createLevelUpLayer() override;
  // Rebuilds the support list from IPublicData::m_fortress_info; nothing on
  // the upgrade page.
  virtual void refreshUI();
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  int getSupportPopulation() const { return m_nSupportPopulation; }
  int getTroopCapacity() const { return m_nTroopCapacity; }
  engine::Label* getTroopLabel() const { return m_pTroopLabel; }

 protected:
  friend struct engine::Creator;
  LegionInfoLayer() = default;

 private:
  void showTroops();

  int m_nSupportPopulation = 0;
  int m_nTroopCapacity = 0;
  engine::Label* m_pTroopLabel = nullptr;
};
