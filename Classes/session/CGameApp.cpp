#include "session/CGameApp.h"

#include "data/IPublicData.h"
#include "engine/storage/UserDefault.h"

CGameApp::~CGameApp() = default;

CGameApp* CGameApp::getInstance() {
  return dynamic_cast<CGameApp*>(engine::Application::getInstance());
}

void CGameApp::reload(const std::string& uid) {
  IPublicData::m_sPUid = uid;
  engine::UserDefault::getInstance()->setStringForKey("puid", uid);
  m_bReLogin = true;
}
