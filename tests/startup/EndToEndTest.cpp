// From start-up to the home base against the local game server (the
// devserver process on loopback ports), with the real session and the
// sample resource set.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "StartupFixture.h"
#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "arena/JJCPanelItem.h"
#include "arena/JJCRankLayer.h"
#include "engine/ui/Text.h"
#include "base/AttackTipLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "data/Resolution.h"
#include "base/CPlayerBaseLayer.h"
#include "buildings/CProduceItem.h"
#include "buildings/ShiledBaseLayer.h"
#include "buildings/ShopUILayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "buildings/UseAccCardLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsInfoLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/EliteBattleLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "battlescreens/BattleType.h"
#include "buildings/BaseInfoLayer.h"
#include "generals/GeneralBagLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "widgets/LevelUpLayer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/CArenaPreLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "legionbattle/LBBattleResultLayer.h"
#include "legionbattle/RBBaseLayer.h"
#include "legionbattle/LBCampLayer.h"
#include "war/AllPVPBattleLayer.h"
#include "war/AllPVPBattleReportLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "war/AllPVPRankLayer.h"
#include "war/AllPvpCampLayer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Layout.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "widgets/PageViewLayer.h"
#include "legion/CLegionSupportLayer.h"
#include "legion/LegionAnthorityLayer.h"
#include "legion/LegionBuildLayer.h"
#include "legion/LegionDailyRecordLayer.h"
#include "legion/LegionEmailLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legion/MyLegionLayer.h"
#include "support/TypingHook.h"
#include "widgets/InputTextEx.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CNodeButton.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "boss/WBDRankLayer.h"
#include "boss/WorldBossLayer.h"
#include "arena/JJCRuleLayer.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "session/AttackLayer.h"
#include "session/CGameApp.h"
#include "session/CLoginNoticesLayer.h"
#include "session/NetLoadingLayer.h"
#include "session/PlatformCallsIn.h"
#include "session/CArmorRealmScene.h"
#include "social/CChatLayer.h"
#include "social/CChatPopMenuLayer.h"
#include "social/CReadEmailConfig.h"
#include "social/CSystemNoticeLayer.h"
#include "social/UserInfoLayer.h"
#include "progression/CActivityLayer.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/CMedalLayer.h"
#include "progression/CMilitaryRankLayer.h"
#include "progression/CResTransitionLayer.h"
#include "social/CChatPopMenuLayer.h"
#include "progression/CTaskLayer.h"
#include "progression/SetLayer.h"
#include "progression/TaskRewardLayer.h"
#include "progression/VIPLayer.h"
#include "progression/VipRecallLayer.h"
#include "progression/VipShopUILayer.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "support/DevServerProcess.h"
#include "support/MissingFiles.h"
#include "support/NodeTree.h"
#include "widgets/CAnimation.h"
#include "widgets/CTipsLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace startuptest {
namespace {

class EndToEndTest : public StartupTest {
 protected:
  // `extra`: the devserver's arguments (its scenario); none for the default.
  explicit EndToEndTest(const std::vector<std::string>& extra = {}) : server(extra) {}
  ~EndToEndTest() override { testsupport::EngineEnvironment::resetEngine(); }
  // Steps frames in real time until `done` or about 20 s.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      if (done()) return true;
      frames.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Home bases made so far. A base removed by a restart is freed, and the
  // next one may take its address: a restart's new base is told by this
  // count, never by comparing with a pointer to the old one.
  size_t basesMade() const { return log.count("after CBaseLayer::init"); }
  // A base made after the first `before` stands with its map touches on.
  bool newBaseSettled(size_t before) const {
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    return base != nullptr && base->areMapTouchesOn() && basesMade() > before;
  }
  // No request is waiting for its reply: the wait overlay, which swallows
  // touches, is down.
  static bool idle() {
    NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer();
    return wait == nullptr || wait->waitCmd() == 0;
  }
  // Launches the game against the devserver and enters it, up to the
  // loading screen's confirmation.
  void enterTheGame(CGameApp& app, const std::string& puid) {
    ASSERT_TRUE(server.running()) << server.output();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
    writeLoginConfig(base + "/serverlist", base + "/update/");
    engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);
    ASSERT_TRUE(app.launch());
    frames.step();
    ASSERT_NE(confirmServer(puid), nullptr);
  }
  // The player's live entities the unit manager holds (0 without a manager).
  static int playerUnits() {
    CUnitMgr* units = CUnitMgr::getUnitMgr();
    std::vector<CEntity*> mine;
    if (units != nullptr) units->getAllUnit(IPublicData::m_nUID, mine, false);
    return static_cast<int>(mine.size());
  }
  static size_t unitsOfKind(int kind) {
    CUnitMgr* units = CUnitMgr::getUnitMgr();
    return units != nullptr ? units->getEntityByNameID(kind).size() : 0;
  }
  // Enters the game and waits for the sample base to stand whole, then
  // closes the login notices and the attack notice and silences the first
  // task's talk, which would take the taps meant for the base.
  CBaseLayer* reachTheLoadedBase(CGameApp& app, const std::string& puid) {
    enterTheGame(app, puid);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    if (!pumpUntil([&] {
          return playerUnits() == baseUnits && CBaseLayer::getBaseLayer() != nullptr &&
                 CBaseLayer::getBaseLayer()->areMapTouchesOn();
        })) {
      CBaseLayer* shown = CBaseLayer::getBaseLayer();
      ADD_FAILURE() << playerUnits() << " units, base " << (shown != nullptr ? "shown" : "absent")
                    << ", map touches " << (shown != nullptr && shown->areMapTouchesOn() ? "on" : "off")
                    << "\n"
                    << testsupport::dumpTree(engine::Director::getInstance()->getRunningScene())
                    << server.output();
      return nullptr;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!pumpUntil([&] { return scene->getChildByName(CLoginNoticesLayer::kName); })) {
      ADD_FAILURE() << "no login notices";
      return nullptr;
    }
    auto* notices =
        dynamic_cast<CLoginNoticesLayer*>(scene->getChildByName(CLoginNoticesLayer::kName));
    touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
    frames.step();
    // A login that offers the daily draw shows it before the attack notice.
    if (auto* draw = dynamic_cast<CDailyLotteryLayer*>(scene->getChildByName(CDailyLotteryLayer::kName))) {
      touch.tapNode(draw->getPanel()->getChildByName("clost_btn"));
      frames.step();
    }
    touch.tap(engine::Vec2(640, 360));
    frames.step();
    if (engine::Node* talk = scene->getChildByTag(1027)) talk->removeFromParent();
    return CBaseLayer::getBaseLayer();
  }
  // Presses the open menu's item as a finished touch.
  static void pressMenuItem(int item) {
    CBuildingMenu* menu = CBuildingMenu::getMenu();
    ASSERT_NE(menu, nullptr);
    engine::Node* button = menu->getChildByTag(item);
    ASSERT_NE(button, nullptr) << item;
    menu->selectItemEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  }
  // Times the devserver has logged `what` so far.
  size_t timesServed(const std::string& what) const {
    const std::string out = server.output();
    size_t count = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++count;
    return count;
  }
  testsupport::DevServerProcess server;
  int baseUnits = 11;  // the scenario's buildings of the player
  // The veteran's base (also the legion scenarios'): the default's eleven
  // with the legion fortress, the general search building, the boss
  // building and its guarding boss.
  static constexpr int kVeteranBaseUnits = 15;
};

TEST_F(EndToEndTest, LogsInAndReceivesThePlayerInformation) {
  ASSERT_TRUE(server.running()) << server.output();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  writeLoginConfig(base + "/serverlist", base + "/update/");
  engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);

  CGameApp app;
  ASSERT_TRUE(app.launch());
  frames.step();
  ASSERT_EQ(host.count("doSdkBeginInit"), 1u);
  nativeInitOK(0);
  frames.advance(0.1);
  ASSERT_EQ(host.count("doSdkLogin(true)"), 1u);
  nativeLoginOK("e2e-player");
  frames.advance(0.1);
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(IPublicData::m_nPort, server.gamePort());
  touch.tapNode(loading->getChildByName("ok_btn"));
  ASSERT_TRUE(CLoadingLayer::m_bSdkLogin);

  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_nGold == 5000; })) << server.output();
  EXPECT_NE(IPublicData::m_nUID, 0);
  EXPECT_FALSE(IPublicData::m_sSession.empty());
  EXPECT_EQ(IPublicData::m_nLv, 1);
  EXPECT_EQ(IPublicData::m_nDiamond, 500);
  EXPECT_EQ(IPublicData::m_sNickName, "Commander");
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);

  const std::string out = server.output();
  const size_t login = out.find("<- 10 msg.login_send { channel: 1 pid: 1 puid: \"e2e-player\"");
  const size_t info = out.find("<- 13 msg.user_info_send");
  ASSERT_NE(login, std::string::npos) << out;
  ASSERT_NE(info, std::string::npos) << out;
  EXPECT_LT(login, info);
  // The packaged files differ from the test's own login configuration.
  EXPECT_NE(out.find("check: 0"), std::string::npos) << out;
}

TEST_F(EndToEndTest, AfterLoadingTheLoginNoticesAndTheListsKeptWhileAwayArrive) {
  ASSERT_TRUE(server.running()) << server.output();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  writeLoginConfig(base + "/serverlist", base + "/update/");
  engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);

  CGameApp app;
  ASSERT_TRUE(app.launch());
  frames.step();
  nativeInitOK(0);
  frames.advance(0.1);
  nativeLoginOK("e2e-notices");
  frames.advance(0.1);
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  touch.tapNode(loading->getChildByName("ok_btn"));

  auto scene = [] { return engine::Director::getInstance()->getRunningScene(); };
  ASSERT_TRUE(pumpUntil([&] { return scene()->getChildByName(CLoginNoticesLayer::kName); }))
      << server.output();
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  auto* notices =
      dynamic_cast<CLoginNoticesLayer*>(scene()->getChildByName(CLoginNoticesLayer::kName));
  ASSERT_NE(notices, nullptr);
  ASSERT_NE(notices->getListView(), nullptr);
  EXPECT_EQ(notices->getListView()->getItems().size(), 3u);

  // The lists kept while away: chat (a public line, a system notice and a
  // live public line), battle
  // reports (a defence newer than any offline time), arena reports, mail.
  // The kept system notice goes straight to the chat panel's system list;
  // the one pushed with the login notices waits in the model while the kept
  // one is held at the top (60 s), then joins it there.
  EXPECT_TRUE(pumpUntil([] { return IPublicData::m_world_msg_notice_list.size() == 1; }));
  EXPECT_EQ(IPublicData::m_world_msg_common_list.size(), 2u);
  CChatLayer* chat = CChatLayer::findChatLayer();
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(chat->getViewListByTag(CHAT_SYSTEM_MSG), nullptr);
  EXPECT_EQ(chat->getViewListByTag(CHAT_SYSTEM_MSG)->getItems().size(), 1u);
  frames.advance(61.0);
  EXPECT_EQ(chat->getViewListByTag(CHAT_SYSTEM_MSG)->getItems().size(), 2u);
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
  EXPECT_EQ(IPublicData::m_defend_report_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_attacek_report_list.size(), 1u);
  EXPECT_TRUE(IPublicData::b_BeAttacked);
  EXPECT_EQ(IPublicData::m_arena_report_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_mail_list.size(), 2u);  // a mail and a legion notice
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 1);
  EXPECT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 1);
  EXPECT_EQ(IPublicData::m_task_achievement.achievement_list_size(), 1);

  // Every answer of the scenario parses, the heartbeat's bare result included.
  EXPECT_EQ(log.count("parseError"), 0u);

  // The notices are asked for once, when the loading has ended.
  const std::string out = server.output();
  const size_t first = out.find("<- 263 ");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("<- 263 ", first + 1), std::string::npos) << out;

  // Closing the notices leads to the attack notice.
  touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
  frames.step();
  EXPECT_EQ(scene()->getChildByName(CLoginNoticesLayer::kName), nullptr);
  EXPECT_NE(scene()->getChildByName(AttackLayer::kName), nullptr);
}

// The first request of each command the devserver logged, in order (the
// heartbeat left out).
std::vector<int> firstRequests(const std::string& served) {
  std::vector<int> firsts;
  for (size_t at = served.find(" <- "); at != std::string::npos; at = served.find(" <- ", at + 4)) {
    const int cmd = std::atoi(served.c_str() + at + 4);
    if (cmd != 16 && std::find(firsts.begin(), firsts.end(), cmd) == firsts.end())
      firsts.push_back(cmd);
  }
  return firsts;
}

TEST_F(EndToEndTest, TheLoginChainRunsInOrderAndTheLoadingEndsOnceTheBuildingsStand) {
  CGameApp app;
  enterTheGame(app, "e2e-chain");
  int unitsWhenLoaded = -1;
  ASSERT_TRUE(pumpUntil([&] {
    if (CBaseLayer::getBaseLayer() == nullptr || CLoadingLayer::getLoadingLayer() != nullptr)
      return false;
    unitsWhenLoaded = playerUnits();
    return true;
  })) << server.output();
  EXPECT_EQ(unitsWhenLoaded, 11);
  // The queued recruit finishes on the device (3 s) and the production
  // list is asked for again.
  ASSERT_TRUE(pumpUntil([&] {
    const std::string out = server.output();
    const size_t first = out.find("<- 17 ");
    return first != std::string::npos && out.find("<- 17 ", first + 1) != std::string::npos &&
           IPublicData::m_nCurTroops == 7;
  })) << server.output();
  EXPECT_EQ(IPublicData::m_nTrainingTroops, 0);
  EXPECT_EQ(IPublicData::m_nMaxTroops, 20);
  const std::vector<int> chain = {10, 13, 50, 55, 85, 53, 14, 17, 60, 64, 260, 241, 21, 90};
  const std::vector<int> firsts = firstRequests(server.output());
  ASSERT_GE(firsts.size(), chain.size()) << server.output();
  EXPECT_EQ(std::vector<int>(firsts.begin(), firsts.begin() + chain.size()), chain)
      << server.output();
}

TEST_F(EndToEndTest, TheBaseLoadsItsBuildingsOnePerFrameAndItsPurchaseButtonsReachTheServer) {
  CGameApp app;
  enterTheGame(app, "e2e-base");

  // The base's eleven buildings: one more each frame, the loading bar full
  // once the last one stands.
  constexpr int kBuildings = 11;
  int previous = 0;
  bool oneAtATime = true;
  float progressAtLast = -1;
  ASSERT_TRUE(pumpUntil([&] {
    const int now = playerUnits();
    if (now > previous + 1) oneAtATime = false;
    CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
    if (now < kBuildings && loading != nullptr) {
      EXPECT_LT(loading->getProgress(), 99.5f);
    }
    if (now == kBuildings && previous < kBuildings && loading != nullptr)
      progressAtLast = loading->getProgress();
    previous = now;
    return now == kBuildings && CBaseLayer::getBaseLayer() != nullptr &&
           CBaseLayer::getBaseLayer()->areMapTouchesOn();
  })) << playerUnits()
      << " units\n"
      << server.output();
  EXPECT_TRUE(oneAtATime);
  EXPECT_EQ(log.count("could not be made"), 0u);
  EXPECT_EQ(log.count("start initBuidlings()"), 1u);
  ASSERT_GE(progressAtLast, 0.0f);
  EXPECT_GE(progressAtLast + 2.0f, 99.5f);  // the end of the loading adds the last 2
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  ASSERT_NE(base, nullptr);

  // The kinds by their ids: headquarters, producer, store, barracks, five
  // wall pieces, a building under construction and a boss building.
  EXPECT_EQ(unitsOfKind(10000), 1u);
  EXPECT_EQ(unitsOfKind(10001), 1u);
  EXPECT_EQ(unitsOfKind(10002), 1u);
  EXPECT_EQ(unitsOfKind(10009), 1u);
  EXPECT_EQ(unitsOfKind(30000), 5u);
  EXPECT_EQ(unitsOfKind(10003), 1u);
  EXPECT_EQ(unitsOfKind(10015), 1u);
  EXPECT_EQ(base->getCastleLv(), 1);
  // The flagged wall piece carries its mark.
  int marked = 0;
  for (CEntity* wall : CUnitMgr::getUnitMgr()->getEntityByNameID(30000)) {
    EXPECT_EQ(wall->getType(), UNIT_WALL);
    for (engine::Node* child : wall->getChildren()) {
      if (dynamic_cast<CAnimation*>(child) != nullptr) ++marked;
    }
  }
  EXPECT_EQ(marked, 1);

  // One boss request for the level-1 boss building, answered with its
  // repair.
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("-> 90 ") != std::string::npos; }))
      << server.output();
  std::string out = server.output();
  EXPECT_NE(out.find("<- 14 "), std::string::npos) << out;
  const size_t boss = out.find("<- 90 msg.get_boss_info_send");
  ASSERT_NE(boss, std::string::npos) << out;
  EXPECT_NE(out.find("build_id: 10015", boss), std::string::npos) << out;
  EXPECT_EQ(out.find("<- 90 ", boss + 1), std::string::npos) << out;

  // The login pop-ups come first: the notices, then the attack notice.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  ASSERT_TRUE(pumpUntil([&] { return scene->getChildByName(CLoginNoticesLayer::kName); }));
  auto* notices =
      dynamic_cast<CLoginNoticesLayer*>(scene->getChildByName(CLoginNoticesLayer::kName));
  ASSERT_NE(notices, nullptr);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
  frames.step();
  ASSERT_NE(scene->getChildByName(AttackLayer::kName), nullptr);
  touch.tap(engine::Vec2(640, 360));
  frames.step();
  ASSERT_EQ(scene->getChildByName(AttackLayer::kName), nullptr);
  // The first task's welcome talk, which would take the taps below, is not
  // part of this walk (the host's end-to-end test walks it): it goes unheard.
  engine::Node* talk = scene->getChildByTag(1027);
  ASSERT_NE(talk, nullptr);
  talk->removeFromParent();

  // The HUD, shown whole, fits the screen.
  base->showUI(0, true);
  frames.step();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const std::vector<std::string> offScreen = testsupport::offScreen(
      base->getUILayout(), engine::Rect(0, 0, visible.width, visible.height));
  EXPECT_TRUE(offScreen.empty()) << ::testing::PrintToString(offScreen);

  // The worker button offers a builder; its OK asks the server for one.
  engine::Node* worker = testsupport::findByName(base->getUILayout(), "btn_add_worker");
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(testsupport::isShown(worker));
  touch.tapNode(worker);
  frames.step();
  auto* dialog = dynamic_cast<CTipsLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(dialog, nullptr);
  engine::Node* ok = testsupport::findByName(dialog, "ok_btn");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(server.output().find("<- 36 "), std::string::npos);
  touch.tapNode(ok);
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("<- 36 ") != std::string::npos; }))
      << server.output();
  // The server logs its answer after the request, a moment later.
  EXPECT_TRUE(pumpUntil(
      [&] { return server.output().find("-> 36 msg.buy_worker_reply") != std::string::npos; }))
      << server.output();

  // The stamina button's dialog buys stamina on OK, once the worker's reply
  // has been taken in (until then the wait overlay swallows the tap).
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  engine::Node* stamina = testsupport::findByName(base->getUILayout(), "btn_buy_stamina");
  ASSERT_NE(stamina, nullptr);
  ASSERT_TRUE(testsupport::isShown(stamina));
  touch.tapNode(stamina);
  frames.step();
  auto* offer = dynamic_cast<CTipsLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(base->getStaminaCost(), 20);  // the first purchase of the day
  touch.tapNode(testsupport::findByName(offer, "ok_btn"));
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("-> 19 ") != std::string::npos; }))
      << server.output();
  EXPECT_EQ(server.output().find("cannot build"), std::string::npos) << server.output();
}

TEST_F(EndToEndTest, ASelectedBuildingShowsItsMenuTheProducerCollectsAndTheWallRowTurns) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-menu");
  ASSERT_NE(base, nullptr);
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  auto buildingOf = [&](int id) { return dynamic_cast<CBuildingUnit*>(units->getEntityByID(id)); };

  // The store (entity 103) shows its menu, information first.
  CBuildingUnit* store = buildingOf(103);
  ASSERT_NE(store, nullptr);
  base->setUnitSelect(store);
  frames.step();
  CBuildingMenu* menu = CBuildingMenu::getMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getBuilding(), store);
  EXPECT_EQ(menu->getNameID(), 10002);
  EXPECT_NE(menu->getChildByTag(0), nullptr);

  // The producer (entity 102, steel stored): selecting it collects at once
  // when it shows its collect tip, else its menu's collect item does; either
  // way the server hears 20 for it.
  CBuildingUnit* producer = buildingOf(102);
  ASSERT_NE(producer, nullptr);
  EXPECT_EQ(server.output().find("<- 20 "), std::string::npos);
  base->setUnitSelect(producer);
  frames.step();
  if (CBuildingMenu::getMenu() != nullptr &&
      CBuildingMenu::getMenu()->getBuilding() == producer) {
    pressMenuItem(3);
  }
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("-> 20 ") != std::string::npos; }))
      << server.output();
  std::string out = server.output();
  const size_t collect = out.find("<- 20 msg.get_resource_send");
  ASSERT_NE(collect, std::string::npos) << out;
  EXPECT_NE(out.find("id: 102", collect), std::string::npos) << out;
  EXPECT_NE(out.find("-> 20 msg.get_resource_reply"), std::string::npos) << out;

  // The middle wall piece of the row of five (entities 105..109 at x 10..14,
  // y 10): item 13 selects the row and gives way to item 14, which turns the
  // row a quarter about its middle piece.
  CTileMap* map = CTileMap::getTileMap();
  ASSERT_NE(map, nullptr);
  std::vector<CBuildingUnit*> row;
  for (int id = 105; id <= 109; ++id) {
    row.push_back(buildingOf(id));
    ASSERT_NE(row.back(), nullptr) << id;
    EXPECT_EQ(map->convertMapToTileCoord(row.back()->getPosition()),
              engine::Vec2(static_cast<float>(id - 95), 10))
        << id;
  }
  base->setUnitSelect(row[2]);
  frames.step();
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  ASSERT_EQ(CBuildingMenu::getMenu()->getBuilding(), row[2]);
  pressMenuItem(13);
  EXPECT_EQ(CBuildingMenu::getMenu()->getWallRow(), row);
  EXPECT_EQ(CBuildingMenu::getMenu()->getChildByTag(13), nullptr);
  EXPECT_EQ(base->getSelectUnits(), row);
  pressMenuItem(14);
  frames.step();
  for (size_t i = 0; i < row.size(); ++i)
    EXPECT_EQ(map->convertMapToTileCoord(row[i]->getPosition()),
              engine::Vec2(12, 8.f + static_cast<float>(i)))
        << i;
}

// ---- the world-boss fight ---------------------------------------------------------------
// From the loaded base: the world boss's list (160), the extra bosses (166),
// the fight against extra boss 1000002 (161) behind the transition on the
// boss map, the troops dropped by touch on its bottom rows, the fight at
// 1/60 s until the boss's remaining HP is used up, the end report (162), the
// settlement's damage text and the way back to a rebuilt home base.
TEST_F(EndToEndTest, AWorldBossFightRunsFromTheBossListToTheRebuiltBase) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-boss"), nullptr);
  WorldBossLayer* world = WorldBossLayer::create();
  ASSERT_NE(world, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return world->getBossList().size() == 1; })) << server.output();
  world->selectBoss(1);
  ASSERT_TRUE(pumpUntil([&] { return world->getBossList().size() == 2; })) << server.output();
  const int remaining = world->handedHp(world->getBossList()[1]);
  ASSERT_GT(remaining, 0);
  world->startBattle();
  BossBattleLayer* fight = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    fight = dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
    return fight != nullptr && fight->getWorldBoss() != nullptr;
  })) << server.output();
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(fight->getBossHp(), remaining);
  // Wait out the transition, which takes the touches while it lasts.
  ASSERT_TRUE(
      pumpUntil([] { return ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr; }));

  CTileMap* map = CTileMap::getTileMap();
  auto screenOf = [&](const engine::Vec2& tile) {
    return map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile));
  };
  for (int i = 0; i < 10; ++i) {
    touch.tap(screenOf(engine::Vec2(static_cast<float>(10 + i), 12)));
    frames.step();
  }
  EXPECT_EQ(fight->getTroopCount(20001), 0);
  for (int i = 0; i < 60 * 180 && fight->isInBattle(); ++i) frames.step();
  ASSERT_FALSE(fight->isInBattle());
  EXPECT_GE(fight->getDamage(), remaining);
  frames.advance(1.1);
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("<- 162 msg.end_bb_attack_send") != std::string::npos;
  })) << server.output();
  const std::string served = server.output();
  EXPECT_NE(served.find("damage: " + std::to_string(fight->getDamage())), std::string::npos)
      << served;
  WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(settlement, nullptr);
  std::string tip;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(95), {fight->getDamage()}, tip);
  EXPECT_EQ(settlement->getTip(), tip);
  ASSERT_TRUE(pumpUntil([&] { return settlement->hasReward(); })) << served;
  settlement->startReturn();
  ASSERT_TRUE(pumpUntil([] { return CBaseLayer::getBaseLayer() != nullptr; }));
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE), nullptr);
  ASSERT_TRUE(pumpUntil([&] {
    const std::string out = server.output();
    const size_t end = out.find("<- 162 ");
    // The rebuilt base asks for its buildings again.
    return end != std::string::npos &&
           out.find("<- 14 msg.base_info_send", end) != std::string::npos;
  })) << server.output();
}

// The arena challenge: the opponents, the start that the opponent pop-up
// sends, the deployment screen's quick start, the automatic fight at 1/60 s,
// the end with the new position and the settlement back to the home base;
// then the arena report of the devserver replayed from the record list.
TEST_F(EndToEndTest, AnArenaChallengeFightsItselfSettlesBackAndItsReportReplaysFromTheRecordList) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-arena"), nullptr);
  auto scene = [] { return engine::Director::getInstance()->getRunningScene(); };
  CCommonHandleMsg::getInstance()->sendPickArenaRandom();
  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_arena_random_info.arena_users_size() == 2; }))
      << server.output();
  CCommonHandleMsg::getInstance()->sendStartArenaAttack(9);
  CArenaPreLayer* pre = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    pre = dynamic_cast<CArenaPreLayer*>(scene()->getChildByName(CArenaPreLayer::kName));
    return pre != nullptr && CTileMap::getTileMap() != nullptr &&
           ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output();
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  auto* quick = dynamic_cast<CNodeButton*>(testsupport::findByName(pre, "btn_quickstart"));
  ASSERT_NE(quick, nullptr);
  pre->selectEvent(quick, engine::ui::Widget::TouchEventType::ENDED);
  frames.step();
  auto* arena =
      dynamic_cast<CArenaBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_ARENA_BATTLE));
  ASSERT_NE(arena, nullptr);
  frames.advance(0.2);
  EXPECT_GT(arena->getTroopRecords().size(), 0u);
  for (int i = 0; i < 60 * 125 && arena->isInBattle(); ++i) frames.step();
  ASSERT_FALSE(arena->isInBattle());
  frames.advance(1.1);
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("<- 83 msg.end_arena_attack_send") != std::string::npos;
  })) << server.output();
  WinSettlementLayer* settlement = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    settlement = WinSettlementLayer::getWinSettlementLayer();
    return settlement != nullptr;
  })) << server.output();
  EXPECT_EQ(IPublicData::m_nJJCRank_cur, 10);
  EXPECT_EQ(settlement->getRecord().star(), arena->isWin() ? 3 : 0);
  settlement->startReturn();
  ASSERT_TRUE(pumpUntil([] { return CBaseLayer::getBaseLayer() != nullptr; }));
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_ARENA_BATTLE), nullptr);

  // The arena reports (85), then the record list's way into the replay of
  // the first: its record asked for with 59 type 1, played at 1/60 s down
  // to its time_cost, the settlement with the recorded result and back.
  ASSERT_TRUE(pumpUntil([] {
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    return idle() && base != nullptr && base->areMapTouchesOn();
  })) << server.output();
  IPublicData::m_arena_report_list.clear();
  auto reports = baserequests::WithIdentity<msg::get_arena_report_send>();
  reports.set_noreplay(1);
  baserequests::Send(85, reports);
  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_arena_report_list.size() == 1; }))
      << server.output();
  const msg::arena_report report = IPublicData::m_arena_report_list.front();
  ASSERT_EQ(report.replay().time_cost(), 0) << "the record comes by 59";
  auto* list = JJCBattleRecordLayer::create();
  scene()->addChild(list);
  list->setSelectedIndex(0);
  list->updateGoBattle(0);
  auto* replay =
      dynamic_cast<CArenaBattleReplayLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_ARENA_REPLAY));
  ASSERT_NE(replay, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return replay->isBuilt(); })) << server.output();
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  const std::string asked = server.output();
  const size_t fetch = asked.find("<- 59 msg.get_battle_replay_send");
  ASSERT_NE(fetch, std::string::npos) << asked;
  EXPECT_NE(asked.find("type: 1 nID: " + std::to_string(report.bid()), fetch), std::string::npos)
      << asked;
  const int cost = replay->getReport().replay().time_cost();
  EXPECT_GT(replay->getReport().replay().troops_size(), 0);
  for (int i = 0; i < 60 * 125 && !replay->isEnded(); ++i) frames.step();
  ASSERT_TRUE(replay->isEnded());
  EXPECT_LE(replay->getClock(), static_cast<float>(cost));
  EXPECT_GT(replay->getClock(), static_cast<float>(cost) - 0.05f);
  WinSettlementLayer* recorded = WinSettlementLayer::getWinSettlementLayer();
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->getRecord().star(), report.result() != 0 ? 3 : 0);
  recorded->startReturn();
  ASSERT_TRUE(pumpUntil([] {
    return CBaseLayer::getBaseLayer() != nullptr &&
           ShareFunction::getLayerByTag(LAYER_TAG_ARENA_REPLAY) == nullptr;
  })) << server.output();
}

// ---- the battle replays ------------------------------------------------------------------
// The chat's attack report (its record inside it) and defence report (its
// record asked for with 59), then the legion report list's 158: each behind
// the transition in place of the home base, played at 1/60 s down to the
// record's time_cost, the settlement with the recorded stars, and leaving it
// builds a new home base.
TEST_F(EndToEndTest, TheChatAndLegionReplaysPlayToTheirRecordedEndAndRebuildTheBase) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-replay"), nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  auto timesLogged = [&](const std::string& what) { return timesServed(what); };
  // From the transition to the rebuilt base, for the replay on the scene
  // under `tag` that `open` starts.
  auto playToTheEnd = [&](const char* which, int tag, const std::function<void()>& open,
                          const std::function<int(CBattleReplayLayer*)>& timeCost, int stars) {
    SCOPED_TRACE(which);
    const size_t basesAsked = timesLogged("<- 14 msg.base_info_send");
    open();
    ASSERT_TRUE(pumpUntil([] { return ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION); }))
        << server.output();
    CBattleReplayLayer* replay = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      replay = dynamic_cast<CBattleReplayLayer*>(scene->getChildByTag(tag));
      return replay != nullptr && replay->isLoaded();
    })) << server.output();
    EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
    const int cost = timeCost(replay);
    ASSERT_GT(cost, 0);
    for (int i = 0; i < 60 * 185 && !replay->isEnded(); ++i) frames.step();
    ASSERT_TRUE(replay->isEnded());
    EXPECT_TRUE(replay->isStarted());
    EXPECT_LE(replay->getClock(), static_cast<float>(cost));
    EXPECT_GT(replay->getClock(), static_cast<float>(cost) - 0.05f);
    EXPECT_EQ(replay->getStarsShown(), stars);
    WinSettlementLayer* settlement = WinSettlementLayer::getWinSettlementLayer();
    ASSERT_NE(settlement, nullptr);
    EXPECT_EQ(settlement->getRecord().star(), stars);
    settlement->startReturn();
    ASSERT_TRUE(pumpUntil([&] {
      return CBaseLayer::getBaseLayer() != nullptr && scene->getChildByTag(tag) == nullptr &&
             timesLogged("<- 14 msg.base_info_send") > basesAsked;
    })) << server.output();
    ASSERT_TRUE(pumpUntil([] {
      CBaseLayer* base = CBaseLayer::getBaseLayer();
      return idle() && base != nullptr && base->areMapTouchesOn();
    })) << server.output();
  };

  const msg::battle_report_info attack = IPublicData::getBattleReportInfo(12, 1);
  ASSERT_TRUE(attack.info().has_replay());
  playToTheEnd(
      "attack report", CBattleReplayLayer::kTag,
      [] { CChatLayer::getChatLayer()->battlePlayBack(12, 1); },
      [](CBattleReplayLayer* r) { return r->getReport().info().replay().time_cost(); },
      attack.info().star());
  if (HasFatalFailure()) return;
  EXPECT_EQ(timesLogged("<- 59 "), 0u);

  const msg::battle_report_info defence = IPublicData::getBattleReportInfo(11, 0);
  ASSERT_GT(defence.info().atk_user().uid(), 0);
  ASSERT_FALSE(defence.info().has_replay());
  playToTheEnd(
      "defence report", CBattleReplayLayer::kTag,
      [] { CChatLayer::getChatLayer()->battlePlayBack(11, 0); },
      [](CBattleReplayLayer* r) { return r->getReport().info().replay().time_cost(); },
      defence.info().star());
  if (HasFatalFailure()) return;
  const std::string served = server.output();
  const size_t asked = served.find("<- 59 msg.get_battle_replay_send");
  ASSERT_NE(asked, std::string::npos) << served;
  EXPECT_NE(served.find("nID: 11", asked), std::string::npos) << served;
  EXPECT_EQ(timesLogged("<- 59 "), 1u);

  LBBattleReportLayer* reports = LBBattleReportLayer::create();
  ASSERT_NE(reports, nullptr);
  playToTheEnd(
      "legion report", RBBattleReplayLayer::kTag,
      [&] { reports->requestPlayback(3, 170); },
      [&](CBattleReplayLayer* r) {
        EXPECT_NE(dynamic_cast<RBBattleReplayLayer*>(r), nullptr);
        return reports->getPlayback().replay().time_cost();
      },
      3);
  if (HasFatalFailure()) return;
  EXPECT_EQ(reports->getPlayback().report_info().id(), 3);
  EXPECT_EQ(reports->getPlayback().report_info().info().star(), 3);
  const std::string legion = server.output();
  const size_t playback = legion.find("<- 158 msg.get_playback_info_send");
  ASSERT_NE(playback, std::string::npos) << legion;
  EXPECT_NE(legion.find("target_uid: 170", playback), std::string::npos) << legion;
}

// ---- the under-attack lock and the visit view --------------------------------------------
// The devserver refuses the first login of "besieged": another player is
// attacking its base for 3 s more. The lock covers the screen with its
// countdown; at zero the game logs in again by itself, is let in, and the
// base loads.
TEST_F(EndToEndTest, ALoginRefusedUnderAttackLocksTheScreenUntilItsCountdownEndsAndLogsInAgain) {
  CGameApp app;
  enterTheGame(app, "besieged");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(pumpUntil([] { return AttackTipLayer::getAttackTipLayer() != nullptr; }))
      << server.output();
  AttackTipLayer* lock = AttackTipLayer::getAttackTipLayer();
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  EXPECT_EQ(lock->getParent(), scene);
  EXPECT_EQ(lock->getLocalZOrder(), 1046);
  EXPECT_EQ(lock->getPicture(), "zcts.png");
  EXPECT_EQ(lock->getCountdownText(), ShareFunction::formatTime(3));
  EXPECT_EQ(timesServed("<- 10 msg.login_send"), 1u) << server.output();
  EXPECT_EQ(playerUnits(), 0);
  EXPECT_EQ(IPublicData::m_nUID, 0);

  frames.advance(1.05);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), lock);
  EXPECT_EQ(lock->getCountdownText(), ShareFunction::formatTime(2));
  frames.advance(2.0);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return playerUnits() == 11; })) << server.output();
  const std::string served = server.output();
  EXPECT_EQ(timesServed("<- 10 msg.login_send"), 2u) << served;
  EXPECT_NE(served.find("puid: \"besieged\"", served.rfind("<- 10 msg.login_send")),
            std::string::npos)
      << served;
  EXPECT_EQ(IPublicData::m_nUID, 10001);
  EXPECT_EQ(scene->getChildByName("AttackTipLayer"), nullptr);
  EXPECT_EQ(testsupport::missingFileLines(log.lines()), std::vector<std::string>{});
}

// A visit (44 of type 1, as the chat's visit sends it): the home base makes
// way behind the transition for the view of the other player's base, its
// buildings at their places with the ruin, the running upgrade and the hero
// on its building; its button leads back to a home base built again.
TEST_F(EndToEndTest, AVisitShowsTheOtherPlayersBaseAndItsButtonLeadsBackToARebuiltHomeBase) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-visit"), nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  const size_t logged = log.lines().size();
  CCommonHandleMsg::getInstance()->visitUserBase(150);
  CPlayerBaseLayer* view = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (engine::Node* child : scene->getChildren())
      if (auto* v = dynamic_cast<CPlayerBaseLayer*>(child)) view = v;
    return view != nullptr && CTileMap::getTileMap() != nullptr &&
           ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output();
  const std::string asked = server.output();
  EXPECT_NE(asked.find("<- 44 msg.pick_enemy_uid_send"), std::string::npos) << asked;
  EXPECT_NE(asked.find("enemy_id: 150 type: 1", asked.find("<- 44 ")), std::string::npos) << asked;
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_VISIT);

  // The defender's five buildings, on the view's own map and unit manager.
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->getParent(), view);
  EXPECT_EQ(CTileMap::getTileMap()->getParent(), view);
  std::vector<CEntity*> defender;
  units->getAllUnit(150, defender, false);
  EXPECT_EQ(defender.size(), 5u);
  const std::vector<CEntity*> vaults = units->getEntityByNameID(10004);
  ASSERT_EQ(vaults.size(), 1u);
  EXPECT_TRUE(vaults[0]->isDead()) << "the vault with no life left is a ruin";
  const std::vector<CEntity*> depots = units->getEntityByNameID(10002);
  ASSERT_EQ(depots.size(), 1u);
  EXPECT_FALSE(depots[0]->isDead());
  auto* depot = dynamic_cast<CBuildingUnit*>(depots[0]);
  ASSERT_NE(depot, nullptr);
  EXPECT_GT(depot->getBuildTime(), 0) << "the upgrade counts down";
  // The defender's hero stands on its building; the visitor's own does not.
  ASSERT_EQ(view->getBosses().size(), 1u);
  EXPECT_EQ(view->getBosses()[0].uid(), 150);
  const std::vector<CEntity*> heroes = units->getEntityByNameID(100101);
  ASSERT_EQ(heroes.size(), 1u);
  EXPECT_EQ(heroes[0]->getCamp(), 150);
  EXPECT_EQ(heroes[0]->getPosition(), units->getEntityByNameID(10015).at(0)->getPosition());
  EXPECT_NE(testsupport::findByName(view, "btn_exp"), nullptr);
  const std::string tree = view->dumpTree();
  EXPECT_NE(tree.find("text=\"Raider Base\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("text=\"3\""), std::string::npos) << tree;
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(
      testsupport::missingFileLines(std::vector<std::string>(lines.begin() + logged, lines.end())),
      std::vector<std::string>{});

  // Tapping the map selects nothing; only the return button leaves.
  touch.tap(engine::Vec2(640, 360));
  frames.advance(0.5);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
  const size_t basesAsked = timesServed("<- 14 msg.base_info_send");
  engine::Node* back = testsupport::findByName(view, "btn_end");
  ASSERT_NE(back, nullptr);
  touch.tapNode(back);
  ASSERT_TRUE(pumpUntil([&] {
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    return base != nullptr && playerUnits() == 11 && base->areMapTouchesOn() &&
           ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output();
  for (engine::Node* child : scene->getChildren())
    EXPECT_EQ(dynamic_cast<CPlayerBaseLayer*>(child), nullptr);
  EXPECT_EQ(timesServed("<- 14 msg.base_info_send"), basesAsked + 1) << server.output();
  EXPECT_TRUE(CBaseLayer::getBaseLayer()->isVisible());
  EXPECT_EQ(CUnitMgr::getUnitMgr()->getParent(), CBaseLayer::getBaseLayer());
}

// ---- the building panels ------------------------------------------------------------------
// A second builder hired, a tap on the headquarters (entity 101), its menu's upgrade item (the
// upgrade page of the command centre), "lvup_btn": the server hears 31
// {id 101, type 0}, no panel is left, and the reply starts the headquarters'
// countdown.
TEST_F(EndToEndTest, TheHeadquartersUpgradeGoesFromItsMenuToTheServerAndStartsItsCountdown) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-panels");
  ASSERT_NE(base, nullptr);
  auto* hq = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(101));
  ASSERT_NE(hq, nullptr);
  EXPECT_EQ(hq->getNameID(), 10000);
  EXPECT_LE(hq->getBuildTime(), 0);
  // The one builder works on the gold store, and without a free builder the
  // upgrade button only prompts: the player hires a second one (36).
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_add_worker"));
  frames.step();
  auto* hire = dynamic_cast<CTipsLayer*>(running->getChildByTag(1026));
  ASSERT_NE(hire, nullptr);
  touch.tapNode(testsupport::findByName(hire, "ok_btn"));
  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_nCurWorker >= 1; })) << server.output();
  // The hiring's prompt goes by.
  frames.advance(3.0);
  base->setUnitSelect(hq);
  frames.step();
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  ASSERT_EQ(CBuildingMenu::getMenu()->getBuilding(), hq);
  pressMenuItem(1);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  auto* panel = dynamic_cast<BaseInfoLayer*>(scene->getChildByName("CommandCenterLayer"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getViewType(), BaseInfoLayer::VIEW_UPGRADE);
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr);
  frames.advance(0.4);
  engine::Node* up = panel->getBg()->getChildByName("lvup_btn");
  ASSERT_NE(up, nullptr) << testsupport::dumpTree(panel);
  EXPECT_EQ(server.output().find("<- 31 "), std::string::npos);
  touch.tapNode(up);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr) << "no panel left";
  ASSERT_TRUE(pumpUntil([&] { return hq->getBuildTime() > 0; })) << server.output();
  const std::string out = server.output();
  const size_t sent = out.find("<- 31 msg.build_up_send");
  ASSERT_NE(sent, std::string::npos) << out;
  EXPECT_NE(out.find("id: 101", sent), std::string::npos) << out;
  EXPECT_EQ(out.find("type: 1", sent), std::string::npos) << out;
  EXPECT_NE(out.find("-> 31 msg.build_up_reply"), std::string::npos) << out;
}

// The veteran: a level-30 player with a general building (112), on the
// devserver's veteran scenario.
class VeteranEndToEnd : public EndToEndTest {
 protected:
  VeteranEndToEnd()
      : VeteranEndToEnd({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/veteran.txt"}) {}
  // A scenario built on the veteran's answers (it includes them).
  explicit VeteranEndToEnd(const std::vector<std::string>& extra) : EndToEndTest(extra) {
    baseUnits = kVeteranBaseUnits;
  }
  // Past the transition, ten tanks onto the edge tile (27, 14) of the
  // battle map; the battle runs to its end, whose record (`endSent`, a
  // devserver log line) goes out, the settlement's reward arrives and its
  // return brings the home base back whole.
  void fightBackToTheBase(CBattleBaseLayer* fight, const std::string& endSent) {
    ASSERT_TRUE(
        pumpUntil([] { return ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr; }));
    CTileMap* tiles = CTileMap::getTileMap();
    ASSERT_NE(tiles, nullptr);
    const engine::Vec2 edge =
        tiles->getMapNode()->convertToWorldSpace(tiles->convertTileToMapCoord(engine::Vec2(27, 14)));
    for (int i = 0; i < 10; ++i) {
      touch.tap(edge);
      frames.step();
    }
    for (int i = 0; i < 60 * 180 && fight->isInBattle(); ++i) frames.step();
    ASSERT_FALSE(fight->isInBattle());
    frames.advance(1.1);
    ASSERT_TRUE(pumpUntil([&] { return server.output().find(endSent) != std::string::npos; }))
        << server.output();
    WinSettlementLayer* settlement = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (settlement = WinSettlementLayer::getWinSettlementLayer()) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return settlement->hasReward(); })) << server.output();
    settlement->startReturn();
    ASSERT_TRUE(pumpUntil([&] {
      CBaseLayer* back = CBaseLayer::getBaseLayer();
      return back != nullptr && playerUnits() == baseUnits && back->areMapTouchesOn();
    })) << server.output();
  }
};

TEST_F(VeteranEndToEnd, TheGeneralPanelListsTheGeneralsItsTabsSwitchAndABookRaisesALevel) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-veteran");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(IPublicData::m_nLv, 30);
  auto* hall = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(112));
  ASSERT_NE(hall, nullptr) << server.output();
  EXPECT_EQ(hall->getNameID(), 10020);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // The login's system notice runs its banner over the panel's lower buttons.
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  base->setUnitSelect(hall);
  frames.step();
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  pressMenuItem(17);
  auto* panel = dynamic_cast<GeneralInfoLayer*>(scene->getChildByName("GeneralInfoLayer"));
  ASSERT_NE(panel, nullptr) << testsupport::dumpTree(scene);
  frames.advance(0.4);
  ASSERT_TRUE(pumpUntil([&] { return panel->getGenerals().size() == 4; })) << server.output();
  EXPECT_NE(server.output().find("<- 184 msg.get_general_info_send"), std::string::npos);
  EXPECT_EQ(panel->getListView()->getItems().size(), 4u);
  EXPECT_EQ(panel->getGenerals()[0].name(), "Iron Wolf");

  touch.tapNode(panel->getBg()->getChildByName("right_btn"));
  frames.step();
  EXPECT_EQ(panel->getCurTab()->getName(), "right_btn") << testsupport::dumpTree(panel);
  EXPECT_NE(testsupport::findByName(panel->getDetailPanel(), "skill_slot"), nullptr);
  touch.tapNode(panel->getBg()->getChildByName("left_btn"));
  frames.step();
  EXPECT_EQ(panel->getCurTab()->getName(), "left_btn");
  engine::Node* action = panel->getBg()->getChildByName("lvup_btn");
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isVisible());
  touch.tapNode(action);
  frames.step();
  GeneralBagLayer* bag = GeneralBagLayer::getGeneralBagLayer();
  ASSERT_NE(bag, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(bag->getType(), 0);
  engine::Node* book = nullptr;
  for (engine::Node* child : bag->getStrip()->getChildren())
    if (child->getName() == "item_btn") book = book != nullptr ? book : child;
  ASSERT_NE(book, nullptr) << testsupport::dumpTree(bag);
  touch.tapNode(book);
  ASSERT_TRUE(pumpUntil([&] { return panel->getGenerals()[0].level() == 8; })) << server.output();
  const std::string out = server.output();
  const size_t eaten = out.find("<- 176 msg.general_eat_book_send");
  ASSERT_NE(eaten, std::string::npos) << out;
  EXPECT_NE(out.find("id: 2", eaten), std::string::npos) << out;
  bool levelUp = false;
  for (engine::Node* child : scene->getChildren())
    levelUp = levelUp || dynamic_cast<LevelUpLayer*>(child) != nullptr;
  EXPECT_TRUE(levelUp) << testsupport::dumpTree(scene);
  EXPECT_EQ(GeneralBagLayer::getGeneralBagLayer(), bag) << "the bag stays for more books";
}

}  // namespace
TEST_F(EndToEndTest, AShieldIsBoughtAndTheCardPopupOpensOnABuildingUnderConstruction) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-shield");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  base->showUI(0, true);
  frames.step();
  const size_t logged = log.lines().size();

  // The shield button opens the pop-up on touch-down; its offers come after
  // the open animation.
  engine::Node* shieldButton = testsupport::findByName(base->getUILayout(), "btn_add_shield");
  ASSERT_NE(shieldButton, nullptr);
  touch.tapNode(shieldButton);
  ShiledBaseLayer* shield = ShiledBaseLayer::getShiledBaseLayer();
  ASSERT_NE(shield, nullptr);
  frames.advance(0.4);
  ASSERT_TRUE(shield->isPurchasable());
  engine::Node* offer = shield->getPanel()->getChildByTag(101);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getName(), "shield_btn");
  touch.tapNode(offer);
  frames.step();
  auto* dialog = dynamic_cast<CTipsLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(dialog, nullptr);
  touch.tapNode(testsupport::findByName(dialog, "ok_btn"));
  ASSERT_TRUE(pumpUntil([&] { return !shield->isPurchasable(); })) << server.output();
  EXPECT_NE(server.output().find("<- 25 msg.buy_shiled_send"), std::string::npos) << server.output();
  EXPECT_EQ(base->getSheildCD(), 86400);
  touch.tapNode(testsupport::findByName(shield, "close_btn"));
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), nullptr);

  // The building under construction's menu leads to the cards.
  std::vector<CEntity*> site = CUnitMgr::getUnitMgr()->getEntityByNameID(10003);
  ASSERT_EQ(site.size(), 1u);
  auto* building = dynamic_cast<CBuildingUnit*>(site[0]);
  ASSERT_NE(building, nullptr);
  base->setUnitSelect(building);
  frames.step();
  pressMenuItem(15);
  frames.step();
  auto* cards = dynamic_cast<UseAccCardLayer*>(scene->getChildByName("UseAccCardLayer"));
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->getBuildingID(), building->getEntityID());
  EXPECT_EQ(cards->getList()->getItems().size(), static_cast<size_t>(IPublicData::m_accCards.size()));
  touch.tapNode(testsupport::findByName(cards, "clost_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("UseAccCardLayer"), nullptr);
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(testsupport::missingFileLines(std::vector<std::string>(lines.begin() + logged, lines.end())),
            std::vector<std::string>{});
}

}  // namespace startuptest

namespace startuptest {
namespace {

TEST_F(EndToEndTest, TheSettingsAndTheVipScreenStoreSwitchesPayThroughThePlatformAndMoveTheBase) {
  const char* const keys[] = {"_flag", "_BGMSoundVolume", "_effectSoundVolume", "_mapSceneID", "_openPush"};
  engine::UserDefault* store = engine::UserDefault::getInstance();
  for (const char* key : keys) store->deleteValueForKey(key);
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-vip");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  base->showUI(0, true);
  frames.step();
  auto hud = [&](const char* name) { return testsupport::findByName(CBaseLayer::getBaseLayer()->getUILayout(), name); };

  // Settings: music off, push off, all five keys stored.
  ASSERT_NE(hud("set_btn"), nullptr);
  touch.tapNode(hud("set_btn"));
  SetLayer* settings = SetLayer::getSetLayer();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->getCurType(), SetLayer::SET_TYPE_SOUND);
  // The agreement and privacy buttons carry their own captions.
  for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
           {"user_btn", "User agreement"}, {"secret_btn", "Privacy policy"}, {"exit_btn", "Exit"}}) {
    auto* button = dynamic_cast<engine::ui::Button*>(testsupport::findByName(settings, name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->getTitleText(), caption) << name;
  }
  touch.tapNode(testsupport::findByName(settings, "bgmoff_btn"));
  EXPECT_FALSE(SetLayer::getBGMVolume());
  touch.tapNode(testsupport::findByName(settings, "game_btn"));
  EXPECT_EQ(settings->getCurType(), SetLayer::SET_TYPE_GAME);
  touch.tapNode(testsupport::findByName(settings, "push_off_btn"));
  EXPECT_EQ(host.count("doPushEnable(0)"), 1u);
  touch.tapNode(testsupport::findByName(settings, "close_btn"));
  frames.step();
  EXPECT_EQ(SetLayer::getSetLayer(), nullptr);
  EXPECT_TRUE(store->getBoolForKey("_flag"));
  EXPECT_FALSE(store->getBoolForKey("_BGMSoundVolume", true));
  EXPECT_TRUE(store->getBoolForKey("_effectSoundVolume", false));
  EXPECT_FALSE(store->getBoolForKey("_openPush", true));
  EXPECT_EQ(store->getIntegerForKey("_mapSceneID", -1), IPublicData::m_nMapIndex);

  // The VIP screen opens on the privileges once the package list is in.
  touch.tapNode(hud("vip_btn"));
  auto* vip = dynamic_cast<VIPLayer*>(scene->getChildByName("VIPLayer"));
  ASSERT_NE(vip, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return vip->getFrame() != nullptr; })) << server.output();
  EXPECT_NE(server.output().find("<- 200 msg.get_buy_diamond_send"), std::string::npos);
  engine::Node* pages = vip->getFrame()->getChildByName("vip_info");
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(pages->isVisible());
  EXPECT_EQ(vip->getCurPage(), 1);
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(vip->getFrame()->getChildByName("change_btn"));
  engine::Node* list = vip->getFrame()->getChildByName("shop_item_list");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(pages->isVisible());

  // A package press pays through the platform; its report goes to the
  // server, whose push lifts the header to VIP 1.
  engine::Node* pack = testsupport::findByName(list, "shop_item");
  ASSERT_NE(pack, nullptr);
  touch.tapNode(pack);
  ASSERT_EQ(host.count("doSdkPay(10000,Month card,30,10,1-1-10000-e2e-vip)"), 1u)
      << ::testing::PrintToString(host.calls);
  nativePayOK(10000, "e2e-tx-1");
  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_nVipLv == 1; })) << server.output();
  EXPECT_NE(server.output().find("<- 202 msg.buy_diamond_send"), std::string::npos);
  EXPECT_NE(server.output().find("transaction_id: \"e2e-tx-1\""), std::string::npos) << server.output();
  auto* next = dynamic_cast<engine::Label*>(vip->getFrame()->getChildByName("next_vip_lv"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getString(), "to reach VIP 2");
  EXPECT_EQ(IPublicData::m_nDiamond, 560);
  touch.began(0, testsupport::TouchInjector::worldCenterOf(vip->getFrame()->getChildByName("vip_close_btn")));
  frames.step();
  touch.ended(0, engine::Vec2(1, 1));
  EXPECT_EQ(scene->getChildByName("VIPLayer"), nullptr);

  // Scene 2 moves the base: 244, the restart, and the new base's settings
  // screen shows music off.
  touch.tapNode(hud("set_btn"));
  settings = SetLayer::getSetLayer();
  ASSERT_NE(settings, nullptr);
  touch.tapNode(testsupport::findByName(settings, "game_btn"));
  touch.tapNode(testsupport::findByName(settings, "sence_btn"));
  frames.advance(0.25);
  engine::Node* second = nullptr;
  for (engine::Node* entry : testsupport::findByName(settings, "map_bg")->getChildren())
    if (entry->getTag() == 2) second = entry;
  ASSERT_NE(second, nullptr);
  const size_t bases = basesMade();
  touch.tapNode(second);
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("<- 244 msg.set_map_send") != std::string::npos; }))
      << server.output();
  EXPECT_NE(server.output().find("map_index: 2"), std::string::npos);
  EXPECT_EQ(store->getIntegerForKey("_mapSceneID"), 2);
  // The base as the restart leaves it: loaded anew, the login pop-ups closed.
  ASSERT_TRUE(pumpUntil([&] { return playerUnits() == 11 && newBaseSettled(bases); })) << server.output();
  EXPECT_EQ(SetLayer::getSetLayer(), nullptr);
  CBaseLayer::getBaseLayer()->showUI(0, true);
  frames.advance(0.5);
  // Whatever pop-ups the new login brings are closed, then the settings
  // button is pressed until the screen opens.
  ASSERT_TRUE(pumpUntil([&] {
    engine::Scene* now = engine::Director::getInstance()->getRunningScene();
    if (auto* notices = dynamic_cast<CLoginNoticesLayer*>(now->getChildByName(CLoginNoticesLayer::kName))) {
      touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
      return false;
    }
    if (now->getChildByName(AttackLayer::kName) != nullptr) {
      touch.tap(engine::Vec2(640, 360));
      return false;
    }
    if (engine::Node* talk = now->getChildByTag(1027)) talk->removeFromParent();
    // The first task's guide, which the new login starts again, is not part
    // of this walk either.
    for (engine::Node* child : now->getChildren())
      if (dynamic_cast<GuideLayer*>(child) != nullptr) {
        child->removeFromParent();
        return false;
      }
    if (!idle()) return false;
    if (SetLayer::getSetLayer() == nullptr && testsupport::isShown(hud("set_btn"))) {
      touch.tapNode(hud("set_btn"));
    }
    return SetLayer::getSetLayer() != nullptr;
  })) << [] {
    std::string names;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
      names += std::string(typeid(*child).name()) + "/" + std::to_string(child->getTag()) + "/" + std::to_string(child->getLocalZOrder()) + (child->isVisible() ? "v " : "h ");
    return names;
  }() << " shown " << testsupport::isShown(hud("set_btn")) << " wait "
      << (NetLoadingLayer::existingNetLoadingLayer() ? NetLoadingLayer::existingNetLoadingLayer()->waitCmd() : -1)
      << " setlayer lines " << log.count("SetLayer") << " pos "
      << testsupport::TouchInjector::worldCenterOf(hud("set_btn")).x << ","
      << testsupport::TouchInjector::worldCenterOf(hud("set_btn")).y;
  settings = SetLayer::getSetLayer();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(SetLayer::getBGMVolume());
  auto* on = dynamic_cast<engine::ui::Button*>(testsupport::findByName(settings, "bgmon_btn"));
  ASSERT_NE(on, nullptr);
  bool grey = false;
  for (engine::Node* child : on->getChildren())
    if (auto* picture = dynamic_cast<engine::Sprite*>(child))
      grey = grey || (picture->getGLProgram() != nullptr &&
                      picture->getGLProgram()->getVertexShaderName().find("gray") != std::string::npos);
  EXPECT_TRUE(grey);
  *SetLayer::m_gameSettings = GameSettings(false, 0, true, true, true);
}

// ---- the arena ----------------------------------------------------------------------------
// The veteran's arena, pressed the way the demo does: the battle-mode menu's
// arena entry behind its transition (80, then 81: three opponents and the
// first-ranked player), an opponent's pop-up, the ranking (86) with the
// player's own row, the records (85); then a challenge ("battle", 82) that
// leads to the deployment screen.
TEST_F(VeteranEndToEnd, TheArenaShowsItsOpponentsRankingAndRecordsAndAChallengeLeadsToDeployment) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-veteran-arena");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  // A press of a shown widget, once nothing awaits a reply.
  auto press = [&](engine::Node* node) {
    ASSERT_NE(node, nullptr) << testsupport::dumpTree(scene);
    ASSERT_TRUE(pumpUntil([] {
      return idle() && ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
    })) << server.output();
    touch.tapNode(node);
    frames.step();
  };
  press(testsupport::findByName(scene, "btn_attack"));
  engine::Node* menu = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    menu = scene->getChildByTag(LAYER_TAG_BATTLE_SELECT);
    return menu != nullptr;
  }));
  frames.advance(1.0);  // the entries fly in
  // The arena entry: the menu's node tagged 9 (on its background).
  std::function<engine::Node*(engine::Node*)> arenaEntry = [&](engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
      if (child->getTag() == 9) return child;
      if (engine::Node* hit = arenaEntry(child)) return hit;
    }
    return static_cast<engine::Node*>(nullptr);
  };
  press(arenaEntry(menu));
  JJCMainViewLayer* arena = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    arena = JJCMainViewLayer::getJJCMainViewLayer();
    return arena != nullptr && IPublicData::m_arena_random_info.arena_users_size() == 3 &&
           ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output();
  EXPECT_EQ(arena->getTag(), LAYER_TAG_JJC_MAIN);
  auto textOf = [](engine::Node* root, const std::string& name) {
    auto* text = dynamic_cast<engine::ui::Text*>(testsupport::findByName(root, name));
    return text != nullptr ? text->getString() : std::string("<none>");
  };
  auto slotName = [](engine::Node* slot) {
    auto* label = dynamic_cast<engine::Label*>(testsupport::findByName(slot, "name"));
    return label != nullptr ? label->getString() : std::string("<none>");
  };
  EXPECT_EQ(slotName(arena->getSlot(0)), "Raider") << testsupport::dumpTree(arena);
  EXPECT_EQ(slotName(arena->getSlot(1)), "Scout");
  EXPECT_EQ(slotName(arena->getSlot(2)), "Rival");
  EXPECT_EQ(textOf(arena, "no1_name"), "Champion");
  EXPECT_EQ(textOf(arena, "rank_lab"), "12");
  EXPECT_EQ(arena->getActionButton()->getName(), "change_btn");

  press(arena->getSlot(0));
  JJCEnemyMsgLayer* opponent = JJCEnemyMsgLayer::getJJCEnemyMsgLayer();
  ASSERT_NE(opponent, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(textOf(opponent, "name_lab"), "Raider");
  EXPECT_EQ(textOf(opponent, "legion_lab"), "Night Wolves");
  EXPECT_EQ(opponent->getTroopList()->getItems().size(), 1u);
  press(testsupport::findByName(opponent, "close_btn"));
  frames.step();
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);

  press(testsupport::findByName(arena, "rank_btn"));
  JJCRankLayer* ranking = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    ranking = JJCRankLayer::getJJCRankLayer();
    return ranking != nullptr;
  })) << server.output();
  ASSERT_EQ(ranking->getRankList()->getItems().size(), 4u) << testsupport::dumpTree(ranking);
  press(ranking->getRankList()->getItems()[2]);  // the player's own row
  EXPECT_EQ(ranking->getCurSelect(), ranking->getRankList()->getItems()[2]);
  EXPECT_EQ(JJCPanelItem::getJJCPanelItem(), nullptr) << "no menu on the own row";
  press(testsupport::findByName(ranking, "close_btn"));
  frames.step();
  EXPECT_EQ(JJCRankLayer::getJJCRankLayer(), nullptr);

  press(testsupport::findByName(arena, "record_btn"));
  JJCBattleRecordLayer* records = JJCBattleRecordLayer::getJJCBattleRecordLayer();
  ASSERT_NE(records, nullptr) << testsupport::dumpTree(scene);
  ASSERT_TRUE(pumpUntil([&] { return records->getRecordList()->getItems().size() == 1; }))
      << server.output();
  EXPECT_NE(testsupport::findByName(records->getRecordList()->getItems()[0], "btn_playback"),
            nullptr);
  press(testsupport::findByName(records, "close_btn"));
  frames.step();
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), nullptr);

  // The requests in the order the player made them.
  const std::string out = server.output();
  std::vector<size_t> at;
  for (const char* request : {"<- 80 msg.get_arena_info_send", "<- 81 msg.pick_arena_random_send",
                              "<- 86 msg.get_arena_rank_send", "<- 85 msg.get_arena_report_send"})
    at.push_back(out.rfind(request));
  for (size_t i = 0; i < at.size(); ++i) ASSERT_NE(at[i], std::string::npos) << i << out;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << out;

  // A challenge: the opponent's "battle" sends 82 and the deployment screen
  // follows in place of the arena.
  IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 100;
  press(arena->getSlot(2));
  opponent = JJCEnemyMsgLayer::getJJCEnemyMsgLayer();
  ASSERT_NE(opponent, nullptr);
  press(opponent->getBattleButton());
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("<- 82 msg.start_arena_attack_send") != std::string::npos;
  })) << server.output();
  EXPECT_NE(server.output().find("enemy_id: 9", server.output().find("<- 82 ")), std::string::npos);
  ASSERT_TRUE(pumpUntil([&] {
    return scene->getChildByName(CArenaPreLayer::kName) != nullptr &&
           ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output();
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  EXPECT_EQ(JJCEnemyMsgLayer::getJJCEnemyMsgLayer(), nullptr);
}

// The barracks (entity 104): its menu's production item opens the
// production panel, its produce button sends 22 for the first kind, the
// queue item counts down under the home base's one-second timer and, once
// the unit is done, the base asks for the production lists (17) again.
TEST_F(EndToEndTest, TheBarracksQueuesAUnitThatCountsDownAndAsksForTheListsWhenDone) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-produce");
  ASSERT_NE(base, nullptr);
  // The recruit in training at the login joins the troops first, and the
  // lists that say so have come back.
  ASSERT_TRUE(pumpUntil([&] {
    for (const msg::troop_info& t : IPublicData::m_produce_info.troops())
      if (t.id() == 20005) return true;
    return false;
  })) << server.output();
  auto* barracks = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(104));
  ASSERT_NE(barracks, nullptr);
  EXPECT_EQ(barracks->getNameID(), 10009);
  base->setUnitSelect(barracks);
  frames.step();
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  pressMenuItem(4);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  auto* panel = dynamic_cast<TroopsProduceLayer*>(scene->getChildByTag(LAYER_TAG_TROOPS_PRODUCE));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getEntityId(), 104);
  frames.advance(0.4);
  ASSERT_NE(panel->getCreateBtn(), nullptr) << testsupport::dumpTree(panel);
  EXPECT_EQ(panel->frontItem(), nullptr) << "an empty queue";
  const size_t asked17 = timesServed("<- 17 ");

  touch.tapNode(panel->getCreateBtn());
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 22 msg.produce_army_reply") == 1; }))
      << server.output();
  const std::string out = server.output();
  const size_t sent = out.find("<- 22 msg.produce_army_send");
  ASSERT_NE(sent, std::string::npos) << out;
  const std::string line = out.substr(sent, out.find('\n', sent) - sent);
  for (const char* field : {"id: 20001", "num: 1", "barrack_id: 104", "lv: 1"})
    EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
  CProduceItem* item = panel->frontItem();
  ASSERT_NE(item, nullptr) << testsupport::dumpTree(panel);
  EXPECT_EQ(item->getNum(), 1);
  EXPECT_EQ(item->getProduceTime(), 20);
  const int before = item->getTime();
  frames.advance(3.0);
  EXPECT_LT(item->getTime(), before) << "the base's timer counts the unit down";

  frames.advance(18.0);
  ASSERT_TRUE(pumpUntil([&] { return timesServed("<- 17 ") > asked17; })) << server.output();
  EXPECT_EQ(panel->frontItem(), nullptr) << "the unit left the queue";
}

// The veteran's legion: the fortress's legion item opens the search (71)
// for a player of no legion; an application (51) marks its row; the
// founding screen with a typed name founds legion 501 (72): search and
// founding close, the page opens (79) with its members in order; the
// settings and the rank authority table open over it.
class LegionEndToEnd : public EndToEndTest {
 protected:
  explicit LegionEndToEnd(const char* scenario = "veteran.txt")
      : EndToEndTest({"--scenario", std::string(GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/") + scenario}) {
    baseUnits = kVeteranBaseUnits;
    leave();
  }
  ~LegionEndToEnd() override { leave(); }
  // The legion of a test before this one in the process is not the player's.
  static void leave() {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_legion_member_info.Clear();
  }
  // From the base to the search's three rows through the fortress's menu.
  LegionSearchLayer* openTheSearch() {
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    EXPECT_NE(base, nullptr);
    if (base == nullptr) return nullptr;
    auto* fortress = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(113));
    EXPECT_NE(fortress, nullptr) << server.output();
    if (fortress == nullptr) return nullptr;
    EXPECT_EQ(fortress->getNameID(), 10013);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
    base->setUnitSelect(fortress);
    frames.step();
    pressMenuItem(CBuildingMenu::ITEM_LEGION);
    auto* search = dynamic_cast<LegionSearchLayer*>(
        LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSEARCH));
    EXPECT_NE(search, nullptr) << testsupport::dumpTree(scene);
    if (search == nullptr) return nullptr;
    EXPECT_TRUE(pumpUntil([&] { return search->getListView()->getItems().size() == 3; })) << server.output();
    frames.advance(0.3f);
    EXPECT_EQ(timesServed("<- 71 msg.search_legion_send"), 1u);
    return search;
  }
  // Taps the widget `name` under `root` and steps a frame.
  void tapWidget(engine::Node* root, const std::string& name) {
    engine::Node* widget = engine::ui::Helper::seekWidgetByName(root, name);
    ASSERT_NE(widget, nullptr) << name << "\n" << testsupport::dumpTree(root);
    touch.tapNode(widget);
    frames.step();
  }
  static engine::ui::Button* rowButton(LegionSearchLayer* search, size_t row) {
    return dynamic_cast<engine::ui::Button*>(
        search->getListView()->getItems().at(row)->getChildByName("apple_btn"));
  }
};

TEST_F(LegionEndToEnd, TheFortressLeadsToTheSearchAFoundingToThePageAndItsSettings) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-legion"), nullptr);
  LegionSearchLayer* search = openTheSearch();
  ASSERT_NE(search, nullptr);
  auto heldSearch = engine::hold(search);
  EXPECT_TRUE(rowButton(search, 0)->isVisible());
  EXPECT_FALSE(rowButton(search, 1)->isVisible()) << "conditions unmet";
  EXPECT_FALSE(rowButton(search, 2)->isVisible()) << "full";

  touch.tapNode(rowButton(search, 0));
  ASSERT_TRUE(pumpUntil([&] { return rowButton(search, 0)->getTitleText() == CMsgTxt::getMsgTxt(433); }))
      << server.output();
  const std::string out = server.output();
  const size_t applied = out.find("<- 51 msg.send_msg_send");
  ASSERT_NE(applied, std::string::npos) << out;
  EXPECT_NE(out.find("legion_id: 601", applied), std::string::npos);
  frames.advance(0.6f);

  tapWidget(search->getRoot(), "create_btn");
  auto* build = dynamic_cast<LegionBuildLayer*>(
      LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONBUILD));
  ASSERT_NE(build, nullptr) << testsupport::dumpTree(engine::Director::getInstance()->getRunningScene());
  auto heldBuild = engine::hold(build);
  frames.advance(0.3f);
  tapWidget(build->getRoot(), "input_area");
  testsupport::typeText("Hawks");
  EXPECT_EQ(build->getInput()->getString(), "Hawks");
  tapWidget(build->getRoot(), "create_btn");
  MyLegionLayer* page = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    page = dynamic_cast<MyLegionLayer*>(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION));
    return page != nullptr && !page->getMemberList()->getItems().empty();
  })) << server.output();
  const std::string founded = server.output();
  const size_t sent = founded.find("<- 72 msg.create_legion_send");
  ASSERT_NE(sent, std::string::npos) << founded;
  EXPECT_NE(founded.find("title: \"Hawks\"", sent), std::string::npos);
  EXPECT_NE(founded.find("<- 79 msg.get_legion_info_send", sent), std::string::npos);
  EXPECT_EQ(search->getParent(), nullptr);
  EXPECT_EQ(build->getParent(), nullptr);
  EXPECT_EQ(IPublicData::m_nLegion, 501);
  EXPECT_EQ(IPublicData::m_legion_info.rank(), 3);
  std::vector<int> order;
  for (engine::ui::Widget* row : page->getMemberList()->getItems())
    order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(row->getUserData())));
  EXPECT_EQ(order, (std::vector<int>{10001, 21, 22, 23}));
  EXPECT_TRUE(page->isMember());
  EXPECT_EQ(page->getQuitMode(), MyLegionLayer::QUIT_LEAVE);

  frames.advance(0.6f);
  tapWidget(page->getRoot(), "lgmanager_btn");
  LegionBaseLayer* settings = LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONMANAGER);
  ASSERT_NE(settings, nullptr) << testsupport::dumpTree(page);
  frames.advance(0.3f);
  tapWidget(settings->getRoot(), "authority_btn");
  auto* table = dynamic_cast<LegionAnthorityLayer*>(
      LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONAUTHORITY));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getListView()->getItems().size(), 11u);
  EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION), page);
}

// The same veteran whose application is admitted at once: the search
// closes and the page of the joined legion opens.
class LegionJoinEndToEnd : public LegionEndToEnd {
 protected:
  LegionJoinEndToEnd() : LegionEndToEnd("legion_join.txt") {}
};

TEST_F(LegionJoinEndToEnd, AnAdmittedApplicationClosesTheSearchAndOpensThePage) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-legion-join"), nullptr);
  LegionSearchLayer* search = openTheSearch();
  ASSERT_NE(search, nullptr);
  auto held = engine::hold(search);
  touch.tapNode(rowButton(search, 0));
  MyLegionLayer* page = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    page = dynamic_cast<MyLegionLayer*>(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION));
    return page != nullptr && !page->getMemberList()->getItems().empty();
  })) << server.output();
  EXPECT_EQ(search->getParent(), nullptr);
  EXPECT_EQ(IPublicData::m_nLegion, 501);
  const std::string out = server.output();
  const size_t pushed = out.find("-> 52 msg.push_msg_send { msg { id: 77");
  ASSERT_NE(pushed, std::string::npos) << out;
  EXPECT_NE(out.find("<- 79 msg.get_legion_info_send", pushed), std::string::npos);
  EXPECT_EQ(page->getMemberList()->getItems().size(), 4u);
}

// A player of VIP level 0 under a VIP buff, with a headquarters at level 3,
// on the devserver's VIP reminder scenario.
class VipRecallEndToEnd : public EndToEndTest {
 protected:
  VipRecallEndToEnd()
      : EndToEndTest({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/viprecall.txt"}) {}
};

// The headquarters' upgrade stops at the VIP reminder: cancel sends nothing
// and closes both; the second time OK sends the upgrade, which the server
// answers and the headquarters counts down.
TEST_F(VipRecallEndToEnd, TheHeadquartersUpgradeWaitsOnTheReminderUntilOk) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-recall");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(IPublicData::m_nVipLv, 0);
  EXPECT_EQ(IPublicData::m_nVip_lv_buff, 2);
  auto* hq = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(101));
  ASSERT_NE(hq, nullptr);
  EXPECT_EQ(hq->getLv(), 3);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  auto openReminder = [&]() -> VipRecallLayer* {
    base->setUnitSelect(hq);
    frames.step();
    pressMenuItem(1);
    auto* panel = dynamic_cast<BaseInfoLayer*>(scene->getChildByName("CommandCenterLayer"));
    EXPECT_NE(panel, nullptr);
    if (panel == nullptr) return nullptr;
    frames.advance(0.4);
    engine::Node* up = panel->getBg()->getChildByName("lvup_btn");
    EXPECT_NE(up, nullptr) << testsupport::dumpTree(panel);
    if (up == nullptr) return nullptr;
    touch.tapNode(up);
    frames.step();
    EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), panel) << "the panel waits under it";
    return dynamic_cast<VipRecallLayer*>(scene->getChildByName("VipRecallLayer"));
  };

  VipRecallLayer* reminder = openReminder();
  ASSERT_NE(reminder, nullptr) << testsupport::dumpTree(scene);
  touch.tapNode(reminder->getChildByName("btn_cancel"));
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
  frames.advance(0.5);
  EXPECT_EQ(server.output().find("<- 31 "), std::string::npos) << server.output();

  reminder = openReminder();
  ASSERT_NE(reminder, nullptr) << testsupport::dumpTree(scene);
  touch.tapNode(reminder->getChildByName("btn_ok"));
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("VipRecallLayer"), nullptr);
  EXPECT_EQ(scene->getChildByName("CommandCenterLayer"), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return hq->getBuildTime() > 0; })) << server.output();
  const std::string out = server.output();
  const size_t sent = out.find("<- 31 msg.build_up_send");
  ASSERT_NE(sent, std::string::npos) << out;
  EXPECT_NE(out.find("id: 101", sent), std::string::npos) << out;
  EXPECT_EQ(out.find("<- 31 ", sent + 1), std::string::npos) << "one upgrade only";
  EXPECT_NE(out.find("-> 31 msg.build_up_reply"), std::string::npos) << out;
}


// The legion battle: the veteran leads legion 501 in the attack phase of a
// legion battle, on the devserver's legion scenario.
class LegionBattleEndToEnd : public VeteranEndToEnd {
 protected:
  LegionBattleEndToEnd()
      : VeteranEndToEnd({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/legion.txt"}) {}
};

TEST_F(LegionBattleEndToEnd, TheEntryCampEnemyBaseAndAttackReachTheLegionBattleFight) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion");
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(IPublicData::m_nLegion, 501) << server.output();
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();

  // "btn_attack", then the menu's legion battle (#1017/#10): 140.
  base->showUI(0, true);
  frames.step();
  engine::Node* attack = testsupport::findByName(base->getUILayout(), "btn_attack");
  ASSERT_NE(attack, nullptr);
  touch.tapNode(attack);
  engine::Node* entry = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    engine::Node* menu = scene->getChildByTag(1017);
    entry = nullptr;
    if (menu != nullptr && !menu->getChildren().empty()) {
      entry = testsupport::findByTagPath(menu->getChildren().at(0), {10});
    }
    return entry != nullptr;
  })) << testsupport::dumpTree(scene);
  frames.advance(1.0);
  touch.tapNode(entry);
  frames.step();
  auto* first = dynamic_cast<LBFirstLayer*>(
      LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_FIRST));
  ASSERT_NE(first, nullptr) << testsupport::dumpTree(scene);
  ASSERT_TRUE(pumpUntil([&] { return first->getState() == 3; })) << server.output();
  EXPECT_NE(server.output().find("<- 140 msg.get_rb_info_send"), std::string::npos);
  EXPECT_NE(server.output().find("legion_id: 501"), std::string::npos);
  ASSERT_NE(first->getWordsLabel(), nullptr);
  EXPECT_EQ(first->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(677));
  EXPECT_TRUE(first->getStatusBoard()->isVisible());
  EXPECT_FALSE(first->getGoButton()->isVisible());
  EXPECT_GE(first->getCountDown(), 3590);
  EXPECT_NE(first->getTimeLabel()->getString().find("00:"), std::string::npos)
      << first->getTimeLabel()->getString();
  ASSERT_EQ(IPublicData::m_rb_info_data.rb_people_size(), 3);
  EXPECT_EQ(IPublicData::m_rb_info_data.rb_people(0), 10);

  // "visit_btn": the transition, then the camp with the own six bases on two
  // pages, the player's marked (141).
  touch.tapNode(testsupport::findByName(first->getPanel(), "visit_btn"));
  LBCampLayer* camp = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    camp = LBCampLayer::getLBCampLayer();
    return camp != nullptr && camp->getPageView()->getPageCount() == 2;
  })) << server.output();
  EXPECT_NE(server.output().find("<- 141 msg.get_rb_base_list_send"), std::string::npos);
  EXPECT_EQ(camp->getShowLegion(), 501);
  EXPECT_TRUE(IPublicData::m_CanBattle);
  EXPECT_EQ(IPublicData::m_haveAttack_Num, 0);
  EXPECT_NE(testsupport::findByName(camp, "own_base_anim"), nullptr);
  EXPECT_EQ(camp->getChangeButton()->getName(), "change_btn_true");

  // "change_btn_true": the enemy's three (141 for legion 602).
  ASSERT_TRUE(pumpUntil([&] { return scene->getChildByTag(LAYER_TAG_TRANSITION) == nullptr; }));
  const size_t lists = timesServed("<- 141 msg.get_rb_base_list_send");
  touch.tapNode(camp->getChangeButton());
  ASSERT_TRUE(pumpUntil([&] { return camp->getShowLegion() == 602; })) << server.output();
  EXPECT_EQ(timesServed("<- 141 msg.get_rb_base_list_send"), lists + 1);
  EXPECT_EQ(camp->getPageView()->getPageCount(), 1);
  EXPECT_EQ(camp->getChangeButton()->getName(), "change_btn_false");
  EXPECT_TRUE(IPublicData::m_CanBattle) << "the enemy camp leaves the own flags";

  // An enemy base: 142, its attacks, best attack and reward.
  engine::Node* enemyBase = testsupport::findByName(camp->getPageView(), "item_btn_false");
  ASSERT_NE(enemyBase, nullptr) << testsupport::dumpTree(camp);
  touch.tapNode(enemyBase);
  frames.step();
  auto* info = dynamic_cast<LBUserInfoLayer*>(
      LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_BATTLEINFO));
  ASSERT_NE(info, nullptr) << testsupport::dumpTree(scene);
  ASSERT_TRUE(pumpUntil([&] {
    return testsupport::findByName(info->getPanel(), "attack_btn") != nullptr;
  })) << server.output();
  EXPECT_NE(server.output().find("<- 142 msg.get_rb_base_info_send"), std::string::npos);
  EXPECT_NE(server.output().find("target_uid: 3001"), std::string::npos);
  EXPECT_EQ(info->getBaseInfo().attack_list_size(), 2);
  size_t rows = 0;
  for (engine::Node* child : info->getPanel()->getChildren()) rows += child->getName() == "attack_row";
  EXPECT_EQ(rows, 2u);
  EXPECT_NE(testsupport::findByName(info->getPanel(), "playback_btn"), nullptr);
  ASSERT_NE(info->getRewardPanel(), nullptr);

  // "attack_btn": 147, the fight stands and the home base is gone.
  IPublicData::m_nCurTroops = 50;
  IPublicData::m_nMaxTroops = 100;
  frames.advance(0.6);
  touch.tapNode(testsupport::findByName(info->getPanel(), "attack_btn"));
  ASSERT_TRUE(pumpUntil([&] { return scene->getChildByTag(RBBattleLayer::kTag) != nullptr; }))
      << server.output() << testsupport::dumpTree(scene);
  EXPECT_NE(server.output().find("<- 147 msg.rb_pick_enemy_send"), std::string::npos);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(IPublicData::m_nBattleType, 6);
  EXPECT_EQ(IPublicData::m_battle_info.resource().gold(), 2500) << "the server's reward kept";
  EXPECT_EQ(camp->getPickEnemy().battle_info().resource().gold(), 3000) << "the shown reward";

  // The fight to its settlement: its start and end (148, 149) for this
  // battle and the enemy base, then back to the home base.
  auto* fight = dynamic_cast<RBBattleLayer*>(scene->getChildByTag(RBBattleLayer::kTag));
  ASSERT_NE(fight, nullptr);
  fightBackToTheBase(fight, "<- 149 msg.rb_end_attack_enemy_send");
  if (HasFatalFailure()) return;
  const std::string out = server.output();
  const size_t started = out.find("<- 148 msg.rb_start_attack_enemy_send");
  ASSERT_NE(started, std::string::npos) << out;
  const size_t ended = out.find("<- 149 msg.rb_end_attack_enemy_send", started);
  ASSERT_NE(ended, std::string::npos) << out;
  const std::string start = out.substr(started, ended - started);
  EXPECT_NE(start.find("battle_id: 9"), std::string::npos) << start;
  EXPECT_NE(start.find("legion_id: 501"), std::string::npos) << start;
  EXPECT_NE(start.find("target_uid: 3001"), std::string::npos) << start;
  EXPECT_NE(out.find("battle_id: 9", ended), std::string::npos) << out.substr(ended);
  EXPECT_EQ(scene->getChildByTag(RBBattleLayer::kTag), nullptr);
}

// The veteran's world boss and boss building: the building's panel (90, the
// guarding boss selected, a level-up 92), then from the battle menu the
// world-boss screen (160 after its opening), its ranking (164, ten rows),
// rules with the damage rewards, the extra bosses (166) and the fight's
// start (161), each at the devserver.
TEST_F(VeteranEndToEnd, TheBossBuildingThenTheWorldBossRankingRulesExtraBossAndStart) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-worldboss");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  auto served = [&](const std::string& what) { return server.output().find(what) != std::string::npos; };

  // The boss building's panel: 90, the guarding boss, its level-up.
  auto* hall = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(115));
  ASSERT_NE(hall, nullptr) << server.output();
  EXPECT_EQ(hall->getNameID(), 10017);
  base->setUnitSelect(hall);
  frames.step();
  pressMenuItem(10);
  BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer();
  ASSERT_NE(panel, nullptr) << testsupport::dumpTree(scene);
  frames.advance(0.4);
  ASSERT_TRUE(pumpUntil([&] { return panel->getBossInfo().boss_list_size() == 3; })) << server.output();
  EXPECT_TRUE(served("<- 90 msg.get_boss_info_send"));
  EXPECT_EQ(panel->getBossID(), 100101) << "the guarding boss";
  EXPECT_EQ(panel->getListView()->getItems().size(), 3u);
  ASSERT_NE(panel->getLvUpBtn(), nullptr);
  ASSERT_TRUE(panel->getLvUpBtn()->isVisible()) << testsupport::dumpTree(panel);
  touch.tapNode(panel->getLvUpBtn());
  ASSERT_TRUE(pumpUntil([&] { return panel->getBossInfo().boss_list(1).lv() == 4; })) << server.output();
  EXPECT_TRUE(served("<- 92 msg.upgrade_boss_send"));
  panel->removeFromParent();
  frames.step();
  if (CBuildingMenu* menu = CBuildingMenu::getMenu()) menu->removeFromParent();
  frames.step();

  // The world-boss screen from the battle menu.
  engine::Node* attack = testsupport::findByName(base, "btn_attack");
  ASSERT_NE(attack, nullptr);
  touch.tapNode(attack);
  frames.advance(1.5);
  std::function<engine::Node*(engine::Node*)> boss = [&](engine::Node* n) -> engine::Node* {
    if (n == nullptr) return nullptr;
    for (engine::Node* c : n->getChildren()) {
      if (c->getTag() == 11) return c;
      if (engine::Node* found = boss(c)) return found;
    }
    return nullptr;
  };
  engine::Node* entry = boss(scene->getChildByTag(1017));
  ASSERT_NE(entry, nullptr) << testsupport::dumpTree(scene->getChildByTag(1017));
  touch.tapNode(entry);
  frames.step();
  auto* world = dynamic_cast<WorldBossLayer*>(scene->getChildByName("WorldBossLayer"));
  ASSERT_NE(world, nullptr) << testsupport::dumpTree(scene);
  frames.advance(0.3);
  ASSERT_TRUE(pumpUntil([&] { return world->getBossList().size() == 1; })) << server.output();
  EXPECT_TRUE(served("<- 160 msg.get_bb_info_send"));
  std::string best;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(1174), {1200}, best);
  EXPECT_EQ(world->getHpLabel()->getString(), best);

  frames.advance(0.1);
  // A finished barracks queue may have asked for its lists (17) meanwhile.
  ASSERT_TRUE(pumpUntil([] { return idle(); })) << server.output();
  touch.tapNode(world->getButton("rank_btn"));
  frames.step();
  auto* rank = dynamic_cast<WBDRankLayer*>(scene->getChildByName("WBDRankLayer"));
  ASSERT_NE(rank, nullptr) << testsupport::dumpTree(scene) << server.output();
  frames.advance(0.3);
  ASSERT_TRUE(pumpUntil([&] { return rank->getRankList()->getItems().size() == 10; })) << server.output();
  EXPECT_TRUE(served("<- 164 msg.get_bb_rank_send"));
  frames.advance(0.1);  // the request's wait overlay goes
  touch.tapNode(testsupport::findByName(rank, "close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("WBDRankLayer"), nullptr);

  touch.tapNode(world->getButton("rule_btn"));
  frames.step();
  JJCRuleLayer* rules = JJCRuleLayer::getJJCRuleLayer();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->getRuleList()->getItems().size(), 13u + 3u) << "texts and the damage rows";
  touch.tapNode(engine::ui::Helper::seekWidgetByName(rules->getPanel(), "close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), nullptr);
  EXPECT_EQ(world->getParent(), scene) << "the screen below got no touch";

  touch.tapNode(world->getButton("select_btn_right"));
  ASSERT_TRUE(pumpUntil([&] { return world->getBossList().size() == 2; })) << server.output();
  EXPECT_EQ(world->getCurIndex(), 1);
  std::string hp;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(1179), {800}, hp);
  EXPECT_EQ(world->getHpLabel()->getString(), hp);

  IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 100;
  frames.advance(0.1);
  touch.tapNode(world->getButton("battle_btn"));
  ASSERT_TRUE(pumpUntil([&] { return served("<- 161 msg.start_bb_attack_send"); })) << server.output();
  ASSERT_TRUE(pumpUntil([] { return ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE) != nullptr; }))
      << server.output();
  EXPECT_EQ(world->getBossList()[1].num_cur(), 1);
}

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

// The veteran's elite map and general search: "btn_elite" opens the map of
// eleven bases, a base's price dialog asks for it (281), the transition
// hands over to the elite battle, which is fought to its settlement (282,
// 283) and back to the base; then the general search building's menu item
// opens the search (170), a slot searches (171) and a found base is
// attacked (172) and fought to its settlement (173, 174).
TEST_F(VeteranEndToEnd, TheEliteMapAndTheGeneralSearchEachFightAPickedBaseToItsSettlement) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-elite");
  ASSERT_NE(base, nullptr);
  const size_t logged = log.lines().size();
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  // Troops enough: no low-troop warning before the price.
  IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 100;
  base->showUI(0, true);
  frames.step();
  engine::Node* eliteButton = testsupport::findByName(base->getUILayout(), "btn_elite");
  ASSERT_NE(eliteButton, nullptr);
  touch.tapNode(eliteButton);
  EliteSelectLayer* map = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (map = EliteSelectLayer::getEliteSelectLayer()) != nullptr; }))
      << server.output();
  EXPECT_EQ(timesServed("<- 280 msg.get_elite_base_list_send"), 1u);
  EXPECT_EQ(map->getBaseCount(), 11);
  EXPECT_EQ(map->getPageCount(), 2);
  EXPECT_TRUE(map->getRightArrow()->isVisible());
  engine::Node* rival = map->baseButton(41);
  ASSERT_NE(rival, nullptr) << testsupport::dumpTree(map);
  EXPECT_EQ(rival->getName(), "item_btn_41");
  touch.tapNode(rival);
  frames.step();
  auto* price = dynamic_cast<CTipsLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(price, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(price->getCost(), 10);
  frames.advance(0.3);
  touch.tapNode(testsupport::findByName(price, "ok_btn"));
  EliteBattleLayer* fight = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    fight = dynamic_cast<EliteBattleLayer*>(scene->getChildByTag(EliteBattleLayer::kTag));
    return fight != nullptr;
  })) << server.output();
  std::string out = server.output();
  const size_t pick = out.find("<- 281 msg.elite_pick_enemy_send");
  ASSERT_NE(pick, std::string::npos) << out;
  EXPECT_NE(out.find("elite_id: 41", pick), std::string::npos) << out;
  EXPECT_EQ(fight->getEliteId(), 41);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_ELITE);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr);
  fightBackToTheBase(fight, "<- 283 msg.elite_end_attack_enemy_send");
  if (HasFatalFailure()) return;
  EXPECT_NE(server.output().find("<- 282 msg.elite_start_attack_enemy_send"), std::string::npos);
  EXPECT_EQ(scene->getChildByTag(EliteBattleLayer::kTag), nullptr);
  // The player's tasks are past the first panel (the task strip shows), so
  // the battle's return brings the elite map back over the base: its close
  // button leads to the base.
  EliteSelectLayer* again = EliteSelectLayer::getEliteSelectLayer();
  ASSERT_NE(again, nullptr) << testsupport::dumpTree(scene);
  frames.advance(0.5);
  touch.tapNode(testsupport::findByName(again, "close_btn"));
  ASSERT_TRUE(pumpUntil([] { return EliteSelectLayer::getEliteSelectLayer() == nullptr; }))
      << testsupport::dumpTree(scene);
  base = CBaseLayer::getBaseLayer();

  // The general search building's menu, its search item, a slot.
  std::vector<CEntity*> centres = CUnitMgr::getUnitMgr()->getEntityByNameID(10019);
  ASSERT_EQ(centres.size(), 1u);
  auto* centre = dynamic_cast<CBuildingUnit*>(centres[0]);
  ASSERT_NE(centre, nullptr);
  base->setUnitSelect(centre);
  frames.step();
  ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
  engine::Node* item = CBuildingMenu::getMenu()->getChildByTag(16);
  ASSERT_NE(item, nullptr) << testsupport::dumpTree(CBuildingMenu::getMenu());
  touch.tapNode(item);
  frames.step();
  GeneralSearchLayer* search = GeneralSearchLayer::getGeneralSearchLayer();
  ASSERT_NE(search, nullptr) << testsupport::dumpTree(scene) << server.output();
  ASSERT_TRUE(pumpUntil([&] { return search->getSlots().size() == 3; })) << server.output();
  EXPECT_EQ(timesServed("<- 170 msg.get_general_search_info_send"), 1u);
  EXPECT_EQ(search->getResultList()->getItems().size(), 2u);
  frames.advance(0.3);
  touch.tapNode(search->slotButton(0));
  ASSERT_TRUE(pumpUntil([&] { return search->getSlots().Get(0).num() == 0; })) << server.output();
  out = server.output();
  const size_t searched = out.find("<- 171 msg.search_general_send");
  ASSERT_NE(searched, std::string::npos) << out;
  EXPECT_EQ(search->slotButton(0)->getNormalTextureName(), "tyan_hs_btn.png");
  EXPECT_EQ(search->slotButton(1)->getNormalTextureName(), "tyan_ls_btn.png");

  // The found base guarded by a general: its attack (172), the base's
  // departure for the battle (type 10) and the battle's start and end with
  // the result id (173, 174).
  ASSERT_FALSE(search->getResultList()->getItems().empty());
  engine::Node* attack = testsupport::findByName(search->getResultList()->getItems()[0], "layout_btn");
  ASSERT_NE(attack, nullptr) << testsupport::dumpTree(search->getResultList());
  touch.tapNode(attack);
  CBattleLayer* raid = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    raid = dynamic_cast<CBattleLayer*>(scene->getChildByTag(CBattleLayer::kTag));
    return raid != nullptr;
  })) << server.output();
  out = server.output();
  const size_t picked = out.find("<- 172 msg.gb_pick_enemy_send");
  ASSERT_NE(picked, std::string::npos) << out;
  EXPECT_NE(out.find("result_id: 601", picked), std::string::npos) << out;
  EXPECT_EQ(GeneralSearchLayer::m_nLastAttackResultID, 601);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_GENERAL_SEARCH);
  EXPECT_EQ(IPublicData::m_nMission, 170);
  EXPECT_EQ(GeneralSearchLayer::getGeneralSearchLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  fightBackToTheBase(raid, "<- 174 msg.gb_end_attack_enemy_send");
  if (HasFatalFailure()) return;
  out = server.output();
  const size_t started = out.find("<- 173 msg.gb_start_attack_enemy_send");
  ASSERT_NE(started, std::string::npos) << out;
  EXPECT_NE(out.find("result_id: 601", started), std::string::npos) << out;
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(testsupport::missingFileLines(std::vector<std::string>(lines.begin() + logged, lines.end())),
            std::vector<std::string>{});
}

class VeteranShopEndToEnd : public VeteranEndToEnd {};

// The veteran buys a shield (25), then takes a wall piece from the building
// shop: the planned piece stands on the map with its confirm button (the
// shop has sent nothing), which builds it (30).
TEST_F(VeteranShopEndToEnd, AShieldIsBoughtAndAWallPieceFromTheShopIsPlannedThenConfirmed) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-veteran-shop");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  base->showUI(0, true);
  frames.step();
  const size_t logged = log.lines().size();

  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_add_shield"));
  ShiledBaseLayer* shield = ShiledBaseLayer::getShiledBaseLayer();
  ASSERT_NE(shield, nullptr);
  frames.advance(0.4);
  ASSERT_TRUE(shield->isPurchasable());
  engine::Node* offer = shield->getPanel()->getChildByTag(101);
  ASSERT_NE(offer, nullptr);
  touch.tapNode(offer);
  frames.step();
  auto* dialog = dynamic_cast<CTipsLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(dialog, nullptr);
  touch.tapNode(testsupport::findByName(dialog, "ok_btn"));
  ASSERT_TRUE(pumpUntil([&] { return !shield->isPurchasable(); })) << server.output();
  const size_t bought = server.output().find("<- 25 msg.buy_shiled_send");
  ASSERT_NE(bought, std::string::npos) << server.output();
  EXPECT_NE(server.output().find("type: 0", bought), std::string::npos);
  for (unsigned price : ShiledBaseLayer::item_cost) {
    auto* button = dynamic_cast<engine::ui::Button*>(shield->getPanel()->getChildByTag(static_cast<int>(price) + 1));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "the offers grey";
  }
  touch.tapNode(testsupport::findByName(shield, "close_btn"));
  frames.step();
  EXPECT_EQ(ShiledBaseLayer::getShiledBaseLayer(), nullptr);

  // The shop: three tabs filled, the defence tab on touch-down, the wall card.
  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_shop"));
  frames.step();
  auto* shop = dynamic_cast<ShopUILayer*>(scene->getChildByTag(LAYER_TAG_SHOP));
  ASSERT_NE(shop, nullptr) << testsupport::dumpTree(scene);
  for (int type = 1; type <= 3; ++type) EXPECT_FALSE(shop->getList(type)->getItems().empty()) << type;
  frames.advance(0.2);
  touch.began(0, testsupport::TouchInjector::worldCenterOf(shop->getTab(3)));
  frames.step();
  touch.ended(0, testsupport::TouchInjector::worldCenterOf(shop->getTab(3)));
  EXPECT_EQ(shop->getCurType(), 3);
  engine::Node* wall = shop->getUINode(44, 30000);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(wall->getUserData())), 0) << "buildable";
  const size_t walls = unitsOfKind(30000);
  touch.tapNode(wall);
  frames.step();
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_SHOP), nullptr) << "the shop closes";
  ASSERT_EQ(unitsOfKind(30000), walls + 1);
  CBuildingUnit* planned = nullptr;
  for (CEntity* e : CUnitMgr::getUnitMgr()->getEntityByNameID(30000))
    if (auto* b = dynamic_cast<CBuildingUnit*>(e); b != nullptr && b->isPlanBuild()) planned = b;
  ASSERT_NE(planned, nullptr);
  engine::Node* ok = CTileMap::getTileMap()->findUIByName("build_ok");
  ASSERT_NE(ok, nullptr) << testsupport::dumpTree(CTileMap::getTileMap());
  EXPECT_EQ(server.output().find("<- 30 msg.build_create_send"), std::string::npos) << "nothing sent yet";

  EXPECT_TRUE(planned->canBerth()) << "placed on a free spot";

  // The confirm button builds it: 30 with the kind, its reply gives the id.
  frames.advance(0.5);
  touch.tapNode(ok);
  ASSERT_TRUE(pumpUntil([&] { return server.output().find("-> 30 msg.build_create_reply") != std::string::npos; }))
      << server.output();
  const std::string out = server.output();
  const size_t built = out.find("<- 30 msg.build_create_send");
  ASSERT_NE(built, std::string::npos);
  EXPECT_NE(out.find("type: 30000", built), std::string::npos) << out;
  EXPECT_FALSE(planned->isPlanBuild());
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(testsupport::missingFileLines(std::vector<std::string>(lines.begin() + logged, lines.end())),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

// The veteran's day: the daily draw after the login notices, a daily task
// claimed on the task screen, an activity claimed on the activities screen.
class VeteranProgressionEndToEnd : public EndToEndTest {
 protected:
  VeteranProgressionEndToEnd()
      : EndToEndTest({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/veteran.txt"}) {}
  engine::Scene* scene() const { return engine::Director::getInstance()->getRunningScene(); }
  size_t served(const std::string& what) const { return timesServed(what); }
};

TEST_F(VeteranProgressionEndToEnd, TheDrawTheDailyTaskAndAnActivityAreClaimedFromTheirScreens) {
  CGameApp app;
  enterTheGame(app, "e2e-veteran-day");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(pumpUntil([&] {
    return CBaseLayer::getBaseLayer() != nullptr && CBaseLayer::getBaseLayer()->areMapTouchesOn() &&
           scene()->getChildByName(CLoginNoticesLayer::kName) != nullptr;
  })) << server.output();
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (engine::Node* talk = scene()->getChildByTag(1027)) talk->removeFromParent();
  if (engine::Node* notice = scene()->getChildByTag(1011)) notice->removeFromParent();
  ASSERT_TRUE(pumpUntil([&] { return IPublicData::m_task_info_everyday.task_list_size() == 2; }));
  auto* notices = dynamic_cast<CLoginNoticesLayer*>(scene()->getChildByName(CLoginNoticesLayer::kName));
  touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
  frames.step();

  // The draw follows the notices; the attack notice waits for it.
  auto* draw = dynamic_cast<CDailyLotteryLayer*>(scene()->getChildByName(CDailyLotteryLayer::kName));
  ASSERT_NE(draw, nullptr) << testsupport::dumpTree(scene());
  EXPECT_EQ(scene()->getChildByName(AttackLayer::kName), nullptr);
  const int diamonds = IPublicData::m_nDiamond;
  const int gold = IPublicData::m_nGold;
  touch.tapNode(draw->getPanel()->getChildByName("btn_2"));
  ASSERT_TRUE(pumpUntil([&] { return scene()->getChildByName(TaskRewardLayer::kName) != nullptr; }))
      << server.output();
  EXPECT_EQ(served("<- 264 "), 1u);
  EXPECT_EQ(IPublicData::m_nDiamond, diamonds + 50);
  EXPECT_EQ(IPublicData::m_nGold, gold + 1000);
  auto* prize = dynamic_cast<TaskRewardLayer*>(scene()->getChildByName(TaskRewardLayer::kName));
  EXPECT_EQ(prize->getLines().size(), 2u);
  auto* box = dynamic_cast<CNodeButton*>(draw->getPanel()->getChildByName("btn_2"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getRotation3D().y, 180.f);
  // The HUD shows the new balance.
  bool shown = false;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    const std::string balance = ShareFunction::formatInt("%d ", diamonds + 50);
    if (auto* label = dynamic_cast<engine::Label*>(n)) shown = shown || label->getString() == balance;
    if (auto* text = dynamic_cast<engine::ui::Text*>(n)) shown = shown || text->getString() == balance;
    for (engine::Node* child : n->getChildren()) walk(child);
  };
  walk(base->getUILayout());
  EXPECT_TRUE(shown) << testsupport::dumpTree(base->getUILayout());
  touch.tap(engine::Vec2(640, 360));  // the pop-up closes on a touch
  frames.step();
  EXPECT_EQ(scene()->getChildByName(TaskRewardLayer::kName), nullptr);
  touch.tapNode(draw->getPanel()->getChildByName("clost_btn"));
  frames.step();
  EXPECT_EQ(scene()->getChildByName(CDailyLotteryLayer::kName), nullptr);
  ASSERT_NE(scene()->getChildByName(AttackLayer::kName), nullptr);
  touch.tap(engine::Vec2(640, 360));
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));

  // The task screen, its daily tab, the finished task's claim.
  base->showUI(0, true);
  frames.step();
  engine::Node* skip = testsupport::findByName(base->getUILayout(), "task_skip_btn");
  ASSERT_NE(skip, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return testsupport::isShown(skip); }));
  touch.tapNode(skip);
  frames.step();
  auto* tasks = dynamic_cast<CTaskLayer*>(scene()->getChildByTag(LAYER_TAG_TASK));
  ASSERT_NE(tasks, nullptr) << testsupport::dumpTree(scene());
  touch.tapNode(testsupport::findByName(tasks->getPanel(), "task_reward_btn"));
  frames.step();
  ASSERT_NE(tasks->getList(2), nullptr);
  engine::Node* claim = tasks->getUINode(2, 2002);
  ASSERT_NE(claim, nullptr) << testsupport::dumpTree(tasks->getList(2));
  EXPECT_EQ(claim->getName(), "task_info_operation_btn");
  touch.tapNode(claim);
  ASSERT_TRUE(pumpUntil([&] { return scene()->getChildByName(TaskRewardLayer::kName) != nullptr; }))
      << server.output();
  const std::string out = server.output();
  const size_t claimed = out.find("<- 62 msg.get_task_reward_send");
  ASSERT_NE(claimed, std::string::npos) << out;
  EXPECT_NE(out.find("id: 2002 type: 2", claimed), std::string::npos) << out;
  EXPECT_EQ(IPublicData::m_nDiamond, 2060);
  // The daily list is asked for again and comes back with the task claimed.
  ASSERT_TRUE(pumpUntil([&] {
    const IPublicData::TaskRow* row = IPublicData::getTaskInfoById(2, 2002);
    return row != nullptr && row->status() == 2 && served("<- 60 ") >= 2;
  })) << server.output();
  frames.step();
  auto* done = dynamic_cast<engine::ui::Button*>(tasks->getUINode(2, 2002));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->getTitleText(), CMsgTxt::getMsgTxt(512));
  EXPECT_FALSE(done->isTouchEnabled());
  EXPECT_EQ(tasks->getList(2)->getItems().back()->getTag(), 2002);
  touch.tap(engine::Vec2(640, 360));
  frames.step();
  EXPECT_EQ(scene()->getChildByName(TaskRewardLayer::kName), nullptr);
  touch.tapNode(testsupport::findByName(tasks, "task_clost_btn"));
  frames.step();
  EXPECT_EQ(scene()->getChildByTag(LAYER_TAG_TASK), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));

  // The activities: the list asked for, the screen on "Daily Login" with its
  // ready row first and the claimed one last.
  const size_t lists = served("<- 260 ");
  touch.tapNode(testsupport::findByName(base->getUILayout(), "activity_btn"));
  ASSERT_TRUE(pumpUntil([&] { return CActivityLayer::getActivityLayer() != nullptr; })) << server.output();
  EXPECT_EQ(served("<- 260 "), lists + 1);
  CActivityLayer* activities = CActivityLayer::getActivityLayer();
  ASSERT_NE(activities->getMenu(), nullptr);
  std::vector<int> menu;
  for (engine::ui::Widget* entry : activities->getMenu()->getItems()) menu.push_back(entry->getTag());
  EXPECT_EQ(menu, (std::vector<int>{1, 2, 100000, 100001}));
  engine::ui::ListView* page = activities->getPage(1);
  ASSERT_NE(page, nullptr);
  std::vector<int> rows;
  for (engine::ui::Widget* item : page->getItems()) rows.push_back(item->getTag());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(std::vector<int>(rows.end() - 2, rows.end()), (std::vector<int>{101, 102}));
  engine::Node* ready = nullptr;
  for (engine::ui::Widget* item : page->getItems())
    if (item->getTag() == 101) ready = item->getChildByName("activity_operation_btn");
  ASSERT_NE(ready, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  touch.tapNode(ready);
  ASSERT_TRUE(pumpUntil([&] { return page->getItems().back()->getTag() == 101; })) << server.output();
  EXPECT_NE(server.output().find("<- 261 msg.get_activity_reward_send"), std::string::npos);
  EXPECT_NE(server.output().find("activity_id: 101"), std::string::npos);
  EXPECT_EQ(IPublicData::m_nDiamond, 2080);
  auto* greyed = dynamic_cast<engine::ui::Button*>(ready);
  EXPECT_FALSE(greyed->isTouchEnabled());
  EXPECT_TRUE(greyed->isNormalRendererGrey());
  bool flourish = false;
  for (engine::Node* child : scene()->getChildren())
    flourish = flourish || (dynamic_cast<CAnimation*>(child) != nullptr && child->getLocalZOrder() == LAYER_TAG_PROMPT_Z);
  EXPECT_TRUE(flourish);
  touch.tapNode(activities->getPanel()->getChildByName("close_btn"));
  frames.step();
  EXPECT_EQ(CActivityLayer::getActivityLayer(), nullptr);
  EXPECT_EQ(log.count("parseError"), 0u);
}

// The veteran's all-player war: the base's war button opens the entry
// (296: running, the score, the countdown from the player information's
// allpvp_cd), its ranking (295), then the camp behind a transition (291, six
// targets), the war's records (three) and a pick (297) that starts the war
// battle; a placed troop starts it (292) and the defender's support drops
// in; the exit's confirmation ends it, the end (293) goes out, the
// settlement shows the war score of its reply, and its return asks the
// camp's list again (291) with the home base back.
TEST_F(VeteranEndToEnd, TheWarEntryRankingCampReportsAndAWarBattleToItsSettlement) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-allpvp");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  // A press of a shown widget, once nothing awaits a reply.
  auto press = [&](engine::Node* node) {
    ASSERT_NE(node, nullptr) << testsupport::dumpTree(scene);
    ASSERT_TRUE(pumpUntil([] {
      return idle() && ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr;
    })) << server.output();
    touch.tapNode(node);
    frames.step();
  };

  // "btn_allpvp": the entry, its information after the unfold.
  engine::Node* war = testsupport::findByName(base->getUILayout(), "btn_allpvp");
  ASSERT_NE(war, nullptr);
  ASSERT_TRUE(war->isVisible()) << "allpvp_open";
  press(war);
  AllPVPIntroLayer* entry = AllPVPIntroLayer::getAllPvpIntroLayer();
  ASSERT_NE(entry, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(entry->getName(), "AllPVPLayer");
  EXPECT_GE(entry->getTimeCD(), 3590);
  ASSERT_TRUE(pumpUntil([&] { return entry->getStatus() == 3; })) << server.output();
  EXPECT_NE(server.output().find("<- 296 msg.get_allpvp_info_send"), std::string::npos);
  EXPECT_EQ(entry->getBattleReport()->allpvp_info_list_size(), 3);
  ASSERT_NE(entry->getScoreLabel(), nullptr);
  EXPECT_TRUE(entry->getScoreLabel()->isVisible());
  EXPECT_NE(entry->getScoreLabel()->getString().find("1280"), std::string::npos);
  EXPECT_EQ(entry->getWordsLabel()->getString(), CMsgTxt::getMsgTxt(1503));
  EXPECT_EQ(entry->getTimeLabel()->getString(),
            CMsgTxt::getMsgTxt(685) + AllPVPIntroLayer::formatTime(entry->getTimeCD()));
  EXPECT_TRUE(entry->getJoinButton()->isEnabled());

  // "bresoult_btn": the ranking's four rows (295), closed by its button.
  press(testsupport::findByName(entry->getPanel(), "bresoult_btn"));
  AllPVPRankLayer* rank = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    rank = dynamic_cast<AllPVPRankLayer*>(scene->getChildByName("AllPVPRankLayer"));
    return rank != nullptr && rank->getRankList()->getItems().size() == 4;
  })) << server.output();
  // The devserver reads and logs the ranking's request under its own name.
  EXPECT_NE(server.output().find("<- 295 msg.get_allpvp_rank_send"), std::string::npos)
      << server.output();
  size_t icons = 0;
  std::function<void(engine::Node*)> count = [&](engine::Node* n) {
    icons += n->getName() == "reward_icon";
    for (engine::Node* c : n->getChildren()) count(c);
  };
  count(rank->getRankList()->getItems().at(0));
  EXPECT_EQ(icons, 8u) << "ten kinds, eight places";
  press(testsupport::findByName(rank, "close_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("AllPVPRankLayer"), nullptr);

  // "gobattle_btn": the transition, then the camp with its six targets.
  const size_t lists = timesServed("<- 291 msg.get_allpvp_list_send");
  press(entry->getJoinButton());
  AllPvpCampLayer* camp = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    camp = AllPvpCampLayer::getAllPvpCampLayer();
    return camp != nullptr && camp->getPageView()->getPageCount() == 2;
  })) << server.output();
  EXPECT_EQ(timesServed("<- 291 msg.get_allpvp_list_send"), lists + 1);
  size_t targets = 0;
  std::function<void(engine::Node*)> countTargets = [&](engine::Node* n) {
    targets += n->getName() == "item_btn_building";
    for (engine::Node* c : n->getChildren()) countTargets(c);
  };
  countTargets(camp->getPageView());
  EXPECT_EQ(targets, 6u);

  // "battle_report_btn": the three records; closed by its button.
  press(testsupport::findByName(camp, "battle_report_btn"));
  AllPVPBattleReportLayer* reports = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    reports = dynamic_cast<AllPVPBattleReportLayer*>(scene->getChildByName("TYPE_BATTLE_RESOULT"));
    return reports != nullptr && reports->getList() != nullptr &&
           reports->getList()->getItems().size() == 3;
  })) << testsupport::dumpTree(scene);
  press(testsupport::findByName(reports, "close_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("TYPE_BATTLE_RESOULT"), nullptr);

  // "item_btn_building": the pick (297), the transition, the war battle.
  press(testsupport::findByName(camp->getPageView(), "item_btn_building"));
  ASSERT_TRUE(pumpUntil([&] { return scene->getChildByTag(AllPVPBattleLayer::kTag) != nullptr; }))
      << server.output() << testsupport::dumpTree(scene);
  EXPECT_NE(server.output().find("<- 297 msg.allpvp_pick_target_send"), std::string::npos);
  EXPECT_NE(server.output().find("target_id: 4001"), std::string::npos);
  EXPECT_EQ(IPublicData::m_nBattleType, 9);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  auto* fight = dynamic_cast<AllPVPBattleLayer*>(scene->getChildByTag(AllPVPBattleLayer::kTag));
  ASSERT_NE(fight, nullptr);
  ASSERT_TRUE(
      pumpUntil([] { return ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) == nullptr; }));
  ASSERT_TRUE(pumpUntil([] { return CTileMap::getTileMap() != nullptr; }));
  frames.advance(0.2);

  // A troop placed: 292, then the defender's three support units, one a tick.
  CTileMap* tiles = CTileMap::getTileMap();
  const engine::Vec2 edge =
      tiles->getMapNode()->convertToWorldSpace(tiles->convertTileToMapCoord(engine::Vec2(27, 14)));
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tap(edge);
  frames.step();
  ASSERT_TRUE(fight->isStarted());
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("<- 292 msg.allpvp_start_attack_send") != std::string::npos;
  })) << server.output();
  frames.advance(1.6);
  EXPECT_EQ(fight->getDefSupportRecords().size(), 3u);
  EXPECT_EQ(IPublicData::m_battle_info.def_support_size(), 0);

  // The exit's confirmation ends the battle: 293, the settlement with the
  // reply's score as its rank points.
  press(testsupport::findByName(fight, "btn_end"));
  CTipsLayer* confirm = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) confirm = tips;
    return confirm != nullptr;
  })) << testsupport::dumpTree(scene);
  press(testsupport::findByName(confirm, "ok_btn"));
  ASSERT_FALSE(fight->isInBattle());
  frames.advance(1.1);
  ASSERT_TRUE(pumpUntil([&] {
    return server.output().find("<- 293 msg.allpvp_end_attack_send") != std::string::npos;
  })) << server.output();
  WinSettlementLayer* settlement = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    return (settlement = WinSettlementLayer::getWinSettlementLayer()) != nullptr &&
           settlement->hasReward();
  })) << server.output();
  EXPECT_EQ(settlement->getReward().resource().rank_point(), 35);

  // Its return: the camp's list again, the camp refreshed, the base back.
  const size_t before = timesServed("<- 291 msg.get_allpvp_list_send");
  settlement->startReturn();
  ASSERT_TRUE(pumpUntil([&] {
    CBaseLayer* back = CBaseLayer::getBaseLayer();
    return back != nullptr && playerUnits() == baseUnits && back->areMapTouchesOn() &&
           timesServed("<- 291 msg.get_allpvp_list_send") == before + 1;
  })) << server.output();
  ASSERT_EQ(AllPvpCampLayer::getAllPvpCampLayer(), camp);
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  EXPECT_EQ(camp->getPageView()->getPageCount(), 2);
  EXPECT_EQ(scene->getChildByTag(AllPVPBattleLayer::kTag), nullptr);
}

// The veteran as the leader of legion 501 (founded as above): the
// fortress's legion item opens the page (79); its notice mail sends a
// typed text (75) and closes, the log (76) lists the two entries with their
// ages; both closed, the support request kept while away (50, kind 5)
// opens the support pop-up through the chat panel's button and a touch on
// the light tanks sends one (73), which the pop-up then counts.
TEST_F(LegionEndToEnd, TheOwnLegionsMailAndLogThenATroopForAMatesSupportRequest) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-mail");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
  // What the founding left in the player model.
  IPublicData::m_nLegion = 501;
  IPublicData::m_legion_info.set_id(501);
  IPublicData::m_legion_info.set_logo(1);
  IPublicData::m_legion_info.set_name("Hawks");
  IPublicData::m_legion_info.set_rank(3);
  auto* fortress = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(113));
  ASSERT_NE(fortress, nullptr) << server.output();
  base->setUnitSelect(fortress);
  frames.step();
  pressMenuItem(CBuildingMenu::ITEM_LEGION);
  MyLegionLayer* page = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    page = dynamic_cast<MyLegionLayer*>(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION));
    return page != nullptr && page->getMemberList()->getItems().size() == 4 && idle();
  })) << server.output();
  auto heldPage = engine::hold(page);
  frames.advance(0.3f);

  tapWidget(page->getRoot(), "lgemail_btn");
  auto* mail = dynamic_cast<LegionEmailLayer*>(
      LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSENDMSG));
  ASSERT_NE(mail, nullptr) << testsupport::dumpTree(scene);
  auto heldMail = engine::hold(mail);
  frames.advance(0.3f);
  tapWidget(mail->getRoot(), "input_area");
  testsupport::typeText("Muster at dawn");
  EXPECT_EQ(mail->getTextField()->getString(), "Muster at dawn") << testsupport::dumpTree(mail);
  tapWidget(mail->getRoot(), "send_btn");
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 75 msg.send_legion_notice_reply") == 1 && idle(); }))
      << server.output();
  const std::string mailed = server.output();
  const size_t sent = mailed.find("<- 75 msg.send_legion_notice_send");
  ASSERT_NE(sent, std::string::npos) << mailed;
  EXPECT_NE(mailed.find("legion_id: 501", sent), std::string::npos);
  EXPECT_NE(mailed.find("content: \"Muster at dawn\"", sent), std::string::npos);
  EXPECT_EQ(mail->getParent(), nullptr) << testsupport::dumpTree(scene);

  tapWidget(page->getRoot(), "lgrecord_btn");
  auto* log = dynamic_cast<LegionDailyRecordLayer*>(
      LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONDAILYRECORD));
  ASSERT_NE(log, nullptr) << testsupport::dumpTree(scene);
  ASSERT_TRUE(pumpUntil([&] { return log->getLogList()->getItems().size() == 2 && idle(); })) << server.output();
  EXPECT_EQ(timesServed("<- 76 msg.get_legion_log_send"), 1u);
  const auto& rows = log->getLogList()->getItems();
  EXPECT_FLOAT_EQ(rows[0]->getContentSize().height, 70) << testsupport::dumpTree(log);
  EXPECT_FLOAT_EQ(rows[1]->getContentSize().height, 120) << "two lines; the blank ones are dropped";
  for (engine::ui::Widget* row : rows) {
    auto* age = dynamic_cast<engine::ui::Text*>(row->getChildByName("age"));
    ASSERT_NE(age, nullptr);
    EXPECT_NE(age->getString().find(CMsgTxt::getMsgTxt(704)), std::string::npos) << age->getString();
  }
  frames.advance(0.3f);
  tapWidget(log->getRoot(), "close_btn");
  frames.step();
  tapWidget(page->getRoot(), "close_btn");
  frames.step();
  EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION), nullptr)
      << testsupport::dumpTree(scene);

  // The chat panel's list is still to come: its support button is made
  // here as a line of the request would carry it.
  ASSERT_EQ(IPublicData::getMsgById(false, 5).num_max(), 20) << server.output();
  CChatLayer* chat = CChatLayer::getChatLayer();
  ASSERT_NE(chat, nullptr);
  auto* button = engine::ui::Button::create();
  button->setName("supprot_btn");
  button->setTag(5);
  button->setPosition(engine::Vec2(100, engine::Director::getInstance()->getVisibleSize().height - 40));
  chat->addChild(button);
  chat->selectEvent(button, engine::ui::Widget::TouchEventType::ENDED);
  auto* support = dynamic_cast<CLegionSupportLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT));
  ASSERT_NE(support, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(support->getCurrent(), 2);
  engine::Node* tanks = support->getTroopsNode()->getChildByTag(0);
  ASSERT_NE(tanks, nullptr);
  engine::Node* item = tanks->getChildByName("item_btn");
  ASSERT_NE(item, nullptr) << testsupport::dumpTree(support);
  ASSERT_TRUE(pumpUntil(idle));
  touch.tapNode(item);
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 73 msg.send_support_send_reply") == 1 && idle(); }))
      << server.output();
  const std::string supported = server.output();
  const size_t asked = supported.find("<- 73 msg.send_support_send");
  ASSERT_NE(asked, std::string::npos) << supported;
  EXPECT_NE(supported.find("id: 5", asked), std::string::npos);
  EXPECT_NE(supported.find("troops { id: 20001 lv: 1 num: 1 }", asked), std::string::npos) << supported;
  auto* left = dynamic_cast<engine::Label*>(item->getChildByName("num_lab"));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->getString(), "5") << testsupport::dumpTree(support);
  EXPECT_EQ(support->getCurrent(), 3);
  EXPECT_EQ(IPublicData::getTroopInfo(20001).num(), 5);
  support->removeFromParent();
}

// The legion battle's reports, result window and defence base, on the
// legion scenario: the entry and the camp are reached as a player does.
class LegionBattleScreensEndToEnd : public LegionBattleEndToEnd {
 protected:
  // The battle menu's legion battle: the entry with the devserver's phase.
  LBFirstLayer* openTheEntry(CBaseLayer* base) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
    base->showUI(0, true);
    frames.step();
    touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_attack"));
    engine::Node* entry = nullptr;
    if (!pumpUntil([&] {
          engine::Node* menu = scene->getChildByTag(1017);
          entry = menu != nullptr && !menu->getChildren().empty()
                      ? testsupport::findByTagPath(menu->getChildren().at(0), {10})
                      : nullptr;
          return entry != nullptr;
        })) {
      ADD_FAILURE() << testsupport::dumpTree(scene);
      return nullptr;
    }
    frames.advance(1.0);
    touch.tapNode(entry);
    frames.step();
    auto* first = dynamic_cast<LBFirstLayer*>(
        LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_FIRST));
    if (first == nullptr || !pumpUntil([&] { return first->getState() == 3 && idle(); })) {
      ADD_FAILURE() << server.output();
      return nullptr;
    }
    return first;
  }
  // The entry's "visit_btn": the camp of the own legion, past its transition.
  LBCampLayer* openTheCamp(LBFirstLayer* first) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    touch.tapNode(testsupport::findByName(first->getPanel(), "visit_btn"));
    LBCampLayer* camp = nullptr;
    if (!pumpUntil([&] {
          camp = LBCampLayer::getLBCampLayer();
          return camp != nullptr && camp->getPageView()->getPageCount() == 2 && idle() &&
                 scene->getChildByTag(LAYER_TAG_TRANSITION) == nullptr;
        })) {
      ADD_FAILURE() << server.output();
      return nullptr;
    }
    return camp;
  }
};

TEST_F(LegionBattleScreensEndToEnd, TheCampsReportsListNewestFirstAndAPlayPressReplaysTheAttack) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-reports");
  ASSERT_NE(base, nullptr);
  LBFirstLayer* first = openTheEntry(base);
  ASSERT_NE(first, nullptr);
  LBCampLayer* camp = openTheCamp(first);
  ASSERT_NE(camp, nullptr);

  // "battle_report_btn": 143 for the battle, the five reports newest first.
  touch.tapNode(testsupport::findByName(camp, "battle_report_btn"));
  frames.step();
  auto* reports = dynamic_cast<LBBattleReportLayer*>(
      LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_BATTLE_REPORT));
  ASSERT_NE(reports, nullptr) << testsupport::dumpTree(engine::Director::getInstance()->getRunningScene());
  ASSERT_TRUE(pumpUntil([&] {
    return reports->getList() != nullptr && reports->getList()->getItems().size() == 5 && idle();
  })) << server.output();
  const std::string out = server.output();
  const size_t asked = out.find("<- 143 msg.get_rb_attack_report_send");
  ASSERT_NE(asked, std::string::npos) << out;
  EXPECT_NE(out.find("battle_id: 9", asked), std::string::npos) << out.substr(asked);
  EXPECT_NE(out.find("legion_id: 501", asked), std::string::npos) << out.substr(asked);
  std::vector<int> ids;
  for (engine::ui::Widget* row : reports->getList()->getItems())
    ids.push_back(userInt(row->getChildByName("play_btn")));
  EXPECT_EQ(ids, (std::vector<int>{4, 7, 5, 3, 6}));

  // The first row's "play_btn": 158 for report 4, the transition, then the
  // home base goes and the legion replay plays above the open list.
  touch.tapNode(reports->getList()->getItems().at(0)->getChildByName("play_btn"));
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  ASSERT_TRUE(pumpUntil([&] {
    return dynamic_cast<RBBattleReplayLayer*>(scene->getChildByTag(RBBattleReplayLayer::kTag)) != nullptr;
  })) << server.output();
  const std::string played = server.output();
  const size_t playback = played.find("<- 158 msg.get_playback_info_send");
  ASSERT_NE(playback, std::string::npos) << played;
  EXPECT_NE(played.find("id: 4", playback), std::string::npos) << played.substr(playback);
  EXPECT_NE(played.find("target_uid: 501", playback), std::string::npos) << played.substr(playback);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(reports->getParent(), scene) << "the list stays under the replay";
  EXPECT_EQ(timesServed("<- 143 "), 1u);
}

TEST_F(LegionBattleScreensEndToEnd, TheStandingsThenTheOwnDefenceBaseIsEditedAndLeft) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-base");
  ASSERT_NE(base, nullptr);
  LBFirstLayer* first = openTheEntry(base);
  ASSERT_NE(first, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();

  // "bresoult_btn": 140 again, the attack phase's window (741 high, both
  // legions' stars and attacks, the three reward tiers).
  const size_t infos = timesServed("<- 140 msg.get_rb_info_send");
  touch.tapNode(testsupport::findByName(first->getPanel(), "bresoult_btn"));
  frames.step();
  auto* standings = dynamic_cast<LBBattleResultLayer*>(
      LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_BATTLE_RESOULT));
  ASSERT_NE(standings, nullptr) << testsupport::dumpTree(scene);
  ASSERT_TRUE(pumpUntil([&] { return standings->getBuilds() == 1 && idle(); })) << server.output();
  EXPECT_EQ(timesServed("<- 140 msg.get_rb_info_send"), infos + 1);
  EXPECT_EQ(standings->getState(), 3);
  EXPECT_FLOAT_EQ(standings->getPanel()->getContentSize().height, 741 * uiScale());
  auto text = [&](const char* name) {
    auto* t = dynamic_cast<engine::ui::Text*>(standings->getPanel()->getChildByName(name));
    return t != nullptr ? t->getString() : std::string("<none>");
  };
  EXPECT_EQ(text("own_name"), "Iron Legion");
  EXPECT_EQ(text("enemy_name"), "Storm Riders");
  EXPECT_EQ(text("own_star"), "4/15");
  EXPECT_EQ(text("enemy_attack"), "2/10");
  EXPECT_NE(standings->getPanel()->getChildByName("reward_3"), nullptr);
  touch.tapNode(standings->getCloseButton());
  frames.step();
  frames.step();
  EXPECT_EQ(LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_BATTLE_RESOULT),
            nullptr);

  // The camp's "mybase_btn": the home base goes and the editor shows the
  // devserver's base and store (144).
  LBCampLayer* camp = openTheCamp(first);
  ASSERT_NE(camp, nullptr);
  touch.tapNode(testsupport::findByName(camp, "mybase_btn"));
  RBBaseLayer* editor = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    editor = dynamic_cast<RBBaseLayer*>(scene->getChildByTag(LAYER_TAG_RB_BATTLE));
    return editor != nullptr && editor->getTroopView() != nullptr && idle() &&
           scene->getChildByTag(LAYER_TAG_TRANSITION) == nullptr;
  })) << server.output() << testsupport::dumpTree(scene);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  const std::string asked = server.output();
  const size_t layout = asked.find("<- 144 msg.get_rb_base_build_send");
  ASSERT_NE(layout, std::string::npos) << asked;
  EXPECT_NE(asked.find("target_uid: 10001", layout), std::string::npos);
  EXPECT_EQ(CUnitMgr::getUnitMgr(), editor->getUnitMgr());
  ASSERT_NE(CUnitMgr::buildingById(802), nullptr);
  ASSERT_NE(CUnitMgr::buildingById(805), nullptr);
  EXPECT_NE(CUnitMgr::buildingById(805)->getChildByName("wall_flag"), nullptr);
  EXPECT_EQ(editor->getBossList().size(), 1u);
  EXPECT_EQ(editor->getTroopView()->getChildrenCount(), 2u);
  auto* towers = dynamic_cast<CNodeButton*>(editor->getTroopView()->getChildByName("jzzs_tb_30001.png"));
  ASSERT_NE(towers, nullptr);
  EXPECT_EQ(RBBaseLayer::itemNumGet(towers), 3);
  CTileMap* map = editor->getTileMap();
  ASSERT_NE(map, nullptr);
  auto screenOf = [&](const engine::Vec2& tile) {
    return map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile));
  };

  // A store button, then a free tile: 146 for the first tower there.
  touch.tapNode(towers);
  frames.step();
  ASSERT_EQ(editor->getCurSelectItem(), towers);
  const engine::Vec2 freeTile(22, 22);
  ASSERT_EQ(editor->getUnitMgr()->getBuildingByTile(freeTile), nullptr);
  touch.tap(screenOf(freeTile));
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 146 ") == 1 && idle(); })) << server.output();
  const std::string placed = server.output();
  const size_t place = placed.find("<- 146 msg.rb_build_place_send");
  ASSERT_NE(place, std::string::npos);
  EXPECT_NE(placed.find("id: 901", place), std::string::npos) << placed.substr(place);
  EXPECT_NE(placed.find("posX: 22", place), std::string::npos) << placed.substr(place);
  ASSERT_NE(CUnitMgr::buildingById(901), nullptr);
  EXPECT_EQ(RBBaseLayer::itemNumGet(towers), 2);
  EXPECT_TRUE(editor->getSelectIds().empty()) << "the reply clears the selection";

  // A tap on the barracks, then a drag of it three tiles on: 145.
  CBuildingUnit* barracks = CUnitMgr::buildingById(802);
  editor->setCurSelectItem(nullptr);
  touch.tap(screenOf(engine::Vec2(14, 20)));
  frames.step();
  ASSERT_EQ(editor->getSelectIds(), std::vector<int>{802});
  touch.drag(screenOf(engine::Vec2(14, 20)), screenOf(engine::Vec2(14, 24)), 8);
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 145 ") == 1 && idle(); })) << server.output();
  const std::string moved = server.output();
  const size_t move = moved.find("<- 145 msg.rb_build_move_send");
  ASSERT_NE(move, std::string::npos);
  EXPECT_NE(moved.find("id: 802", move), std::string::npos) << moved.substr(move);
  EXPECT_NE(moved.find("posY: 24", move), std::string::npos) << moved.substr(move);
  EXPECT_EQ(map->convertMapToTileCoord(barracks->getPosition()), engine::Vec2(14, 24));

  // "btn_end": the transition, then a new home base; the editor is gone.
  CBuildingMenu::removeMenu();
  frames.step();
  touch.tapNode(editor->getChildByName("btn_end"));
  ASSERT_TRUE(pumpUntil([&] {
    return CBaseLayer::getBaseLayer() != nullptr && playerUnits() == baseUnits && idle();
  })) << server.output() << testsupport::dumpTree(scene);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_RB_BATTLE), nullptr);
  EXPECT_NE(CUnitMgr::getUnitMgr(), nullptr);
}

// The chat panel of the legion demo: the offline lines and the pushed
// "Hello base!" on the public list, the offline notice and bugle on the
// system list, the legion line, a typed line sent (51) and pushed back (52)
// on top; then the bugle pop-up's line (51 of type 3) comes back, scrolls on
// the notice bar and enters the system list.
class LegionChatEndToEnd : public VeteranEndToEnd {
 protected:
  LegionChatEndToEnd()
      : VeteranEndToEnd({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/legion.txt"}) {}
  static std::vector<int> listIds(CChatLayer* chat, CHAT_TYPE_TAG tag) {
    std::vector<int> out;
    if (engine::ui::ListView* list = chat->getViewListByTag(tag))
      for (engine::ui::Widget* item : list->getItems()) out.push_back(item->getTag());
    return out;
  }
  static std::string topContents(CChatLayer* chat, CHAT_TYPE_TAG tag) {
    engine::ui::ListView* list = chat->getViewListByTag(tag);
    if (list == nullptr || list->getItems().empty()) return "<empty>";
    auto* contents = dynamic_cast<engine::Label*>(list->getItem(0)->getChildByName("contents"));
    return contents != nullptr ? contents->getString() : "<no contents>";
  }
  // Waits for no request awaiting its reply, taps the panel's widget and
  // lets a slide end.
  void tapChat(CChatLayer* chat, const std::string& name) {
    ASSERT_TRUE(pumpUntil([] { return idle(); }));
    engine::Node* widget = testsupport::findByName(chat, name);
    ASSERT_NE(widget, nullptr) << name;
    touch.tapNode(widget);
    frames.advance(0.3);
  }
};

TEST_F(LegionChatEndToEnd, ThePanelShowsTheOfflineAndPushedLinesAndTheSentLineAndBugleComeBack) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-chat");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  CChatLayer* chat = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    chat = CChatLayer::findChatLayer();
    return chat != nullptr && listIds(chat, CHAT_PUBLIC_CHAT) == std::vector<int>({3, 1});
  })) << server.output();
  EXPECT_NE(server.output().find("<- 50 msg.offline_msg_send"), std::string::npos);
  EXPECT_TRUE(chat->isVisible());
  EXPECT_FALSE(chat->isOpen());

  // "chat_btn": the panel opens on the public list.
  tapChat(chat, "chat_btn");
  ASSERT_TRUE(chat->isOpen()) << testsupport::dumpTree(chat);
  EXPECT_EQ(chat->getShowList(), CHAT_PUBLIC_CHAT);
  EXPECT_EQ(topContents(chat, CHAT_PUBLIC_CHAT), "Hello base!");
  EXPECT_TRUE(chat->getBackground()->getChildByTag(CHAT_PUBLIC_CHAT)->isVisible());

  // "top_btn_r": the system list, the offline bugle over the notice.
  tapChat(chat, "top_btn_r");
  EXPECT_EQ(chat->getShowList(), CHAT_SYSTEM_MSG);
  EXPECT_EQ(listIds(chat, CHAT_SYSTEM_MSG), (std::vector<int>{6, 2}));
  EXPECT_EQ(topContents(chat, CHAT_SYSTEM_MSG), "Iron Legion recruits!");
  EXPECT_FALSE(chat->getBackground()->getChildByTag(CHAT_PUBLIC_CHAT)->isVisible());

  // "legion_chat_btn": the legion line, below the application and the
  // support request.
  tapChat(chat, "legion_chat_btn");
  EXPECT_EQ(chat->getShowList(), CHAT_LEGION_CHAT);
  ASSERT_EQ(listIds(chat, CHAT_LEGION_CHAT), (std::vector<int>{7, 8, 5})) << testsupport::dumpTree(chat);
  engine::ui::Widget* line = chat->getViewListByTag(CHAT_LEGION_CHAT)->getItem(2);
  EXPECT_EQ(dynamic_cast<engine::Label*>(line->getChildByName("name"))->getString(), "Bulwark:");
  EXPECT_EQ(dynamic_cast<engine::Label*>(line->getChildByName("contents"))->getString(),
            "Storm Riders attack at dusk.");

  // "public_chat_btn" (its group keeps the system list), "top_btn_l", the
  // box of "input_text" ("input_bg", the field's touch area), a line,
  // "public_chat_send_btn": 51, then the pushed line on top.
  tapChat(chat, "public_chat_btn");
  EXPECT_EQ(chat->getShowList(), CHAT_SYSTEM_MSG);
  tapChat(chat, "top_btn_l");
  EXPECT_EQ(chat->getShowList(), CHAT_PUBLIC_CHAT);
  tapChat(chat, "input_bg");
  testsupport::typeText("Ready for the raid!");
  EXPECT_EQ(chat->getInputTextString(CHAT_PUBLIC_CHAT), "Ready for the raid!");
  tapChat(chat, "public_chat_send_btn");
  ASSERT_TRUE(pumpUntil([&] { return listIds(chat, CHAT_PUBLIC_CHAT).front() == 901; })) << server.output();
  std::string out = server.output();
  const size_t sent = out.find("<- 51 msg.send_msg_send");
  ASSERT_NE(sent, std::string::npos) << out;
  EXPECT_NE(out.find("content: \"Ready for the raid!\"", sent), std::string::npos);
  EXPECT_EQ(topContents(chat, CHAT_PUBLIC_CHAT), "Ready for the raid!");
  EXPECT_EQ(chat->getInputTextString(CHAT_PUBLIC_CHAT), "");
  EXPECT_EQ(listIds(chat, CHAT_SYSTEM_MSG), (std::vector<int>{6, 2})) << "no bugle was asked for";

  // "chat_btn": closed.
  tapChat(chat, "chat_btn");
  EXPECT_FALSE(chat->isOpen());
  EXPECT_EQ(chat->getPositionX(), 0);

  // "bugle_btn", "textfield", a line, "send_btn": 51 of type 3, pushed back
  // to the notice bar and the system list.
  if (engine::Node* bar = scene->getChildByTag(1011)) bar->removeFromParent();
  base->showUI(0, true);
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  engine::Node* bugleButton = testsupport::findByName(base->getUILayout(), "bugle_btn");
  ASSERT_NE(bugleButton, nullptr);
  touch.tapNode(bugleButton);
  frames.step();
  engine::Node* bugle = scene->getChildByName("BugleLayer");
  ASSERT_NE(bugle, nullptr) << testsupport::dumpTree(scene);
  touch.tapNode(testsupport::findByName(bugle, "textfield"));
  testsupport::typeText("Iron Legion rises!");
  touch.tapNode(testsupport::findByName(bugle, "send_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("BugleLayer"), nullptr);
  CSystemNoticeLayer* bar = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    bar = dynamic_cast<CSystemNoticeLayer*>(scene->getChildByTag(1011));
    return bar != nullptr && bar->isShowing();
  })) << server.output();
  out = server.output();
  const size_t loud = out.find("<- 51 msg.send_msg_send", sent + 1);
  ASSERT_NE(loud, std::string::npos) << out;
  EXPECT_NE(out.find("type: 3", loud), std::string::npos);
  EXPECT_NE(out.find("content: \"Iron Legion rises!\"", loud), std::string::npos);
  EXPECT_EQ(bar->getCurrentType(), 3);
  bool scrolls = false;
  if (engine::Node* text = testsupport::findByName(bar, "notice_text"))
    for (engine::Node* label : text->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(label)) scrolls = scrolls || l->getString() == "Iron Legion rises!";
  EXPECT_TRUE(scrolls) << testsupport::dumpTree(bar);
  // The bugle waits while the offline one is pinned, then the system list
  // takes it.
  frames.advance(16.0);
  const std::vector<int> system = listIds(chat, CHAT_SYSTEM_MSG);
  EXPECT_NE(std::find(system.begin(), system.end(), 903), system.end()) << testing::PrintToString(system);
  EXPECT_TRUE(IPublicData::m_world_msg_bugle_list.empty());
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
}

// The legion demo's chat rows: the join application and the support request
// kept while away on the legion list, the application agreed (51, its row
// gone with the reply), the defence record with its revenge button and its
// mark cleared once shown, the unread mail whose attachment is taken (57,
// its row gone with the reply).
TEST_F(LegionChatEndToEnd, TheLegionRowsTheDefenceRecordAndTheMailAnswerTheirButtons) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-rows");
  ASSERT_NE(base, nullptr);
  CChatLayer* chat = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    chat = CChatLayer::findChatLayer();
    return chat != nullptr && listIds(chat, CHAT_PUBLIC_CHAT) == std::vector<int>({3, 1}) &&
           !listIds(chat, CHAT_DEFENSE_RECORD).empty() && !listIds(chat, CHAT_MAIL_LIST).empty();
  })) << server.output();
  const std::string login = server.output();
  const size_t offline = login.find("<- 50 msg.offline_msg_send");
  ASSERT_NE(offline, std::string::npos);
  EXPECT_LT(offline, login.find("<- 55 msg.offline_battle_report_send"));
  EXPECT_LT(login.find("<- 55 msg.offline_battle_report_send"), login.find("<- 53 msg.offline_mail_send"));
  EXPECT_TRUE(chat->getRedRemid(0)) << "the application";
  EXPECT_TRUE(chat->getRedRemid(2)) << "the defence record";

  // "chat_btn": open on the public list, B above A.
  tapChat(chat, "chat_btn");
  ASSERT_TRUE(chat->isOpen());
  EXPECT_EQ(listIds(chat, CHAT_PUBLIC_CHAT), (std::vector<int>{3, 1}));

  // "legion_chat_btn": the application on top, the support request (2 of 5,
  // with its button), the legion line.
  tapChat(chat, "legion_chat_btn");
  ASSERT_EQ(listIds(chat, CHAT_LEGION_CHAT), (std::vector<int>{7, 8, 5})) << testsupport::dumpTree(chat);
  engine::ui::ListView* legion = chat->getViewListByTag(CHAT_LEGION_CHAT);
  EXPECT_EQ(userInt(legion->getItem(0)), 6);
  EXPECT_EQ(userInt(legion->getItem(1)), 5);
  EXPECT_NE(legion->getItem(1)->getChildByName("supprot_btn"), nullptr);
  EXPECT_FALSE(chat->getRedRemid(0)) << "seen";

  // "argee_btn": 51 of kind 8 for application 7; the reply takes its row.
  const size_t before = server.output().size();
  tapChat(chat, "argee_btn");
  ASSERT_TRUE(pumpUntil([&] { return listIds(chat, CHAT_LEGION_CHAT) == std::vector<int>({8, 5}); }))
      << server.output().substr(before);
  std::string out = server.output().substr(before);
  const size_t agreed = out.find("<- 51 msg.send_msg_send");
  ASSERT_NE(agreed, std::string::npos) << out;
  EXPECT_NE(out.find("msg { id: 7 ", agreed), std::string::npos) << out;
  EXPECT_NE(out.find("type: 8", agreed), std::string::npos) << out;
  EXPECT_NE(out.find("result: 1", agreed), std::string::npos) << out;

  // "battle_record_btn": the defence record with its revenge button; its
  // mark goes.
  tapChat(chat, "battle_record_btn");
  EXPECT_EQ(chat->getShowList(), CHAT_DEFENSE_RECORD);
  ASSERT_EQ(listIds(chat, CHAT_DEFENSE_RECORD), std::vector<int>{11});
  engine::ui::Widget* record = chat->getViewListByTag(CHAT_DEFENSE_RECORD)->getItem(0);
  EXPECT_NE(record->getChildByName("revenge_btn"), nullptr);
  EXPECT_FALSE(chat->getRedRemid(2));
  EXPECT_EQ(chat->getBackground()->getChildByTag(CHAT_BATTLE_RECORD)->getChildByName("red_remind"), nullptr);

  // "mail_btn": the unread mail with its attachment; "get_reward_btn": 57,
  // and the reply takes the row.
  tapChat(chat, "mail_btn");
  ASSERT_EQ(listIds(chat, CHAT_MAIL_LIST), std::vector<int>{21});
  auto* mail = dynamic_cast<engine::ui::Layout*>(chat->getViewListByTag(CHAT_MAIL_LIST)->getItem(0));
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->getBackGroundImageName(), "lt_yj_wd_bg.png");
  const size_t taking = server.output().size();
  tapChat(chat, "get_reward_btn");
  ASSERT_TRUE(pumpUntil([&] { return listIds(chat, CHAT_MAIL_LIST).empty(); })) << server.output().substr(taking);
  out = server.output().substr(taking);
  const size_t took = out.find("<- 57 msg.recv_mail_item_send");
  ASSERT_NE(took, std::string::npos) << out;
  EXPECT_NE(out.find("id: 21", took), std::string::npos);

  // "chat_btn": closed, the base still on top.
  tapChat(chat, "chat_btn");
  EXPECT_FALSE(chat->isOpen());
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
}

// The chat panel's taps in the legion demo: the scout's offline public
// line opens the pop-up menu with its four entries, whose profile entry
// asks for the scout's details (240) and shows them with legion, troops and
// bosses; the mail unfolds with the read look and the closing slide writes
// "mail_read_flag.config"; the own profile by "btn_exp" has the rename
// button and the experience bar; the mail's attachment is taken (57). A
// second login then shows the mail read from the file alone.
TEST_F(LegionChatEndToEnd, ALineOpensTheMenuAndTheProfileAMailIsReadAndStaysReadAcrossALogin) {
  CReadEmailConfig* flags = CReadEmailConfig::getInstance();
  for (int id : std::set<int>(flags->ids())) flags->delMailData(id);
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-legion-taps");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  CChatLayer* chat = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    chat = CChatLayer::findChatLayer();
    if (chat == nullptr) return false;
    const std::vector<int> mails = listIds(chat, CHAT_MAIL_LIST);
    return std::find(mails.begin(), mails.end(), 21) != mails.end() && !listIds(chat, CHAT_PUBLIC_CHAT).empty();
  })) << server.output();
  auto item = [&](CHAT_TYPE_TAG tag, int id) -> engine::ui::Widget* {
    if (engine::ui::ListView* list = chat->getViewListByTag(tag))
      for (engine::ui::Widget* w : list->getItems())
        if (w->getTag() == id) return w;
    return nullptr;
  };
  auto look = [](engine::ui::Widget* w) {
    auto* layout = dynamic_cast<engine::ui::Layout*>(w);
    return layout != nullptr ? layout->getBackGroundImageName() : std::string("<none>");
  };
  ASSERT_NE(item(CHAT_MAIL_LIST, 21), nullptr);
  EXPECT_EQ(look(item(CHAT_MAIL_LIST, 21)), "lt_yj_wd_bg.png") << "not read yet";

  // "chat_btn", then the scout's offline line (tag 1): the menu of four.
  tapChat(chat, "chat_btn");
  ASSERT_TRUE(chat->isOpen());
  engine::ui::Widget* line = item(CHAT_PUBLIC_CHAT, 1);
  ASSERT_NE(line, nullptr) << testsupport::dumpTree(chat);
  touch.tapNode(line);
  frames.step();
  auto* menu = dynamic_cast<CChatPopMenuLayer*>(scene->getChildByName("CChatPopMenuLayer"));
  ASSERT_NE(menu, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(menu->getUid(), 7);
  engine::Node* entries = testsupport::findByName(menu, "items_node");
  ASSERT_NE(entries, nullptr);
  std::vector<std::string> names;
  for (engine::Node* entry : entries->getChildren()) names.push_back(entry->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"user_info", "visit_qaeda", "legion_info", "invite_join"}));

  // "user_info": 240 for the scout, the profile with legion, troops, bosses.
  touch.tapNode(testsupport::findByName(menu, "user_info"));
  frames.step();
  UserInfoLayer* profile = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    profile = UserInfoLayer::getUserInfoLayer();
    return profile != nullptr && profile->getDetails().uid() == 7 && idle();
  })) << server.output();
  frames.advance(0.1);
  EXPECT_EQ(scene->getChildByName("CChatPopMenuLayer"), nullptr);
  std::string out = server.output();
  const size_t asked = out.find("<- 240 msg.get_detail_user_info_send");
  ASSERT_NE(asked, std::string::npos) << out;
  EXPECT_NE(out.find("find_uid: 7", asked), std::string::npos);
  auto text = [&](const char* name) {
    auto* label = dynamic_cast<engine::Label*>(testsupport::findByName(profile, name));
    return label != nullptr ? label->getString() : std::string("<none>");
  };
  EXPECT_EQ(text("name_lab"), "Scout");
  EXPECT_EQ(text("legion_lab"), "Storm Riders");
  EXPECT_NE(testsupport::findByName(profile, "visit_btn"), nullptr);
  EXPECT_NE(testsupport::findByName(profile, "legion_btn"), nullptr);
  EXPECT_EQ(profile->getArmyList()->getItems().size(), 10u) << "the troop kinds up to 20010";
  std::vector<int> bosses;
  for (engine::ui::Widget* w : profile->getBossList()->getItems())
    if (w->getName() != "empty_slot") bosses.push_back(w->getTag());
  EXPECT_EQ(bosses, (std::vector<int>{100101, 100102, 100103}));
  EXPECT_EQ(profile->getBossList()->getItems().size(), 8u);

  // "close_btn".
  touch.tapNode(testsupport::findByName(profile, "close_btn"));
  frames.advance(0.1);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), nullptr);

  // "mail_btn", the mail (tag 21): unfolded with the read look.
  tapChat(chat, "mail_btn");
  ASSERT_EQ(chat->getShowList(), CHAT_MAIL_LIST);
  engine::ui::Widget* mail = item(CHAT_MAIL_LIST, 21);
  ASSERT_NE(mail, nullptr);
  touch.tapNode(mail);
  frames.step();
  EXPECT_EQ(userInt(mail), 1) << "unfolded";
  EXPECT_EQ(look(mail), "lt_yj_yd_bg.png");
  EXPECT_TRUE(chat->hasUnsavedReadFlags());

  // "chat_btn": the closing slide writes the flags file.
  tapChat(chat, "chat_btn");
  EXPECT_FALSE(chat->isOpen());
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
  std::ifstream file(CReadEmailConfig::filePath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("\x01\0\0\0\x15\0\0\0", 8));

  // "btn_exp": the own profile, the rename button and the experience bar.
  base->showUI(0, true);
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_exp"));
  frames.step();
  ASSERT_TRUE(pumpUntil([&] {
    profile = UserInfoLayer::getUserInfoLayer();
    return profile != nullptr && profile->getDetails().uid() == IPublicData::m_nUID && idle();
  })) << server.output();
  EXPECT_NE(testsupport::findByName(profile, "changename_btn"), nullptr);
  EXPECT_NE(testsupport::findByName(profile, "exp_bar"), nullptr);
  EXPECT_EQ(testsupport::findByName(profile, "visit_btn"), nullptr);
  EXPECT_EQ(text("name_lab"), "Commander");
  touch.tapNode(testsupport::findByName(profile, "close_btn"));
  frames.advance(0.1);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), nullptr);

  // The attachment: "chat_btn", "mail_btn", the mail's "get_reward_btn"
  // (57); the mail leaves the list with the reply.
  tapChat(chat, "chat_btn");
  tapChat(chat, "mail_btn");
  mail = item(CHAT_MAIL_LIST, 21);
  ASSERT_NE(mail, nullptr);
  engine::Node* reward = mail->getChildByName("get_reward_btn");
  ASSERT_NE(reward, nullptr);
  touch.tapNode(reward);
  ASSERT_TRUE(pumpUntil([&] { return item(CHAT_MAIL_LIST, 21) == nullptr && idle(); })) << server.output();
  out = server.output();
  const size_t taken = out.find("<- 57 msg.recv_mail_item_send");
  ASSERT_NE(taken, std::string::npos) << out;
  EXPECT_NE(out.find("id: 21", taken), std::string::npos);
  tapChat(chat, "chat_btn");
  EXPECT_FALSE(chat->isOpen());

  // A second login: the flags in memory are gone, the mail the server keeps
  // sending comes back read from the file.
  for (int id : std::set<int>(flags->ids())) flags->delMailData(id);
  auto* realm = dynamic_cast<CArmorRealmScene*>(scene);
  ASSERT_NE(realm, nullptr);
  const size_t logins = timesServed("<- 10 msg.login_send");
  const size_t bases = basesMade();
  // A re-login: the session and the layers go, the chat panel included.
  realm->restartSession(true);
  ASSERT_TRUE(pumpUntil([&] {
    chat = CChatLayer::findChatLayer();
    return CBaseLayer::getBaseLayer() != nullptr && chat != nullptr && item(CHAT_MAIL_LIST, 21) != nullptr &&
           basesMade() > bases &&
           timesServed("<- 10 msg.login_send") == logins + 1;
  })) << server.output();
  EXPECT_TRUE(flags->findMailData(21));
  EXPECT_EQ(look(item(CHAT_MAIL_LIST, 21)), "lt_yj_yd_bg.png");
}

TEST_F(EndToEndTest, TheMedalScreenClaimsTheRankRewardAndTheRankListOpensAPlayersMenu) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-medals");
  ASSERT_NE(base, nullptr);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (engine::Node* bar = scene->getChildByTag(1011)) bar->removeFromParent();
  base->showUI(0, true);
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  ASSERT_EQ(IPublicData::m_nRank, 1);

  // "btn_medal": the screen asks 241; a reward waits, 120 medals held.
  const size_t asked = timesServed("<- 241 ");
  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_medal"));
  frames.step();
  CMedalLayer* medal = CMedalLayer::getMedalLayer();
  ASSERT_NE(medal, nullptr) << testsupport::dumpTree(scene);
  auto* claim = dynamic_cast<engine::ui::Widget*>(medal->getRoot()->getChildByName("jl_btn"));
  ASSERT_NE(claim, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return claim->isTouchEnabled() && idle(); })) << server.output();
  EXPECT_GT(timesServed("<- 241 msg.user_military_reward_send"), asked);
  EXPECT_EQ(IPublicData::m_nWarScore, 120);
  engine::Node* line = medal->getRoot()->getChildByName(CMedalLayer::kProgressName);
  ASSERT_NE(line, nullptr);
  auto* need = dynamic_cast<engine::Label*>(line->getChildByName("need_medals"));
  ASSERT_NE(need, nullptr);
  EXPECT_EQ(need->getString(), "380");  // 500 for the next rank, less 120
  // The first type's four ranks have flown in; the halo is on rank 1.
  frames.advance(1.5);
  ASSERT_EQ(medal->getRankBtns().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(medal->getRankBtns()[i]->getPosition(), medal->getDesPos(i)) << i;
  EXPECT_TRUE(medal->getHalo()->isVisible());
  EXPECT_EQ(medal->getHalo()->getPosition(), medal->getRankBtns()[0]->getPosition());

  // "jl_btn": 242; the button greys.
  const size_t claimed = timesServed("<- 242 msg.get_user_military_reward_send");
  touch.tapNode(claim);
  frames.step();
  ASSERT_TRUE(pumpUntil([&] {
    return !claim->isTouchEnabled() && idle() && timesServed("<- 242 msg.get_user_military_reward_send") > claimed;
  })) << server.output();
  EXPECT_EQ(log.count("protocolError"), 0u);

  // "btn_close": the base is back on top.
  touch.tapNode(medal->getChildByName("btn_close"));
  frames.step();
  frames.step();
  EXPECT_EQ(CMedalLayer::getMedalLayer(), nullptr);

  // "btn_rank": 120 opens the list, four rows, the player's second and yellow.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(testsupport::findByName(base->getUILayout(), "btn_rank"));
  CMilitaryRankLayer* ranks = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    ranks = CMilitaryRankLayer::getMilitaryRankLayer();
    return ranks != nullptr && idle();
  })) << server.output();
  EXPECT_NE(server.output().find("<- 120 msg.get_rank_list_send"), std::string::npos);
  ASSERT_NE(ranks->getListView(), nullptr);
  ASSERT_EQ(ranks->getListView()->getItems().size(), 4u) << testsupport::dumpTree(ranks);
  EXPECT_EQ(ranks->getListView()->getItem(1)->getName(), "own_row");
  EXPECT_NE(ranks->getListView()->getItem(3)->getChildByName("arrow"), nullptr) << "no place before";
  EXPECT_EQ(ranks->getListView()->getItem(2)->getChildByName("arrow"), nullptr) << "the same place";
  // The own row opens nothing; the rival's the player menu without legion entries.
  touch.tapNode(ranks->getListView()->getItem(1));
  frames.step();
  EXPECT_EQ(scene->getChildByName("CChatPopMenuLayer"), nullptr);
  touch.tapNode(ranks->getListView()->getItem(0));
  frames.step();
  auto* menu = dynamic_cast<CChatPopMenuLayer*>(scene->getChildByName("CChatPopMenuLayer"));
  ASSERT_NE(menu, nullptr) << testsupport::dumpTree(scene);
  EXPECT_EQ(menu->getMode(), 2);
  EXPECT_EQ(menu->getUid(), 9001);
  menu->removeFromParent();

  // "close_btn": the list goes, the base is on top again.
  touch.tapNode(testsupport::findByName(ranks, "close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(CMilitaryRankLayer::getMilitaryRankLayer(), nullptr);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
}

// A label of the tree under `root` that reads `text`.
bool showsText(engine::Node* root, const std::string& text) {
  if (root == nullptr) return false;
  if (auto* label = dynamic_cast<engine::Label*>(root))
    if (label->getString() == text) return true;
  for (engine::Node* child : root->getChildren())
    if (showsText(child, text)) return true;
  return false;
}

TEST_F(EndToEndTest, TheResourceDrawRevealsTenItemsWithTheirCritsAndTheHudBalanceDrops) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-draw");
  ASSERT_NE(base, nullptr);
  base->showUI(0, true);
  frames.step();
  auto hud = [&](const char* name) { return testsupport::findByName(CBaseLayer::getBaseLayer()->getUILayout(), name); };
  ASSERT_EQ(IPublicData::m_nDiamond, 500);

  // "lotteryt_btn": 220, the screen of draw kind 1 with its three cards.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  ASSERT_NE(hud("lotteryt_btn"), nullptr);
  touch.tapNode(hud("lotteryt_btn"));
  CResTransitionLayer* draw = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (draw = CResTransitionLayer::getResTransitionLayer()) != nullptr; }))
      << server.output();
  EXPECT_NE(server.output().find("<- 220 msg.get_transform_res_consume_info_send"), std::string::npos);
  EXPECT_EQ(draw->getKind(), 1);
  for (const char* card : {"zyzh_xxbg_1", "zyzh_xxbg_2", "zyzh_xxbg_3"})
    EXPECT_NE(draw->getPanel()->getChildByName(card), nullptr) << card << testsupport::dumpTree(draw);

  // "btn_skip" of the first card: its info panel slides to the buy side.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(draw->getUINode(100, 0));
  frames.advance(0.3);
  EXPECT_EQ(draw->getSelectType(), 1);
  EXPECT_FLOAT_EQ(draw->getUINode(102, 0)->getParent()->getPositionY(), 0);

  // "btn_buy_ten": 221 for the card's ten-draw price in diamonds.
  touch.tapNode(draw->getUINode(102, 0));
  ASSERT_TRUE(pumpUntil([&] { return draw->getShowType() == CResTransitionLayer::EN_SHOW_REWARD; }))
      << server.output();
  const std::string out = server.output();
  const size_t sent = out.find("<- 221 msg.transform_res_send");
  ASSERT_NE(sent, std::string::npos) << out;
  const std::string line = out.substr(sent, out.find('\n', sent) - sent);
  for (const char* field : {"type: 1", "times: 10", "consume_type: 3", "consume_num: 200"})
    EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
  // The balances are the reply's, on the HUD and the screen's strip.
  EXPECT_EQ(IPublicData::m_nDiamond, 300);
  EXPECT_EQ(IPublicData::m_nSteel, 2300);
  EXPECT_TRUE(showsText(base->getUILayout(), "300 ")) << testsupport::dumpTree(base->getUILayout());
  EXPECT_TRUE(showsText(draw->getPanel()->getChildByName("res_2"), "300"));

  // The opening, then ten items fly in; two carry their crit marks; the
  // buttons come back.
  frames.advance(6.0);
  engine::Node* rewards = draw->getPanel()->getChildByName("reword_panel");
  ASSERT_EQ(rewards->getChildrenCount(), 10u) << testsupport::dumpTree(draw);
  size_t marks = 0;
  for (engine::Node* item : rewards->getChildren()) {
    EXPECT_FLOAT_EQ(item->getScale(), 1);
    marks += item->getChildByName("num_bg")->getChildByName("cirt_sp") != nullptr;
  }
  EXPECT_EQ(marks, 2u);
  for (const char* button : {"close_btn", "back_btn", "again_bug_btn"})
    EXPECT_TRUE(draw->getPanel()->getChildByName(button)->isVisible()) << button;

  // "close_btn": the base is on top again.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(draw->getPanel()->getChildByName("close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(CResTransitionLayer::getResTransitionLayer(), nullptr);
  EXPECT_EQ(log.count("parseError"), 0u);
}

TEST_F(EndToEndTest, TheDiamondShopListsTheOfferAndACardIsBought) {
  CGameApp app;
  CBaseLayer* base = reachTheLoadedBase(app, "e2e-shop");
  auto scene = [] { return engine::Director::getInstance()->getRunningScene(); };
  ASSERT_NE(base, nullptr);
  base->showUI(0, true);
  frames.step();
  auto hud = [&](const char* name) { return testsupport::findByName(CBaseLayer::getBaseLayer()->getUILayout(), name); };

  // "vipshop_btn": 203, the cards of list 1.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  ASSERT_NE(hud("vipshop_btn"), nullptr);
  touch.tapNode(hud("vipshop_btn"));
  VipShopUILayer* shop = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    shop = VipShopUILayer::getVipShopLayer();
    return shop != nullptr && shop->getList(1)->getItems().size() == 2;
  })) << server.output();
  EXPECT_NE(server.output().find("<- 203 msg.get_diamond_shop_send"), std::string::npos);
  EXPECT_TRUE(shop->getList(1)->isVisible());
  EXPECT_EQ(shop->getList(2)->getItems().size(), 1u);
  EXPECT_EQ(shop->getTab(1)->getTitleText(), "Cards");

  // A card, the dialog's OK: 204 for the item of list 1.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(shop->getList(1)->getItems()[0]);
  frames.step();
  CTipsLayer* tips = dynamic_cast<CTipsLayer*>(scene()->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr) << testsupport::dumpTree(scene());
  touch.tapNode(testsupport::findByName(tips, "ok_btn"));
  ASSERT_TRUE(pumpUntil([&] { return shop->hasBought(); })) << server.output();
  const std::string out = server.output();
  const size_t sent = out.find("<- 204 msg.buy_diamond_item_send");
  ASSERT_NE(sent, std::string::npos) << out;
  const std::string line = out.substr(sent, out.find('\n', sent) - sent);
  EXPECT_NE(line.find("product_id: 1"), std::string::npos) << line;
  EXPECT_NE(line.find("type: 1"), std::string::npos) << line;
  EXPECT_EQ(IPublicData::m_accCards.size(), 2u);

  // "back_btn": the shop goes, the base is on top.
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  touch.tapNode(testsupport::findByName(shop, "back_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(VipShopUILayer::getVipShopLayer(), nullptr);
  EXPECT_EQ(log.count("parseError"), 0u);
}

}  // namespace
}  // namespace startuptest

namespace startuptest {
namespace {

// The buildings demo's base, on the devserver's buildings scenario: the
// default base with an army technology centre at level 2 (112), a troop camp
// (113) and a legion fortress (114). Each walk opens one building's panel
// from its menu, presses what a player would press on it and closes it by
// its close button, which brings the building's menu back.
class BuildingsEndToEnd : public EndToEndTest {
 protected:
  BuildingsEndToEnd()
      : EndToEndTest({"--scenario", GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/buildings.txt"}) {
    baseUnits = 14;
  }
  // The building `entity` selected and its menu's `item` pressed; the
  // panel named `name` that opens, once its page is built, or null.
  template <typename Panel>
  Panel* openPanel(int entity, int item, const char* name) {
    auto* building = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(entity));
    EXPECT_NE(building, nullptr) << entity << "\n" << server.output();
    if (building == nullptr) return nullptr;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The login's system notice runs its banner over the panels' lists.
    if (engine::Node* notice = scene->getChildByTag(1011)) notice->removeFromParent();
    CBaseLayer::getBaseLayer()->setUnitSelect(building);
    frames.step();
    EXPECT_NE(CBuildingMenu::getMenu(), nullptr);
    if (CBuildingMenu::getMenu() == nullptr) return nullptr;
    pressMenuItem(item);
    auto* panel = dynamic_cast<Panel*>(scene->getChildByName(name));
    EXPECT_NE(panel, nullptr) << testsupport::dumpTree(scene);
    if (panel == nullptr) return nullptr;
    EXPECT_EQ(panel->getEntityID(), entity);
    // The page is built at the end of the opening animation.
    frames.advance(0.4);
    return panel;
  }
  // The panel's close button: the panel goes and the menu of its building
  // is back.
  void closePanel(BaseInfoLayer* panel, const char* name, int entity) {
    engine::Node* close = testsupport::findByName(panel->getRootNode(), "close_btn");
    ASSERT_NE(close, nullptr) << testsupport::dumpTree(panel);
    touch.tapNode(close);
    frames.step();
    frames.step();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    EXPECT_EQ(scene->getChildByName(name), nullptr) << "no panel left";
    ASSERT_NE(CBuildingMenu::getMenu(), nullptr);
    EXPECT_EQ(CBuildingMenu::getMenu()->getBuilding()->getEntityID(), entity);
  }
  // The texts of the labels drawn on `root` and below.
  static std::vector<std::string> labelTexts(engine::Node* root) {
    std::vector<std::string> texts;
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      if (auto* label = dynamic_cast<engine::Label*>(n)) texts.push_back(label->getString());
      for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(root);
    return texts;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The single line the devserver logged for `what`, or "".
  std::string servedLine(const std::string& what) const {
    const std::string out = server.output();
    const size_t at = out.find(what);
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  }
};

// The steel mine (102): its information page shows its hit points, its rate
// and what it has gathered over its storage; nothing is sent.
TEST_F(BuildingsEndToEnd, TheSteelMinesInformationPageShowsWhatItHasGathered) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-res"), nullptr);
  auto* mine = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->getEntityByID(102));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->getNameID(), 10001);
  const std::string gathered = "120/" + std::to_string(mine->getMaxStorage());
  const size_t sentBefore = server.output().size();
  auto* panel = openPanel<ResInfoLayer>(102, CBuildingMenu::ITEM_INFO, "ResInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getViewType(), BaseInfoLayer::VIEW_INFO);
  const std::vector<std::string> texts = labelTexts(panel->getBg());
  EXPECT_TRUE(has(texts, CMsgTxt::getMsgTxt(563))) << testsupport::dumpTree(panel);
  EXPECT_TRUE(has(texts, gathered)) << gathered << "\n" << testsupport::dumpTree(panel);
  EXPECT_TRUE(has(texts, std::to_string(mine->getCurrentHp()))) << testsupport::dumpTree(panel);
  closePanel(panel, "ResInfoLayer", 102);
  EXPECT_EQ(server.output().find("<- 31 ", sentBefore), std::string::npos) << "no upgrade sent";
}

// A wall piece (105): its information page has the one hit-point line of
// the wall's row.
TEST_F(BuildingsEndToEnd, AWallsInformationPageHasItsOneHitPointLine) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-defense"), nullptr);
  auto* panel = openPanel<DefenseInfoLayer>(105, CBuildingMenu::ITEM_INFO, "DefenseInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getNameID(), 30000);
  const MapRow row = CBuildingData::getBuildingData()->getInfo(30000, 1);
  const std::vector<std::string> texts = labelTexts(panel->getBg());
  EXPECT_TRUE(has(texts, CMsgTxt::getMsgTxt(550))) << testsupport::dumpTree(panel);
  EXPECT_TRUE(has(texts, std::to_string(CBuildingData::getHp(row)))) << testsupport::dumpTree(panel);
  EXPECT_FALSE(has(texts, CMsgTxt::getMsgTxt(752))) << "a wall has no strength line";
  closePanel(panel, "DefenseInfoLayer", 105);
}

// The troop camp (113): its information page lists the troops in stock; a
// touch on the first one dismisses one light tank (26 {id 20001, num 1, lv 1}),
// its count and the troop line go down by one.
TEST_F(BuildingsEndToEnd, TheTroopCampListsTheStockAndATouchDismissesOneUnit) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-camp"), nullptr);
  // The recruit in training at the login has joined the troops.
  ASSERT_TRUE(pumpUntil([&] { return IPublicData::m_produce_info.troops_size() == 2 && idle(); }))
      << server.output();
  auto* panel = openPanel<TroopsInfoLayer>(113, CBuildingMenu::ITEM_INFO, "TroopsInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getNameID(), 10008);
  ASSERT_EQ(panel->getListView()->getItems().size(), 2u) << testsupport::dumpTree(panel);
  engine::Node* first = panel->getListView()->getItems()[0];
  EXPECT_EQ(first->getTag(), 20001);
  const int present = IPublicData::m_nCurTroops;
  ASSERT_NE(panel->getTroopsNum(), nullptr);
  EXPECT_EQ(panel->getTroopsNum()->getString(),
            std::to_string(present) + "/" + std::to_string(IPublicData::m_nMaxTroops));
  frames.advance(0.6);  // the side parts have slid in
  // The item itself: its badge sits in its top corner, which the list's
  // window cuts off.
  touch.tapNode(first);
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 26 msg.cancel_army_produce_reply") == 1; }))
      << server.output();
  EXPECT_NE(servedLine("<- 26 msg.cancel_army_produce_send").find("id: 20001 num: 1 lv: 1"), std::string::npos)
      << server.output();
  auto* num = dynamic_cast<engine::Label*>(first->getChildByName("num"));
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->getString(), "5");
  EXPECT_EQ(IPublicData::m_nCurTroops, present - 1);
  EXPECT_EQ(panel->getTroopsNum()->getString(),
            std::to_string(present - 1) + "/" + std::to_string(IPublicData::m_nMaxTroops));
  ASSERT_TRUE(pumpUntil([] { return idle(); }));
  closePanel(panel, "TroopsInfoLayer", 113);
}

// The technology centre (112, level 2): its technology item lists the troop
// kinds with the light tank selected at level 1; its upgrade goes out as 24,
// and the reply raises the light tank to level 2, where the rebuilt panel
// shows the gate of level 3 in place of the button.
TEST_F(BuildingsEndToEnd, TheTechnologyCentreRaisesTheLightTankAndShowsTheNextGate) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-tech"), nullptr);
  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_corps_info.army_list_size() == 2 && idle(); }))
      << server.output();
  auto* panel = openPanel<TechCenterLayer>(112, CBuildingMenu::ITEM_TECH, "TechCenterLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TechCenterLayer::getTechCenterLayer(), panel);
  EXPECT_EQ(panel->getSelectedKind(), 20001);
  EXPECT_EQ(panel->getSelectedLv(), 1);
  ASSERT_NE(panel->getUpBtn(), nullptr) << testsupport::dumpTree(panel);
  ASSERT_TRUE(panel->getUpBtn()->isVisible());
  EXPECT_FALSE(panel->getTipSp()->isVisible());
  frames.advance(0.3);
  touch.tapNode(testsupport::findByName(panel->getBg(), "lvup_btn"));
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 24 msg.update_army_reply") == 1 && idle(); }))
      << server.output();
  EXPECT_NE(servedLine("<- 24 msg.update_army_send").find("id: 20001"), std::string::npos) << server.output();
  ASSERT_TRUE(pumpUntil([&] { return panel->getSelectedLv() == 2; })) << server.output();
  EXPECT_EQ(panel->getSelectedKind(), 20001);
  EXPECT_FALSE(panel->getUpBtn()->isVisible()) << "level 3 needs a centre of level 3";
  EXPECT_TRUE(panel->getTipSp()->isVisible());
  closePanel(panel, "TechCenterLayer", 112);
  EXPECT_EQ(TechCenterLayer::getTechCenterLayer(), nullptr);
}

// The legion fortress (114): its information page asks for the support
// troops (70) and lists two light tanks of level 1 and one of level 2, a
// population of 3; the first one's press sends one back (39 {id 20001,
// lv 1, num 1}): its count reads 1 and the troop line 2 over the capacity.
TEST_F(BuildingsEndToEnd, TheFortressListsItsSupportTroopsAndSendsOneBack) {
  CGameApp app;
  ASSERT_NE(reachTheLoadedBase(app, "e2e-fortress"), nullptr);
  auto* panel = openPanel<LegionInfoLayer>(114, CBuildingMenu::ITEM_INFO, "LegionInfoLayer");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(LegionInfoLayer::getLegionInfoLayer(), panel);
  ASSERT_TRUE(pumpUntil([&] { return panel->getListView()->getItems().size() == 2 && idle(); }))
      << server.output();
  // The request names the player's legion (none on this scenario's login; a
  // walk before this one in the process may have left one).
  EXPECT_NE(servedLine("<- 70 msg.get_fortress_info_send")
                .find("legion_id: " + std::to_string(IPublicData::m_nLegion) + " "),
            std::string::npos)
      << server.output();
  EXPECT_EQ(panel->getSupportPopulation(), 3);
  const std::string capacity = std::to_string(panel->getTroopCapacity());
  ASSERT_NE(panel->getTroopLabel(), nullptr);
  EXPECT_EQ(panel->getTroopLabel()->getString(), "3/" + capacity);
  frames.advance(0.6);  // the side parts have slid in
  engine::Node* first = panel->getListView()->getItems()[0];
  touch.tapNode(first);
  frames.step();
  ASSERT_TRUE(pumpUntil([&] { return timesServed("-> 39 msg.del_support_army_reply") == 1 && idle(); }))
      << server.output();
  EXPECT_NE(servedLine("<- 39 msg.del_support_army_send").find("id: 20001 num: 1 lv: 1"), std::string::npos)
      << server.output();
  auto* num = dynamic_cast<engine::Label*>(first->getChildByName("num"));
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->getString(), "1");
  EXPECT_EQ(panel->getSupportPopulation(), 2);
  EXPECT_EQ(panel->getTroopLabel()->getString(), "2/" + capacity);
  closePanel(panel, "LegionInfoLayer", 114);
}

}  // namespace
}  // namespace startuptest
