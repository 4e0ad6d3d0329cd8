/*
 * Builds the notice mail's panel by hand, takes the text through the system keyboard and sends it
 * once. A tap on the input area opens the keyboard, and the screen, as the field's delegate, rules
 * on each insertion by its length. The send button reads the field, sends the request with the
 * player's legion id and closes the screen without waiting for a reply. The delegate link has to
 * be undone when the screen is destroyed.
 */
#include "legion/LegionEmailLayer.h"

#include <string>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kFont = "Microsoft YaHei";
}  // namespace

LegionEmailLayer* LegionEmailLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionEmailLayer>(
      [type](LegionEmailLayer* layer) { return layer->initWithType(type); });
}

LegionEmailLayer::~LegionEmailLayer() {
  // The field goes with the panel; the keyboard must not keep this delegate.
  if (m_pTextField != nullptr) m_pTextField->setDelegate(nullptr);
}

void LegionEmailLayer::initUseData() {
  const float width = m_pRoot->getContentSize().width;

  engine::Label* hint = engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(465), kFont, uiScaled(36));
  hint->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  hint->setPosition(engine::Vec2(width / 2, uiScaled(599)));
  m_pRoot->addChild(hint);

  // This area is the touch target for typing: the text field placed over it gets no listener of
  // its own, so touchTextAreaEvent opens the keyboard for it.
  m_pInputArea = engine::ui::Layout::create();
  m_pInputArea->setName("input_area");
  m_pInputArea->setContentSize(engine::Size(uiScaled(568), uiScaled(370)));
  m_pInputArea->setAnchorPoint(engine::Vec2(0, 0));
  m_pInputArea->setPosition(engine::Vec2(uiScaled(28), uiScaled(200)));
  m_pInputArea->setTouchEnabled(true);
  m_pInputArea->setBackGroundImageScale9Enabled(true);
  m_pInputArea->setBackGroundImage("jt_fjtgg_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pInputArea->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_fjtgg_bg"));
  m_pInputArea->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { touchTextAreaEvent(sender, t); });
  m_pRoot->addChild(m_pInputArea);

  m_pTextField = engine::ui::TextFieldTTF::textFieldWithPlaceHolder(
      "", engine::Size(uiScaled(542), uiScaled(345)), engine::TextHAlignment::LEFT, kFont, uiScaled(36));
  m_pTextField->setVerticalAlignment(engine::TextVAlignment::TOP);
  // Lets a long run without spaces, as in Chinese text, wrap inside the field's width.
  m_pTextField->setLineBreakWithoutSpace(true);
  m_pTextField->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pTextField->setPosition(engine::Vec2(width / 2, uiScaled(393)));
  // A plain pointer to this screen, which the destructor clears again.
  m_pTextField->setDelegate(this);
  m_pRoot->addChild(m_pTextField);

  auto* send = engine::ui::Button::create("tyan_ls_hb_btn.png", "tyan_ls_hb_btn.png", "tyan_ls_hb_btn.png",
                                          engine::ui::Widget::TextureResType::PLIST);
  send->setName("send_btn");
  send->setAnchorPoint(engine::Vec2(0, 0));
  send->setPosition(engine::Vec2(uiScaled(145), uiScaled(23)));
  send->setTitleText(CMsgTxt::getMsgTxt(466));
  send->setTitleFontName(kFont);
  send->setTitleFontSize(uiScaled(36));
  send->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { sendEmail(sender, t); });
  m_pRoot->addChild(send);
}

// Reacts to the finished tap only, so touching down or dragging off the area does not bring up the
// keyboard.
void LegionEmailLayer::touchTextAreaEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type == engine::ui::Widget::TouchEventType::ENDED && m_pTextField != nullptr)
    m_pTextField->attachWithIME();
}

void LegionEmailLayer::sendEmail(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_pTextField == nullptr) return;
  // closeSelf removes the frame only on the next action step, so the button can still be tapped
  // after a send; m_bSent keeps that tap from sending the notice twice. Without a parent the frame
  // has already left the scene.
  if (m_bSent || getParent() == nullptr) return;
  const std::string content = m_pTextField->getString();
  // An empty notice only brings up the prompt: m_bSent stays false and the screen stays open, so
  // the player can type and try again.
  if (content.empty()) {
    CPromptMsg::createMsg(774);
    return;
  }
  auto request = baserequests::WithIdentity<msg::send_legion_notice_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_content(content);
  baserequests::Send(75, request);
  m_bSent = true;
  closeSelf();
}

// Answers true to refuse an insertion that would take the field past kMaxChars. The answer covers
// the inserted text as a whole: with two characters of room left, a paste of three is turned down
// entirely, not shortened. Reaching the limit exactly is allowed.
bool LegionEmailLayer::onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char* text, size_t length) {
  // The inserted bytes are not zero-terminated: counted within their length.
  const std::string inserted(text != nullptr ? text : "", text != nullptr ? length : 0);
  // The limit is in characters, not bytes, so a three-byte character uses up one place. A null
  // text or field counts as empty.
  const long long total = static_cast<long long>(ShareFunction::_calcCharCount(inserted.c_str())) +
                          ShareFunction::_calcCharCount(field != nullptr ? field->getString().c_str() : "");
  return total > kMaxChars;
}
