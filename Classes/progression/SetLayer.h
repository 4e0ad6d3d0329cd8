#pragma once
// The settings screen. So far only its process-wide settings object and the
// switches that the shared sound helpers ask before they play anything.
// Main thread only.

#include "engine/scene/Layer.h"
#include "progression/GameSettings.h"

class SetLayer : public engine::Layer {
 public:
  // Exists from program load, before any scene; never freed during a run.
  static GameSettings* m_gameSettings;

  // Loads the stored settings and pauses or resumes music and effects.
  static void startConfig();
  static bool getBGMVolume();
  static bool getEffectVolume();

 protected:
  SetLayer() = default;
};
