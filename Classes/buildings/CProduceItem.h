#pragma once
// One entry of a barracks' production queue: a troop kind with its count,
// a radial countdown of the unit in production, the seconds left, a minus
// badge and a waiting text while a finished unit finds no troop space.
//
// A tap on the body or the badge runs the take-off action once; a hold runs
// it 0.65 s after the press and every 0.15 s after that; a slide of more
// than 15 points cancels both. The panel owns the items (children of its
// queue view) and calls updateProduceTime on the front one once a second.
// Main thread only.
#include <functional>
#include "data/MapRow.h"
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

class CNodeButton;
namespace engine {
class Label;
class ProgressTimer;
namespace ui {
class Text;
}
}  // namespace engine

class CProduceItem : public engine::Node {
 public:
  using SubCallFunc = std::function<void(CProduceItem*)>;

  static CProduceItem* createItem(MapRow& row);
  bool initItem(MapRow& row);

  void setSubCallFunc(const SubCallFunc& func) { m_subCallFunc = func; }
  void setNum(int n);
  // `spent`: seconds already spent on the unit in production.
  void setTime(int spent);
  // One countdown second of the front item; false while its finished unit
  // waits for troop space.
  bool updateProduceTime();

  int getLv() const { return m_nLv; }
  int getNum() const { return m_nNum; }
  int getTime() const { return m_nTime; }
  int getProduceTime() const { return m_nProduceTime; }
  int getPopulation() const { return m_nPopulation; }

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void delaySerialTouch(float dt);
  void updateSerialTouch(float dt);

  CNodeButton* getSubBtn() const { return m_pSubBtn; }
  CNodeButton* getBody() const { return m_pBody; }
  engine::ProgressTimer* getProgress() const { return m_pProgress; }
  engine::ui::Text* getTimeTxt() const { return m_pTimeTxt; }
  engine::ui::Text* getWaitTxt() const { return m_pWaitTxt; }
  engine::Label* getNumLabel() const { return m_pNumLabel; }

 protected:
  friend struct engine::Creator;
  CProduceItem() = default;

 private:
  void stopSerial();

  engine::Label* m_pNumLabel = nullptr;
  int m_nNum = 0;
  int m_nTime = 0;
  int m_nProduceTime = 1;
  engine::ProgressTimer* m_pProgress = nullptr;
  engine::ui::Text* m_pTimeTxt = nullptr;
  CNodeButton* m_pSubBtn = nullptr;
  int m_nLv = 1;
  engine::ui::Text* m_pWaitTxt = nullptr;
  bool m_bTouchDown = false;
  bool m_bSerialTouch = false;
  int m_nPopulation = 0;
  engine::Vec2 m_touchBeginPos;
  SubCallFunc m_subCallFunc;
  bool m_bStartProgress = true;
  CNodeButton* m_pBody = nullptr;
};
