/*
 * Puts the stored legion information into the settings controls and, when create_btn is pressed,
 * sends what they then hold as one command 69. The controls hold the only copy of the player's
 * edits: initUseData fills them, and request reads the notice and the join conditions back at the
 * moment it is called. Nothing here changes the stored information or waits for the reply.
 */
#include "legion/LegionManagerLayer.h"

#include "base/BaseRequests.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "legion/LegionAnthorityLayer.h"
#include "widgets/Saturate.h"

LegionManagerLayer* LegionManagerLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionManagerLayer>(
      [type](LegionManagerLayer* layer) { return layer->initWithType(type); });
}

void LegionManagerLayer::initUseData() {
  const msg::get_legion_info_reply& stored = IPublicData::m_legion_member_info;
  m_pNotice = dynamic_cast<engine::ui::TextField*>(seek("TextField_7"));
  if (m_pNotice == nullptr) {
    refuseInit("LegionManagerLayer", "TextField_7");
    return;
  }
  m_pNotice->setMaxLength(115);
  m_pNotice->setMaxLengthEnabled(true);
  m_pNotice->setString(stored.notice());
  // The stored level and rank are handed over one lower to become list indexes, so a stored level
  // of 30 opens index 29; the condition is used as it stands.
  const int indexes[3] = {stored.apply_cond(), saturate::add(stored.apply_lv(), -1),
                          saturate::add(stored.apply_rank(), -1)};
  const bool shown[3] = {true, true, true};
  if (!wireConditions("LegionManagerLayer", indexes, shown)) return;
  for (const char* name : {"authority_btn", "create_btn"}) {
    auto* button = dynamic_cast<engine::ui::Button*>(seek(name));
    // A missing button costs only its own action, whereas a missing notice field above refuses the
    // whole screen.
    if (button == nullptr) {
      engine::log("LegionManagerLayer: no %s", name);
      continue;
    }
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  }
}

msg::manage_legion_send LegionManagerLayer::request() const {
  auto message = baserequests::WithIdentity<msg::manage_legion_send>();
  message.set_legion_id(IPublicData::m_nLegion);
  message.set_desc(m_pNotice != nullptr ? m_pNotice->getString() : std::string());
  putConditions(message);
  return message;
}

void LegionManagerLayer::sendMsg() { baserequests::Send(69, request()); }

void LegionManagerLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "create_btn") {
    sendMsg();
  } else if (node->getName() == "authority_btn" && getLegionLayerByType(TYPE_LEGIONAUTHORITY) == nullptr) {
    // A second press opens no second table.
    LegionAnthorityLayer::createWithType(TYPE_LEGIONAUTHORITY);
  }
}
