#pragma once
// The information and upgrade pages of the troop buildings: the troop camp
// (10008), the barracks (10009), 10012 and, on the information page only,
// 10015 to 10019. The troop camp's information page lists the troops in
// stock and dismisses them one at a time (26); the barracks' upgrade page
// lists the kinds its next level unlocks. Main thread only.
#include "buildings/BaseInfoLayer.h"
#include "engine/base/Create.h"

class TroopsInfoLayer : public BaseInfoLayer {
 public:
  static TroopsInfoLayer* createWithID(int entityId, int view);

  void createMSGLayer() override;
  void createLevelUpLayer() override;
  void updataSoliderList();
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void removeSolider(int kind, int lv, int num);

  int getShowTroops() const { return m_nShowTroops; }
  engine::Label* getTroopsNum() const { return m_pTroopsNum; }

 protected:
  friend struct engine::Creator;
  TroopsInfoLayer() = default;

 private:
  void dismissOne(engine::Node* touched, int kind);

  int m_nShowTroops = 0;
  engine::Label* m_pTroopsNum = nullptr;
};
