// The digest against the RFC 1321 test suite and against OpenSSL's MD5 (used
// here only as an independent oracle).

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "session/MD5.h"

namespace {

// Turns messages into digest text in two ways and compares them. Hex makes the one-call digest,
// while OracleHex has the other library compute the raw bytes and prints them through MDPrint, the
// same printer the piecewise test uses. A comparison with OracleHex therefore checks the digest
// bytes but would miss a mistake inside MDPrint; the literal digests of the fixed cases pin down
// the text form itself.
std::string Hex(const std::string& bytes) {
  char out[kMD5HexSize];
  EXPECT_EQ(MD_CheckString(bytes.data(), static_cast<int>(bytes.size()), out), 0);
  return out;
}

std::string OracleHex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  char out[kMD5HexSize];
  MDPrint(out, digest);
  return out;
}

TEST(MD5Test, Rfc1321TestSuite) {
  struct Case {
    const char* message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890"
       "123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The message becomes a std::string on the way into Hex, so the empty case arrives as a valid
  // pointer with length 0, not as null.
  for (const Case& c : cases) EXPECT_EQ(Hex(c.message), c.digest) << '"' << c.message << '"';
}

TEST(MD5Test, NullPointerGivesOneAndLeavesTheBufferAlone) {
  char out[kMD5HexSize];
  // A known filling makes a stray write visible. The length passed is 10, so the result 1 comes
  // from the null pointer and not from an empty message.
  std::memset(out, 'x', sizeof(out));
  EXPECT_EQ(MD_CheckString(nullptr, 10, out), 1);
  for (char ch : out) EXPECT_EQ(ch, 'x');
}

TEST(MD5Test, ZeroLengthWithAValidPointerIsTheEmptyMessage) {
  char out[kMD5HexSize];
  const char byte = 'q';
  EXPECT_EQ(MD_CheckString(&byte, 0, out), 0);
  EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Test, AgreesWithOpenSslOnRandomBuffersAndPieceByPieceUpdates) {
  // The fixed seed gives the same lengths, bytes and piece sizes on each run, so a failure can be
  // repeated.
  std::mt19937 random(1321);
  // Lengths around the 56- and 64-byte block edges, then larger ones.
  std::vector<size_t> lengths = {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65536};
  // The remainder may be 0; the piece loop then runs no times and the digest is that of the empty
  // message.
  for (int i = 0; i < 40; ++i) lengths.push_back(random() % 5000);
  for (size_t length : lengths) {
    std::string bytes(length, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random() & 0xff);
    const std::string expected = OracleHex(bytes);
    EXPECT_EQ(Hex(bytes), expected) << "length " << length;

    // The same bytes in uneven pieces give the same digest.
    MD5_CTX context;
    MD5Init(&context);
    size_t at = 0;
    while (at < length) {
      // Pieces are 1 to 100 bytes, capped at what is left, so the loop moves forward and ends
      // exactly at the length. A 10-byte piece starting at 60 straddles the 64-byte edge.
      const size_t piece = std::min<size_t>(length - at, 1 + random() % 100);
      MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data() + at),
                static_cast<unsigned>(piece));
      at += piece;
    }
    unsigned char digest[16];
    MD5Final(digest, &context);
    char out[kMD5HexSize];
    MDPrint(out, digest);
    EXPECT_EQ(std::string(out), expected) << "pieces, length " << length;
  }
}

TEST(MD5Test, TextIsLowerCaseHexOnly) {
  const std::string text = Hex("upper case?");
  ASSERT_EQ(text.size(), 32u);
  for (char ch : text) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << ch;
}

}  // namespace
