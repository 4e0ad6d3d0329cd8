/*
 * Shows what sweeping earned, in one of two forms built on the same layout. The list form keeps a
 * copy of the sweep reply and lets a timer add one row per result, while the summary form writes
 * the figures of a single resource record at once and needs no timer. Both run loadRoot first and
 * addToScene last, and the second relies on the checks made by the first. A button or a touch
 * outside the root closes either form.
 */
#include "campaign/WipeSettlementLayer.h"

#include <string>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kName = "WipeSettlementLayer";
const char* const kLayout = "ui/wipeSettlementLayer_1.ExportJson";
const char* const kTick = "WipeSettlementLayer::updateAction";
constexpr int kZOrder = 1044;
constexpr int kOpenSound = 113;
constexpr int kRowSound = 114;
constexpr int kCloseSound = 110;

// Empty when there is no configuration, in which case neither loading nor unloading takes place.
// loadRoot and the destructor both ask here, so they name the same sheet.
std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kName, RESOLUTION) : std::string();
}

void setText(engine::Node* root, const char* name, const std::string& text) {
  // A widget that is missing or is not a text is passed over, so a layout may leave out a figure.
  // Labels are also made visible, which brings up those the layout keeps hidden.
  if (auto* label = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(root, name))) {
    label->setString(text);
    label->setVisible(true);
  }
}

std::string staminaText(int stamina) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(56), {stamina}, out);
  return out;
}

// Placed for use as a child of an icon: its left edge is at 144, to the right of the times sign
// that group puts at 95.
engine::Label* amountLabel(int value) {
  engine::Label* l = engine::Label::createWithSystemFont(ShareFunction::formatInt("%d", value),
                                                         "Microsoft YaHei", 36 * uiScale());
  l->setAnchorPoint(engine::Vec2(0, 0.5f));
  l->setPosition(engine::Vec2(144, 32) * uiScale());
  return l;
}
}  // namespace

WipeSettlementLayer* WipeSettlementLayer::createWithList(const msg::pve_mission_sweep_reply& reply) {
  return engine::createWith<WipeSettlementLayer>(
      [&](WipeSettlementLayer* l) { return l->initWithList(reply); });
}

WipeSettlementLayer* WipeSettlementLayer::createWithInfo(const msg::resource_info& info) {
  return engine::createWith<WipeSettlementLayer>(
      [&](WipeSettlementLayer* l) { return l->initWithInfo(info); });
}

WipeSettlementLayer* WipeSettlementLayer::getWipeSettlementLayer() {
  return ScreenOpener::findInRunningScene<WipeSettlementLayer>(kName);
}

WipeSettlementLayer::~WipeSettlementLayer() {
  // The flag is set as soon as the sheet has been dealt with, before the layout is read. A missing
  // layout therefore still gets its sprite frames unloaded.
  if (!m_bReported) return;
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool WipeSettlementLayer::loadRoot(bool listForm) {
  // addToScene uses the running scene without a check of its own, so it must be called only after
  // this function has succeeded.
  if (engine::Director::getInstance()->getRunningScene() == nullptr) return false;
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  m_bReported = true;
  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("WipeSettlementLayer::init missing layout %s", kLayout);
    return false;
  }
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  // Only the list form enlarges the root's own size at resolution 2 and up; the summary form keeps
  // the layout's size.
  if (listForm && RESOLUTION >= 2) {
    const engine::Size size = m_pRoot->getContentSize();
    m_pRoot->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
  }
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_pRoot->setScale(screenScale(visible));
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  return true;
}

void WipeSettlementLayer::addToScene() {
  addChild(m_pRoot);
  setName(kName);
  engine::Director::getInstance()->getRunningScene()->addChild(this, kZOrder);
  setSwallowsTouches(true);
  setTouchEnabled(true);
}

bool WipeSettlementLayer::initWithList(const msg::pve_mission_sweep_reply& reply) {
  if (!engine::Layer::init()) return false;
  // The rows are built over later ticks, when the caller's reply is already gone:
  // WipeOutLayer::onSweep passes a local variable. Hence the copy.
  m_reply = reply;
  // The dark backdrop belongs to the list form alone. It lies at -1, behind the root, and is about
  // 90 percent opaque (230 of 255).
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 230)), -1);
  if (!loadRoot(true)) return false;
  setText(m_pRoot, "tip_label", staminaText(reply.resource().stamina()));
  // Without this list no rows appear, yet the pop-up still opens and can be closed.
  m_pList = dynamic_cast<engine::ui::ListView*>(engine::ui::Helper::seekWidgetByName(m_pRoot, "ListView_24"));
  if (auto* ok = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(m_pRoot, "ok_btn"))) {
    ok->setPressedActionEnabled(true);
    ok->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  }
  addToScene();
  // The first row comes after 0.2 seconds, so the results of ten sweeps take about 2 seconds to
  // appear.
  schedule([this](float dt) { updateAction(dt); }, 0.2f, kTick);
  ShareFunction::SoundPlay(kOpenSound, false);
  return true;
}

bool WipeSettlementLayer::initWithInfo(const msg::resource_info& info) {
  if (!engine::Layer::init()) return false;
  if (!loadRoot(false)) return false;
  setText(m_pRoot, "exp_label", ShareFunction::formatInt("%d", info.exp()));
  setText(m_pRoot, "gold_label", ShareFunction::formatInt("%d", info.gold()));
  setText(m_pRoot, "steel_label", ShareFunction::formatInt("%d", info.steel()));
  setText(m_pRoot, "tip_label", staminaText(info.stamina()));
  setText(m_pRoot, "dzyj_label", ShareFunction::formatInt("%d", info.army_point()));
  // The layout may hold some of these buttons and not others; those absent are skipped.
  for (const char* name : {"ok_btn", "button_commit", "close_btn"}) {
    auto* button = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(m_pRoot, name));
    if (button == nullptr) continue;
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  }
  addToScene();
  return true;
}

void WipeSettlementLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  // The summary form's own buttons close it too: they are wired for nothing else.
  if (name == "ok_btn" || name == "button_commit" || name == "close_btn") closeSelf();
}

void WipeSettlementLayer::closeSelf() {
  if (getParent() == nullptr) return;
  // The extra reference keeps the layer alive until the end of the frame, because the call comes
  // from its own touch handlers.
  retain();
  removeFromParent();
  autorelease();
}

bool WipeSettlementLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void WipeSettlementLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // The bounding box is in this layer's coordinates, so the touch has to be converted before the
  // test.
  const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
  if (!m_pRoot->getBoundingBox().containsPoint(at)) closeSelf();
}

void WipeSettlementLayer::updateAction(float) {
  // m_nShown is the index of the next result. The timer and the counter keep running after the
  // last row, and this bound is what stops further rows.
  if (m_pList != nullptr && m_nShown < m_reply.result_list_size()) {
    m_pList->pushBackCustomItem(initMode(m_nShown));
    // Laid out before the jump, so that the bottom already includes the new row.
    m_pList->doLayout();
    m_pList->jumpToBottom();
  }
  ++m_nShown;
}

// Builds the row for result i, counted from 0. Background, number and captions come first, so an
// index outside the reply still gives a usable row, just without figures or sound.
engine::ui::Layout* WipeSettlementLayer::initMode(int i) {
  const float u = uiScale();
  engine::ui::Layout* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(kRowWidth, kRowHeight) * u);
  row->setClippingEnabled(true);
  row->setName(ShareFunction::formatInt("row_%d", i));
  const engine::Size size = row->getContentSize();
  if (engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("sd_js_bgk.png")) {
    bg->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // Stretched in width only; the test avoids dividing by zero for an empty picture.
    if (bg->getContentSize().width > 0) bg->setScaleX(size.width / bg->getContentSize().width);
    row->addChild(bg);
  }
  // Pictures are numbered from 1, so row 0 uses number 1. The frame is looked up first, and a row
  // beyond the available pictures simply shows no number.
  const std::string number = ShareFunction::formatInt("tytb_vip_lv_%d.png", i + 1);
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(number) != nullptr) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(number);
    picture->setPosition(engine::Vec2(239, 67) * u);
    picture->setName("row_number");
    row->addChild(picture);
  }
  for (const auto& [text, y] : {std::pair<int, float>{313, 100}, {314, 40}}) {
    engine::Label* caption =
        engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(text), "Microsoft YaHei", 36 * u);
    caption->setAnchorPoint(engine::Vec2(0, 0.5f));
    caption->setPosition(engine::Vec2(349, y) * u);
    row->addChild(caption);
  }
  if (i < 0 || i >= m_reply.result_list_size()) return row;
  const auto& result = m_reply.result_list(i);
  // The times sign and the amount are children of the icon, so placing the icon places the whole
  // group. A missing icon drops the group with its amount, a missing times sign only the sign.
  auto group = [&](const char* icon, int value, const engine::Vec2& at, const std::string& name) {
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(icon);
    if (picture == nullptr) return;
    picture->setAnchorPoint(engine::Vec2::ZERO);
    picture->setPosition(at);
    picture->setName(name);
    if (engine::Sprite* times = engine::Sprite::createWithSpriteFrameName("tytb_x_tb.png")) {
      times->setAnchorPoint(engine::Vec2::ZERO);
      times->setPosition(engine::Vec2(95, 21) * u);
      picture->addChild(times);
    }
    picture->addChild(amountLabel(value));
    row->addChild(picture);
  };
  // Experience is shown even when it is 0, unlike the points below.
  group("zjm_jy_tb.png", result.exp(), engine::Vec2(478, 66) * u, "exp");
  engine::Vec2 pen = engine::Vec2(478, 7) * u;
  const std::pair<const char*, int> points[] = {
      {"zjm_dzyj_tb.png", result.army_point()},   {"zjm_jnd_tb.png", result.skill_point()},
      {"zjm_hnyj_tb.png", result.boss_point()},   {"zjm_ynyj_tb.png", result.boss_point_1()},
      {"zjm_anyj_tb.png", result.boss_point_2()}};
  int n = 0;
  for (const auto& [icon, value] : points) {
    ++n;
    // Points of 0 or less take no slot, while the name keeps the place in the table. At a scale of
    // 1, values 5, 0, 3, 0, 0 give point_1 at x 478 and point_3 at 798.
    if (value <= 0) continue;
    group(icon, value, pen, ShareFunction::formatInt("point_%d", n));
    pen.x += 320 * u;
  }
  ShareFunction::SoundPlay(kRowSound, false);
  return row;
}
