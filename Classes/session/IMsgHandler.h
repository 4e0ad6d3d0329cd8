#pragma once
// The global receiver: the one server-message receiver that lives for the
// whole run.
//
// It handles what belongs to no single screen or outlives the screen that
// shows it: the server's kick (12), the heartbeat's reply (16), chat, mail
// and battle-report lists and pushes, task and achievement data (handed to
// the keeper, CCommonHandleMsg), the arena state, the rewards of finished
// battles (for the settlement screen), the player's own legion rank and the
// server's answer to a purchase (202: a refusal is shown).
//
// The main scene creates it before any screen, so it is offered every
// message first: screens that act on the same message find the player model
// already updated. Unparsable bodies log "parseError2" and change nothing;
// failed replies go to ShareFunction::protocolError. Main thread only; it
// creates no receiver during a dispatch pass (the arena deployment screen is
// built from a transition's callback).

#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

class IMsgHandler : public IMsgProcess {
 public:
  // Seconds from the kick to the end of the application.
  static constexpr float kKickQuitDelay = 5.0f;

  // A new handler, registered with the session; the caller owns it.
  static IMsgHandler* createMsgHandler();

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // Run by the transition after an accepted arena attack: closes the arena,
  // battle-mode and home base screens and opens the arena deployment.
  void startArena();
  // Does nothing, and nothing calls it: a world-boss fight opens from the
  // world-boss screen's own startBB, behind its transition.
  void startBB() {}

 private:
  IMsgHandler() = default;

  void onKick(const msg::logout_push_send& push);
  // The settlement replies: 42 (with rank and level), 149, 162, 174, 283, 293.
  void onSettlement(int cmd, const void* data, int len);
};
