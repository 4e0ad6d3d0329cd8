#pragma once
// The support pop-up: the player sends troops of his stock, one per press
// (150), to guard a base of his legion in the battle's second phase. Up to
// ten kinds of IPublicData::m_produce_info.troops, in its order, show with
// their counts; kinds that no longer fit the base's free space are greyed
// but still send (the server decides); only the answer to a press of its
// own lowers the stock (another, a stray or a second copy, gets one line).
// The base's new garrison (push 155) updates the space taken.
//
// Added to the running scene by init at z-order 1025 as "LBSupportLayer";
// swallows every touch and closes on "close_btn" or on a touch that ends
// outside its panel. Main thread only.
#include <vector>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace engine

class LBSupportLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "LBSupportLayer";
  static constexpr int kSlots = 10;

  static LBSupportLayer* create();
  bool init() override;
  void initData(int targetUid, int spaceTaken, int maximum);
  void updateBtnState();
  // Slot n's bottom-left corner in the panel: two rows of five.
  static engine::Vec2 getPos(int n);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::ui::Text* getSpaceLabel() const { return m_pSpaceLabel; }
  int getSpaceTaken() const { return m_nSpaceTaken; }
  const std::vector<engine::ui::Button*>& getTroopButtons() const { return m_vecButtons; }

 protected:
  friend struct engine::Creator;
  LBSupportLayer() = default;

 private:
  void showSpace();
  void close();

  engine::ui::Layout* m_pPanel = nullptr;
  engine::ui::Text* m_pSpaceLabel = nullptr;
  int m_nTargetUid = 0;
  int m_nSpaceTaken = 0;
  int m_nMaximum = 0;
  std::vector<engine::ui::Button*> m_vecButtons;  // owned by the tree
  baserequests::Awaited m_awaited{kName};  // the units sent
};
