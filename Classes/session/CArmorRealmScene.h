#pragma once
// The single scene of the whole run. The application object creates and runs
// it at launch and it is never replaced: every screen is a layer added to it
// and removed from it, and the configuration tables are its (non-layer)
// children, found by tag.
//
// It starts the conversation with the host (doSdkBeginInit when it enters
// the stage), listens for the six custom events through which the host
// reports platform results ("loginok", "sdkInit", "sdkQuit", "restart",
// "payok", "wxbindok"), and carries the three ways of starting over:
//   restart     the session restart: every layer but the chat panel goes (the
//               chat panel too with a re-login, which also clears the
//               player's identity), queued requests are dropped, counters are
//               reset, and a transition leads to a new home base that logs in
//               again over the existing connection;
//   dealyLoad   the return to the login screen asked for by the host: every
//               layer goes, the identity is cleared, a new login screen shows;
//   delayQuit   ends the application (5 s after the server's kick).
// While the login screen is up (logging in or the first loading) neither
// restart tears anything down, the wait overlay included: a shown attack lock
// restarts (it asks the home base to log in again) and that is all.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {
class EventCustom;
class EventListener;
class EventListenerMouse;
class EventMouse;
}  // namespace engine

class IMsgHandler;
class UIConfig;

// User data of "payok": a completed purchase (the handler deletes it).
struct PurchaseResult {
  int32_t productId = 0;
  std::string transactionId;
};

// User data of "wxbindok": a social account bound to the platform account
// (the handler deletes it).
struct SocialBindResult {
  std::string platformUid;
  std::string socialId;
};

class CArmorRealmScene : public engine::Scene {
 public:
  ~CArmorRealmScene() override;
  static CArmorRealmScene* create();
  // The stored settings, the login configuration (which fetches the server
  // list), the text and placement tables, the design resolution, the mouse
  // wheel and the six event listeners. False only when the engine scene
  // cannot be made.
  bool init() override;
  // Asks the host to initialise its platform services.
  void onEnter() override;

  // Creates the configuration tables, once per run.
  void initXml();
  bool isXmlLoaded() const { return xmlLoaded; }

  // The session restart (a timer callback; the argument is not read). Reads
  // the application's re-login flag.
  void restart(float dt);
  // The session restart with the re-login decided by the caller: a re-login
  // request schedules it with `relogin` bound, so that going to the background
  // before it runs (which clears the application's flag) keeps the switch.
  void restartSession(bool relogin);
  // The host's "restart" event's way back: every layer goes (the login
  // screen and the chat panel included) and dealyLoad follows 0.1 s later.
  // Also taken when replies of the first loading were lost and cannot be
  // asked for again.
  void returnToLoginScreen();
  // Return to the login screen (scheduled by the "restart" event handler).
  void dealyLoad(float dt);
  // Resumes the engine and ends the application.
  void delayQuit(float dt);
  void loginOK(float dt);
  void initOK(float dt);

  // Event handlers; each owns and releases the event's user data.
  void sdkLoginOK(engine::EventCustom* event);
  void sdkInit(engine::EventCustom* event);
  void sdkQuit(engine::EventCustom* event);
  void appRestart(engine::EventCustom* event);
  void sdkPayOk(engine::EventCustom* event);
  void wxBindok(engine::EventCustom* event);
  // A wheel step scales the map by kWheelStepFactor per unit of vertical
  // scroll (a positive scroll enlarges), within the map's zoom limits.
  void onMouseScroll(engine::EventMouse* event);
  static constexpr float kWheelStepFactor = 1.1f;

  // Purchases reported while no session exists, kept until the next login
  // and then sent once each (in the order reported).
  const std::vector<PurchaseResult>& pendingPurchases() const { return m_vecPendingPurchases; }
  // How often a kept purchase looks for a session, in seconds.
  static constexpr float kPurchaseRetryInterval = 0.5f;

  // The longest platform user id kept from a "loginok" buffer (the buffer is
  // 100 bytes with its terminating zero).
  static constexpr size_t kMaxLoginUid = 99;

 protected:
  CArmorRealmScene() = default;

 private:
  // True while the login screen is up (logging in or the first loading): a
  // restart then changes nothing but a shown attack lock, which restarts.
  static bool loginScreenUp();
  // Removes every child that is a layer, keeping `keep` (may be null).
  void removeLayers(engine::Node* keep);
  // Sends the kept purchases when a session exists; otherwise looks again
  // every kPurchaseRetryInterval.
  void sendPendingPurchases();

  engine::EventListenerMouse* mouseListener = nullptr;  // retained by the dispatcher
  UIConfig* uiConfig = nullptr;                         // owned; lives for the run
  IMsgHandler* msgHandler = nullptr;                    // owned: the global receiver
  bool xmlLoaded = false;
  engine::EventListener* customListeners[6] = {};
  std::vector<PurchaseResult> m_vecPendingPurchases;
};
