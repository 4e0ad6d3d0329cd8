// Arbitrary bytes through the frame header decoder, fed as the socket reader
// feeds it: one byte at a time into a zero-terminated header buffer of at most
// 129 bytes, a decode after every byte, the buffer dropped when it fills
// without a header, and an accepted header's body skipped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "session/CSyncSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char header[CSyncSocket::kMaxHeadBytes + 1];
  size_t kept = 0;
  size_t i = 0;
  while (i < size) {
    header[kept++] = static_cast<char>(data[i++]);
    header[kept] = '\0';
    PDU_HEAD_STRUCT head;
    if (CSyncSocket::DecodePDUHead(header, head)) {
      if (head.content_length < 0 || head.content_length > CSyncSocket::kMaxContentLength ||
          head.type < 0 || head.type > 2) {
        std::abort();
      }
      const size_t body = static_cast<size_t>(head.content_length);
      i += body < size - i ? body : size - i;
      kept = 0;
    } else if (kept == CSyncSocket::kMaxHeadBytes) {
      kept = 0;
    }
  }
  return 0;
}
