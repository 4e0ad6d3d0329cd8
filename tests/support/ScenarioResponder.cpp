/*
 * Builds a server callback that looks up a scenario's answers to each incoming request, fills in
 * the player's identity and pushes them back in the order the scenario gives them. The callback
 * shares State with the object and keeps its own reference, so the data it uses stays alive as
 * long as the callback does. One mutex guards State between the thread running the callback and a
 * test calling answered or bodyOf.
 */
#include "support/ScenarioResponder.h"

#include <mutex>
#include <utility>
#include <vector>

#include "DevScenario.h"

namespace testsupport {

struct ScenarioResponder::State {
  DevScenario scenario;
  DevScenario::Turns turns;
  int uid = 0;
  std::string session;
  std::set<int> unanswered;
  size_t answered = 0;
  mutable std::mutex mutex;
};

ScenarioResponder::ScenarioResponder(const std::string& scenario, int uid, const std::string& session,
                                     std::set<int> unanswered)
    : state_(std::make_shared<State>()) {
  state_->uid = uid;
  state_->session = session;
  state_->unanswered = std::move(unanswered);
  const std::string path = std::string(GAME_DEVSERVER_SCENARIOS) + "/" + scenario;
  // loaded() judges by an empty error_, so a failed load that gave no reason must still leave a
  // text here.
  if (!state_->scenario.load(path, error_) && error_.empty()) error_ = "cannot load " + path;
}

ScenarioResponder::~ScenarioResponder() = default;

GameTestServer::Responder ScenarioResponder::responder() {
  std::shared_ptr<State> state = state_;
  return [state](const GameTestServer::Frame& f, GameTestServer& server) {
    std::vector<std::pair<std::pair<int, std::string>, bool>> out;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->unanswered.count(f.cmd) != 0) return;
      const std::string type = state->scenario.requestType(f.cmd);
      for (const DevScenario::Out& answer : state->scenario.answersTo(f.cmd, f.body, state->turns)) {
        std::string body;
        std::string error;
        // A message that cannot be built is dropped and not counted; the others still go out.
        if (!DevScenario::build(answer, state->uid, state->session,
                                state->scenario.startResources(), type, f.body, body, error))
          continue;
        out.push_back({{answer.cmd, body}, answer.push});
      }
      state->answered += out.size();
    }
    // Sent after the lock is released, so a slow push does not hold up answered() or bodyOf().
    for (const auto& [message, push] : out)
      server.push(message.first, message.second, push ? "PUSH" : "REP");
  };
}

size_t ScenarioResponder::answered() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->answered;
}

std::string ScenarioResponder::bodyOf(int cmd) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // answersTo works on a copy, so asking here does not use up a turn of the running scenario.
  DevScenario::Turns turns = state_->turns;
  const std::string type = state_->scenario.requestType(cmd);
  for (const DevScenario::Out& answer : state_->scenario.answersTo(cmd, std::string(), turns)) {
    if (answer.cmd != cmd) continue;
    std::string body;
    std::string error;
    if (DevScenario::build(answer, state_->uid, state_->session, state_->scenario.startResources(), type,
                           std::string(), body, error))
      return body;
  }
  return std::string();
}

}  // namespace testsupport
