#pragma once
// The three join conditions of a legion as the founding and the settings
// screens step them: the join mode (texts 438 to 440), the lowest player
// level (1 to 100, "%d" with text 769) and the lowest military rank (texts
// 651 to 667), each a label ("condition1_lab" to "condition3_lab") between
// a left and a right arrow ("left1_btn", "right1_btn", ...).
//
// A tap on an arrow moves one item; holding it moves one item every 0.16 s
// from 0.8 s after the touch-down until the touch ends or the list's end is
// reached (the lists do not wrap); a touch cancelled before 0.8 s moves
// nothing, one cancelled during the repeat stops it. Arming the hold again
// replaces the pending one. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "legion/LegionBaseLayer.h"

namespace engine {
namespace ui {
class Text;
}  // namespace ui
}  // namespace engine

class LegionConditionsLayer : public LegionBaseLayer {
 public:
  struct MyStructData {
    int step = 1;     // -1 or +1: the arrow pressed last
    int current = 0;  // the item shown
    int count = 0;
    std::vector<std::string> items;
  };
  enum CONDITION { COND_MODE = 0, COND_LEVEL = 1, COND_RANK = 2 };
  static constexpr int kCounts[3] = {3, 100, 17};

  // The items of a condition: texts firstText + i, or, for firstText -1,
  // "%d" of i + 1 followed by text 769.
  static std::unique_ptr<MyStructData> getButtonData(int step, int current, int count, int firstText);

  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void updataOnce(float dt);
  void updataData(float dt);
  void refreshCurData();

  // The value a condition sends: the join mode's index, the level's and the
  // rank's index + 1.
  int conditionValue(int condition) const;
  int currentIndex(int condition) const;
  // The three values into a founding or settings request.
  template <class Request>
  void putConditions(Request& request) const {
    request.set_apply_cond(conditionValue(COND_MODE));
    request.set_apply_lv(conditionValue(COND_LEVEL));
    request.set_apply_rank(conditionValue(COND_RANK));
  }
  engine::ui::Text* getConditionLabel(int condition) const { return m_pLabels[condition]; }

 protected:
  // Wires the arrows and labels; `indexes` (kept inside each list) open the
  // three conditions, and `shown` of them get their item text at once.
  // False (one line) when a label is missing.
  bool wireConditions(const char* screen, const int indexes[3], const bool shown[3]);

  engine::ui::Text* m_pLabels[3] = {nullptr, nullptr, nullptr};
  engine::ui::Text* m_pSteppedLabel = nullptr;
  bool m_bPressed = false;

 private:
  MyStructData* dataOf(engine::ui::Text* label) const;
  std::unique_ptr<MyStructData> m_data[3];
};
