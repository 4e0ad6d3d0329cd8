/*
 * Lays out the notice editor in init and then runs it from two touch paths. Taps on its two
 * buttons arrive in selectEvent, while touches on the layer itself arrive in onTouchEnded, which
 * compares them with the background and the text field. The picture panel has to come first in
 * init, because its shown height places everything else. The typed text stays in the field until
 * the send button copies it into the request.
 */
#include "legion/NoticeLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "legion/OlderLegionPanel.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kFont = "Microsoft YaHei";
}  // namespace

NoticeLayer* NoticeLayer::create() { return engine::createNode<NoticeLayer>(); }

NoticeLayer::~NoticeLayer() {
  // The field calls back through a plain pointer to this layer, so the pointer is cleared before
  // the layer goes. There is no field when init returned early.
  if (m_pTextField != nullptr) m_pTextField->setDelegate(nullptr);
}

bool NoticeLayer::init() {
  if (!engine::Layer::init()) return false;
  auto handler = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); };
  const olderlegion::Panel panel = olderlegion::addPanel(this, "NoticeLayer", "universal_tips_bottom.png", 20, handler);
  m_pBg = panel.bg;
  m_visibleSize = panel.visible;
  m_fScaleX = panel.scaleX;
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  // The bounding box includes the picture's scale, so the offsets below start at the edge as
  // shown. With H 640 and Bh 300 the title lies at 320 + 150 - 30 = 440.
  const float Bh = m_pBg->getBoundingBox().size.height;
  auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(464), kFont, uiScaled(22));
  title->setPosition(engine::Vec2(W / 2, H / 2 + Bh / 2 - 30));
  addChild(title);
  auto* hint = engine::ui::Text::create(CMsgTxt::getMsgTxt(465), kFont, uiScaled(20));
  hint->setPosition(engine::Vec2(W / 2, H / 2 + Bh / 2 - 60));
  addChild(hint);
  m_pTextField = engine::ui::TextFieldTTF::textFieldWithPlaceHolder(CMsgTxt::getMsgTxt(445), engine::Size(300, 80),
                                                                    engine::TextHAlignment::LEFT, "", 15);
  m_pTextField->setVerticalAlignment(engine::TextVAlignment::TOP);
  m_pTextField->setMaxLineWidth(270);
  // Lets a line break inside a run of text without spaces, such as Chinese, which would otherwise
  // not wrap at 270.
  m_pTextField->setLineBreakWithoutSpace(true);
  m_pTextField->setColor(engine::Color3B::RED);
  m_pTextField->setPosition(engine::Vec2(W / 2, H / 2));
  m_pTextField->setDelegate(this);
  addChild(m_pTextField);
  if (CNodeButton* send = olderlegion::titledButton(CMsgTxt::getMsgTxt(466), "send_btn", handler)) {
    send->setScale(0.2f);
    send->setPosition(engine::Vec2(W / 2, H / 2 - Bh / 2 + 50));
    addChild(send);
  }
  LayerTouch touches;
  // True makes the layer swallow its touches, so the screen beneath does not react to them.
  touches.attach(this, true);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_TIPS, -1, "NoticeLayer");
  return true;
}

void NoticeLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Acts on release only; without a parent the editor is already closed and a late event is
  // dropped.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "close_btn") {
    closeSelf();
  } else if (node->getName() == "send_btn" && !m_bSent) {
    // One notice per editor: a second tap before it goes sends nothing.
    m_bSent = true;
    auto request = baserequests::WithIdentity<msg::send_legion_notice_send>();
    request.set_legion_id(IPublicData::m_nLegion);
    request.set_content(m_pTextField != nullptr ? m_pTextField->getString() : std::string());
    baserequests::Send(75, request);
    closeSelf();
  }
}

bool NoticeLayer::onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char*, size_t) {
  // True refuses the insertion. With 100 characters held, 100 > 100 is false and the text goes in;
  // with 101 it is refused.
  return field != nullptr && field->getCharCount() > m_nMaxLength;
}

// Claims the touch; without true here onTouchEnded would not be called.
bool NoticeLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void NoticeLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pBg == nullptr || m_pTextField == nullptr) return;
  // The boxes of the background and the field are in this layer's space, so the touch is converted
  // to it first.
  const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
  if (!m_pBg->getBoundingBox().containsPoint(at)) {
    m_pTextField->detachWithIME();
    closeSelf();
  } else if (m_pTextField->getBoundingBox().containsPoint(at)) {
    m_pTextField->attachWithIME();
  }
}

void NoticeLayer::closeSelf() {
  PanelFrame::closeSelf(this);
}
