// Arbitrary bytes as the result record every reply starts with.
#include <cstddef>
#include <cstdint>

#include "messages/msg.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msg::msg_reply reply;
  if (reply.ParseFromArray(data, static_cast<int>(size))) {
    (void)reply.err_no();
    std::string again;
    reply.SerializeToString(&again);
  }
  return 0;
}
