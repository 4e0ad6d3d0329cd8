// Arbitrary bytes as the result record every reply starts with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "messages/msg.pb.h"

// Most inputs lack the required err_no, which the protobuf runtime would
// report on stderr for every one of them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msg::msg_reply reply;
  if (reply.ParseFromArray(data, static_cast<int>(size))) {
    (void)reply.err_no();
    std::string again;
    reply.SerializeToString(&again);
  }
  return 0;
}
