#include "session/CGameApp.h"

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/storage/UserDefault.h"
#include "session/CArmorRealmScene.h"

CGameApp::~CGameApp() = default;

CGameApp* CGameApp::getInstance() {
  return dynamic_cast<CGameApp*>(engine::Application::getInstance());
}

void CGameApp::reload(const std::string& uid) {
  IPublicData::m_sPUid = uid;
  engine::UserDefault::getInstance()->setStringForKey("puid", uid);
  m_bReLogin = true;
  // The restart rebuilds the screens for the new account; once, however many
  // reloads arrive before it runs.
  if (auto* scene =
          dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene()))
    scene->scheduleOnce(engine_schedule_selector(CArmorRealmScene::restart), 0.5f);
}
