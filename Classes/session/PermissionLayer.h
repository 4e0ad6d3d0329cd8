#pragma once
// The first-run prompt in which the player accepts the user agreement and the
// privacy policy before the platform login: an artwork page from the layout
// file "NewUi1_1.ExportJson" over a dimmed screen, with invisible touch areas
// over its artwork (named buttons "userBtn", "secretBtn", "acceptBtn",
// "refuseBtn").
//
// Accepting stores "showPermission" = true in the settings store, then runs
// the creator's callback and removes the prompt; refusing ends the
// application and stores nothing. The links open texts 1050 and 1051 of the
// text table in the device's browser.
//
// Added to the running scene by its creation under tag 1026 with z-order
// 1026 (the login screen raises it to 1046). Main thread only.

#include <functional>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class PermissionLayer : public engine::Layer {
 public:
  ~PermissionLayer() override;
  static PermissionLayer* create();
  bool init() override;

  void setCallFunc(const std::function<void()>& callFunc) { m_callFunc = callFunc; }
  // Handler of the four buttons; acts when a touch ends.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

 protected:
  PermissionLayer() = default;

 private:
  engine::ui::Widget* m_pRoot = nullptr;  // the page, owned by the tree
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  float m_fScale = 1;
  std::function<void()> m_callFunc;
  bool m_bClosing = false;
};
