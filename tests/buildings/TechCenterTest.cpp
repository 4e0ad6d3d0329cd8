// The army technology panel on a building of the player, against the test
// game server: the kind list and its selection, the price in army points and
// the upgrade request (24), the gate and the top level, the home base's
// answers to the upgrade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelKit.h"
#include "buildings/TechCenterLayer.h"
#include "data/CCorpsData.h"
#include "support/LogCapture.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {

using engine::Vec2;
using panelkit::PanelTest;
using panelkit::Row;
using TouchType = engine::ui::Widget::TouchEventType;

// A troop row: level, army-point price of the next level, building level
// that level needs, hit points, ground strength, production time.
Row troop(int id, int lv, int oil, int needed, int hp, int ground, int time) {
  // The gold price is 9999 in each row, so a panel that charged gold instead of army points would
  // show 9999 where the tests expect 100 or 150.
  return {{"Fid", std::to_string(id)},          {"Flevel", std::to_string(lv)},
          {"Fname", "T" + std::to_string(id)},  {"Flevelup_consume_oil", std::to_string(oil)},
          {"Flevelup_consume_gold", "9999"},    {"Flevelup_needed", std::to_string(needed)},
          {"Flevelup_time", "100"},             {"Fblood", std::to_string(hp)},
          {"Fground_str", std::to_string(ground)}, {"Fair_str", "0"},
          {"Fproduce_consume_steel", "50"},     {"Fproduce_time", std::to_string(time)},
          {"Fpopulation", "2"},                 {"Fmove_speed", "14"}};
}

// Fixture with a small troop table, a building at level 1 and helpers that read the panel's nodes.
// Held levels and the upgrade record live in static IPublicData, so a test fills them before it
// opens the panel.
class Tech : public PanelTest {
 protected:
  Tech() {
    // 20001 has three levels, and its third needs building level 2. 20002 has two levels and 20003
    // a single one, so the three cover the upgrade, the gate and the top.
    writeDump("t_dict_soldiers.xml",
              {troop(20001, 1, 100, 1, 250, 10, 20), troop(20001, 2, 300, 1, 300, 12, 20),
               troop(20001, 3, 0, 2, 360, 12, 3725), troop(20002, 1, 150, 1, 100, 5, 10),
               troop(20002, 2, 200, 1, 120, 6, 10), troop(20003, 1, 0, 1, 500, 40, 30)});
    // The rows are written first and the earlier table leaves the scene before the new one is
    // made, so that getCorpsData() hands out the table with these rows.
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* table = CCorpsData::create()) scene->addChild(table);
  }
  // Both records are static and outlive the fixture; left filled, they would give the next test
  // held troops or a running upgrade.
  ~Tech() override {
    IPublicData::m_corps_info.Clear();
    IPublicData::m_upgreade_info.Clear();
  }
  // Appends without looking for the id, so call it once for a kind. The order of the calls is the
  // order in army_list.
  static void hold(int id, int lv) {
    msg::army_info* a = IPublicData::m_corps_info.add_army_list();
    a->set_id(id);
    a->set_lv(lv);
  }
  // The building stands at level 1, which the gate compares with the need of the next level. A
  // null panel is passed on for the test to assert.
  TechCenterLayer* open() {
    CBuildingUnit* b = building(kPlayer, 10009, 1, Vec2(20, 20));
    TechCenterLayer* panel = TechCenterLayer::createWithType(b->getEntityID(), BaseInfoLayer::VIEW_TECH);
    if (panel != nullptr) opened();
    return panel;
  }
  // List items carry the kind's id as their tag; null means the kind is not listed.
  static engine::ui::Widget* kind(TechCenterLayer* panel, int id) {
    for (engine::ui::Widget* w : panel->getListView()->getItems())
      if (w->getTag() == id) return w;
    return nullptr;
  }
  // Hands the reply straight to the base's receive callback without the socket, so its effects can
  // be checked as soon as this returns.
  void answer24(int err) {
    msg::update_army_reply reply;
    reply.mutable_reply()->set_err_no(err);
    std::string body;
    reply.SerializeToString(&body);
    base->msgRecvCallbacks(24, body.data(), static_cast<int>(body.size()));
  }
  // The ids come in sending order, so one comparison checks both which kinds were asked for and
  // how often.
  std::vector<int> ids24() {
    std::vector<int> out;
    for (const auto& f : sent(24)) {
      msg::update_army_send m;
      EXPECT_TRUE(m.ParseFromString(f.body));
      out.push_back(m.id());
    }
    return out;
  }
  // Detail labels share the names "current" and "next", so a line is known by its place among its
  // namesakes: 0 is the level, 1 the hit points, 5 the production time. Direct children alone are
  // searched.
  static std::vector<std::string> named(engine::Node* root, const std::string& name) {
    std::vector<std::string> out;
    for (engine::Node* child : root->getChildren())
      if (child->getName() == name) out.push_back(textOf(child));
    return out;
  }
  static std::string tipText(TechCenterLayer* panel) {
    return textOf(panel->getTipSp()->getChildByName("msg_txt"));
  }
  // The top level mark and the building gate use the same tip node and differ by sprite frame, so
  // the frame tells which of them is shown.
  static bool tipFrame(TechCenterLayer* panel, const char* frame) {
    return panel->getTipSp()->getSpriteFrame() ==
           engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  }
};

// A kind that is not held is grey and cannot be touched; as the first kind
// of the table it is still the one shown at the opening, at level 1.
TEST_F(Tech, TheListHoldsEveryKindAndShowsTheFirstEvenWhenNotHeld) {
  hold(20002, 2);
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TechCenterLayer::getTechCenterLayer(), panel);
  std::vector<int> kinds;
  for (engine::ui::Widget* w : panel->getListView()->getItems()) kinds.push_back(w->getTag());
  // Six table rows give three items: the list has one for each kind, not one for each level.
  EXPECT_EQ(kinds, (std::vector<int>{20001, 20002, 20003}));
  EXPECT_FALSE(kind(panel, 20001)->isTouchEnabled());
  EXPECT_TRUE(kind(panel, 20002)->isTouchEnabled());
  // The item's user integer is the held level.
  EXPECT_EQ(userInt(kind(panel, 20002)), 2);
  EXPECT_EQ(panel->getSelectedKind(), 20001);
  EXPECT_EQ(panel->getSelectedLv(), 1);
  EXPECT_EQ(panel->getCurSelectItem(), kind(panel, 20001));
  panel->selectItemEvent(kind(panel, 20002), TouchType::ENDED);
  EXPECT_EQ(panel->getSelectedKind(), 20002);
  EXPECT_EQ(panel->getSelectedLv(), 2);
  EXPECT_EQ(panel->getMaxLv(), 2);
  panel->removeFromParent();
  EXPECT_EQ(TechCenterLayer::getTechCenterLayer(), nullptr) << "gone with the panel";
}

// The price comes from the row of the held level, and the check is points >= price: 99 against 100
// gives prompt 3, 100 against 100 sends.
TEST_F(Tech, ArmyPointsEqualToThePriceSendTheUpgradeAndOneLessGivesPromptThree) {
  hold(20001, 1);
  IPublicData::m_nArmy_point = 99;
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->getUpBtn(), nullptr);
  EXPECT_TRUE(panel->getUpBtn()->isVisible());
  EXPECT_EQ(panel->getCostLabel()->getString(), "100") << "Flevelup_consume_oil of level 1";
  EXPECT_EQ(panel->getCostLabel()->getColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(panel->getArmyPointLabel()->getString(), "99");
  panel->armyLvUp(panel->getUpBtn(), TouchType::ENDED);
  EXPECT_TRUE(promptShown(3));
  EXPECT_TRUE(ids24().empty());
  // Id 0 is the protobuf default and means that no upgrade is recorded.
  EXPECT_EQ(IPublicData::m_upgreade_info.id(), 0) << "nothing recorded";

  IPublicData::m_nArmy_point = 100;
  // The points were changed behind the panel's back, so it has to be refreshed before the colour
  // of the price can follow.
  panel->resfreshUI();
  EXPECT_EQ(panel->getCostLabel()->getColor(), engine::Color3B(255, 255, 255));
  panel->armyLvUp(panel->getUpBtn(), TouchType::BEGAN);
  EXPECT_TRUE(ids24().empty()) << "only the end of a touch acts";
  panel->armyLvUp(panel->getUpBtn(), TouchType::ENDED);
  EXPECT_EQ(ids24(), (std::vector<int>{20001}));
  EXPECT_EQ(IPublicData::m_upgreade_info.id(), 20001);
  // The record keeps the level the upgrade starts from, not the one it leads to, and its time
  // starts at 0.
  EXPECT_EQ(IPublicData::m_upgreade_info.lv(), 1);
  EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 0);
}

TEST_F(Tech, TheTopLevelShowsItsMarkAndTheDetailLinesNoNextColumn) {
  hold(20003, 1);
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  panel->selectItemEvent(kind(panel, 20003), TouchType::ENDED);
  EXPECT_EQ(panel->getMaxLv(), 1);
  EXPECT_FALSE(panel->getUpBtn()->isVisible());
  EXPECT_TRUE(panel->getTipSp()->isVisible());
  EXPECT_TRUE(tipFrame(panel, "tymb_djym_wz.png"));
  EXPECT_EQ(tipText(panel), "");
  // There is no row for level 2 to compare with, so the next column is empty while the six current
  // values stay.
  EXPECT_TRUE(named(panel->getDetailPanel(), "next").empty());
  EXPECT_EQ(named(panel->getDetailPanel(), "current").size(), 6u);
}

TEST_F(Tech, ABuildingBelowTheNextLevelsNeedShowsTextSevenHundred) {
  hold(20001, 2);  // level 3 needs building level 2; the building is at 1
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->getUpBtn()->isVisible());
  EXPECT_TRUE(panel->getTipSp()->isVisible());
  EXPECT_TRUE(tipFrame(panel, "tymb_ts_bgk.png"));
  // The 2 is read from the row of level 3; the row of the held level 2 needs just 1 and would let
  // the upgrade through.
  EXPECT_EQ(tipText(panel), ShareFunction::formatInt(CMsgTxt::getMsgTxt(700), 2));
}

// The detail lines: the level line always has its next column below the top
// level; a line whose gain is 0 has none; times read hours:minutes:seconds.
TEST_F(Tech, TheDetailLinesCompareWithTheNextLevel) {
  // From level 2 to 3 the gains are 360 - 300 = 60 hit points and 3725 - 20 = 3705 seconds, which
  // is 1 hour, 1 minute and 45 seconds.
  hold(20001, 2);
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  std::string lv3;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {3}, lv3);
  // Level, hit points +60, production time +01:01:45; the ground and air
  // strength, the steel cost do not change.
  EXPECT_EQ(named(panel->getDetailPanel(), "next"),
            (std::vector<std::string>{lv3, "+60", "+01:01:45"}));
  EXPECT_EQ(named(panel->getDetailPanel(), "current")[5], "00:00:20");
}

TEST_F(Tech, ASuccessfulUpgradeShowsTheNewLevelOfTheSameKind) {
  hold(20001, 1);
  hold(20002, 1);
  IPublicData::m_nArmy_point = 1000;
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  // The second kind is picked because the panel opens on the first; a selection lost after the
  // answer would then show as 20001.
  panel->selectItemEvent(kind(panel, 20002), TouchType::ENDED);
  EXPECT_EQ(panel->getCostLabel()->getString(), "150");
  panel->armyLvUp(panel->getUpBtn(), TouchType::ENDED);
  EXPECT_EQ(ids24(), (std::vector<int>{20002}));
  answer24(0);
  EXPECT_EQ(panel->getSelectedKind(), 20002);
  EXPECT_EQ(panel->getSelectedLv(), 2);
  EXPECT_EQ(userInt(kind(panel, 20002)), 2);
  // The item is looked up again after the answer, so the check also holds if the list was rebuilt.
  EXPECT_EQ(panel->getCurSelectItem(), kind(panel, 20002));
  EXPECT_FALSE(panel->getUpBtn()->isVisible()) << "level 2 is the top";
  EXPECT_TRUE(tipFrame(panel, "tymb_djym_wz.png"));
  EXPECT_EQ(IPublicData::m_upgreade_info.id(), 0);
}

// The panel overwrites the one upgrade record when it asks; a refusal puts
// the record of before back, and until the answer the base's upgrade tick
// neither runs nor completes the asked upgrade, and no second 24 goes.
TEST_F(Tech, ARefusedUpgradePutsTheRunningRecordBack) {
  hold(20001, 1);
  hold(20002, 1);
  IPublicData::m_nArmy_point = 1000;
  // An upgrade of 20002 is already 5 seconds in when the panel asks for 20001, the kind it opens
  // on.
  IPublicData::m_upgreade_info.set_id(20002);
  IPublicData::m_upgreade_info.set_lv(1);
  IPublicData::m_upgreade_info.set_update_time(5);
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  panel->armyLvUp(panel->getUpBtn(), TouchType::ENDED);
  EXPECT_EQ(IPublicData::m_upgreade_info.id(), 20001);
  EXPECT_TRUE(base->isArmyUpdateAsked());
  base->updateUpgradeInfo(1.0f);
  EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 0) << "the tick waits for the answer";
  panel->armyLvUp(panel->getUpBtn(), TouchType::ENDED);
  EXPECT_EQ(ids24(), (std::vector<int>{20001})) << "one request while unanswered";
  // A non-zero err_no is a refusal.
  answer24(7);
  EXPECT_FALSE(base->isArmyUpdateAsked());
  EXPECT_EQ(IPublicData::m_upgreade_info.id(), 20002);
  EXPECT_EQ(IPublicData::m_upgreade_info.lv(), 1);
  EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 5);
  EXPECT_EQ(IPublicData::m_corps_info.army_list(0).lv(), 1) << "no level was raised";
  base->updateUpgradeInfo(1.0f);
  EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 6) << "the running upgrade goes on";
}

TEST_F(Tech, AHeldLevelTheTableLacksLogsOnceAndOffersNoUpgrade) {
  hold(20001, 9);
  // The capture starts before the panel opens because the missing row is already looked up during
  // the opening.
  testsupport::LogCapture log;
  TechCenterLayer* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(log.count("TechCenterLayer: no troop row 20001 level 9"), 1u);
  EXPECT_FALSE(panel->getUpBtn()->isVisible());
  // Without a row the level counts neither as the top nor as gated, so no tip takes the button's
  // place.
  EXPECT_FALSE(panel->getTipSp()->isVisible());
  EXPECT_EQ(named(panel->getDetailPanel(), "current")[1], "0") << "empty values";
}

TEST(TechTime, SecondsReadAsHoursMinutesSeconds) {
  // Hours do not wrap at a day: 90000 seconds read as 25 hours. A negative time puts one sign in
  // front of the whole text.
  const std::pair<int, const char*> cases[] = {
      {3725, "01:02:05"}, {90000, "25:00:00"}, {0, "00:00:00"}, {59, "00:00:59"}, {-5, "-00:00:05"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(TechCenterLayer::getTimeToString(seconds), text) << seconds;
}

}  // namespace
