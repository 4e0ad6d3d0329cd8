#pragma once
// What a sweep brought: over a dimmed screen, the stamina left and one row
// per single sweep, added one every 0.2 s, each with the experience and the
// points won. The summary form shows one resource record instead (no
// screen opens it). It sends and receives nothing.
//
// Both forms add themselves to the running scene (local z-order 1044, name
// "WipeSettlementLayer") from the layout "ui/wipeSettlementLayer_1.ExportJson"
// and close on their buttons ("ok_btn"; in the summary form also
// "button_commit" and "close_btn") or on a touch that ends outside the
// panel. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class WipeSettlementLayer : public engine::Layer {
 public:
  static constexpr float kRowWidth = 1595;
  static constexpr float kRowHeight = 134;

  static WipeSettlementLayer* createWithList(const msg::pve_mission_sweep_reply& reply);
  static WipeSettlementLayer* createWithInfo(const msg::resource_info& info);
  static WipeSettlementLayer* getWipeSettlementLayer();

  // The sheet's frames dropped, sound 110.
  ~WipeSettlementLayer() override;
  bool initWithList(const msg::pve_mission_sweep_reply& reply);
  bool initWithInfo(const msg::resource_info& info);

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The 0.2 s tick: the next row, while there is one.
  void updateAction(float dt);
  // Row i (0-based), the row of result i.
  engine::ui::Layout* initMode(int i);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Widget* getRoot() const { return m_pRoot; }
  engine::ui::ListView* getList() const { return m_pList; }
  int getRowsShown() const { return m_nShown; }

 protected:
  friend struct engine::Creator;
  WipeSettlementLayer() = default;

 private:
  bool loadRoot(bool listForm);
  void addToScene();
  void closeSelf();

  engine::ui::Widget* m_pRoot = nullptr;
  engine::ui::ListView* m_pList = nullptr;
  int m_nShown = 0;
  msg::pve_mission_sweep_reply m_reply;
  bool m_bReported = false;
};
