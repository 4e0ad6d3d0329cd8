// The general panel's two tabs: the attributes tab (point buttons, an
// unrecruited general, the point, automatic, wash and state requests, the
// redraws, the search jump) and the skills tab (arrows, the locked slot,
// slot touches, the upgrade bag).
#include <gtest/gtest.h>

#include "GeneralKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "generals/GeneralSearchLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Vec2;
using generalkit::Book;
using generalkit::General;
using generalkit::GeneralTest;
using generalkit::Slot;
using generalkit::TouchType;

// Drives the panel mostly by calling its touch handlers with the widget a player would touch.
// Widgets are found on the background by name, or by user data where they have no name.
class GeneralTabs : public GeneralTest {
 protected:
  // Opens the panel and answers its request 184, which brings the generals. Free points, state and
  // skills of the roster decide what the panel draws, so tests set them before this call.
  GeneralInfoLayer* withRoster(const std::vector<msg::general_info>& roster) {
    GeneralInfoLayer* panel = openGenerals();
    EXPECT_NE(panel, nullptr);
    EXPECT_TRUE(serve(184, Roster(roster)));
    return panel;
  }
  // The row buttons have no name and are told apart by user data alone; the check for an empty
  // name leaves out named buttons that carry a number too, such as lvup_btn with its 210. Null if
  // no such button is drawn.
  engine::Node* buttonWith(GeneralInfoLayer* panel, int data) {
    for (engine::Node* child : panel->getBg()->getChildren())
      if (userInt(child) == data && child->getName().empty()) return child;
    return nullptr;
  }
  // The handler tells the tabs apart by the button it is given: right_btn for the skills, left_btn
  // for the attributes.
  void skills(GeneralInfoLayer* panel) {
    panel->switchBetweenMsgAndSkill(bgChild(panel, "right_btn"), TouchType::ENDED);
  }
  // Moves forward only, one tap at a time. `slot` must be 0 to 3: the panel stops at 3, so the
  // loop would not end for a higher one. The skills tab has to be open.
  void toSlot(GeneralInfoLayer* panel, int slot) {
    while (panel->getCurSlot() < slot)
      panel->selectItemEvent(bgChild(panel, "skill_page_right_btn"), TouchType::ENDED);
  }
};

TEST_F(GeneralTabs, FreePointsGiveFourButtonsNoneGiveNone) {
  msg::general_info g = General(1, 5);
  g.set_free_point(3);
  GeneralInfoLayer* panel = withRoster({g});
  std::vector<int> buttons = rowButtons(panel);
  // Sorted because the order of the children on the background is not what is tested.
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<int>{204, 205, 206, 207}));
  // With no points left the same general is drawn again, and the buttons of the earlier drawing
  // must be gone.
  g.set_free_point(0);
  panel->resfreshGeneral(g);
  EXPECT_TRUE(rowButtons(panel).empty());
  // A recruited general reads 100 on the recruitment row, without a button.
  EXPECT_EQ(countOf(texts(panel->getDetailPanel()), "100"), 1u);
}

TEST_F(GeneralTabs, AnUnrecruitedGeneralShowsNoValuesBoxesWashOrAction) {
  // The third argument is the general's state. 100 and above belong to a recruited one, with 100
  // and 101 as the tags of the state boxes; 37 is a recruitment still under way and is shown as
  // that number.
  GeneralInfoLayer* panel = withRoster({General(1, 5, 37)});
  const std::vector<std::string> all = texts(panel->getDetailPanel());
  // Message 629 stands in the three rows whose values are not known yet.
  EXPECT_EQ(countOf(all, msgTxt(629)), 3u);
  EXPECT_EQ(countOf(all, "37"), 1u);
  EXPECT_EQ(countOf(all, msgTxt(668)), 1u);
  // 208 is the button of the recruitment row, the only one here; the point buttons 204 to 207 need
  // a recruited general.
  EXPECT_EQ(rowButtons(panel), std::vector<int>{208});
  for (engine::ui::CheckBox* box : panel->getStatBoxes()) EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(bgChild(panel, "wash_point"), nullptr);
  EXPECT_FALSE(bgChild(panel, "lvup_btn")->isVisible());
}

TEST_F(GeneralTabs, APlusSendsOnePointTheDialogsSendAutoAndWash) {
  msg::general_info g = General(1, 5);
  g.set_free_point(3);
  g.set_wash_diamond(77);
  GeneralInfoLayer* panel = withRoster({g});
  // 205 is the plus of the defence row and sends at once, without a question.
  panel->selectAddEvent(buttonWith(panel, 205), TouchType::ENDED);
  std::vector<msg::general_add_point_send> adds = requests<msg::general_add_point_send>(177);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].id(), 1);
  // Presence is tested and not the value: the request must carry the one field that was raised and
  // leave the others unset.
  EXPECT_TRUE(adds[0].has_def_add());
  EXPECT_FALSE(adds[0].has_atk_add() || adds[0].has_speed_add() || adds[0].has_auto_add());

  // 207 spends the points automatically. It asks first with message 896 and sends auto_add once
  // that is confirmed, with no single value beside it.
  panel->selectAddEvent(buttonWith(panel, 207), TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(896));
  pressDialog("ok_btn");
  adds = requests<msg::general_add_point_send>(177);
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[1].auto_add(), 1);
  EXPECT_FALSE(adds[1].has_atk_add() || adds[1].has_def_add() || adds[1].has_speed_add());

  engine::Node* wash = bgChild(panel, "wash_point");
  ASSERT_NE(wash, nullptr);
  EXPECT_TRUE(wash->isVisible());
  // The price comes from the general's wash_diamond and must read 77 both on the button and in the
  // question that follows.
  EXPECT_EQ(textOf(wash->getChildByName("cost")), "77");
  panel->selectItemEvent(wash, TouchType::ENDED);
  std::string price;
  ShareFunction::formatInts(msgTxt(897), {77}, price);
  EXPECT_EQ(dialogText("desc_lab"), price);
  pressDialog("ok_btn");
  const std::vector<msg::general_wash_point_send> washes =
      requests<msg::general_wash_point_send>(183);
  ASSERT_EQ(washes.size(), 1u);
  EXPECT_EQ(washes[0].id(), 1);
}

TEST_F(GeneralTabs, ABoxSendsTheStateAndARefusalKeepsTheOldBox) {
  GeneralInfoLayer* panel = withRoster({General(1, 5, 100)});
  // The boxes stand in the order of their states: index 0 is 100, the general's present one, and
  // index 1 is 101.
  engine::ui::CheckBox* rest = panel->getStatBoxes()[1];
  ASSERT_EQ(rest->getTag(), 101);
  EXPECT_TRUE(panel->getStatBoxes()[0]->isSelected());
  // A tapped box shows its tick before the handler runs, so the test sets it by hand. That gives
  // the refusal something to take back.
  rest->setSelected(true);
  panel->CheckBoxChangeEvent(rest, engine::ui::CheckBox::EventType::SELECTED);
  const std::vector<msg::general_set_stat_send> sets = requests<msg::general_set_stat_send>(179);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].stat(), 101);
  msg::general_set_stat_reply refused;
  refused.mutable_reply()->set_err_no(5);
  refused.set_id(1);
  refused.set_stat(101);
  ASSERT_TRUE(serve(179, refused));
  // The refusal puts the boxes back to the stored state 100, and the record has not moved either.
  EXPECT_TRUE(panel->getStatBoxes()[0]->isSelected());
  EXPECT_FALSE(rest->isSelected());
  EXPECT_EQ(panel->getGenerals()[0].stat(), 100);
  // The same reply with err_no 0, so the error number alone makes the difference. The record
  // changes with the answer, not with the tap.
  msg::general_set_stat_reply done = refused;
  done.mutable_reply()->set_err_no(0);
  ASSERT_TRUE(serve(179, done));
  EXPECT_TRUE(rest->isSelected());
  EXPECT_EQ(panel->getGenerals()[0].stat(), 101);
}

TEST_F(GeneralTabs, ManyRedrawsLeaveOneWashButtonAndOnlyTheLastRowButtons) {
  msg::general_info g = General(1, 5);
  g.set_free_point(2);
  GeneralInfoLayer* panel = withRoster({g});
  // With the first drawing that makes six. If each left its children behind, there would be six
  // wash buttons and 24 row buttons in place of one and four.
  for (int i = 0; i < 5; ++i) panel->resfreshGeneral(g);
  size_t washes = 0;
  for (engine::Node* child : panel->getBg()->getChildren()) washes += child->getName() == "wash_point";
  EXPECT_EQ(washes, 1u);
  EXPECT_EQ(rowButtons(panel).size(), 4u);
}

TEST_F(GeneralTabs, TheSearchNeedsASearchCentreAndOpensOnce) {
  GeneralInfoLayer* panel = withRoster({General(1, 5)});
  engine::Node* search = bgChild(panel, "get_btn");
  ASSERT_NE(search, nullptr);
  // No building of kind 10019 stands yet, so the tap ends in message 628.
  panel->selectAddEvent(search, TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(628));
  EXPECT_EQ(scene->getChildByName("GeneralSearchLayer"), nullptr);
  dialog()->removeFromParent();
  // The centre is built while the panel is open; the next tap finds it, so the check is made at
  // the tap and not at the opening.
  building(kPlayer, 10019, 1, Vec2(20, 20));
  panel->selectAddEvent(search, TouchType::ENDED);
  // A second tap before any frame has run, while the panel is still there. It must not open a
  // second search; after the frame the panel itself has given way.
  panel->selectAddEvent(search, TouchType::ENDED);
  frames.step();
  size_t searches = 0;
  for (engine::Node* child : scene->getChildren()) searches += child->getName() == "GeneralSearchLayer";
  EXPECT_EQ(searches, 1u);
  EXPECT_EQ(scene->getChildByName("GeneralInfoLayer"), nullptr);
}

TEST_F(GeneralTabs, TheArrowsFollowTheSlotWhichStaysWithinFour) {
  GeneralInfoLayer* panel = withRoster({General(1, 5)});
  skills(panel);
  engine::Node* left = bgChild(panel, "skill_page_left_btn");
  engine::Node* right = bgChild(panel, "skill_page_right_btn");
  EXPECT_FALSE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  // The handler is called although the arrow is hidden, to show that the slot itself stops at 0.
  panel->selectItemEvent(left, TouchType::ENDED);
  EXPECT_EQ(panel->getCurSlot(), 0);
  // Five steps from slot 0 would lead to 5; the slot stops at 3, the last of the four, and the
  // right arrow goes.
  for (int i = 0; i < 5; ++i) panel->selectItemEvent(right, TouchType::ENDED);
  EXPECT_EQ(panel->getCurSlot(), 3);
  EXPECT_TRUE(left->isVisible());
  EXPECT_FALSE(right->isVisible());
  // Back on slot 2, with a neighbour on either side, so both arrows show.
  panel->selectItemEvent(left, TouchType::ENDED);
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  // The attributes tab hides them again.
  panel->switchBetweenMsgAndSkill(bgChild(panel, "left_btn"), TouchType::ENDED);
  EXPECT_FALSE(left->isVisible());
  EXPECT_FALSE(right->isVisible());
}

TEST_F(GeneralTabs, TheLockedSlotShowsTheLockTakesNoTouchAndNamesItsGrade) {
  msg::general_info g = General(1, 5);
  GeneralInfoLayer* panel = withRoster({g});
  skills(panel);
  // Slot 3 is the one this general has not unlocked yet.
  toSlot(panel, 3);
  engine::Node* slot = find(panel->getDetailPanel(), "skill_slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(dynamic_cast<engine::ui::Widget*>(slot)->isTouchEnabled());
  EXPECT_NE(find(slot, "lock"), nullptr);
  EXPECT_FALSE(bgChild(panel, "lvup_btn")->isVisible());
  std::string grade;
  ShareFunction::formatInts(msgTxt(644), {3}, grade);
  const std::string desc = textOf(find(panel->getDetailPanel(), "desc"));
  // Guards the subtraction below: with a description shorter than the grade text the unsigned
  // difference would wrap round and substr would throw.
  ASSERT_GE(desc.size(), grade.size());
  // The description ends with message 644 filled in with grade 3 and begins with message 643; what
  // stands between the two is left open.
  EXPECT_EQ(desc.substr(desc.size() - grade.size()), grade);
  EXPECT_EQ(desc.substr(0, msgTxt(643).size()), msgTxt(643));
}

TEST_F(GeneralTabs, SlotTouchesTakeOffOrOpenTheBagButNeverOnSlotZero) {
  GeneralInfoLayer* panel = withRoster({General(1, 5)});
  skills(panel);
  engine::Node* slot = find(panel->getDetailPanel(), "skill_slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(find(slot, "mark"), nullptr) << "slot 0 carries no corner mark";
  panel->selectSkillEvent(slot, TouchType::ENDED);
  // The skill in slot 0 cannot be taken off, so its touch sends no 181.
  EXPECT_TRUE(requests<msg::general_skill_set_send>(181).empty());
  EXPECT_TRUE(bgChild(panel, "lvup_btn")->isVisible()) << "slot 0's skill can still be upgraded";

  toSlot(panel, 1);
  // Looked up again after every change of slot, as the page is drawn anew and the old pointer
  // belongs to the page before.
  slot = find(panel->getDetailPanel(), "skill_slot");
  EXPECT_NE(find(slot, "mark"), nullptr);
  panel->selectSkillEvent(slot, TouchType::ENDED);
  const std::vector<msg::general_skill_set_send> offs = requests<msg::general_skill_set_send>(181);
  ASSERT_EQ(offs.size(), 1u);
  // Slot 1 holds a skill, and touching it takes the skill off: type 0 with the slot number and no
  // skill named.
  EXPECT_EQ(offs[0].type(), 0);
  EXPECT_EQ(offs[0].slot(), 1);
  EXPECT_FALSE(offs[0].has_skill());

  toSlot(panel, 2);
  slot = find(panel->getDetailPanel(), "skill_slot");
  // Slot 2 is open but empty. It shows the add picture, and a touch opens the bag of type 2 for
  // this slot instead of sending a request.
  EXPECT_NE(find(slot, "add"), nullptr);
  EXPECT_EQ(countOf(texts(panel->getDetailPanel()), msgTxt(746)), 2u);
  panel->selectSkillEvent(slot, TouchType::ENDED);
  GeneralBagLayer* bag = GeneralBagLayer::getGeneralBagLayer();
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->getType(), 2);
  EXPECT_EQ(bag->getSlot(), 2);
  EXPECT_EQ(bag->getLocalZOrder(), 1010);
}

TEST_F(GeneralTabs, TheUpgradeNeedsBooksOfTheSlotsSkillAndGetsOnlyThose) {
  GeneralInfoLayer* panel = withRoster({General(1, 5)});
  skills(panel);
  toSlot(panel, 1);  // skill 2 at level 2
  engine::Node* action = bgChild(panel, "lvup_btn");
  ASSERT_TRUE(action->isVisible());
  EXPECT_EQ(userInt(action), 210);
  // The roster brought no books at all, so the upgrade is turned down with message 913.
  panel->selectAddEvent(action, TouchType::ENDED);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(913));
  dialog()->removeFromParent();

  // The same general once more, now with books given as id, level and number: two kinds for skill
  // 2 and one for skill 3, which must not reach the bag.
  msg::get_general_info_reply roster = Roster({General(1, 5)});
  *roster.add_skills() = Book(2, 1, 4);
  *roster.add_skills() = Book(3, 1, 9);
  *roster.add_skills() = Book(2, 3, 1);
  ASSERT_TRUE(serve(184, roster));
  panel->selectAddEvent(action, TouchType::ENDED);
  EXPECT_EQ(dialogs(), 0u);
  // Looked for by name among the scene's children, because the static getter does not return a bag
  // opened for an upgrade.
  engine::Node* found = nullptr;
  for (engine::Node* child : scene->getChildren())
    if (child->getName() == "GeneralBagLayer") found = child;
  auto* bag = dynamic_cast<GeneralBagLayer*>(found);
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(GeneralBagLayer::getGeneralBagLayer(), nullptr) << "an upgrade bag is not reachable";
  EXPECT_EQ(bag->getType(), 3);
  EXPECT_EQ(bag->getTargetSkill().id(), 2);
  EXPECT_EQ(bag->getTargetSkill().level(), 2);
  CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData();
  ASSERT_NE(table, nullptr);
  // The bag asks for one book less than the table's figure. Reading the table here keeps the check
  // right when its numbers change.
  EXPECT_EQ(bag->getTargetSkill().num(), table->getUpgradeCost(2, 3) - 1);
  // Both books of skill 2 stand in the strip (none of level 2), no book of 3.
  EXPECT_EQ(bag->getStrip()->getChildrenCount(), 2u);
}

TEST_F(GeneralTabs, ASlotWithoutARecordHidesTheAction) {
  msg::general_info g = General(1, 5);
  // Leaves the general with a record for slot 0 only, so slot 1 is not an empty slot but one
  // nothing is known about.
  g.clear_skills();
  *g.add_skills() = Slot(0, 1, 1);
  GeneralInfoLayer* panel = withRoster({g});
  skills(panel);
  EXPECT_TRUE(bgChild(panel, "lvup_btn")->isVisible());
  toSlot(panel, 1);
  EXPECT_FALSE(bgChild(panel, "lvup_btn")->isVisible());
  // No slot is drawn at all, unlike an empty slot, which is drawn with its add picture.
  EXPECT_EQ(find(panel->getDetailPanel(), "skill_slot"), nullptr);
}
}  // namespace
namespace {
// The other tests call the handlers directly; this one sends a real touch through the scene, so it
// also fails if something covers the button or it takes no touches. On the attributes tab the
// button opens a bag the static getter does return.
TEST_F(GeneralTabs, TheActionButtonTakesATap) {
  GeneralInfoLayer* panel = withRoster({General(1, 5)});
  engine::Node* action = bgChild(panel, "lvup_btn");
  ASSERT_TRUE(action->isVisible());
  touch.tapNode(action);
  frames.step();
  EXPECT_NE(GeneralBagLayer::getGeneralBagLayer(), nullptr);
}
}  // namespace
