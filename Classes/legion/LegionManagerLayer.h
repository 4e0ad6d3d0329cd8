#pragma once
// The legion settings: the notice ("TextField_7", at most 115) and the
// three join conditions of the stored legion information, opened on its
// values (kept inside the item lists: a value outside opens, and is sent
// back, at the nearest end), "authority_btn" (the rank authority table,
// above this screen) and "create_btn" (69 with the legion, the notice and
// the conditions). The home base closes it on success. Main thread only.
#include "legion/LegionConditionsLayer.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class TextField;
}  // namespace ui
}  // namespace engine

class LegionManagerLayer : public LegionConditionsLayer {
 public:
  static LegionManagerLayer* createWithType(LEGION_TYPE type);

  void initUseData() override;
  void refreshUI() override {}
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  msg::manage_legion_send request() const;
  void sendMsg();

  engine::ui::TextField* getNotice() const { return m_pNotice; }

 protected:
  friend struct engine::Creator;
  LegionManagerLayer() = default;

 private:
  engine::ui::TextField* m_pNotice = nullptr;
};
