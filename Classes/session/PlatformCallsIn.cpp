#include "session/PlatformCallsIn.h"

#include <cstring>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"

namespace {

// The platform user id travels in a buffer of this size, terminating zero
// included.
constexpr size_t kUidBufferBytes = 100;

void Post(const char* event, void* userData) {
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, userData);
}

}  // namespace

void nativeInitOK(int code) {
  engine::log("sdk init ok::%d", code);
  engine::Director::getInstance()->resume();
  Post("sdkInit", nullptr);
}

void nativeLoginOK(const char* uid) {
  // An empty id would log in as the empty account.
  if (uid == nullptr || *uid == '\0') {
    engine::log("nativeLoginOK: no platform user id; login refused");
    return;
  }
  // The platform user id identifies the account: the log shows only its head.
  engine::log("sdk login ok uid::%s", CGameApp::maskedId(uid).c_str());
  const size_t length = std::strlen(uid);
  if (length >= kUidBufferBytes) {
    engine::log("nativeLoginOK: platform user id of %zu characters cut to %zu", length,
                kUidBufferBytes - 1);
  }
  char* buffer = new char[kUidBufferBytes]();
  std::memcpy(buffer, uid, length < kUidBufferBytes ? length : kUidBufferBytes - 1);
  Post("loginok", buffer);
}

void nativePayOK(int productId, const char* transactionId) {
  // The server credits a purchase by its transaction: none, nothing to report.
  if (transactionId == nullptr || *transactionId == '\0') {
    engine::log("nativePayOK: no transaction id; purchase not reported");
    return;
  }
  engine::log("sdk pay ok product %d", productId);
  Post("payok", new PurchaseResult{productId, transactionId});
}

void nativeQuit(int result) {
  engine::log("sdk quit ret::%d", result);
  if (result != 2) return;
  engine::Director* director = engine::Director::getInstance();
  director->resume();
  director->end();
}

void nativeReload(const char* uid) {
  // An empty id would log in again as the empty account.
  if (uid == nullptr || *uid == '\0') {
    engine::log("nativeReload: no platform user id; re-login refused");
    return;
  }
  engine::log("nativeReload uid::%s", CGameApp::maskedId(uid).c_str());
  if (CGameApp* app = CGameApp::getInstance()) app->reload(uid);
}

void nativeRestart() {
  engine::log("nativeRestart");
  engine::Director::getInstance()->resume();
  Post("restart", nullptr);
}
