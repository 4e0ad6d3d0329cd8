/*
 * Shows the bugle pop-up and sends its one line of text as a broadcast. init loads the layout,
 * finds the text field and the send button, fits the root to the screen and attaches the touch
 * listener. selectEvent checks the VIP right first and the text second; a refusal shows a prompt
 * and leaves the pop-up open with its text, while an accepted text goes to sendMsg and the pop-up
 * closes. A touch outside the root closes it through PanelFrame.
 */
#include "social/BugleLayer.h"

#include <algorithm>

#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CPromptMsg.h"
#include "widgets/PanelFrame.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetSeek.h"

namespace {
const char* const kName = "BugleLayer";
constexpr int kCloseSound = 110;
}  // namespace

BugleLayer::~BugleLayer() {
  // The listener refers to this layer, so it has to go before the layer does.
  m_touch.detach();
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool BugleLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  setLocalZOrder(kZOrder);
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("BugleLayer::init missing layout %s", kLayout);
    return false;
  }
  m_pTextField = seekWidget<engine::ui::TextField>(m_pRoot, "textfield", kName);
  m_pSendBtn = seekWidget<engine::ui::Button>(m_pRoot, "Button_3", kName);
  auto* panel = seekWidget<engine::ui::Layout>(m_pRoot, "Panel_4", kName);
  // The text field and the button are used without further tests later on, so both must exist;
  // Panel_4 only gets its cap insets from here and may be missing.
  if (m_pTextField == nullptr || m_pSendBtn == nullptr) return false;
  if (RESOLUTION >= 2) {
    const engine::Size size = m_pRoot->getContentSize();
    m_pRoot->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
    // The cap insets grow by the same factor as the content size, so the border of the background
    // keeps its proportion to the root.
    if (auto* root = dynamic_cast<engine::ui::Layout*>(m_pRoot)) {
      const engine::Rect insets = root->getBackGroundImageCapInsets();
      root->setBackGroundImageCapInsets(engine::Rect(insets.origin.x * FSCALE, insets.origin.y * FSCALE,
                                                     insets.size.width * FSCALE, insets.size.height * FSCALE));
    }
  }
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setScale(screenScale(visible));
  m_pRoot->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pRoot);
  m_pTextField->setMaxLength(50);
  m_pTextField->setMaxLengthEnabled(true);
  m_pSendBtn->setName("send_btn");
  m_pSendBtn->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  if (panel != nullptr) panel->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_fjtgg_bg"));
  m_touch.attach(this, true);
  return true;
}

void BugleLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // A pop-up that is already closing ignores its button, so a quick second tap cannot send the
  // text twice.
  if (type != engine::ui::Widget::TouchEventType::ENDED || PanelFrame::closing(this)) return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr || widget->getName() != "send_btn") return;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // The higher of the player's own VIP level and the buffed one counts: level 2 with a buff of 5
  // is checked as 5.
  const int level = std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff);
  if (vip == nullptr || !vip->getCanTrumpet(level)) {
    CPromptMsg::createMsg(821);
    return;
  }
  const std::string text = m_pTextField->getString();
  if (text.empty()) {
    CPromptMsg::createMsg(520);
    return;
  }
  // The limit counts bytes of the UTF-8 text, not characters.
  if (text.size() > kMaxBytes) {
    CPromptMsg::createMsg(524);
    return;
  }
  CCommonHandleMsg::getInstance()->sendMsg(3, text);
  close();
}

bool BugleLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void BugleLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRoot, touch);
}

void BugleLayer::close() { PanelFrame::closeSelf(this); }
