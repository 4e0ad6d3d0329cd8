/*
 * Hands out the installed host bridge, or a do-nothing static default while none is installed.
 */
#include "session/PlatformBridge.h"

namespace {

PlatformBridge* installed = nullptr;

PlatformBridge& fallback() {
  static PlatformBridge bridge;
  return bridge;
}

}  // namespace

PlatformBridge* PlatformBridge::getInstance() { return installed ? installed : &fallback(); }

void PlatformBridge::setInstance(PlatformBridge* host) { installed = host; }
