// The home base's share of the session: its replies to the nickname, task
// and achievement rewards and the login notices, the requests it makes after
// the player information, the login pop-up chain (notices, daily draw,
// attack notice), the level-up notice and the back key. Bodies go in through
// the session's inbox; requests are read back at a loopback server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/CBaseLayer.h"
#include "session/NetLoadingLayer.h"
#include "engine/core/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/AttackLayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/CLoginNoticesLayer.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"
#include "session/UserNameSetLayer.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/WidgetsTestBase.h"

using engine::ui::Helper;
using testsupport::GameTestServer;

namespace {

// The identity is shared by the fixture and the login replies below, so a login leaves the session
// as SetUp made it. The uid also shows up in the recorded role report, as "role 77 ...".
constexpr int kUid = 77;
const char kSession[] = "base-session";

// The home base without its login exchange.
class BasePeer : public CBaseLayer {
 public:
  // The base adds itself to the running scene (`scene`) as it starts.
  static BasePeer* addTo(engine::Node* scene) {
    auto* base = engine::createNode<BasePeer>();
    // The ASSERT macros return without a value and so can't be used in a function that returns a
    // pointer. These checks don't stop, which is why the next line guards against null itself.
    EXPECT_NE(base, nullptr);
    EXPECT_EQ(base != nullptr ? base->getParent() : nullptr, scene);
    // Its first request (10 or 13) armed the wait overlay, which swallows
    // touches; these tests answer neither.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) {
      wait->setCmdRecv(10);
      wait->setCmdRecv(13);
    }
    return base;
  }
};

// Records the platform calls the home base makes.
class RecordingHost : public PlatformBridge {
 public:
  void doSdkCreateRole(const std::string& name) override { calls.push_back("create " + name); }
  void doSdkUserNameChange(const std::string& name) override { calls.push_back("rename " + name); }
  void doSdkUpgrade(int level) override { calls.push_back("upgrade " + std::to_string(level)); }
  // Of the eight arguments only the uid and the registration time are kept, so a report with uid
  // 77 and time 1234567 is recorded as "role 77 1234567".
  void doSdkLoginRole(const std::string&, int, int uid, const std::string&, int, const std::string&,
                      int, int registered) override {
    calls.push_back("role " + std::to_string(uid) + " " + std::to_string(registered));
  }
  void doSdkQuit(bool confirm) override { calls.push_back(confirm ? "quit 1" : "quit 0"); }
  // Calls pile up in the order they were made for as long as the fixture lives. A test that
  // compares the whole vector therefore also proves that no other recorded call came before or
  // between.
  std::vector<std::string> calls;
};

msg::msg_reply Result(int err, const char* text = "") {
  msg::msg_reply r;
  r.set_err_no(err);
  // An empty text leaves err_msg unset rather than set to an empty string, so a plain Result(0)
  // carries the number alone. The pointer itself must not be null, as it is dereferenced here.
  if (*text) r.set_err_msg(text);
  return r;
}

// A count of 0 gives a successful reply with an empty list, which is not the same as a failed one:
// the first lets the login chain go on, the second ends it.
msg::get_activity_notice_reply Notices(int count) {
  msg::get_activity_notice_reply reply;
  *reply.mutable_reply() = Result(0);
  for (int i = 0; i < count; ++i) {
    auto* n = reply.add_notice_list();
    n->set_title("Notice " + std::to_string(i));
    n->set_date_des("Today");
    n->set_content("Text");
  }
  return reply;
}

// Looks at the direct children only and returns the first whose dynamic type is T or derives from
// it, or null. The scene keeps the ownership of the node.
template <typename T>
T* childOf(engine::Node* scene) {
  for (engine::Node* child : scene->getChildren())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

// The members that the table cases use are public: a lambda in a test body has the access of that
// test's own derived class, which does not reach protected members through a plain HomeBase
// reference.
class HomeBase : public widgetstest::WidgetsTest {
 public:
  using WidgetsTest::frames;
  using WidgetsTest::scene;

 protected:
  // The order matters. The base makes its first request while it is being created, so the
  // connection, the identity and the platform host have to stand before it does. The static values
  // are set afresh because they outlive a single test.
  void SetUp() override {
    WidgetsTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with `base`
    // still null when the connection can't be made. TearDown runs all the same.
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    IPublicData::setSessionIdentity(kUid, kSession);
    IPublicData::m_sNickName = "Old";
    IPublicData::m_sPUid = "platform-1";
    IPublicData::b_BeAttacked = false;
    CPromptMsg::m_lLastTime = 0;
    PlatformBridge::setInstance(&host);
    base = BasePeer::addTo(scene);
  }
  void TearDown() override {
    // `host` is a member of this fixture and dies with it, while the bridge's instance is static.
    // Clearing it here keeps the bridge from pointing at a destroyed object.
    PlatformBridge::setInstance(nullptr);
    IPublicData::b_BeAttacked = false;
    IPublicData::m_sPUid.clear();
    WidgetsTest::TearDown();
  }

 public:
  // Puts a reply into the session's inbox as if it had come from the network, then runs one frame
  // so that the base has handled it by the time this returns. That is why callers can check the
  // outcome on their next line.
  template <typename Message>
  void deliver(int cmd, const Message& m) {
    // The partial form also serializes a message that lacks required fields, which the
    // unparsable-reply test depends on.
    const std::string body = m.SerializePartialAsString();
    // The extra byte makes the block at least one byte long even for an empty body, and leaves a
    // zero behind the data. The length handed to AddMsg leaves it out. The block is not freed
    // here.
    void* data = std::calloc(body.size() + 1, 1);
    std::memcpy(data, body.data(), body.size());
    ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
    frames.step();
  }
  // The requests (heartbeats left out) that `act` made, in order: marker
  // requests (81) sent before and after it prove that they all arrived.
  std::vector<GameTestServer::Frame> sentBy(const std::function<void()>& act) {
    return testsupport::requestsSentBy(server, act);
  }
  // Gives the command numbers without the bodies, for checks on which requests went out and in
  // what order. An empty vector means that `act` caused none.
  std::vector<int> cmdsSentBy(const std::function<void()>& act) {
    return testsupport::commandsSentBy(server, act);
  }
  engine::Node* named(const char* name) { return scene->getChildByName(name); }

  // Members are built from the top down and destroyed in reverse, so the kit exists before the
  // server and the host and outlives both.
  testsupport::SessionTestKit kit;
  GameTestServer server;
  RecordingHost host;
  // Not owned: the scene holds the base. A test that removes it must set this to null, since the
  // node may be gone after that.
  BasePeer* base = nullptr;
};

struct Case {
  const char* name;
  std::function<void(HomeBase&)> run;
};

// All cases run on one fixture with the same base and scene, so what one leaves open is still
// there for the next. Cases remove the dialogs they open themselves, and the loop resets the rest.
// A failed ASSERT inside a case returns from its lambda only, so the later cases still run.
TEST_F(HomeBase, RepliesTable) {
  const std::vector<Case> cases = {
      {"13 asks for the base (none stands), the troops, all tasks, the achievements and the "
       "activities, then the rank reward state",
       [](HomeBase& t) {
         msg::user_info_reply r;
         *r.mutable_reply() = Result(0);
         const auto sent = t.sentBy([&] { t.deliver(13, r); });
         std::vector<int> cmds;
         for (const auto& f : sent) cmds.push_back(f.cmd);
         ASSERT_EQ(cmds, (std::vector<int>{14, 17, 60, 64, 260, 241}));
         msg::get_task_info_send tasks;
         // Index 2 is the request 60 in the order asserted above. That assertion also guarantees
         // that the element exists. Type 0 is how the request asks for the tasks of all types.
         ASSERT_TRUE(tasks.ParseFromString(sent[2].body));
         EXPECT_EQ(tasks.type(), 0);
         EXPECT_EQ(tasks.uid(), kUid);
       }},
      {"15 errors: 1011 the server's text, 1008 a prompt, others nothing",
       [](HomeBase& t) {
         msg::change_nickname_reply r;
         *r.mutable_reply() = Result(1011, "Name taken");
         t.deliver(15, r);
         auto* tips = dynamic_cast<CTipsLayer*>(t.scene->getChildByTag(LAYER_TAG_TIPS));
         ASSERT_NE(tips, nullptr);
         auto* desc = dynamic_cast<engine::ui::Text*>(Helper::seekWidgetByName(tips, "desc_lab"));
         ASSERT_NE(desc, nullptr);
         EXPECT_EQ(desc->getString(), "Name taken");
         // Without this the tips of the 1011 reply would still stand, and the null check after the
         // 1005 reply would say nothing about that reply.
         tips->removeFromParent();
         *r.mutable_reply() = Result(1005, "Ignored");
         t.deliver(15, r);
         EXPECT_EQ(t.scene->getChildByTag(LAYER_TAG_TIPS), nullptr);
         EXPECT_EQ(childOf<CPromptMsg>(t.scene), nullptr);
         *r.mutable_reply() = Result(1008);
         t.deliver(15, r);
         EXPECT_NE(childOf<CPromptMsg>(t.scene), nullptr);
         EXPECT_EQ(IPublicData::m_sNickName, "Old");
       }},
      {"15 a suggestion goes into the open dialog",
       [](HomeBase& t) {
         UserNameSetLayer* dialog = UserNameSetLayer::create(true, 0);
         ASSERT_NE(dialog, nullptr);
         dialog->setInputText("typed");
         msg::change_nickname_reply r;
         *r.mutable_reply() = Result(0);
         // Type 1 marks a suggested name: it replaces the typed text in the dialog but leaves the
         // player's nickname alone. Type 0, in the next case, is a name that has been accepted.
         r.set_type(1);
         r.set_nickname("Dice");
         t.deliver(15, r);
         EXPECT_EQ(dialog->getInputText(), "Dice");
         EXPECT_EQ(IPublicData::m_sNickName, "Old");
         dialog->removeFromParent();
       }},
      {"15 the first real name creates the role, a later one renames it",
       [](HomeBase& t) {
         // A nickname equal to the platform id stands for a player who has not chosen a name yet.
         // The first accepted name, "Ace", is therefore reported as a creation. By the second
         // reply the nickname is "Ace" and no longer the id, so "Bee" is reported as a rename.
         IPublicData::m_sNickName = IPublicData::m_sPUid;
         ASSERT_NE(UserNameSetLayer::create(false, 0), nullptr);
         msg::change_nickname_reply r;
         *r.mutable_reply() = Result(0);
         r.set_type(0);
         r.set_nickname("Ace");
         EXPECT_EQ(t.cmdsSentBy([&] { t.deliver(15, r); }), std::vector<int>{13});
         t.frames.step();
         EXPECT_EQ(IPublicData::m_sNickName, "Ace");
         EXPECT_EQ(UserNameSetLayer::getUserNameSetLayer(), nullptr);
         r.set_nickname("Bee");
         t.deliver(15, r);
         EXPECT_EQ(IPublicData::m_sNickName, "Bee");
         EXPECT_EQ(t.host.calls, (std::vector<std::string>{"create Ace", "rename Bee"}));
       }},
      {"62 applies the resources and asks again for tasks of its type above id 1",
       [](HomeBase& t) {
         msg::get_task_reward_reply r;
         *r.mutable_reply() = Result(0);
         r.set_id(5);
         r.set_type(2);
         r.mutable_resource()->set_gold(777);
         const auto sent = t.sentBy([&] { t.deliver(62, r); });
         EXPECT_EQ(IPublicData::m_nGold, 777);
         ASSERT_EQ(sent.size(), 1u);
         msg::get_task_info_send tasks;
         ASSERT_TRUE(tasks.ParseFromString(sent[0].body));
         EXPECT_EQ(tasks.type(), 2);
         // The same successful reply with id 1 asks for nothing, where id 5 asked for the list of
         // type 2. The limit is the id, not the type.
         r.set_id(1);
         EXPECT_TRUE(t.cmdsSentBy([&] { t.deliver(62, r); }).empty());
         *r.mutable_reply() = Result(3, "no");
         // This id would lead to a request if the reply had succeeded, and the gold of 1 would
         // show if it were applied. Neither happens, so the error is checked before both steps.
         r.set_id(9);
         r.mutable_resource()->set_gold(1);
         EXPECT_TRUE(t.cmdsSentBy([&] { t.deliver(62, r); }).empty());
         EXPECT_EQ(IPublicData::m_nGold, 777);
       }},
      {"263 while the notices stand shows no second list",
       [](HomeBase& t) {
         // With the cache permissive the picture of the close button is found, without which the
         // notices would not open at all.
         engine::SpriteFrameCache::getInstance()->setPermissive(true);
         testsupport::LogCapture log;
         t.deliver(263, Notices(2));
         // The second reply has three notices and the first had two, so a list of two items
         // further down proves that the open one was neither replaced nor extended.
         t.deliver(263, Notices(3));
         size_t shown = 0;
         for (engine::Node* child : t.scene->getChildren())
           shown += dynamic_cast<CLoginNoticesLayer*>(child) != nullptr;
         EXPECT_EQ(shown, 1u);
         auto* notices = dynamic_cast<CLoginNoticesLayer*>(t.named(CLoginNoticesLayer::kName));
         ASSERT_NE(notices, nullptr);
         EXPECT_EQ(notices->getListView()->getItems().size(), 2u);
         EXPECT_EQ(log.count("CBaseLayer: the login notices are open, reply 263 ignored"), 1u);
         notices->removeFromParent();
         t.frames.step();
       }},
      {"66 asks for the achievements again, only on success",
       [](HomeBase& t) {
         msg::get_achievement_reward_reply r;
         *r.mutable_reply() = Result(0);
         EXPECT_EQ(t.cmdsSentBy([&] { t.deliver(66, r); }), std::vector<int>{64});
         *r.mutable_reply() = Result(4, "no");
         EXPECT_TRUE(t.cmdsSentBy([&] { t.deliver(66, r); }).empty());
       }},
  };
  // The call record, the nickname and the prompt's last time are put back before each case, so its
  // exact comparisons don't depend on the case before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    IPublicData::m_sNickName = "Old";
    CPromptMsg::m_lLastTime = 0;
    c.run(*this);
  }
}

TEST_F(HomeBase, AnUnparsableReplyIsLoggedWithItsCommandAndChangesNothing) {
  testsupport::LogCapture log;
  // A value other than zero shows that no handler overwrites the gold with a default taken from a
  // body it could not parse. It is put back at the end because the field is static.
  IPublicData::m_nGold = 40;
  for (int cmd : {10, 13, 14, 15, 17, 62, 66, 263}) {
    SCOPED_TRACE(cmd);
    msg::user_info_reply empty;  // lacks its required result: no reply parses
    deliver(cmd, empty);
    // One capture covers the whole loop, so a count of exactly one also shows that no command was
    // logged twice or under the number of another in the list.
    EXPECT_EQ(log.count("parseError cmd = " + std::to_string(cmd)), 1u);
  }
  EXPECT_EQ(IPublicData::m_nGold, 40);
  IPublicData::m_nGold = 0;
}

TEST_F(HomeBase, NoticesReplyStartsTheLoginPopups) {
  // One row sets the state the base finds when reply 263 comes in and names the pop-up expected at
  // once and after the delay. At most one pop-up is expected in a row, even when several could be
  // shown.
  struct Chain {
    const char* name;
    int notices;
    bool err;
    bool closeButton;  // its picture can be found
    bool draw;
    bool attacked;
    const char* atOnce;  // the pop-up right after the reply, or null
    const char* later;   // the pop-up 0.1 s later, or null
  };
  const std::vector<Chain> chains = {
      {"notices", 2, false, true, true, true, CLoginNoticesLayer::kName, nullptr},
      {"none, the draw offered", 0, false, true, true, true, nullptr, CDailyLotteryLayer::kName},
      {"none, attacked", 0, false, true, false, true, nullptr, AttackLayer::kName},
      {"none, nothing to show", 0, false, true, false, false, nullptr, nullptr},
      {"a failed reply shows nothing", 0, true, true, true, true, nullptr, nullptr},
      // Without its close button the notices are left out; the chain goes on.
      {"notices without a close button", 2, false, false, false, true, nullptr, AttackLayer::kName},
  };
  for (const auto& c : chains) {
    SCOPED_TRACE(c.name);
    engine::SpriteFrameCache::getInstance()->setPermissive(c.closeButton);
    base->setDailyDraw(c.draw);
    IPublicData::b_BeAttacked = c.attacked;
    msg::get_activity_notice_reply reply = Notices(c.notices);
    // The result is replaced after the reply has been built. In this row a draw and an attack are
    // both waiting, yet nothing may open, so an error ends the whole chain and not just the
    // notices.
    if (c.err) *reply.mutable_reply() = Result(1, "closed");
    deliver(263, reply);
    // The expected names are compared with these by address, not by text. That works because the
    // table uses the same kName constants; a string literal with equal text in a row need not
    // match.
    const char* all[] = {CLoginNoticesLayer::kName, CDailyLotteryLayer::kName, AttackLayer::kName};
    for (const char* name : all)
      EXPECT_EQ(named(name) != nullptr, c.atOnce == name) << "at once: " << name;
    if (c.atOnce == CLoginNoticesLayer::kName) {
      auto* notices = dynamic_cast<CLoginNoticesLayer*>(named(c.atOnce));
      ASSERT_NE(notices->getListView(), nullptr);
      EXPECT_EQ(notices->getListView()->getItems().size(), static_cast<size_t>(c.notices));
    }
    // The next link of the chain opens after a delay. In the row "none, the draw offered" nothing
    // stands right after the reply, and then the draw opens, while the attack notice stays away
    // although the player was attacked.
    frames.advance(0.1);
    frames.step();
    for (const char* name : all) {
      // A pop-up shown at once must still be there after the delay, with nothing opened beside it:
      // the first row has both a draw and an attack waiting behind the notices.
      const bool expected = c.atOnce == name || c.later == name;
      EXPECT_EQ(named(name) != nullptr, expected) << "later: " << name;
    }
    // The rows share one scene, so a pop-up left standing would be counted in the next row.
    for (const char* name : all)
      if (engine::Node* node = named(name)) node->removeFromParent();
  }
}

TEST_F(HomeBase, DailyDrawComesBeforeTheAttackNoticeAndClosesIntoIt) {
  IPublicData::b_BeAttacked = true;
  base->setDailyDraw(true);
  // Other kinds open nothing; kind 3 never opens the draw.
  base->showLoginThreeLayer(1);
  EXPECT_EQ(named(CDailyLotteryLayer::kName), nullptr);
  EXPECT_EQ(named(AttackLayer::kName), nullptr);
  // The draw is still on offer here, so the attack notice shows that kind 3 goes past it rather
  // than finding nothing to draw.
  base->showLoginThreeLayer(3);
  EXPECT_EQ(named(CDailyLotteryLayer::kName), nullptr);
  ASSERT_NE(named(AttackLayer::kName), nullptr);
  // Cleared away so that the null check after kind 2 tells whether the draw held the attack notice
  // back.
  named(AttackLayer::kName)->removeFromParent();

  base->showLoginThreeLayer(2);
  auto* draw = dynamic_cast<CDailyLotteryLayer*>(named(CDailyLotteryLayer::kName));
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->getLocalZOrder(), LAYER_TAG_TRANSITION);
  EXPECT_EQ(named(AttackLayer::kName), nullptr);
  // Closing the draw by its button carries the chain on: the attack flag is still set, so the
  // attack notice takes its place by the next frame.
  touch.tapNode(Helper::seekWidgetByName(draw, "clost_btn"));
  frames.step();
  EXPECT_EQ(named(CDailyLotteryLayer::kName), nullptr);
  EXPECT_NE(named(AttackLayer::kName), nullptr);
}

TEST_F(HomeBase, AwaitedTaskRewardShowsThePopupWhoseClosingAnnouncesTheLevel) {
  // The reply gives level 4, so starting from 3 makes it a rise. The level is set back to 3 before
  // the second delivery, or that one would bring no rise to announce.
  IPublicData::m_nLv = 3;
  msg::get_task_reward_reply r;
  *r.mutable_reply() = Result(0);
  r.set_id(1);  // no new task list for the first task
  r.set_type(1);
  r.mutable_resource()->set_lv(4);
  r.mutable_resource()->set_exp(10);
  r.mutable_reward()->set_gold(300);
  r.mutable_reward()->set_exp(50);
  // A claim made on the player's behalf is not awaited: no pop-up, and the
  // level rises without its notice.
  deliver(62, r);
  EXPECT_EQ(named(TaskRewardLayer::kName), nullptr);
  EXPECT_EQ(IPublicData::m_nLv, 4);
  EXPECT_TRUE(host.calls.empty());

  IPublicData::m_nLv = 3;
  r.set_id(1001);
  // The last argument marks the claim as awaited by the player. It has to go out before the reply
  // is delivered, with the type and id that the reply carries.
  CCommonHandleMsg::getInstance()->sendGetTaskReward(1, 1001, true);
  deliver(62, r);
  auto* popup = dynamic_cast<TaskRewardLayer*>(named(TaskRewardLayer::kName));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLocalZOrder(), TaskRewardLayer::kZOrder);
  EXPECT_EQ(popup->getLines().size(), 1u);  // gold; experience is not listed
  // The level has risen already, but its notice waits for the reward pop-up to close, so the two
  // don't stand over each other.
  EXPECT_EQ(childOf<LevelUpLayer>(scene), nullptr);
  // The task list asked for again arrives (lifting its wait), then a tap.
  ComService::ShareComService()->AddMsg(60, std::calloc(1, 1), 0);
  frames.step();
  touch.tap(engine::Vec2(640, 360));
  frames.step();
  EXPECT_EQ(named(TaskRewardLayer::kName), nullptr);
  EXPECT_NE(childOf<LevelUpLayer>(scene), nullptr);
  EXPECT_EQ(host.calls, std::vector<std::string>{"upgrade 4"});
}

TEST_F(HomeBase, RewardLinesInTheirOrderAndNoLevelNoticeWithoutALevelGiven) {
  // Hides the table type of the same name inside this test; here a case fills a reward instead of
  // running a function.
  struct Case {
    const char* name;
    std::function<void(msg::resource_info&)> fill;
    std::vector<std::string> lines;  // the amounts, top to bottom
  };
  const std::vector<Case> cases = {
      {"experience alone lists nothing", [](msg::resource_info& r) { r.set_exp(90); }, {}},
      {"diamonds, gold and a card",
       [](msg::resource_info& r) {
         // The fields are filled in a different order from the one expected: diamonds 7, gold 300,
         // then the card's 2. The order of the lines is thus the layer's own. The oil of 40 gets
         // no line.
         auto* card = r.add_cards();
         card->set_type(5);
         card->set_num(2);
         r.set_gold(300);
         r.set_oil(40);
         r.set_diamond(7);
       },
       {"X 7", "X 300", "X 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nLv = 9;
    msg::resource_info reward;
    c.fill(reward);
    TaskRewardLayer* popup = TaskRewardLayer::create();
    ASSERT_NE(popup, nullptr);
    popup->setReward(79, reward, 0);
    std::vector<std::string> amounts;
    // Starts above any line's position, so the first line passes. After that each line must lie
    // strictly below the one before, as y grows upwards.
    float lastY = 1e9f;
    for (engine::Sprite* line : popup->getLines()) {
      EXPECT_LT(line->getPositionY(), lastY);
      lastY = line->getPositionY();
      for (engine::Node* child : line->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
          amounts.push_back(label->getString());
    }
    EXPECT_EQ(amounts, c.lines);
    popup->endShow();
    frames.step();
    EXPECT_EQ(named(TaskRewardLayer::kName), nullptr);
    EXPECT_EQ(childOf<LevelUpLayer>(scene), nullptr);  // level 0 given: never a notice
  }
}

TEST_F(HomeBase, LoginReplyKeepsNameHeadAndDailyDrawOfferWhenAbsent) {
  // The steps build on each other. The first sets draw, name and head; the second leaves the
  // fields out and must change nothing; the third sends 0 for draw and head, which must take
  // effect. The base therefore has to test whether a field is present, not whether it is zero.
  struct Step {
    bool present;  // nickname, head and daily draw in the reply
    int value;
    bool offered;
    const char* name;
    int head;
  };
  const std::vector<Step> steps = {
      {true, 1, true, "Named", 3}, {false, 0, true, "Named", 3}, {true, 0, false, "Named", 0}};
  for (const auto& s : steps) {
    msg::login_reply r;
    *r.mutable_reply() = Result(0);
    r.set_uid(kUid);
    r.set_session(kSession);
    if (s.present) {
      r.set_daily_draw(s.value);
      r.set_nickname("Named");
      r.set_head(s.head);
    }
    deliver(10, r);
    SCOPED_TRACE(s.present);
    EXPECT_EQ(base->getDailyDraw(), s.offered);
    EXPECT_EQ(IPublicData::m_sNickName, s.name);
    EXPECT_EQ(IPublicData::m_nHead, s.head);
  }
  // The registration time of the login goes with the role report.
  msg::login_reply r;
  *r.mutable_reply() = Result(0);
  r.set_uid(kUid);
  r.set_session(kSession);
  r.set_regtime(1234567);
  deliver(10, r);
  msg::user_info_reply info;
  *info.mutable_reply() = Result(0);
  deliver(13, info);
  // This is the only call recorded, so the login replies by themselves report nothing. The role
  // goes out with the player information, using the time kept from the last login.
  EXPECT_EQ(host.calls, std::vector<std::string>{"role 77 1234567"});
}

TEST_F(HomeBase, LevelUpShowsThePopupAndTellsThePlatform) {
  // The event carries 3 while the platform is told 4, the level the player has now. The number
  // travels in the bits of the pointer itself, so it must be converted back and not dereferenced.
  IPublicData::m_nLv = 4;
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
      "levelUp", reinterpret_cast<void*>(static_cast<intptr_t>(3)));
  EXPECT_NE(childOf<LevelUpLayer>(scene), nullptr);
  EXPECT_EQ(host.calls, std::vector<std::string>{"upgrade 4"});
  // A base that is gone no longer listens.
  base->removeFromParent();
  base = nullptr;
  frames.step();
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
      "levelUp", reinterpret_cast<void*>(static_cast<intptr_t>(4)));
  // The count is still the one from the first event. A listener that stayed registered after its
  // base had gone would be called on a destroyed object.
  EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(HomeBase, BackKeyStoresTheOfflineTimeAndQuits) {
  // Stores a value unlike the present time, so the check at the end can only pass if the back key
  // wrote a new one.
  engine::UserDefault::getInstance()->setIntegerForKey("offline_time", 1);
  base->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_MENU, nullptr);
  EXPECT_TRUE(host.calls.empty());
  // Both keys are passed with a null event, so the handler has to decide by the key code alone.
  // "quit 1" means that the quit was requested with confirmation.
  base->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK, nullptr);
  EXPECT_EQ(host.calls, std::vector<std::string>{"quit 1"});
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time", 0),
            static_cast<int>(engine::Clock::wallSeconds()));
}

}  // namespace
