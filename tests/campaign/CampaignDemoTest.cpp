// The demo's road into a campaign battle, walked in this process by touches
// against the loopback test game server: the home base's battle button, the
// menu's campaign entry (#1017/#7), the stage map with its stage list, stage
// 1's pop-up, one sweep, and the attack that hands over to the battle screen.
#include <algorithm>
#include <atomic>

#include "CampaignKit.h"
#include "battlescreens/CBattleLayer.h"
#include "campaign/WipeSettlementLayer.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"

namespace {

using campaignkit::CampaignTest;
using testsupport::GameTestServer;
using testsupport::StartRecordBuilder;

class CampaignDemo : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // As on the device, the screen is the design size.
    DEFAULT_RESOLUTION = engine::Director::getInstance()->getVisibleSize();
    stages(12);
    rewards({{1, 1, 3, 1, 100}, {1, 2, 9, 2, 200}});
    IPublicData::m_nLv = 5;
    IPublicData::m_nStamina = 60;
    IPublicData::m_sweepTimes = 0;
    server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
      switch (f.cmd) {
        case 45: {
          msg::pve_mission_list_reply r = missionList({3, 1, 0}, {{1, 1}}, 3);
          s.push(45, r.SerializeAsString(), "REP");
          break;
        }
        case 46: {
          msg::pve_mission_info_reply r;
          r.mutable_reply()->set_err_no(0);
          s.push(46, r.SerializeAsString(), "REP");
          break;
        }
        case 47: {
          msg::pve_mission_sweep_reply r;
          r.mutable_reply()->set_err_no(0);
          r.mutable_resource()->set_stamina(54);
          r.set_sweep_times(2);
          auto* row = r.add_result_list();
          row->set_exp(70);
          row->set_army_point(5);
          s.push(47, r.SerializeAsString(), "REP");
          break;
        }
        case 40: {
          msg::pick_enemy_random_reply r;
          r.mutable_reply()->set_err_no(0);
          *r.mutable_battle_info() = StartRecordBuilder()
                                         .defender(150)
                                         .building(501, StartRecordBuilder::kHeadquarters, 1, 20, 14)
                                         .troop(20001, 1, 10)
                                         .build();
          s.push(40, r.SerializeAsString(), "REP");
          break;
        }
        default:
          break;
      }
    });
  }
  // Waits for the awaited replies and the transition to go, then taps.
  void tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
      NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer();
      return (wait == nullptr || wait->waitCmd() == 0) &&
             scene->getChildByTag(LAYER_TAG_TRANSITION) == nullptr;
    }));
    touch.tapNode(node);
    frames.step();
  }
  // The first descendant of `root` tagged `tag`, depth first, as the
  // scripted player's "#1017/#7" finds it.
  static engine::Node* findTag(engine::Node* root, int tag) {
    if (root == nullptr) return nullptr;
    for (engine::Node* child : root->getChildren()) {
      if (child->getTag() == tag) return child;
      if (engine::Node* found = findTag(child, tag)) return found;
    }
    return nullptr;
  }
  std::vector<int> campaignRequests() const {
    std::vector<int> cmds;
    for (const auto& f : requestsOf(server))
      if (f.cmd == 45 || f.cmd == 46 || f.cmd == 47 || f.cmd == 13 || f.cmd == 40) cmds.push_back(f.cmd);
    return cmds;
  }
};

TEST_F(CampaignDemo, FromTheBattleButtonIntoACampaignBattleSweepingOnceFirst) {
  makeBase();
  base->showUI(0, true);
  liftWait();
  // The base's own player-information request is out before the walk.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return !campaignRequests().empty(); }));
  const size_t before = campaignRequests().size();
  tap(hud("btn_attack"));
  BattleSelectLayer* menu = BattleSelectLayer::getBattleSelectLayer();
  ASSERT_NE(menu, nullptr);
  frames.advance(0.6);
  // #1017/#7: the menu's campaign entry.
  tap(findTag(scene->getChildByTag(LAYER_TAG_BATTLE_SELECT), 7));
  ASSERT_TRUE(testsupport::pumpUntil([] { return PVELevelSelectLayer::getPVELevelSelectLayer() != nullptr; }));
  PVELevelSelectLayer* map = PVELevelSelectLayer::getPVELevelSelectLayer();
  ASSERT_TRUE(testsupport::pumpUntil([] { return IPublicData::m_pve_list.mission_list_size() == 3; }));
  engine::Node* stage1 = map->stageButton(1);
  ASSERT_NE(stage1, nullptr);
  EXPECT_NE(stage1->getChildByName("star1"), nullptr);
  EXPECT_NE(stage1->getChildByName("star3"), nullptr);
  tap(stage1);
  WipeOutLayer* popup = WipeOutLayer::getWipeOutLayer();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getStageID(), 1);
  // One sweep first: its one row, then the player information.
  IPublicData::m_sweepTimes = std::max(IPublicData::m_sweepTimes, 1);
  tap(engine::ui::Helper::seekWidgetByName(popup->getRoot(), "button1"));
  ASSERT_TRUE(testsupport::pumpUntil([] { return WipeSettlementLayer::getWipeSettlementLayer() != nullptr; }));
  WipeSettlementLayer* results = WipeSettlementLayer::getWipeSettlementLayer();
  frames.advance(0.3);
  EXPECT_EQ(results->getList()->getItems().size(), 1u);
  EXPECT_EQ(IPublicData::m_sweepTimes, 2);
  results->removeFromParent();
  liftWait();
  // The attack: the transition, the pick, and 0.1 s after its reply the
  // battle screen in place of the base, the map, the menu and the pop-up.
  tap(engine::ui::Helper::seekWidgetByName(popup->getRoot(), "button_attack"));
  ASSERT_TRUE(testsupport::pumpUntil([] { return IPublicData::m_battle_info.has_def_user(); }));
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    return scene->getChildByTag(CBattleLayer::kTag) != nullptr;
  }));
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(PVELevelSelectLayer::getPVELevelSelectLayer(), nullptr);
  EXPECT_EQ(BattleSelectLayer::getBattleSelectLayer(), nullptr);
  EXPECT_EQ(WipeOutLayer::getWipeOutLayer(), nullptr);
  size_t battles = 0;
  for (engine::Node* child : scene->getChildren()) battles += dynamic_cast<CBattleLayer*>(child) != nullptr;
  EXPECT_EQ(battles, 1u);
  EXPECT_EQ(IPublicData::m_nBattleType, 1);
  EXPECT_EQ(IPublicData::m_nMission, 1);
  base = nullptr;

  std::vector<int> cmds = campaignRequests();
  cmds.erase(cmds.begin(), cmds.begin() + static_cast<long>(before));
  EXPECT_EQ(cmds, (std::vector<int>{45, 46, 47, 13, 40}));
  for (const auto& f : requestsOf(server)) {
    if (f.cmd != 40) continue;
    msg::pick_enemy_random_send pick;
    ASSERT_TRUE(pick.ParseFromString(f.body));
    EXPECT_EQ(pick.type(), 1);
    EXPECT_EQ(pick.mission(), 1);
  }
}

}  // namespace
