// The chat panel's red marks: which buttons carry one for the news bits, the
// list on screen, the group and the open flag; and the offline time written
// only when a shown defence mark goes.
#include "ChatKit.h"
#include "engine/storage/UserDefault.h"

namespace {

using namespace chatkit;

class ChatMarks : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    IPublicData::m_nLegion = 501;
    chat = panel();
  }
  static bool marked(engine::Node* n) { return n != nullptr && n->getChildByName("red_remind") != nullptr; }
  static int marks(engine::Node* n) {
    int count = 0;
    for (engine::Node* child : n->getChildren()) count += child->getName() == "red_remind";
    return count;
  }
  // The buttons that carry a mark, in a fixed order.
  std::string holders() {
    std::string out;
    for (const char* name : {"legion_chat_btn", "battle_record_btn", "mail_btn", "chat_btn", "top_btn_l", "top_btn_r"})
      if (marked(button(chat, name))) out += std::string(out.empty() ? "" : " ") + name;
    return out;
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatMarks, EachMarkStandsWhereItsNewsIsNotOnScreen) {
  struct Case {
    std::vector<const char*> presses;  // the group and top buttons, in order
    std::vector<int> news;             // keys 4, 5, 7, 10 raised after them
    bool open;
    const char* holders;
  };
  const std::vector<Case> cases = {
      {{"public_chat_btn"}, {4}, false, "legion_chat_btn chat_btn"},
      {{"legion_chat_btn"}, {4}, false, "chat_btn"},
      {{"legion_chat_btn"}, {4}, true, ""},
      {{"legion_chat_btn"}, {5}, true, "legion_chat_btn chat_btn top_btn_r"},
      {{"legion_chat_btn", "top_btn_r"}, {4}, true, "legion_chat_btn chat_btn top_btn_l"},
      {{"battle_record_btn", "top_btn_r"}, {7}, true, "battle_record_btn chat_btn top_btn_l"},
      {{"battle_record_btn", "top_btn_l"}, {7}, false, "chat_btn"},
      {{"mail_btn"}, {10}, true, ""},
      {{"mail_btn"}, {4, 10}, true, "legion_chat_btn chat_btn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holders);
    chat->removeFromParent();
    chat = panel();
    if (c.open) open(chat);
    for (const char* name : c.presses) press(chat, name);
    for (int key : c.news)
      if (chat->changeRedRemind(key, true)) chat->changeRedRemindTip();
    EXPECT_EQ(holders(), c.holders);
  }
  // Both legion bits: one mark, kept while bit 0 stays when list 6 is seen.
  chat->removeFromParent();
  chat = panel();
  open(chat);
  press(chat, "legion_chat_btn");
  press(chat, "top_btn_r");  // the legion group keeps list 6
  press(chat, "public_chat_btn");
  chat->changeRedRemind(4, true);
  chat->changeRedRemind(5, true);
  chat->changeRedRemindTip();
  EXPECT_EQ(marks(button(chat, "legion_chat_btn")), 1);
  press(chat, "legion_chat_btn");
  EXPECT_EQ(chat->getShowList(), CHAT_LEGION_NOTICE);
  EXPECT_FALSE(chat->getRedRemid(1));
  EXPECT_TRUE(chat->getRedRemid(0));
  EXPECT_EQ(marks(button(chat, "legion_chat_btn")), 1);
  EXPECT_FALSE(chat->changeRedRemind(6, true));
  EXPECT_FALSE(chat->changeRedRemind(2, false));
}

TEST_F(ChatMarks, TheOfflineTimeIsWrittenOnlyWhenAShownDefenceMarkGoes) {
  engine::UserDefault* store = engine::UserDefault::getInstance();
  store->setIntegerForKey("offline_time", 5);
  IPublicData::m_nOfflineTime = 5;
  // Raised while the defence list is on screen: no mark, and clearing it
  // writes nothing.
  press(chat, "battle_record_btn");
  chat->changeRedRemind(7, true);
  chat->changeRedRemindTip();
  EXPECT_FALSE(marked(button(chat, "battle_record_btn")));
  press(chat, "top_btn_r");
  EXPECT_TRUE(chat->getRedRemid(2)) << "the attack list clears nothing";
  EXPECT_EQ(store->getIntegerForKey("offline_time", 0), 5);
  // Shown on the button, then seen: written, the model's time untouched.
  press(chat, "mail_btn");
  chat->changeRedRemindTip();  // as the next news would
  ASSERT_TRUE(marked(button(chat, "battle_record_btn")));
  env.clock().advanceWall(100);
  press(chat, "battle_record_btn");
  press(chat, "top_btn_l");
  EXPECT_FALSE(chat->getRedRemid(2));
  EXPECT_FALSE(marked(button(chat, "battle_record_btn")));
  EXPECT_EQ(store->getIntegerForKey("offline_time", 0), static_cast<int>(engine::Clock::wallSeconds()));
  EXPECT_EQ(IPublicData::m_nOfflineTime, 5);
}

}  // namespace
