// The buttons inside the chat panel's items: what each sends, with the
// id and user data the item keeps, and the play-back of a record without a
// player leaving the panel shown.
#include "ChatKit.h"
#include "engine/ui/Button.h"

namespace {

using namespace chatkit;

class ChatTaps : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    chat = panel();
  }
  // A button of that name, tag and user data, pressed as the item's would be.
  std::vector<testsupport::GameTestServer::Frame> pressed(const std::string& name, int tag, int data) {
    engine::ui::Button* b = engine::ui::Button::create();
    b->setName(name);
    b->setTag(tag);
    setUserInt(b, data);
    chat->getBackground()->addChild(b);
    auto got = sentBy([&] { chat->selectEvent(b, TouchType::ENDED); });
    b->removeFromParent();
    return got;
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatTaps, EachItemButtonSendsWithItsIdAndData) {
  IPublicData::m_nLegion = 501;
  {
    const auto got = pressed("get_reward_btn", 31, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, 57);
    msg::recv_mail_item_send take;
    ASSERT_TRUE(take.ParseFromString(got[0].body));
    EXPECT_EQ(take.id(), 31);
  }
  struct Case {
    const char* name;
    int type, result, legion;
  };
  const std::vector<Case> cases = {
      {"argee_btn", 8, 1, 501},
      {"refuse_btn", 8, 0, 501},
      {"invite_argee_btn", 11, 1, 602},
      {"invite_refuse_btn", 11, 0, 602},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = pressed(c.name, 44, 602);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, 51);
    msg::send_msg_send answer;
    ASSERT_TRUE(answer.ParseFromString(got[0].body));
    EXPECT_EQ(answer.msg().id(), 44);
    EXPECT_EQ(answer.msg().type(), c.type);
    EXPECT_EQ(answer.msg().result(), c.result);
    EXPECT_EQ(answer.msg().legion_id(), c.legion);
  }
  const auto got = pressed("show_legion_info_btn", 45, 2005);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 79);
  msg::get_legion_info_send ask;
  ASSERT_TRUE(ask.ParseFromString(got[0].body));
  EXPECT_EQ(ask.target_uid(), 2005);
}

TEST_F(ChatTaps, PlayingBackARecordWithoutAPlayerLeavesThePanelShown) {
  pressed("play_back_btn", 99, 1);
  EXPECT_TRUE(chat->isVisible());
}

TEST_F(ChatTaps, RevengeUnderTheShieldAsksFirstThenPicksTheAttacker) {
  basekit::BasePeer* home = makeBase();
  ASSERT_NE(home, nullptr);
  armyOfHalfTheCapacity();
  msg::battle_report_info record;
  record.set_id(12);
  record.set_type(0);
  record.mutable_info()->mutable_atk_user()->set_uid(3001);
  IPublicData::m_defend_report_list.push_back(record);
  home->m_nSheildCD = 600;
  const size_t before = dialogs();
  EXPECT_TRUE(pressed("revenge_btn", 12, 0).empty()) << "nothing sent before the answer";
  ASSERT_EQ(dialogs(), before + 1);
  EXPECT_EQ(chat->getRevengeId(), 12);
  CTipsLayer* tip = nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* t = dynamic_cast<CTipsLayer*>(child)) tip = t;
  ASSERT_NE(tip, nullptr);
  engine::Node* ok = find(tip, "ok_btn");
  ASSERT_NE(ok, nullptr);
  const auto got = sentBy([&] {
    touch.tapNode(ok);
    frames.advance(0.1);
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 44);
  msg::pick_enemy_uid_send pick;
  ASSERT_TRUE(pick.ParseFromString(got[0].body));
  EXPECT_EQ(pick.enemy_id(), 3001);
  EXPECT_EQ(pick.type(), 0);
  EXPECT_EQ(IPublicData::m_nBattleType, 3);
  // Without the shield it goes at once.
  home->m_nSheildCD = 0;
  const auto direct = pressed("revenge_btn", 12, 0);
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].cmd, 44);
}

}  // namespace
