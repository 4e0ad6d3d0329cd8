// The arena deployment screen: the tiles by kind, the deployed lists, the
// prompts, bosses taken off the stored reply, the quick start and the start
// of the fight.

#include <gtest/gtest.h>

#include "ArenaKit.h"
#include "engine/core/GLView.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;

class ArenaDeploy : public ArenaTest {
 public:
  CNodeButton* entry(int id) {
    return widget(pre, ShareFunction::formatInt("dwzs_tb_%d.png", id));
  }
  void press(int id) { tap(entry(id)); }
  int troopsDrawn() const {
    int n = 0;
    for (CEntity* e : units(kPlayer)) n += e->getNameID() == SRB::kTank || e->getNameID() == SRB::kAir;
    return n;
  }
  // The panel buttons' handler itself (PanelButtonsTakeARealTouch taps them).
  void pressName(const char* name) {
    CNodeButton* b = widget(pre, name);
    ASSERT_NE(b, nullptr) << name;
    pre->selectEvent(b, engine::ui::Widget::TouchEventType::ENDED);
  }
};

TEST_F(ArenaDeploy, AirAndOtherUnitsTakeTheirOwnTilesInTurn) {
  troop(info().mutable_troops(), SRB::kAir, 1, 4);
  troop(info().mutable_troops(), SRB::kTank, 1, 1);
  openPre();
  ASSERT_NE(CTileMap::getTileMap(), nullptr);
  const std::vector<Vec2> air = {Vec2(20, 23), Vec2(26, 26), Vec2(29, 33), Vec2(20, 23)};
  for (size_t i = 0; i < air.size(); ++i) {
    press(SRB::kAir);
    EXPECT_EQ(pre->getLastTile(), air[i]) << i;
    if (i == 1) {
      press(SRB::kTank);
      EXPECT_EQ(pre->getLastTile(), Vec2(22, 24));
    }
  }
  EXPECT_EQ(pre->getAirPlacements(), 4);
  EXPECT_EQ(pre->getOtherPlacements(), 1);
  // A send that fails (none left) still moves its counter on.
  press(SRB::kTank);
  EXPECT_EQ(pre->getOtherPlacements(), 2);
  EXPECT_EQ(pre->getLastTile(), Vec2(28, 27));
  EXPECT_EQ(prompts(11), 1);
}

TEST_F(ArenaDeploy, OneDeployedEntryPerKindAndLevel) {
  troop(info().mutable_troops(), SRB::kTank, 1, 2);
  troop(info().mutable_troops(), SRB::kAir, 2, 1);
  openPre();
  press(SRB::kTank);
  press(SRB::kTank);
  press(SRB::kAir);
  const auto& d = pre->getDeployedTroops();
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d.Get(0).id(), SRB::kTank);
  EXPECT_EQ(d.Get(0).num(), 2);
  EXPECT_EQ(d.Get(1).id(), SRB::kAir);
  EXPECT_EQ(d.Get(1).lv(), 2);
  EXPECT_EQ(d.Get(1).num(), 1);
  // The stored reply is consumed and the hand-sent units count.
  EXPECT_EQ(info().troops(0).num(), 0);
  EXPECT_EQ(pre->getPopulationUsed(), 1 + 1 + 2);
  EXPECT_EQ(units(kPlayer).size(), 3u);
  // Count 0: prompt 11, nothing more recorded.
  press(SRB::kTank);
  EXPECT_EQ(prompts(11), 1);
  EXPECT_EQ(pre->getDeployedTroops().Get(0).num(), 2);
}

TEST_F(ArenaDeploy, ASentBossIsGreyRemovedAndThenPrompts) {
  *info().add_bosses() = boss(SRB::kBoss, 3, kPlayer);
  openPre();
  CNodeButton* button = entry(SRB::kBoss);
  ASSERT_NE(button, nullptr);
  press(SRB::kBoss);
  EXPECT_EQ(info().bosses_size(), 0);
  ASSERT_EQ(pre->getDeployedBosses().size(), 1);
  EXPECT_EQ(pre->getDeployedBosses().Get(0).lv(), 3);
  EXPECT_EQ(button->getNodeNormal()->getChildByName("num"), nullptr);
  EXPECT_EQ(prompts(11), 0);
  press(SRB::kBoss);
  EXPECT_EQ(prompts(11), 1);
  EXPECT_EQ(pre->getDeployedBosses().size(), 1);
}

TEST_F(ArenaDeploy, StartBeforeAChoicePromptsThenStartsOnTheNextFrame) {
  troop(info().mutable_troops(), SRB::kTank, 1, 1);
  openPre();
  pressName("btn_start");
  EXPECT_EQ(prompts(333), 1);
  frames.step();
  EXPECT_EQ(runningArena(), nullptr);
  press(SRB::kTank);
  pressName("btn_start");
  EXPECT_EQ(pre->getCountdown(), 0);
  frames.step();
  ASSERT_NE(runningArena(), nullptr);
  EXPECT_EQ(scene->getChildByName(CArenaPreLayer::kName), nullptr);
}

TEST_F(ArenaDeploy, QuickStartOnceCappedByHandSentUnitsLaterTroopsNotDrawn) {
  // Tanks of population 400, air units of 100.
  if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
  std::vector<SRB::Row> rows;
  for (int kind : {SRB::kTank, SRB::kAir, SRB::kBoss}) {
    rows.push_back({{"Fid", std::to_string(kind)},
                    {"Flevel", "1"},
                    {"Ftype", kind == SRB::kAir ? "1" : "0"},
                    {"Fpopulation", kind == SRB::kTank ? "400" : "100"},
                    {"Fblood", "100"}});
  }
  env.writable().write("config/t_dict_soldiers.xml", SRB::dump(rows));
  if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  troop(info().mutable_troops(), SRB::kTank, 1, 4);
  troop(info().mutable_troops(), SRB::kAir, 1, 3);
  *info().add_bosses() = boss(SRB::kBoss, 1, kPlayer);
  *info().add_bosses() = boss(SRB::kBoss, 2, kPlayer);
  openPre();
  press(SRB::kTank);
  press(SRB::kTank);
  ASSERT_EQ(pre->getPopulationUsed(), 800);
  pressName("btn_quickstart");
  EXPECT_TRUE(pre->isQuickStartUsed());
  EXPECT_EQ(info().bosses_size(), 0);
  EXPECT_EQ(pre->getDeployedBosses().size(), 2);
  // 800 + 400 reaches the cap of 999: the tanks left stay; 800 + 100 does not.
  EXPECT_EQ(info().troops(0).num(), 2);
  EXPECT_EQ(info().troops(1).num(), 0);
  // Quick-sent troops are recorded, not drawn, and add no population.
  EXPECT_EQ(troopsDrawn(), 2);
  EXPECT_EQ(pre->getPopulationUsed(), 800);
  EXPECT_EQ(pre->getDeployedTroops().Get(0).num(), 2);
  EXPECT_EQ(pre->getDeployedTroops().Get(1).num(), 3);
  // A tank pressed before the fight starts is recorded but not drawn.
  press(SRB::kTank);
  EXPECT_EQ(pre->getDeployedTroops().Get(0).num(), 3);
  EXPECT_EQ(troopsDrawn(), 2);
  // A second press does nothing; the fight starts on the next frame.
  pressName("btn_quickstart");
  EXPECT_EQ(info().troops(0).num(), 1);
  frames.step();
  ASSERT_NE(runningArena(), nullptr);
}

// At the class's design size the start and quick-start buttons stand clear
// of the lists' scroll views.
TEST_F(ArenaDeploy, PanelButtonsTakeARealTouch) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  view->setFrameSize(1920, 1080);
  view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FIXED_HEIGHT);
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  troop(info().mutable_troops(), SRB::kTank, 1, 2);
  openPre();
  tap(widget(pre, "btn_start"));
  EXPECT_EQ(prompts(333), 1);
  tap(widget(pre, "btn_quickstart"));
  EXPECT_TRUE(pre->isQuickStartUsed());
  EXPECT_EQ(info().troops(0).num(), 0);
}

TEST_F(ArenaDeploy, QuickStartEndsWithTwoEntriesOfOneId) {
  troop(info().mutable_troops(), SRB::kTank, 1, 2);
  troop(info().mutable_troops(), SRB::kTank, 2, 3);
  openPre();
  pressName("btn_quickstart");
  EXPECT_EQ(info().troops(0).num(), 0);
  EXPECT_EQ(info().troops(1).num(), 0);
  const auto& d = pre->getDeployedTroops();
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d.Get(0).lv(), 1);
  EXPECT_EQ(d.Get(0).num(), 2);
  EXPECT_EQ(d.Get(1).lv(), 2);
  EXPECT_EQ(d.Get(1).num(), 3);
}

TEST_F(ArenaDeploy, SixtySecondsStartTheFightWithEmptyLists) {
  openPre();
  frames.advance(59.5);
  EXPECT_EQ(runningArena(), nullptr);
  frames.advance(0.6);
  CArenaBattleLayer* battle = runningArena();
  ASSERT_NE(battle, nullptr);
  frames.advance(0.2);
  EXPECT_EQ(battle->getTroopRecords().size(), 0u);
  EXPECT_EQ(battle->getBossRecords().size(), 0u);
}

}  // namespace
}  // namespace battlescreens
