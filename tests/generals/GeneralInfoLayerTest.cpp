// The general panel: the roster from 184 (order, selection, grey icons,
// the opened-screen event), the card's experience need, one general's
// change and its pop-ups, a shorter roster after a selection, the
// information and upgrade pages, and the blessing timer.
#include <gtest/gtest.h>

#include "GeneralKit.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "support/LogCapture.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Vec2;
using generalkit::General;
using generalkit::GeneralTest;
using generalkit::TouchType;

// Adds nothing to GeneralTest; it gives these cases a suite of their own and a base for the
// variant below that uses only the loaded sheets.
class GeneralPanel : public GeneralTest {};

TEST_F(GeneralPanel, TheRosterComesHighestLevelFirstWithTheFirstSelected) {
  GeneralInfoLayer* panel = openGenerals();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getTag(), 1038);
  // Opening the panel asks for the roster on its own, and exactly once.
  EXPECT_EQ(requests<msg::get_general_info_send>(184).size(), 1u);
  // Served out of order, at levels 3, 7 and 5, to show that the panel sorts: ids 2, 3, 1. The
  // third argument of the last general is its state, and 37 leaves it unrecruited.
  ASSERT_TRUE(serve(184, Roster({General(1, 3), General(2, 7), General(3, 5, 37)})));
  ASSERT_EQ(panel->getGenerals().size(), 3u);
  EXPECT_EQ(panel->getGenerals()[0].id(), 2);
  EXPECT_EQ(panel->getGenerals()[1].id(), 3);
  EXPECT_EQ(panel->getGenerals()[2].id(), 1);
  ASSERT_EQ(panel->getListView()->getItems().size(), 3u);
  engine::Node* first = panel->getListView()->getItems().at(0);
  EXPECT_EQ(panel->getCurSelectItem(), first);
  EXPECT_TRUE(first->getChildByName("select")->isVisible());
  EXPECT_EQ(first->getTag(), 1002);
  // The recruited icons carry their state, the unrecruited one is grey without it.
  EXPECT_NE(first->getChildByTag(214), nullptr);
  // General 3 comes second by level, so the unrecruited icon is at index 1.
  engine::Node* unrecruited = panel->getListView()->getItems().at(1);
  EXPECT_EQ(unrecruited->getChildByTag(214), nullptr);
  auto* icon = dynamic_cast<engine::Sprite*>(
      dynamic_cast<CNodeButton*>(unrecruited)->getNodeNormal()->getChildByName("icon"));
  ASSERT_NE(icon, nullptr);
  // Grey is drawn by giving the sprite a shader program of its own; the recruited icon below has
  // none and is drawn normally.
  EXPECT_NE(icon->getGLProgram(), nullptr) << "grey";
  auto* recruitedIcon = dynamic_cast<engine::Sprite*>(
      dynamic_cast<CNodeButton*>(first)->getNodeNormal()->getChildByName("icon"));
  EXPECT_EQ(recruitedIcon->getGLProgram(), nullptr);
  // The card shows the selected general.
  EXPECT_EQ(textOf(find(panel->getBg(), "general_name")), "General 2");
  ASSERT_TRUE(serve(184, Roster({General(1, 3)})));
  // find and rfind agree only if the event occurs once, so a second roster doesn't raise it again.
  // They would also agree if it never occurred, both giving npos, and the next check rules that
  // out.
  EXPECT_EQ(events().find("layer 1038;"), events().rfind("layer 1038;")) << events();
  EXPECT_NE(events().find("layer 1038;"), std::string::npos) << events();
}

TEST_F(GeneralPanel, EqualLevelsComeInIdOrder) {
  GeneralInfoLayer* panel = openGenerals();
  // Served as 9, 3, 5 at one level. The id breaks the tie, so the order doesn't depend on how the
  // server lists them.
  ASSERT_TRUE(serve(184, Roster({General(9, 4), General(3, 4), General(5, 4)})));
  ASSERT_EQ(panel->getGenerals().size(), 3u);
  EXPECT_EQ(panel->getGenerals()[0].id(), 3);
  EXPECT_EQ(panel->getGenerals()[1].id(), 5);
  EXPECT_EQ(panel->getGenerals()[2].id(), 9);
}

TEST_F(GeneralPanel, TheExperienceNeed) {
  struct Case {
    int level, type, star, need;
  };
  // The rows fit n * (n + star + 1)^2, where n is the level held to at most 9 for type 0 and 19
  // for type 1. Level 5 with star 1 gives 5 * 7^2 = 245. Level 20 counts as 19 and gives 19 * 22^2
  // = 9196, and level 10 of type 0 counts as 9 and gives 9 * 10^2 = 900.
  for (const Case& c : std::vector<Case>{
           {1, 1, 0, 4}, {5, 1, 1, 245}, {19, 1, 2, 9196}, {20, 1, 2, 9196}, {10, 0, 0, 900},
           {0, 1, 0, 0}})
    EXPECT_EQ(GeneralInfoLayer::experienceNeed(c.level, c.type, c.star), c.need)
        << c.level << " " << c.type << " " << c.star;

  GeneralInfoLayer* panel = openGenerals();
  msg::general_info g = General(1, 5);
  g.set_star(1);
  // 49 of the 245 needed is a fifth, so the bar has to stand at 20 percent.
  g.set_exp(49);
  ASSERT_TRUE(serve(184, Roster({g})));
  EXPECT_EQ(textOf(find(panel->getBg(), "exp_lab")), "49/245");
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(panel->getBg(), "exp_bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(bar->getPercent(), 20.0f, 0.01f);
  // A level-0 record: a full bar and "exp/0", never a division by zero.
  g.set_level(0);
  g.set_star(0);
  g.set_exp(5);
  panel->resfreshGeneral(g);
  EXPECT_EQ(textOf(find(panel->getBg(), "exp_lab")), "5/0");
  // The bar is looked up again because refreshing the general redraws the card.
  bar = dynamic_cast<engine::ui::LoadingBar*>(find(panel->getBg(), "exp_bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercent(), 100.0f);
  // An unrecruited general's card has no badge and no bar.
  panel->resfreshGeneral(General(1, 5, 40));
  // The portrait is checked as well, so that a card that failed to draw at all can't pass for one
  // without a badge.
  EXPECT_EQ(find(panel->getBg(), "level_badge"), nullptr);
  EXPECT_NE(find(panel->getBg(), "portrait"), nullptr);
}

// The level-up and the star-up are both a LevelUpLayer on the scene, so the cases tell them apart
// by text. The pointers are borrowed and end with removeFromParent, so the list is gathered anew
// after each refresh.
std::vector<LevelUpLayer*> popups(engine::Node* scene) {
  std::vector<LevelUpLayer*> out;
  for (engine::Node* child : scene->getChildren())
    if (auto* p = dynamic_cast<LevelUpLayer*>(child)) out.push_back(p);
  return out;
}

TEST_F(GeneralPanel, ALevelRiseShowsTheLevelUpAGradeRiseAloneTheStarUp) {
  GeneralInfoLayer* panel = openGenerals();
  msg::general_info g = General(1, 3);
  g.set_free_point(1);
  ASSERT_TRUE(serve(184, Roster({g})));
  msg::general_info up = g;
  up.set_level(4);
  // The pop-up shows the points gained and not the total: from 1 to 4 makes 3 in message 905.
  up.set_free_point(4);
  panel->resfreshGeneral(up);
  std::vector<LevelUpLayer*> shown = popups(scene);
  ASSERT_EQ(shown.size(), 1u);
  std::string gained;
  ShareFunction::formatInts(msgTxt(905), {3}, gained);
  EXPECT_EQ(countOf(texts(shown[0]), gained), 1u) << gained;
  // Removed so that the next count sees only the pop-up of the next refresh.
  shown[0]->removeFromParent();

  msg::general_info star = up;
  // `up` has already been taken over, so only the grade differs now and the level stays at 4.
  star.set_type(2);
  panel->resfreshGeneral(star);
  shown = popups(scene);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(countOf(texts(shown[0]), msgTxt(919)), 1u) << "the star-up pop-up";
  shown[0]->removeFromParent();

  msg::general_info both = star;
  both.set_type(3);
  both.set_level(5);
  // Level and grade rise together here, from 4 to 5 and from 2 to 3. A single pop-up appears and
  // the level-up wins.
  panel->resfreshGeneral(both);
  shown = popups(scene);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(countOf(texts(shown[0]), msgTxt(919)), 0u) << "only the level-up";
  EXPECT_EQ(panel->getGenerals()[0].level(), 5);
  // A general not in the roster changes nothing.
  panel->resfreshGeneral(General(44, 9));
  // An unknown id is dropped, not added to the roster.
  EXPECT_EQ(panel->getGenerals().size(), 1u);
}

TEST_F(GeneralPanel, AShorterRosterLeavesNoRemovedItemSelected) {
  GeneralInfoLayer* panel = openGenerals();
  ASSERT_TRUE(serve(184, Roster({General(1, 3), General(2, 7), General(3, 5)})));
  // By level the order is 2, 3, 1, so the third item belongs to general 1, which the next roster
  // no longer has.
  engine::Node* third = panel->getListView()->getItems().at(2);
  panel->selectItemEvent(third, TouchType::ENDED);
  EXPECT_EQ(panel->getCurIndex(), 2);
  ASSERT_TRUE(serve(184, Roster({General(4, 1)})));
  // The index isn't brought back into range: it stays at 2 while the roster has one entry. Only
  // the item pointer is cleared, so code that uses the index has to check it against the roster's
  // size.
  EXPECT_EQ(panel->getCurIndex(), 2);
  EXPECT_EQ(panel->getCurSelectItem(), nullptr);
  engine::Node* only = panel->getListView()->getItems().at(0);
  // With no item selected there is no old mark to take off. This touch has to cope with the null
  // pointer and select the new item normally.
  panel->selectItemEvent(only, TouchType::ENDED);
  EXPECT_EQ(panel->getCurIndex(), 0);
  EXPECT_EQ(panel->getCurSelectItem(), only);
  EXPECT_TRUE(only->getChildByName("select")->isVisible());
  EXPECT_EQ(textOf(find(panel->getBg(), "general_name")), "General 4");
}

TEST_F(GeneralPanel, ARosterTouchResetsTheSlotAndTheSameTabTouchDoesNothing) {
  GeneralInfoLayer* panel = openGenerals();
  ASSERT_TRUE(serve(184, Roster({General(1, 3), General(2, 7)})));
  engine::Node* right = bgChild(panel, "right_btn");
  ASSERT_NE(right, nullptr);
  panel->switchBetweenMsgAndSkill(right, TouchType::ENDED);
  EXPECT_EQ(panel->getCurTab(), right);
  // Turns the skill page one slot to the right, from 0 to 1, to have a value that a reset would
  // visibly change.
  panel->selectItemEvent(bgChild(panel, "skill_page_right_btn"), TouchType::ENDED);
  EXPECT_EQ(panel->getCurSlot(), 1);
  panel->switchBetweenMsgAndSkill(bgChild(panel, "left_btn"), TouchType::ENDED);
  panel->switchBetweenMsgAndSkill(bgChild(panel, "right_btn"), TouchType::ENDED);
  EXPECT_EQ(panel->getCurSlot(), 1) << "switching tabs keeps the slot";
  // Choosing a general, unlike changing the tab, starts again at slot 0.
  panel->selectItemEvent(panel->getListView()->getItems().at(1), TouchType::ENDED);
  EXPECT_EQ(panel->getCurIndex(), 1);
  EXPECT_EQ(panel->getCurSlot(), 0);
}

TEST_F(GeneralPanel, TheInformationAndUpgradePagesShowTheirLines) {
  hall = building(kPlayer, 10020, 1, Vec2(10, 10));
  GeneralInfoLayer* info = GeneralInfoLayer::createWithType(hall->getEntityID(), 0);
  ASSERT_NE(info, nullptr);
  opened();
  EXPECT_EQ(info->getTag(), 1038);
  // The information page is about the building and not the generals, so opening it requests no
  // roster.
  EXPECT_EQ(requests<msg::get_general_info_send>(184).size(), 0u);
  EXPECT_EQ(countOf(texts(info->getBg()), msgTxt(550)), 1u);
  // The first page is taken off before the second is created, so only one is on the scene at a
  // time.
  info->removeFromParent();
  GeneralInfoLayer* upgrade = GeneralInfoLayer::createWithType(hall->getEntityID(), 1);
  ASSERT_NE(upgrade, nullptr);
  opened();
  const std::vector<std::string> all = texts(upgrade->getBg());
  EXPECT_EQ(countOf(all, msgTxt(564)), 1u) << "the troops line of the general building";
  EXPECT_EQ(countOf(all, "+15"), 1u) << "25 - 10 troops";
}

// The change column of the information and upgrade pages, top to bottom.
std::vector<std::string> changes(GeneralInfoLayer* page) {
  std::vector<std::string> out;
  // Both type and name are checked, since the page has other labels too. The order is that of the
  // children, and labels nested deeper aren't found.
  for (engine::Node* child : page->getBg()->getChildren())
    if (auto* l = dynamic_cast<engine::Label*>(child); l != nullptr && child->getName() == "change")
      out.push_back(l->getString());
  return out;
}

TEST_F(GeneralPanel, TheHitPointLineShowsNoChangeAndTheTopLevelOnlyTheNextLevel) {
  hall = building(kPlayer, 10020, 1, Vec2(10, 10));
  GeneralInfoLayer* info = GeneralInfoLayer::createWithType(hall->getEntityID(), BaseInfoLayer::VIEW_INFO);
  ASSERT_NE(info, nullptr);
  opened();
  EXPECT_EQ(countOf(texts(info->getBg()), msgTxt(550)), 1u);
  EXPECT_EQ(changes(info), std::vector<std::string>{}) << "the hit points of the building, unchanged";
  info->removeFromParent();
  frames.step();

  // Level 2 is the table's last row of the general building.
  CBuildingUnit* top = building(kPlayer, 10020, 2, Vec2(16, 10));
  // The second building stands at another position because the first one remains on the map.
  ASSERT_NE(top, nullptr);
  GeneralInfoLayer* upgrade = GeneralInfoLayer::createWithType(top->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(upgrade, nullptr);
  opened();
  const std::vector<std::string> all = texts(upgrade->getBg());
  EXPECT_EQ(countOf(all, msgTxt(550)), 1u);
  EXPECT_EQ(countOf(all, msgTxt(564)), 1u);
  // Comparing the whole list shows that the next level, 2 + 1 = 3, is the only change. With no row
  // for level 3, a difference taken from zeros would otherwise appear as a loss.
  EXPECT_EQ(changes(upgrade), std::vector<std::string>{msgTxt(559) + "3"})
      << "no next row: the hit points and troops show no drop";
}

// Only the pictures of the loaded sheets: the permissive cache of the
// other cases makes up every missing one.
class GeneralPanelSheetsOnly : public GeneralPanel {
 protected:
  // The constructor runs before SetUp and the test body, so the panel is opened without made-up
  // pictures from the start.
  GeneralPanelSheetsOnly() { engine::SpriteFrameCache::getInstance()->setPermissive(false); }
};

TEST_F(GeneralPanelSheetsOnly, PicturesOfNumbersTheSheetsLackAreLeftOutWithOneLineEach) {
  GeneralInfoLayer* panel = openGenerals();
  ASSERT_NE(panel, nullptr);
  msg::general_info g = General(1, 5);
  // Each number leads to a picture name the sheets don't have: the gid to head_907 and full_907,
  // the type to box_7, and the skill id to gskill_77.
  g.set_gid(907);
  g.set_type(7);
  g.mutable_skills(0)->set_id(77);
  testsupport::LogCapture log;
  ASSERT_TRUE(serve(184, Roster({g})));
  // The skill page is opened while the log is being captured, so that the skill's picture is
  // covered too.
  panel->switchBetweenMsgAndSkill(bgChild(panel, "right_btn"), TouchType::ENDED);
  for (const std::string name : {"head_907.png", "full_907.png", "box_7.png", "gskill_77.png"}) {
    // The name alone and the full line each occur once, so no other line mentions the picture,
    // even though the panel draws more than one page.
    EXPECT_EQ(log.count(name), 1u) << name;
    EXPECT_EQ(log.count("GeneralInfoLayer: no picture \"" + name + "\""), 1u) << name;
  }
  auto* item = dynamic_cast<CNodeButton*>(panel->getListView()->getItems().at(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getNodeNormal()->getChildByName("icon"), nullptr) << "no empty icon";
  // The card and the portrait stand in empty: what hangs on them stays.
  EXPECT_NE(find(panel->getBg(), "portrait"), nullptr);
  EXPECT_EQ(textOf(find(panel->getBg(), "general_name")), "General 1");
  EXPECT_NE(find(panel->getDetailPanel(), "skill_icon"), nullptr);
}

TEST_F(GeneralPanel, TheTimerRunsTheBlessingDownAndFeedsOnlyTheBagsOwnGeneral) {
  GeneralInfoLayer* panel = openGenerals();
  msg::general_info a = General(1, 7);
  a.set_bless_cd(1);
  a.set_bless_percent(0.5f);
  // General 9 shares its gid with general 1 but not its id. The bag's updates carry only the gid,
  // so the panel has to tell the two apart before it passes one on.
  msg::general_info twin = General(9, 3);  // the same picture number as 1
  ASSERT_EQ(twin.gid(), a.gid());
  twin.set_bless_cd(100);
  twin.set_bless_percent(0.25f);
  ASSERT_TRUE(serve(184, Roster({a, twin})));
  // The bag is made for the first general in the sorted roster, `a` at level 7; the twin at level
  // 3 is at index 1.
  GeneralBagLayer* bag = GeneralBagLayer::createWithType(1, panel->getGenerals()[0], Vec2(0, 0));
  ASSERT_NE(bag, nullptr);
  bag->setItem(std::vector<msg::general_spirit>{});
  ASSERT_NE(find(bag->getPanel(), "starup_progress"), nullptr);
  // Called by hand, so that exactly one second passes. `a` goes from 1 to 0 and loses its
  // fraction, while the twin goes from 100 to 99 and keeps 0.25.
  panel->updateCD(1);
  EXPECT_EQ(panel->getGenerals()[0].bless_cd(), 0);
  EXPECT_FLOAT_EQ(panel->getGenerals()[0].bless_percent(), 0);
  EXPECT_EQ(panel->getGenerals()[1].bless_cd(), 99);
  EXPECT_FLOAT_EQ(panel->getGenerals()[1].bless_percent(), 0.25f);
  // Had the twin been passed on as well, the bag would now show 99 seconds and 0.25, as the gid
  // matches.
  EXPECT_EQ(bag->getGeneral().bless_cd(), 0) << "the bag heard (gid, 0, 0)";
  EXPECT_FLOAT_EQ(bag->getGeneral().bless_percent(), 0);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_percent_text")), "0.00%");
  // The other general of the same kind keeps ticking without touching the bag.
  panel->updateCD(1);
  EXPECT_EQ(panel->getGenerals()[1].bless_cd(), 98);
  EXPECT_EQ(bag->getGeneral().bless_cd(), 0);
  EXPECT_FLOAT_EQ(bag->getGeneral().bless_percent(), 0);
}

TEST_F(GeneralPanel, TheTimerTicksEverySecondOnItsOwn) {
  GeneralInfoLayer* panel = openGenerals();
  msg::general_info a = General(1, 7);
  a.set_bless_cd(10);
  ASSERT_TRUE(serve(184, Roster({a})));
  // Read after the roster is in and compared as a difference, so the result doesn't depend on a
  // tick that may have passed while the reply was served.
  const int before = panel->getGenerals()[0].bless_cd();
  // Three seconds of frame time bring three ticks through the panel's own schedule, with no call
  // to updateCD here.
  frames.advance(3.0);
  EXPECT_EQ(panel->getGenerals()[0].bless_cd(), before - 3);
}

TEST_F(GeneralPanel, ClosingClearsTheOpenPanelAndTellsTheScripts) {
  GeneralInfoLayer* panel = openGenerals();
  ASSERT_EQ(GeneralInfoLayer::getGeneralInfoLayer(), panel);
  panel->removeFromParent();
  frames.step();
  // Other layers reach the panel through this static pointer, so it has to be null once the panel
  // is gone.
  EXPECT_EQ(GeneralInfoLayer::getGeneralInfoLayer(), nullptr);
  EXPECT_NE(events().find("close 1038;"), std::string::npos) << events();
}

}  // namespace
namespace {

TEST_F(GeneralPanel, ACountForAnItemTheListLacksAddsIt) {
  GeneralInfoLayer* panel = openGenerals();
  msg::get_general_info_reply roster = Roster({General(1, 3)});
  *roster.add_skills() = generalkit::Book(2, 1, 4);
  msg::general_spirit spirit;
  spirit.set_type(2);
  spirit.set_num(3);
  *roster.add_spirits() = spirit;
  ASSERT_TRUE(serve(184, roster));
  // A book is matched by id and level together. This one is in the list, so its count is replaced,
  // from 4 to 6, and not added up.
  panel->updateSkillbookNum(generalkit::Book(2, 1, 6));
  // The same skill at level 3 is a different book and gets an entry of its own at the end.
  panel->updateSkillbookNum(generalkit::Book(2, 3, 1));  // returned by a take-off
  ASSERT_EQ(panel->getSkillBooks().size(), 2u);
  EXPECT_EQ(panel->getSkillBooks()[0].num(), 6);
  EXPECT_EQ(panel->getSkillBooks()[1].level(), 3);
  spirit.set_type(3);
  spirit.set_num(1);
  // Spirits are matched by type alone. The roster brought only type 2, so type 3 is added.
  panel->updateSpiritNum(spirit);
  ASSERT_EQ(panel->getSpirits().size(), 2u);
  EXPECT_EQ(panel->getSpirits()[1].type(), 3);

  msg::general_info g = General(1, 3);
  g.set_type(2);
  GeneralBagLayer* bag = GeneralBagLayer::createWithType(1, g, Vec2(0, 0));
  ASSERT_NE(bag, nullptr);
  // With an empty list the strip holds the placeholder, which the next call has to replace.
  bag->setItem(std::vector<msg::general_spirit>{});
  bag->setItem(spirit);  // the first spirit of kind 3, the general's next
  // One child, not two: the placeholder is gone now that there is a spirit to show.
  ASSERT_EQ(bag->getStrip()->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<engine::ui::Widget*>(bag->getStrip()->getChildren().at(0))->isTouchEnabled())
      << "the spirit, not the placeholder";
}

TEST_F(GeneralPanel, AStateOutsideTheThreeGetsNoLabel) {
  GeneralInfoLayer* panel = openGenerals();
  // General 1 has the higher level and so comes first, with the unknown state 150; general 2 has
  // 101, one of the known states.
  ASSERT_TRUE(serve(184, Roster({General(1, 3, 150), General(2, 2, 101)})));
  EXPECT_EQ(panel->getListView()->getItems().at(0)->getChildByTag(214), nullptr);
  engine::Node* state = panel->getListView()->getItems().at(1)->getChildByTag(214);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(textOf(state), msgTxt(361));
  // The skills of a slot outside 0 to 3 get no slot text either.
  EXPECT_EQ(generaldata::slotText(4), 0);
  EXPECT_EQ(generaldata::slotText(-1), 0);
  EXPECT_EQ(generaldata::slotText(3), 643);
}

}  // namespace
