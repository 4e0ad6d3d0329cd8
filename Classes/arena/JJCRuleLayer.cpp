/*
 * Builds a rules pop-up whose list is filled after creation. init dims the screen, loads the
 * panel, adds an empty vertical list to it and joins the running scene; the caller then sets the
 * title and appends text rows from the message table or rows of its own. Each text row is measured
 * and given a fixed height before it enters the list. The close button and a touch ending outside
 * the panel both lead to close, which acts once.
 */
#include "arena/JJCRuleLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PopupPanel.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetSeek.h"

using engine::Vec2;

namespace {
const char* const kLayout = "ui/JJCRuleLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
// 64 units narrower than the list's 1334, so a wrapped row fits inside the list's clipped area.
constexpr float kWrapWidth = 1270;
constexpr float kFontSize = 36;
}  // namespace

JJCRuleLayer* JJCRuleLayer::create() { return engine::createNode<JJCRuleLayer>(); }

JJCRuleLayer* JJCRuleLayer::getJJCRuleLayer() {
  return ScreenOpener::findInRunningScene<JJCRuleLayer>(kName);
}

JJCRuleLayer::~JJCRuleLayer() { ShareFunction::SoundPlay(110, false); }

bool JJCRuleLayer::init() {
  if (!engine::Layer::init()) return false;
  if (engine::Director::getInstance()->getRunningScene() == nullptr) {
    engine::log("JJCRuleLayer: no running scene");
    return false;
  }
  // At z-order -1 the dimming is drawn behind the layer's other children.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  if (!m_fit.load(this, kLayout, kName)) return false;
  m_pPanel = m_fit.panel;
  const float s = uiScale();

  m_pRuleList = engine::ui::ListView::create();
  m_pRuleList->setClippingEnabled(true);
  m_pRuleList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pRuleList->setGravity(engine::ui::ListView::Gravity::LEFT);
  m_pRuleList->setBounceEnabled(false);
  m_pRuleList->setItemsMargin(10 * s);
  m_pRuleList->setContentSize(engine::Size(1334 * s, 600 * s));
  m_pRuleList->setAnchorPoint(Vec2::ZERO);
  m_pRuleList->setPosition(Vec2(80 * s, 50 * s));
  m_pRuleList->setName("rule_list");
  m_pPanel->addChild(m_pRuleList);

  // Above the list: in the high classes the panel grows and the list can
  // reach under the button.
  if (engine::ui::Button* close = seekButton(m_pPanel, "close_btn", kName, this))
    close->setLocalZOrder(1);
  m_pTitle = seekWidget<engine::ui::Text>(m_pPanel, "Label_2", kName);

  LayerTouch touches;
  touches.attach(this, true);
  return ScreenOpener::addToRunningScene(this, LAYER_TAG_SCREEN_Z, -1, kName) != nullptr;
}

// The first test is written as a negation so that NaN, which fails every comparison, also gives 1.
// With a wrap of 1270, a width of 1270 gives 1 line, 1271 gives 2 and 2600 gives 3. The cap of
// 10000 is applied before the conversion to int, so a huge width cannot overflow it.
int JJCRuleLayer::lineCount(float width, float wrapWidth) {
  if (!(width > 0) || !(wrapWidth > 0) || !std::isfinite(width)) return 1;
  const double lines = std::ceil(static_cast<double>(width) / wrapWidth);
  return lines > 10000 ? 10000 : static_cast<int>(lines);
}

// Counts in long long so that first + count cannot overflow. With first at INT_MAX - 1 and a count
// of 5, the end is held at INT_MAX + 1 and two rows are made. A count of 0 or less puts the end at
// or before first, and the loop does not run.
void JJCRuleLayer::setRuleMsg(int first, int count) {
  if (m_pRuleList == nullptr) return;
  const float s = uiScale();
  const float wrap = kWrapWidth * s;
  // Numbers past the int range have no text: the rows stop there.
  const long long end = std::min<long long>(static_cast<long long>(first) + count,
                                            static_cast<long long>(INT_MAX) + 1);
  for (long long n = first; n < end; ++n) {
    const int id = static_cast<int>(n);
    engine::ui::Text* row = engine::ui::Text::create("", kFont, kFontSize * s);
    row->setString(CMsgTxt::getMsgTxt(id));
    row->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
    row->setTextVerticalAlignment(engine::TextVAlignment::TOP);
    row->setTextColor(engine::Color4B(255, 255, 255, 255));
    // Measured on one line first: the row is exactly as high as its wrapped
    // lines.
    const engine::Size line = row->getContentSize();
    // A text 3000 wide and 40 high on one line, at a UI scale of 1, needs 3 lines and gets a row
    // of 1270 by 120.
    const engine::Size size(wrap, lineCount(line.width, wrap) * line.height);
    // Turned off before the size is set, so that the row keeps the computed box instead of
    // following its text.
    row->ignoreContentAdaptWithSize(false);
    row->setContentSize(size);
    row->setTextAreaSize(size);
    row->setTag(id);
    m_pRuleList->pushBackCustomItem(row);
  }
}

void JJCRuleLayer::setTitle(const std::string& title) {
  if (m_pTitle != nullptr) m_pTitle->setString(title);
}

void JJCRuleLayer::pushBackCustomMsgItem(engine::ui::Widget* item) {
  if (m_pRuleList != nullptr && item != nullptr) m_pRuleList->pushBackCustomItem(item);
}

// An index outside the list is clamped instead of refused: with 4 rows, -3 inserts at the top and
// 9 appends at the end.
void JJCRuleLayer::insertCustomMsgItem(engine::ui::Widget* item, int index) {
  if (m_pRuleList == nullptr || item == nullptr) return;
  const int size = static_cast<int>(m_pRuleList->getItems().size());
  m_pRuleList->insertCustomItem(item, std::max(0, std::min(index, size)));
}

void JJCRuleLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node != nullptr && node->getName() == "close_btn") close();
}

bool JJCRuleLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCRuleLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pPanel == nullptr) return;
  // The panel's bounding box is in this layer's space, so the touch has to be converted before the
  // test.
  const Vec2 p = convertToNodeSpace(touch->getLocation());
  if (!m_pPanel->getBoundingBox().containsPoint(p)) close();
}

// Shared by the button and the outside touch. The flag keeps a further call from starting a second
// removal.
void JJCRuleLayer::close() {
  if (m_bClosing) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}
