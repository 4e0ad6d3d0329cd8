#pragma once
// Fixture of the chat panel and the bugle pop-up: the home base's kit (the
// session to a loopback game server, the base fixture's placements with the
// chat screen, texts, VIP table, prompts read back) without a home base,
// with the player model's chat lists emptied, and helpers that find the
// panel's widgets and build the messages it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "social/CChatLayer.h"
#include "social/MailType.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"
#include "widgets/UserInt.h"

namespace chatkit {

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

inline msg::msg_info Line(int id, int type, const std::string& content, const std::string& name = "Scout",
                          int uid = 7) {
  msg::msg_info m;
  m.set_id(id);
  m.set_type(type);
  m.set_time(1700000000 + id);
  m.set_uid(uid);
  m.set_name(name);
  m.set_content(content);
  return m;
}

// A mail (or notice) as the offline list carries it.
inline msg::mail_info Mail(int id, int type = MAIL_TYPE_MAIL, int time = 1) {
  msg::mail_info m;
  m.set_id(id);
  m.set_type(type);
  m.set_title("Mail " + std::to_string(id));
  m.set_content("text");
  m.set_time(time);
  return m;
}

class ChatTest : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    CPromptMsg::m_lLastTime = 0;
    clearModel();
  }
  void TearDown() override {
    clearModel();
    IPublicData::m_nBattleType = 0;
    BaseTest::TearDown();
  }
  static void clearModel() {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_world_msg_common_list.clear();
    IPublicData::m_world_msg_bugle_list.clear();
    IPublicData::m_world_msg_notice_list.clear();
    IPublicData::m_legion_msg_list.clear();
    IPublicData::m_mail_list.clear();
    IPublicData::m_legion_notice_list.clear();
    IPublicData::m_defend_report_list.clear();
    IPublicData::m_attacek_report_list.clear();
  }

  CChatLayer* panel() {
    CChatLayer* chat = CChatLayer::getChatLayer();
    EXPECT_NE(chat, nullptr);
    return chat;
  }
  static engine::Node* node(CChatLayer* chat, int tag) { return chat->getBackground()->getChildByTag(tag); }
  static engine::ui::Button* button(CChatLayer* chat, const std::string& name) {
    return dynamic_cast<engine::ui::Button*>(basekit::BaseTest::find(chat, name));
  }
  static CInputText* input(CChatLayer* chat, int tag) {
    engine::Node* n = node(chat, tag);
    engine::Node* box = n != nullptr ? n->getChildByName("input_bg") : nullptr;
    return box != nullptr ? dynamic_cast<CInputText*>(box->getChildByName("input_text")) : nullptr;
  }
  // Ends a touch on a widget of the panel as a player's tap would.
  static void press(CChatLayer* chat, const std::string& name) {
    engine::ui::Button* b = button(chat, name);
    ASSERT_NE(b, nullptr) << name;
    chat->selectEvent(b, TouchType::ENDED);
  }
  // The ids of a list's items, top first.
  static std::vector<int> ids(CChatLayer* chat, CHAT_TYPE_TAG tag) {
    std::vector<int> out;
    if (engine::ui::ListView* list = chat->getViewListByTag(tag))
      for (engine::ui::Widget* item : list->getItems()) out.push_back(item->getTag());
    return out;
  }
  // Opens the panel with its toggle and lets the slide end.
  void open(CChatLayer* chat) {
    touch.tapNode(chat->getToggle());
    frames.advance(0.3);
  }
  size_t dialogs() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) != nullptr;
    return n;
  }
};

}  // namespace chatkit
