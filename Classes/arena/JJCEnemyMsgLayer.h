#pragma once
// The arena opponent pop-up: one opponent before the player challenges it.
// So far the least of it: it keeps the opponent it was opened with and
// places itself in the running scene (tag and z-order 1019, name
// "JJCEnemyMsgLayer"), where the troops-low dialog's fight-on finds it.
// Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

class JJCEnemyMsgLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCEnemyMsgLayer";

  // The pop-up, already in the running scene; null without a running scene.
  static JJCEnemyMsgLayer* createWithArenaInfo(const msg::arena_info& info);
  // The running scene's child named "JJCEnemyMsgLayer", or null.
  static JJCEnemyMsgLayer* getJJCEnemyMsgLayer();

  const msg::arena_info& getArenaInfo() const { return m_info; }

 protected:
  friend struct engine::Creator;
  JJCEnemyMsgLayer() = default;

 private:
  msg::arena_info m_info;
};
