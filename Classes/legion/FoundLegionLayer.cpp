/*
 * Builds a form in code and runs it either as a found-a-legion screen or, after
 * createLegionManangerLayer, as the legion settings. init lays out the widgets, and touches on the
 * widgets it wires come to selectEvent, which picks the action by the sender's node name, so
 * renaming a button changes what it does. Each condition row keeps its list and chosen index in a
 * MyData record hung on the row node; the arrows move that index through two timers and both
 * requests read it back. createData has to run before the rows are made, because each row copies
 * its list at that moment.
 */
#include "legion/FoundLegionLayer.h"

#include <algorithm>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionBuildLayer.h"
#include "legion/OlderLegionPanel.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ShareFunction.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// Two separate keys, so that ending a touch can stop the repeat while the pending one-shot stays
// scheduled; that one-shot is what makes a short tap step at all.
const char* const kHoldKey = "FoundLegionLayer::changeFlag";
const char* const kRepeatKey = "FoundLegionLayer::updateData";
constexpr float kHoldDelay = 0.22f;
constexpr float kRepeat = 0.25f;

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

engine::ui::Text* text(const std::string& s, float size) { return engine::ui::Text::create(s, kFont, uiScaled(size)); }

// The cast is unchecked, so pass only rows made by createSelectMode, whose user data is a MyData,
// or nodes without user data. A null row or one without a record gives null, and the callers test
// for it.
FoundLegionLayer::MyData* dataOf(engine::Node* row) {
  return row != nullptr ? static_cast<FoundLegionLayer::MyData*>(row->getUserData()) : nullptr;
}

}  // namespace

FoundLegionLayer* FoundLegionLayer::create() { return engine::createNode<FoundLegionLayer>(); }

// The notice field is a child and is released by the base destructor, after this body, so its
// delegate is cleared first to keep it from calling into a layer already half destroyed. The rows
// hold their records as plain user data and do not free them; m_records is the one owner.
FoundLegionLayer::~FoundLegionLayer() {
  if (m_pNotice != nullptr) m_pNotice->setDelegate(nullptr);
  for (MyData* record : m_records) delete record;
  ShareFunction::SoundPlay(110, false);
}

bool FoundLegionLayer::init() {
  if (!engine::Layer::init()) return false;
  const olderlegion::Panel frame = olderlegion::addPanel(this, "FoundLegionLayer", "universal_info_bottom.png", 30, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  m_pBg = frame.bg;
  m_visibleSize = frame.visible;
  m_fScaleX = frame.scaleX;
  // A design height of zero, before the resolution is configured, would otherwise divide by zero;
  // the factor is then 1.
  m_fScaleY = DEFAULT_RESOLUTION.height > 0 ? m_visibleSize.height / DEFAULT_RESOLUTION.height : 1;
  const float cx = m_visibleSize.width / 2, cy = m_visibleSize.height / 2;

  // The panel's size as drawn, with its scale applied. The title, name box and notice hang from
  // the top edge (cy + bh / 2) and the action button and price stand on the bottom edge, while the
  // condition rows are placed from the centre.
  const float bw = m_pBg->getBoundingBox().size.width, bh = m_pBg->getBoundingBox().size.height;
  m_pTitle = text(txt(434), 22);
  m_pTitle->setPosition(engine::Vec2(cx, cy + bh / 2 - 30));
  addChild(m_pTitle);

  m_pNameBox = engine::ui::EditBox::create(engine::Size(300, 35), "ui/cmm_srk_bg@1.png");
  // Without its background picture the box is made with no sprite, so the name can still be typed.
  // The cast chooses the sprite overload, which a bare nullptr would not do clearly.
  if (m_pNameBox == nullptr)
    m_pNameBox = engine::ui::EditBox::create(engine::Size(300, 35), static_cast<engine::Scale9Sprite*>(nullptr));
  m_pNameBox->setName("name_box");
  m_pNameBox->setPosition(engine::Vec2(cx, cy + bh / 2 - 60));
  m_pNameBox->setPlaceHolder(txt(435));
  m_pNameBox->setMaxLength(32);
  addChild(m_pNameBox);

  // The notice field sits inside a clipping layout that takes the touch in its place: a tap
  // anywhere on the 300 by 80 area arrives as "notice_btn" and opens the keyboard. Text beyond the
  // area is cut off.
  auto* panel = engine::ui::Layout::create();
  panel->setContentSize(engine::Size(300, 80));
  panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
  panel->setBackGroundColor(engine::Color3B::BLUE);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(engine::Vec2(cx, cy + bh / 2 - 150));
  panel->setClippingEnabled(true);
  panel->setTouchEnabled(true);
  panel->setName("notice_btn");
  panel->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  addChild(panel);
  m_pNotice = engine::ui::TextFieldTTF::textFieldWithPlaceHolder(txt(445), engine::Size(300, 80),
                                                                 engine::TextHAlignment::LEFT, "", 15);
  // The middle of the 300 by 80 layout, in the layout's own coordinates.
  m_pNotice->setPosition(engine::Vec2(150, 40));
  m_pNotice->setMaxLineWidth(270);
  m_pNotice->setLineBreakWithoutSpace(true);
  // Makes this layer the judge of each insertion; onTextFieldInsertText enforces the length limit.
  m_pNotice->setDelegate(this);
  m_pNotice->setVerticalAlignment(engine::TextVAlignment::TOP);
  panel->addChild(m_pNotice);

  m_pNoticeCaption = text(txt(436), 15);
  m_pNoticeCaption->setPosition(engine::Vec2(cx, cy + bh / 2 - 90));
  addChild(m_pNoticeCaption);

  // Fills the three lists the rows below copy. Run after them, it would leave the rows with empty
  // lists, and their arrows would do nothing.
  createData();
  // Each entry pairs a condition with its height and the member that keeps the row, so the loop
  // fills m_pModeRow, m_pLevelRow and m_pRankRow, which getRow and putConditions read later.
  const struct {
    CONDITION_TYPE type;
    float y;
    engine::ui::Layout** slot;
  } rows[] = {{CONDITION_APPLY_COND, cy - 50, &m_pModeRow},
              {CONDITION_APPLY_LV, cy - 90, &m_pLevelRow},
              {CONDITION_APPLY_RANK, cy - 130, &m_pRankRow}};
  for (const auto& r : rows) {
    *r.slot = createSelectMode(r.type);
    (*r.slot)->setPosition(engine::Vec2(cx, r.y));
    addChild(*r.slot);
  }

  m_pAction = createButton(txt(127), "createlegion_btn");
  if (m_pAction != nullptr) {
    m_pAction->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_pAction->setPosition(engine::Vec2(cx, cy - bh / 2 + 20));
    // Replaces the m_fScaleX scale that createButton has just set.
    m_pAction->setScale(0.25f);
    addChild(m_pAction);
  }
  // The logo is anchored at its right edge and the price at its left, 100 and 95 units in from the
  // panel's right side, so a gap of 5 stays between them whatever the length of the price.
  engine::Sprite* logo = frameSprite("universal_gold.png");
  logo->setAnchorPoint(engine::Vec2(1, 0));
  logo->setPosition(engine::Vec2(cx + bw / 2 - 100, cy - bh / 2 + 20));
  logo->setScale(0.2f);
  logo->setName("cost_logo");
  addChild(logo);
  // The price the founding button tests, not a figure of its own.
  auto* cost = text(ShareFunction::formatInt("X%d", LegionBuildLayer::kFoundingGold), 15);
  cost->setAnchorPoint(engine::Vec2(0, 0));
  cost->setPosition(engine::Vec2(cx + bw / 2 - 95, cy - bh / 2 + 20));
  cost->setName("cost_txt");
  addChild(cost);

  LayerTouch touches;
  touches.attach(this, true);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_LEGION_Z, -1, "FoundLegionLayer");
  return true;
}

// The position in a list is the value sent to the server, so the order matters and entry 0 has to
// stay first. Levels show text 147 and then "1" to "79", ranks text 147 and then "1" to "9";
// choosing "12" as the level sends 12. The lists are cleared first, so a second call does not
// double them.
void FoundLegionLayer::createData() {
  m_modeTexts.clear();
  m_levelTexts.clear();
  m_rankTexts.clear();
  for (int i = 0; i < 3; ++i) m_modeTexts.push_back(txt(438 + i));
  for (int i = 0; i < m_nLevelCount; ++i) m_levelTexts.push_back(i == 0 ? txt(147) : std::to_string(i));
  for (int i = 0; i < 10; ++i) m_rankTexts.push_back(i == 0 ? txt(147) : std::to_string(i));
}

// Makes one row: caption, two arrows and the current value between them. The arrows find their
// record through their parent and the value through the child name "content_btn", so the arrows
// and the value must stay direct children of the row.
engine::ui::Layout* FoundLegionLayer::createSelectMode(CONDITION_TYPE type) {
  const char* name = type == CONDITION_APPLY_COND ? "layoutone_btn" : type == CONDITION_APPLY_LV ? "layouttwo_btn" : "layoutthree_btn";
  const int caption = type == CONDITION_APPLY_COND ? 441 : type == CONDITION_APPLY_LV ? 442 : 443;
  const std::vector<std::string>& items =
      type == CONDITION_APPLY_COND ? m_modeTexts : type == CONDITION_APPLY_LV ? m_levelTexts : m_rankTexts;
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(300, 50));
  row->setClippingEnabled(true);
  row->setAnchorPoint(engine::Vec2(0.5f, 0));
  row->setName(name);
  // The record takes a copy of the list, so a later createData does not alter rows already made.
  // It goes into m_records for the destructor to free, since the row keeps just a bare pointer.
  auto* record = new MyData();
  record->items = items;
  m_records.push_back(record);
  row->setUserData(record);
  auto* title = text(txt(caption), 13);
  title->setPosition(engine::Vec2(150, 30));
  row->addChild(title);
  const struct {
    const char* name;
    float x;
  } arrows[] = {{"left_btn", 100}, {"right_btn", 200}};
  for (const auto& a : arrows) {
    CNodeButton* arrow = CNodeButton::create(frameSprite("universal_gold.png"), nullptr, nullptr);
    // A missing arrow is left out and the row stays usable with its starting value.
    if (arrow == nullptr) continue;
    arrow->setScale(0.2f);
    arrow->setName(a.name);
    arrow->setPosition(engine::Vec2(a.x, 15));
    arrow->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
    row->addChild(arrow);
  }
  // Shows entry 0, matching the record's starting index of 0.
  auto* value = text(items.empty() ? std::string() : items[0], 15);
  value->setName("content_btn");
  value->setPosition(engine::Vec2(150, 15));
  row->addChild(value);
  return row;
}

// The name given here decides which branch of selectEvent the button reaches. The result may be
// null, and callers check it before placing it.
CNodeButton* FoundLegionLayer::createButton(const std::string& title, const std::string& name) {
  CNodeButton* button = olderlegion::titledButton(title, name, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  if (button != nullptr) button->setScale(m_fScaleX);
  return button;
}

engine::ui::Layout* FoundLegionLayer::getRow(CONDITION_TYPE type) const {
  return type == CONDITION_APPLY_COND ? m_pModeRow : type == CONDITION_APPLY_LV ? m_pLevelRow : m_pRankRow;
}

// A row that is null or has no record counts as index 0, the first entry, so a request can still
// be filled.
int FoundLegionLayer::currentOf(engine::ui::Layout* row) {
  const MyData* data = dataOf(row);
  return data != nullptr ? data->current : 0;
}

// Turns a freshly built founding screen into the settings by hiding the name box and price and
// loading the stored notice and conditions. Call it once, after init: each call adds another
// "memberaccess_btn".
void FoundLegionLayer::createLegionManangerLayer() {
  setName("LegionManangerLayer");
  if (m_pTitle != nullptr) m_pTitle->setString(txt(459));
  if (m_pNameBox != nullptr) m_pNameBox->setVisible(false);
  if (m_pNoticeCaption != nullptr) m_pNoticeCaption->setString(txt(458));
  // The rename is what switches the button from founding to saving, as selectEvent goes by name;
  // the widget and its listener stay the same.
  if (m_pAction != nullptr) m_pAction->setName("commit_btn");
  for (const char* hidden : {"cost_logo", "cost_txt"})
    if (engine::Node* n = getChildByName(hidden)) n->setVisible(false);
  const msg::get_legion_info_reply& stored = IPublicData::m_legion_member_info;
  if (m_pNotice != nullptr) m_pNotice->setString(stored.notice());
  const struct {
    engine::ui::Layout* row;
    int value;
  } rows[] = {{m_pModeRow, stored.apply_cond()}, {m_pLevelRow, stored.apply_lv()}, {m_pRankRow, stored.apply_rank()}};
  for (const auto& r : rows) {
    MyData* data = dataOf(r.row);
    if (data == nullptr || data->items.empty()) continue;
    // A stored value outside the list is shown and sent as the nearest end.
    const int last = static_cast<int>(data->items.size()) - 1;
    // With the 80 level entries a stored 95 becomes 79 and a stored -1 becomes 0. The empty-list
    // test above is needed, since last would be -1 and the clamp range invalid.
    data->current = std::clamp(r.value, 0, last);
    if (auto* value = dynamic_cast<engine::ui::Text*>(r.row->getChildByName("content_btn")))
      value->setString(data->items[data->current]);
  }
  if (CNodeButton* access = createButton(txt(463), "memberaccess_btn")) {
    access->setScale(0.2f);
    access->setPosition(engine::Vec2(m_visibleSize.width / 2 + 120, m_visibleSize.height / 2 - 150));
    addChild(access);
  }
}

// Common listener for the buttons, the arrows and the notice area. Arrows need the start and the
// end of a touch; the other names act on its end alone. Once the layer has left its parent,
// touches still on their way are ignored.
void FoundLegionLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::ui::Widget*>(sender);
  if (node == nullptr || getParent() == nullptr) return;
  const std::string name = node->getName();
  using T = engine::ui::Widget::TouchEventType;
  if (name == "left_btn" || name == "right_btn") {
    // Remembers the touched row's record, direction and value label for the timers, which get no
    // sender. Both pointers stay valid as long as the layer does, since it owns the record and the
    // row stays its child. Nothing steps yet: a touch that ends after 0.1 s steps once when the
    // one-shot fires at 0.22 s, and one still down then starts the repeat.
    if (type == T::BEGAN) {
      m_bReleased = false;
      m_pStepped = dataOf(node->getParent());
      if (m_pStepped != nullptr) m_pStepped->right = name == "right_btn";
      m_pSteppedText = node->getParent() != nullptr
                           ? dynamic_cast<engine::ui::Text*>(node->getParent()->getChildByName("content_btn"))
                           : nullptr;
      scheduleOnce([this](float dt) { changeFlag(dt); }, kHoldDelay, kHoldKey);
    } else if (type == T::ENDED || type == T::CANCELED) {
      // A cancelled touch, where the finger slid off the arrow, has to stop the repeat as well, or
      // the value would run on to the end of its list.
      m_bReleased = true;
      unschedule(kRepeatKey);
    }
    return;
  }
  if (type != T::ENDED) return;
  if (name == "close_btn") {
    closeSelf();
  } else if (name == "notice_btn") {
    if (m_pNotice != nullptr) m_pNotice->attachWithIME();
  } else if (name == "createlegion_btn") {
    const std::string title = m_pNameBox != nullptr ? m_pNameBox->getText() : std::string();
    if (title.empty()) {
      LegionBaseLayer::showTips(txt(155));
      return;
    }
    // Paying may finish later, after a purchase, so the callback holds the layer to keep it alive.
    // Being alive does not mean being on screen, hence the parent test: a screen closed in the
    // meantime sends nothing.
    auto keep = engine::hold(this);
    LegionBuildLayer::payToFound([this, keep] {
      if (getParent() != nullptr) sendMsg();
    });
  } else if (name == "commit_btn") {
    // The settings name the legion by the player's stored id and send the notice and conditions;
    // the title is left out, its box being hidden here.
    auto request = baserequests::WithIdentity<msg::manage_legion_send>();
    request.set_legion_id(IPublicData::m_nLegion);
    request.set_desc(m_pNotice != nullptr ? m_pNotice->getString() : std::string());
    putConditions(request);
    baserequests::Send(69, request);
  } else if (name == "memberaccess_btn") {
    engine::log("memberaccess_btn");
  }
}

// The one-shot's decision point: a touch already ended gets its single step here, one still down
// hands over to the repeating timer.
void FoundLegionLayer::changeFlag(float) {
  if (m_bReleased) {
    setContent();
  } else {
    schedule([this](float dt) { updateData(dt); }, kRepeat, kRepeatKey);
  }
}

void FoundLegionLayer::updateData(float) { setContent(); }

// Moves the remembered row one entry and stops at both ends without wrapping: with ten ranks, a
// step right from index 9 stays at 9 and a step left from 0 stays at 0. The record changes before
// the label, so what is shown is what would be sent.
void FoundLegionLayer::setContent() {
  if (m_pStepped == nullptr || m_pStepped->items.empty()) return;
  const int count = static_cast<int>(m_pStepped->items.size());
  if (m_pStepped->right) {
    if (m_pStepped->current + 1 < count) ++m_pStepped->current;
  } else if (m_pStepped->current > 0) {
    --m_pStepped->current;
  }
  if (m_pSteppedText != nullptr) m_pSteppedText->setString(m_pStepped->items[m_pStepped->current]);
}

// Reads the form when payment has gone through, so edits made during a purchase are included.
void FoundLegionLayer::sendMsg() {
  auto request = baserequests::WithIdentity<msg::create_legion_send>();
  request.set_title(m_pNameBox != nullptr ? m_pNameBox->getText() : std::string());
  request.set_desc(m_pNotice != nullptr ? m_pNotice->getString() : std::string());
  putConditions(request);
  baserequests::Send(72, request);
}

// Returning true refuses the insertion. With the limit of 100, a field of 95 characters takes 5
// more (100 is not over), but 6 are refused as a whole and not cut to fit. The text comes with a
// length, so it is copied into a string before counting, and a null text counts as empty.
bool FoundLegionLayer::onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char* text, size_t length) {
  const std::string inserted(text != nullptr ? text : "", text != nullptr ? length : 0);
  const long long total = static_cast<long long>(ShareFunction::_calcCharCount(inserted.c_str())) +
                          (field != nullptr ? field->getCharCount() : 0);
  return total > m_nNoticeLimit;
}

// Claims the touch, without which onTouchEnded would not be called.
bool FoundLegionLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// A touch that ends on the layer puts the keyboard away, and closes the screen too if it lies
// outside the panel. The point is converted into the layer's space first, because the panel's
// bounding box is measured there.
void FoundLegionLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pNotice != nullptr) m_pNotice->detachWithIME();
  if (m_pBg != nullptr && !m_pBg->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    closeSelf();
}

void FoundLegionLayer::closeSelf() {
  PanelFrame::closeSelf(this);
}
