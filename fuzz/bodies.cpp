// Arbitrary bytes as the bodies of a handful of replies and pushes, from the
// bare result record to the deeply nested battle records. Whatever parses must
// encode again and parse back to the same bytes.
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messages/msg.pb.h"

namespace {

template <typename T>
void ParseAs(const uint8_t* data, size_t size) {
  T message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return;
  std::string again;
  if (!message.SerializeToString(&again)) std::abort();
  T back;
  if (!back.ParseFromString(again)) std::abort();
  if (back.SerializeAsString() != again) std::abort();
}

void Silent(google::protobuf::LogLevel, const char*, int, const std::string&) {}

}  // namespace

// Most inputs lack a required field, which the runtime reports on stderr.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  google::protobuf::SetLogHandler(&Silent);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseAs<msg::msg_reply>(data, size);
  ParseAs<msg::login_reply>(data, size);
  ParseAs<msg::user_info_reply>(data, size);
  ParseAs<msg::base_info_reply>(data, size);
  ParseAs<msg::army_produce_info_reply>(data, size);
  ParseAs<msg::pick_enemy_random_reply>(data, size);
  ParseAs<msg::get_battle_replay_reply>(data, size);
  ParseAs<msg::push_battle_report_send>(data, size);
  ParseAs<msg::pve_mission_list_reply>(data, size);
  ParseAs<msg::get_general_info_reply>(data, size);
  return 0;
}
