#pragma once
// The panel of the headquarters (10000), tag 1032: its information page
// shows hit points and the gold and steel stored against the limits; its
// upgrade page compares them with the next level and lists the kinds of
// which the next level allows more (ids below 50000), each with "X<extra>";
// touching such an icon shows the kind's name and description. The upgrade
// page's opening and the panel's closing are reported to the scripts.
// Main thread only.
#include "buildings/BaseInfoLayer.h"

class CommandCenterLayer : public BaseInfoLayer {
 public:
  static CommandCenterLayer* createWithType(int entityId, int view);

  void createMSGLayer() override;
  void createLevelUpLayer() override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The guide hook: the layout root's child tagged a, or its child tagged b.
  engine::Node* getUINode(int a, int b);

 protected:
  friend struct engine::Creator;
  CommandCenterLayer() = default;
  ~CommandCenterLayer() override;
};
