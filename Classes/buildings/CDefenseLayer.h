#pragma once
// A scrolling two-row list of the pictures of the building kinds of type 1
// ("shop_<id>.png"), the upper row holding the larger half. Nothing opens it
// yet: a caller constructs it, runs init() and adds it to a parent. Its
// buttons act on nothing. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

class CDefenseLayer : public engine::Layer {
 public:
  CDefenseLayer() = default;
  ~CDefenseLayer() override;
  bool init() override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void callbackItem(engine::Ref* sender);
};
