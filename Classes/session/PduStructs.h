#pragma once
// The two records of the framing layer: one decoded frame header and one
// received message.

#include <cstdint>

// One decoded frame header. A fresh one is made for every decoding attempt;
// its values mean something only after CSyncSocket::DecodePDUHead returned true.
struct PDU_HEAD_STRUCT {
  // Index into the header type table (0 "REQ", 1 "REP", 2 "PUSH"), or 3 while
  // no type word was found.
  int32_t type = 1;
  // The number after the protocol word; never checked.
  float version = 1.0f;
  // Body length in bytes; 0 to CSyncSocket::kMaxContentLength in an accepted header.
  int32_t content_length = 0;
  // Command number (the values of msg::CMD).
  int32_t command = 0;
};

// One received message, the element of the session's inbox.
//
// `data` is a heap block from malloc, one byte longer than the body and
// zero-filled, so an empty body is a one-byte zero block. The inbox owns it
// from the moment the message is handed over; it is released with free() once
// the message has been offered to every receiver (ComService::ProcessMsg).
struct MSG_STRUCT {
  int32_t cmd = 0;
  char* data = nullptr;
  int32_t len = 0;
};
