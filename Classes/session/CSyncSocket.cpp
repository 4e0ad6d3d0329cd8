#include "session/CSyncSocket.h"

#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"

namespace {

const char kProtocolWord[] = "KORVA ";
// The header type table, in the order whose index is PDU_HEAD_STRUCT::type.
const char* const kTypeWords[] = {"REQ\r\n", "REP\r\n", "PUSH\r\n"};
constexpr int32_t kNoType = 3;
const char kEmptyLine[] = "\r\n\r\n";
const char kLengthKey[] = "\r\ncontent_length:";
const char kCommandKey[] = "\r\ncommand:";

enum class ValueState { Absent, Incomplete, TooLong, Found };

// Locates the value of `key`. The value ends before the next CR LF; while that
// CR LF has not arrived the value is incomplete, unless it is already too long.
ValueState FindValue(const char* buffer, const char* key, std::string* value) {
  const char* at = std::strstr(buffer, key);
  if (at == nullptr) return ValueState::Absent;
  const char* start = at + std::strlen(key);
  const char* end = std::strstr(start, "\r\n");
  if (end == nullptr) {
    size_t have = std::strlen(start);
    if (have > 0 && start[have - 1] == '\r') --have;  // its LF may be the next byte
    return have > CSyncSocket::kMaxValueChars ? ValueState::TooLong : ValueState::Incomplete;
  }
  const size_t length = static_cast<size_t>(end - start);
  if (length > CSyncSocket::kMaxValueChars) return ValueState::TooLong;
  if (value != nullptr) value->assign(start, length);
  return ValueState::Found;
}

// Leading white space, an optional sign, then digits; stops at the first other
// character. No digits gives 0; values beyond int32 saturate.
int32_t ToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Leading digits, an optional point and more digits; stops at the first other
// character. Independent of the process locale.
float ToVersion(const char* text) {
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  if (*end == '.') {
    ++end;
    while (*end >= '0' && *end <= '9') ++end;
  }
  float version = 0.0f;
  const std::from_chars_result r = std::from_chars(text, end, version, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) version = std::numeric_limits<float>::max();
  return version;
}

enum class HeadState { Incomplete, Complete, Rejected };

HeadState Evaluate(const char* buffer, PDU_HEAD_STRUCT& head, std::string* why) {
  const char* protocol = std::strstr(buffer, kProtocolWord);
  if (protocol == nullptr) return HeadState::Incomplete;
  head.version = ToVersion(protocol + sizeof kProtocolWord - 1);

  // Table order decides: a buffer holding both "REQ\r\n" and "REP\r\n" is REQ.
  head.type = kNoType;
  for (int32_t i = 0; i < kNoType; ++i) {
    if (std::strstr(buffer, kTypeWords[i]) != nullptr) {
      head.type = i;
      break;
    }
  }
  if (head.type == kNoType) return HeadState::Incomplete;
  if (std::strstr(buffer, kEmptyLine) == nullptr) return HeadState::Incomplete;

  std::string length;
  std::string command;
  const ValueState lengthState = FindValue(buffer, kLengthKey, &length);
  const ValueState commandState = FindValue(buffer, kCommandKey, &command);
  if (lengthState == ValueState::TooLong || commandState == ValueState::TooLong) {
    if (why != nullptr) {
      *why = std::string("frame header rejected: ") +
             (lengthState == ValueState::TooLong ? "content_length" : "command") +
             " value of 100 characters or more";
    }
    return HeadState::Rejected;
  }
  if (lengthState == ValueState::Incomplete || commandState == ValueState::Incomplete) {
    return HeadState::Incomplete;
  }
  // A missing line gives 0: a header without a length announces an empty body.
  head.content_length = ToInt(length);
  head.command = ToInt(command);
  if (head.content_length < 0 || head.content_length > CSyncSocket::kMaxContentLength) {
    if (why != nullptr) {
      *why = "frame header rejected: content_length " + std::to_string(head.content_length) +
             " outside 0.." + std::to_string(CSyncSocket::kMaxContentLength);
    }
    return HeadState::Rejected;
  }
  return HeadState::Complete;
}

}  // namespace

bool CSyncSocket::DecodePDUHead(const char* buffer, PDU_HEAD_STRUCT& head) {
  assert(buffer != nullptr);
  std::string why;
  const HeadState state = Evaluate(buffer, head, &why);
  if (state == HeadState::Rejected) {
    // The reader calls once per byte and keeps the rejected bytes until its
    // bound; only the byte that made the header final is reported.
    const size_t size = std::strlen(buffer);
    const std::string before(buffer, size - 1);
    PDU_HEAD_STRUCT scratch;
    if (Evaluate(before.c_str(), scratch, nullptr) != HeadState::Rejected) {
      engine::log("%s", why.c_str());
    }
  }
  return state == HeadState::Complete;
}

std::string CSyncSocket::GetValue(const char* buffer, const char* key) {
  assert(buffer != nullptr && key != nullptr);
  std::string value;
  if (FindValue(buffer, key, &value) != ValueState::Found) return std::string();
  return value;
}
