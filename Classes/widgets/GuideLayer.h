#pragma once
// The tutorial guide overlay.
//
// So far only stopGuide(), which the home base calls when it goes: it ends a
// running guide (none runs yet, so it does nothing). Main thread only.
class GuideLayer {
 public:
  static void stopGuide();
};
