#pragma once
// The small menu beside another player's chat or rank line: the player's
// profile ("user_info"), a visit of the player's base ("visit_qaeda") and, in
// mode 1, the player's legion information ("legion_info", 79) and an
// invitation into the own legion ("invite_join"). Any ended touch on an
// entry closes it, as does a touch ending outside its background; it does
// not swallow touches, so the line below still sees them.
//
// Places come from the UI table's layer "chat" ("chat_pop_menu_bg_sp",
// "chat_pop_top_num"); either missing refuses the menu. In the running scene
// from init, z-order 1045, name "CChatPopMenuLayer". Main thread only.
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Layout;
}  // namespace ui
}  // namespace engine

class CChatPopMenuLayer : public engine::Layer {
 public:
  // Mode 1: with the legion entries; 2: without. Null when the menu cannot
  // initialise (nothing is then shown). Callers add it nowhere.
  static CChatPopMenuLayer* createWithMsgId(int mode, int uid, int legionId, engine::Vec2 position);
  void initData(int mode, int uid, int legionId, engine::Vec2 position);
  bool init() override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  int getMode() const { return m_nMode; }
  int getUid() const { return m_nUid; }
  int getLegionId() const { return m_nLegionId; }
  // Where the caller asked for the menu, in scene coordinates.
  const engine::Vec2& getRequestedPosition() const { return m_position; }
  engine::ui::Layout* getBackground() const { return m_pBg; }

 protected:
  friend struct engine::Creator;
  CChatPopMenuLayer() = default;

 private:
  void closeSelf();

  int m_nMode = 1;
  int m_nUid = 0;
  int m_nLegionId = 0;
  engine::Vec2 m_position;
  engine::ui::Layout* m_pBg = nullptr;
};
