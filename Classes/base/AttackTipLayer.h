#pragma once
// The under-attack lock: while another player attacks the base the server
// refuses the login and says for how long. The tip covers the screen with a
// message box, a picture for the kind of lock and the time left, swallows
// every touch, and logs in again when the time is up.
//
// In the running scene under z-order 1046 and the name "AttackTipLayer";
// at most one is reachable through getAttackTipLayer(). Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scale9Sprite;
}

class AttackTipLayer : public engine::Layer {
 public:
  static AttackTipLayer* create();
  static AttackTipLayer* getAttackTipLayer() { return m_pThis; }
  ~AttackTipLayer() override;
  bool init() override;

  // Starts the countdown of `seconds`; `kind` 0 shows "zcts.png", any other
  // "gdts.png". Called again (a second refusal while the lock is up) it
  // starts over with the new time and picture.
  void setCD(int seconds, int kind);
  // The one-second step of the countdown; at zero the tip ends.
  void updateCD(float dt);
  // Ends the tip and logs in again; from then on getAttackTipLayer() no
  // longer names it. Without a home base there is no one to log in again,
  // and the tip goes all the same (with one log line).
  void restart();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  float getRemaining() const { return m_fRemaining; }
  std::string getCountdownText() const;
  // The lock picture setCD chose ("gdts.png" or "zcts.png"); empty before.
  const std::string& getPicture() const { return m_sPicture; }

 protected:
  friend struct engine::Creator;
  AttackTipLayer() = default;

 private:
  static AttackTipLayer* m_pThis;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  engine::Scale9Sprite* m_pBox = nullptr;  // child
  float m_fRemaining = 0;
  std::string m_sPlist;
  std::string m_sPicture;
};
