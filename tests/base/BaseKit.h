#pragma once
// Fixture of the home base tests: the widgets' engine and scene, the small
// tables of tests/fixtures/base (texts, VIP, stamina, system parameters,
// level-up experience, buildings, unit kinds, animations, sounds and the
// HUD's ui.xml keys), sprite frames made up on demand (10 x 10 points), and
// a real session against a loopback game server, so that every request is
// read back as the server got it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CAnimationConfig.h"
#include "data/CBuildingData.h"
#include "data/CLevelupExpXml.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/StaminaXMLData.h"
#include "data/UIConfig.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/CPromptMsg.h"
#include "engine/ui/Layout.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Helper.h"
#include "session/CCommonHandleMsg.h"
#include "session/ComService.h"
#include "session/NetLoadingLayer.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/WidgetsTestBase.h"

namespace basekit {

using testsupport::GameTestServer;

inline constexpr int kUid = 5150;
inline const char kSession[] = "base-kit";

// The home base with its fields in reach of the tests.
class BasePeer : public CBaseLayer {
 public:
  using CBaseLayer::m_bBuildCreating;
  using CBaseLayer::m_bReportRole;
  using CBaseLayer::m_nResTransType;
  using CBaseLayer::m_nAllPvpCD;
  using CBaseLayer::m_nRepairSoundID;
  using CBaseLayer::m_nSheildBuyCD;
  using CBaseLayer::m_nSheildCD;
  using CBaseLayer::m_nShopCanBuildNum;
  using CBaseLayer::m_pExpBar;
  using CBaseLayer::m_pGoldBar;
  using CBaseLayer::m_pShieldLabel;
  using CBaseLayer::m_pShieldTimeLabel;
  using CBaseLayer::m_pShopNumLabel;
  using CBaseLayer::m_pStaminaLabel;
  using CBaseLayer::m_pSteelBar;
  using CBaseLayer::m_pVipBuffLabel;
  using CBaseLayer::m_pWorkerLabel;
  using CBaseLayer::m_vecBossInfo;
  using CBaseLayer::m_vecButtonList;
  using CBaseLayer::m_vecSelectUnits;
};

class BaseTest : public widgetstest::WidgetsTest {
 public:
  using WidgetsTest::audio;
  using WidgetsTest::frames;

 protected:
  void SetUp() override {
    // These tables come before the widgets' and the shipped ones.
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/base", true);
    WidgetsTest::SetUp();
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Size(960, 640);  // s = 720 / 640 on the 1280 x 720 view
    engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
    ui = std::make_unique<UIConfig>();
    ASSERT_TRUE(ui->init());
    addTable(CVipInfoData::create());
    addTable(StaminaXMLData::create());
    addTable(CSysParam::create());
    addTable(CLevelupExpXml::create());
    addTable(CBuildingData::create());
    addTable(CUnitConfig::create());
    addTable(CAnimationConfig::create());
    resetPlayer();
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    IPublicData::setSessionIdentity(kUid, kSession);
  }
  void TearDown() override {
    resetPlayer();
    WidgetsTest::TearDown();
  }

  template <class T>
  void addTable(T* table) {
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
  }

  static void resetPlayer() {
    IPublicData::m_nLv = 1;
    IPublicData::m_nExp = 0;
    IPublicData::m_nVipLv = 0;
    IPublicData::m_nVip_lv_buff = 0;
    IPublicData::m_nStamina = 0;
    IPublicData::m_nStamina_cd = -1;
    IPublicData::m_nStamina_buy = 0;
    IPublicData::m_nMaxWorker = 1;
    IPublicData::m_nCurWorker = 0;
    IPublicData::m_nGold = IPublicData::m_nSteel = IPublicData::m_nDiamond = 0;
    IPublicData::m_nGoldStore = IPublicData::m_nSteelStore = IPublicData::m_nAtomicStore = 0;
    IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 0;
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_task_info_everyday.Clear();
    IPublicData::m_task_achievement.Clear();
    CBaseLayer::m_bIsNewPlayerIsOver = false;
  }

  // An army well above the troops-low share: battle starts go on at once.
  static void armyOfHalfTheCapacity() {
    IPublicData::m_nCurTroops = 50;
    IPublicData::m_nMaxTroops = 100;
  }

  // The base as the loading screen makes it; its first request (10 or 13)
  // armed the wait overlay, which swallows touches and is lifted here.
  BasePeer* makeBase() {
    auto* made = engine::createNode<BasePeer>();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made != nullptr ? made->getParent() : nullptr, scene);
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) {
      wait->setCmdRecv(10);
      wait->setCmdRecv(13);
    }
    base = made;
    return made;
  }

  std::vector<GameTestServer::Frame> requests() const { return testsupport::requestsOf(server); }
  std::vector<GameTestServer::Frame> sentBy(const std::function<void()>& act, float dt = 1.0f / 60) {
    return testsupport::requestsSentBy(server, act, dt);
  }
  // A reply or push straight into the base's receiver, as the session's
  // dispatch hands it over (the body as the server would send it).
  void recv(int cmd, const google::protobuf::MessageLite& m) {
    const std::string body = m.SerializePartialAsString();
    base->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }
  std::vector<int> cmdsSentBy(const std::function<void()>& act, float dt = 1.0f / 60) {
    return testsupport::commandsSentBy(server, act, dt);
  }

  // The first node of that name under `root`, depth first.
  static engine::Node* find(engine::Node* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
      if (engine::Node* found = find(child, name)) return found;
    return nullptr;
  }
  engine::Node* hud(const char* name) const { return find(base->getUILayout(), name); }
  // The rising prompts on the scene that show that picture.
  size_t promptsOf(int picture) const {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "pzts_" + std::to_string(picture) + ".png");
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) {
      if (dynamic_cast<CPromptMsg*>(child) == nullptr) continue;
      for (engine::Node* content : child->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(content);
        n += sprite != nullptr && frame != nullptr && sprite->getSpriteFrame() == frame;
      }
    }
    return n;
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  std::unique_ptr<UIConfig> ui;

 public:
  BasePeer* base = nullptr;
};

// A barracks (10009, level 1) of the player with entity id `id` on the home
// base's map (made when the base has none), for the panels that open on one.
inline CEntity* barracksAt(int id) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base == nullptr || CUnitMgr::getUnitMgr() == nullptr) return nullptr;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) {
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    if (map == nullptr) return nullptr;
    base->addChild(map);
  }
  return CUnitMgr::getUnitMgr()->createBuildingUnit(
      IPublicData::m_nUID, 10009, 1, map->convertTileToMapCoord(engine::Vec2(20, 20)), id, true);
}

}  // namespace basekit
