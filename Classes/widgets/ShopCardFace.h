#pragma once
// The card face both shops give an offer (the building shop's kinds, the
// diamond shop's items): a layout of scaled 558 x 790 holding the
// background "jzsd_wp_bg.png" at its centre, the top plate
// "jzsd_wp_bg_tb.png" at scaled (11, 414), the picture named "picture"
// (anchor (0, 0) at scaled (-74, 222); none for an empty frame name), the
// label "name" (font scaled 36) at scaled 385 and the description "desc"
// (font scaled 34, a scaled 381 x 150 area wrapped also inside words, left
// and top) at scaled 255, both centred. The caller adds the rest (price,
// state, touches). Main thread.

#include <string>

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

engine::ui::Layout* createShopCard(const std::string& picture, const std::string& name,
                                   const std::string& desc);
