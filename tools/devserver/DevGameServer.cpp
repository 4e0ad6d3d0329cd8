/*
 * Serves scripted game replies over loopback TCP. The accept loop gives every connection its own
 * thread, which cuts the incoming bytes into header-and-body frames and answers each one from the
 * scenario. listen() has to succeed before run() is called. Uid, session, turn counts and the last
 * end record are shared by the connections under one mutex, which is not held while replies are
 * built or sent. Both loops poll for at most 100 ms at a time so that they notice the stop flag.
 */
#include "DevGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "session/CSyncSocket.h"

namespace {

// A request header is far shorter; a client that sends more without an empty
// line is not speaking the protocol.
constexpr size_t kMaxHeaderBytes = 1024;

// send() may accept only part of the bytes, so the loop continues from `done`. MSG_NOSIGNAL turns
// a write to a closed connection into an error return; without it SIGPIPE could end the whole
// process. On false, part of the bytes may already be out.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DevGameServer::DevGameServer(DevScenario scenario) : scenario_(std::move(scenario)) {
  // Reads the member, since the parameter has been moved from by now.
  resources_ = scenario_.startResources();
}

DevGameServer::~DevGameServer() {
  // The flag has to be set before the joins, because a client thread with an idle connection
  // leaves its loop only on seeing it. run() must have returned already: it appends to `clients_`
  // without a lock.
  stop_.store(true);
  for (std::thread& t : clients_) t.join();
  if (listener_ >= 0) ::close(listener_);
}

bool DevGameServer::listen(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0)
    return false;
  // With port 0 the system picks the port, so the bound address is read back for port() to report.
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

void DevGameServer::run() {
  int connections = 0;
  while (!stop_.load()) {
    pollfd pfd{listener_, POLLIN, 0};
    // A timeout (0) and a failed poll (-1) both lead back to the test of the stop flag.
    if (::poll(&pfd, 1, 100) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections;
    engine::log("devserver: connection %d", connections);
    // The new thread owns `fd` and closes it when serve() ends; the thread object stays in the
    // vector until the destructor joins it.
    clients_.emplace_back(&DevGameServer::serve, this, fd, connections);
  }
}

// TCP keeps no message boundaries, so `pending` carries incomplete frames over from one read to
// the next.
void DevGameServer::serve(int fd, int connection) {
  std::string pending;
  char buf[4096];
  bool close = false;
  while (!stop_.load() && !close) {
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, 100);
    if (ready == 0) continue;
    const ssize_t n = ready < 0 ? -1 : ::recv(fd, buf, sizeof buf, 0);
    // Zero means the client closed its side; a failed poll was mapped to -1 above and ends the
    // connection too.
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    // One read can bring several frames, so all complete ones are handled before polling again.
    while (!close) {
      const size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (pending.size() > kMaxHeaderBytes) {
          engine::log("devserver: connection %d sent no header in %zu bytes; closing", connection,
                      pending.size());
          close = true;
        }
        break;
      }
      PDU_HEAD_STRUCT head;
      const std::string header = pending.substr(0, end + 4);
      if (!CSyncSocket::DecodePDUHead(header.c_str(), head)) {
        engine::log("devserver: connection %d sent a bad header; closing", connection);
        close = true;
        break;
      }
      // With the blank line found at 40 and a content_length of 10, `whole` is 54: 50 pending
      // bytes wait for more, while 60 leave 6 for the next frame. Nothing is erased while waiting,
      // so the header is decoded again after the next read.
      const size_t whole = end + 4 + static_cast<size_t>(head.content_length);
      if (pending.size() < whole) break;
      const std::string body = pending.substr(end + 4, static_cast<size_t>(head.content_length));
      pending.erase(0, whole);
      handle(fd, connection, head.command, body, close);
    }
  }
  engine::log("devserver: connection %d closed", connection);
  ::close(fd);
}

void DevGameServer::handle(int fd, int connection, int cmd, const std::string& body, bool& close) {
  const std::string type = scenario_.requestType(cmd);
  engine::log("devserver: %d <- %d %s", connection, cmd,
              type.empty() ? (std::to_string(body.size()) + " bytes").c_str()
                           : DevScenario::describe(type, body).c_str());
  if (cmd == 42) {
    msg::end_attack_enemy_send end;
    if (end.ParseFromString(body)) {
      engine::log("devserver: end record %s", endSummary(end.info()).c_str());
      std::lock_guard<std::mutex> lock(stateLock_);
      // A record that does not parse leaves the previous one in place.
      lastEnd_ = end.info();
    } else {
      engine::log("devserver: end record of %zu bytes does not parse", body.size());
    }
  }
  int uid;
  std::string session;
  msg::resource_info resources;
  {
    // Copies the shared state so that replies can be built without the lock. The first login fixes
    // the uid at 10001 and later ones reuse it with a new session: "dev-10001-1", then
    // "dev-10001-2".
    std::lock_guard<std::mutex> lock(stateLock_);
    if (cmd == 10) {
      if (uid_ == 0) uid_ = nextUid_++;
      char text[32];
      std::snprintf(text, sizeof text, "dev-%d-%d", uid_, ++logins_);
      session_ = text;
    }
    uid = uid_;
    session = session_;
    resources = resources_;
  }
  std::string sent;
  if (cmd != 10 && !type.empty() && DevScenario::sessionOf(type, body, sent) && sent != session)
    engine::log("devserver: %d <- %d carries a session that is not the current one", connection,
                cmd);
  std::vector<DevScenario::Out> answers;
  {
    // answersTo() advances the turn counters shared by all connections, hence the lock.
    std::lock_guard<std::mutex> lock(stateLock_);
    answers = scenario_.answersTo(cmd, body, turns_);
  }
  if (answers.empty() && !scenario_.closesAfter(cmd))
    engine::log("devserver: no reply for command %d", cmd);
  for (const DevScenario::Out& out : answers) {
    std::string reply;
    std::string error;
    if (!DevScenario::build(out, uid, session, resources, type, body, reply, error)) {
      engine::log("devserver: cannot build %s: %s", out.type.c_str(), error.c_str());
      // One reply that cannot be built does not hold back the others.
      continue;
    }
    engine::log("devserver: %d -> %d %s", connection, out.cmd,
                DevScenario::describe(out.type, reply).c_str());
    if (!sendFrame(fd, out.cmd, reply, out.push)) {
      close = true;
      return;
    }
  }
  // Comes after the sends, so the client gets its replies before the connection ends.
  if (scenario_.closesAfter(cmd)) {
    if (cmd == 11) {
      std::lock_guard<std::mutex> lock(stateLock_);
      session_.clear();
    }
    close = true;
  }
}

// For command 10 and a 5-byte body the header reads "KORVA 1.0 REP", "command:10",
// "content_length:5" and an empty line. The length counts body bytes only.
bool DevGameServer::sendFrame(int fd, int cmd, const std::string& body, bool push) {
  const std::string frame = std::string("KORVA 1.0 ") + (push ? "PUSH" : "REP") +
                            "\r\ncommand:" + std::to_string(cmd) +
                            "\r\ncontent_length:" + std::to_string(body.size()) + "\r\n\r\n" + body;
  return WriteAll(fd, frame);
}

msg::battle_end_info DevGameServer::lastEndRecord() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return lastEnd_;
}

// Each action of type 3 adds one death. Two troops and one building with one such action each give
// "records 2 deaths 3", as buildings do not count as records.
std::string DevGameServer::endSummary(const msg::battle_end_info& record) {
  const msg::replay_info& replay = record.replay();
  int records = 0;
  int deaths = 0;
  auto count = [&](const google::protobuf::RepeatedPtrField<msg::troop_send>& list) {
    for (const msg::troop_send& t : list) {
      ++records;
      for (const msg::entity_action& a : t.action_list()) deaths += a.type() == 3;
    }
  };
  count(replay.troops());
  count(replay.bosses());
  count(replay.attack_support());
  for (const msg::build_send& b : replay.builds()) {
    for (const msg::entity_action& a : b.action_list()) deaths += a.type() == 3;
  }
  char text[160];
  std::snprintf(text, sizeof text, "stars %d percent %d time_cost %d records %d deaths %d",
                record.star(), record.percent(), replay.time_cost(), records, deaths);
  return text;
}
