// The frame header: the request writer and the decoder of incoming headers,
// fed the way the reader feeds it (one call per byte, at most 129 bytes kept).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/CSyncSocket.h"
#include "session/ComService.h"
#include "support/LogCapture.h"

namespace {

struct Decoded {
  bool complete = false;
  size_t at = 0;  // bytes of the stream consumed when the header completed
  PDU_HEAD_STRUCT head;
};

// Feeds `stream` byte by byte as the reader does: keep the header bytes,
// decode after each one, drop them and start over when 129 bytes did not make
// a header. Stops at the first complete header.
Decoded FeedLikeTheReader(const std::string& stream) {
  Decoded out;
  std::string kept;
  for (size_t i = 0; i < stream.size(); ++i) {
    kept.push_back(stream[i]);
    PDU_HEAD_STRUCT head;
    if (CSyncSocket::DecodePDUHead(kept.c_str(), head)) {
      out.complete = true;
      out.at = i + 1;
      out.head = head;
      return out;
    }
    if (kept.size() >= CSyncSocket::kMaxHeadBytes) kept.clear();
  }
  return out;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(FrameHeader, RequestHeaderForHeartbeatIs48BytesFollowedByTheBody) {
  std::vector<char> frame;
  ComService::GetCmdHead(16, 12, frame);
  const std::string body = "0123456789ab";
  frame.insert(frame.end(), body.begin(), body.end());
  const std::string text(frame.begin(), frame.end());
  EXPECT_EQ(text, "KORVA 1.0 REQ\r\ncommand:16\r\ncontent_length:12\r\n\r\n" + body);
  EXPECT_EQ(text.size(), 48u + 12u);

  std::vector<char> empty = {'x'};  // appends, never replaces
  ComService::GetCmdHead(13, 0, empty);
  EXPECT_EQ(std::string(empty.begin(), empty.end()),
            "xKORVA 1.0 REQ\r\ncommand:13\r\ncontent_length:0\r\n\r\n");

  std::vector<char> longest;
  ComService::GetCmdHead(298, 2147483647, longest);
  EXPECT_EQ(longest.size(), 57u);
}

TEST(FrameHeader, DecoderTable) {
  const std::string rep = "KORVA 1.0 REP\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool complete;
    int type;
    float version;
    int command;
    int length;
  };
  const Case cases[] = {
      {"request header of the heartbeat",
       "KORVA 1.0 REQ\r\ncommand:16\r\ncontent_length:12\r\n\r\n", true, 0, 1.0f, 16, 12},
      {"empty body", rep + "command:13\r\ncontent_length:0\r\n\r\n", true, 1, 1.0f, 13, 0},
      {"length line first", rep + "content_length:7\r\ncommand:13\r\n\r\n", true, 1, 1.0f, 13, 7},
      {"extra line", rep + "command:13\r\nserver:7\r\ncontent_length:7\r\n\r\n", true, 1, 1.0f, 13,
       7},
      {"space after the colon", rep + "command: 13\r\ncontent_length: 7\r\n\r\n", true, 1, 1.0f, 13,
       7},
      {"version 2.5", "KORVA 2.5 REP\r\ncommand:13\r\ncontent_length:7\r\n\r\n", true, 1, 2.5f, 13,
       7},
      {"push", "KORVA 2.5 PUSH\r\ncommand:13\r\ncontent_length:7\r\n\r\n", true, 2, 2.5f, 13, 7},
      {"no version digits", "KORVA x REP\r\ncommand:52\r\ncontent_length:3\r\n\r\n", true, 1, 0.0f,
       52, 3},
      {"no length line", rep + "command:56\r\n\r\n", true, 1, 1.0f, 56, 0},
      {"no command line", rep + "content_length:4\r\n\r\n", true, 1, 1.0f, 0, 4},
      {"garbage before the header",
       "\x01\x02zz\r\nKORVA 1.0 REP\r\ncommand:13\r\ncontent_length:9\r\n\r\n", true, 1, 1.0f, 13,
       9},
      {"largest length", rep + "command:1\r\ncontent_length:4194304\r\n\r\n", true, 1, 1.0f, 1,
       4194304},
      {"99-character value", rep + "command:" + Repeat('0', 97) + "13\r\n\r\n", true, 1, 1.0f, 13,
       0},
      // Not (yet) a header.
      {"first line and command only", rep + "command:13\r\n", false, 0, 0, 0, 0},
      {"no empty line yet", rep + "command:13\r\ncontent_length:7\r\n", false, 0, 0, 0, 0},
      {"no type word", "KORVA 1.0\r\ncommand:13\r\ncontent_length:7\r\n\r\n", false, 0, 0, 0, 0},
      {"no protocol word", "KORVA1.0 REP\r\ncommand:13\r\ncontent_length:7\r\n\r\n", false, 0, 0, 0,
       0},
      // Unusable headers: rejected, never accepted later.
      {"100-character value", rep + "command:" + Repeat('0', 98) + "13\r\n\r\n", false, 0, 0, 0, 0},
      {"negative length", rep + "command:13\r\ncontent_length:-1\r\n\r\n", false, 0, 0, 0, 0},
      {"length above the cap", rep + "command:13\r\ncontent_length:4194305\r\n\r\n", false, 0, 0, 0,
       0},
      {"length beyond int32", rep + "command:13\r\ncontent_length:99999999999\r\n\r\n", false, 0, 0,
       0, 0},
  };
  testsupport::LogCapture quiet;  // the rejected cases log; checked below
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole buffer at once.
    PDU_HEAD_STRUCT head;
    EXPECT_EQ(CSyncSocket::DecodePDUHead(c.bytes.c_str(), head), c.complete);
    // Byte by byte: a header is recognised exactly at its last byte.
    const Decoded d = FeedLikeTheReader(c.bytes);
    ASSERT_EQ(d.complete, c.complete);
    if (!c.complete) continue;
    EXPECT_EQ(d.at, c.bytes.size());
    EXPECT_EQ(d.head.type, c.type);
    EXPECT_FLOAT_EQ(d.head.version, c.version);
    EXPECT_EQ(d.head.command, c.command);
    EXPECT_EQ(d.head.content_length, c.length);
  }
}

TEST(FrameHeader, FreshHeadHoldsTheInitialValues) {
  PDU_HEAD_STRUCT head;
  EXPECT_EQ(head.type, 1);
  EXPECT_EQ(head.version, 1.0f);
  EXPECT_EQ(head.content_length, 0);
  EXPECT_EQ(head.command, 0);
  MSG_STRUCT message;
  EXPECT_EQ(message.data, nullptr);
  EXPECT_EQ(message.len, 0);
}

TEST(FrameHeader, TypeTableOrderDecides) {
  PDU_HEAD_STRUCT head;
  ASSERT_TRUE(CSyncSocket::DecodePDUHead(
      "KORVA 1.0 REP\r\nnote:REQ\r\ncommand:3\r\ncontent_length:1\r\n\r\n", head));
  EXPECT_EQ(head.type, 0);
}

TEST(FrameHeader, ABlankLineBeforeTheProtocolWordBelongsToNoHeader) {
  // Garbage holding an empty line in front of a header: the header is
  // complete only at its own empty line, with its own values.
  const std::string start = "xx\r\n\r\nKORVA 1.0 REP\r\ncommand:1";
  PDU_HEAD_STRUCT head;
  EXPECT_FALSE(CSyncSocket::DecodePDUHead("xx\r\n\r\nKORVA ", head));
  EXPECT_FALSE(CSyncSocket::DecodePDUHead((start + "7").c_str(), head));
  EXPECT_FALSE(CSyncSocket::DecodePDUHead((start + "7\r\n").c_str(), head));
  EXPECT_FALSE(CSyncSocket::DecodePDUHead((start + "7\r\ncontent_length:2\r\n").c_str(), head));
  ASSERT_TRUE(
      CSyncSocket::DecodePDUHead((start + "7\r\ncontent_length:2\r\n\r\n").c_str(), head));
  EXPECT_EQ(head.command, 17);
  EXPECT_EQ(head.content_length, 2);
  // A type word before the protocol word does not count either.
  EXPECT_FALSE(CSyncSocket::DecodePDUHead("REP\r\nKORVA 1.0 X\r\ncommand:1\r\n\r\n", head));
}

TEST(FrameHeader, AKeyAfterTheEmptyLineIsNoPartOfTheHeader) {
  const std::string start = "KORVA 1.0 REP\r\ncontent_length:0\r\n\r\ncommand:1";
  PDU_HEAD_STRUCT head;
  // A key after the empty line is no part of the header: it gives 0.
  ASSERT_TRUE(CSyncSocket::DecodePDUHead((start + "7").c_str(), head));
  EXPECT_EQ(head.command, 0);
}

TEST(FrameHeader, HeaderWithoutTypeWordIsDroppedAndTheNextOneIsRead) {
  // 129 bytes that never make a header, then a good one.
  std::string bad = "KORVA 1.0\r\ncommand:13\r\ncontent_length:7\r\n\r\n";
  bad += Repeat('z', CSyncSocket::kMaxHeadBytes - bad.size());
  const std::string good = "KORVA 1.0 PUSH\r\ncommand:52\r\ncontent_length:5\r\n\r\n";
  const Decoded d = FeedLikeTheReader(bad + good);
  ASSERT_TRUE(d.complete);
  EXPECT_EQ(d.at, bad.size() + good.size());
  EXPECT_EQ(d.head.type, 2);
  EXPECT_EQ(d.head.command, 52);
}

TEST(FrameHeader, RejectedHeaderIsLoggedOnceWhileTheReaderKeepsIt) {
  const std::string rep = "KORVA 1.0 REP\r\n";
  struct Case {
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {rep + "command:13\r\ncontent_length:-5\r\n\r\n",
       "frame header rejected: content_length -5 outside 0..4194304"},
      {rep + "command:13\r\ncontent_length:5000000\r\n\r\n",
       "frame header rejected: content_length 5000000 outside 0..4194304"},
      {rep + "command:" + Repeat('1', 100) + "\r\n\r\n",
       "frame header rejected: command value of 100 characters or more"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture capture;
    std::string stream = c.bytes + Repeat('y', CSyncSocket::kMaxHeadBytes - c.bytes.size() - 1);
    EXPECT_FALSE(FeedLikeTheReader(stream).complete);
    EXPECT_TRUE(capture.contains(c.line)) << c.line;
    EXPECT_EQ(capture.lines().size(), 1u) << c.line;
  }
}

TEST(FrameHeader, GetValue) {
  const char* buffer = "KORVA 1.0 REP\r\ncommand: 13\r\nname:\r\nlong:";
  EXPECT_EQ(CSyncSocket::GetValue(buffer, "\r\ncommand:"), " 13");
  EXPECT_EQ(CSyncSocket::GetValue(buffer, "\r\nname:"), "");
  EXPECT_EQ(CSyncSocket::GetValue(buffer, "\r\ncontent_length:"), "");
  EXPECT_EQ(CSyncSocket::GetValue(buffer, "\r\nlong:"), "");  // no CR LF yet
  // Keys begin with CR LF: "command:" on the first line does not count.
  EXPECT_EQ(CSyncSocket::GetValue("command:1\r\ncommand:2\r\n", "\r\ncommand:"), "2");

  const std::string longest = "\r\nk:" + Repeat('9', 99) + "\r\n";
  EXPECT_EQ(CSyncSocket::GetValue(longest.c_str(), "\r\nk:"), Repeat('9', 99));
  const std::string over = "\r\nk:" + Repeat('9', 100) + "\r\n";
  EXPECT_EQ(CSyncSocket::GetValue(over.c_str(), "\r\nk:"), "");
}

}  // namespace
