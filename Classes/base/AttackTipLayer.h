#pragma once
// The under-attack lock: while another player attacks the base the server
// refuses the login and says for how long. The lock covers the screen,
// swallows every touch, counts the time down once a second and then asks
// the home base to log in again.
//
// In the running scene under z-order 1046 and the name "AttackTipLayer";
// at most one is reachable through getAttackTipLayer(). So far the least
// the login reply needs: no box or picture is drawn yet, the picture's name
// is kept. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class AttackTipLayer : public engine::Layer {
 public:
  static AttackTipLayer* create();
  static AttackTipLayer* getAttackTipLayer() { return m_pThis; }
  ~AttackTipLayer() override;
  bool init() override;

  // Starts the countdown of `seconds`; `kind` 0 is "zcts.png", any other
  // "gdts.png".
  void setCD(int seconds, int kind);
  // The one-second step of the countdown; at zero the lock ends.
  void updateCD(float dt);
  // Ends the lock and logs in again; without a home base the lock stays,
  // its countdown stopped.
  void restart();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  float getRemaining() const { return m_fRemaining; }
  const std::string& getPicture() const { return m_sPicture; }

 protected:
  friend struct engine::Creator;
  AttackTipLayer() = default;

 private:
  static AttackTipLayer* m_pThis;
  float m_fRemaining = 0;
  std::string m_sPicture;
};
