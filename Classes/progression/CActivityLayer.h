#pragma once
// The activities screen: a modal pop-up over the home base, opened by the
// home base when the activity list it was asked for by "activity_btn"
// arrives (IPublicData::m_activityInfosReply). It receives no server
// message itself: a claimed reward reaches it through the home base
// (addItemGrayByActivityId, updateActivityTip).
//
// So far the least of it: the shaded frame with its panel "panel" and close
// button "close_btn" (the screen removes itself). On the running scene at
// z-order 1025 under tag 1041 and the name "ActivityLayer"; takes every
// touch. The menu and the pages come with the activity lists. Main thread.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class CActivityLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "ActivityLayer";

  // Builds the screen and adds it to the running scene; null without a
  // running scene or when the set-up fails.
  static CActivityLayer* create();
  bool init() override;
  // The running scene's child with tag 1041, or null.
  static CActivityLayer* getActivityLayer();

  // The rewarded activity's row turns grey (its page is not built yet).
  virtual void addItemGrayByActivityId(int activityId) { (void)activityId; }
  // The red tip of an activity's menu entry (`isMenuId`: `id` names the
  // entry itself); the menu is not built yet.
  virtual void updateActivityTip(int id, bool isMenuId) {
    (void)id;
    (void)isMenuId;
  }

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Layout* getPanel() const { return m_pPanel; }

 protected:
  friend struct engine::Creator;
  CActivityLayer() = default;
  ~CActivityLayer() override;

 private:
  engine::ui::Layout* m_pPanel = nullptr;  // owned by the tree
  bool m_bClosed = false;
};
