#pragma once
// Founding a legion: its name (at most 7 characters, and narrower than 15
// where a one-byte character counts 1 and a wider one 2), its description
// ("TextField_7", at most 76), the three join conditions (join mode 1,
// level 1, rank 1 at opening; the level and rank labels keep the layout's
// text until their first step) and "create_btn": 72 at once with 40000
// gold or more, else a dialog offering the missing gold for diamonds (or
// saying there are too few). The home base closes the screen on success.
// Main thread only.
#include <functional>

#include "legion/LegionConditionsLayer.h"
#include "messages/msg.pb.h"

class CInputText;

namespace engine {
namespace ui {
class TextField;
}  // namespace ui
}  // namespace engine

class LegionBuildLayer : public LegionConditionsLayer {
 public:
  static constexpr int kFoundingGold = 40000;
  static constexpr int kWidestName = 15;

  static LegionBuildLayer* createWithType(LEGION_TYPE type);

  void initUseData() override;
  void refreshUI() override {}
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The founding request of what is entered now.
  msg::create_legion_send request() const;
  void sendMsg();
  // The founding's price: `found` runs at once with 40000 gold or more;
  // otherwise a dialog offers the missing gold for diamonds with `found` as
  // its OK, or says there are too few diamonds.
  static void payToFound(const std::function<void()>& found);
  // The name's width: bytes less half the bytes beyond one a character.
  static int nameWidth(const std::string& name);

  CInputText* getInput() const { return m_pInput; }

 protected:
  friend struct engine::Creator;
  LegionBuildLayer() = default;

 private:
  CInputText* m_pInput = nullptr;
  engine::ui::TextField* m_pDesc = nullptr;
};
