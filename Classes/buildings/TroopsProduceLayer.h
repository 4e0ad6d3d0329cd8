#pragma once
// The production page of a barracks: every troop kind with its lock state,
// the selected kind's attributes or description, the produce button (a tap
// queues one unit for steel, a hold repeats), the queue of CProduceItem
// nodes (a tap on one takes a unit off again), the finish-all button and
// the switch to the next idle barracks of the base.
//
// CreateWithID(entity id, view) opens it through the frame under tag 1005
// (name "TroopsProduceLayer"). The home base drives its countdown from its
// one-second timer (updateTimeCd), reports finished units
// (corpsProduceOver, updateProduceList) and the finished queue
// (removeAllSolider), and handles the replies of 22 and 27. The panel
// changes its queue and the player model at once, before any reply. The
// calls of the home base are also counted, for the tests that watch them.
// Main thread only.
#include <vector>

#include "data/MapRow.h"

#include "buildings/BaseInfoLayer.h"
#include "engine/base/Create.h"

class CProduceItem;

class TroopsProduceLayer : public BaseInfoLayer {
 public:
  struct ProduceOver {
    int troopId;
    int lv;
    int barrackId;
  };
  // The user data of a troop-kind item: its index in the panel's records.
  struct btnData {
    btnData(int id, int lv, bool lock, int unlockLv)
        : nId(id), nLv(lv), bLock(lock), nUnlockLv(unlockLv) {}
    int nId;
    int nLv;
    bool bLock;
    int nUnlockLv;
  };

  static TroopsProduceLayer* CreateWithID(int entityId, int viewType);
  // The scene child with tag 1005 when it is a production panel.
  static TroopsProduceLayer* getTroopsProduceLayer();

  void initInfoData() override;
  void showRemainTime(bool flag) override;

  // A unit of the shown queue finished.
  virtual void corpsProduceOver(int troopId, int lv, int barrackId);
  // Lays the queue out again without the item tagged `skipKind` (-1: none).
  virtual void updateProduceList(int skipKind);
  // The one-second countdown step.
  virtual void updateTimeCd(float dt);
  // The whole queue was finished at once: empties the queue and moves it
  // into the troops (CBaseLayer::accomplishTroopsProduce).
  virtual void removeAllSolider();

  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void produceAnSolider();
  void addProduceItem(int kind, int lv);
  void updateOnce(float dt);
  void updateAdd(float dt);
  void callbackSub(CProduceItem* item);
  void subProduceItem(int kind, int lv, int seconds);
  void accomlishAllTroops();
  void showInfo();
  // The guide's hook: the root's child `tag`, and its child `childTag`
  // when that is not 0.
  engine::Node* getUINode(int tag, int childTag);

  int getEntityId() const { return m_nEntityID; }
  int getQueueSpace() const { return m_nQueueSpace; }
  int getMaxQueueSpace() const { return m_nMaxQueueSpace; }
  bool isShowTime() const { return m_bShowTime; }
  bool isSerialProduce() const { return m_bSerialProduce; }
  CNodeButton* getCreateBtn() const { return m_pCreateBtn; }
  engine::Sprite* getLockTip() const { return m_pLockTip; }
  engine::ui::ScrollView* getQueueView() const { return m_pScrollView; }
  engine::ui::Text* getProduceTxt() const { return m_pProduceTxt; }
  engine::ui::Text* getWholeTxt0() const { return m_pWholeTxt0; }
  // The record of a troop-kind item of the list (null for another node).
  const btnData* dataOf(engine::Node* item) const;
  // The queue's front item still in the queue; null when it is empty.
  CProduceItem* frontItem() const;

  const std::vector<ProduceOver>& producedUnits() const { return m_vecProduced; }
  const std::vector<int>& rebuiltLists() const { return m_vecListUpdates; }
  int getTimeCdCount() const { return m_nTimeCds; }
  int getClearCount() const { return m_nClears; }

 protected:
  friend struct engine::Creator;
  TroopsProduceLayer() = default;
  ~TroopsProduceLayer() override;

 private:
  void initProduceInfo();
  void layoutQueue(int skipKind);
  CNodeButton* CreateButton();
  void updateButtonState();
  void selectKind(engine::Node* item);
  void tapProduce();
  void stopHold();
  void switchBarracks(int direction);
  // The troop row of the selected kind; empty without a selection.
  MapRow selectedRow() const;
  int selectedPopulation() const;
  bool queueFull() const;
  void sendProduce(int kind, int lv, int num);

  CNodeButton* m_pCreateBtn = nullptr;
  bool m_bSerialProduce = false;
  bool m_bShowDesc = false;
  bool m_bCreatePressed = false;
  int m_nProduceCost = 0;
  engine::ui::Text* m_pProduceTxt = nullptr;
  engine::ui::Text* m_pWholeTxt = nullptr;
  engine::ui::Text* m_pWholeTxt0 = nullptr;
  engine::Sprite* m_pLockTip = nullptr;
  // The records of the troop-kind items; an item's user data is its index.
  std::vector<btnData> m_vecBtnData;
  // What a hold may still spend: the steel the player had when the hold
  // began, less the units it queued since (the replies lower m_nSteel later).
  long long m_nHoldSteel = 0;
  // The press's repeat queued a unit: its release counts m_nHoldSteel too.
  bool m_bHoldSpent = false;
  bool m_bBuilt = false;

  std::vector<ProduceOver> m_vecProduced;
  std::vector<int> m_vecListUpdates;
  int m_nTimeCds = 0;
  int m_nClears = 0;
};
