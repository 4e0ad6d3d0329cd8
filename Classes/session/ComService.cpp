#include "session/ComService.h"

#include <cassert>
#include <cstdio>

namespace {

// Far longer than any header: a ten-digit command and length give 64 bytes.
constexpr size_t kHeadBufferBytes = 512;

}  // namespace

void ComService::GetCmdHead(int cmd, int length, std::vector<char>& out) {
  assert(length >= 0 && "a body length is a count");
  char head[kHeadBufferBytes] = {};
  const int written = std::snprintf(
      head, sizeof head, "KORVA 1.0 REQ\r\ncommand:%d\r\ncontent_length:%d\r\n\r\n", cmd, length);
  assert(written > 0 && static_cast<size_t>(written) < sizeof head);
  out.insert(out.end(), head, head + written);
}
