// The host's reports leave a whole line, newline included, per write: on a
// packet socket every write arrives as one packet, so the packets show the
// writes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "LineWriter.h"

namespace {

std::vector<std::string> writesOf(const std::string& text) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  writeLines(fds[0], text);
  ::close(fds[0]);
  std::vector<std::string> packets;
  char buf[65536];
  for (ssize_t n; (n = ::recv(fds[1], buf, sizeof buf, 0)) > 0;)
    packets.emplace_back(buf, static_cast<size_t>(n));
  ::close(fds[1]);
  return packets;
}

TEST(LineWriterTest, EachLineWithItsNewlineIsOneWrite) {
  const std::string longLine(20000, 'x');  // a tree dump line can be long
  struct Case {
    std::string text;
    std::vector<std::string> writes;
  };
  const std::vector<Case> cases = {
      {"---- running scene\nScene a\n  Node b\n",
       {"---- running scene\n", "Scene a\n", "  Node b\n"}},
      {"no newline at the end", {"no newline at the end\n"}},
      {"\n\nx\n", {"\n", "\n", "x\n"}},
      {longLine + "\nend\n", {longLine + "\n", "end\n"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    EXPECT_EQ(writesOf(c.text), c.writes);
  }
}

}  // namespace
