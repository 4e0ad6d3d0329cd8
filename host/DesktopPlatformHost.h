#pragma once
// The desktop host's side of the platform bridge: a simulated account.
//
// Initialisation succeeds on the next frame (nativeInitOK(0)); login answers
// on the next frame with the configured platform user id (nativeLoginOK);
// quitting is confirmed at once by the simulated player (nativeQuit(2) on the
// next frame); a payment succeeds on the next frame (nativePayOK with a
// transaction id of its own, "desktop-<n>"); every other call is logged; the total memory is
// the configured amount. Engine thread.

#include <cstdint>
#include <string>

#include "session/PlatformBridge.h"

class DesktopPlatformHost : public PlatformBridge {
 public:
  DesktopPlatformHost(std::string platformUid, int64_t totalMemory);

  void doSdkBeginInit() override;
  void doSdkLogin(bool show) override;
  void doSdkRuquestPermission() override;
  void doShowQuitTip() override;
  void doSdkQuit(bool confirm) override;
  void doSdkPay(int productId, const std::string& productName, int price, int kind,
                const std::string& order) override;
  void doSdkLoginRole(const std::string& serverName, int serverId, int uid,
                      const std::string& nickname, int level, const std::string& legionName,
                      int vipLevel, int registrationTime) override;
  void doSdkCreateRole(const std::string& nickname) override;
  void doSdkUserNameChange(const std::string& nickname) override;
  void doSdkUpgrade(int level) override;
  void doSdkLogOut() override;
  void doSdkUserCenter() override;
  void doPushEnable(bool on) override;
  int64_t getTotalMemorySize() override;
  void doSdkRealNameRegister(bool flag) override;
  void doSdkAntiAddictionQuery() override;
  void restartApp() override;

 private:
  std::string platformUid_;
  int64_t totalMemory_;
  int payments_ = 0;
};
