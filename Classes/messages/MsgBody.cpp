/*
 * Turns a protobuf message into its encoded bytes, held either in a string or in a malloc block.
 * Both forms pass one shared check that also fixes the size, then write into memory of that size.
 * A failure is logged and leaves the outputs empty.
 */
#include "messages/MsgBody.h"

#include <climits>
#include <cstdlib>

#include "engine/core/Log.h"

namespace MsgBody {

namespace {

// Checks the message and returns its encoded size, or logs and returns false.
bool Measure(const google::protobuf::MessageLite& message, size_t& size) {
  if (!message.IsInitialized()) {
    engine::log("request %s not sent: missing required field %s", message.GetTypeName().c_str(),
                message.InitializationErrorString().c_str());
    return false;
  }
  // This call also caches the sizes of nested messages, which SerializeWithCachedSizesToArray
  // relies on, so the message must not change between here and the write.
  size = message.ByteSizeLong();
  if (size > static_cast<size_t>(INT_MAX)) {
    engine::log("request %s not sent: %zu bytes is too large", message.GetTypeName().c_str(), size);
    return false;
  }
  return true;
}

}  // namespace

bool EncodeBody(const google::protobuf::MessageLite& message, std::string& out) {
  out.clear();
  size_t size = 0;
  if (!Measure(message, size)) return false;
  out.resize(size);
  if (size > 0 && !message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(&out[0]))) {
    out.clear();
    engine::log("request %s not sent: encoding failed", message.GetTypeName().c_str());
    return false;
  }
  return true;
}

bool EncodeBody(const google::protobuf::MessageLite& message, char*& buffer, int& length) {
  buffer = nullptr;
  length = 0;
  size_t size = 0;
  if (!Measure(message, size)) return false;
  // malloc(0) may return null, which would read as out of memory, so an empty body takes 1 byte
  // while length stays 0.
  char* block = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (block == nullptr) {
    engine::log("request %s not sent: out of memory", message.GetTypeName().c_str());
    return false;
  }
  if (size > 0 && !message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(block))) {
    // The caller has not been given the block yet, so it must be freed here.
    std::free(block);
    engine::log("request %s not sent: encoding failed", message.GetTypeName().c_str());
    return false;
  }
  buffer = block;
  length = static_cast<int>(size);
  return true;
}

}  // namespace MsgBody
