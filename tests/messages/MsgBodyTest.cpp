/*
 * Pins down the two forms of MsgBody::EncodeBody, one filling a string and one handing over a heap
 * block with its length. Outputs start out stale in the failure tests, so a refused message has to
 * clear them. LogCapture must exist before the encode call whose log line is examined.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "support/LogCapture.h"

TEST(MsgBody, EncodesExactlyTheEncodedSize) {
  msg::msg_reply reply;
  reply.set_err_no(0);
  std::string bytes;
  ASSERT_TRUE(MsgBody::EncodeBody(reply, bytes));
  // 0x08 is field 1 with wire type 0, that is 1 * 8 + 0. The explicit length 2 keeps the zero byte
  // that a plain C string would end at.
  EXPECT_EQ(bytes, std::string("\x08\x00", 2));

  msg::msg_reply back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.err_no(), 0);
  EXPECT_FALSE(back.has_err_msg());
}

TEST(MsgBody, MissingRequiredFieldIsNotEncodedAndIsLogged) {
  testsupport::LogCapture capture;
  msg::msg_reply reply;
  reply.set_err_msg("no number");
  std::string bytes = "stale";
  EXPECT_FALSE(MsgBody::EncodeBody(reply, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(capture.count("msg.msg_reply"), 1u);
}

TEST(MsgBody, EncodesIntoAnOwnedBlockOfExactlyTheEncodedSize) {
  msg::build_is_finish_send request;
  request.set_uid(1001);
  request.set_session("abc");
  request.set_id(7);
  char* buffer = nullptr;
  int length = -1;
  ASSERT_TRUE(MsgBody::EncodeBody(request, buffer, length));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(static_cast<size_t>(length), request.ByteSizeLong());
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), request.SerializeAsString());
  // The caller owns the block and releases it with std::free, so the encoder has to allocate it
  // with malloc or a relative.
  std::free(buffer);

  // An empty body is still a block the receiver of the buffer can free.
  msg::resource_info nothing;
  ASSERT_TRUE(MsgBody::EncodeBody(nothing, buffer, length));
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(length, 0);
  std::free(buffer);
}

TEST(MsgBody, RequestMissingARequiredFieldGetsNoBlock) {
  testsupport::LogCapture capture;
  msg::general_eat_spirit_send request;  // needs exactly one spirit record
  request.set_uid(1);
  request.set_session("s");
  request.set_id(3);
  char* buffer = reinterpret_cast<char*>(&request);  // any stale value
  int length = 99;
  EXPECT_FALSE(MsgBody::EncodeBody(request, buffer, length));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(
      capture.contains("request msg.general_eat_spirit_send not sent: missing required field "
                       "spirits"));
}
