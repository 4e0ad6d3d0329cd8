#pragma once
// The confirmation and message dialog of every screen.
//
// A caller creates it (it adds itself to the running scene with tag and
// z-order 1026), sets title, text, captions, an optional diamond cost and up
// to two actions, and forgets it. Every touch beneath it is swallowed. A
// button acts when a touch ends inside it, then the dialog removes itself at
// the next action step. A diamond-priced OK first checks the player's
// diamonds and, when they are short, opens a second dialog that leads to
// the recharge page instead of running the action.
//
// The layout "ui/TipLayer_1.ExportJson" must hold "close_btn", "title_lab",
// "desc_lab", "ok_btn", "cancel_btn", "txt_lab" and "cost_lab" (and may hold
// "bg" and "icon_sp"); without one of them init fails with one log line.
// Several dialogs may share the tag; lookup by the tag finds the topmost.
// Main thread only.

#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/ResourceType.h"
#include "widgets/SheetSprites.h"

namespace engine {
namespace ui {
class Button;
class ImageView;
class Text;
}  // namespace ui
}  // namespace engine

class CTipsLayer : public engine::Layer {
 public:
  using Action = std::function<void()>;

  // Built, added to the running scene and reported to the scripts; null when
  // set-up fails (no running scene, no layout, a missing widget).
  static CTipsLayer* create();
  bool init() override;

  void setTitle(const std::string& text);
  void setDesc(const std::string& text);
  // The caption over the OK button (shown, with the cancel title's size).
  void setBtnName(const std::string& text);
  void setCancelBtnName(const std::string& text);
  // The OK action; brings the cancel button (two-button mode).
  void setCallFunc(const Action& action);
  void setCancelFunc(const Action& action);
  void setTwoBtnType();
  // The price over the OK button; a RES_DIAMOND cost is checked at OK.
  void setCost(int amount, int type);
  void setResType(int type) { m_nCostType = type; }
  std::string getResPicName() const;
  void setOKBtnDisable();
  void setCancelBtnDisable();
  void setCloseBtnDisable();
  void setColorLayerVisible(bool visible);
  // The guide hook: the layout root's child with tag a, or its child b.
  engine::Node* getUINode(int a, int b);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  int getCostType() const { return m_nCostType; }
  int getCost() const { return m_nCost; }

 protected:
  CTipsLayer() = default;
  ~CTipsLayer() override;

 private:
  void onButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void close();

  engine::ui::Widget* m_pRoot = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1, m_fScaleY = 1, m_fScale = 1;
  int m_nCostType = 0;
  int m_nCost = -1;
  // Widgets of the layout tree (owned by it).
  engine::ui::ImageView* m_pBg = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::Text* m_pDesc = nullptr;
  engine::ui::Text* m_pTxtLab = nullptr;
  engine::ui::Text* m_pCostLab = nullptr;
  engine::ui::ImageView* m_pIconSp = nullptr;
  engine::ui::Button* m_pOkBtn = nullptr;
  engine::ui::Button* m_pCancelBtn = nullptr;
  engine::ui::Button* m_pCloseBtn = nullptr;
  Action m_okFunc;
  Action m_cancelFunc;
  bool m_bReported = false;  // callLayerOpen was raised
  SheetUses m_sheets;        // given back when the question goes
  // Set by the first button that closes: a second tap in the same frame (before
  // the removal) must not run an action, or pay, twice.
  bool m_bClosing = false;
};
