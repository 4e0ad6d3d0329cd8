#pragma once
// The older troop support pop-up over a legion mate's support request
// (ui/supportLayer_1.ExportJson): the progress and the requester's name
// above the player's stored army, five troops to a row of 150 (the panel
// is 100 higher than its rows). Not a receiver: a touch on a troop sends
// one unit (73) when its population still fits the request (else prompt
// 157), and applies it to the player model at once: the unit leaves the
// stored army (the last one takes its entry away), its population leaves
// the player's count and joins the progress; the grid is rebuilt. A
// refusal reaches only the home base, which reads the army again.
//
// Counts and levels show whole. init does not add the pop-up to a scene
// (its user places it); a touch that ends outside its panel removes it.
// Main thread only.
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class ListView;
class Text;
}  // namespace ui
}  // namespace engine
class CNodeButton;

class SupportLayer : public engine::Layer {
 public:
  SupportLayer() = default;
  ~SupportLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void setMsgInfo(const msg::msg_info& request);
  void setPos(const engine::Vec2& position);
  void updateList();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  engine::ui::Widget* initMode(int row);
  CNodeButton* createItem(const msg::troop_info& troop);

  int getCurrent() const { return m_nCurNum; }
  int getMaximum() const { return m_nMaxNum; }
  engine::ui::Widget* getPanel() const { return m_pPanel; }
  engine::ui::ListView* getListView() const { return m_pListView; }
  engine::ui::Text* getLeftLabel() const { return m_pLeftLabel; }
  engine::ui::Text* getRightLabel() const { return m_pRightLabel; }

 private:
  void buildGrid();

  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  engine::ui::Widget* m_pPanel = nullptr;
  engine::ui::Text* m_pLeftLabel = nullptr;
  engine::ui::Text* m_pRightLabel = nullptr;
  engine::ui::ListView* m_pListView = nullptr;
  int m_nCurNum = 10;
  int m_nMaxNum = 50;
  msg::msg_info m_msgInfo;
};
