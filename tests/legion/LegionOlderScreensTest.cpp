// The older legion screens, which no screen of the game opens: the search
// (rows, the listing button, an application by the row's legion), the
// support pop-up (its grid's sizes, a unit that fits or not, the last one
// of a kind), the found-a-legion screen and its settings variant (the
// conditions, the arrows' timing, the notice limit, the price), the main
// screen (its member menu, quit and dismiss, a rank change for the touched
// member), the notice editor (its length rule, an empty notice) and the log.
#include <array>
#include <climits>

#include "LegionKit.h"
#include "data/CCorpsData.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/Layout.h"
#include "legion/FoundLegionLayer.h"
#include "legion/LegionLayer.h"
#include "legion/LegionLogLayer.h"
#include "legion/NoticeLayer.h"
#include "legion/SearchLegionLayer.h"
#include "legion/SupportLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {

using namespace legionkit;

// A screen made as its users make it: constructed, initialised, kept by the
// scene (or by the test when it adds itself to none).
template <class Screen>
Screen* make() {
  // autorelease gives up the reference that came with new, so a screen whose init adds it to no
  // scene stays only if something else keeps it, as scene->addChild does for the support pop-up. A
  // failed init is reported but does not stop the test.
  auto* screen = new Screen();
  EXPECT_TRUE(screen->init());
  screen->autorelease();
  return screen;
}

// Searches the node and everything below it for a sprite whose vertex shader name contains "gray",
// and stops at the first. A button counts as greyed even when the sprite sits deep inside it.
bool greyed(engine::Node* node) {
  if (auto* s = dynamic_cast<engine::Sprite*>(node); s != nullptr && s->getGLProgram() != nullptr &&
                                                     s->getGLProgram()->getVertexShaderName().find("gray") != std::string::npos)
    return true;
  for (engine::Node* child : node->getChildren())
    if (greyed(child)) return true;
  return false;
}

// The button's "title" text, or a text that matches no expected title when there is none, so that
// a missing child fails the comparison instead of crashing.
std::string titleOf(engine::Node* button) {
  auto* t = dynamic_cast<engine::ui::Text*>(button->getChildByName("title"));
  return t != nullptr ? t->getString() : "<no title>";
}

class OlderLegion : public LegionTest {
 protected:
  engine::Node* find(engine::Node* root, const std::string& name) { return widget(root, name); }
};

// ---- the older search ----------------------------------------------------------

TEST_F(OlderLegion, TheSearchListsTheStoredLegionsAndAppliesToTheRowsOwnLegion) {
  msg::search_legion_reply stored;
  stored.mutable_reply()->set_err_no(0);
  *stored.add_legions() = Listed(601, 0, 1, 0, 3, 30);
  *stored.add_legions() = Listed(602, 1, 20, 2, 4, 30);
  *stored.add_legions() = Listed(603, 0, 1, 0, 5, 30, 1);
  // The stored reply has to be in place before the screen is made, because the rows are built from
  // it with no request sent. Legion 603 carries the trailing 1 and so opens as already applied
  // for.
  IPublicData::m_search_legion_info = stored;
  auto* search = make<SearchLegionLayer>();
  EXPECT_EQ(search->getParent(), scene);
  EXPECT_EQ(search->getName(), "SearchLegionLayer");
  EXPECT_EQ(search->getLocalZOrder(), 1004);
  const auto& rows = search->getListView()->getItems();
  ASSERT_EQ(rows.size(), 3u);
  auto* applied = rows[2]->getChildByName("applying_btn");
  ASSERT_NE(applied, nullptr);
  EXPECT_TRUE(greyed(applied));
  EXPECT_TRUE(find(search, "create_btn")->isVisible()) << "no legion of one's own";

  auto* listing = find(search, "alllegion_btn");
  // The button keeps its state in its name: each tap swaps name and title and leaves the server
  // alone. Code that looks it up by name after a tap must use the new one.
  search->selectEvent(listing, TouchType::ENDED);
  EXPECT_EQ(listing->getName(), "canjion_btn");
  EXPECT_EQ(titleOf(listing), msgTxt(446));
  search->selectEvent(listing, TouchType::ENDED);
  EXPECT_EQ(listing->getName(), "alllegion_btn");
  EXPECT_EQ(titleOf(listing), msgTxt(426));
  EXPECT_TRUE(requests<msg::search_legion_send>(71).empty());

  // A newer reply no longer lists the first row's legion, and puts another
  // where the second row's stood: each row applies to its own legion.
  msg::search_legion_reply newer;
  *newer.add_legions() = Listed(700, 0, 1, 0, 1, 30);
  *newer.add_legions() = Listed(602, 1, 20, 2, 4, 30);
  IPublicData::m_search_legion_info = newer;
  // Row 0 was built for legion 601, but index 0 of the newer reply holds 700. Going by index would
  // apply to a legion the player never saw in that row; 601 is not found, so nothing is sent.
  search->selectEvent(rows[0]->getChildByName("unapply_btn"), TouchType::ENDED);
  EXPECT_TRUE(requests<msg::send_msg_send>(51).empty()) << "no longer listed";
  auto* second = rows[1]->getChildByName("unapply_btn");
  search->selectEvent(second, TouchType::ENDED);
  const auto sent = requests<msg::send_msg_send>(51);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg().legion_id(), 602);
  EXPECT_EQ(sent[0].msg().type(), 6);
  // A sent application renames and greys the button at once, without waiting for a reply. The new
  // name is what turns the next tap into prompt 495 instead of a second request.
  EXPECT_EQ(second->getName(), "applying_btn");
  EXPECT_TRUE(greyed(second));
  search->selectEvent(second, TouchType::ENDED);
  EXPECT_TRUE(promptShown(495));
  EXPECT_EQ(requests<msg::send_msg_send>(51).size(), 1u);
}

TEST_F(OlderLegion, TheSearchSendsTheKeywordAsTheLiveSearchDoesAndHidesCreateInALegion) {
  ownLegion(12, 0);
  auto* search = make<SearchLegionLayer>();
  EXPECT_FALSE(find(search, "create_btn")->isVisible());
  // This first press brings up a message and no request: the count of one further down covers both
  // presses.
  search->selectEvent(find(search, "serach_btn"), TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(155)) << "an empty keyword";
  search->getNameBox()->setText("Hawk");
  search->selectEvent(find(search, "serach_btn"), TouchType::ENDED);
  const auto sent = requests<msg::search_legion_send>(71);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].keyword(), "Hawk");
  // The type and the last legion's id are fixed parts of a keyword search; only the keyword comes
  // from the box.
  EXPECT_EQ(sent[0].type(), 2);
  EXPECT_EQ(sent[0].lastlegionid(), 0);
}

// ---- the older support pop-up -------------------------------------------------

class OlderSupport : public OlderLegion {
 protected:
  OlderSupport() {
    // A troop table left in the scene is replaced by a fresh one, from which the population of
    // each kind is taken.
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  }
  // Joins the rows into one list, so that an index here is the troop's index in the army. The
  // pointers do not outlast a rebuild of the list: fetch them again after a press that may use up
  // a troop's last unit.
  static std::vector<CNodeButton*> buttons(SupportLayer* s) {
    std::vector<CNodeButton*> out;
    for (engine::ui::Widget* row : s->getListView()->getItems())
      for (engine::Node* child : row->getChildren())
        if (auto* b = dynamic_cast<CNodeButton*>(child)) out.push_back(b);
    return out;
  }
  static msg::msg_info Request(int cur, int max) {
    msg::msg_info m;
    m.set_id(31);
    m.set_type(5);
    m.set_time(0);
    m.set_name("Scout");
    m.set_num_cur(cur);
    m.set_num_max(max);
    return m;
  }
};

TEST_F(OlderSupport, SevenTroopsMakeTwoRowsAndCountsShowWhole) {
  army({{20001, 1, 1234}, {20002, 12, 2}, {20003, 1, 3}, {20001, 2, 0}, {20002, 1, 5}, {20003, 2, 6}, {20004, 1, 7}});
  auto* s = make<SupportLayer>();
  ASSERT_NE(s->getPanel(), nullptr);
  EXPECT_EQ(s->getParent(), nullptr) << "init adds it to no scene";
  EXPECT_FLOAT_EQ(s->getPanel()->getContentSize().height, 400);
  EXPECT_FLOAT_EQ(s->getListView()->getContentSize().height, 300);
  // Five troops to a row, so seven give 5 + 2. The fourth entry has no units and still takes a
  // place.
  ASSERT_EQ(s->getListView()->getItems().size(), 2u);
  EXPECT_EQ(s->getListView()->getItems()[0]->getChildrenCount(), 5u);
  EXPECT_EQ(s->getListView()->getItems()[1]->getChildrenCount(), 2u);
  const auto all = buttons(s);
  ASSERT_EQ(all.size(), 7u) << "a troop without units has its button too";
  // Four digits for the count and two for the level show that neither text is cut to fewer
  // characters.
  EXPECT_EQ(text(all[0], "num_txt"), "x1234");
  EXPECT_EQ(text(all[1], "level_txt"), "12");
}

TEST_F(OlderSupport, AUnitThatNoLongerFitsIsRefusedOneThatFitsGoesAndCounts) {
  army({{20003, 1, 4}, {20002, 1, 1}, {20001, 1, 2}});
  IPublicData::m_nCurTroops = 20;
  auto* s = make<SupportLayer>();
  // Its init adds the pop-up to no scene, so the test does that itself.
  scene->addChild(s);
  s->setMsgInfo(Request(48, 50));
  std::string before;
  ShareFunction::formatInts(msgTxt(158), {48, 50}, before);
  EXPECT_EQ(s->getLeftLabel()->getString(), before);
  // Population 3 on top of 48 would make 51 of 50, so it is refused with a prompt. The next troop
  // has population 2 and lands on exactly 50, which is allowed.
  press(s, buttons(s)[0]);
  EXPECT_TRUE(promptShown(157)) << "population 3 on 48 of 50";
  EXPECT_TRUE(requests<msg::send_support_send>(73).empty());
  CPromptMsg::m_lLastTime = 0;
  press(s, buttons(s)[1]);
  const auto sent = requests<msg::send_support_send>(73);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id(), 31);
  EXPECT_EQ(sent[0].troops(0).id(), 20002);
  EXPECT_EQ(sent[0].troops(0).num(), 1);
  // This pop-up counts as soon as it sends: no reply is served here, yet the progress is at 50 and
  // the troop total at 20 - 2 = 18.
  EXPECT_EQ(s->getCurrent(), 50);
  std::string full;
  ShareFunction::formatInts(msgTxt(158), {50, 50}, full);
  EXPECT_EQ(s->getLeftLabel()->getString(), full);
  EXPECT_EQ(s->getRightLabel()->getString(), "Scout");
  EXPECT_EQ(IPublicData::m_nCurTroops, 18);
  // That was the last heavy tank: its entry goes and the others move up.
  ASSERT_EQ(IPublicData::m_produce_info.troops_size(), 2);
  const auto left = buttons(s);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1]->getTag(), 20001);
  // The list was rebuilt after the entry went, so 20001 has moved from the third place to the
  // second, one button width from the left edge.
  EXPECT_FLOAT_EQ(left[1]->getPositionX(), left[1]->getContentSize().width);
}

// ---- the older founding and settings screen ---------------------------------------

class OlderFounding : public OlderLegion {
 protected:
  static engine::Node* arrow(FoundLegionLayer* f, FoundLegionLayer::CONDITION_TYPE row, const char* name) {
    return f->getRow(row)->getChildByName(name);
  }
  static std::string shown(FoundLegionLayer* f, FoundLegionLayer::CONDITION_TYPE row) {
    return text(f->getRow(row), "content_btn");
  }
};

TEST_F(OlderFounding, UnsteppedItFoundsWithNoConditionsAndItsPriceReadsAsTested) {
  // Gold equal to the founding amount is enough for the request to go out.
  IPublicData::m_nGold = LegionBuildLayer::kFoundingGold;
  FoundLegionLayer* f = FoundLegionLayer::create();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getName(), "FoundLegionLayer");
  EXPECT_EQ(text(f, "cost_txt"), "X40000");
  f->getNameBox()->setText("Owls");
  f->selectEvent(f->getActionButton(), TouchType::ENDED);
  const auto sent = requests<msg::create_legion_send>(72);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title(), "Owls");
  // With no arrow touched each condition stands at its first entry, which is sent as 0.
  EXPECT_EQ(sent[0].apply_cond(), 0);
  EXPECT_EQ(sent[0].apply_lv(), 0);
  EXPECT_EQ(sent[0].apply_rank(), 0);
}

TEST_F(OlderFounding, ATapStepsOnce022sAfterTheTouchDownAHoldEvery025s) {
  FoundLegionLayer* f = FoundLegionLayer::create();
  ASSERT_NE(f, nullptr);
  auto* right = arrow(f, FoundLegionLayer::CONDITION_APPLY_LV, "right_btn");
  // A short tap still steps once, at 0.22 s after the touch went down, although the finger left at
  // 0.1 s. Nothing shows at 0.2 s, the step is there at 0.25 s, and a further second adds none.
  f->selectEvent(right, TouchType::BEGAN);
  frames.advance(0.1f);
  f->selectEvent(right, TouchType::ENDED);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), msgTxt(147));
  frames.advance(0.1f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), msgTxt(147)) << "0.2 s";
  frames.advance(0.05f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "1") << "0.25 s";
  frames.advance(1);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "1");

  // Held, the first step comes one interval after the repeat starts: 0.22 + 0.25 = 0.47 s, and the
  // next at 0.72 s. The checks at 0.4, 0.5 and 0.75 s fall on either side of those times.
  f->selectEvent(right, TouchType::BEGAN);
  frames.advance(0.4f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "1") << "held: the repeat starts at 0.22 s";
  frames.advance(0.1f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "2") << "0.47 s";
  frames.advance(0.25f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "3");
  f->selectEvent(right, TouchType::CANCELED);
  frames.advance(1);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "3") << "a cancelled touch ends the hold";

  // The rank stands at the first entry of its list, so a step down has to leave it there rather
  // than wrap to the last or read in front of the list.
  auto* left = arrow(f, FoundLegionLayer::CONDITION_APPLY_RANK, "left_btn");
  f->selectEvent(left, TouchType::BEGAN);
  f->selectEvent(left, TouchType::ENDED);
  frames.advance(0.3f);
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_RANK), msgTxt(147)) << "no step below the first";
}

TEST_F(OlderFounding, TheNoticeRefusesAnInsertionPassingOneHundred) {
  FoundLegionLayer* f = FoundLegionLayer::create();
  ASSERT_NE(f, nullptr);
  f->selectEvent(find(f, "notice_btn"), TouchType::ENDED);
  ASSERT_EQ(engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate(), f->getNoticeField());
  testsupport::typeText(std::string(96, 'n'));
  // 96 + 5 would be 101, so the whole insertion is refused and 96 stay. Four more make exactly 100
  // and are taken.
  testsupport::typeText("abcde");
  EXPECT_EQ(f->getNoticeField()->getCharCount(), 96);
  testsupport::typeText("abcd");
  EXPECT_EQ(f->getNoticeField()->getCharCount(), 100);
}

TEST_F(OlderFounding, TheSettingsShowTheStoredConditionsAndSendThemBackClampedIntoTheLists) {
  ownLegion(501, 3);
  auto stored = Legion(501, {Mate(kPlayer, 3, 30, 0)});
  stored.set_apply_cond(1);
  stored.set_apply_lv(20);
  stored.set_apply_rank(3);
  IPublicData::m_legion_member_info = stored;
  FoundLegionLayer* f = FoundLegionLayer::create();
  ASSERT_NE(f, nullptr);
  // Turns the founding screen just made into the settings screen: it takes a new name, hides the
  // name box and the price, and fills the notice and the conditions from the stored legion. The
  // same action button then sends 69 instead of 72.
  f->createLegionManangerLayer();
  EXPECT_EQ(f->getName(), "LegionManangerLayer");
  EXPECT_FALSE(f->getNameBox()->isVisible());
  EXPECT_FALSE(f->getChildByName("cost_txt")->isVisible());
  EXPECT_EQ(f->getActionButton()->getName(), "commit_btn");
  EXPECT_EQ(f->getNoticeField()->getString(), "Drill at eight.");
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_COND), msgTxt(439));
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "20");
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_RANK), "3");
  f->selectEvent(f->getActionButton(), TouchType::ENDED);
  auto sent = requests<msg::manage_legion_send>(69);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 501);
  EXPECT_EQ(sent[0].apply_cond(), 1);
  EXPECT_EQ(sent[0].apply_lv(), 20);
  EXPECT_EQ(sent[0].apply_rank(), 3);
  // The first settings screen is taken away before another is made, so the second one alone is in
  // the scene.
  f->removeFromParent();

  // The live settings allow levels to 100 and ranks to 17.
  stored.set_apply_cond(-2);
  // These values lie outside this screen's lists, whose last entries are level 79 and rank 9. The
  // clamped values are sent back even if no arrow was touched, so a mere commit changes a stored
  // 100 to 79, 17 to 9 and -2 to 0.
  stored.set_apply_lv(100);
  stored.set_apply_rank(17);
  IPublicData::m_legion_member_info = stored;
  f = FoundLegionLayer::create();
  ASSERT_NE(f, nullptr);
  f->createLegionManangerLayer();
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_LV), "79");
  EXPECT_EQ(shown(f, FoundLegionLayer::CONDITION_APPLY_RANK), "9");
  f->selectEvent(f->getActionButton(), TouchType::ENDED);
  sent = requests<msg::manage_legion_send>(69);
  // The requests are gathered over the whole test, so the second commit is at index 1.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].apply_cond(), 0);
  EXPECT_EQ(sent[1].apply_lv(), 79);
  EXPECT_EQ(sent[1].apply_rank(), 9);
}

// ---- the older main screen ----------------------------------------------------------

class OlderMain : public OlderLegion {
 protected:
  // The player's rank and the member reply are stored first, since the screen builds its rows and
  // its quit button from them when it is made.
  LegionLayer* open(int ownRank, const std::vector<Member>& members) {
    ownLegion(501, ownRank);
    IPublicData::m_legion_member_info = Legion(501, members);
    return make<LegionLayer>();
  }
  // Finds a row by the member's uid, which it carries as its user int, so tests do not depend on
  // the order in which members are listed.
  static engine::ui::Widget* rowOf(LegionLayer* l, int uid) {
    for (engine::ui::Widget* row : l->getMemberList()->getItems())
      if (userInt(row) == uid) return row;
    return nullptr;
  }
  static std::vector<std::string> menuItems(LegionLayer* l) {
    std::vector<std::string> out;
    collect(l->getMenu(), out);
    return out;
  }
  // Goes through the menu depth first, so the names come in the order in which the items were
  // added. A closed menu is null and gives an empty list.
  static void collect(engine::Node* node, std::vector<std::string>& out) {
    if (node == nullptr) return;
    if (dynamic_cast<CNodeButton*>(node) != nullptr) out.push_back(node->getName());
    for (engine::Node* child : node->getChildren()) collect(child, out);
  }
};

TEST_F(OlderMain, TheMemberMenuOffersByTheRanksAndClosesOnASecondRowTouch) {
  using V = std::vector<std::string>;
  // The first number is the player's rank, the second the member's. Rank 2 may raise a 0 but not a
  // 1, which would become its equal; a 0 cannot be lowered; an equal or higher rank leaves the
  // message alone.
  EXPECT_EQ(LegionLayer::offers(2, 0), (V{"checkmsg_btn", "uprank_btn", "out_btn"}));
  EXPECT_EQ(LegionLayer::offers(2, 1), (V{"checkmsg_btn", "downrank_btn", "out_btn"}));
  EXPECT_EQ(LegionLayer::offers(2, 2), (V{"checkmsg_btn"}));
  EXPECT_EQ(LegionLayer::offers(2, 3), (V{"checkmsg_btn"}));
  // Adding one to INT_MAX overflows, and a wrapped negative rank would look lower than the
  // player's own. The comparison has to work without that sum.
  EXPECT_EQ(LegionLayer::offers(2, INT_MAX), (V{"checkmsg_btn"})) << "the server's top rank";
  EXPECT_EQ(LegionLayer::offers(3, 0), (V{"checkmsg_btn", "uprank_btn", "out_btn"}));
  LegionLayer* l = open(2, {Mate(kPlayer, 2, 30, 0), Mate(21, 0, 5, 0), Mate(22, 1, 5, 0)});
  EXPECT_EQ(l->getName(), "LegionLayer");
  press(l, rowOf(l, kPlayer));
  EXPECT_EQ(l->getMenu(), nullptr) << "one's own row";
  press(l, rowOf(l, 22));
  ASSERT_NE(l->getMenu(), nullptr);
  EXPECT_EQ(l->getMenu()->getParent(), scene);
  EXPECT_EQ(l->getMenu()->getLocalZOrder(), 1028);
  EXPECT_EQ(menuItems(l), (V{"checkmsg_btn", "downrank_btn", "out_btn"}));
  EXPECT_FLOAT_EQ(l->getMenu()->getContentSize().height, 120);
  // With a menu open, a touch on another row just closes it. It takes one more touch to get the
  // menu of member 21.
  press(l, rowOf(l, 21));
  EXPECT_EQ(l->getMenu(), nullptr);
  // A rank past the named ones gives an empty name instead of reading outside the texts.
  EXPECT_EQ(l->rankName(4), "");
  EXPECT_EQ(l->rankName(3), msgTxt(487));
}

TEST_F(OlderMain, ALeaderWithMembersIsToldToStayAndOnlyALeaderAloneDismisses) {
  LegionLayer* l = open(3, {Mate(kPlayer, 3, 30, 0), Mate(21, 0, 5, 0)});
  press(l, l->getQuitButton());
  EXPECT_TRUE(promptShown(479));
  EXPECT_EQ(dialogs(), 0u);
  l->removeFromParent();
  // The time of the last prompt is static. It is reset so that the prompt shown above cannot hold
  // back the one expected below.
  CPromptMsg::m_lLastTime = 0;

  l = open(3, {Mate(kPlayer, 3, 30, 0)});
  EXPECT_EQ(l->getQuitButton()->getName(), "dismiss_btn");
  EXPECT_EQ(titleOf(l->getQuitButton()), msgTxt(496));
  // The rank changes after the screen was built, so the button still reads as dismiss. The press
  // must check the stored rank again: 2 brings a prompt, and once it is back at 3 the dialog opens
  // and its ok sends the request.
  IPublicData::m_legion_info.set_rank(2);
  press(l, l->getQuitButton());
  EXPECT_TRUE(promptShown(482));
  IPublicData::m_legion_info.set_rank(3);
  press(l, l->getQuitButton());
  pressDialog("ok_btn");
  const auto sent = requests<msg::dismiss_legion_send>(78);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 501);
}

TEST_F(OlderMain, ARankChangeAfterANewerReplyGoesToTheTouchedMember) {
  LegionLayer* l = open(3, {Mate(kPlayer, 3, 30, 0), Mate(21, 0, 5, 0), Mate(22, 2, 5, 0)});
  // Member 22 stands at index 2 as the menu opens. In the newer reply index 2 is member 21 and 22
  // has moved to 3, so the menu must keep the uid: an index would promote the wrong person.
  press(l, rowOf(l, 22));
  ASSERT_NE(l->getMenu(), nullptr);
  // A later 79 lists another member where the touched one stood.
  IPublicData::m_legion_member_info =
      Legion(501, {Mate(kPlayer, 3, 30, 0), Mate(23, 0, 5, 0), Mate(21, 0, 5, 0), Mate(22, 2, 5, 0)});
  press(l, widget(l->getMenu(), "uprank_btn"));
  // Raising a rank 2 member under a rank 3 leader hands over the command, so the dialog asks for
  // that and names the touched member. The request still has the type of an ordinary raise, 0.
  EXPECT_EQ(dialogText("desc_lab"), "Hand the command of the legion to mate22?");
  pressDialog("ok_btn");
  const auto sent = requests<msg::change_legion_rank_send>(74);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target_uid(), 22);
  EXPECT_EQ(sent[0].type(), 0);
  EXPECT_EQ(l->getMenu(), nullptr);
}

TEST_F(OlderMain, AMemberAtTheServersTopRankIsOfferedNoRankAbove) {
  LegionLayer* l = open(3, {Mate(kPlayer, 3, 30, 0), Mate(22, INT_MAX, 5, 0)});
  press(l, rowOf(l, 22));
  ASSERT_NE(l->getMenu(), nullptr);
  press(l, widget(l->getMenu(), "uprank_btn"));
  EXPECT_EQ(dialogs(), 1u);
}

TEST_F(OlderMain, ItsSettingsNoticeAndLogButtonsOpenOneScreenEach) {
  LegionLayer* l = open(3, {Mate(kPlayer, 3, 30, 0), Mate(21, 0, 5, 0)});
  // The argument is a null pointer used for its type alone. Screens are counted by class and not
  // by name, because the log goes by the name "LegionLayer", as the main screen does.
  auto count = [&](auto* kind) {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<std::remove_pointer_t<decltype(kind)>*>(child) != nullptr;
    return n;
  };
  for (const char* button : {"lgmanager_btn", "lgemail_btn", "lgrecord_btn"}) {
    press(l, find(l, button));
    press(l, find(l, button));
  }
  EXPECT_EQ(count(static_cast<FoundLegionLayer*>(nullptr)), 1u);
  EXPECT_EQ(count(static_cast<NoticeLayer*>(nullptr)), 1u);
  EXPECT_EQ(count(static_cast<LegionLogLayer*>(nullptr)), 1u);
  // The log asks for its entries when it opens, so a single request shows that the second press
  // made no other log, not even for a moment.
  EXPECT_EQ(requests<msg::get_legion_log_send>(76).size(), 1u);
}

// ---- the older notice editor and log ----------------------------------------------------

TEST_F(OlderLegion, TheNoticeEditorCountsOnlyWhatItHolds) {
  ownLegion(501, 2);
  NoticeLayer* n = NoticeLayer::create();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getName(), "NoticeLayer");
  EXPECT_EQ(n->getLocalZOrder(), 1026);
  touch.tapNode(n->getTextField());
  frames.step();
  ASSERT_EQ(engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate(), n->getTextField());
  // The length is checked before the insertion and without it: at 100 the next character still
  // goes in, at 101 nothing more does. For the same reason 30 characters pasted onto 90 are taken
  // whole and make 120.
  testsupport::typeChars(std::string(101, 'a'));
  EXPECT_EQ(n->getTextField()->getCharCount(), 101) << "the 101st joins 100";
  testsupport::typeChars("b");
  EXPECT_EQ(n->getTextField()->getCharCount(), 101);
  n->getTextField()->setString(std::string(90, 'c'));
  testsupport::typeText(std::string(30, 'd'));
  EXPECT_EQ(n->getTextField()->getCharCount(), 120) << "a paste onto 90 is taken whole";
}

TEST_F(OlderLegion, AnEmptyNoticeIsSentAndTheEditorGoes) {
  ownLegion(501, 2);
  NoticeLayer* n = NoticeLayer::create();
  ASSERT_NE(n, nullptr);
  auto held = engine::hold(n);
  // Two presses in one frame, with the editor still there for the second: it has to refuse that
  // one itself.
  press(n, find(n, "send_btn"));
  press(n, find(n, "send_btn"));
  const auto sent = requests<msg::send_legion_notice_send>(75);
  ASSERT_EQ(sent.size(), 1u);
  // The content is set to an empty text rather than left out, so the server gets a notice that
  // clears the old one. The mail screen differs here: it answers an empty text with a prompt.
  EXPECT_TRUE(sent[0].has_content());
  EXPECT_EQ(sent[0].content(), "");
  EXPECT_EQ(sent[0].legion_id(), 501);
  frames.step();
  EXPECT_EQ(n->getParent(), nullptr);
}

TEST_F(OlderLegion, TheOlderLogShowsFiveBlankRowsWhateverTheLogHolds) {
  msg::get_legion_log_reply log;
  // Three entries are stored and five rows appear, so the number of rows does not come from the
  // log, and neither does their text.
  for (int i = 0; i < 3; ++i) log.add_log_list()->set_log_list("entry");
  IPublicData::m_legion_log_info = log;
  LegionLogLayer* l = LegionLogLayer::create();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getName(), "LegionLayer");
  ASSERT_EQ(l->getListView()->getItems().size(), 5u);
  for (engine::ui::Widget* row : l->getListView()->getItems()) {
    auto* t = dynamic_cast<engine::ui::Text*>(row->getChildren().front());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getString(), "");
  }
  // Keeps the screen alive past its removal, so that its parent can be read at the end.
  auto held = engine::hold(l);
  // A touch on the background counts as inside and leaves the screen open; the close button then
  // takes it away by the next frame.
  touch.tapNode(l->getBg());
  frames.step();
  EXPECT_NE(l->getParent(), nullptr) << "inside";
  press(l, l->getBg()->getChildByName("close_btn"));
  frames.step();
  EXPECT_EQ(l->getParent(), nullptr);
}

}  // namespace
