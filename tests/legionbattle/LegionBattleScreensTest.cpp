// The legion-battle screens on the home base's fixture: the frame of every
// kind, the entry screen's replies and countdown, the camp's pages and
// fight start, the base information's views and troop check, and the
// support pop-up. Replies go straight into the screens' receivers; the
// requests they make are read back at the loopback server.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "battlescreens/RBBattleLayer.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "engine/scene/GLProgramCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBCampLayer.h"
#include "legionbattle/LBSelectMemberLayer.h"
#include "legionbattle/LBSupportLayer.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PageViewLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using LB = LegionBattleBaseLayer;
using Touch = engine::ui::Widget::TouchEventType;

// Hands a reply to one screen directly, in the same call, without the session. Partial
// serialization lets a message through whose required fields are not all set. The bytes live in a
// local string, so they are valid only until the callback returns.
template <class Screen, class Message>
void deliver(Screen* screen, int cmd, const Message& m) {
  const std::string body = m.SerializePartialAsString();
  screen->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
}

// A sprite is judged by its own shader program and its children are not looked at. Another kind of
// node counts as grey as soon as one sprite below it is grey.
bool grey(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (sprite == nullptr) {
    for (engine::Node* child : node->getChildren())
      if (grey(child)) return true;
    return false;
  }
  // The null test matters while the cache holds no grey program: the lookup then gives null as
  // well, and a sprite without a program would count as grey.
  return sprite->getGLProgram() != nullptr &&
         sprite->getGLProgram() ==
             engine::GLProgramCache::getInstance()->getGLProgram("ShareFunction_gray");
}

// A frame whose content counts its builds.
class CountingFrame : public LegionBattleBaseLayer {
 public:
  // Runs the real initWithType, so the panel, name and close button are those of the base class;
  // just the content is replaced.
  static CountingFrame* open(LEGIONBATTLE_TYPE type) {
    return engine::createWith<CountingFrame>([type](CountingFrame* f) { return f->initWithType(type); });
  }
  // Builds nothing and counts the call, which shows both whether and how often the frame asks for
  // its content.
  void initUIInfo() override { ++builds; }
  int builds = 0;
};

class LegionBattleScreens : public BaseTest {
 protected:
  // The screens open over the home base, which is paused so that its own timers and actions do not
  // mix into the requests counted below. Legion 501 is the player's own throughout; the tests use
  // 602 as the enemy.
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    base->pause();
    IPublicData::m_nLegion = 501;
    IPublicData::m_legion_info.set_id(501);
    IPublicData::m_legion_info.set_name("Iron Legion");
    IPublicData::m_rb_info_data.Clear();
    IPublicData::m_CanBattle = false;
    IPublicData::m_haveAttack_Num = 0;
    CPromptMsg::m_lLastTime = 0;
    // The fixture's placements name no legion-battle sheets: the shipped
    // ones, so that pictures and their grey show.
    for (const char* sheet : {"ui/legionbattle@1.plist", "ui/legionbattle1@1.plist",
                              "ui/legionbattle3@1.plist"})
      engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  }
  // These values are static and would carry over into the next test. The battle flag and the
  // number of attacks made are not cleared here, since SetUp sets them anew.
  void TearDown() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_rb_info_data.Clear();
    IPublicData::m_produce_info.Clear();
    BaseTest::TearDown();
  }
  // A negative cd leaves the field unset, which is how a test says that the server sent no
  // countdown. A countdown that is truly negative has to be set on the message afterwards.
  static msg::get_rb_info_reply Info(int status, int cd) {
    msg::get_rb_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_status(status);
    r.set_battle_id(9);
    if (cd >= 0) r.set_cd(cd);
    return r;
  }
  // Counts one command among everything the action sends. Other commands do not fail the check, so
  // a test that allows no others uses sentBy instead.
  size_t sent(int cmd, const std::function<void()>& act) {
    size_t n = 0;
    for (int c : cmdsSentBy(act)) n += c == cmd;
    return n;
  }
  // Waits out the unfold, because the entry has no buttons or labels before it: getGoButton() is
  // null until then.
  LBFirstLayer* openEntry() {
    LBFirstLayer* first = LBFirstLayer::createWithType(LB::TYPE_FIRST);
    EXPECT_NE(first, nullptr);
    frames.advance(0.3);
    return first;
  }
  // The entry's "gobattle_btn" asks for the member list the reply answers.
  void askMembers(LBFirstLayer* first) {
    EXPECT_EQ(sent(151, [&] { first->selectItemEvent(first->getGoButton(), Touch::ENDED); }), 1u);
  }
};

// Opens one frame of each kind and checks its size, its place in the scene and its lookup by type.
// The sizes in the table are design units and are multiplied by uiScale() before they are
// compared.
TEST_F(LegionBattleScreens, TheFrameOfEachKind) {
  // The flag hidden stands for kinds whose panel starts invisible. They build no content in the
  // 0.3 s, so a subclass of such a kind has to bring its content up in another way.
  struct Case {
    LB::LEGIONBATTLE_TYPE type;
    const char* name;
    float width, height;
    bool close, hidden;
  };
  const Case cases[] = {
      {LB::TYPE_FIRST, "TYPE_FIRST", 1794, 1164, true, false},
      {LB::TYPE_SELECT, "TYPE_SELECT", 1408, 912, true, false},
      {LB::TYPE_BATTLE_RESOULT, "TYPE_BATTLE_RESOULT", 1408, 912, true, true},
      {LB::TYPE_BATTLEINFO, "TYPE_BATTLEINFO", 1030, 550, false, true},
      {LB::TYPE_BATTLE_REPORT, "TYPE_BATTLE_REPORT", 1332, 830, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingFrame* frame = CountingFrame::open(c.type);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getName(), c.name);
    EXPECT_EQ(frame->getParent(), scene);
    EXPECT_EQ(frame->getLocalZOrder(), 1023);
    ASSERT_NE(frame->getPanel(), nullptr);
    EXPECT_EQ(frame->getPanel()->getContentSize().width, c.width * uiScale());
    EXPECT_EQ(frame->getPanel()->getContentSize().height, c.height * uiScale());
    EXPECT_EQ(frame->getCloseButton() != nullptr, c.close);
    EXPECT_EQ(frame->getPanel()->isVisible(), !c.hidden);
    EXPECT_EQ(LB::getLegionBattleLayerByType(c.type), frame);
    frames.advance(0.3);
    EXPECT_EQ(frame->builds, c.hidden ? 0 : 1) << "the content after the unfold, once";
    frame->removeFromParent();
    EXPECT_EQ(LB::getLegionBattleLayerByType(c.type), nullptr);
  }
  // This kind has a frame but no panel, and a type number outside the known ones has an empty
  // name; callers must be ready for both.
  CountingFrame* other = CountingFrame::open(LB::TYPE_OTHER);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getPanel(), nullptr);
  EXPECT_EQ(LB::typeName(9), std::string());
  other->removeFromParent();
}

TEST_F(LegionBattleScreens, TheCloseButtonClosesOnPressAndATouchOutsideThePanelCloses) {
  CountingFrame* frame = CountingFrame::open(LB::TYPE_FIRST);
  // The frame removes itself from the scene, which could free it. The extra reference keeps the
  // pointer valid for the check on its parent.
  frame->retain();
  frames.advance(0.3);
  // The touch begins but does not end, which proves that the press alone closes the frame, without
  // waiting for the release.
  touch.began(0, testsupport::TouchInjector::worldCenterOf(frame->getCloseButton()));
  frames.step();
  EXPECT_EQ(frame->getParent(), nullptr) << "closed on the press";
  // Ends the touch that is still down, so that the tap with the same touch number below starts
  // afresh.
  touch.ended(0, engine::Vec2(5, 5));
  frame->release();

  // This kind has no close button and its panel is still hidden, so the touch outside is the way
  // to close it. It must work without waiting for the 0.3 s.
  CountingFrame* second = CountingFrame::open(LB::TYPE_BATTLEINFO);
  second->retain();
  touch.tap(engine::Vec2(5, 5));  // outside the hidden panel
  EXPECT_NE(second->getParent(), nullptr) << "closing is an action of the next frame";
  frames.step();
  EXPECT_EQ(second->getParent(), nullptr);
  second->release();
}

// The probe button lies at the same point as the panel's middle, at order 0 against the frame's
// 1023. The last tap is the counter-check: it shows that the probe can be pressed, so the zero
// before it was due to the frame.
TEST_F(LegionBattleScreens, AnOpenFrameTakesTheTouchesFromTheScreensBelow) {
  CountingFrame* frame = CountingFrame::open(LB::TYPE_FIRST);
  ASSERT_NE(frame, nullptr);
  frames.advance(0.3);
  // The probe sits under the panel's middle, on the screen below the frame.
  const engine::Vec2 at = testsupport::TouchInjector::worldCenterOf(frame->getPanel());
  auto* below = engine::ui::Button::create("ui/btn_server_ok.png");
  below->setPosition(at);
  int presses = 0;
  below->addClickEventListener([&](engine::Ref*) { ++presses; });
  scene->addChild(below, 0);
  touch.tap(at);
  frames.step();
  EXPECT_EQ(presses, 0) << "the probe below gets nothing";
  EXPECT_NE(frame->getParent(), nullptr) << "a tap on the panel keeps the frame";
  frame->removeFromParent();
  touch.tap(at);
  EXPECT_EQ(presses, 1) << "the probe takes taps once the frame has gone";
  below->removeFromParent();
}

// The sizes arrive as 20, 10, 15 and are stored as 10, 15, 20. Later code relies on that order:
// the tip shows the first entry as the smallest team.
TEST_F(LegionBattleScreens, TheEntryKeepsTheInformationSortedAndShowsThePhase) {
  LBFirstLayer* first = openEntry();
  // The countdown is 3725 s = 1 * 3600 + 2 * 60 + 5, shown as 01:02:05.
  msg::get_rb_info_reply info = Info(3, 3725);
  for (int n : {20, 10, 15}) info.add_rb_people(n);
  deliver(first, 140, info);
  ASSERT_EQ(IPublicData::m_rb_info_data.rb_people_size(), 3);
  EXPECT_EQ(IPublicData::m_rb_info_data.rb_people(0), 10);
  EXPECT_EQ(IPublicData::m_rb_info_data.rb_people(2), 20);
  EXPECT_EQ(first->getTipLabel()->getString(),
            ShareFunction::formatInt(CMsgTxt::getMsgTxt(787), 10));
  EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(677));
  EXPECT_EQ(first->getTimeLabel()->getString(), CMsgTxt::getMsgTxt(685) + "01:02:05");
  EXPECT_TRUE(first->getStatusBoard()->isVisible());
  EXPECT_FALSE(first->getGoButton()->isVisible());
  EXPECT_EQ(LBFirstLayer::formatTime(3725), "01:02:05");
  // Hours are not wrapped at a day nor cut to two digits: 360000 / 3600 gives 100. Negative times
  // are shown as zero.
  EXPECT_EQ(LBFirstLayer::formatTime(360000), "100:00:00");
  EXPECT_EQ(LBFirstLayer::formatTime(-1), "00:00:00");

  // A 140 during the unfold keeps the model and touches no widget.
  LBFirstLayer* early = LBFirstLayer::createWithType(LB::TYPE_FIRST);
  // The reply comes before the widgets exist. The state must be kept so that the content built
  // later shows it: phase 2 gives message 676.
  deliver(early, 140, Info(2, 50));
  EXPECT_EQ(early->getState(), 2);
  EXPECT_EQ(early->getGoButton(), nullptr);
  frames.advance(0.3);
  EXPECT_EQ(early->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(676));
  early->removeFromParent();
  first->removeFromParent();
}

// Follows a countdown to 0, through a reply without one, and over a long gap without ticks. It
// reaches 0 after one second and asks for new information; as no reply comes, it asks again on the
// next tick.
TEST_F(LegionBattleScreens, TheCountdownFollowsTheDeadlineAndAsksAgainAtZero) {
  // The fake clock has to stand before the reply arrives, since the deadline is taken from the
  // time at that moment.
  testsupport::FakeClock clock;
  LBFirstLayer* first = openEntry();
  deliver(first, 140, Info(3, 1));
  EXPECT_EQ(sent(140, [&] {
              clock.advance(1.0);
              first->updateTime();
            }),
            1u);
  EXPECT_EQ(first->getCountDown(), 0);
  EXPECT_EQ(sent(140, [&] {
              clock.advance(1.0);
              first->updateTime();
            }),
            1u)
      << "once per tick while it stays at 0";

  // Info(3, -1) sends no countdown. The entry holds -1 for that, shows zeros and does not ask.
  deliver(first, 140, Info(3, -1));
  EXPECT_EQ(first->getCountDown(), -1);
  EXPECT_EQ(sent(140, [&] { first->updateTime(); }), 0u);
  EXPECT_EQ(first->getTimeLabel()->getString(), CMsgTxt::getMsgTxt(685) + "00:00:00");

  // The home base away for 40 s: no ticks, and the right time on return.
  deliver(first, 140, Info(3, 100));
  clock.advance(40.0);
  // One tick after 40 s gives 100 - 40 = 60. Counting ticks instead of comparing with the deadline
  // would give 99.
  first->updateTime();
  EXPECT_EQ(first->getCountDown(), 60);
  // The shared data is brought up to date too, so other readers see the same remaining time.
  EXPECT_EQ(IPublicData::m_rb_info_data.cd(), 60);
  first->removeFromParent();
}

// Only a countdown that reaches exactly 0 asks again: one the server sends
// below 0 stays as sent and asks nothing, tick after tick.
TEST_F(LegionBattleScreens, ANegativeCountdownAsksNothing) {
  testsupport::FakeClock clock;
  LBFirstLayer* first = openEntry();
  // Info() would drop a negative cd, so the message starts with 0 and gets its -5 here.
  msg::get_rb_info_reply info = Info(3, 0);
  info.set_cd(-5);
  deliver(first, 140, info);
  EXPECT_EQ(first->getCountDown(), -5);
  EXPECT_EQ(sent(140, [&] {
              for (int i = 0; i < 3; ++i) {
                clock.advance(1.0);
                first->updateTime();
              }
            }),
            0u);
  // The entry keeps the value as sent while the shared data holds 0. The two differ on purpose in
  // this case, and the label shows zeros.
  EXPECT_EQ(first->getCountDown(), -5);
  EXPECT_EQ(IPublicData::m_rb_info_data.cd(), 0);
  EXPECT_EQ(first->getTimeLabel()->getString(), CMsgTxt::getMsgTxt(685) + "00:00:00");
  first->removeFromParent();
}

// In phase 0 the words depend on the player's rank: 686 for rank 3 and 729 for rank 1. Phases 1 to
// 3 use messages 675 to 677, whatever the rank, and show the time, which phase 0 hides.
TEST_F(LegionBattleScreens, TheStateTable) {
  LBFirstLayer* first = openEntry();
  IPublicData::m_nRank = 3;
  deliver(first, 140, Info(0, -1));
  // Without the authority table the open right is not confirmed.
  EXPECT_FALSE(first->getGoButton()->isVisible());
  EXPECT_TRUE(first->getStatusBoard()->isVisible());
  EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(686));
  EXPECT_FALSE(first->getTimeLabel()->isVisible());
  IPublicData::m_nRank = 1;
  // The rank changed without a reply, so the entry has to be told to work out its state again.
  first->updateState();
  EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(729));
  for (int phase : {1, 2, 3}) {
    deliver(first, 140, Info(phase, 10));
    EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(674 + phase));
    EXPECT_TRUE(first->getTimeLabel()->isVisible());
  }
  // Phase 3 came last in the loop, so message 677 is what an unknown phase must leave standing.
  deliver(first, 140, Info(7, 10));
  EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(677)) << "7 changes nothing";
  // The rank is shared and the fixture does not reset it.
  IPublicData::m_nRank = 0;
  first->removeFromParent();
}

// The one team size is 2, so one member is too few and two are just enough. The selection opens
// 0.1 s after the reply, hence the check straight after it and again after 0.15 s. A further list
// refreshes the open selection and does not open a second one.
TEST_F(LegionBattleScreens, MemberListsAndTheOpenFlag) {
  LBFirstLayer* first = openEntry();
  msg::get_rb_info_reply info = Info(0, -1);
  info.add_rb_people(2);
  deliver(first, 140, info);
  msg::get_rb_member_list_reply one;
  one.mutable_reply()->set_err_no(0);
  one.add_rb_member_list()->set_uid(1);
  // Each member list is given after a request of its own, as the entry would get it from the
  // server.
  askMembers(first);
  deliver(first, 151, one);
  frames.advance(0.2);
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), nullptr) << "prompt 332 instead";

  msg::get_rb_member_list_reply two = one;
  two.add_rb_member_list()->set_uid(2);
  askMembers(first);
  deliver(first, 151, two);
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), nullptr) << "0.1 s later";
  frames.advance(0.15);
  auto* select = dynamic_cast<LBSelectMemberLayer*>(LB::getLegionBattleLayerByType(LB::TYPE_SELECT));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->getMembers().size(), 2);
  askMembers(first);
  deliver(first, 151, two);
  frames.advance(0.15);
  EXPECT_EQ(select->getRefreshCount(), 1) << "the open selection is refreshed";
  select->removeFromParent();

  // While the push says open = 1, the button sends no request for the members; open = 0 frees it
  // again.
  msg::push_member_select_state_send open;
  open.set_open(1);
  deliver(first, 157, open);
  EXPECT_EQ(sent(151, [&] { first->selectItemEvent(first->getGoButton(), Touch::ENDED); }), 0u);
  open.set_open(0);
  deliver(first, 157, open);
  EXPECT_EQ(sent(151, [&] { first->selectItemEvent(first->getGoButton(), Touch::ENDED); }), 1u);
  first->removeFromParent();
}

// The entry is removed 0.05 s after the reply, inside the 0.1 s delay. The extra reference keeps
// it alive past that moment, so the delayed call has to notice that the entry is off the scene; it
// cannot rely on the entry being freed.
TEST_F(LegionBattleScreens, AMemberListTheEntryClosedOnWithinItsDelayOpensNoSelection) {
  LBFirstLayer* first = openEntry();
  first->retain();  // held as the delayed call holds it
  msg::get_rb_info_reply info = Info(0, -1);
  info.add_rb_people(2);
  deliver(first, 140, info);
  msg::get_rb_member_list_reply two;
  two.mutable_reply()->set_err_no(0);
  two.add_rb_member_list()->set_uid(1);
  two.add_rb_member_list()->set_uid(2);
  askMembers(first);
  deliver(first, 151, two);
  frames.advance(0.05);
  // Every close ends in this removal.
  first->removeFromParent();
  // Runs well past the end of the delay, so a late opening would show here.
  frames.advance(0.2);
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), nullptr);
  first->release();
}

class CampTest : public LegionBattleScreens {
 protected:
  // Gives the camp both legions, the own one (501) and the enemy (602). The camp answers a 140
  // with a request for a base list, and each test supplies that list itself through List().
  LBCampLayer* openCamp() {
    LBCampLayer* camp = LBCampLayer::create();
    EXPECT_NE(camp, nullptr);
    msg::get_rb_info_reply info = Info(3, 100);
    auto* own = info.add_rb_info_list();
    own->set_legion_id(501);
    auto* enemy = info.add_rb_info_list();
    enemy->set_legion_id(602);
    info.set_num(5);
    deliver(camp, 140, info);
    return camp;
  }
  // The third entry carries the player's uid and one attack already made, so a list needs at least
  // three entries to contain the own base. An enemy list contains that uid too, which lets a test
  // show that the legion id decides as well. The stars run through 0 to 3 and start again.
  static msg::get_rb_base_list_reply List(int legion, int n) {
    msg::get_rb_base_list_reply list;
    list.mutable_reply()->set_err_no(0);
    list.set_legion_id(legion);
    for (int i = 0; i < n; ++i) {
      auto* e = list.add_rb_base_list();
      e->set_uid(i == 2 ? kUid : 2000 + i);
      e->set_nickname("base" + std::to_string(i));
      e->set_star(i % 4);
      e->set_attack_num(i == 2 ? 1 : 0);
    }
    return list;
  }
  // Collects every node of that name in tree order, the root included. The first result is
  // therefore the first base of the first page.
  static std::vector<engine::Node*> named(engine::Node* root, const std::string& name) {
    std::vector<engine::Node*> out;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (n->getName() == name) out.push_back(n);
      for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(root);
    return out;
  }
};

// An empty list still gives one page, filled with five placeholders. Five bases fill one page, and
// a sixth starts a second page whose free places get no placeholders.
TEST_F(CampTest, PagesOfFiveAndTheOwnBase) {
  LBCampLayer* camp = openCamp();
  struct Case {
    int n, pages, bases, placeholders;
  };
  for (const Case& c : {Case{0, 1, 0, 5}, Case{5, 1, 5, 0}, Case{6, 2, 6, 0}}) {
    SCOPED_TRACE(c.n);
    deliver(camp, 141, List(501, c.n));
    EXPECT_EQ(camp->getPageView()->getPageCount(), c.pages);
    EXPECT_EQ(named(camp->getPageView(), "item_btn_true").size(), static_cast<size_t>(c.bases));
    EXPECT_EQ(named(camp->getPageView(), "placeholder").size(), static_cast<size_t>(c.placeholders));
  }
  // The last list, of six, belonged to the own legion and held the player's entry. That entry is
  // what marks the player as chosen and copies the one attack made.
  EXPECT_TRUE(IPublicData::m_CanBattle);
  EXPECT_EQ(IPublicData::m_haveAttack_Num, 1);
  EXPECT_EQ(named(camp->getPageView(), "own_base_anim").size(), 1u);
  bool marked = false;
  for (engine::Node* name : named(camp->getPageView(), "name_lab")) {
    // The own base shows message 836 in place of its nickname.
    marked = marked || static_cast<engine::ui::Text*>(name)->getString() == CMsgTxt::getMsgTxt(836);
  }
  EXPECT_TRUE(marked);
  // This list has the player's uid in it, but it belongs to legion 602. The battle flag and the
  // count must stay, and no base may get the own animation.
  deliver(camp, 141, List(602, 3));
  EXPECT_TRUE(IPublicData::m_CanBattle) << "the enemy camp changes neither";
  EXPECT_EQ(IPublicData::m_haveAttack_Num, 1);
  EXPECT_EQ(named(camp->getPageView(), "own_base_anim").size(), 0u);
  camp->removeFromParent();
}

// Both functions are called again and again on one node and change the pictures already there.
// Values outside the expected range must leave the last picture alone: after two stars, -1 and 4
// still show two.
TEST_F(CampTest, StarsAndAttackIcons) {
  LBCampLayer* camp = openCamp();
  engine::Node* node = engine::Node::create();
  camp->addChild(node);
  struct Case {
    int star;
    bool a, b, c;
  };
  // Starts with three stars lit, so that the first case, 0, has something to hide.
  camp->createStar(node, 3);
  for (const Case& k : {Case{0, false, false, false}, Case{1, true, false, false},
                        Case{2, true, true, false}, Case{-1, true, true, false},
                        Case{4, true, true, false}, Case{3, true, true, true}}) {
    camp->createStar(node, k.star);
    EXPECT_EQ(node->getChildByName("num_1")->isVisible(), k.a) << k.star;
    EXPECT_EQ(node->getChildByName("num_2")->isVisible(), k.b) << k.star;
    EXPECT_EQ(node->getChildByName("num_3")->isVisible(), k.c) << k.star;
  }
  // The number here is the attacks already made, and the icons show those left of two: 0 made
  // shows both, 1 made shows one, 2 made shows none. -1 follows 1 and keeps its single icon. The
  // third flag of the table is not checked here.
  engine::Node* icons = engine::Node::create();
  camp->addChild(icons);
  for (const Case& k : {Case{0, true, true, false}, Case{1, true, false, false},
                        Case{-1, true, false, false}, Case{2, false, false, false},
                        Case{4, false, false, false}}) {
    camp->createAttackTimes(icons, k.star, true);
    EXPECT_EQ(icons->getChildByName("num_1")->isVisible(), k.a) << k.star;
    EXPECT_EQ(icons->getChildByName("num_2")->isVisible(), k.b) << k.star;
  }
  camp->removeFromParent();
}

// Each press on the switch asks for a list again, even for a camp seen before. The second half
// tells a press on a base from a drag of the page.
TEST_F(CampTest, SwitchesAskAgainAndADragOpensNothing) {
  LBCampLayer* camp = openCamp();
  deliver(camp, 141, List(501, 3));
  EXPECT_EQ(sent(141, [&] { camp->selectItemEvent(camp->getChangeButton(), Touch::ENDED); }), 1u);
  deliver(camp, 141, List(602, 3));
  EXPECT_EQ(sent(141, [&] { camp->selectItemEvent(camp->getChangeButton(), Touch::ENDED); }), 1u);
  deliver(camp, 141, List(501, 3));

  // The item is looked up after the last list has been delivered, as a new list replaces the bases
  // shown.
  engine::Node* item = named(camp->getPageView(), "item_btn_true").front();
  const engine::Vec2 at = item->getPosition();
  EXPECT_EQ(sent(142, [&] {
              camp->selectItemEvent(item, Touch::BEGAN);
              // Scrolling moves the item under the finger. A shift of 16 between press and release
              // is taken as a drag, so the release must neither ask for the base nor open its
              // window.
              item->setPosition(at + engine::Vec2(16, 0));
              camp->selectItemEvent(item, Touch::MOVED);
              camp->selectItemEvent(item, Touch::ENDED);
            }),
            0u);
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_BATTLEINFO), nullptr);
  // Back in place, the same press and release without a move sends one 142 and opens the base
  // information.
  item->setPosition(at);
  EXPECT_EQ(sent(142, [&] {
              camp->selectItemEvent(item, Touch::BEGAN);
              camp->selectItemEvent(item, Touch::ENDED);
            }),
            1u);
  ASSERT_NE(LB::getLegionBattleLayerByType(LB::TYPE_BATTLEINFO), nullptr);
  LB::getLegionBattleLayerByType(LB::TYPE_BATTLEINFO)->removeFromParent();

  // No enemy legion: the placeholders without a request.
  msg::get_rb_info_reply alone = Info(3, 10);
  // With only the own legion known there is nobody to switch to. The button then shows an empty
  // enemy page of five placeholders and sends nothing, as there is no legion id to ask for.
  alone.add_rb_info_list()->set_legion_id(501);
  deliver(camp, 140, alone);
  deliver(camp, 141, List(501, 3));
  EXPECT_EQ(sent(141, [&] { camp->selectItemEvent(camp->getChangeButton(), Touch::ENDED); }), 0u);
  EXPECT_EQ(named(camp->getPageView(), "placeholder").size(), 5u);
  camp->removeFromParent();
}

// The list of 602 makes the enemy camp the one shown, without a press on the switch. A new 140
// must then ask for 602 again; falling back to the own legion would turn the page under the
// player's hand.
TEST_F(CampTest, ANewInformationAsksTheListOfTheCampShown) {
  LBCampLayer* camp = openCamp();
  deliver(camp, 141, List(602, 3));
  ASSERT_EQ(camp->getShowLegion(), 602);
  msg::get_rb_info_reply info = Info(3, 50);
  info.add_rb_info_list()->set_legion_id(501);
  info.add_rb_info_list()->set_legion_id(602);
  // Takes whole requests instead of a count, because the legion id inside the body is what
  // matters, and so that an extra request of any kind fails the test.
  const auto out = sentBy([&] { deliver(camp, 140, info); });
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cmd, 141);
  msg::get_rb_base_list_send request;
  ASSERT_TRUE(request.ParseFromString(out[0].body));
  EXPECT_EQ(request.legion_id(), 602) << "the enemy camp, still shown";
  camp->removeFromParent();
}

// The time row is built from one child per character, so 01:02:03 makes eight. At 00:00:00 the row
// is emptied rather than showing zeros.
TEST_F(CampTest, TheTimeRowAndTheFold) {
  LBCampLayer* camp = openCamp();
  // The state label takes its phase from the shared data, which is set here without a reply.
  IPublicData::m_rb_info_data.set_status(3);
  camp->updateRemainTime("01:02:03");
  EXPECT_EQ(camp->getStateLabel()->getString(), CMsgTxt::getMsgTxt(677));
  EXPECT_EQ(camp->getTimeLayout()->getChildrenCount(), 8u);
  camp->updateRemainTime("00:00:00");
  EXPECT_EQ(camp->getTimeLayout()->getChildrenCount(), 0u);

  auto* button = dynamic_cast<engine::ui::Widget*>(camp->getChildByName("res_btn"));
  ASSERT_NE(button, nullptr);
  camp->selectItemEvent(button, Touch::ENDED);
  EXPECT_FALSE(button->isTouchEnabled());
  // The fold has ended by 0.25 s. The button stays off until then, so a second press cannot start
  // a fold on top of the first.
  frames.advance(0.25);
  EXPECT_EQ(camp->getChildByName("res_bg")->getScaleY(), 0.0f);
  EXPECT_TRUE(button->isTouchEnabled());
  // The user data holds a number in a pointer, so 0, for folded, reads as null.
  EXPECT_EQ(button->getUserData(), nullptr) << "user data flipped to 0";
  camp->removeFromParent();
}

// The player must get the reward that was on the screen: the server's answer says 2500, but the
// 3000 shown when the attack was sent is what the fight keeps.
TEST_F(CampTest, APickStartsTheFightWithTheShownReward) {
  LBCampLayer* camp = openCamp();
  msg::resource_info shown;
  shown.set_gold(3000);
  EXPECT_EQ(sent(147, [&] {
              camp->sendAttackRBBase(shown);
              camp->sendAttackRBBase(shown);
            }),
            1u)
      << "one pick in flight";
  msg::rb_pick_enemy_reply pick;
  pick.mutable_reply()->set_err_no(0);
  pick.mutable_battle_info()->mutable_resource()->set_gold(2500);
  pick.mutable_battle_info()->set_map_index(1);
  // The answer comes twice and must open one fight, which the count of battle layers below
  // confirms.
  deliver(camp, 147, pick);
  deliver(camp, 147, pick);
  frames.advance(0.5);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nBattleType, 6);
  EXPECT_EQ(camp->getPickEnemy().battle_info().resource().gold(), 3000);
  size_t fights = 0;
  for (engine::Node* child : scene->getChildren()) fights += dynamic_cast<RBBattleLayer*>(child) != nullptr;
  EXPECT_EQ(fights, 1u);
  // Starting the fight has taken the home base away, so the fixture's pointer must be dropped
  // before TearDown could use it.
  base = nullptr;
  camp->removeFromParent();
}

// An attack's answer is taken only while an attack of the camp's own is
// out: a refusal nobody awaits shows no error, a grant nobody awaits opens no
// fight, and a second copy of one refusal shows none again.
TEST_F(CampTest, OnlyTheAnswerToItsOwnAttackActs) {
  msg::rb_pick_enemy_reply refused;
  refused.mutable_reply()->set_err_no(5);
  msg::rb_pick_enemy_reply granted;
  granted.mutable_reply()->set_err_no(0);
  granted.mutable_battle_info()->set_map_index(1);
  // The answer is delivered twice in each case, so dialogs and ignored lines add up by case:
  // without an attack both copies are dropped, and after one attack the first refusal shows a
  // dialog and the second is dropped.
  struct Case {
    const char* name;
    bool attacked;
    const msg::rb_pick_enemy_reply* answer;  // served twice
    size_t dialogs;
    size_t ignored;  // answers dropped with their line
  };
  const Case cases[] = {
      {"a refusal nobody awaits", false, &refused, 0, 2},
      {"a grant nobody awaits", false, &granted, 0, 2},
      {"an attack refused, the refusal twice", true, &refused, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back to 0 for each case, so the check below shows that this case started no fight.
    IPublicData::m_nBattleType = 0;
    LBCampLayer* camp = openCamp();
    if (c.attacked) {
      EXPECT_EQ(sent(147, [&] { camp->sendAttackRBBase(msg::resource_info()); }), 1u);
    }
    testsupport::LogCapture log;
    deliver(camp, 147, *c.answer);
    deliver(camp, 147, *c.answer);
    frames.advance(0.5);
    size_t dialogs = 0;
    // Removes the dialogs one by one until the lookup finds none, so two dialogs lying on each
    // other would be counted as two.
    while (engine::Node* error = ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(1026))) {
      ++dialogs;
      error->removeFromParent();
    }
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(log.count("LBCampLayer: reply 147 with no request waiting, ignored"), c.ignored);
    EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr) << "no fight";
    EXPECT_EQ(IPublicData::m_nBattleType, 0);
    EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
    // No pick is left hanging: the next one goes.
    EXPECT_EQ(sent(147, [&] { camp->sendAttackRBBase(msg::resource_info()); }), 1u);
    camp->removeFromParent();
    frames.step();
  }
}

class InfoTest : public LegionBattleScreens {
 protected:
  // The phase is set before the screen is made, because it decides which view is built. The reply
  // arrives before the 0.3 s pass. Each troop gets its own level, so n troops make n separate
  // entries of one unit each.
  LBUserInfoLayer* openInfo(int status, int legion, int owner, int troops) {
    IPublicData::m_rb_info_data.set_status(status);
    LBUserInfoLayer* info = LBUserInfoLayer::createWithType(LB::TYPE_BATTLEINFO, owner);
    EXPECT_NE(info, nullptr);
    msg::get_rb_base_info_reply reply;
    reply.mutable_reply()->set_err_no(0);
    reply.set_legion_id(legion);
    reply.set_battle_id(9);
    reply.set_target_uid(owner);
    reply.set_nickname("owner");
    reply.set_max_support_num(40);
    reply.set_id(77);
    for (int i = 0; i < troops; ++i) {
      auto* t = reply.add_troops();
      t->set_id(20001);
      t->set_lv(1 + i);
      t->set_num(1);
    }
    deliver(info, 142, reply);
    frames.advance(0.3);
    return info;
  }
  // Counts below the panel, hidden nodes included.
  static size_t named_count(LBUserInfoLayer* info, const std::string& name) {
    size_t n = 0;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
      n += node->getName() == name;
      for (engine::Node* c : node->getChildren()) walk(c);
    };
    walk(info->getPanel());
    return n;
  }
  // Gives null when no such node was built. A node that is merely hidden is still found, and the
  // tests use that difference.
  static engine::Node* find(LBUserInfoLayer* info, const char* name) {
    return testsupport::findByName(info->getPanel(), name);
  }
};

// One node that must be there and one that must not identify each view. An enemy base offers an
// attack in phase 3 and a visit in phase 2. A member's base offers support in phase 2, and the own
// base no attack. An unknown phase, 9, shows just the name.
TEST_F(InfoTest, TheViewByPhaseAndOwner) {
  struct Case {
    int status, legion, owner;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {3, 602, 3001, "attack_btn", "support_btn"}, {2, 602, 3001, "visit_btn", "support_btn"},
      {2, 501, 2002, "support_btn", "attack_btn"}, {1, 602, 3001, "support_btn", "attack_btn"},
      {0, 602, 3001, "best_lab", "visit_btn"},     {3, 501, kUid, "best_lab", "visit_btn"},
      {9, 602, 3001, "name_lab", "best_lab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.legion) + " " + c.present);
    LBUserInfoLayer* info = openInfo(c.status, c.legion, c.owner, 0);
    EXPECT_NE(find(info, c.present), nullptr) << testsupport::dumpTree(info);
    EXPECT_EQ(find(info, c.absent), nullptr);
    info->removeFromParent();
  }
  // Attack button: disabled and grey unless a chosen member with an attack left.
  IPublicData::m_CanBattle = true;
  // One attack made leaves one of the two, so the button works; with 2 made, below, it is off. The
  // counts are set before the screen opens.
  IPublicData::m_haveAttack_Num = 1;
  LBUserInfoLayer* info = openInfo(3, 602, 3001, 0);
  EXPECT_TRUE(static_cast<engine::ui::Widget*>(find(info, "attack_btn"))->isTouchEnabled());
  info->removeFromParent();
  IPublicData::m_haveAttack_Num = 2;
  info = openInfo(3, 602, 3001, 0);
  EXPECT_FALSE(static_cast<engine::ui::Widget*>(find(info, "attack_btn"))->isTouchEnabled());
  info->removeFromParent();
  // Phase 1: the support button is greyed and off; on the own base hidden.
  info = openInfo(1, 501, 2002, 0);
  EXPECT_FALSE(static_cast<engine::ui::Widget*>(find(info, "support_btn"))->isTouchEnabled());
  info->removeFromParent();
  info = openInfo(2, 501, kUid, 0);
  // On the own base the support button is built but hidden, so the check is on its visibility and
  // not on null.
  EXPECT_FALSE(find(info, "support_btn")->isVisible());
  EXPECT_EQ(find(info, "visit_btn"), nullptr);
  info->removeFromParent();
}

// The fill is the whole percentage, rounded down, and an attack needs more than 20: 209 of 1000 is
// 20.9, counts as 20 and is refused, while 21 of 100 goes. A capacity of zero or less counts as 0
// and so is refused too.
TEST_F(InfoTest, TheTroopFillOfTheAttack) {
  EXPECT_EQ(LBUserInfoLayer::troopFill(20, 100), 20);
  EXPECT_EQ(LBUserInfoLayer::troopFill(209, 1000), 20);
  EXPECT_EQ(LBUserInfoLayer::troopFill(21, 100), 21);
  EXPECT_EQ(LBUserInfoLayer::troopFill(5, 0), 0) << "no capacity: fill 0, no division";
  EXPECT_EQ(LBUserInfoLayer::troopFill(5, -3), 0);

  IPublicData::m_CanBattle = true;
  // The information screen's attack goes out through the camp, so one must be open. It also
  // receives the answers that free the next pick.
  LBCampLayer* camp = LBCampLayer::create();
  struct Case {
    int current, capacity;
    size_t picks;
  };
  for (const Case& c : {Case{20, 100, 0}, Case{209, 1000, 0}, Case{21, 100, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.capacity));
    IPublicData::m_nCurTroops = c.current;
    IPublicData::m_nMaxTroops = c.capacity;
    LBUserInfoLayer* info = openInfo(3, 602, 3001, 0);
    // An attack may close the screen. The reference keeps the pointer valid until the parent has
    // been checked, and the screen is removed here only if it is still up.
    info->retain();
    EXPECT_EQ(sent(147, [&] { info->selectItemEvent(find(info, "attack_btn"), Touch::ENDED); }),
              c.picks);
    EXPECT_EQ(ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(1026)) != nullptr, c.picks == 0) << "the dialog";
    if (engine::Node* tips = ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(1026))) tips->removeFromParent();
    if (info->getParent() != nullptr) info->removeFromParent();
    info->release();
    // A refusal ends the pick of the case with 21 of 100, or the camp would hold back the next
    // one. The error dialog it raises is cleared below, so the next case does not take it for its
    // own.
    msg::rb_pick_enemy_reply failed;
    failed.mutable_reply()->set_err_no(5);
    deliver(camp, 147, failed);  // lets the next pick go
    while (engine::Node* error = ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(1026)))
      error->removeFromParent();
  }
  camp->removeFromParent();
}

// The list has at least six places: two garrisons still give six items, and seven give seven.
// Removal is offered on the own base alone.
TEST_F(InfoTest, GarrisonsFillsAndRemoval) {
  LBUserInfoLayer* two = openInfo(2, 501, kUid, 2);
  ASSERT_NE(two->getSupportList(), nullptr);
  EXPECT_EQ(two->getSupportList()->getItems().size(), 6u);
  EXPECT_EQ(named_count(two, "remove_btn"), 2u);
  EXPECT_EQ(named_count(two, "remove_mark"), 2u) << "removal marks on the own base";
  // The first match is the first garrison, so the request must name kind 20001 at level 1 and one
  // unit. Its battle id is the one from the reply.
  auto* item = static_cast<engine::ui::Widget*>(find(two, "remove_btn"));
  const std::vector<testsupport::GameTestServer::Frame> frames154 =
      sentBy([&] { two->selectItemEvent(item, Touch::ENDED); });
  ASSERT_EQ(frames154.size(), 1u);
  msg::rb_del_support_army_send del;
  ASSERT_TRUE(del.ParseFromString(frames154[0].body));
  EXPECT_EQ(del.id(), 20001);
  EXPECT_EQ(del.lv(), 1);
  EXPECT_EQ(del.num(), 1);
  EXPECT_EQ(del.battle_id(), 9);
  two->removeFromParent();

  LBUserInfoLayer* seven = openInfo(2, 501, 2002, 7);
  EXPECT_EQ(seven->getSupportList()->getItems().size(), 7u);
  EXPECT_EQ(named_count(seven, "remove_mark"), 0u) << "another member's base";
  // Its troops are shown, not removable: a tap on one asks nothing.
  auto* other = static_cast<engine::ui::Widget*>(find(seven, "remove_btn"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->isTouchEnabled());
  EXPECT_EQ(sent(154, [&] { touch.tapNode(other); }), 0u);
  // A push for another owner changes nothing; for this one the list follows.
  msg::push_rb_army_change_send push;
  push.set_uid(9999);
  deliver(seven, 155, push);
  EXPECT_EQ(seven->getSupportList()->getItems().size(), 7u);
  push.set_uid(2002);
  deliver(seven, 155, push);
  EXPECT_EQ(seven->getSupportList()->getItems().size(), 6u);
  seven->removeFromParent();
}

// The phase is changed while the screen is open, so the check on it must be made when the push
// arrives, not when the screen is built. Outside phase 2 neither the rows nor the stored troops
// may change.
TEST_F(InfoTest, AGarrisonPushOutsideTheSupportPhaseChangesNothing) {
  LBUserInfoLayer* info = openInfo(2, 501, 2002, 7);
  ASSERT_EQ(info->getSupportList()->getItems().size(), 7u);
  msg::push_rb_army_change_send push;
  push.set_uid(2002);
  for (int status : {0, 1, 3, 7}) {
    SCOPED_TRACE(status);
    IPublicData::m_rb_info_data.set_status(status);
    deliver(info, 155, push);
    EXPECT_EQ(info->getSupportList()->getItems().size(), 7u);
    EXPECT_EQ(info->getBaseInfo().troops_size(), 7);
  }
  IPublicData::m_rb_info_data.set_status(2);
  deliver(info, 155, push);
  EXPECT_EQ(info->getSupportList()->getItems().size(), 6u) << "in the support phase the garrison follows";
  info->removeFromParent();
}

// The reply names enemy legion 602 and owner 3001, yet the request must carry 501 in target_uid,
// the player's own legion. The id, 77, comes from the reply.
TEST_F(InfoTest, ThePlaybackAsksWithTheOwnLegion) {
  msg::get_rb_base_info_reply best;
  LBUserInfoLayer* info = LBUserInfoLayer::createWithType(LB::TYPE_BATTLEINFO, 3001);
  IPublicData::m_rb_info_data.set_status(3);
  best.mutable_reply()->set_err_no(0);
  best.set_legion_id(602);
  best.set_target_uid(3001);
  best.set_id(77);
  best.mutable_attacked_most()->set_uid(1);
  best.mutable_attacked_most()->set_nickname("Donjon");
  deliver(info, 142, best);
  frames.advance(0.3);
  engine::Node* playback = find(info, "playback_btn");
  ASSERT_NE(playback, nullptr);
  const auto out = sentBy([&] { info->selectItemEvent(playback, Touch::ENDED); });
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cmd, 158);
  msg::get_playback_info_send request;
  ASSERT_TRUE(request.ParseFromString(out[0].body));
  EXPECT_EQ(request.target_uid(), 501) << "the own legion's id";
  EXPECT_EQ(request.id(), 77);
  info->removeFromParent();
}

class SupportTest : public LegionBattleScreens {
 protected:
  // The population of each kind, which the pop-up needs for its space check, comes from this
  // table, so it must be in place before a pop-up opens.
  void SetUp() override {
    LegionBattleScreens::SetUp();
    corps = CCorpsData::create();
    ASSERT_NE(corps, nullptr);
    addTable(corps);
  }
  // Replaces the whole stock. Each triple is the kind, its level and the number of units.
  static void stock(std::initializer_list<std::array<int, 3>> kinds) {
    IPublicData::m_produce_info.Clear();
    for (const auto& k : kinds) {
      auto* t = IPublicData::m_produce_info.add_troops();
      t->set_id(k[0]);
      t->set_lv(k[1]);
      t->set_num(k[2]);
    }
  }
  CCorpsData* corps = nullptr;
};

// Follows one pop-up through its slots, the space left, the last unit of a kind, a refusal and two
// pushes. With 95 of 100 taken, 5 are free, and a kind is greyed if one unit needs more than that.
TEST_F(SupportTest, SlotsSpaceAndTheLastTroopSent) {
  stock({{20001, 1, 1}, {20002, 1, 4}, {20003, 1, 2}});
  LBSupportLayer* support = LBSupportLayer::create();
  ASSERT_NE(support, nullptr);
  support->initData(2002, 95, 100);
  EXPECT_EQ(support->getSpaceLabel()->getString(), "95/100");
  EXPECT_EQ(support->getTroopButtons().size(), 3u);
  size_t empty = 0;
  // The pop-up has ten slots, so three kinds leave seven empty ones, drawn grey.
  for (engine::Node* child : support->getPanel()->getChildren())
    empty += child->getName() == "empty_slot" && grey(child);
  EXPECT_EQ(empty, 7u);
  for (engine::ui::Button* button : support->getTroopButtons()) {
    const int kind = static_cast<int>(reinterpret_cast<intptr_t>(button->getUserData()));
    EXPECT_EQ(grey(button->getParent()), LBUserInfoLayer::troopPopulation(kind, 1) > 5) << kind;
  }
  // Free space 4: the kind of population 5 no longer fits, that of 2 does.
  support->initData(2002, 96, 100);
  EXPECT_TRUE(grey(support->getPanel()->getChildByName("20001")));
  EXPECT_FALSE(grey(support->getPanel()->getChildByName("20002")));
  // A greyed button still sends.
  EXPECT_EQ(sent(150, [&] { support->selectItemEvent(support->getTroopButtons()[0], Touch::ENDED); }), 1u);

  IPublicData::m_nCurTroops = 50;
  const int population = LBUserInfoLayer::troopPopulation(20001, 1);
  // Kept before the answer comes, because the button leaves the list of troop buttons when its
  // last unit has gone, while its slot stays on the panel, greyed.
  engine::ui::Button* first = support->getTroopButtons()[0];
  msg::rb_send_support_send_reply sentOne;
  sentOne.mutable_reply()->set_err_no(0);
  sentOne.set_troop_id(20001);
  sentOne.set_subnum(1);
  deliver(support, 150, sentOne);
  EXPECT_FALSE(first->isTouchEnabled());
  EXPECT_TRUE(grey(first->getParent()));
  EXPECT_EQ(support->getTroopButtons().size(), 2u);
  // The stock held a single unit of 20001, so the whole entry goes and not just its number. The
  // player's troops fall by the population of one unit.
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 2);
  EXPECT_EQ(IPublicData::m_nCurTroops, 50 - population);

  // Index 0 is now kind 20002, as the first kind has left the list.
  EXPECT_EQ(sent(150, [&] { support->selectItemEvent(support->getTroopButtons()[0], Touch::ENDED); }), 1u);
  msg::rb_send_support_send_reply refused;
  refused.mutable_reply()->set_err_no(3007);
  refused.mutable_reply()->set_err_msg("The base is full.");
  deliver(support, 150, refused);
  EXPECT_NE(ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(1026)), nullptr);
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 2);

  msg::push_rb_army_change_send push;
  push.set_uid(9999);
  deliver(support, 155, push);
  // Still the 96 given at the start: neither the answer to the sent unit nor a push for another
  // owner moves the space taken. The push for owner 2002 does, and without troops it brings the
  // space to 0.
  EXPECT_EQ(support->getSpaceTaken(), 96);
  push.set_uid(2002);
  deliver(support, 155, push);
  EXPECT_EQ(support->getSpaceLabel()->getString(), "0/100");
  support->removeFromParent();
}

// Only the answer to a press of the pop-up's own lowers the stock and the
// troops: a stray one none, a second copy of one answer none again.
TEST_F(SupportTest, OnlyTheAnswerToItsOwnPressLowersTheStock) {
  const int population = LBUserInfoLayer::troopPopulation(20002, 1);
  struct Case {
    const char* name;
    // Zero presses means that nothing is waiting, so both copies are dropped. With one press the
    // first copy takes a unit, 4 to 3, and uses up the request, and the second is dropped.
    int presses;  // on the kind 20002, before its answer comes twice
    int stockAfter, troopsAfter;
    size_t ignored;  // answers dropped with their line
  };
  const Case cases[] = {
      {"no press: neither copy lowers anything", 0, 4, 50, 2},
      {"one press: the first copy lowers one unit, the second none", 1, 3, 50 - population, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stock({{20002, 1, 4}});
    IPublicData::m_nCurTroops = 50;
    LBSupportLayer* support = LBSupportLayer::create();
    ASSERT_NE(support, nullptr);
    support->initData(2002, 0, 100);
    ASSERT_EQ(support->getTroopButtons().size(), 1u);
    for (int i = 0; i < c.presses; ++i) {
      EXPECT_EQ(sent(150, [&] { support->selectItemEvent(support->getTroopButtons()[0], Touch::ENDED); }),
                1u);
    }
    msg::rb_send_support_send_reply one;
    one.mutable_reply()->set_err_no(0);
    one.set_troop_id(20002);
    one.set_subnum(1);
    testsupport::LogCapture log;
    deliver(support, 150, one);
    deliver(support, 150, one);
    ASSERT_EQ(IPublicData::m_produce_info.troops_size(), 1);
    EXPECT_EQ(IPublicData::m_produce_info.troops(0).num(), c.stockAfter);
    EXPECT_EQ(IPublicData::m_nCurTroops, c.troopsAfter);
    // The slot is named after its kind. Its label must agree with the stock after both copies, so
    // a screen that counted down by itself would be caught too.
    engine::Node* slot = support->getPanel()->getChildByName("20002");
    ASSERT_NE(slot, nullptr);
    auto* count = dynamic_cast<engine::ui::Text*>(slot->getChildByName("num"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), ShareFunction::formatInt(CMsgTxt::getMsgTxt(723), c.stockAfter));
    EXPECT_EQ(log.count("LBSupportLayer: reply 150 with no request waiting, ignored"), c.ignored);
    support->removeFromParent();
    frames.step();
  }
}

// Eleven kinds meet ten slots: the eleventh is left out and one line says so. The buttons are
// there right after create(), without initData, so the log capture has to start before it.
TEST_F(SupportTest, MoreThanTenKindsShowTheFirstTen) {
  stock({{20001, 1, 1}, {20002, 1, 1}, {20003, 1, 1}, {20004, 1, 1}, {20005, 1, 1},
         {20006, 1, 1}, {20007, 1, 1}, {20008, 1, 1}, {20009, 1, 1}, {20010, 1, 1}, {20011, 1, 1}});
  testsupport::LogCapture log;
  LBSupportLayer* support = LBSupportLayer::create();
  EXPECT_EQ(support->getTroopButtons().size(), 10u);
  EXPECT_EQ(log.count("LBSupportLayer: 11 troop kinds, the first 10 shown"), 1u);
  support->removeFromParent();
}

}  // namespace
