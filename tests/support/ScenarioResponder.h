#pragma once
// Answers the requests a GameTestServer receives as the local game server
// would, from one of its scenario files (tools/devserver/scenarios): the
// reply and the pushes the scenario names for each request, with the
// player's identity filled in. Requests of the commands in `unanswered`
// get no answer (the markers of requestsSentBy, say).
//
//   ScenarioResponder answers("legion.txt", kUid, kSession);
//   server.setResponder(answers.responder());

#include <memory>
#include <set>
#include <string>

#include "support/GameTestServer.h"

namespace testsupport {

class ScenarioResponder {
 public:
  ScenarioResponder(const std::string& scenario, int uid, const std::string& session,
                    std::set<int> unanswered = {81});
  ~ScenarioResponder();
  ScenarioResponder(const ScenarioResponder&) = delete;
  ScenarioResponder& operator=(const ScenarioResponder&) = delete;

  // False with the reason in error() when the scenario did not load.
  bool loaded() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Runs on the server's reader thread; valid while this object lives.
  GameTestServer::Responder responder();
  // Messages the responder has written so far (replies and pushes).
  size_t answered() const;
  // The body of the scenario's first message `cmd` answering an empty
  // request of `cmd` (turns not advanced); empty when it has none.
  std::string bodyOf(int cmd) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::string error_;
};

}  // namespace testsupport
