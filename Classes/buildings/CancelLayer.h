#pragma once
// A confirmation dialog with a cancel and a commit button over
// "ui/TipLayer_1.ExportJson"; its description may name a building (text 149).
// init() adds it to the running scene at z-order 1045. The close and cancel
// buttons remove it; the commit button runs the callback, when one is set,
// and removes it. Nothing opens it yet. Main thread only.
#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class ImageView;
class Text;
}  // namespace ui
}  // namespace engine

class CancelLayer : public engine::Layer {
 public:
  CancelLayer() = default;
  bool init() override;
  void setCallBackFunc(const std::function<void()>& callback) { m_callback = callback; }
  void setTitle(const std::string& text);
  void setDesclabel(const std::string& text);
  void setBuildName(const std::string& name);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

 private:
  engine::ui::Widget* m_pRoot = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  float m_fScale = 1;
  std::function<void()> m_callback;
  engine::ui::Text* m_pDesc = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::ImageView* m_pBg = nullptr;
  bool m_bClosing = false;
};
