#pragma once
// The one application object of the process: the host starts the game
// through it (launch), tells it that it goes to the background or comes back,
// and asks it for the GL surface's attributes.
//
// Launch builds and runs the single main scene (CArmorRealmScene). Going to
// the background ends a running battle as a loss. The platform bridge asks it
// for a re-login with another platform account (reload), which restarts the
// session 0.5 s later. Teardown stops the session's threads. The platform's
// calls out are reached through PlatformBridge::getInstance(). Engine (main)
// thread only.

#include <string>

#include "engine/core/Application.h"

class CArmorRealmScene;

class CGameApp : public engine::Application {
 public:
  CGameApp() = default;
  // After a launch, stores the current time under "offline_time"; then stops
  // the session (ComService::StopComm).
  ~CGameApp() override;

  // The application object when it is a CGameApp, else null.
  static CGameApp* getInstance();

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  // Red, green, blue, alpha 8 bits, depth 24, stencil 8, no multisampling.
  void initGLContextAttrs() override;

  // Re-login with another platform account: stores the platform user id
  // (IPublicData::m_sPUid and the setting "puid"), sets the re-login flag and
  // schedules the main scene's session restart 0.5 s later, with the re-login
  // bound to that restart (going to the background in between clears the flag
  // but not the switch).
  void reload(const std::string& uid);
  bool needRelogin() const { return m_bReLogin; }
  void clearRelogin() { m_bReLogin = false; }

  // The main scene made at launch; null before.
  CArmorRealmScene* getMainScene() const { return mainScene; }

  // A platform user id as the log may show it: its first four characters and
  // its length, never the whole id.
  static std::string maskedId(const std::string& uid);

  CArmorRealmScene* mainScene = nullptr;
  bool m_bReLogin = false;
};
