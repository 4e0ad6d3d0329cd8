// The command centre, resource and defence panels through the real menu,
// the building list and the confirmation dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/CDefenseLayer.h"
#include "buildings/CancelLayer.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "engine/ui/ScrollView.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/PopupLayer.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;

// Fixture for panels that are judged by the strings on their background, not by positions, so a
// line may move without failing a test while a changed word or number is caught.
class Panels : public PanelTest {
 protected:
  // The texts of the value labels on the panel's background, in order.
  static std::vector<std::string> texts(BaseInfoLayer* panel) {
    // Only direct children of the background are read, so a label nested inside a button does not
    // appear in the result. The panel and its background must exist; the callers assert the panel
    // before they come here.
    std::vector<std::string> out;
    for (engine::Node* n : panel->getBg()->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->getString());
    return out;
  }
  // The match is on the whole text, not on a part of it: "12" does not find the line "12/ h", so
  // the tests can tell the two pages of a panel apart by wording alone.
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
      if (x == s) return true;
    return false;
  }
};

TEST_F(Panels, TheCommandCentreListsTheKindsItsNextLevelAllowsMoreOf) {
  // Both Lua hooks are redefined before the first panel is made, so that each open and close
  // report is appended to the string the test searches through events().
  lua()->executeString(
      "function callLayerOpen(t) events = events .. 'layer open ' .. t .. ';' end\n"
      "function callLayerClose(t) events = events .. 'layer close ' .. t .. ';' end\n");
  CBuildingUnit* hq = building(kPlayer, 10000, 1, Vec2(20, 20));
  auto* info = openPanel<CommandCenterLayer>(hq, 0, "CommandCenterLayer");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getTag(), LAYER_TAG_COMMAND_CENTER);
  opened();
  EXPECT_TRUE(has(texts(info), "800"));
  EXPECT_TRUE(has(texts(info), "0/5000"));
  EXPECT_EQ(events().find("layer open"), std::string::npos) << "the information page is not reported";
  info->removeFromParent();
  // The close report is looked for only after a frame has run on the removed page.
  frames.step();
  EXPECT_NE(events().find("layer close 1032;"), std::string::npos);

  auto* up = CommandCenterLayer::createWithType(hq->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(up, nullptr);
  opened();
  // The log is never cleared, but it held no open entry while the information page stood, so a
  // match here must come from the upgrade page.
  EXPECT_NE(events().find("layer open 1032;"), std::string::npos);
  const std::vector<std::string> lines = texts(up);
  EXPECT_TRUE(has(lines, "Lv.2"));
  EXPECT_TRUE(has(lines, "+800"));
  EXPECT_TRUE(has(lines, "+3000"));
  // The kind is read from the tag of each list item and the surplus from its "extra" text. Both
  // vectors are compared whole, so an icon too many fails as surely as a missing one.
  std::vector<int> kinds;
  std::vector<std::string> extras;
  for (engine::ui::Widget* item : up->getListView()->getItems()) {
    kinds.push_back(item->getTag());
    extras.push_back(textOf(find(item, "extra")));
  }
  EXPECT_EQ(kinds, (std::vector<int>{10001})) << "50001 would allow two more";
  EXPECT_EQ(extras, (std::vector<std::string>{"X1"}));
  // An icon shows its kind in the pop-up and stays selected when touched again.
  engine::ui::Widget* first = up->getListView()->getItems().front();
  up->selectItemEvent(first, engine::ui::Widget::TouchEventType::ENDED);
  up->selectItemEvent(first, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(up->getCurSelectItem(), first);
  EXPECT_TRUE(first->getChildByName("select")->isVisible());
  EXPECT_NE(dynamic_cast<PopupLayer*>(scene->getChildByTag(LAYER_TAG_TIPS)), nullptr);
  EXPECT_EQ(up->getUINode(1, 0), up->getRootNode()->getChildByTag(1));
}

TEST_F(Panels, TheResourcePanelTruncatesTheRateAndShowsTheGatheredOverTheCapacity) {
  CBuildingUnit* mill = building(kPlayer, 10001, 1, Vec2(10, 10));
  msg::resource_info stored;
  // The store is filled before the panel is made, because the label is expected to read these 42
  // units of steel in front of the capacity.
  stored.set_steel(42);
  mill->setStoreResource(stored);
  auto* info = openPanel<ResInfoLayer>(mill, 0, "ResInfoLayer");
  ASSERT_NE(info, nullptr);
  opened();
  const std::vector<std::string> lines = texts(info);
  EXPECT_TRUE(has(lines, "12/ h")) << "12.7 reads 12";
  // The capacity is asked from the building itself, so the check holds whatever the table gives
  // for it.
  EXPECT_TRUE(has(lines, "42/" + std::to_string(mill->getMaxStorage())));
  info->removeFromParent();
  auto* up = ResInfoLayer::createWithId(mill->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(up, nullptr);
  opened();
  EXPECT_TRUE(has(texts(up), "12"));
  // Both rates are cut before they are subtracted: 20 - 12 = 8. Subtracting first would give 20.2
  // - 12.7 = 7.5, which cuts to 7.
  EXPECT_TRUE(has(texts(up), "+8")) << "20.2 - 12.7 as whole numbers";
  up->removeFromParent();

  // At the kind's top level the page compares the level with itself: only
  // the level line shows a change.
  CBuildingUnit* top = building(kPlayer, 10001, 2, Vec2(14, 14));
  auto* last = ResInfoLayer::createWithId(top->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(last, nullptr);
  opened();
  // Labels named "change" are gathered in order. With level 2 the level line reads 2 + 1 = 3, and
  // an entry from the rate or the capacity would lengthen the vector and fail the comparison.
  std::vector<std::string> changes;
  for (engine::Node* n : last->getBg()->getChildren())
    if (n->getName() == "change") changes.push_back(textOf(n));
  EXPECT_EQ(changes, std::vector<std::string>{"Lv.3"});
}

TEST_F(Panels, DefenceLinesOfTheMortarReadSecondsAndTheWallsHpChangeRises) {
  CBuildingUnit* mortar = building(kPlayer, 30009, 1, Vec2(10, 10));
  auto* info = openPanel<DefenseInfoLayer>(mortar, 0, "DefenseInfoLayer");
  ASSERT_NE(info, nullptr);
  opened();
  EXPECT_TRUE(has(texts(info), "2.5s"));
  EXPECT_TRUE(has(texts(info), "3.0s"));
  info->removeFromParent();
  auto* up = DefenseInfoLayer::createWithType(mortar->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(up, nullptr);
  opened();
  // Changes in seconds have a space between sign and number while the hit points below have none,
  // and has() accepts only the exact text.
  EXPECT_TRUE(has(texts(up), "+ 0.5s"));
  EXPECT_TRUE(has(texts(up), "- 0.5s"));
  EXPECT_TRUE(has(texts(up), "+100")) << "hit points pass next minus current";
  up->removeFromParent();

  CBuildingUnit* tower = building(kPlayer, 30001, 1, Vec2(14, 14));
  auto* turret = DefenseInfoLayer::createWithType(tower->getEntityID(), BaseInfoLayer::VIEW_UPGRADE);
  ASSERT_NE(turret, nullptr);
  opened();
  // The three lines cover both signs: the minus comes with the negative number itself, the plus
  // has to be put in front.
  EXPECT_TRUE(has(texts(turret), "-5")) << "a drop shows its minus";
  EXPECT_TRUE(has(texts(turret), "-1")) << "a change of -1 is a change";
  EXPECT_TRUE(has(texts(turret), "+5"));
}

TEST_F(Panels, TheBuildingListLaysOutTwoRowsAndAnEmptyTableDoesNotFault) {
  // Five kinds of type 1.
  writeDump("t_dict_buildings.xml", {{{"Fid", "10000"}, {"Ftype", "1"}, {"Flevel", "1"}},
                                     {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}},
                                     {{"Fid", "10013"}, {"Ftype", "1"}, {"Flevel", "1"}},
                                     {{"Fid", "10015"}, {"Ftype", "1"}, {"Flevel", "1"}},
                                     {{"Fid", "10020"}, {"Ftype", "1"}, {"Flevel", "1"}},
                                     {{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "1"}}});
  // The rows are written first, then the old data node leaves and a new one is made, so that the
  // list built below works from the new table. The same order is kept for the second table further
  // down.
  CBuildingData::getBuildingData()->removeFromParent();
  scene->addChild(CBuildingData::create());
  auto* list = engine::createNode<CDefenseLayer>();
  ASSERT_NE(list, nullptr);
  scene->addChild(list);
  auto* view = dynamic_cast<engine::ui::ScrollView*>(list->getChildByName("scrollview"));
  ASSERT_NE(view, nullptr);
  std::vector<Vec2> at;
  // A tag of 10000 or more marks a building entry and leaves out other children of the scroll
  // view. Kind 30000 would pass this filter too, so the count of five proves that the row of type
  // 3 is not listed.
  for (engine::Node* child : view->getChildren())
    if (child->getTag() >= 10000) at.push_back(child->getPosition());
  ASSERT_EQ(at.size(), 5u);
  // The first entry sets the height of the upper row. Entries of one row must have exactly the
  // same y, since the floats are compared for equality; five entries give three up there and two
  // elsewhere.
  const float upper = at[0].y;
  int top = 0;
  for (const Vec2& p : at) top += p.y == upper;
  EXPECT_EQ(top, 3);
  // Each pair is compared once, ten pairs for five entries, so two buildings laid on the same spot
  // are found.
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = i + 1; j < at.size(); ++j) EXPECT_NE(at[i], at[j]) << i << " " << j;
  list->removeFromParent();

  // Now the table has no row of type 1, so the list has nothing to lay out and must still be
  // created.
  writeDump("t_dict_buildings.xml", {{{"Fid", "30000"}, {"Ftype", "3"}, {"Flevel", "1"}}});
  CBuildingData::getBuildingData()->removeFromParent();
  scene->addChild(CBuildingData::create());
  auto* empty = engine::createNode<CDefenseLayer>();
  ASSERT_NE(empty, nullptr);
}

TEST_F(Panels, TheConfirmationNamesTheBuildingAndCommitsWithOrWithoutACallback) {
  auto* dialog = engine::createNode<CancelLayer>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getLocalZOrder(), LAYER_TAG_PROMPT_Z);
  // A name of 400 letters is longer than the line may be: the text has to be cut to 149 bytes or
  // less and keep its opening words.
  dialog->setBuildName(std::string(400, 'w'));
  auto* desc = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(dialog, "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_LE(desc->getString().size(), 149u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with these words.
  EXPECT_EQ(desc->getString().rfind("Cancel the upgrade of www", 0), 0u);
  engine::Node* commit = find(dialog, "commit_btn");
  ASSERT_NE(commit, nullptr);
  dialog->selectEvent(commit, engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("CancelLayer"), nullptr) << "without a callback it only closes";

  int commits = 0;
  auto* second = engine::createNode<CancelLayer>();
  ASSERT_NE(second, nullptr);
  second->setCallBackFunc([&] { ++commits; });
  engine::Node* again = find(second, "commit_btn");
  second->selectEvent(again, engine::ui::Widget::TouchEventType::ENDED);
  // The second press comes before any frame has run, while the dialog may still be there to
  // receive it; the callback must run once all the same.
  second->selectEvent(again, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_EQ(commits, 1);
}

}  // namespace
