/*
 * Shows the kept arena reports as a list and opens the replay of the one picked. Creation loads
 * the layout and sends the request for the records; refershUI then clears the list and has
 * initMode build a row for each report, storing a copy in m_rowReports under the index that also
 * tags the row's playback button. A press goes through selectEvent, which keeps the chosen copy in
 * m_pChosen and schedules updateGoBattle. m_bLeaving ties the ways out together: once it is set,
 * further presses and outside touches are ignored, until a replay that cannot be made clears it
 * again.
 */
#include "arena/JJCBattleRecordLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "arena/JJCMainViewLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PopupPanel.h"
#include "widgets/ScreenOpener.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

using engine::Vec2;

namespace {
const char* const kLayout = "ui/JJCBattleRecordLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
const char* const kGoBattle = "goBattle";

// Removal runs as an action, so the list can name itself here and still finish the function it is
// in. Null is accepted, which lets the caller pass screens that are not open.
void removeLater(engine::Node* node) {
  if (node != nullptr) node->runAction(engine::RemoveSelf::create());
}

// One number with its unit text. The count is clamped to int before formatting, because a far-off
// clock can give more days than an int holds.
std::string part(int64_t n, int unit) {
  return ShareFunction::formatInt("%d", saturate::toInt(n)) + CMsgTxt::getMsgTxt(unit);
}
}  // namespace

JJCBattleRecordLayer* JJCBattleRecordLayer::create() {
  return engine::createNode<JJCBattleRecordLayer>();
}

JJCBattleRecordLayer* JJCBattleRecordLayer::getJJCBattleRecordLayer() {
  return ScreenOpener::findInRunningScene<JJCBattleRecordLayer>(kName);
}

// The panel is set only once the layout has loaded, so a list that failed to build goes without
// the closing sound.
JJCBattleRecordLayer::~JJCBattleRecordLayer() {
  if (m_pPanel != nullptr) ShareFunction::SoundPlay(110, false);
}

bool JJCBattleRecordLayer::init() {
  if (!engine::Layer::init()) return false;
  // getJJCBattleRecordLayer finds the list by this name.
  setName(kName);
  setLocalZOrder(LAYER_TAG_JJC_ENEMY);
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  if (!m_fit.load(this, kLayout, kName)) return false;
  engine::ui::Widget* panel = m_fit.panel;
  m_pPanel = panel;
  seekButton(panel, "close_btn", kName, this);
  // A layout without the list view still gives a working screen; refershUI then returns at once.
  m_pRecordList = m_fit.seekList("ListView_3", kName);
  if (m_pRecordList != nullptr) m_pRecordList->setBounceEnabled(false);
  auto request = baserequests::WithIdentity<msg::get_arena_report_send>();
  request.set_noreplay(1);
  baserequests::Send(85, request);
  LayerTouch touches;
  touches.attach(this, true);
  ShareFunction::SoundPlay(100, false);
  return true;
}

// Both values count only as zero or not zero, so the four combinations each have a picture of
// their own.
const char* JJCBattleRecordLayer::resultIcon(int result, int type) {
  if (result != 0) return type != 0 ? "jjc_jgsl_tb.png" : "jjc_fssk_tb.png";
  return type != 0 ? "jjc_jgsb_tb.png" : "jjc_fssb_tb.png";
}

// Three pictures serve four cases: "jjc_pmbb_tb.png" stands for both mixed ones, result set with
// type 0 and result 0 with type set.
const char* JJCBattleRecordLayer::changeIcon(int result, int type) {
  if (result != 0) return type != 0 ? "jjc_pmss_tb.png" : "jjc_pmbb_tb.png";
  return type != 0 ? "jjc_pmbb_tb.png" : "jjc_pmxj_tb.png";
}

std::string JJCBattleRecordLayer::getFormatTime(int64_t time) {
  return getFormatTime(time, engine::Clock::wallSeconds());
}

std::string JJCBattleRecordLayer::getFormatTime(int64_t time, int64_t now) {
  // 64-bit throughout: the server's time is any 32-bit value; a clock
  // beyond what a difference can hold reads as the future.
  const bool fits = time >= INT32_MIN && time <= INT32_MAX && now > INT64_MIN / 2 &&
                    now < INT64_MAX / 2;
  // The bounds on both values keep the subtraction from overflowing. A value out of bounds gives
  // -1, and since division truncates toward zero, -1 yields 0 days, 0 hours and 0 minutes, which
  // lands on the one-minute answer below.
  const int64_t e = fits ? now - time : -1;
  const int64_t d = e / 86400;
  const int64_t h = (e % 86400) / 3600;
  const int64_t m = (e % 86400 % 3600) / 60;
  const std::string ending = CMsgTxt::getMsgTxt(704);
  // At most two units are shown, and a second unit of zero is dropped. An age of 93784 seconds
  // gives d = 1, h = 2, m = 3 and reads as 1 day 2 hours; 7200 seconds reads as 2 hours alone.
  if (d >= 1) return part(d, 701) + (h > 0 ? part(h, 702) : std::string()) + ending;
  if (h >= 1) return part(h, 702) + (m > 0 ? part(m, 703) : std::string()) + ending;
  if (m >= 1) return part(m, 703) + ending;
  return "1" + CMsgTxt::getMsgTxt(703) + ending;
}

void JJCBattleRecordLayer::refershUI() {
  if (m_pRecordList == nullptr) return;
  // Rows and their copies go together, so that row index and m_rowReports index stay equal. A
  // report already chosen is not touched, as m_pChosen is a separate copy.
  m_pRecordList->removeAllItems();
  m_rowReports.clear();
  const auto& reports = IPublicData::m_arena_report_list;
  for (size_t i = 0; i < reports.size(); ++i)
    m_pRecordList->pushBackCustomItem(initMode(reports[i], static_cast<int>(i)));
  m_pRecordList->refreshView();
  m_pRecordList->jumpToTop();
}

engine::ui::Layout* JJCBattleRecordLayer::initMode(const msg::arena_report& report, int index) {
  // The copy is stored under the row's index, growing the vector when needed. A negative index
  // stores nothing, and selectEvent later refuses the playback button that carries it.
  if (index >= 0) {
    if (m_rowReports.size() <= static_cast<size_t>(index))
      m_rowReports.resize(static_cast<size_t>(index) + 1);
    m_rowReports[static_cast<size_t>(index)] = report;
  }
  const float s = uiScale();
  auto* row = engine::ui::Layout::create();
  row->setClippingEnabled(true);
  row->setContentSize(engine::Size(1426 * s, 125 * s));
  row->setTouchEnabled(true);
  row->setName("btn_layout");
  row->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jjc_ph_bg_n"));
  row->setBackGroundImage("jjc_ph_bg_n.png", engine::ui::Widget::TextureResType::PLIST);
  const float h = row->getContentSize().height;
  auto sprite = [&](const char* frame, const Vec2& at, const char* name) {
    engine::Sprite* icon = frameSprite(frame);
    icon->setPosition(at);
    icon->setName(name);
    row->addChild(icon);
  };
  sprite(resultIcon(report.result(), report.type()), Vec2(86 * s, h / 2), "result_icon");
  sprite(changeIcon(report.result(), report.type()), Vec2(663 * s, 83 * s), "change_icon");
  auto label = [&](const std::string& text, const Vec2& at, const char* name) {
    engine::Label* l = engine::Label::createWithSystemFont(text, kFont, 36 * s);
    l->setPosition(at);
    l->setName(name);
    row->addChild(l);
    return l;
  };
  // One side is widened to 64 bits before subtracting, so extreme positions cannot overflow. The
  // sign is dropped: from 20 to 12 shows 8, and the icon beside it is chosen from result and type
  // alone.
  const int64_t change = std::llabs(static_cast<int64_t>(report.pos_after()) - report.pos_prev());
  engine::Label* shift =
      label(ShareFunction::formatInt("%d", saturate::toInt(change)), Vec2(720 * s, h / 2), "change");
  // An unchanged position keeps its icon but hides the 0.
  shift->setVisible(change != 0);
  label(report.enemy_name(), Vec2(393 * s, 90 * s), "enemy");
  label(getFormatTime(report.time()), Vec2(960 * s, h / 2), "time");
  engine::Sprite* face = frameSprite("tyan_ls_btn.png");
  if (CNodeButton* playback = CNodeButton::create(face, nullptr, nullptr)) {
    playback->setName("btn_playback");
    // The tag carries the row index to selectEvent, which has only the sender to go by.
    playback->setTag(index);
    playback->setAnchorPoint(Vec2::ZERO);
    playback->setPosition(Vec2(1186 * s, 22 * s));
    playback->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(302), kFont, 36 * s);
    title->setName("title");
    title->setTextHorizontalAlignment(engine::TextHAlignment::CENTER);
    title->setPosition(Vec2(playback->getContentSize().width / 2,
                            playback->getContentSize().height / 2));
    playback->addChild(title);
    row->addChild(playback);
  }
  return row;
}

void JJCBattleRecordLayer::selectEvent(engine::Ref* sender,
                                       engine::ui::Widget::TouchEventType type) {
  // Only a completed press counts, and only while the list is in a scene and not already on its
  // way out.
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bLeaving || getParent() == nullptr)
    return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "close_btn") {
    m_bLeaving = true;
    runAction(engine::RemoveSelf::create());
  } else if (node->getName() == "btn_playback") {
    const int index = node->getTag();
    m_nSelectedIndex = index;
    // The index must lie within both the rows' copies and the kept list. The checks come before
    // m_bLeaving is set, so a refused press leaves the list usable.
    if (index < 0 || static_cast<size_t>(index) >= m_rowReports.size() ||
        static_cast<size_t>(index) >= IPublicData::m_arena_report_list.size())
      return;
    // The row's own report: the kept list may shift before the replay starts.
    m_pChosen = std::make_unique<msg::arena_report>(m_rowReports[static_cast<size_t>(index)]);
    m_bLeaving = true;
    // m_bLeaving is already set, so no second press can replace m_pChosen during the 0.1 second
    // wait.
    scheduleOnce([this](float dt) { updateGoBattle(dt); }, 0.1f, kGoBattle);
  }
}

void JJCBattleRecordLayer::updateGoBattle(float) {
  const auto& reports = IPublicData::m_arena_report_list;
  msg::arena_report report;
  // The pressed row's copy wins over the index; the index serves a caller that used
  // setSelectedIndex without a press.
  if (m_pChosen != nullptr) {
    report = *m_pChosen;
  } else if (m_nSelectedIndex < 0 || static_cast<size_t>(m_nSelectedIndex) >= reports.size()) {
    engine::log("JJCBattleRecordLayer: no arena report %d of %d", m_nSelectedIndex,
                static_cast<int>(reports.size()));
    return;
  } else {
    // A copy: a report pushed meanwhile reorders the list.
    report = reports[static_cast<size_t>(m_nSelectedIndex)];
  }
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || getParent() == nullptr) return;
  // The replay is made before anything goes: a report it cannot take leaves
  // the player on the list.
  CArenaBattleReplayLayer* replay = CArenaBattleReplayLayer::createWithTroop(report);
  if (replay == nullptr) {
    engine::log("JJCBattleRecordLayer: arena report %d does not open", m_nSelectedIndex);
    // Undoes what the press set, so that another row can be played or the list closed.
    m_pChosen.reset();
    m_bLeaving = false;
    return;
  }
  // Set here as well for a call that did not come through selectEvent, where the flag is still
  // false.
  m_bLeaving = true;
  removeLater(this);
  removeLater(JJCMainViewLayer::getJJCMainViewLayer());
  removeLater(BattleSelectLayer::getBattleSelectLayer());
  removeLater(CBaseLayer::getBaseLayer());
  scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
}

bool JJCBattleRecordLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCBattleRecordLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pPanel == nullptr || m_bLeaving) return;
  // The point is brought into this layer's space to be compared with the panel's box. Where the
  // touch ends decides, so a drag from the panel to the outside closes the list.
  if (m_pPanel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
  m_bLeaving = true;
  runAction(engine::RemoveSelf::create());
}
