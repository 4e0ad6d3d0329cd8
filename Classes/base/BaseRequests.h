#pragma once
// The home base's requests: a message with the player's uid and session,
// encoded and handed to the session. Main thread.
#include <string>
#include <utility>

#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "session/ComService.h"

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

// A reply body that does not parse is dropped; one "parseError" line naming
// the command, unless the command is one of the silent ones.
inline bool parsed(int cmd, google::protobuf::MessageLite& reply, const void* data, int len) {
  if (len >= 0 && (len == 0 || data != nullptr) && reply.ParseFromArray(data, len)) return true;
  if (!silentOnParseFailure(cmd)) engine::log("parseError cmd = %d", cmd);
  return false;
}

}  // namespace baserequests
