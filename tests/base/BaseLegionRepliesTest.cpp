// The home base's legion, troop support and chat replies: the prompts and
// requests of the legion management replies, the resynchronising requests
// of failed troop support, the legion information that always shows the
// legion page, the join and legion-change pushes, the chat answers, and the
// notice bar fed with notice and bugle pushes. Replies go straight into the
// receiver; the requests they make are read back at the loopback server.
#include <string>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CEntity.h"
#include "buildings/LegionInfoLayer.h"
#include "engine/ui/ListView.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legion/MyLegionLayer.h"
#include "social/CChatLayer.h"
#include "social/CSystemNoticeLayer.h"
#include "social/ChatMsgType.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"
#include "widgets/UserInt.h"
#include "engine/ui/ListView.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;

// The error text is set only for a non-zero code, so a success header carries nothing but err_no
// 0.
msg::msg_reply Result(int err) {
  msg::msg_reply r;
  r.set_err_no(err);
  if (err != 0) r.set_err_msg("refused");
  return r;
}

// A legion screen of any kind that counts its redraws.
class RecordingLegionScreen : public LegionBaseLayer {
 public:
  // The screen is initialised with the type it is given, and the base later finds it by that type.
  // One class can therefore stand in for the legion page, the search, the log and the others.
  static RecordingLegionScreen* open(LEGION_TYPE type) {
    return engine::createWith<RecordingLegionScreen>(
        [type](RecordingLegionScreen* s) { return s->initWithType(type); });
  }
  // Replaces the drawing altogether, so a count of 1 means the base asked for exactly one redraw
  // and the stored data need not be complete enough to draw.
  void refreshUI() override { ++refreshes; }
  int refreshes = 0;
};

// The chat panel as the base finds it open, telling what it was told.
class RecordingChat : public CChatLayer {
 public:
  // The three overrides record the call and do not pass it on to CChatLayer, so what the tests see
  // is only what the base asked for.
  void agreeLegionInvite() override { calls.push_back("agree"); }
  void removeLegionChatItem(int id) override { calls.push_back("apply " + std::to_string(id)); }
  void removeLegionInviteItem(int id) override { calls.push_back("invite " + std::to_string(id)); }
  // In call order, with the kind and the id joined, such as "apply 61". A wrong id therefore fails
  // as clearly as a wrong method.
  std::vector<std::string> calls;
};

// Each test puts the player in a known legion state, hands a serialized reply or push to the
// paused base, and then checks three things: the requests at the server, the IPublicData fields,
// and the screens or prompts on the scene.
class BaseLegionReplies : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    CPromptMsg::m_lLastTime = 0;
    // The legion fields must be empty before the base is made, so that it does not start out with
    // a legion left by an earlier test.
    resetLegion();
    makeBase();
    // Pausing does not cut the base off from the tests, because recv() calls its receiver
    // directly.
    base->pause();
  }
  void TearDown() override {
    resetLegion();
    BaseTest::TearDown();
  }
  // These are static fields that outlive a test, and BaseTest::resetPlayer() does not touch them.
  // They are therefore cleared both before and after each test.
  static void resetLegion() {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_nlegionSupportTime = 0;
    IPublicData::m_legion_member_info.Clear();
    IPublicData::m_legion_log_info.Clear();
    IPublicData::m_search_legion_info.Clear();
    IPublicData::m_fortress_info.Clear();
    IPublicData::m_legion_msg_list.clear();
  }
  // Keeps the two records of membership in step: m_nLegion and the id inside m_legion_info. Only
  // id, logo, name and rank are written, and other fields of m_legion_info keep what they had.
  static void joinLegion(int id, const char* name, int rank) {
    IPublicData::m_nLegion = id;
    IPublicData::m_legion_info.set_id(id);
    IPublicData::m_legion_info.set_logo(1);
    IPublicData::m_legion_info.set_name(name);
    IPublicData::m_legion_info.set_rank(rank);
  }
  // Gives null when no screen of that type is open, which the tests also use to prove that nothing
  // was opened.
  LegionBaseLayer* screen(LegionBaseLayer::LEGION_TYPE type) const {
    return LegionBaseLayer::getLegionLayerByType(type);
  }
  // Whether a (retained) screen has left the scene once the frame's actions
  // ran: closing is a removal action.
  bool closed(engine::Node* node) {
    // Without this step a screen that was told to close would still have its parent. The caller
    // must hold a reference, since the scene's own may be dropped here and the node is read right
    // after.
    frames.step();
    return node->getParent() == nullptr;
  }
  void clearPrompts() {
    CPromptMsg::m_lLastTime = 0;
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CPromptMsg*>(child) != nullptr) child->removeFromParent();
  }
  // The own legion information request, checked field by field.
  static void expectOwnLegionRequest(const testsupport::GameTestServer::Frame& frame) {
    EXPECT_EQ(frame.cmd, 79);
    // A failed ASSERT leaves only this helper, not the test that called it. The request means the
    // player's own legion because target_uid equals uid.
    msg::get_legion_info_send request;
    ASSERT_TRUE(request.ParseFromString(frame.body));
    EXPECT_EQ(request.uid(), kUid);
    EXPECT_EQ(request.session(), basekit::kSession);
    EXPECT_EQ(request.target_uid(), kUid);
  }
  // Id and time are fixed filler. The caller adds what its message type needs through
  // mutable_msg().
  static msg::push_msg_send Push(int type) {
    msg::push_msg_send push;
    msg::msg_info* m = push.mutable_msg();
    m->set_id(90);
    m->set_type(type);
    m->set_time(1700000000);
    return push;
  }
  // A successful reply whose only member is somebody else, so the player is absent until addSelf()
  // is called.
  static msg::get_legion_info_reply LegionInfo(int legionId, const char* name) {
    msg::get_legion_info_reply r;
    *r.mutable_reply() = Result(0);
    r.set_legion_id(legionId);
    r.set_name(name);
    auto* other = r.add_members();
    other->set_uid(kUid + 1);
    other->set_name("Mate");
    other->set_lv(9);
    other->set_rank(2);
    other->set_legion_rank(1);
    other->set_last_time(0);
    return r;
  }
  // The member's rank and legion_rank differ on purpose where a test passes 4: rank is 1,
  // legion_rank is 4, and m_legion_info.rank() must become 4.
  static void addSelf(msg::get_legion_info_reply& r, int legionRank) {
    auto* self = r.add_members();
    self->set_uid(kUid);
    self->set_name("Me");
    self->set_lv(3);
    self->set_rank(1);
    self->set_legion_rank(legionRank);
    self->set_last_time(0);
  }
};

// Works for every reply type that carries its result in a msg_reply field named reply. The rest of
// the message stays unset for the caller to fill.
template <class Reply>
Reply WithResult(int err) {
  Reply r;
  *r.mutable_reply() = Result(err);
  return r;
}

// One row per command and outcome. A row names the one prompt it may show and the exact requests
// it must send, in order.
TEST_F(BaseLegionReplies, ManagementRepliesShowTheirPromptsAndAskForTheLegionAgain) {
  struct Case {
    const char* what;
    int cmd;
    int err;
    std::function<std::string()> body;
    int prompt;  // 0: none
    std::vector<int> sent;
  };
  using R = std::function<std::string()>;
  // Wraps a reply of any message type in a function returning its bytes, so that the different
  // types fit one column of the table. The reply is captured by value because the argument is gone
  // when the row runs.
  auto body = [](auto reply) -> R { return [reply] { return reply.SerializeAsString(); }; };
  const std::vector<Case> cases = {
      {"69 settings refused", 69, 1, body(WithResult<msg::manage_legion_reply>(1)), 483, {}},
      {"69 settings changed", 69, 0, body(WithResult<msg::manage_legion_reply>(0)), 0, {79}},
      {"74 rank refused", 74, 1, body(WithResult<msg::change_legion_rank_reply>(1)), 492, {}},
      {"74 rank changed", 74, 0, body(WithResult<msg::change_legion_rank_reply>(0)), 0, {79}},
      {"75 notice refused", 75, 1, body(WithResult<msg::send_legion_notice_reply>(1)), 468, {}},
      {"75 notice sent", 75, 0, body(WithResult<msg::send_legion_notice_reply>(0)), 467, {}},
      {"76 log refused", 76, 1, body(WithResult<msg::get_legion_log_reply>(1)), 473, {}},
      {"77 quit refused", 77, 1, body(WithResult<msg::quit_legion_reply>(1)), 470, {}},
      {"77 quit", 77, 0, body(WithResult<msg::quit_legion_reply>(0)), 469, {}},
      {"78 dismiss refused", 78, 1, body(WithResult<msg::dismiss_legion_reply>(1)), 472, {}},
      {"78 dismissed", 78, 0, body(WithResult<msg::dismiss_legion_reply>(0)), 471, {}},
      // Troop support resynchronises instead of saying anything.
      {"39 send-back refused", 39, 1, body(WithResult<msg::del_support_army_reply>(1)), 0, {79, 70}},
      {"39 sent back", 39, 0, body(WithResult<msg::del_support_army_reply>(0)), 0, {}},
      {"73 support refused", 73, 1, body(WithResult<msg::send_support_send_reply>(1)), 0, {17}},
      {"73 support sent", 73, 0, body(WithResult<msg::send_support_send_reply>(0)), 0, {}},
  };
  // Every prompt number used in the table. Each row checks all of them, so a row also fails when
  // it shows the prompt of another row.
  const int prompts[] = {467, 468, 469, 470, 471, 472, 473, 483, 492};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Prompts left on the scene by the row before would otherwise be counted for this one.
    clearPrompts();
    // The quit and dismiss rows empty the legion, so membership and the support time are set again
    // for each row. The 300 is non-zero so that a reset to 0 can be seen.
    joinLegion(12, "Vanguard", 2);
    IPublicData::m_nlegionSupportTime = 300;
    // The bytes need a named string that lives through the call, because the receiver gets only a
    // pointer and a length.
    const std::string b = c.body();
    const auto sent = sentBy([&] {
      base->msgRecvCallbacks(c.cmd, const_cast<char*>(b.data()), static_cast<int>(b.size()));
    });
    std::vector<int> cmds;
    for (const auto& f : sent) cmds.push_back(f.cmd);
    // Compares order as well as content: a refused 39 must ask for the legion (79) first and the
    // fortress (70) second.
    EXPECT_EQ(cmds, c.sent);
    if (!sent.empty() && sent[0].cmd == 79) expectOwnLegionRequest(sent[0]);
    if (sent.size() > 1 && sent[1].cmd == 70) {
      msg::get_fortress_info_send fortress;
      ASSERT_TRUE(fortress.ParseFromString(sent[1].body));
      EXPECT_EQ(fortress.legion_id(), 12) << "the fortress of the player's legion";
    }
    // With prompt 0 no number in the list matches, so all of them must be absent.
    for (int p : prompts) EXPECT_EQ(promptsOf(p), p == c.prompt ? 1u : 0u) << p;
    EXPECT_EQ(promptsOf(330), 0u);  // never the shared error handler
    // Only a successful 77 or 78 ends the membership. A refused quit keeps legion 12, its name and
    // the 300.
    const bool left = c.err == 0 && (c.cmd == 77 || c.cmd == 78);
    EXPECT_EQ(IPublicData::m_nLegion, left ? 0 : 12);
    EXPECT_EQ(IPublicData::m_legion_info.has_name(), !left);
    EXPECT_EQ(IPublicData::m_nlegionSupportTime, left ? 0 : 300);
  }
}

// Opens all the screens at once, then sends one reply after another, so that each reply is also
// seen to leave the screens of the others open.
TEST_F(BaseLegionReplies, SuccessfulRepliesStoreForTheScreensAndCloseTheOnesDone) {
  joinLegion(12, "Vanguard", 2);
  RecordingLegionScreen* page = RecordingLegionScreen::open(LegionBaseLayer::TYPE_MYLEGION);
  RecordingLegionScreen* search = RecordingLegionScreen::open(LegionBaseLayer::TYPE_LEGIONSEARCH);
  RecordingLegionScreen* build = RecordingLegionScreen::open(LegionBaseLayer::TYPE_LEGIONBUILD);
  RecordingLegionScreen* settings =
      RecordingLegionScreen::open(LegionBaseLayer::TYPE_LEGIONMANAGER);
  RecordingLegionScreen* log = RecordingLegionScreen::open(LegionBaseLayer::TYPE_LEGIONDAILYRECORD);
  // The extra reference keeps each pointer valid after its screen has closed, since closed() and
  // refreshes are read later. The loop at the end gives the references back.
  for (auto* s : {page, search, build, settings, log}) {
    ASSERT_NE(s, nullptr);
    s->retain();
  }
  EXPECT_EQ(page->getLocalZOrder(), LAYER_TAG_SCREEN_Z);
  EXPECT_EQ(search->getLocalZOrder(), LAYER_TAG_SUBSCREEN_Z);
  EXPECT_EQ(screen(LegionBaseLayer::TYPE_LEGIONDAILYRECORD), log);
  // The fortress panel is opened on an entity id, so some building has to stand on the map. Its id
  // is all that is used here.
  CEntity* fort = basekit::barracksAt(34);
  ASSERT_NE(fort, nullptr);
  LegionInfoLayer* fortress =
      LegionInfoLayer::createWithType(fort->getEntityID(), BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(fortress, nullptr);

  auto search71 = WithResult<msg::search_legion_reply>(0);
  recv(71, search71);
  EXPECT_EQ(search->refreshes, 1);

  auto log76 = WithResult<msg::get_legion_log_reply>(0);
  recv(76, log76);
  EXPECT_EQ(log->refreshes, 1);
  EXPECT_TRUE(IPublicData::m_legion_log_info.has_reply());

  auto fortress70 = WithResult<msg::get_fortress_info_reply>(0);
  // One troop entry must give exactly one list row, which shows that the open panel was redrawn
  // from the stored reply.
  auto* troop = fortress70.add_troops();
  troop->set_id(20001);
  troop->set_lv(1);
  troop->set_num(3);
  recv(70, fortress70);
  EXPECT_EQ(IPublicData::m_fortress_info.troops_size(), 1);
  ASSERT_NE(fortress->getListView(), nullptr);
  EXPECT_EQ(fortress->getListView()->getItems().size(), 1u) << "the list was drawn";
  // The refused reply carries no troops. Had it been stored, the size would drop from 1 to 0, so
  // the 1 below proves it was ignored.
  fortress70.clear_troops();
  *fortress70.mutable_reply() = Result(4005);
  recv(70, fortress70);
  EXPECT_EQ(IPublicData::m_fortress_info.troops_size(), 1);
  EXPECT_EQ(promptsOf(330), 1u);  // others go to the shared error handler

  // Still open after the replies to 71, 76 and 70, so the closing seen below comes from 69.
  EXPECT_FALSE(closed(settings));
  EXPECT_EQ(cmdsSentBy([&] { recv(69, WithResult<msg::manage_legion_reply>(0)); }),
            std::vector<int>{79});
  EXPECT_TRUE(closed(settings));

  IPublicData::m_nlegionSupportTime = 50;
  auto reset38 = WithResult<msg::reset_support_cd_reply>(0);
  reset38.mutable_resource()->set_diamond(90);
  recv(38, reset38);
  EXPECT_EQ(IPublicData::m_nlegionSupportTime, 0);
  EXPECT_EQ(IPublicData::m_nDiamond, 90);

  // Founding a legion: membership from the reply, the search and founding
  // screens close, the own legion is asked for.
  IPublicData::m_nLegion = 0;
  IPublicData::m_legion_info.Clear();
  auto found = WithResult<msg::create_legion_reply>(0);
  auto* legion = found.mutable_legion();
  legion->set_id(44);
  legion->set_logo(3);
  legion->set_name("Night Owls");
  legion->set_rank(3);
  found.mutable_resource()->set_gold(10);
  const auto sent = sentBy([&] { recv(72, found); });
  ASSERT_EQ(sent.size(), 1u);
  expectOwnLegionRequest(sent[0]);
  EXPECT_EQ(IPublicData::m_nLegion, 44);
  EXPECT_EQ(IPublicData::m_legion_info.name(), "Night Owls");
  EXPECT_EQ(IPublicData::m_nGold, 10);
  EXPECT_TRUE(closed(search));
  EXPECT_TRUE(closed(build));
  // Founding closes the search and founding screens but not the legion page, which is still needed
  // for the quit below.
  EXPECT_FALSE(closed(page));

  // Quitting closes the legion page; the log screen stays.
  recv(77, WithResult<msg::quit_legion_reply>(0));
  EXPECT_TRUE(closed(page));
  EXPECT_EQ(IPublicData::m_nLegion, 0);
  EXPECT_FALSE(closed(log));
  for (auto* s : {page, search, build, settings, log}) s->release();
}

// The reply is stored as member information whichever legion it describes. The player's own legion
// record follows only when the ids match, and its rank only when the player is among the members.
TEST_F(BaseLegionReplies, EveryLegionInformationShowsTheLegionPage) {
  struct Case {
    const char* what;
    int legionId;
    bool member;
    bool pageOpen;
    const char* name;  // m_legion_info.name() after
    int rank;          // m_legion_info.rank() after
  };
  const Case cases[] = {
      {"the own legion, page closed", 12, true, false, "Vanguard II", 4},
      {"the own legion, page open", 12, true, true, "Vanguard II", 4},
      {"another legion", 99, true, false, "Vanguard", 2},
      {"the own legion without the player", 12, false, false, "Vanguard II", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores name and rank for each row. The first row leaves "Vanguard II" and 4, while the row
    // for legion 99 must end with "Vanguard" and 2.
    joinLegion(12, "Vanguard", 2);
    RecordingLegionScreen* open =
        c.pageOpen ? RecordingLegionScreen::open(LegionBaseLayer::TYPE_MYLEGION) : nullptr;
    // The name is "Vanguard II" even for legion 99, so an overwrite of the player's own record
    // would show.
    msg::get_legion_info_reply r = LegionInfo(c.legionId, "Vanguard II");
    if (c.member) addSelf(r, 4);
    // The reply is not answered with another request, which could otherwise go round in a circle.
    EXPECT_EQ(cmdsSentBy([&] { recv(79, r); }), std::vector<int>{});
    EXPECT_EQ(IPublicData::m_legion_member_info.legion_id(), c.legionId);
    EXPECT_EQ(IPublicData::m_legion_info.name(), c.name);
    EXPECT_EQ(IPublicData::m_legion_info.rank(), c.rank);
    EXPECT_EQ(IPublicData::m_legion_info.id(), 12);
    // Counts by node name: an open page must be reused, not covered by a second one.
    size_t pages = 0;
    for (engine::Node* child : scene->getChildren()) pages += child->getName() == "mylegion";
    EXPECT_EQ(pages, 1u);
    if (open != nullptr) {
      EXPECT_EQ(open->refreshes, 1);
    } else {
      // With no page open the base makes a real MyLegionLayer. Its list has 2 rows when the player
      // is in the reply and 1 when only the other member is.
      auto* made = dynamic_cast<MyLegionLayer*>(screen(LegionBaseLayer::TYPE_MYLEGION));
      ASSERT_NE(made, nullptr);
      // Filled at once: a row for every member of the reply.
      EXPECT_EQ(made->getMemberList()->getItems().size(), static_cast<size_t>(r.members_size()));
      EXPECT_EQ(made->getLocalZOrder(), LAYER_TAG_SCREEN_Z);
    }
    // Takes the page off at once, so the next row starts without one unless it opens its own.
    screen(LegionBaseLayer::TYPE_MYLEGION)->removeFromParent();
  }
  // A refused one changes nothing and opens nothing.
  msg::get_legion_info_reply refused = LegionInfo(12, "Elsewhere");
  *refused.mutable_reply() = Result(4005);
  recv(79, refused);
  EXPECT_EQ(screen(LegionBaseLayer::TYPE_MYLEGION), nullptr);
  // Still the name stored by the last row of the table, not "Elsewhere".
  EXPECT_EQ(IPublicData::m_legion_member_info.name(), "Vanguard II");
  EXPECT_EQ(promptsOf(330), 1u);
}

// An accepted join sets m_nLegion in every row. Whether the rest comes from the push or from a new
// request depends on which legion screen is open.
TEST_F(BaseLegionReplies, AnAcceptedJoinFillsTheLegionOrAsksForIt) {
  struct Case {
    const char* what;
    LegionBaseLayer::LEGION_TYPE open;  // TYPE_LEGIONAUTHORITY: none of the two
    int result;
    std::vector<int> sent;
    bool searchCloses;
    int legionAfter;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"no legion screen: the push fills the legion",
       LegionBaseLayer::TYPE_LEGIONAUTHORITY,
       1,
       {},
       false,
       31,
       "Iron Fist"},
      {"the search screen closes and asks",
       LegionBaseLayer::TYPE_LEGIONSEARCH,
       1,
       {79},
       true,
       31,
       ""},
      {"the legion page asks", LegionBaseLayer::TYPE_MYLEGION, 1, {79}, false, 31, ""},
      {"a refusal does nothing", LegionBaseLayer::TYPE_LEGIONSEARCH, 0, {}, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without a legion, so the refusal row can expect 0 and an empty name.
    resetLegion();
    auto* chat = engine::createNode<RecordingChat>();
    ASSERT_NE(chat, nullptr);
    RecordingLegionScreen* open = RecordingLegionScreen::open(c.open);
    ASSERT_NE(open, nullptr);
    open->retain();
    msg::push_msg_send push = Push(CHAT_MSG_JOIN_RESULT);
    push.mutable_msg()->set_result(c.result);
    push.mutable_msg()->set_legion_id(31);
    push.mutable_msg()->set_legion_name("Iron Fist");
    EXPECT_EQ(cmdsSentBy([&] { recv(52, push); }), c.sent);
    EXPECT_EQ(IPublicData::m_nLegion, c.legionAfter);
    EXPECT_EQ(IPublicData::m_legion_info.name(), c.nameAfter);
    // The first character of nameAfter decides: "Iron Fist" expects id 31, while an empty string
    // expects the untouched id 0, since those rows leave the details to the answer of request 79.
    EXPECT_EQ(IPublicData::m_legion_info.id(), *c.nameAfter ? 31 : 0);
    // The push built here carries no rank, so even a filled legion record has rank 0.
    EXPECT_EQ(IPublicData::m_legion_info.rank(), 0);
    EXPECT_EQ(closed(open), c.searchCloses);
    EXPECT_EQ(chat->calls,
              c.result == 1 ? std::vector<std::string>{"agree"} : std::vector<std::string>{});
    open->removeFromParent();
    open->release();
    chat->removeFromParent();
  }
}

// m_nLegion takes the pushed id in all rows. Clearing, closing and asking again happen only while
// the legion page is open.
TEST_F(BaseLegionReplies, ALegionChangeFollowsTheLegionPage) {
  struct Case {
    const char* what;
    bool pageOpen;
    int legionId;
    std::vector<int> sent;
    bool infoKept;
    bool pageCloses;
  };
  const Case cases[] = {
      {"removed, page closed: the legion info stays", false, 0, {}, true, false},
      {"removed, page open: cleared and closed", true, 0, {}, false, true},
      {"moved, page open: asked for", true, 8, {79}, true, false},
      {"moved, page closed: nothing more", false, 8, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    joinLegion(12, "Vanguard", 2);
    RecordingLegionScreen* page =
        c.pageOpen ? RecordingLegionScreen::open(LegionBaseLayer::TYPE_MYLEGION) : nullptr;
    if (page != nullptr) page->retain();
    msg::push_msg_send push = Push(CHAT_MSG_LEGION_CHANGE);
    push.mutable_msg()->set_legion_id(c.legionId);
    EXPECT_EQ(cmdsSentBy([&] { recv(52, push); }), c.sent);
    EXPECT_EQ(IPublicData::m_nLegion, c.legionId);
    // The name tells whether the old record survived. After a move to legion 8 it is still
    // "Vanguard", because the new details have only been asked for.
    EXPECT_EQ(IPublicData::m_legion_info.name() == "Vanguard", c.infoKept);
    if (page != nullptr) {
      EXPECT_EQ(closed(page), c.pageCloses);
      page->removeFromParent();
      page->release();
    }
  }
}

TEST_F(BaseLegionReplies, AnsweredApplicationsAndInvitationsLeaveTheChat) {
  auto* chat = engine::createNode<RecordingChat>();
  ASSERT_NE(chat, nullptr);
  // Puts the message straight into the stored list, without a push. The base looks up the id of an
  // answer there to learn what kind of message was answered.
  auto stored = [](int id, int type) {
    msg::msg_info m;
    m.set_id(id);
    m.set_type(type);
    m.set_time(1700000000);
    IPublicData::m_legion_msg_list.push_back(m);
  };
  stored(61, CHAT_MSG_JOIN_APPLY);
  stored(62, CHAT_MSG_INVITE);
  stored(63, CHAT_MSG_INVITE);
  stored(64, CHAT_MSG_LEGION);
  struct Case {
    int id;  // 0: none
    int result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {61, 1, {"apply 61"}},   // an application, whatever its answer
      {62, 0, {"invite 62"}},  // an invitation answered with 0
      {63, 1, {}},             // answered with 1: the invitation stays
      {64, 0, {}},             // another kind of message
      {77, 0, {}},             // not stored
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    chat->calls.clear();
    auto r = WithResult<msg::send_msg_reply>(0);
    // The last row leaves the id out of the reply entirely instead of sending 0.
    if (c.id != 0) r.set_id(c.id);
    r.set_type(CHAT_MSG_JOIN_RESULT);
    r.set_result(c.result);
    recv(51, r);
    EXPECT_EQ(chat->calls, c.calls);
  }

  // A sent application marks the open page and search screen; resources
  // that come with a message are applied.
  auto* page =
      dynamic_cast<MyLegionLayer*>(MyLegionLayer::createWithType(LegionBaseLayer::TYPE_MYLEGION));
  auto* search = LegionSearchLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSEARCH);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(search, nullptr);
  // The search list is drawn from m_search_legion_info, so one entry is filled in by hand and its
  // row is taken with at(0) below.
  msg::search_legion_reply_legion_info* listed = IPublicData::m_search_legion_info.add_legions();
  listed->set_id(31);
  listed->set_title("Lions");
  listed->set_num_cur(1);
  listed->set_num_max(9);
  listed->set_apply_cond(0);
  listed->set_apply_lv(0);
  listed->set_apply_rank(0);
  listed->set_apply_stat(0);
  search->refreshUI();
  engine::Node* apply = search->getListView()->getItems().at(0)->getChildByName("apple_btn");
  // The touch has to come before the reply: the reply built below names no legion, so it cannot
  // tell by itself which row was applied to.
  search->selectEvent(apply, engine::ui::Widget::TouchEventType::ENDED);
  auto applied = WithResult<msg::send_msg_reply>(0);
  applied.set_type(CHAT_MSG_JOIN_APPLY);
  applied.mutable_resource()->set_diamond(12);
  recv(51, applied);
  EXPECT_EQ(page->getQuitMode(), MyLegionLayer::QUIT_APPLIED);
  EXPECT_EQ(userInt(apply), LegionSearchLayer::APPLY_SENT);
  EXPECT_EQ(IPublicData::m_nDiamond, 12);
  // Still empty after the last row of the table, so a sent application removes nothing from the
  // chat.
  EXPECT_TRUE(chat->calls.empty());
}

TEST_F(BaseLegionReplies, NoticePushesScrollOnTheNoticeBarOneAtATimeNoticesFirst) {
  // The bar is looked up by its tag each time, because it leaves the scene when its queues are
  // empty and a later push makes another one.
  auto barOf = [&] {
    return dynamic_cast<CSystemNoticeLayer*>(scene->getChildByTag(CSystemNoticeLayer::kTag));
  };
  auto push = [](int type, const std::string& content) {
    msg::push_msg_send p = Push(type);
    p.mutable_msg()->set_name("HQ");
    p.mutable_msg()->set_content(content);
    return p;
  };
  // A chat line is no notice.
  recv(52, push(CHAT_MSG_PUBLIC, "hello"));
  EXPECT_EQ(barOf(), nullptr);

  // Capturing starts before the push that makes the bar, or the line logged by its init would be
  // missed.
  testsupport::LogCapture log;
  recv(52, push(CHAT_MSG_BUGLE, "twenty characters ok"));
  CSystemNoticeLayer* bar = barOf();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getLocalZOrder(), LAYER_TAG_SYSTEM_NOTICE);
  EXPECT_TRUE(log.contains("before CSystemNoticeLayer::init"));
  EXPECT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_BUGLE);
  // While it scrolls, a notice and a second bugle message are only queued.
  recv(52, push(CHAT_MSG_NOTICE, "twenty characters ok"));
  recv(52, push(CHAT_MSG_BUGLE, "1234"));
  EXPECT_EQ(barOf(), bar);
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_BUGLE);
  // The message on screen counts as queued until it has scrolled: the bugle count of 2 is the
  // scrolling one plus "1234".
  EXPECT_EQ(bar->getNoticeCount(), 1u);
  EXPECT_EQ(bar->getBugleCount(), 2u);

  // Four characters a second: the tag, "HQ:" and the 20 characters take
  // between 5.75 s and 8 s; then the notice goes before the waiting bugle
  // line, and once both have scrolled the bar goes.
  frames.advance(1.0);
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_BUGLE);
  // Now 8.5 s in, past the latest end of the first line at 8 s. The notice is as long as that line
  // and started at 5.75 s at the earliest, so it cannot have ended yet.
  frames.advance(7.5);
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_NOTICE);
  EXPECT_EQ(bar->getBugleCount(), 1u);
  // Leaves ample time for the rest of the notice, at most 8 s, and the shorter bugle line after
  // it.
  frames.advance(20.0);
  EXPECT_EQ(barOf(), nullptr);

  // The next push makes a new bar; a flood keeps the queue bounded, the
  // scrolling message first.
  recv(52, push(CHAT_MSG_NOTICE, "first"));
  bar = barOf();
  ASSERT_NE(bar, nullptr);
  testsupport::LogCapture flood;
  // With "first" this makes kQueueMax + 6 notices, so 6 must be dropped, each with its own log
  // line.
  for (int i = 0; i < static_cast<int>(CSystemNoticeLayer::kQueueMax) + 5; ++i)
    recv(52, push(CHAT_MSG_NOTICE, "n" + std::to_string(i)));
  EXPECT_EQ(bar->getNoticeCount(), CSystemNoticeLayer::kQueueMax);
  EXPECT_EQ(flood.count("the oldest is dropped"), 6u);
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_NOTICE);
}

// The emptied bar leaves at the next action step; a push in between still
// finds it, and its message scrolls on it rather than leaving with it.
TEST_F(BaseLegionReplies, APushInTheFrameTheBarEmptiedScrollsItsMessage) {
  auto barOf = [&] {
    return dynamic_cast<CSystemNoticeLayer*>(scene->getChildByTag(CSystemNoticeLayer::kTag));
  };
  auto push = [](int type, const std::string& content) {
    msg::push_msg_send p = Push(type);
    p.mutable_msg()->set_name("HQ");
    p.mutable_msg()->set_content(content);
    return p;
  };
  recv(52, push(CHAT_MSG_BUGLE, "ok"));
  CSystemNoticeLayer* bar = barOf();
  ASSERT_NE(bar, nullptr);
  // The held reference keeps the bar valid for the checks below, even if its waiting removal were
  // to take it off the scene.
  auto kept = engine::hold(bar);
  // Stops in the very frame the bar empties, before its removal runs. The limit of 1200 frames
  // makes a bar that keeps showing fail the next check instead of hanging the test.
  for (int i = 0; i < 60 * 20 && bar->isShowing(); ++i) frames.step();
  ASSERT_FALSE(bar->isShowing());
  ASSERT_EQ(barOf(), bar) << "emptied, its removal still waits";
  recv(52, push(CHAT_MSG_NOTICE, "late"));
  EXPECT_TRUE(bar->isShowing());
  // The removal was due at the next action step, so two frames are enough to show that the late
  // push called it off.
  frames.step();
  frames.step();
  EXPECT_EQ(barOf(), bar);
  EXPECT_TRUE(bar->isShowing());
  EXPECT_EQ(bar->getCurrentType(), CHAT_MSG_NOTICE);
  EXPECT_EQ(bar->getNoticeCount(), 1u);
  frames.advance(10.0);
  EXPECT_EQ(barOf(), nullptr) << "once it scrolled, the bar goes";
}

}  // namespace
