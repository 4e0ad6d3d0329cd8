#pragma once
// Encoding of request bodies for sending.
//
// Every sender builds its request, then encodes it here: a message that lacks
// a required field is not encoded (and so never sent); the fault is logged
// with the message's type name. On success the bytes are exactly the encoded
// size of the message. Any thread; no state is kept.

#include <google/protobuf/message_lite.h>

#include <string>

namespace MsgBody {

// Returns false (and leaves `out` empty) when a required field is missing.
bool EncodeBody(const google::protobuf::MessageLite& message, std::string& out);

// The form the session's send operation takes: on success `buffer` is a new
// block from malloc holding exactly `length` encoded bytes (at least one byte
// is allocated, so an empty body is still a block), and the caller owns it
// until it hands it to ComService::SendCmd, which frees it with free().
// On failure `buffer` is null, `length` 0, and nothing is allocated.
bool EncodeBody(const google::protobuf::MessageLite& message, char*& buffer, int& length);

}  // namespace MsgBody
