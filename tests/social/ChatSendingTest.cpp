// Sending from the chat panel, at the loopback test server: the level gate,
// the guard between presses (on the fake clock), empty texts, the legion
// line's byte limit and the command words.
#include <climits>

#include "ChatKit.h"
#include "support/FakeClock.h"

namespace {

using namespace chatkit;

// Types a text into one of the panel's inputs, presses its send button and looks at what reached
// the server, what stayed in the input and which prompt came up. The wait between presses runs on
// the fake clock, so a test must advance it by three seconds before a press that should go
// through. An input left unchanged is the sign of a refused text; a sent line or an obeyed command
// word empties it.
class ChatSending : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // Level 30 is above the level gate, and the command word cases compare their numbers with it
    // and with VIP level 1.
    IPublicData::m_nLv = 30;
    IPublicData::m_nVipLv = 1;
    IPublicData::m_nRank = 4;
    IPublicData::m_sNickName = "Commander";
    chat = panel();
  }
  // Types `text` into list `tag`'s input and presses its send button; what
  // the server got.
  std::vector<testsupport::GameTestServer::Frame> send(int tag, const std::string& text) {
    CInputText* box = input(chat, tag);
    EXPECT_NE(box, nullptr);
    if (box != nullptr) box->setString(text);
    // Any tag other than the public one presses the legion button.
    const char* name = tag == CHAT_PUBLIC_CHAT ? "public_chat_send_btn" : "legion_chat_send_btn";
    return sentBy([&] { press(chat, name); });
  }
  static std::vector<int> commands(const std::vector<testsupport::GameTestServer::Frame>& frames) {
    std::vector<int> out;
    for (const auto& f : frames) out.push_back(f.cmd);
    return out;
  }
  std::string kept(int tag) { return input(chat, tag)->getString(); }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatSending, TheLevelGateTheGuardAndEmptyTextsOfThePublicList) {
  struct Case {
    const char* what;
    int level;
    double before;  // seconds on the clock before the press
    std::string text;
    std::vector<int> sent;
    bool dialog;
    bool prompt791;
    std::string left;  // the input after the press
  };
  // The cases run in order on one clock. The refused press at level 25 starts no wait, so the next
  // goes out at once. The press 2 s after it is refused without starting the wait anew, so one
  // more second, 2 + 1 = 3 after the send, is enough. The empty text does start it, which blocks
  // "late" 2 s on.
  const std::vector<Case> cases = {
      {"level 25: the dialog, nothing sent, no guard", 25, 10, "hi", {}, true, false, "hi"},
      {"level 26 right after: sent", 26, 0, "hi", {51}, false, false, ""},
      {"2 s later: too fast", 26, 2, "again", {}, false, true, "again"},
      {"3 s after the send: sent", 26, 1, "again", {51}, false, false, ""},
      {"an empty text sends nothing", 26, 3, "", {}, false, false, ""},
      {"but starts the wait", 26, 2, "late", {}, false, true, "late"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPublicData::m_nLv = c.level;
    env.clock().advance(c.before);
    CPromptMsg::m_lLastTime = 0;
    const size_t before = dialogs();
    const auto got = send(CHAT_PUBLIC_CHAT, c.text);
    EXPECT_EQ(commands(got), c.sent);
    EXPECT_EQ(dialogs() > before, c.dialog);
    // Compared with zero and not with an earlier count, so prompts of the case before must be out
    // of the scene.
    EXPECT_EQ(promptsOf(791) > 0, c.prompt791);
    EXPECT_EQ(kept(CHAT_PUBLIC_CHAT), c.left);
    if (!got.empty()) {
      msg::send_msg_send line;
      ASSERT_TRUE(line.ParseFromString(got[0].body));
      EXPECT_EQ(line.msg().type(), 1);
      EXPECT_EQ(line.msg().content(), c.text);
      EXPECT_EQ(line.msg().name(), "Commander");
      EXPECT_EQ(line.msg().rank(), 4);
    }
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CTipsLayer*>(child) || dynamic_cast<CPromptMsg*>(child)) child->removeFromParent();
  }
}

TEST_F(ChatSending, ALegionLineCountsBytesAndKeepsItsOwnGuard) {
  IPublicData::m_nLegion = 501;
  IPublicData::m_legion_info.set_id(501);
  press(chat, "legion_chat_btn");
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += "\xe5\x86\x9b";  // three bytes each
  seventeen = sixteen + "\xe5\x86\x9b";
  ASSERT_EQ(sixteen.size(), 48u);
  // Seventeen characters are 51 bytes and are refused, while sixteen are 48 and pass; a limit
  // counted in characters would not tell such texts from short ASCII ones.
  auto got = send(CHAT_LEGION_CHAT, seventeen);
  EXPECT_EQ(commands(got), std::vector<int>{});
  EXPECT_GT(promptsOf(790), 0u);
  EXPECT_EQ(kept(CHAT_LEGION_CHAT), seventeen);
  // Long enough to clear the wait whether or not the refused press started one.
  env.clock().advance(3);
  CPromptMsg::m_lLastTime = 0;
  got = send(CHAT_LEGION_CHAT, sixteen);
  ASSERT_EQ(commands(got), std::vector<int>{51});
  msg::send_msg_send line;
  ASSERT_TRUE(line.ParseFromString(got[0].body));
  EXPECT_EQ(line.msg().type(), 2);
  EXPECT_EQ(line.msg().legion_id(), 501);
  EXPECT_EQ(line.msg().content(), sixteen);
  EXPECT_EQ(kept(CHAT_LEGION_CHAT), "");
  // The public button keeps a guard of its own.
  EXPECT_EQ(commands(send(CHAT_PUBLIC_CHAT, "world")), std::vector<int>{51});
}

TEST_F(ChatSending, ASetBackClockDoesNotBlockTheNextSend) {
  EXPECT_EQ(commands(send(CHAT_PUBLIC_CHAT, "one")), std::vector<int>{51});
  env.clock().advance(3);
  // The wall clock now reads earlier than at the first send although three seconds have passed; a
  // wait measured on it would see a negative gap and block.
  env.clock().advanceWall(-3600);  // the device clock set back an hour
  EXPECT_EQ(commands(send(CHAT_PUBLIC_CHAT, "two")), std::vector<int>{51});
}

TEST_F(ChatSending, CommandWords) {
  struct Case {
    std::string text;
    std::vector<int> sent;
    int enemy;  // of a 44
    int battleType;
    bool cleared;
  };
  // Only xolbi sends anything; the other words act locally, and an emptied input shows that they
  // were taken. For "abcdef4242 xolbi" the number is read at a fixed place, the word's five
  // characters plus one separator from the start of the text, which is where 4242 begins.
  const std::vector<Case> cases = {
      {"qxrolfetab 500", {}, 0, 0, true},
      {"wybrecuvo 5", {}, 0, 0, true},
      {"pelkidwox 5", {}, 0, 0, true},
      {"zatrevulmec 5", {}, 0, 0, true},
      {"hovquadrelip 5", {}, 0, 0, true},
      {"xolbi 12345", {44}, 12345, 2, true},
      {"ruvesk 10", {}, 0, 0, false},   // not above the level (30)
      {"ruvesk 31", {}, 0, 0, true},    // up to the table's last level + 1
      {"ruvesk 32", {}, 0, 0, false},
      {"dafnoquer 1", {}, 0, 0, false},  // not above the VIP level (1)
      {"dafnoquer 2", {}, 0, 0, true},
      {"qxrolfetab", {}, 0, 0, true},    // the word alone
      {"xolbi", {44}, 0, 2, true},
      {"abcdef4242 xolbi", {44}, 4242, 2, true},  // after other text: read after six characters
      {"xolbi   77", {44}, 77, 2, true},            // blanks skipped, as for every word
      {"xolbi -5", {44}, -5, 2, true},              // and the sign taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A 44 leaves battle type 2 in this global, so it is reset for the cases that expect 0.
    IPublicData::m_nBattleType = 0;
    env.clock().advance(3);
    const auto got = send(CHAT_PUBLIC_CHAT, c.text);
    ASSERT_EQ(commands(got), c.sent);
    if (!got.empty()) {
      msg::pick_enemy_uid_send pick;
      ASSERT_TRUE(pick.ParseFromString(got[0].body));
      EXPECT_EQ(pick.enemy_id(), c.enemy);
      EXPECT_EQ(pick.type(), 0);
    }
    EXPECT_EQ(IPublicData::m_nBattleType, c.battleType);
    EXPECT_EQ(kept(CHAT_PUBLIC_CHAT), c.cleared ? "" : c.text);
  }
}

// Needs no panel or session, since commandNumber is static.
TEST(ChatCommandNumber, ReadAfterTheWordAndItsSeparatorSaturating) {
  struct Case {
    std::string text;
    int n;
  };
  // Reading stops at the first non-digit, so "+7x" gives 7, and no digits at all give 0. Values
  // beyond int are held at its limits: 99999999999 becomes 2147483647. The longest number
  // overflows 64 bits too, so reading into a wider type and clamping afterwards would not be
  // enough.
  const std::vector<Case> cases = {
      {"ruvesk 10", 10},        {"ruvesk   +7x", 7},  {"ruvesk -12", -12},
      {"ruvesk", 0},            {"ruvesk ", 0},      {"ruvesk abc", 0},
      {"ruvesk 99999999999", INT_MAX},               {"ruvesk -99999999999", INT_MIN},
      {"ruvesk 2147483647", INT_MAX},                {"ruvesk 99999999999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(CChatLayer::commandNumber(c.text, 6), c.n) << c.text;
}

}  // namespace
