#pragma once
// The information bubble that a building panel opens above a node: a frame
// with a title and a text, standing on the node's top centre on screen. The
// next touch anywhere closes it (at the next action step) and still reaches
// what lies below. A child of the running scene with tag and z-order 1026.
// Main thread only.

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}
}  // namespace engine

class PopupLayer : public engine::Layer {
 public:
  // Built over `node` and added to the running scene; null when set-up
  // fails (no running scene, no node, no frame picture).
  static PopupLayer* createWithBtn(engine::Node* node);
  bool initWithBtn(engine::Node* node);

  void setTitle(const std::string& text);
  void setDesc(const std::string& text);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  engine::Sprite* getFrame() const { return m_pFrame; }

 protected:
  PopupLayer() = default;

 private:
  engine::Sprite* m_pFrame = nullptr;    // child of the layer
  engine::ui::Text* m_pTitle = nullptr;  // children of the frame
  engine::ui::Text* m_pDesc = nullptr;
};
