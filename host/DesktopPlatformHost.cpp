/*
 * Plays the platform's part for a simulated account by logging the requests the game makes.
 * Begin-init, login, quit and payment also queue a native reply through NextFrame, so the game
 * hears back after its own call has returned. The replies capture copies of what they need and do
 * not touch the host object again.
 */
#include "DesktopPlatformHost.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "session/PlatformCallsIn.h"

namespace {

// The host answers from its own loop, never inside the call.
void NextFrame(std::function<void()> fn) {
  // By the time fn runs, the doSdk call that queued it has returned, so fn must own its data and
  // hold no reference to the call's arguments.
  engine::Director::getInstance()->getScheduler()->runOnMainThread(std::move(fn));
}

}  // namespace

DesktopPlatformHost::DesktopPlatformHost(std::string platformUid, int64_t totalMemory)
    : platformUid_(std::move(platformUid)), totalMemory_(totalMemory) {}

void DesktopPlatformHost::doSdkBeginInit() {
  engine::log("host: doSdkBeginInit");
  NextFrame([] { nativeInitOK(0); });
}

void DesktopPlatformHost::doSdkLogin(bool show) {
  engine::log("host: doSdkLogin %d", show ? 1 : 0);
  // A local copy lets the lambda capture the string instead of this; c_str() then points into the
  // closure, which lives through the reply.
  const std::string uid = platformUid_;
  NextFrame([uid] { nativeLoginOK(uid.c_str()); });
}

void DesktopPlatformHost::doSdkRuquestPermission() { engine::log("host: doSdkRuquestPermission"); }

// Queues no nativeQuit, unlike doSdkQuit.
void DesktopPlatformHost::doShowQuitTip() { engine::log("host: doShowQuitTip"); }

// confirm is only logged; both values lead to the same reply.
void DesktopPlatformHost::doSdkQuit(bool confirm) {
  engine::log("host: doSdkQuit %d", confirm ? 1 : 0);
  NextFrame([] { nativeQuit(2); });
}

// Only the product id and a transaction name go into the reply. The counter is raised before use,
// so the first payment is desktop-1 and the second desktop-2.
void DesktopPlatformHost::doSdkPay(int productId, const std::string& productName, int price,
                                   int kind, const std::string& order) {
  engine::log("host: doSdkPay product %d \"%s\" price %d kind %d order %s", productId,
              productName.c_str(), price, kind, order.c_str());
  // The simulated player always pays; each payment is its own transaction.
  const std::string transaction = "desktop-" + std::to_string(++payments_);
  // Both values are captured by copy, so two payments made before the replies run still get their
  // own transactions.
  NextFrame([productId, transaction] { nativePayOK(productId, transaction.c_str()); });
}

void DesktopPlatformHost::doSdkLoginRole(const std::string& serverName, int serverId, int uid,
                                         const std::string& nickname, int level,
                                         const std::string& legionName, int vipLevel,
                                         int registrationTime) {
  engine::log(
      "host: doSdkLoginRole server \"%s\" %d uid %d \"%s\" level %d legion \"%s\" vip %d "
      "registered %d",
      serverName.c_str(), serverId, uid, nickname.c_str(), level, legionName.c_str(), vipLevel,
      registrationTime);
}

void DesktopPlatformHost::doSdkCreateRole(const std::string& nickname) {
  engine::log("host: doSdkCreateRole \"%s\"", nickname.c_str());
}

void DesktopPlatformHost::doSdkUserNameChange(const std::string& nickname) {
  engine::log("host: doSdkUserNameChange \"%s\"", nickname.c_str());
}

void DesktopPlatformHost::doSdkUpgrade(int level) { engine::log("host: doSdkUpgrade %d", level); }

// No login state is kept here, so a later doSdkLogin answers with the same user id.
void DesktopPlatformHost::doSdkLogOut() { engine::log("host: doSdkLogOut"); }

void DesktopPlatformHost::doSdkUserCenter() { engine::log("host: doSdkUserCenter"); }

void DesktopPlatformHost::doPushEnable(bool on) {
  engine::log("host: doPushEnable %d", on ? 1 : 0);
}

int64_t DesktopPlatformHost::getTotalMemorySize() { return totalMemory_; }

void DesktopPlatformHost::doSdkRealNameRegister(bool flag) {
  engine::log("host: doSdkRealNameRegister %d", flag ? 1 : 0);
}

void DesktopPlatformHost::doSdkAntiAddictionQuery() {
  engine::log("host: doSdkAntiAddictionQuery");
}

// Nothing is restarted; control simply returns to the caller.
void DesktopPlatformHost::restartApp() { engine::log("host: restartApp"); }
