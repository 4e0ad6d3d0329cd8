#pragma once
// The celebration shown over everything when the player or a general gains a
// level, or a general gains a star: an animation in the middle of the screen
// and a column of text rows on banners below it, placed by the "levelup"
// items of the UI table. The first touch anywhere is swallowed and closes it
// (at the next action step). A child of the running scene at z-order 1044;
// opening plays sound 107. Main thread only.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}
namespace msg {
class general_info;
}

class LevelUpLayer : public engine::Layer {
 public:
  // (old player level, new player level, 0) from the home base; (old general
  // level, new general level, free points) from the general panel. Null
  // without a running scene.
  static LevelUpLayer* createLevelUpLayer(int oldLevel, int newLevel, int extra);
  static LevelUpLayer* createStarUpLayer(const msg::general_info& oldGeneral,
                                         const msg::general_info& newGeneral);

  bool initWithLV(int oldLevel, int newLevel, int extra);
  bool initWithStar(const msg::general_info& oldGeneral, const msg::general_info& newGeneral);

  // One row: the banner `picture` at `position` with `anchor`, scaled, and
  // the text centred on it.
  engine::Sprite* createLabel(const std::string& picture, const std::string& text, float fontSize,
                              const engine::Color3B& colour, const engine::Vec2& anchor,
                              const engine::Vec2& position);
  // The animation stays to the end.
  bool callbackAniEnd(int animationId, const std::string& movementName);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  LevelUpLayer() = default;

 private:
  // Layout shared by both pop-ups: the animation and the row placement.
  bool setUp(int animationId);
  void addRow(bool gold, const std::string& text, float fontSize = 36);
  bool show();

  float m_fScale = 1;
  engine::Vec2 m_textAnchor;
  engine::Vec2 m_nextRow;  // position of the next row
  engine::Vec2 m_rowStep;
};
