#pragma once
// The calls out from the game to its host (the Android activity, the desktop
// host, or a test). The host installs its implementation once at start-up;
// until then every call behaves as when the host lacks the method: nothing
// happens, and a query answers 0. Called on the engine (main) thread.
//
// Each call corresponds to a static method of the host activity class, named
// and typed as in the comment beside it (JNI signature).

#include <cstdint>

class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;

  // getTotalMemorySize "()J": the device's total memory as the host reports
  // it (its unit is the host's); 0 when the host cannot answer.
  virtual int64_t getTotalMemorySize() { return 0; }

  // The host's calls; never null (a bridge that answers nothing by default).
  static PlatformBridge* getInstance();
  // Installs the host's calls (not owned; null restores the default).
  static void setInstance(PlatformBridge* host);
};
