#pragma once
// The requests and replies of the home base and the screens: a message with
// the player's uid and session, encoded and handed to the session; a reply
// body read or dropped with one line. Main thread.
#include <map>
#include <string>
#include <utility>

#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "widgets/ShareFunction.h"

namespace baserequests {

template <class Message>
void Send(int cmd, const Message& message) {
  ComService::ShareComService()->SendRequest(cmd, message);
}

template <class Message>
Message WithIdentity() {
  Message message;
  message.set_uid(IPublicData::m_nUID);
  message.set_session(IPublicData::m_sSession);
  return message;
}

// A reply's result: false for a success; a failure shows the server's error
// (ShareFunction::protocolError) and answers true.
inline bool failed(const msg::msg_reply& reply) {
  if (reply.err_no() == 0) return false;
  ShareFunction::protocolError(reply.err_no(), reply.err_msg(), 0);
  return true;
}

// Commands whose body that does not parse is dropped without a log line:
// purchases, pushes and lists whose screens ask again on their own.
inline bool silentOnParseFailure(int cmd) {
  switch (cmd) {
    case 19: case 25: case 38: case 39: case 52: case 57: case 65:
    case 69: case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78:
    case 79: case 96: case 97: case 181: case 183: case 204: case 241: case 242: case 260:
    case 261:
      return true;
    default:
      return false;
  }
}

// The one parse-or-log rule for a body from the server: it is read only
// when it parses (a negative length or a missing body never does); otherwise
// it is dropped with one line, `line` being a printf format that may name the
// command `cmd` (null: no line). Each receiver keeps its own line.
inline bool parsedOrLog(int cmd, google::protobuf::MessageLite& reply, const void* data, int len,
                        const char* line) {
  if (len >= 0 && (len == 0 || data != nullptr) && reply.ParseFromArray(data, len)) return true;
  if (line != nullptr) engine::log(line, cmd);
  return false;
}

// The home base's and the screens' rule: one "parseError" line naming the
// command, unless the command is one of the silent ones.
inline bool parsed(int cmd, google::protobuf::MessageLite& reply, const void* data, int len) {
  return parsedOrLog(cmd, reply, data, len,
                     silentOnParseFailure(cmd) ? nullptr : "parseError cmd = %d");
}

// The requests of one screen whose replies only that screen reads, counted
// as they go out and taken as their replies come: a reply none of them
// awaits (a repeat, a stray, a late one) changes nothing and is dropped
// with one line naming `owner`. A member of the screen; main thread.
class Awaited {
 public:
  explicit Awaited(const char* owner) : owner_(owner) {}

  template <class Message>
  void send(int cmd, const Message& message) {
    sent(cmd);
    Send(cmd, message);
  }
  // A request of `cmd` that a shared sender has just sent for this screen:
  // its answer is awaited as one sent through send().
  void sent(int cmd) { ++counts_[cmd]; }
  // True, and one request of `cmd` answered, when one is out; otherwise
  // the line, and false.
  bool take(int cmd) {
    auto it = counts_.find(cmd);
    if (it == counts_.end() || it->second <= 0) {
      engine::log("%s: reply %d with no request waiting, ignored", owner_, cmd);
      return false;
    }
    --it->second;
    return true;
  }

 private:
  const char* owner_;
  std::map<int, int> counts_;
};

}  // namespace baserequests
