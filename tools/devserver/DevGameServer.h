#pragma once
// The game-protocol side of the local game server: accepts clients on a
// loopback port, reads their request frames, logs each one decoded, and
// answers from the scenario with the player's uid and session filled in.
//
// The little state a session needs lives here: the player's uid (given at the
// first login), the session text (new at every login, dropped at logout) and
// the player's resources (from the scenario). Nothing persists.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DevScenario.h"
#include "messages/msg.pb.h"

class DevGameServer {
 public:
  explicit DevGameServer(DevScenario scenario);
  ~DevGameServer();

  // Binds 127.0.0.1:`port` (0: any free port). False when it cannot.
  bool listen(int port);
  int port() const { return port_; }
  // Accepts and serves until stop(); call from one thread.
  void run();
  void stop() { stop_.store(true); }
  // The last battle end record received (command 42), so a later reply can
  // hand a fought battle's report back; empty before the first.
  msg::battle_end_info lastEndRecord() const;
  // "stars S percent P time_cost T records R deaths D" of an end record:
  // R the troop, boss and support records, D the death steps in them and in
  // the building records.
  static std::string endSummary(const msg::battle_end_info& record);

 private:
  void serve(int fd, int connection);
  void handle(int fd, int connection, int cmd, const std::string& body, bool& close);
  bool sendFrame(int fd, int cmd, const std::string& body, bool push);

  DevScenario scenario_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> clients_;

  mutable std::mutex stateLock_;
  int uid_ = 0;
  int nextUid_ = 10001;
  std::string session_;
  int logins_ = 0;
  msg::resource_info resources_;
  DevScenario::Turns turns_;
  msg::battle_end_info lastEnd_;
};
