#pragma once
// The arena ranking list, drawn from IPublicData::m_arena_rank_info (the
// kept reply 86) in the order received, from "ui/JJCRankLayer_1.ExportJson".
// The global receiver creates it after each successful reply 86. Touching a
// row highlights it and, for any player but the player himself, opens the
// action menu (JJCPanelItem) with the legion invitation. It swallows every
// touch; "close_btn" or a touch ending outside the panel closes it.
// Main thread only.

#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/PopupPanel.h"
#include "messages/msg.pb.h"

namespace engine {
class Scale9Sprite;
namespace ui {
class Layout;
class ListView;
class Text;
}  // namespace ui
}  // namespace engine

class JJCRankLayer : public engine::Layer {
 public:
  static constexpr int kZOrder = 1019;
  static constexpr const char* kName = "JJCRankLayer";

  // Creates the list and adds it to the running scene at z-order 1019; null
  // when there is no running scene or no layout.
  static JJCRankLayer* create();
  // The running scene's child named "JJCRankLayer", or null.
  static JJCRankLayer* getJJCRankLayer();

  ~JJCRankLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // One row of the list.
  engine::ui::Layout* initMode(const msg::get_arena_rank_reply_arena_rank& rank);
  // Moves the highlight to `row` (nothing when it is already there).
  void setCurSelect(engine::ui::Widget* row);
  // A menu entry: a touchable text whose touches come here.
  engine::ui::Text* getTextBtn(const std::string& name, const std::string& text);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  engine::ui::Widget* getPanel() const { return m_pPanel; }
  engine::ui::ListView* getRankList() const { return m_pRankList; }
  engine::ui::Widget* getCurSelect() const { return m_pCurSelect; }
  // The uid a row or menu entry carries (0 for anything else).
  static int uidOf(const engine::Node* node);

 protected:
  friend struct engine::Creator;
  JJCRankLayer() = default;

 private:
  void setRowBackground(engine::ui::Widget* row, const char* frame);

  engine::ui::Widget* m_pPanel = nullptr;
  engine::ui::ListView* m_pRankList = nullptr;  // "ListView_9"
  PopupPanel m_fit;  // the visible size and the panel's scales
  engine::ui::Widget* m_pCurSelect = nullptr;   // a row of the list, owned by it
  bool m_bClosing = false;
};
