/*
 * Builds a horizontally scrolling list of picture buttons, one for each table row of type 1, when
 * init() runs. The rows are split into an upper and a lower line around the middle of the view,
 * and every button reports its touches to selectEvent.
 */
#include "buildings/CDefenseLayer.h"

#include <algorithm>
#include <vector>

#include "data/CBuildingData.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "widgets/ShareFunction.h"

namespace {
constexpr float kGap = 25;
}

// The sound is tied to destruction, so it plays however the layer goes away, even if init()
// failed.
CDefenseLayer::~CDefenseLayer() { ShareFunction::SoundPlay(110, false); }

bool CDefenseLayer::init() {
  engine::log("before CResourceLayer::init");
  if (!engine::Layer::init()) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // The smaller ratio keeps the pictures in proportion: a 1024 by 1152 view gives min(0.5, 0.75) =
  // 0.5.
  const float scale = std::min(visible.width / 2048, visible.height / 1536);
  CBuildingData* table = CBuildingData::getBuildingData();
  // Without a table the list is empty and the layer still opens, with no buttons.
  const std::vector<MapRow> kinds = table != nullptr ? table->getArrayByType(1) : std::vector<MapRow>();
  const int n = static_cast<int>(kinds.size());

  auto* view = engine::ui::ScrollView::create();
  view->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  view->setBounceEnabled(true);
  view->setContentSize(engine::Size(visible.width, visible.height * 3 / 4));
  view->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  view->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  view->setName("scrollview");
  addChild(view);

  // Rounds up, so 5 kinds give 3 above and 2 below.
  const int rowLength = (n + 1) / 2;
  const float height = view->getContentSize().height;
  float w = 0;
  for (int i = 0; i < n; ++i) {
    const int id = CBuildingData::getID(kinds[i]);
    const std::string picture = ShareFunction::formatInt("shop_%d.png", id);
    auto* button = engine::ui::Button::create(picture, picture, picture,
                                              engine::ui::Widget::TextureResType::PLIST);
    // A skipped picture leaves a gap in its row, because the column comes from i and not from the
    // buttons made.
    if (button == nullptr) continue;
    button->setTag(id);
    button->setScale(scale);
    button->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
    view->addChild(button);
    w = button->getContentSize().width * scale;
    const float h = button->getContentSize().height * scale;
    const bool upper = i < rowLength;
    const int column = upper ? i : i - rowLength;
    // Buttons are placed by their centres: with w = 100 the columns stand at 75, 200 and 325.
    const float x = kGap + w / 2 + (w + kGap) * column;
    const float y = upper ? height / 2 + h / 2 + 12 : height / 2 - h / 2 - 12;
    button->setPosition(engine::Vec2(x, y));
  }
  view->setInnerContainerSize(
      engine::Size(w * rowLength + kGap * std::max(rowLength - 1, 0), visible.height * 3 / 4));
  engine::log("after CResourceLayer::init");
  return true;
}

void CDefenseLayer::selectEvent(engine::Ref*, engine::ui::Widget::TouchEventType) {}

void CDefenseLayer::callbackItem(engine::Ref*) {}
