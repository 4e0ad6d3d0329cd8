/*
 * Fills the founding screen and turns its entries into one founding request. A tap on the create
 * button checks the name, freezes the entries into a message, then lets the price check decide
 * whether it goes out at once, after a confirmed dialog, or not at all. The name and description
 * fields may be missing and then count as empty text, whereas a missing condition label or create
 * button makes the frame's initialisation fail. The arrows change the inherited condition data,
 * which is read only when a request is built.
 */
#include "legion/LegionBuildLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextField.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kFont = "Microsoft YaHei";
std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }
}  // namespace

LegionBuildLayer* LegionBuildLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionBuildLayer>(
      [type](LegionBuildLayer* layer) { return layer->initWithType(type); });
}

void LegionBuildLayer::initUseData() {
  auto* area = engine::ui::Layout::create();
  area->setName("input_area");
  area->setTouchEnabled(true);
  area->setClippingEnabled(true);
  area->setContentSize(engine::Size(uiScaled(280), uiScaled(66)));
  area->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  area->setPosition(engine::Vec2(m_pRoot->getContentSize().width / 2, uiScaled(1012)));
  area->setBackGroundImageScale9Enabled(true);
  area->setBackGroundImage("tymb_sjsj_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  area->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("tymb_sjsj_bgk"));
  m_pRoot->addChild(area);
  // Without this field the screen still opens, but each tap on the create button then ends at text
  // 155, because the name reads as empty.
  m_pInput = CInputText::createWithPlaceHolder("", kFont, uiScaled(36), area->getContentSize());
  if (m_pInput != nullptr) {
    m_pInput->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pInput->setMaxCount(7);
    m_pInput->setPosition(engine::Vec2(0, area->getContentSize().height / 2));
    area->addChild(m_pInput);
  } else {
    engine::log("LegionBuildLayer: no name input");
  }
  m_pDesc = dynamic_cast<engine::ui::TextField*>(seek("TextField_7"));
  if (m_pDesc != nullptr) {
    m_pDesc->setMaxLength(76);
    m_pDesc->setMaxLengthEnabled(true);
  } else {
    engine::log("LegionBuildLayer: no TextField_7");
  }
  // Indexes into the item lists, not values sent: mode index 1 goes out as 1, while level and rank
  // index 0 go out as 1. Only the mode label is written now.
  const int indexes[3] = {1, 0, 0};
  const bool shown[3] = {true, false, false};
  // On false, wireConditions has already called refuseInit, so leaving is enough.
  if (!wireConditions("LegionBuildLayer", indexes, shown)) return;
  if (auto* create = dynamic_cast<engine::ui::Button*>(seek("create_btn"))) {
    create->setPressedActionEnabled(true);
    create->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  } else {
    refuseInit("LegionBuildLayer", "create_btn");
  }
}

// A character of three bytes counts 2 and one of one byte counts 1. Seven three-byte characters
// give 21 - 14 / 2 = 14, which passes; six of four bytes give 24 - 18 / 2 = 15, which selectEvent
// refuses.
int LegionBuildLayer::nameWidth(const std::string& name) {
  const int bytes = static_cast<int>(name.size());
  const int chars = ShareFunction::_calcCharCount(name.c_str());
  return bytes - (bytes - chars) / 2;
}

msg::create_legion_send LegionBuildLayer::request() const {
  auto message = baserequests::WithIdentity<msg::create_legion_send>();
  message.set_title(m_pInput != nullptr ? m_pInput->getString() : std::string());
  message.set_desc(m_pDesc != nullptr ? m_pDesc->getString() : std::string());
  putConditions(message);
  return message;
}

// Sends the current entries straight away; the name and price checks are in selectEvent and
// payToFound.
void LegionBuildLayer::sendMsg() { baserequests::Send(72, request()); }

void LegionBuildLayer::selectEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  const std::string name = m_pInput != nullptr ? m_pInput->getString() : std::string();
  if (name.empty()) {
    showTips(txt(155));
    return;
  }
  if (nameWidth(name) >= kWidestName) {
    CPromptMsg::createMsg(175);
    return;
  }
  // What is entered when the player is asked is what goes out.
  const msg::create_legion_send founding = request();
  // The lambda holds its own copy of the message and no pointer to the screen, so a later OK in
  // the dialog does not depend on the fields or the screen still existing.
  payToFound([founding] { baserequests::Send(72, founding); });
}

void LegionBuildLayer::payToFound(const std::function<void()>& found) {
  if (IPublicData::m_nGold >= kFoundingGold) {
    found();
    return;
  }
  // The subtraction is done in 64 bits because a very negative balance would overflow an int. With
  // 25000 gold, 15000 is missing, and that amount is converted to diamonds.
  const int missing = saturate::toInt(static_cast<long long>(kFoundingGold) - IPublicData::m_nGold);
  const int diamonds = CSysParam::goldToDiamond(missing);
  if (IPublicData::m_nDiamond < diamonds) {
    showTips(txt(3));
    return;
  }
  std::string desc;
  // If the numbers cannot be put into text 154, the dialog shows the text unformatted.
  if (!ShareFunction::formatInts(txt(154), {diamonds, missing}, desc)) desc = txt(154);
  CTipsLayer* tips = showTips(desc);
  if (tips == nullptr) return;
  tips->setCost(diamonds, RES_DIAMOND);
  tips->setCallFunc(found);
}
