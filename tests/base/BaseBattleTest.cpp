// Leaving the home base for a raid: the battle-mode menu's raid entry asks
// for an opponent behind a transition, and the pick reply takes the base
// down 0.1 s later for the battle screen.
#include <string>

#include "BaseKit.h"
#include "base/CPlayerBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "engine/scene/Scene.h"
#include "session/CTransitionLayer.h"
#include "social/CChatLayer.h"
#include "support/SessionTestKit.h"
#include "support/StartRecordBuilder.h"
#include "widgets/LayerTag.h"

namespace {

using basekit::BaseTest;

// The chat panel, counting the revenge news.
class ChatPeer : public CChatLayer {
 public:
  // Only counts the call and does not pass it on to CChatLayer, so the real panel's reaction stays
  // out of the test and the count is all a caller can change.
  void revenReply() override { ++revenges; }
  int revenges = 0;
};

// A start record of the rival 150's base: a raid (type 0) or a visit (1).
msg::pick_enemy_random_reply PickReply(int recordType, int errNo = 0) {
  // The whole start record is copied in first, and the type and map index are set on the copy
  // afterwards. The other way round, the assignment would overwrite both with the builder's
  // values. A non-zero errNo still carries a full record, so a test can show that the record of a
  // refused pick is not taken over.
  msg::pick_enemy_random_reply reply;
  reply.mutable_reply()->set_err_no(errNo);
  *reply.mutable_battle_info() =
      testsupport::StartRecordBuilder()
          .defender(150)
          .building(1, testsupport::StartRecordBuilder::kHeadquarters, 1, 20, 20)
          .build();
  reply.mutable_battle_info()->set_type(recordType);
  reply.mutable_battle_info()->set_map_index(1);
  return reply;
}

// Fixture for leaving the home base. Its helpers look at the scene by node type or tag, because
// the base is gone by the time most checks run and the pointer in base can no longer be asked.
class BaseBattle : public BaseTest {
 public:
  // The open tag, the battle type and the start record are statics that outlive the fixture. They
  // are put back here so that a raid set up in one test does not leak into the next.
  void TearDown() override {
    BattleSelectLayer::m_nOpenTag = 7;
    IPublicData::m_nBattleType = 0;
    IPublicData::m_battle_info.Clear();
    BaseTest::TearDown();
  }
  // Null both when no child has the tag and when the tagged child is of another class.
  CBattleLayer* battleScreen() const {
    return dynamic_cast<CBattleLayer*>(scene->getChildByTag(CBattleLayer::kTag));
  }
  // Hands the serialized reply straight to the base's receive callback, without the session or the
  // server. It needs a live base, so it must not be called once base has been set to null. The
  // defaults make a successful raid reply to command 40.
  void pick(int errNo, int cmd = 40, int recordType = 0) {
    std::string body = PickReply(recordType, errNo).SerializeAsString();
    base->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()));
  }
  // Searches the scene's direct children by type and returns the first match, or null when there
  // is none.
  CPlayerBaseLayer* baseView() const {
    for (engine::Node* child : scene->getChildren())
      if (auto* view = dynamic_cast<CPlayerBaseLayer*>(child)) return view;
    return nullptr;
  }
  // Counts by type and not by tag, so a second transition is seen even when an older one is still
  // in the scene. Each successful cast adds 1.
  size_t transitions() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<CTransitionLayer*>(child) != nullptr;
    return n;
  }
};

TEST_F(BaseBattle, RaidEntryAsksForAnOpponentBehindATransition) {
  makeBase();
  // The army and the open tag are both in place before the menu is created. The next test leaves
  // both out, and the same press on the same entry then ends in a prompt.
  armyOfHalfTheCapacity();
  BattleSelectLayer::m_nOpenTag = 8;
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  engine::Node* entry = menu->getBackground()->getChildByTag(8);
  ASSERT_NE(entry, nullptr);
  // sentBy gathers the requests sent while the lambda runs, so the press and the wait both belong
  // inside. The transition is checked right after the press, before the three seconds pass, which
  // shows that it comes up with the press itself.
  const auto sent = sentBy([&] {
    menu->selectItemEvent(entry, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
    frames.advance(3);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 40);
  msg::pick_enemy_random_send body;
  ASSERT_TRUE(body.ParseFromString(sent[0].body));
  EXPECT_EQ(body.type(), 2);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
}

TEST_F(BaseBattle, LockedRaidEntryAsksForNothing) {
  makeBase();
  // The prompt class keeps its last time in a static. Clearing it makes the count of prompt 172
  // below independent of the tests that ran earlier.
  CPromptMsg::m_lLastTime = 0;
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  engine::Node* entry = menu->getBackground()->getChildByTag(8);
  ASSERT_NE(entry, nullptr);
  const auto sent = sentBy([&] {
    menu->selectItemEvent(entry, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(promptsOf(172), 1u);
    frames.advance(3);
  });
  EXPECT_TRUE(sent.empty());
}

TEST_F(BaseBattle, PickReplyOpensTheBattleAndRevengeSetsItsFlag) {
  for (int type : {BATTLE_PVP, BATTLE_REVENGE}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    // The null check comes first because the pass before ends with base set to null. From then on
    // a new base is made for each type.
    if (base == nullptr || base->getParent() == nullptr) makeBase();
    IPublicData::m_nBattleType = type;
    pick(0);
    EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 150);
    // The two steps straddle the 0.1 s delay: 0.05 s is still short of it, and 0.05 + 0.06 = 0.11
    // s is past it.
    frames.step(0.05f);
    EXPECT_NE(base->getParent(), nullptr);
    frames.step(0.06f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
    // Holds for both passes: a revenge is turned into an ordinary raid on leaving, so the battle
    // screen sees BATTLE_PVP either way.
    EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
    frames.advance(3);
    CBattleLayer* battle = battleScreen();
    ASSERT_NE(battle, nullptr);
    // The revenge hides the search for another target.
    engine::Node* next = battle->getChildByName("btn_next");
    if (type == BATTLE_REVENGE && next != nullptr) EXPECT_FALSE(next->isVisible());
    battle->removeFromParent();
    // The base left the scene with the reply, so the pointer is dropped before anything can follow
    // it.
    base = nullptr;
  }
}

TEST_F(BaseBattle, PickReplyWithAnErrorOrOutsideARaidStaysHome) {
  // Row 0 is a raid whose reply carries error 7, row 1 a good reply that arrives in a PVE battle.
  // Either reason alone must keep the base up and the start record empty.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    makeBase();
    IPublicData::m_nBattleType = row == 0 ? BATTLE_PVP : BATTLE_PVE;
    IPublicData::m_battle_info.Clear();
    pick(row == 0 ? 7 : 0);
    frames.advance(1);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    EXPECT_EQ(battleScreen(), nullptr);
    // The record was cleared just before the pick, so a defender here could only come from the
    // reply that should have been ignored.
    EXPECT_FALSE(IPublicData::m_battle_info.has_def_user());
    base->removeFromParent();
  }
}

TEST_F(BaseBattle, LeavingTheBaseByBattleType) {
  // One row per way out. The battle type is what stands before the reply, the record type is what
  // the reply says, and the two flags give the expected screen and whether the chat panel hears of
  // a revenge.
  struct Case {
    const char* name;
    int cmd;
    int battleType;  // set by the screen that asked
    int recordType;
    bool visit;
    bool revenge;
  };
  const Case cases[] = {
      {"a raid: the battle", 40, BATTLE_PVP, 0, false, false},
      {"a revenge: a raid with the revenge flag", 44, BATTLE_REVENGE, 0, false, true},
      {"a visit record outside any battle: the base view", 44, 0, 1, true, false},
      {"a visit record in a raid: the base view all the same", 40, BATTLE_PVP, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeBase();
    auto* chat = engine::createNode<ChatPeer>();
    ASSERT_NE(chat, nullptr);
    // Another screen over the base, a running transition and a table.
    BattleSelectLayer* menu = BattleSelectLayer::create();
    ASSERT_NE(menu, nullptr);
    CTransitionLayer* running = CTransitionLayer::createWithCallback(nullptr);
    ASSERT_NE(running, nullptr);
    // A plain node stands for everything in the scene that is not a layer; the clearing of the
    // screens must pass it by.
    engine::Node* table = engine::Node::create();
    scene->addChild(table);
    IPublicData::m_nBattleType = c.battleType;
    pick(0, c.cmd, c.recordType);
    frames.step(0.05f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base) << "nothing goes before 0.1 s";
    // Only the transition made above. The one that belongs to the departure comes after the delay,
    // which brings the count to 2 further down.
    EXPECT_EQ(transitions(), 1u);
    frames.step(0.06f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
    EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
    EXPECT_EQ(chat->getParent(), scene) << "the chat panel stays";
    EXPECT_EQ(running->getParent(), scene) << "the running transition stays";
    EXPECT_EQ(table->getParent(), scene) << "nodes that are not layers stay";
    EXPECT_EQ(transitions(), 2u);
    EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 150);
    EXPECT_EQ(chat->revenges, c.revenge ? 1 : 0);
    // The record type decides before the battle type does: in the last row a raid is set, yet a
    // record of type 1 turns it into BATTLE_VISIT.
    EXPECT_EQ(IPublicData::m_nBattleType, c.visit ? BATTLE_VISIT : BATTLE_PVP);
    EXPECT_EQ(battleScreen(), nullptr) << "the next screen waits for the darkening";
    frames.advance(0.35);
    CBattleLayer* battle = battleScreen();
    CPlayerBaseLayer* view = baseView();
    EXPECT_EQ(battle != nullptr, !c.visit);
    EXPECT_EQ(view != nullptr, c.visit);
    if (battle != nullptr) {
      engine::Node* next = find(battle, "btn_next");
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->isVisible(), !c.revenge);
      battle->removeFromParent();
    }
    if (view != nullptr) view->removeFromParent();
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CTransitionLayer*>(child) != nullptr) child->removeFromParent();
    chat->removeFromParent();
    table->removeFromParent();
    frames.step();
    base = nullptr;
  }
}

// The screens go through remove-self actions: the base that runs the call
// is still whole when the call returns, and goes in the next action step.
TEST_F(BaseBattle, TheScreensGoInTheActionStepAfterTheCall) {
  makeBase();
  BattleSelectLayer* menu = BattleSelectLayer::create();
  ASSERT_NE(menu, nullptr);
  IPublicData::m_nBattleType = BATTLE_PVP;
  // Called directly, without the 0.1 s timer, so the checks below see the state at the very moment
  // the call returns.
  base->delayRemove(0);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
  EXPECT_EQ(base->getParent(), scene);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), menu);
  frames.step();
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  base = nullptr;
}

TEST_F(BaseBattle, ARevengeWithoutAChatPanelMakesNone) {
  makeBase();
  // A precondition: with a panel left in the scene, the later checks that none was made would
  // prove nothing.
  ASSERT_EQ(CChatLayer::findChatLayer(), nullptr);
  IPublicData::m_nBattleType = BATTLE_REVENGE;
  pick(0, 44, 0);
  // A single frame longer than the delay is enough to set off the departure.
  frames.step(0.11f);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
  EXPECT_EQ(CChatLayer::findChatLayer(), nullptr);
  frames.advance(0.35);
  EXPECT_NE(battleScreen(), nullptr);
  EXPECT_EQ(CChatLayer::findChatLayer(), nullptr);
  base = nullptr;
}

TEST_F(BaseBattle, APickOfAnotherTypeOutsideARaidChangesNothing) {
  makeBase();
  // The cast gives the list one element type, since BATTLE_VISIT + 1 and 0 are already int. Type 0
  // is refused here because the record is a raid; with a visit record the same type leads to the
  // base view.
  for (int type : {static_cast<int>(BATTLE_PVE), BATTLE_VISIT + 1, 0}) {
    SCOPED_TRACE(type);
    IPublicData::m_nBattleType = type;
    IPublicData::m_battle_info.Clear();
    pick(0, 44, 0);
    frames.advance(0.5);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    EXPECT_EQ(transitions(), 0u);
    EXPECT_FALSE(IPublicData::m_battle_info.has_def_user());
    EXPECT_EQ(IPublicData::m_nBattleType, type);
  }
}

// The whole way against the loopback test game server: the pick goes out as
// the battle-mode menu sends it, the server's start record comes back over
// the session, and the base makes way 0.1 s after the reply's frame.
TEST_F(BaseBattle, APickAgainstTheTestServerLeadsToTheBattleOrTheBaseView) {
  // The command alone selects the answer: 40 gets a raid record, 44 a visit record.
  server.setResponder([](const testsupport::GameTestServer::Frame& f,
                         testsupport::GameTestServer& s) {
    if (f.cmd == 40) s.push(40, PickReply(0).SerializeAsString(), "REP");
    if (f.cmd == 44) s.push(44, PickReply(1).SerializeAsString(), "REP");
  });
  for (bool visit : {false, true}) {
    SCOPED_TRACE(visit ? "a visit" : "a raid");
    makeBase();
    // The wait below ends as soon as a defender is present. Without this clearing, the second pass
    // would find the first pass's record and go on before its own reply had arrived.
    IPublicData::m_battle_info.Clear();
    BattleSelectLayer* menu = BattleSelectLayer::create();
    ASSERT_NE(menu, nullptr);
    if (visit) {
      CCommonHandleMsg::getInstance()->visitUserBase(150);
    } else {
      menu->startPVP();
    }
    // The reply crosses a real socket, so the test waits for its effect and not for a fixed number
    // of frames. The 0.1 s delay is measured from here.
    ASSERT_TRUE(testsupport::pumpUntil([] { return IPublicData::m_battle_info.has_def_user(); }));
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    frames.step(0.05f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
    frames.step(0.06f);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
    EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
    engine::Node* transition = scene->getChildByTag(LAYER_TAG_TRANSITION);
    ASSERT_NE(transition, nullptr);
    frames.advance(0.35);
    // The next screen stands behind the transition, which is still there.
    ASSERT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), transition);
    if (visit) {
      CPlayerBaseLayer* view = baseView();
      ASSERT_NE(view, nullptr);
      // The lower order puts the new screen under the transition, so it stays covered until the
      // transition goes.
      EXPECT_LT(view->getLocalZOrder(), transition->getLocalZOrder());
      EXPECT_EQ(battleScreen(), nullptr);
      EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_VISIT);
      view->removeFromParent();
    } else {
      CBattleLayer* battle = battleScreen();
      ASSERT_NE(battle, nullptr);
      EXPECT_LT(battle->getLocalZOrder(), transition->getLocalZOrder());
      EXPECT_EQ(baseView(), nullptr);
      EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_PVP);
      battle->removeFromParent();
    }
    transition->removeFromParent();
    frames.step();
    base = nullptr;
  }
}

}  // namespace
