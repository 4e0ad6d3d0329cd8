#pragma once
// The client's TCP connection to the game server.
//
// So far it holds the recogniser of incoming frame headers; the connection,
// its reader and its threads are built on top of it. The reader collects a
// header byte by byte into a zero-terminated buffer of at most kMaxHeadBytes
// bytes and calls DecodePDUHead after every byte; when a header does not
// become decodable within that bound, it drops the bytes and starts anew.

#include <cstddef>
#include <cstdint>
#include <string>

#include "session/PduStructs.h"

class CSyncSocket {
 public:
  // The reader gives up on a header that is not complete within this many bytes.
  static constexpr size_t kMaxHeadBytes = 129;
  // A header value (after its key, before its CR LF) holds at most 99 characters.
  static constexpr size_t kMaxValueChars = 99;
  // Largest body a header may announce. Bodies are far smaller; a larger or
  // negative length is a corrupt header, and accepting it would have the
  // reader allocate whatever the stream says.
  static constexpr int32_t kMaxContentLength = 4 * 1024 * 1024;

  // `buffer`: the zero-terminated header bytes received so far. Returns true
  // once a complete, usable header has been recognised; `head` then holds its
  // values. Returns false while the header is incomplete (no "KORVA ", no type
  // word with its CR LF, no empty line, or a command or length value not yet
  // ended by CR LF) and for a header that can never be used: a value of 100
  // characters or more, or a content_length outside 0..kMaxContentLength.
  // Such a header is logged once, at the byte that completed it, and the
  // reader drops it at its byte bound. Any thread; no state is kept.
  static bool DecodePDUHead(const char* buffer, PDU_HEAD_STRUCT& head);

  // The characters between the first occurrence of `key` in `buffer` and the
  // next CR LF, spaces kept. Empty when `key` does not occur, when no CR LF
  // follows it yet, and when the value would exceed kMaxValueChars.
  static std::string GetValue(const char* buffer, const char* key);
};
