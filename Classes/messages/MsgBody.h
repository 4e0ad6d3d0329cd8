#pragma once
// Encoding of request bodies for sending.
//
// Every sender builds its request, then calls EncodeBody: a message that lacks
// a required field is not encoded (and so never sent); the fault is logged
// with the message's type name. On success `out` holds exactly the encoded
// size of the message.

#include <string>

#include <google/protobuf/message_lite.h>

namespace MsgBody {

// Returns false (and leaves `out` empty) when a required field is missing.
bool EncodeBody(const google::protobuf::MessageLite& message, std::string& out);

}  // namespace MsgBody
