#pragma once
// The one rules pop-up of the game: a dimmed full-screen layer with a centred
// panel ("ui/JJCRuleLayer_1.ExportJson") holding a title ("Label_2") and a
// scrolling list of rule texts taken from the message table, optionally
// followed by rows the caller builds. The arena, world-boss, legion-battle
// and all-player war screens open it from their rule buttons.
//
// Fill it in this order: setTitle (optional), setRuleMsg, then custom rows,
// so text rows stand above custom rows. It sends and hears nothing; it closes
// on "close_btn" or on a touch that ends outside the panel, and swallows every
// touch while open. Plays sound 110 when it goes. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/PopupPanel.h"

namespace engine {
namespace ui {
class ListView;
class Text;
}  // namespace ui
}  // namespace engine

class JJCRuleLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCRuleLayer";

  // The pop-up, already on the running scene at z-order 1023 under its name
  // (no tag); null without a running scene or without its layout file.
  static JJCRuleLayer* create();
  // The running scene's child named "JJCRuleLayer", or null.
  static JJCRuleLayer* getJJCRuleLayer();

  ~JJCRuleLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // One text row for each message number first .. first + count - 1, rising;
  // `count` is a count (0 or less appends nothing). Appends on every call.
  void setRuleMsg(int first, int count);
  // Replaces the title's text; without it the layout's own stays.
  void setTitle(const std::string& title);
  // Appends a row the caller built and sized, after every row so far.
  void pushBackCustomMsgItem(engine::ui::Widget* item);
  // Inserts a row the caller built at `index` of the list.
  void insertCustomMsgItem(engine::ui::Widget* item, int index);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // Lines of a text of one-line width `width` wrapped at `wrapWidth`: the
  // width over the wrap, rounded up (at least 1 for a text that has width).
  static int lineCount(float width, float wrapWidth);

  engine::ui::Widget* getPanel() const { return m_pPanel; }
  engine::ui::ListView* getRuleList() const { return m_pRuleList; }

 protected:
  friend struct engine::Creator;
  JJCRuleLayer() = default;

 private:
  void close();

  engine::ui::Widget* m_pPanel = nullptr;        // the layout's root, owned by the tree
  engine::ui::ListView* m_pRuleList = nullptr;   // a child of the panel
  PopupPanel m_fit;  // the visible size and the panel's scales
  engine::ui::Text* m_pTitle = nullptr;          // "Label_2", may be missing
  bool m_bClosing = false;
};
