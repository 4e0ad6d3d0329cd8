// The legion fortress panel through the real menu, against the test game
// server: the fortress request (70) of the information page, the support
// list the home base's answer draws, the send-back of one troop (39), the
// upgrade page.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/LegionInfoLayer.h"
#include "data/CCorpsData.h"
#include "widgets/UserInt.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;
using panelkit::Row;
using TouchType = engine::ui::Widget::TouchEventType;

// A row of the troop table. Fpopulation is the weight of one troop in the panel's label, so the
// three rows used below have different values to expose a mix-up of kind or level.
Row troop(int id, int lv, int pop) {
  return {{"Fid", std::to_string(id)}, {"Flevel", std::to_string(lv)},
          {"Fname", "T" + std::to_string(id)}, {"Fpopulation", std::to_string(pop)}};
}
// A fortress level. Fsoldier_max is the right-hand number of the troop label, and the differences
// in Fblood and Fsoldier_max between levels are what the upgrade page shows.
Row fortress(int lv, int hp, int troops) {
  return {{"Fid", "10013"},          {"Ftype", "1"},
          {"Flevel", std::to_string(lv)}, {"Fname", "Legion fortress"},
          {"Fblood", std::to_string(hp)}, {"Fsoldier_max", std::to_string(troops)}};
}

// Runs after the PanelTest constructor and replaces three of its tables with ones that know the
// fortress, kind 10013, and two troop kinds.
class Fortress : public PanelTest {
 protected:
  Fortress() {
    std::string entities = panelkit::kPanelEntities;
    // Inserted before the closing tag, so the XML stays well formed and the kinds of the base
    // fixture are kept.
    entities.insert(entities.rfind("</EntityConfig>"),
                    "<Entity id=\"10013\" type=\"0\"><Tile value=\"0,0\"/></Entity>");
    // The base constructor has already put a unit table in the scene. It is removed first, so that
    // the shared getter finds the new one.
    if (CUnitConfig* shared = CUnitConfig::getUnitConfig()) shared->removeFromParent();
    env.writable().write("config/entity.xml", entities);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    // This replaces the whole building dump: in these tests the building table holds the two
    // fortress levels and none of the base fixture's rows.
    writeDump("t_dict_buildings.xml", {fortress(1, 800, 30), fortress(2, 900, 40)});
    if (CBuildingData* old = CBuildingData::getBuildingData()) old->removeFromParent();
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    writeDump("t_dict_soldiers.xml", {troop(20001, 1, 1), troop(20001, 2, 3), troop(20002, 1, 2)});
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* table = CCorpsData::create()) scene->addChild(table);
    // The legion id that the information page has to put into its request.
    IPublicData::m_nLegion = 12;
  }
  // Both values are static and outlive the fixture; left as they are, they would leak a legion and
  // its troops into the next test.
  ~Fortress() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_fortress_info.Clear();
  }
  // Item 0 opens the information page, item 1 the upgrade page. The result is null if the panel
  // did not open, so callers assert it before use.
  LegionInfoLayer* open(int item) {
    CBuildingUnit* b = building(kPlayer, 10013, 1, Vec2(20, 20));
    auto* panel = openPanel<LegionInfoLayer>(b, item, "LegionInfoLayer");
    if (panel != nullptr) opened();
    return panel;
  }
  // The home base's answer to 70 with (kind, level, count) entries.
  void answer70(const std::vector<std::vector<int>>& troops) {
    // Feeds the serialized reply straight into the home base's receive callback, so the answer is
    // handled at once and no frame has to pass. Each inner vector needs three values, as they are
    // read by index without a check.
    msg::get_fortress_info_reply reply;
    reply.mutable_reply()->set_err_no(0);
    for (const auto& t : troops) {
      msg::troop_info* e = reply.add_troops();
      e->set_id(t[0]);
      e->set_lv(t[1]);
      e->set_num(t[2]);
    }
    std::string body;
    reply.SerializeToString(&body);
    base->msgRecvCallbacks(70, body.data(), static_cast<int>(body.size()));
  }
  // A list item is identified by two values, the kind in its user data and the level in its tag.
  // Kind alone would confuse the two levels of 20001. Returns null when no item matches.
  static engine::ui::Widget* item(LegionInfoLayer* panel, int kind, int lv) {
    for (engine::ui::Widget* w : panel->getListView()->getItems())
      if (userInt(w) == kind && w->getTag() == lv) return w;
    return nullptr;
  }
  static std::string count(engine::ui::Widget* w) { return textOf(w->getChildByName("num")); }
};

TEST_F(Fortress, TheInformationPageAsksForItsLegionsFortressAndDrawsTheAnswerByKindAndLevel) {
  LegionInfoLayer* panel = open(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(LegionInfoLayer::getLegionInfoLayer(), panel);
  const auto asked = sent(70);
  ASSERT_EQ(asked.size(), 1u);
  msg::get_fortress_info_send request;
  ASSERT_TRUE(request.ParseFromString(asked[0].body));
  EXPECT_EQ(request.legion_id(), 12);
  ASSERT_NE(panel->getTroopLabel(), nullptr);
  // No answer has come yet: zero troops, against the 30 of the level 1 row.
  EXPECT_EQ(panel->getTroopLabel()->getString(), "0/30");
  EXPECT_TRUE(panel->getListView()->getItems().empty());

  answer70({{20001, 1, 2}, {20001, 2, 1}, {20002, 1, 4}});
  ASSERT_EQ(panel->getListView()->getItems().size(), 3u);
  ASSERT_NE(item(panel, 20001, 1), nullptr);
  ASSERT_NE(item(panel, 20001, 2), nullptr);
  EXPECT_EQ(count(item(panel, 20001, 1)), "2");
  EXPECT_EQ(count(item(panel, 20001, 2)), "1");
  // 2 x 1 + 1 x 3 + 4 x 2
  EXPECT_EQ(panel->getTroopLabel()->getString(), "13/30");
  // A new answer replaces the list and does not add to it, so an empty one clears both the items
  // and the label.
  answer70({});
  EXPECT_TRUE(panel->getListView()->getItems().empty());
  EXPECT_EQ(panel->getTroopLabel()->getString(), "0/30");
}

TEST_F(Fortress, ASendBackLowersTheCountAndThePopulationAndTheLastOneRemovesTheItem) {
  LegionInfoLayer* panel = open(0);
  ASSERT_NE(panel, nullptr);
  answer70({{20001, 1, 2}, {20001, 2, 1}});
  // 2 x 1 for the level 1 troops plus 1 x 3 for the level 2 troop.
  EXPECT_EQ(panel->getTroopLabel()->getString(), "5/30");
  panel->selectItemEvent(item(panel, 20001, 1), TouchType::ENDED);
  EXPECT_EQ(count(item(panel, 20001, 1)), "1");
  EXPECT_EQ(panel->getTroopLabel()->getString(), "4/30");
  // The stored answer has to follow the label: one level 1 troop left, and 5 - 1 = 4 in
  // population.
  EXPECT_EQ(IPublicData::m_fortress_info.troops(0).num(), 1);
  // The level-2 entry, matched by kind and level together.
  panel->selectItemEvent(item(panel, 20001, 2), TouchType::ENDED);
  // 4 - 3 = 1: the level 2 troop weighs 3. Taking the level 1 weight would give 3 here.
  EXPECT_EQ(panel->getTroopLabel()->getString(), "1/30");
  ASSERT_EQ(IPublicData::m_fortress_info.troops_size(), 1);
  EXPECT_EQ(IPublicData::m_fortress_info.troops(0).lv(), 1);
  // The emptied item is looked for after a frame has passed, while the stored entry is checked as
  // gone before it.
  frames.step();
  EXPECT_EQ(item(panel, 20001, 2), nullptr) << "the emptied item left the list";
  ASSERT_EQ(panel->getListView()->getItems().size(), 1u);
  const auto backs = sent(39);
  ASSERT_EQ(backs.size(), 2u);
  std::vector<std::vector<int>> got;
  for (const auto& f : backs) {
    msg::del_support_army_send m;
    ASSERT_TRUE(m.ParseFromString(f.body));
    got.push_back({m.id(), m.lv(), m.num()});
  }
  // One troop per request, in the order of the presses, each with its own level.
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{20001, 1, 1}, {20001, 2, 1}}));

  // A count at the lowest int from the server goes whole on one send-back.
  answer70({{20002, 1, INT_MIN}});
  ASSERT_NE(item(panel, 20002, 1), nullptr);
  panel->selectItemEvent(item(panel, 20002, 1), TouchType::ENDED);
  // INT_MIN - 1 does not fit an int, so the entry has to go without counting down to zero.
  EXPECT_EQ(IPublicData::m_fortress_info.troops_size(), 0);
}

TEST_F(Fortress, TheUpgradePageShowsThisLevelAndTheNextAndSendsNothing) {
  LegionInfoLayer* panel = open(1);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getViewType(), BaseInfoLayer::VIEW_UPGRADE);
  EXPECT_TRUE(sent(70).empty());
  std::vector<std::string> changes;
  // The change labels share one name and are collected in child order, which fixes the order of
  // the expected strings.
  for (engine::Node* child : panel->getBg()->getChildren())
    if (child->getName() == "change") changes.push_back(textOf(child));
  // Level 2 minus level 1: 900 - 800 in Fblood and 40 - 30 in Fsoldier_max.
  EXPECT_EQ(changes, (std::vector<std::string>{"+100", "+10"}));
  // An answer while the upgrade page shows is stored and draws nothing.
  answer70({{20001, 1, 2}});
  EXPECT_EQ(IPublicData::m_fortress_info.troops_size(), 1);
  EXPECT_TRUE(panel->getListView()->getItems().empty());
}

}  // namespace
