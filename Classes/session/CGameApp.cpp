#include "session/CGameApp.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/EliteBattleLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "battlesim/CBattleRandom.h"
#include "data/IPublicData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/storage/UserDefault.h"
#include "session/CArmorRealmScene.h"
#include "session/ComService.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

CGameApp::~CGameApp() {
  // Every way out of a launched game ends here (a confirmed quit, the idle
  // logout, the host stopping its loop), while the login configuration's own
  // store of the time runs only if the main scene is ever torn down.
  if (mainScene != nullptr) IPublicData::saveTimeByType(TIME_OFFLINE);
  ComService::StopComm();
}

CGameApp* CGameApp::getInstance() {
  return dynamic_cast<CGameApp*>(engine::Application::getInstance());
}

void CGameApp::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  attrs.multisamplingCount = 0;
  engine::Application::setGLContextAttrs(attrs);
}

bool CGameApp::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  if (!director->getOpenGLView()) director->setOpenGLView(engine::GLView::create("MainApp"));
  engine::Size win = director->getWinSize();
  engine::log("----winSize:width=%f, height=%f;", win.width, win.height);

  director->setDisplayStats(true);
  director->setProjection(engine::Director::Projection::_2D);
  director->setAnimationInterval(1.0 / 60);
  engine::log("before CBaseScene::create");
  director->setDisplayStats(false);
  win = director->getWinSize();
  engine::log("----winSize:width=%f, height=%f;", win.width, win.height);

  // Both generators start from the clock, so launches differ; a battle that
  // must play out exactly as recorded seeds the battle generator again.
  const auto launchSeed = static_cast<uint32_t>(engine::Clock::wallSeconds());
  std::srand(launchSeed);
  CBattleRandom::seed(launchSeed);

  CArmorRealmScene* scene = CArmorRealmScene::create();
  engine::log("after CArmorRealmScene::create");
  if (!scene) return false;

  // A fractional origin of 0.1 or more is pulled back by one unit.
  const engine::Vec2 origin = director->getVisibleOrigin();
  auto place = [](float c) { return (c - std::floor(c) >= 0.1f) ? c - 1 : c; };
  scene->setPosition(engine::Vec2(place(origin.x), place(origin.y)));

  director->runWithScene(scene);
  mainScene = scene;
  return true;
}

void CGameApp::applicationDidEnterBackground() {
  // A battle cannot go on while the player is away: it ends as lost and its
  // end is reported.
  // Each tag is looked at for its own screen only: another battle screen
  // under the same tag (the all-player war's under 1037) goes on.
  auto endUnder = [](CBattleBaseLayer* battle) {
    if (battle && battle->isInBattle()) battle->BattleEnd(false, true);
  };
  endUnder(dynamic_cast<CBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BATTLE)));
  endUnder(dynamic_cast<RBBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_RB_BATTLE)));
  endUnder(dynamic_cast<EliteBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_ELITE_BATTLE)));
  // The arena battle is a screen of its own under its tag.
  if (auto* arena =
          dynamic_cast<CArenaBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_ARENA_BATTLE))) {
    if (arena->isInBattle()) arena->BattleEnd(false, true);
  }
  m_bReLogin = false;
  // A logged-in player's session and heartbeat keep running in the background.
  if (IPublicData::m_nUID == 0) engine::Director::getInstance()->stopAnimation();
  engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void CGameApp::applicationWillEnterForeground() {
  if (IPublicData::m_nUID == 0) engine::Director::getInstance()->startAnimation();
  engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

std::string CGameApp::maskedId(const std::string& uid) {
  const size_t shown = uid.size() < 4 ? uid.size() : 4;
  return uid.substr(0, shown) + "*(" + std::to_string(uid.size()) + " chars)";
}

void CGameApp::reload(const std::string& uid) {
  engine::log("CGameApp::reload %s", maskedId(uid).c_str());
  m_bReLogin = true;
  IPublicData::m_sPUid = uid;
  engine::UserDefault::getInstance()->setStringForKey("puid", uid);
  engine::Director* director = engine::Director::getInstance();
  director->resume();
  // The scene made at launch; a host that ran the main scene itself still
  // gets its restart.
  CArmorRealmScene* scene =
      mainScene ? mainScene : dynamic_cast<CArmorRealmScene*>(director->getRunningScene());
  if (!scene) return;
  director->getScheduler()->scheduleOnce([scene](float) { scene->restartSession(true); }, scene,
                                         0.5f, "CGameApp::reload");
}
