#pragma once
// The small action menu beside a touched ranking row: a stretchable panel
// whose entries (text buttons made by the row's list) stand one under the
// other with a separator. It is a child of the running scene at z-order 1025
// named "JJCPanelItem", swallows every touch and closes on a touch that ends
// outside its panel. Main thread only.
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class Layout;
class Widget;
}  // namespace ui
}  // namespace engine

class JJCPanelItem : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCPanelItem";

  // The menu beside `node` (three quarters across it, half-way up), on the
  // running scene; null without one.
  static JJCPanelItem* CreateWithBtn(engine::Node* node);
  static JJCPanelItem* getJJCPanelItem();

  ~JJCPanelItem() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  virtual bool initWithBtn(engine::Node* node);

  // Places the entries top down and sizes the panel to them; an empty list
  // changes nothing.
  void initListWithBtnArray(const std::vector<engine::ui::Widget*>& entries);

  engine::ui::Layout* getPanel() const { return m_pPanel; }

 protected:
  friend struct engine::Creator;
  JJCPanelItem() = default;

 private:
  engine::ui::Layout* m_pPanel = nullptr;
  bool m_bClosing = false;
};
