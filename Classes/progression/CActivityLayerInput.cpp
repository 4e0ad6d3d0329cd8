// The two pages of the activities screen that hold a text field: the
// feedback (sent as a chat message of kind 100) and the gift code (cleaned
// to ten letters and digits and redeemed). Their replies reach the home base.
#include <string>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "progression/CActivityLayer.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

using engine::ui::ListView;
using engine::ui::TextField;
using Placement = UIConfig::Placement;

namespace {

constexpr int kFeedbackKind = 100;  // CHAT_MSG_FEEDBACK

// Builds a list item of the placement's size with the picture stretched over it; p.rect goes to
// the nine-part sprite as its inner rectangle. If the picture is missing, the item still comes
// back with its full size, so callers need no null check.
engine::ui::Layout* framedItem(const char* picture, const Placement& p) {
  engine::ui::Layout* item = engine::ui::Layout::create();
  item->setContentSize(p.size);
  if (engine::Scale9Sprite* bg = engine::Scale9Sprite::createWithSpriteFrameName(picture, p.rect)) {
    bg->setContentSize(p.size);
    bg->setAnchorPoint(engine::Vec2(0, 0));
    item->addChild(bg);
  }
  return item;
}

TextField* field(int placeholder, const Placement& p) {
  TextField* f = TextField::create(CMsgTxt::getMsgTxt(placeholder), CActivityLayer::kFont, 36 * uiScale());
  f->setTextAreaSize(p.size);
  f->setContentSize(p.size);
  f->setAnchorPoint(p.anchor);
  f->setPosition(p.offset);
  // The screen's own listener opens and closes the keyboard.
  f->setTouchEnabled(false);
  return f;
}

}  // namespace

void CActivityLayer::insertItemShowType100(int, ListView* list) {
  Placement bgP, textP, sendP;
  if (!place("feedback_bg", bgP)) return;
  engine::ui::Layout* item = framedItem("yyhd_yjjy_srk_bg.png", bgP);
  if (!place("opinion_txt", textP)) return;
  m_pFeedbackText = field(1180, textP);
  m_pFeedbackText->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
  m_pFeedbackText->setTextVerticalAlignment(engine::TextVAlignment::TOP);
  m_pFeedbackText->setName("opinion_txt");
  item->addChild(m_pFeedbackText);
  if (!place("send_btn", sendP)) return;
  engine::ui::Button* send = pageButton("yyhd_lq_ywc_btn.png", "send_btn");
  send->setTitleFontName(CActivityLayer::kFont);
  send->setTitleFontSize(36 * uiScale());
  send->setTitleText(CMsgTxt::getMsgTxt(466));
  send->setAnchorPoint(sendP.anchor);
  // Only the vertical offset of the placement is used; the button is centred across the item, so a
  // horizontal offset in the configuration has no effect here.
  send->setPosition(engine::Vec2(bgP.size.width / 2, sendP.offset.y));
  item->addChild(send);
  list->pushBackCustomItem(item);
  // The list itself stops taking touches, so this page does not scroll.
  list->setTouchEnabled(false);
}

void CActivityLayer::insertItemShowType101(int, ListView* list) {
  Placement bgP, inputP, exchangeP;
  if (!place("cdkey_bg", bgP)) return;
  engine::ui::Layout* item = framedItem("yyhd_js_bg.png", bgP);
  engine::Node* holder = engine::Node::create();
  holder->setContentSize(bgP.size);
  holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // The holder has the item's size and is centred in it, so both share the same origin: in a 600
  // by 200 item it sits at (300, 100) and its lower left corner falls on (0, 0). Offsets therefore
  // mean the same for children of the holder and for the text field, which hangs on the item
  // directly.
  holder->setPosition(engine::Vec2(bgP.size.width / 2, bgP.size.height / 2));
  item->addChild(holder);
  if (!place("cdkey_input_sp", inputP)) return;
  engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName("cmm_srk_bg.png", inputP.rect);
  // An empty sprite stands in for a missing picture, so the setters below have an object to work
  // on and the page keeps its field and button.
  if (frame == nullptr) frame = engine::Scale9Sprite::create();
  frame->setContentSize(inputP.size);
  frame->setAnchorPoint(inputP.anchor);
  frame->setPosition(inputP.offset);
  frame->setName("input_bg");
  holder->addChild(frame);
  m_pCDkeyText = field(980, inputP);
  m_pCDkeyText->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
  m_pCDkeyText->setTextVerticalAlignment(engine::TextVAlignment::CENTER);
  m_pCDkeyText->setName("cdkey_txt");
  item->addChild(m_pCDkeyText);
  if (!place("exchange_btn", exchangeP)) return;
  engine::ui::Button* exchange = pageButton("yyhd_lq_ywc_btn.png", "exchange_btn");
  exchange->setTitleFontName(CActivityLayer::kFont);
  exchange->setTitleFontSize(36 * uiScale());
  exchange->setTitleText(CMsgTxt::getMsgTxt(1181));
  exchange->setAnchorPoint(exchangeP.anchor);
  exchange->setPosition(engine::Vec2(bgP.size.width / 2, exchangeP.offset.y));
  holder->addChild(exchange);
  list->pushBackCustomItem(item);
  list->setTouchEnabled(false);
}

// Keeps ASCII letters, turned to lower case, and digits, and drops everything else, so blanks and
// dashes may be typed freely: "Ab3-9 Z" becomes "ab39z". The result may have any length, even
// zero; redeemCode checks that.
std::string CActivityLayer::cleanCDkey(const std::string& typed) {
  std::string code;
  for (const char c : typed) {
    // Bytes compared as unsigned values: a byte of a multi-byte character
    // is never taken for a letter.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') {
      // The shift keeps the letter's place in the alphabet: 'Q' is 81, and 81 - 65 + 97 = 113 is
      // 'q'.
      code.push_back(static_cast<char>(b - 'A' + 'a'));
    } else if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
      code.push_back(static_cast<char>(b));
    }
  }
  return code;
}

void CActivityLayer::sendFeedback() {
  if (m_pFeedbackText == nullptr) return;
  const std::string text = m_pFeedbackText->getString();
  if (text.empty()) return;
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) common->sendMsg(kFeedbackKind, text);
  // Clearing the field makes a second press stop at the empty check above, so one text is not sent
  // twice.
  m_pFeedbackText->setString("");
  CPromptMsg::createMsg(467);
}

void CActivityLayer::redeemCode() {
  if (m_pCDkeyText == nullptr) return;
  const std::string code = cleanCDkey(m_pCDkeyText->getString());
  // The length is counted after cleaning: "ABC-123-DEFG" has twelve characters but passes as the
  // ten of "abc123defg". On a wrong length the typed text stays in the field, so the player can
  // correct it.
  if (code.size() != kGiftCodeLength) {
    CPromptMsg::createMsg(334);
    return;
  }
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) common->getExchangeCDkeyReward(code);
  // The field is emptied when the code is handed over, not when the reply arrives, so a refused
  // code has to be typed again.
  m_pCDkeyText->setString("");
}
