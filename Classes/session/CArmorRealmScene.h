#pragma once
// The single scene of the whole run. So far only the session restart that
// the reply error handler schedules on code 2005; the start-up steps, the
// host's events and the return to the login screen grow here.
// Main thread only.

#include "engine/scene/Scene.h"

class CArmorRealmScene : public engine::Scene {
 public:
  static CArmorRealmScene* create();
  bool init() override;

  // The session restart, a timer callback (the argument is not read): every
  // layer of the scene but the chat panel goes, the player's counters are
  // reset. Children that are not layers (the tables) stay.
  void restart(float dt);

 protected:
  CArmorRealmScene() = default;
};
