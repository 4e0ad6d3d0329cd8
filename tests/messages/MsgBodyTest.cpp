#include <gtest/gtest.h>

#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "support/LogCapture.h"

TEST(MsgBody, EncodesExactlyTheEncodedSize) {
  msg::msg_reply reply;
  reply.set_err_no(0);
  std::string bytes;
  ASSERT_TRUE(MsgBody::EncodeBody(reply, bytes));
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
