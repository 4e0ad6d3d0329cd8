#pragma once
// The calls out from the game to its host (the Android activity, the desktop
// host, or a test): the platform's account, payment and service SDK.
//
// The host derives from this class, overrides the calls it offers and
// installs itself once at start-up. A call that the host does not override,
// and every call before a host is installed, behaves as on Android when the
// host activity lacks the method: nothing happens, and a query answers 0.
// Answers arrive later as calls in (session/PlatformCallsIn.h).
//
// On Android each call is a static method of the host activity class, looked
// up by the name and JNI signature noted beside it; text arguments travel as
// new Java strings, released after the call. Every call is made on the
// engine (main) thread and returns when the host returns.

#include <cstdint>
#include <string>

class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;

  // doSdkBeginInit "()V": the main scene on first entering the stage; the
  // host answers with nativeInitOK.
  virtual void doSdkBeginInit() {}
  // doSdkLogin "(Z)V", called with true: the platform login; the host answers
  // with nativeLoginOK.
  virtual void doSdkLogin(bool /*show*/) {}
  // doSdkRuquestPermission "()V": ask the host for the device permissions.
  virtual void doSdkRuquestPermission() {}
  // doShowQuitTip "()V": the host shows its quit prompt (first back key).
  virtual void doShowQuitTip() {}
  // doSdkQuit "(Z)V", called with true: the host confirms with the player and
  // answers with nativeQuit.
  virtual void doSdkQuit(bool /*confirm*/) {}
  // doSdkPay "(ILjava/lang/String;IILjava/lang/String;)V": product id,
  // product name, price, the constant 10, and the order text
  // "<platform id>-<server id>-<product id>-<platform user id>".
  virtual void doSdkPay(int /*productId*/, const std::string& /*productName*/, int /*price*/,
                        int /*kind*/, const std::string& /*order*/) {}
  // doSdkLoginRole "(Ljava/lang/String;IILjava/lang/String;ILjava/lang/String;II)V":
  // server name, server id, uid, nickname, level, legion name, VIP level,
  // registration time; once per login, after the player information.
  virtual void doSdkLoginRole(const std::string& /*serverName*/, int /*serverId*/, int /*uid*/,
                              const std::string& /*nickname*/, int /*level*/,
                              const std::string& /*legionName*/, int /*vipLevel*/,
                              int /*registrationTime*/) {}
  // doSdkCreateRole "(Ljava/lang/String;)V": the first real nickname.
  virtual void doSdkCreateRole(const std::string& /*nickname*/) {}
  // doSdkUserNameChange "(Ljava/lang/String;)V": any later nickname change.
  virtual void doSdkUserNameChange(const std::string& /*nickname*/) {}
  // doSdkUpgrade "(I)V": the player's new level.
  virtual void doSdkUpgrade(int /*level*/) {}
  // doSdkLogOut "()V": the settings screen's log-off button.
  virtual void doSdkLogOut() {}
  // doSdkUserCenter "()V": the settings screen's user-centre button.
  virtual void doSdkUserCenter() {}
  // doPushEnable "(Z)V": the push-notification switch.
  virtual void doPushEnable(bool /*on*/) {}
  // getTotalMemorySize "()J": the device's total memory as the host reports
  // it (its unit is the host's); 0 when the host cannot answer.
  virtual int64_t getTotalMemorySize() { return 0; }
  // doSdkRealNameRegister "(Z)V": offered; nothing in the game calls it.
  virtual void doSdkRealNameRegister(bool /*flag*/) {}
  // doSdkAntiAddictionQuery "()V": offered; nothing in the game calls it.
  virtual void doSdkAntiAddictionQuery() {}
  // restartApp "()V": offered; nothing in the game calls it.
  virtual void restartApp() {}

  // The host's calls; never null (a bridge that answers nothing by default).
  static PlatformBridge* getInstance();
  // Installs the host's calls (not owned; null restores the default).
  static void setInstance(PlatformBridge* host);
};
