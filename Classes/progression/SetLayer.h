#pragma once
// The settings screen. So far its process-wide settings object, the
// switches that the shared sound helpers ask before they play anything, and
// its opening (create() adds it to the running scene, name "SetLayer").
// Main thread only.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "progression/GameSettings.h"

class SetLayer : public engine::Layer {
 public:
  static SetLayer* create();

  // Exists from program load, before any scene; never freed during a run.
  static GameSettings* m_gameSettings;

  // Loads the stored settings and pauses or resumes music and effects.
  static void startConfig();
  static bool getBGMVolume();
  static bool getEffectVolume();

 protected:
  friend struct engine::Creator;
  SetLayer() = default;
};
