#pragma once
// The stamina panel shown while a finger holds a stamina bar: the day's
// stamina purchases used of those allowed and, below the cap (level + 59),
// the time to the next point and to full stamina; at the cap a one-line
// message on a shorter frame. It counts its own copy of the home base's
// countdown down once a second and sends nothing.
//
// create() adds it to the running scene (z-order 1045, name
// "StaminaLayer"); the holder removes it by name when the finger lifts.
// Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

class StaminaLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static StaminaLayer* create();
  bool init() override;
  // The one-second tick.
  void updateTime(float dt);
  // "%02d:%02d:%02d" of hours, minutes and seconds.
  static std::string timeformat(long seconds);

  int getCountdown() const { return m_nCountdown; }
  engine::Label* getBuyLabel() const { return m_pBuyLabel; }
  engine::Label* getNextLabel() const { return m_pNextLabel; }
  engine::Label* getFullTimeLabel() const { return m_pFullTimeLabel; }
  engine::Label* getFullLabel() const { return m_pFullLabel; }
  engine::Node* getTallFrame() const { return m_pTallFrame; }
  engine::Node* getShortFrame() const { return m_pShortFrame; }

 protected:
  friend struct engine::Creator;
  StaminaLayer() = default;

 private:
  bool belowCap() const;
  void showFull(bool full);
  void refreshTimes();

  engine::Node* m_pTallFrame = nullptr;
  engine::Node* m_pShortFrame = nullptr;
  engine::Node* m_pPanel = nullptr;
  int m_nCountdown = 0;
  engine::Label* m_pBuyLabel = nullptr;
  engine::Label* m_pNextLabel = nullptr;
  engine::Label* m_pFullTimeLabel = nullptr;
  engine::Label* m_pFullLabel = nullptr;
};
