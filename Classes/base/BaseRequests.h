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

// A reply body that does not parse is dropped after one "parseError" line
// naming the command.
inline bool parsed(int cmd, google::protobuf::MessageLite& reply, const void* data, int len) {
  if (reply.ParseFromArray(data, len)) return true;
  engine::log("parseError cmd = %d", cmd);
  return false;
}

}  // namespace baserequests
