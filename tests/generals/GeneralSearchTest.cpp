// The general search: its slots and their one-second tick, free and paid
// searches, the found bases' cards, the attack through the troops-low tip
// and the departure for the battle after the attack is granted.
#include <functional>
#include <vector>

#include "GeneralKit.h"
#include "battlescreens/BattleType.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "generals/GSkillTipLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

using generalkit::GeneralTest;
using generalkit::TouchType;
using engine::Vec2;

// One search slot as the 170 reply carries it: num is the free searches left, cd the seconds still
// to cool, cost the diamonds for a paid search. Slot(1, 0, 3, 30) is type 1 with no free search,
// three seconds to go and a price of 30. Name and description end in the type, so a text read from
// the screen tells which slot it was drawn for.
msg::general_search_info Slot(int type, int num, int cd, int cost) {
  msg::general_search_info s;
  s.set_type(type);
  s.set_num(num);
  s.set_cd(cd);
  s.set_cost(cost);
  s.set_name("Slot " + std::to_string(type));
  s.set_desc("Desc " + std::to_string(type));
  return s;
}

// A found base with its general. The one id serves both, so a result_id of 601 in a request leads
// back to the card built here. Status 0 gives a card with an attack button, status 1 one that was
// attacked already. The place in `skills` becomes the slot number and id 0 means no skill there:
// {0, 12, 0, 7} puts skill 12 in slot 1 and skill 7 in slot 3.
msg::general_search_result Found(int id, int status, const std::vector<int>& skills) {
  msg::general_search_result r;
  r.set_id(id);
  r.set_status(status);
  msg::general_info* g = r.mutable_ginfo();
  g->set_id(id);
  g->set_gid(2);
  g->set_type(1);
  g->set_star(2);
  g->set_name("Keeper " + std::to_string(id));
  g->set_level(12);
  int slot = 0;
  for (int skill : skills) {
    auto* s = g->add_skills();
    s->set_slot(slot++);
    s->set_id(skill);
    // Skill 0 gets level 0 and a real skill level 3, the number the card test later reads from the
    // icon's tag.
    s->set_level(skill > 0 ? 3 : 0);
  }
  return r;
}

class GeneralSearch : public GeneralTest {
 protected:
  // Creating the screen also puts it into the scene and sends its 170, so the tests add it
  // nowhere. The pointer may be null after a failed EXPECT, hence the ASSERT_NE that follows in
  // the callers.
  GeneralSearchLayer* open() {
    GeneralSearchLayer* screen = GeneralSearchLayer::create();
    EXPECT_NE(screen, nullptr);
    frames.advance(0.3);
    return screen;
  }
  // An accepted 170 reply. The order given here is the order getSlots() and the result list keep,
  // so tests may index both by position; without `found` the reply brings no cards.
  static msg::get_general_search_info_reply Slots(const std::vector<msg::general_search_info>& slots,
                                                  const std::vector<msg::general_search_result>& found = {}) {
    msg::get_general_search_info_reply r;
    r.mutable_reply()->set_err_no(0);
    for (const auto& s : slots) *r.add_search_status() = s;
    for (const auto& f : found) *r.add_search_result() = f;
    return r;
  }
  // An accepted attack. The defender's uid ends up in m_nMission and m_battle_info, so two grants
  // with different uids show which of them was taken.
  static msg::gb_pick_enemy_reply Granted(int defender) {
    msg::gb_pick_enemy_reply r;
    r.mutable_reply()->set_err_no(0);
    r.mutable_battle_info()->mutable_def_user()->set_uid(defender);
    return r;
  }
  static std::string costText(GeneralSearchLayer* s, int t) {
    engine::ui::Text* text = s->slotCostText(t);
    return text != nullptr ? text->getString() : "<none>";
  }
  // Expected texts go through the same formatter and message table as the screen's, so a new
  // wording of a message breaks no test. In the slot texts 598 takes the time as a string and 597
  // the free searches as a number.
  static std::string formatted(int id, const std::vector<int>& numbers, const std::vector<std::string>& texts = {}) {
    std::string out;
    EXPECT_TRUE(ShareFunction::formatIntsText(msgTxt(id), numbers, texts, out));
    return out;
  }
  // The player attacks the first card with troops to spare: 172 goes at
  // once, and its wait is lifted as its answer would.
  void attackFirst(GeneralSearchLayer* screen) {
    // A failed ASSERT in here leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_FALSE(screen->getResultList()->getItems().empty());
    const auto buttons = named(screen->getResultList()->getItems()[0], "layout_btn");
    ASSERT_FALSE(buttons.empty());
    // 50 of 100 troops is enough to attack without a warning; the tests that want the warning set
    // 10 of 100.
    IPublicData::m_nCurTroops = 50;
    IPublicData::m_nMaxTroops = 100;
    // Counted against the number before, since a test may attack several times. sent() only looks,
    // while requests() further down also lifts the wait.
    const size_t before = sent(172).size();
    screen->selectItemEvent(buttons[0], TouchType::ENDED);
    ASSERT_EQ(requests<msg::gb_pick_enemy_send>(172).size(), before + 1);
  }
  // Every node of that name from `root` down, the root included. The walk keeps its own stack and
  // takes the last child first, so the result is not in left-to-right order: sort it where order
  // matters. `root` must not be null.
  static std::vector<engine::Node*> named(engine::Node* root, const std::string& name) {
    std::vector<engine::Node*> out;
    std::vector<engine::Node*> open{root};
    while (!open.empty()) {
      engine::Node* at = open.back();
      open.pop_back();
      if (at->getName() == name) out.push_back(at);
      for (engine::Node* child : at->getChildren()) open.push_back(child);
    }
    return out;
  }
};

TEST_F(GeneralSearch, OpensUnderItsTagAsksForTheSlotsAndATouchOutsideClosesIt) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // Besides counting, this call lifts the wait the opening put up; with the wait still there the
  // taps below would not land.
  EXPECT_EQ(requests<msg::get_general_search_info_send>(170).size(), 1u);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_SHOP), screen);
  EXPECT_EQ(screen->getLocalZOrder(), 1016);
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), screen);
  EXPECT_NE(events().find("layer 1016"), std::string::npos);
  EXPECT_FALSE(screen->isTicking()) << "no tick before the slots are in";
  // Inside the panel nothing happens; outside it closes.
  const engine::Rect box = screen->getRoot()->getBoundingBox();
  touch.tap(Vec2(box.getMidX(), box.getMidY() - box.size.height / 4));
  frames.step();
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), screen);
  touch.tap(Vec2(2, 2));
  // Closing runs as an action, so the screen is gone only after the next frame.
  frames.step();
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), nullptr);
  EXPECT_NE(events().find("close 1016"), std::string::npos);
}

TEST_F(GeneralSearch, ACoolingSlotCountsDownAndGetsItsFreeSearch) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // Three kinds of slot side by side: 0 has two free searches, 1 is cooling for three seconds, 2
  // has neither a free search nor a time to wait for.
  ASSERT_TRUE(serve(170, Slots({Slot(0, 2, 0, 20), Slot(1, 0, 3, 30), Slot(2, 0, 0, 50)})));
  EXPECT_TRUE(screen->isTicking());
  engine::ui::Button* cooling = screen->slotButton(1);
  ASSERT_NE(cooling, nullptr);
  // The price stands only on a slot without a free search: slot 1 has it, slot 0 does not. Once
  // slot 1 has counted down to its free search the price has to go as well.
  EXPECT_NE(cooling->getChildByName("cost_lab"), nullptr);
  EXPECT_NE(cooling->getChildByName("cost_icon"), nullptr);
  EXPECT_EQ(screen->slotButton(0)->getChildByName("cost_lab"), nullptr);
  EXPECT_EQ(screen->slotDescText(1)->getString(), "Desc 1");
  EXPECT_EQ(costText(screen, 1), "") << "written by the first tick";
  // One entry per tick for slot 1: cd goes 3 to 2, 2 to 1, then 1 to 0, and at that last step the
  // slot gains a search and changes from the time text 598 to the count text 597.
  const std::vector<std::string> want = {formatted(598, {}, {"00:00:02"}), formatted(598, {}, {"00:00:01"}),
                                         formatted(597, {1})};
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    frames.advance(1.0);
    EXPECT_EQ(costText(screen, 1), want[k]);
    // Slot 2 came with cd 0 and stays at zero tick after tick. Reaching zero by counting down
    // brings the free search; standing at zero does not.
    EXPECT_EQ(costText(screen, 2), formatted(598, {}, {"00:00:00"}));
    EXPECT_EQ(costText(screen, 0), formatted(597, {2}));
  }
  EXPECT_EQ(screen->slotButton(1)->getChildByName("cost_lab"), nullptr);
  // The stored slot has gained the search too, not just its text, and the next touch goes by the
  // stored number.
  EXPECT_EQ(screen->getSlots().Get(1).num(), 1);
}

TEST_F(GeneralSearch, AFreeSearchGoesAtOnceAPaidOneAsksFirstAndTheSearchedSlotIsMarked) {
  // Less than the 50 that slot 2 costs, so a check of the purse on the screen's side would stop
  // the paid search below. It also means the 950 at the end can come from the reply alone.
  IPublicData::m_nDiamond = 0;
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 0, 0, 20), Slot(1, 1, 0, 30), Slot(2, 0, 0, 50)})));
  // Called for its side effect: the wait is lifted and the result dropped.
  requests<msg::get_general_search_info_send>(170);
  // The free slot: on touch-down, no dialog.
  screen->selectEvent(screen->slotButton(1), TouchType::BEGAN);
  // requests() returns everything sent since the start of the test, so the counts add up: one
  // after the free search, still one while the dialog is open, two after its OK.
  auto searches = requests<msg::search_general_send>(171);
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].type(), 1);
  EXPECT_EQ(dialogs(), 0u);
  // A slot without a free search asks with its price; the screen leaves the
  // diamonds to the server.
  screen->selectEvent(screen->slotButton(2), TouchType::BEGAN);
  ASSERT_EQ(dialogs(), 1u);
  // The price in the question is the slot's own cost, 50, and not a fixed sum.
  EXPECT_EQ(dialogText("desc_lab"), formatted(950, {50}));
  EXPECT_EQ(dialog()->getLocalZOrder(), 1045);
  EXPECT_EQ(requests<msg::search_general_send>(171).size(), 1u);
  pressDialog("ok_btn");
  searches = requests<msg::search_general_send>(171);
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[1].type(), 2);
  EXPECT_EQ(screen->getLastSearch(), 2);
  // A type the screen does not hold does nothing.
  engine::ui::Widget* stray = engine::ui::Widget::create();
  // A slot button is known by the type in its user data, an integer stored in the pointer. 7
  // matches none of the types 0, 1 and 2 the reply brought.
  stray->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(7)));
  screen->selectEvent(stray, TouchType::BEGAN);
  EXPECT_EQ(requests<msg::search_general_send>(171).size(), 2u);

  // The answer replaces the stored slot of the same type as a whole: slot 2 goes from cd 0 and
  // cost 50 to cd 600 and cost 60. The diamonds are set to the amount in the reply; nothing is
  // subtracted on this side.
  msg::search_general_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_diamond(950);
  *reply.mutable_search_status() = Slot(2, 0, 600, 60);
  *reply.add_search_result() = Found(601, 0, {0, 12, 0, 7});
  ASSERT_TRUE(serve(171, reply));
  // Exactly one button carries the marked picture, that of the slot searched last; the other two
  // show the plain one, slot 1 among them although it was searched first.
  EXPECT_EQ(screen->slotButton(2)->getNormalTextureName(), "tyan_hs_btn.png");
  EXPECT_EQ(screen->slotButton(0)->getNormalTextureName(), "tyan_ls_btn.png");
  EXPECT_EQ(screen->slotButton(1)->getNormalTextureName(), "tyan_ls_btn.png");
  EXPECT_EQ(screen->getSlots().Get(2).cd(), 600);
  EXPECT_EQ(screen->getSlots().Get(2).cost(), 60);
  EXPECT_EQ(screen->getResultList()->getItems().size(), 1u);
  EXPECT_EQ(IPublicData::m_nDiamond, 950) << "the price as the server charged it";
}

TEST_F(GeneralSearch, CardsShowOnlyTheirSkillsAndAnAttackedBaseHasNoAttack) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  // The first card has four skill slots of which two are filled, and status 0; the second has one
  // skill and status 1.
  ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {Found(601, 0, {0, 12, 0, 7}), Found(602, 1, {3})})));
  const auto& cards = screen->getResultList()->getItems();
  ASSERT_EQ(cards.size(), 2u);
  std::vector<engine::Node*> icons = named(cards[0], "btn_skill");
  ASSERT_EQ(icons.size(), 2u);
  // named() gives no left-to-right order, so the icons are sorted by x before their places are
  // compared.
  std::sort(icons.begin(), icons.end(),
            [](engine::Node* a, engine::Node* b) { return a->getPositionX() < b->getPositionX(); });
  // An icon holds its skill id as user data and the skill's level as its tag. Skill 12 of slot 1
  // stands left of skill 7 of slot 3, and the empty slots 0 and 2 take up no room.
  EXPECT_EQ(reinterpret_cast<intptr_t>(icons[0]->getUserData()), 12);
  EXPECT_EQ(reinterpret_cast<intptr_t>(icons[1]->getUserData()), 7);
  EXPECT_EQ(icons[0]->getTag(), 3);
  // Neighbouring icons are at least 5 apart, edge to edge; the 0.01 allows for float rounding.
  EXPECT_GE(icons[1]->getBoundingBox().getMinX(), icons[0]->getBoundingBox().getMaxX() + 5 - 0.01f);
  EXPECT_EQ(named(cards[0], "layout_btn").size(), 1u);
  // The general has two stars, drawn over five places that are there whatever the grade.
  EXPECT_EQ(named(cards[0], "star").size(), 2u);
  EXPECT_EQ(named(cards[0], "star_place").size(), 5u);
  EXPECT_EQ(named(cards[1], "layout_btn").size(), 0u);
  std::vector<engine::Node*> status = named(cards[1], "status_lab");
  ASSERT_EQ(status.size(), 1u);
  // Where the attack button would be, the attacked base shows message 596.
  EXPECT_EQ(dynamic_cast<engine::Label*>(status[0])->getString(), msgTxt(596));
  // A skill icon's tip shows while it is held.
  screen->selectEvent(icons[0], TouchType::BEGAN);
  EXPECT_NE(scene->getChildByName("GSkillTipLayer"), nullptr);
  screen->selectEvent(icons[0], TouchType::ENDED);
  frames.step();
  EXPECT_EQ(scene->getChildByName("GSkillTipLayer"), nullptr);
}

TEST_F(GeneralSearch, ACardWhosePicturesTheSheetsLackStandsEmptyWithOneLineEach) {
  // Only the loaded sheets' pictures: the permissive cache makes up the rest.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  msg::general_search_result found = Found(601, 0, {});
  // The pictures' names are made from these two numbers: gid 907 asks for full_907.png and type 7
  // for box_7.png.
  found.mutable_ginfo()->set_gid(907);
  found.mutable_ginfo()->set_type(7);
  // Capturing starts after the opening, so only lines written while the reply is handled are
  // counted.
  testsupport::LogCapture log;
  ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {found})));
  const auto& cards = screen->getResultList()->getItems();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(named(cards[0], "portrait").size(), 1u) << "stands in, holding the stars and the name";
  EXPECT_EQ(named(cards[0], "name_text").size(), 1u);
  for (const std::string name : {"full_907.png", "box_7.png"}) {
    // Two counts for each picture: its name occurs in one line altogether, and that line is the
    // screen's own message. A second report from elsewhere would fail the first count.
    EXPECT_EQ(log.count(name), 1u) << name;
    EXPECT_EQ(log.count("GeneralSearchLayer: no picture \"" + name + "\""), 1u) << name;
  }
}

TEST_F(GeneralSearch, TheAttackGoesWhenTheTouchEndsAndThroughTheTroopsLowTip) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {Found(601, 0, {12})})));
  requests<msg::get_general_search_info_send>(170);
  engine::Node* attack = named(screen->getResultList()->getItems()[0], "layout_btn").at(0);
  IPublicData::m_nCurTroops = 50;
  IPublicData::m_nMaxTroops = 100;
  // Unlike the slot buttons, which act on touch-down, a card's attack waits for the end of the
  // touch.
  screen->selectItemEvent(attack, TouchType::BEGAN);
  EXPECT_TRUE(requests<msg::gb_pick_enemy_send>(172).empty());
  screen->selectItemEvent(attack, TouchType::ENDED);
  auto picks = requests<msg::gb_pick_enemy_send>(172);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].result_id(), 601);
  EXPECT_EQ(GeneralSearchLayer::m_nLastAttackResultID, 601);
  // Low troops: the warning instead, and its go-on attacks.
  GeneralSearchLayer::m_nLastAttackResultID = 0;
  IPublicData::m_nCurTroops = 10;
  screen->selectItemEvent(attack, TouchType::ENDED);
  EXPECT_EQ(GeneralSearchLayer::m_nLastAttackResultID, 601);
  // Still the one request from the first attack: the warning holds the second back.
  EXPECT_EQ(requests<msg::gb_pick_enemy_send>(172).size(), 1u);
  ASSERT_EQ(dialogs(), 1u);
  pressDialog("go_on_battle");
  picks = requests<msg::gb_pick_enemy_send>(172);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[1].result_id(), 601);
}

TEST_F(GeneralSearch, AGrantedAttackSetsTheBattleAndTheBaseLeavesOnce) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {Found(601, 0, {12})})));
  attackFirst(screen);
  msg::gb_pick_enemy_reply refused;
  // Any err_no but 0 is a refusal. It must leave the battle type alone, so that a refused attack
  // prepares no battle.
  refused.mutable_reply()->set_err_no(5);
  ASSERT_TRUE(serve(172, refused));
  EXPECT_NE(IPublicData::m_nBattleType, BATTLE_GENERAL_SEARCH);
  // Two attacks go out before either is answered, so the second grant below also answers an attack
  // that was asked for and is not ignored as a stray reply.
  attackFirst(screen);
  attackFirst(screen);
  ASSERT_TRUE(serve(172, Granted(170)));
  EXPECT_TRUE(base->isScheduled("CBaseLayer::delayRemove"));
  // The second grant's dispatch may take the base's 0.1 s already.
  ASSERT_TRUE(serve(172, Granted(171)));
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_GENERAL_SEARCH);
  // The grants name defenders 170 and 171. Finding 170 here and in m_battle_info shows that the
  // second one overwrote nothing once the base was leaving.
  EXPECT_EQ(IPublicData::m_nMission, 170) << "the first grant only";
  EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 170);
  // Just past the 0.1 s after which the base is removed. The base and the search screen are then
  // both gone, and the transition layer stands in the scene.
  frames.advance(0.15);
  frames.step();
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_NE(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
}

TEST_F(GeneralSearch, AGrantWithoutAHomeBaseOpensNothing) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  base->removeFromParent();
  // The pointer is cleared because the node may be freed once it has left the scene.
  base = nullptr;
  frames.step();
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), screen) << "the base takes only its own shop";
  ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {Found(601, 0, {12})})));
  attackFirst(screen);
  testsupport::LogCapture log;
  ASSERT_TRUE(serve(172, Granted(170)));
  EXPECT_TRUE(log.contains("GeneralSearchLayer: attack granted without a home base; no battle opens"));
  // The battle type is set even though no battle opens, so on its own it does not prove that one
  // is under way.
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_GENERAL_SEARCH);
}

// A grant opens the battle only when an attack of the screen's is out: one
// of its cards, or the troops-low warning's go-on for it.
TEST_F(GeneralSearch, OnlyAnAttackAskedForOpensTheBattle) {
  // One way to come to a grant: `ask` does what the player does beforehand, `opens` tells whether
  // the grant that follows may start the battle.
  struct Case {
    const char* name;
    std::function<void(GeneralSearchLayer*)> ask;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"no attack asked", [](GeneralSearchLayer*) {}, false},
      {"the card's attack", [this](GeneralSearchLayer* s) { attackFirst(s); }, true},
      {"the troops-low warning's go-on",
       [this](GeneralSearchLayer* s) {
         IPublicData::m_nCurTroops = 10;
         IPublicData::m_nMaxTroops = 100;
         // All cases run against the same server and its list of requests keeps growing, so each
         // count is taken relative to the one before.
         const size_t before = requests<msg::gb_pick_enemy_send>(172).size();
         s->selectItemEvent(named(s->getResultList()->getItems()[0], "layout_btn").at(0),
                            TouchType::ENDED);
         ASSERT_EQ(requests<msg::gb_pick_enemy_send>(172).size(), before) << "the warning first";
         pressDialog("go_on_battle");
         const auto picks = requests<msg::gb_pick_enemy_send>(172);
         ASSERT_EQ(picks.size(), before + 1);
         // The newest request is the last; earlier cases may have left others in front of it.
         EXPECT_EQ(picks.back().result_id(), 601);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These are static and outlive the screen. Without the reset, a case that must not open would
    // still see the values of a case that did.
    IPublicData::m_nBattleType = 0;
    IPublicData::m_nMission = 0;
    GeneralSearchLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(serve(170, Slots({Slot(0, 1, 0, 20)}, {Found(601, 0, {12})})));
    requests<msg::get_general_search_info_send>(170);
    c.ask(screen);
    testsupport::LogCapture log;
    ASSERT_TRUE(serve(172, Granted(170)));
    // The reply is either acted on or logged as ignored, so the line must appear exactly in the
    // case that asked for nothing.
    EXPECT_EQ(log.contains("GeneralSearchLayer: reply 172 with no request waiting, ignored"), !c.opens);
    EXPECT_EQ(IPublicData::m_nBattleType == BATTLE_GENERAL_SEARCH, c.opens);
    EXPECT_EQ(IPublicData::m_nMission, c.opens ? 170 : 0);
    EXPECT_EQ(base->isScheduled("CBaseLayer::delayRemove"), c.opens) << "the base leaves for the battle";
    // The base must stay for the next case. Its delay is 0.1 s and the next open() runs 0.3 s of
    // frames, which would remove it.
    base->unschedule("CBaseLayer::delayRemove");
    screen->removeFromParent();
    frames.step();
  }
}

TEST_F(GeneralSearch, TheCloseButtonActsOnTouchDownAndAGoneScreenReadsNothing) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 0, 5, 20)})));
  // Keeps the screen alive after it has left the scene, so that it can still be asked and handed a
  // reply.
  auto keep = engine::hold(screen);
  engine::Node* close = engine::ui::Helper::seekWidgetByName(screen->getRoot(), "close_btn");
  screen->selectEvent(close, TouchType::BEGAN);
  frames.step();
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), nullptr);
  // Leaving the scene stops the tick, though the slot still had five seconds to cool.
  EXPECT_FALSE(screen->isTicking());
  testsupport::LogCapture log;
  const std::string body = Slots({Slot(0, 1, 0, 20)}).SerializeAsString();
  // The late reply is handed straight to the screen instead of coming from the server, so it is
  // sure to arrive. `body` has to outlive the call, as the callback gets a bare pointer into it.
  static_cast<IMsgProcess*>(screen)->msgRecvCallbacks(170, const_cast<char*>(body.data()),
                                                      static_cast<int>(body.size()));
  EXPECT_TRUE(log.contains("GeneralSearchLayer: reply 170 after the screen left, ignored"));
  // The first reply had no free search and the late one has one, so 0 means the late one was not
  // read.
  EXPECT_EQ(screen->getSlots().Get(0).num(), 0);
}

TEST_F(GeneralSearch, ASecondCloseWhileTheFirstIsPendingQueuesNothing) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  requests<msg::get_general_search_info_send>(170);  // lifts the wait, so that taps land
  auto keep = engine::hold(screen);
  engine::Node* close = engine::ui::Helper::seekWidgetByName(screen->getRoot(), "close_btn");
  // The screen may have actions of its own running, so the close is measured as one more than
  // before and not as exactly one.
  const size_t before = screen->getNumberOfRunningActions();
  screen->selectEvent(close, TouchType::BEGAN);
  screen->selectEvent(close, TouchType::BEGAN);
  touch.tap(Vec2(2, 2));  // outside the panel: a third close
  EXPECT_EQ(screen->getNumberOfRunningActions(), before + 1);
  frames.step();
  EXPECT_EQ(screen->getParent(), nullptr);
  EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
}

TEST_F(GeneralSearch, ALayoutWithoutItsListDoesNotOpen) {
  // Replaces the panel's layout with one that has its close button but lacks ListView_7, the list
  // for the found bases.
  env.writable().write("ui/general_search.ExportJson",
                       R"({"widgetTree": {"classname": "Panel", "name": "general_search",
                           "options": {"width": 400, "height": 300},
                           "children": [{"classname": "Button", "name": "close_btn",
                                         "options": {"x": 380, "y": 280, "width": 40, "height": 40}}]}})");
  testsupport::LogCapture log;
  EXPECT_EQ(GeneralSearchLayer::create(), nullptr);
  EXPECT_TRUE(log.contains("GeneralSearchLayer: no widget ListView_7"));
  // A failed creation leaves no trace: no current screen, no request to the server and no event to
  // the scripts.
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), nullptr);
  EXPECT_TRUE(requests<msg::get_general_search_info_send>(170).empty());
  EXPECT_EQ(events().find("layer 1016"), std::string::npos);
}

TEST_F(GeneralSearch, ANewSlotListRestartsTheTickAndASearchOfAnUnknownSlotChangesNoStoredOne) {
  GeneralSearchLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 0, 10, 20)})));
  // The first list has 0.4 s left to its tick when the second arrives. 0.6 s later the old beat
  // would have struck at 1.0 and made it 9; the new one has run only 0.6 s and still reads 10.
  // Another 0.5 s takes it past its first second, to 9.
  frames.advance(0.6);
  ASSERT_TRUE(serve(170, Slots({Slot(0, 0, 10, 20)})));
  frames.advance(0.6);
  EXPECT_EQ(screen->getSlots().Get(0).cd(), 10) << "the old phase is gone";
  frames.advance(0.5);
  EXPECT_EQ(screen->getSlots().Get(0).cd(), 9);
  // The answer is for type 2 while only type 0 is stored. It is neither added to the list nor
  // written over the slot at hand, whose cost stays 20 and does not become 70.
  msg::search_general_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.mutable_search_status() = Slot(2, 3, 0, 70);
  ASSERT_TRUE(serve(171, reply));
  ASSERT_EQ(screen->getSlots().size(), 1);
  EXPECT_EQ(screen->getSlots().Get(0).type(), 0);
  EXPECT_EQ(screen->getSlots().Get(0).cost(), 20);
}

}  // namespace
