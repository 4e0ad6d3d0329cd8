#pragma once
// The legion-battle screens' fixture for the report list, the result
// window, the member selection and the defence-base editor: the home base's
// tables and loopback session, the player in legion 501, the shipped
// legion-battle sheets, and replies handed straight to a screen's receiver.
#include <functional>
#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "data/IPublicData.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "support/NodeTree.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"

namespace lbkit {

template <class Screen, class Message>
void deliver(Screen* screen, int cmd, const Message& m) {
  const std::string body = m.SerializePartialAsString();
  screen->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
}

inline msg::msg_reply ok() {
  msg::msg_reply r;
  r.set_err_no(0);
  return r;
}

class LBScreenTest : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    base->pause();
    IPublicData::m_nLegion = 501;
    IPublicData::m_legion_info.set_id(501);
    IPublicData::m_legion_info.set_name("Iron Legion");
    IPublicData::m_rb_info_data.Clear();
    IPublicData::m_rb_info_data.set_battle_id(9);
    CPromptMsg::m_lLastTime = 0;
    for (const char* sheet : {"ui/legionbattle@1.plist", "ui/legionbattle1@1.plist",
                              "ui/legionbattle3@1.plist"})
      engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  }
  void TearDown() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_rb_info_data.Clear();
    BaseTest::TearDown();
  }
  // The confirmation dialogs on the scene, the topmost last.
  std::vector<CTipsLayer*> dialogs() const {
    std::vector<CTipsLayer*> out;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) out.push_back(tips);
    return out;
  }
  std::string dialogText() const {
    const auto open = dialogs();
    if (open.empty()) return "<no dialog>";
    auto* desc = dynamic_cast<engine::ui::Text*>(
        engine::ui::Helper::seekWidgetByName(open.back(), "desc_lab"));
    return desc != nullptr ? desc->getString() : "<no desc_lab>";
  }
  void pressDialog(const char* button) {
    const auto open = dialogs();
    ASSERT_FALSE(open.empty());
    engine::Node* pressed = engine::ui::Helper::seekWidgetByName(open.back(), button);
    ASSERT_NE(pressed, nullptr);
    touch.tapNode(pressed);
    frames.advance(0.1);
  }
  // The requests of command `cmd` that `act` made, parsed; the waits for
  // the loopback step frames of `dt` game seconds (testsupport::pumpUntil).
  template <class Message>
  std::vector<Message> sentOf(int cmd, const std::function<void()>& act, float dt = 1.0f / 60) {
    std::vector<Message> out;
    for (const auto& frame : sentBy(act, dt)) {
      if (frame.cmd != cmd) continue;
      Message m;
      EXPECT_TRUE(m.ParseFromString(frame.body));
      out.push_back(m);
    }
    return out;
  }
};

}  // namespace lbkit
