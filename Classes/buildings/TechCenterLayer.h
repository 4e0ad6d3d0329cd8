#pragma once
// The army technology panel (the building 10012, page VIEW_TECH): every troop
// kind with the level the player holds, the selected kind's values beside
// the gain of its next level, and the upgrade of the selected kind for army
// points (24). The price of a level is the troop table's
// Flevelup_consume_oil of the current level.
//
// The list is built once the frame has opened (initInfoData) and again on
// each resfreshUI, which the home base calls after a successful 24; the kind
// shown stays selected across a rebuild. While a 24 is unanswered the panel
// sends no second one (the home base keeps the upgrade record of before the
// request and puts it back on a refusal). Only one panel exists at a time:
// getTechCenterLayer() is the open one or null. Main thread only.
#include <string>

#include "buildings/BaseInfoLayer.h"
#include "engine/base/Create.h"

class TechCenterLayer : public BaseInfoLayer {
 public:
  // The panel of a building (entity id) on a page; null (nothing opens)
  // when no entity has the id.
  static TechCenterLayer* createWithType(int entityId, int view);
  static TechCenterLayer* getTechCenterLayer();
  // Rebuilds the list (nothing once the panel has left the scene).
  virtual void resfreshUI();

  void initInfoData() override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void showArmyNextLv(int kindId);
  void updataArmyPoint();
  void armyLvUp(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void createArmyPointPart();
  void showSoliderInfo(int kindId, int level);
  void createList(const engine::Vec2& pos, const std::string& title, const std::string& current,
                  const std::string& next);
  // "%02d:%02d:%02d" (hours are not reduced modulo 24); a negative time
  // gets a leading minus.
  static std::string getTimeToString(int seconds);

  int getSelectedKind() const { return m_nSelectedKind; }
  int getSelectedLv() const { return m_nSelectedLv; }
  int getMaxLv() const { return m_nMaxLv; }
  CNodeButton* getUpBtn() const { return m_pUpBtn; }
  engine::Label* getCostLabel() const { return m_pCostLabel; }
  engine::Label* getArmyPointLabel() const { return m_pArmyPointLabel; }
  engine::Sprite* getTipSp() const { return m_pTipSp; }

 protected:
  friend struct engine::Creator;
  TechCenterLayer() = default;
  ~TechCenterLayer() override;

 private:
  static TechCenterLayer* m_pTechCenter;

  int m_nSelectedKind = 0;
  int m_nSelectedLv = 0;
  int m_nMaxLv = 0;
  CNodeButton* m_pUpBtn = nullptr;
  engine::Label* m_pCostLabel = nullptr;
  engine::Label* m_pArmyPointLabel = nullptr;
  engine::Sprite* m_pTipSp = nullptr;
};
