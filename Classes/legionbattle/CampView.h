#pragma once
// What the legion-battle camp and the all-player war's camp share: the
// full-screen map with its page view of targets, the close and report
// buttons, the phase label and the digit-picture time row, the sideways
// drag that turns a tap into a page turn, and the page of five numbered
// placeholders shown for an empty list. Both camps add themselves to the
// running scene at z-order 1023 and swallow every touch. Main thread only.
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/ui/Widget.h"

namespace engine {
class Layer;
class Node;
class Sprite;
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace engine
class PageViewLayer;

class CampView {
 public:
  using Handler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;
  static constexpr int kPerPage = 5;
  // Sideways drag, in screen points, beyond which a release picks nothing.
  static constexpr float kDragLimit = 15;
  // The most targets a camp draws (twenty pages): the list comes from the
  // server, and every target is a few dozen nodes.
  static constexpr int kMaxTargets = 100;
  // How many of `listed` targets `camp` draws; a longer list gets one line.
  static int drawnTargets(int listed, const char* camp);

  // How one camp differs in its frame.
  struct Look {
    engine::Size pageSize;  // the page view's size
    float labelX = 0;       // the phase label's and the time row's centre
    std::string stateText;  // the phase label's first text
  };
  // The pieces built, each owned by the camp's tree.
  struct Parts {
    engine::Sprite* background = nullptr;
    PageViewLayer* pageView = nullptr;
    engine::ui::Text* stateLabel = nullptr;
    engine::ui::Layout* timeLayout = nullptr;
  };

  // Background "zdle_pve_bg@<RESOLUTION>.png" over the visible size, the
  // page view, "close_btn" (top right) and "battle_report_btn" (text 707,
  // bottom left) calling `handler`, the phase label "state_lab" and the
  // time row "time_layout"; then the swallowing touches of `camp`.
  static Parts build(engine::Layer* camp, const Look& look, float scale, const Handler& handler);
  // A camp's button: one picture for its three states, zooming when pressed,
  // a title in size 36 when `title` is above 0.
  static engine::ui::Button* makeButton(const char* picture, const char* name, int title,
                                        float scale, const Handler& handler);
  // Shows "hh:mm:ss" as digit pictures ("tytb_vip_lv_<d>.png", the colon
  // "tytb_vip_lv_mh.png") in `row`; "00:00:00" leaves it empty.
  static void showTime(engine::ui::Layout* row, const char* time);
  // One page of the five placeholders `picture` at `slots` (five bottom-left
  // corners), each with its running number in `colour` at `numberAt`.
  static void addPlaceholders(PageViewLayer* pages, const char* picture,
                              const engine::Color3B& colour, const engine::Vec2& numberAt,
                              float scale, const engine::Vec2* slots);
  // The running number as digit pictures, tinted, named "number".
  static engine::Node* runningNumber(int number, const engine::Color3B& colour,
                                     const engine::Vec2& at, float scale);

  // A tap on a target that may be dragged: BEGAN and MOVED track the
  // sideways distance; track answers true only for the end of a touch.
  struct Drag {
    engine::Vec2 begin;
    bool moved = false;
    bool track(engine::Node* sender, engine::ui::Widget::TouchEventType type);
  };
};
