#include "session/CArmorRealmScene.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "base/AttackTipLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "data/CLoginConfig.h"
#include "data/CMsgTxt.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/events/EventMouse.h"
#include "engine/scene/Layer.h"
#include "engine/storage/UserDefault.h"
#include "messages/msg.pb.h"
#include "progression/SetLayer.h"
#include "session/CGameApp.h"
#include "session/CLoadingLayer.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "session/IMsgHandler.h"
#include "session/PlatformBridge.h"
#include "social/CChatLayer.h"

CArmorRealmScene::~CArmorRealmScene() {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  if (dispatcher) {
    if (mouseListener) dispatcher->removeEventListener(mouseListener);
    // The listeners call into this scene; none may outlive it.
    for (engine::EventListener* listener : customListeners) {
      if (listener) dispatcher->removeEventListener(listener);
    }
  }
  delete msgHandler;
  delete uiConfig;
  engine::log("~CArmorRealmScene");
}

CArmorRealmScene* CArmorRealmScene::create() {
  auto* scene = new (std::nothrow) CArmorRealmScene();
  if (!scene) return nullptr;
  if (!scene->init()) {
    scene->release();
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool CArmorRealmScene::init() {
  engine::log("before CArmorRealmScene::init");
  if (!engine::Scene::init()) return false;

  SetLayer::startConfig();

  // Without it there is no server list and no design size; the scene still
  // runs (screens fall back to the window size) and the log says why.
  if (CLoginConfig* loginConfig = CLoginConfig::create()) {
    addChild(loginConfig);
  } else {
    engine::log("CArmorRealmScene::init: no login configuration");
  }
  if (CMsgTxt* texts = CMsgTxt::create()) addChild(texts);

  uiConfig = new UIConfig();
  uiConfig->init();

  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = director->getOpenGLView();
  if (view && DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    view->setDesignResolutionSize(DEFAULT_RESOLUTION.width, DEFAULT_RESOLUTION.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
  }
  const engine::Size win = director->getWinSize();
  engine::log("----winSize:width=%f, height=%f;", win.width, win.height);

  engine::EventDispatcher* dispatcher = director->getEventDispatcher();
  mouseListener = engine::EventListenerMouse::create();
  mouseListener->onMouseScroll = [this](engine::EventMouse* event) { onMouseScroll(event); };
  dispatcher->addEventListenerWithSceneGraphPriority(mouseListener, this);

  // Registration order is the order of the table of events.
  customListeners[0] = dispatcher->addCustomEventListener(
      "loginok", [this](engine::EventCustom* e) { sdkLoginOK(e); });
  customListeners[1] =
      dispatcher->addCustomEventListener("sdkInit", [this](engine::EventCustom* e) { sdkInit(e); });
  customListeners[2] =
      dispatcher->addCustomEventListener("sdkQuit", [this](engine::EventCustom* e) { sdkQuit(e); });
  customListeners[3] = dispatcher->addCustomEventListener(
      "restart", [this](engine::EventCustom* e) { appRestart(e); });
  customListeners[4] =
      dispatcher->addCustomEventListener("payok", [this](engine::EventCustom* e) { sdkPayOk(e); });
  customListeners[5] = dispatcher->addCustomEventListener(
      "wxbindok", [this](engine::EventCustom* e) { wxBindok(e); });

  // The global receiver is the first receiver registered, so it hears every
  // message before the screens do.
  msgHandler = IMsgHandler::createMsgHandler();

  engine::log("after CArmorRealmScene::init");
  return true;
}

void CArmorRealmScene::onEnter() {
  engine::Scene::onEnter();
  PlatformBridge::getInstance()->doSdkBeginInit();
}

// ---- the host's events ---------------------------------------------------------

void CArmorRealmScene::sdkInit(engine::EventCustom* event) {
  if (event) delete[] static_cast<char*>(event->getUserData());
  scheduleOnce([this](float dt) { initOK(dt); }, 0.1f, "CArmorRealmScene::initOK");
  engine::log("initOK");
}

void CArmorRealmScene::initOK(float) {
  engine::log("ArmorRealmScene function initOK");
  CLoadingLayer* loading = CLoadingLayer::create();
  if (loading && engine::UserDefault::getInstance()->getBoolForKey("showPermission", false)) {
    loading->setLoginType(1);
    PlatformBridge::getInstance()->doSdkLogin(true);
  }
}

void CArmorRealmScene::sdkLoginOK(engine::EventCustom* event) {
  if (event) {
    char* buffer = static_cast<char*>(event->getUserData());
    if (buffer) {
      // The buffer holds at most 99 characters and its zero; never read past
      // it even if a sender forgot the zero.
      IPublicData::m_sPUid.assign(buffer, strnlen(buffer, kMaxLoginUid));
      engine::UserDefault::getInstance()->setStringForKey("puid", IPublicData::m_sPUid);
      delete[] buffer;
    }
    scheduleOnce([this](float dt) { loginOK(dt); }, 0.1f, "CArmorRealmScene::loginOK");
  }
  engine::log("loginOK");
}

void CArmorRealmScene::loginOK(float) {
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->loadServerList();
}

void CArmorRealmScene::wxBindok(engine::EventCustom* event) {
  if (!event) return;
  auto* record = static_cast<SocialBindResult*>(event->getUserData());
  if (!record) return;
  IPublicData::m_sPUid = record->platformUid;
  IPublicData::m_sWXID = record->socialId;
  engine::UserDefault::getInstance()->setStringForKey("puid", record->socialId);
  scheduleOnce([this](float dt) { loginOK(dt); }, 0.1f, "CArmorRealmScene::loginOK");
  delete record;
}

void CArmorRealmScene::sdkPayOk(engine::EventCustom* event) {
  if (event) {
    if (auto* record = static_cast<PurchaseResult*>(event->getUserData())) {
      // The platform may report a purchase again while it waits: one kept
      // purchase per transaction.
      bool known = false;
      for (const PurchaseResult& kept : m_vecPendingPurchases)
        known = known || kept.transactionId == record->transactionId;
      if (known) {
        engine::log("sdkPayOk: purchase of product %d is already kept", record->productId);
      } else {
        m_vecPendingPurchases.push_back(std::move(*record));
      }
      delete record;
      sendPendingPurchases();
    }
  }
  engine::log("sdkPayOk");
}

void CArmorRealmScene::sendPendingPurchases() {
  static const char kRetryKey[] = "CArmorRealmScene::sendPendingPurchases";
  if (m_vecPendingPurchases.empty()) return;
  // A request without a session is refused by the server and the purchase
  // would be lost: it waits for the next login instead.
  if (IPublicData::m_nUID == 0 || IPublicData::m_sSession.empty()) {
    if (!isScheduled(kRetryKey)) {
      engine::log("sdkPayOk: no session; %zu purchase(s) kept until the login",
                  m_vecPendingPurchases.size());
      schedule([this](float) { sendPendingPurchases(); }, kPurchaseRetryInterval, kRetryKey);
    }
    return;
  }
  if (isScheduled(kRetryKey)) unschedule(kRetryKey);
  std::vector<PurchaseResult> purchases;
  purchases.swap(m_vecPendingPurchases);
  for (const PurchaseResult& purchase : purchases) {
    auto buy = baserequests::WithIdentity<msg::buy_diamond_send>();
    buy.set_transaction_id(purchase.transactionId);
    buy.set_product_id(purchase.productId);
    baserequests::Send(202, buy);
  }
}

void CArmorRealmScene::sdkQuit(engine::EventCustom* event) {
  if (event && reinterpret_cast<intptr_t>(event->getUserData()) == 2) {
    engine::Director::getInstance()->resume();
    engine::Director::getInstance()->end();
  }
  engine::log("sdkQuit");
}

void CArmorRealmScene::onMouseScroll(engine::EventMouse* event) {
  if (!event) return;
  const float steps = event->getScrollY();
  if (!std::isfinite(steps)) return;
  CTileMap* map = CTileMap::getTileMap();
  if (!map) return;
  map->scaleMap(map->clampZoom(map->getScaleMap() * std::pow(kWheelStepFactor, steps)));
}

// ---- starting over ----------------------------------------------------------------

void CArmorRealmScene::removeLayers(engine::Node* keep) {
  // A copy: removing children must not disturb the walk.
  for (engine::Node* child : getChildren()) {
    if (!dynamic_cast<engine::Layer*>(child)) continue;
    if (child == keep) continue;
    engine::log("CArmorRealmScene::restart pLayer = %p", static_cast<void*>(child));
    removeChild(child, true);
  }
}

void CArmorRealmScene::restart(float) {
  CGameApp* app = CGameApp::getInstance();
  restartSession(app && app->needRelogin());
}

bool CArmorRealmScene::loginScreenUp() {
  if (!CLoadingLayer::getLoadingLayer()) return false;
  // Still logging in or loading: nothing is torn down, the wait overlay
  // included. Only a shown attack lock ends (it asks the home base for a
  // new login); it would otherwise swallow every touch for good.
  if (AttackTipLayer* tip = AttackTipLayer::getAttackTipLayer()) tip->restart();
  return true;
}

void CArmorRealmScene::restartSession(bool relogin) {
  engine::log("before CArmorRealmScene::restart");
  if (loginScreenUp()) return;
  engine::log("CArmorRealmScene::restart pApp = %p",
              static_cast<void*>(engine::Application::getInstance()));
  // Without a re-login the chat panel stays (it is made when missing, so one
  // exists afterwards).
  engine::Node* keep = nullptr;
  if (!relogin) {
    keep = getChildByTag(CChatLayer::kTag);
    if (!keep) keep = CChatLayer::getChatLayer();
  }
  removeLayers(keep);

  ComService::ShareComService()->ShutDown();
  IPublicData::resetData();
  if (relogin) {
    engine::log("CArmorRealmScene::restart needRelogin");
    // uid, session, level and rank go; both offline times become now; nothing
    // of the previous account's lists stays.
    IPublicData::dropSession(true);
  }
  CTransitionLayer::createWithCallback([] { CBaseLayer::create(); });
  if (CGameApp* app = CGameApp::getInstance()) app->clearRelogin();
}

void CArmorRealmScene::appRestart(engine::EventCustom*) {
  CLoadingLayer::m_bSdkLogin = false;
  if (loginScreenUp()) return;
  engine::log("CArmorRealmScene::appRestart pApp = %p",
              static_cast<void*>(engine::Application::getInstance()));
  returnToLoginScreen();
}

void CArmorRealmScene::returnToLoginScreen() {
  removeLayers(nullptr);
  scheduleOnce([this](float dt) { dealyLoad(dt); }, 0.1f, "CArmorRealmScene::dealyLoad");
}

void CArmorRealmScene::dealyLoad(float) {
  engine::log("CArmorRealmScene::dealyLoad()");
  ComService::ShareComService()->ShutDown();
  IPublicData::resetData();
  // uid 0, empty session, level 0, offline times now; the rank stays.
  IPublicData::dropSession(false);
  CLoadingLayer::m_bSdkLogin = false;
  CLoadingLayer::create();
}

void CArmorRealmScene::delayQuit(float) {
  engine::Director::getInstance()->resume();
  engine::Director::getInstance()->end();
}

// ---- configuration tables ---------------------------------------------------------

void CArmorRealmScene::initXml() {
  if (xmlLoaded) return;
  // All 22 tables in their order; one that fails to load is named in the log
  // and left out.
  ConfigTableSet::createAll(this);
  xmlLoaded = true;
}
