#pragma once
// The application object of the game (the one engine application).
//
// So far it holds the re-login with another platform account that the
// platform bridge asks for (nativeReload). The platform's calls out are
// reached through PlatformBridge::getInstance(). Engine thread only.

#include <string>

#include "engine/core/Application.h"

class CGameApp : public engine::Application {
 public:
  CGameApp() = default;
  ~CGameApp() override;

  // The application object when it is a CGameApp, else null.
  static CGameApp* getInstance();

  // Re-login with another platform account: stores the platform user id
  // (IPublicData::m_sPUid and the setting "puid"), sets the re-login flag
  // that the main scene's session restart reads, and schedules that restart
  // 0.5 s later on the running main scene.
  void reload(const std::string& uid);
  bool m_bReLogin = false;
};
