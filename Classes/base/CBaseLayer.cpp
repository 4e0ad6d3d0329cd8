/*
 * Runs the home base screen: it puts the layer into the scene, asks the server for the player,
 * builds the base and keeps the shop badge up to date. The buildings wait in m_baseInfo, which
 * must be filled before updateInitBuildings() starts the load. initBuidlings() then takes one
 * entry per frame through placeBuilding(), and on the empty list finishBuildingLoad() counts what
 * can still be built and turns the map touches on. Store limits, level and identity are shared
 * through IPublicData. The tile map and the unit manager are fetched afresh at each use and may be
 * null.
 */
#include "base/CBaseLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBuildingMenu.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/ShopUILayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CBuildingData.h"
#include "data/CLoginConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "messages/msg.pb.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/AttackLayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/CLoadingLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"
#include "session/UserNameSetLayer.h"
#include "social/CChatLayer.h"
#include "widgets/LayerTouch.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/GuideLayer.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

bool CBaseLayer::m_bIsNewPlayerIsOver = false;

using baserequests::parsed;
using baserequests::Send;
using baserequests::WithIdentity;

namespace {

// Building kinds the loading treats apart.
constexpr int kHeadquarters = 10000;
constexpr int kWallAnimation = 91;
constexpr int kBaseMusic = 20;
constexpr int kLevelWithOpeningScript = 26;

}  // namespace

// Searches by tag on each call instead of keeping a pointer, so no stale one is left after the
// base goes. The answer is null when the tag finds nothing or a layer of another type, and callers
// must test for it.
CBaseLayer* CBaseLayer::getBaseLayer() {
  return dynamic_cast<CBaseLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BASE));
}

CBaseLayer* CBaseLayer::create() { return engine::createNode<CBaseLayer>(); }

// The order matters: the shop and the menu go while the tree still holds
// them, the guide last, after the layer's own listeners.
CBaseLayer::~CBaseLayer() {
  // Tag 1016 is shared with the diamond shop and the general search: only
  // the building shop, whose planned building lives on this base, goes.
  if (auto* shop = dynamic_cast<ShopUILayer*>(ShareFunction::getLayerByTag(LAYER_TAG_SHOP)))
    shop->removeFromParent();
  CBuildingMenu::showMenu(false);
  // The callback captures `this` and is registered with the dispatcher rather than bound to this
  // node, so without the removal a later "levelUp" event would call into a destroyed layer.
  if (m_pLevelUpListener != nullptr)
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pLevelUpListener);
  engine::log("~CBaseLayer");
  GuideLayer::stopGuide();
}

bool CBaseLayer::init() {
  engine::log("before CBaseLayer::init");
  if (!engine::Layer::init()) return false;
  std::srand(static_cast<unsigned>(engine::Clock::wallSeconds()));
  IPublicData::m_nBattleType = 0;  // no battle runs while the base is shown
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile(ShareFunction::formatInt("ui/bloodbar@%d.plist", RESOLUTION));
  frames->addSpriteFramesWithFile(ShareFunction::formatInt("ui/chassis@%d.plist", RESOLUTION));

  // Placed before any building is loaded, because placeBuilding() and the counting methods reach
  // the manager through getUnitMgr(). As a child it goes away with the base.
  if (CUnitMgr* units = CUnitMgr::create()) addChild(units);  // it makes itself current

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  if (engine::Sprite* mask = engine::Sprite::create("base_mask.png")) {
    const engine::Size size = mask->getContentSize();
    if (size.width > 0 && size.height > 0) {
      // The 20 extra points leave 10 over on each side once the mask is centred. A mask 480 wide
      // on a visible width of 1900 is scaled by 1920 / 480 = 4.
      mask->setScaleX((visible.width + 20) / size.width);
      mask->setScaleY((visible.height + 20) / size.height);
    }
    mask->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(mask, 5);
  }

  setKeyboardEnabled(true);
  m_pLevelUpListener =
      engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
          "levelUp", [this](engine::EventCustom* event) { levelUp(event); });

  // The layer attaches itself here, so the code that calls create() must not add it to a parent
  // again.
  setTag(kTag);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
    scene->addChild(this, 0, kTag);
  engine::AudioEngine::getInstance()->stopAllEffects();
  // Runs after the layer has joined the scene, so whatever is called from it can already find the
  // base by its tag.
  initLayer();
  engine::log("after CBaseLayer::init");
  return true;
}

void CBaseLayer::onExit() {
  engine::Layer::onExit();
  // Only a panel that exists: one made here while the scene is being
  // cleared would outlive the clear.
  if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->setVisible(false);
}

// A uid of 0 means that no login has been answered yet, so the full login goes out; otherwise uid
// and session are enough to ask for the player's data.
void CBaseLayer::sendFirstRequest() {
  if (IPublicData::m_nUID == 0) {
    sendLogin();
  } else {
    // A restart of a session whose player is known.
    Send(13, WithIdentity<msg::user_info_send>());
  }
}

// Sends the platform's identifiers instead of using WithIdentity(), since uid and session are not
// known before the login.
void CBaseLayer::sendLogin() {
  msg::login_send login;
  login.set_channel(IPublicData::m_nChannel);
  login.set_pid(IPublicData::m_nPid);
  login.set_puid(IPublicData::m_sPUid);
  login.set_sid(IPublicData::m_nSid);
  login.set_wx_id(IPublicData::m_sWXID);
  login.set_check(CLoadingLayer::m_bFileCheck ? 1 : 0);
  Send(ComService::kLoginCmd, login);
}

void CBaseLayer::levelUp(engine::EventCustom* event) {
  if (event != nullptr) {
    // The user data is the previous level itself, packed into the pointer value, not an address.
    // Whoever fires "levelUp" has to pack it the same way, and it must not be dereferenced.
    const int previous = static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData()));
    LevelUpLayer::createLevelUpLayer(previous, IPublicData::m_nLv, 0);
    initUserInfo();
  }
  // Tests for equality, so a rise from 25 straight to 27 does not run the script. This part and
  // the platform report also run when `event` is null; only the window is skipped then.
  if (IPublicData::m_nLv == kLevelWithOpeningScript) {
    LuaFunc::initLua("script/bb_open.lua", false);
    LuaFunc::callCheckLv(kLevelWithOpeningScript);
  }
  PlatformBridge::getInstance()->doSdkUpgrade(IPublicData::m_nLv);
  engine::log("levelUp");
}

void CBaseLayer::updateInitBuildings() {
  engine::log("start initBuidlings()");
  IPublicData::m_nMaxTroops = 0;
  if (CTileMap* map = CTileMap::getTileMap()) map->clearUnable();
  // The loading layer gets the total here, before initBuidlings() starts to shorten the list.
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer())
    loading->setBaseBuilds(m_baseInfo.builds_size());
  schedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::initBuidlings));
  engine::log("end initBuidlings()");
}

// Runs once per frame, so other work and drawing go on between two buildings. Three entries take
// three frames, and the fourth finds the list empty and finishes; an empty base finishes on its
// first step.
void CBaseLayer::initBuidlings(float) {
  if (m_baseInfo.builds_size() == 0) {
    finishBuildingLoad();
    return;
  }
  // A copy: the entry leaves the list before the building is made.
  const msg::build_info build = m_baseInfo.builds(0);
  m_baseInfo.mutable_builds()->DeleteSubrange(0, 1);
  placeBuilding(build);
  // Counted for skipped buildings too, so the steps add up to the total given to setBaseBuilds().
  // The entry has left the list either way, and a bad one cannot hold up the load.
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->addBaseProgress();
}

bool CBaseLayer::placeBuilding(const msg::build_info& build) {
  const int type = build.type();
  CTileMap* map = CTileMap::getTileMap();
  const engine::Vec2 tile(static_cast<float>(build.posx()), static_cast<float>(build.posy()));
  // Without a map this test is passed over, and the building is turned away further down, after
  // the headquarters id has been noted and a boss request may have gone out.
  if (map != nullptr && !map->isLicitTile(tile)) {
    engine::log("CBaseLayer: building %d (kind %d) at (%d, %d) off the map: skipped", build.id(),
                type, build.posx(), build.posy());
    return false;
  }
  if (type == kHeadquarters) m_nCastleID = build.id();
  // A boss building at level 0 asks for nothing. The request names the building's kind (10015 to
  // 10019), not its own id.
  if (basetiles::isBossBuilding(type) && build.lv() > 0) {
    auto request = WithIdentity<msg::get_boss_info_send>();
    request.set_build_id(type);
    Send(90, request);
  }
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (map == nullptr || units == nullptr) {
    engine::log("CBaseLayer: building %d (kind %d) skipped: no map or unit manager", build.id(),
                type);
    return false;
  }
  const engine::Vec2 point = map->convertTileToMapCoord(tile);
  auto* building = dynamic_cast<CBuildingUnit*>(
      units->createBuildingUnit(IPublicData::m_nUID, type, build.lv(), point, build.id(), true));
  if (building == nullptr) {
    engine::log("CBaseLayer: building %d (kind %d, level %d) at (%d, %d) could not be made",
                build.id(), type, build.lv(), build.posx(), build.posy());
    return false;
  }
  // Only a building that stands adds its storage: one refused (its id
  // already stands, as after a second base reply) would count twice.
  alterRescuoreStore(type, build.lv(), false);
  if (build.build_time() > 0) building->setBuildTime(build.build_time());
  building->setStoreResource(build.res_store());
  if (building->getType() == UNIT_WALL) {
    if (build.flag() >= 1) {
      if (CAnimation* mark = CAnimation::createAnimation(kWallAnimation, engine::Vec2::ZERO))
        building->addChild(mark, 2000);
    }
    units->createWall(IPublicData::m_nUID, building);
  }
  return true;
}

void CBaseLayer::finishBuildingLoad() {
  initUserInfo();
  // Has to follow the last placeBuilding(), because it counts the buildings that stand and needs
  // the headquarters' level.
  getShopCanBuildNum();
  if (auto* transition =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION)))
    transition->stopTrans();
  // Without this the empty list would bring initBuidlings() back here on every frame.
  unschedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::initBuidlings));
  reportProgress(2);
  scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updatePlayMusic), 2.0f);
  registerMapTouches();
}

// finishBuildingLoad() runs again after each further load; the flag keeps the layer from being
// attached a second time.
void CBaseLayer::registerMapTouches() {
  if (m_bMapTouchesOn) return;
  m_bMapTouchesOn = true;
  LayerTouch().attach(this, false);
}

void CBaseLayer::updatePlayMusic(float) { ShareFunction::MusicPlay(kBaseMusic); }

// Cards of equal type compare false both ways, the strict ordering that std::sort requires of its
// comparison.
bool CBaseLayer::compareCard(const msg::acc_card& a, const msg::acc_card& b) {
  return a.type() < b.type();
}

// The level of the first headquarters still alive; 0 means there is none or no unit manager.
int CBaseLayer::getCastleLv() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return 0;
  for (CEntity* entity : units->getEntityByNameID(kHeadquarters))
    if (!entity->isDead()) return entity->getLv();
  return 0;
}

// Raises the player's store limits by what a building of this kind and level holds. With `upgrade`
// only the gain over the level below is added, because that level was counted before.
void CBaseLayer::alterRescuoreStore(int type, int level, bool upgrade) {
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow* row = table != nullptr ? table->findInfo(type, level) : nullptr;
  if (row == nullptr || row->empty()) return;
  // A producer keeps what it makes in its own store.
  if (static_cast<int>(CBuildingData::getProduceSpeed(*row)) != 0) return;
  msg::resource_info storage;
  CBuildingData::getStorage(*row, storage);
  long long gold = storage.gold();
  long long steel = storage.steel();
  long long oil = storage.oil();
  // If level 2 stores 1000 and level 3 stores 2500, an upgrade to 3 adds 1500. Level 1 has no
  // level below it, so it always adds its full amount.
  if (level >= 2 && upgrade) {
    if (const MapRow* below = table->findInfo(type, level - 1)) {
      msg::resource_info previous;
      CBuildingData::getStorage(*below, previous);
      gold -= previous.gold();
      steel -= previous.steel();
      oil -= previous.oil();
    }
  }
  // The amounts are worked out in long long and brought back into the int limit through
  // saturate::add, so a large total does not wrap round to a negative one.
  auto add = [](int& store, long long amount) { store = saturate::add(store, amount); };
  add(IPublicData::m_nGoldStore, gold);
  add(IPublicData::m_nSteelStore, steel);
  // The oil amount is kept under m_nAtomicStore; there is no separate oil limit here.
  add(IPublicData::m_nAtomicStore, oil);
  initUserInfo();
}

void CBaseLayer::getShopCanBuildNum() {
  // The limits depend on the headquarters' level, so until placeBuilding() has noted a
  // headquarters there is nothing to count.
  if (m_nCastleID == 0) {
    m_nShopCanBuildNum = 0;
    return;
  }
  const int castleLv = getCastleLv();
  CBuildingData* table = CBuildingData::getBuildingData();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  long long count = 0;
  if (table != nullptr && units != nullptr) {
    for (int type = 1; type <= 3; ++type) {
      for (const MapRow& row : table->getArrayByType(type)) {
        int built = 0;
        // Only the player's own living buildings use up the limit.
        for (CEntity* e : units->getEntityByNameID(CBuildingData::getID(row)))
          if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) ++built;
        // Each row adds its limit less what stands: a limit of 5 with 3 built adds 2. Rows of type
        // 3 also add the VIP allowance, so 1 more there makes 3. A kind built beyond its limit
        // lowers the sum.
        count += CBuildingData::getMaxCount(row, castleLv) - built;
        if (type == 3) count += CBuildingData::getVipMaxCount(row, IPublicData::m_nVipLv);
      }
    }
  }
  m_nShopCanBuildNum = saturate::toInt(count);
  updateShopNum();
}

void CBaseLayer::updateShopNum() {
  if (m_pShopNumLabel == nullptr) return;
  engine::Node* badge = m_pShopNumLabel->getParent();
  // Hiding the parent hides the number with it, so the old text can stay until the badge is shown
  // again.
  if (m_nShopCanBuildNum <= 0) {
    if (badge != nullptr) badge->setVisible(false);
    return;
  }
  if (badge != nullptr) badge->setVisible(true);
  // 99 is still written out; from 100 on the badge reads "99+".
  m_pShopNumLabel->setString(m_nShopCanBuildNum > 99 ? std::string("99+")
                                                     : std::to_string(m_nShopCanBuildNum));
}

void CBaseLayer::reportProgress(float amount) {
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->setProgress(amount);
}

// The delay is an action of this layer, so it ends with the layer and the captured `this` is not
// used after that.
void CBaseLayer::showLoginThreeLayerLater() {
  // The daily draw may be built from here; it must not be built during the
  // dispatch pass that delivered the notices.
  runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                     engine::CallFunc::create([this] { showLoginThreeLayer(2); })));
}

// Opens at most one window per call. Kind 2 prefers the daily draw and falls through to the attack
// report when no draw is due; kind 3 goes straight to the report. With both due, a call with 2
// opens only the draw, and the report needs another call with 3.
void CBaseLayer::showLoginThreeLayer(int kind) {
  if (kind == 2 && m_bDailyDraw) {
    CDailyLotteryLayer::create();
    return;
  }
  if ((kind == 2 || kind == 3) && IPublicData::b_BeAttacked) AttackLayer::create();
}

