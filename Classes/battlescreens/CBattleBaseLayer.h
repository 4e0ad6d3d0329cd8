#pragma once
// The common battle screen. So far only what the application object needs
// when the player leaves the app: whether a battle is running and ending it.
// The raid, legion-battle and elite battle screens derive from it. Main
// thread only.

#include "engine/scene/Layer.h"

class CBattleBaseLayer : public engine::Layer {
 public:
  // True while the battle has not ended.
  bool isInBattle() const { return !m_bBattleEnded; }
  // Resets the engine's time scale to 1 and stops the tutorial guide; unless the battle had already ended,
  // stops the per-frame update, records `win` and marks the battle ended.
  // With `send` the mode's end command is due (the end record is not built
  // yet; one log line notes it).
  virtual void BattleEnd(bool win, bool send);

  bool isWin() const { return m_bWin; }
  // Troops of a kind left on the battle's troop bar (the bar is not built
  // yet: none).
  int getTroopNum(int /*id*/) const { return 0; }
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);

 protected:
  CBattleBaseLayer() = default;

  bool m_bBattleEnded = false;
  bool m_bWin = false;
};
