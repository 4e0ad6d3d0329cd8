/*
 * Steps three item lists by arrow buttons, with one shared press state for all of them.
 * wireConditions must run first: it finds the labels, builds each list and gives each arrow its
 * direction. A touch-down then records the label and direction and arms the hold timer; the
 * release makes a single step, unless the timer has already turned the press into a repeat. Taps
 * and repeats both end in refreshCurData, and the request getters read the index it leaves behind.
 */
#include "legion/LegionConditionsLayer.h"

#include <algorithm>

#include "data/CMsgTxt.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {
const char* const kHoldKey = "LegionConditionsLayer::updataOnce";
const char* const kRepeatKey = "LegionConditionsLayer::updataData";
// The first text id of each list; -1 marks the level list, whose items are built from numbers.
const int kFirstTexts[3] = {438, -1, 651};
}  // namespace

constexpr int LegionConditionsLayer::kCounts[3];

std::unique_ptr<LegionConditionsLayer::MyStructData> LegionConditionsLayer::getButtonData(
    int step, int current, int count, int firstText) {
  auto data = std::make_unique<MyStructData>();
  data->step = step;
  data->current = current;
  data->count = count;
  for (int i = 0; i < count; ++i) {
    if (firstText == -1) {
      data->items.push_back(std::to_string(i + 1) + CMsgTxt::getMsgTxt(769));
    } else {
      data->items.push_back(CMsgTxt::getMsgTxt(firstText + i));
    }
  }
  return data;
}

// A missing label fails the whole screen, since it is what a step writes to; a missing arrow is
// only logged and the loop goes on.
bool LegionConditionsLayer::wireConditions(const char* screen, const int indexes[3], const bool shown[3]) {
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
    selectItemEvent(sender, t);
  };
  for (int c = 0; c < 3; ++c) {
    const std::string n = std::to_string(c + 1);
    const std::string labelName = "condition" + n + "_lab";
    m_pLabels[c] = dynamic_cast<engine::ui::Text*>(seek(labelName));
    if (m_pLabels[c] == nullptr) {
      refuseInit(screen, labelName.c_str());
      return false;
    }
    for (int side = 0; side < 2; ++side) {
      const std::string arrow = (side == 0 ? "left" : "right") + n + "_btn";
      engine::ui::Widget* button = seek(arrow);
      if (button == nullptr) {
        engine::log("%s: no %s", screen, arrow.c_str());
        continue;
      }
      if (auto* b = dynamic_cast<engine::ui::Button*>(button)) b->setPressedActionEnabled(true);
      button->addTouchEventListener(handler);
      setUserInt(button, side == 0 ? -1 : 1);
    }
    // An index from outside, such as a stored setting, is pulled into the list: level index 250
    // becomes 99, the last item. The lookup in items below relies on this.
    const int index = std::clamp(indexes[c], 0, kCounts[c] - 1);
    m_data[c] = getButtonData(1, index, kCounts[c], kFirstTexts[c]);
    // The label only borrows this pointer; m_data owns the structure.
    m_pLabels[c]->setUserData(m_data[c].get());
    if (shown[c]) m_pLabels[c]->setString(m_data[c]->items[index]);
  }
  return true;
}

// The null test matters because labels not yet wired are null too and would otherwise match.
LegionConditionsLayer::MyStructData* LegionConditionsLayer::dataOf(engine::ui::Text* label) const {
  for (int c = 0; c < 3; ++c)
    if (label != nullptr && label == m_pLabels[c]) return m_data[c].get();
  return nullptr;
}

int LegionConditionsLayer::currentIndex(int condition) const {
  return m_data[condition] != nullptr ? m_data[condition]->current : 0;
}

// The mode is sent as its index, the other two from 1: level index 29 goes out as 30.
int LegionConditionsLayer::conditionValue(int condition) const {
  return condition == COND_MODE ? currentIndex(condition) : currentIndex(condition) + 1;
}

void LegionConditionsLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* arrow = dynamic_cast<engine::Node*>(sender);
  if (arrow == nullptr) return;
  switch (type) {
    case engine::ui::Widget::TouchEventType::BEGAN: {
      // The arrow's condition is the digit of its name ("left2_btn").
      const std::string& name = arrow->getName();
      const size_t digit = name.find_first_of("123");
      if (digit == std::string::npos) return;
      m_bPressed = true;
      scheduleOnce([this](float dt) { updataOnce(dt); }, 0.8f, kHoldKey);
      // "right3_btn" gives '3' - '1' = 2, the rank label. The search for 1, 2 or 3 above keeps
      // this index within the array.
      m_pSteppedLabel = m_pLabels[name[digit] - '1'];
      if (MyStructData* data = dataOf(m_pSteppedLabel)) data->step = userInt(arrow);
      break;
    }
    case engine::ui::Widget::TouchEventType::ENDED:
      // m_bPressed is still set only if the hold has not fired, so a release after a repeat adds
      // no extra step. A hold timer left pending by a quick tap finds the flag cleared and does
      // nothing.
      if (m_bPressed) refreshCurData();
      m_bPressed = false;
      unschedule(kRepeatKey);
      break;
    case engine::ui::Widget::TouchEventType::CANCELED:
      m_bPressed = false;
      unschedule(kRepeatKey);
      break;
    default:
      break;
  }
}

void LegionConditionsLayer::updataOnce(float) {
  if (!m_bPressed) return;
  // Clearing the flag hands the press over to the repeat, which from here on is stopped by its
  // key.
  m_bPressed = false;
  schedule([this](float dt) { updataData(dt); }, 0.16f, kRepeatKey);
}

void LegionConditionsLayer::updataData(float) { refreshCurData(); }

void LegionConditionsLayer::refreshCurData() {
  MyStructData* data = dataOf(m_pSteppedLabel);
  if (data == nullptr) return;
  const int next = data->current + data->step;
  // At the last level, index 99, a step of +1 gives 100, which equals the count: the index stays
  // and the repeat ends.
  if (next < 0 || next >= data->count) {
    unschedule(kRepeatKey);
    return;
  }
  data->current = next;
  m_pSteppedLabel->setString(data->items[next]);
}
