#pragma once
// The session service: the one way requests reach the game server.
//
// So far it holds the writer of the request frame header; the service's
// queue, send operation and reply dispatch are built on top of it.

#include <vector>

class ComService {
 public:
  // Appends the request header for command `cmd` and a body of `length` bytes
  // ("KORVA 1.0 REQ\r\ncommand:<cmd>\r\ncontent_length:<length>\r\n\r\n", both
  // in decimal) to `out`, without a terminating zero; the caller appends the
  // body behind it. `length` must not be negative. Any thread.
  static void GetCmdHead(int cmd, int length, std::vector<char>& out);
};
