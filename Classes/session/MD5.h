#pragma once
// MD5 message digest (RFC 1321) with the RFC's reference interface, and the
// hexadecimal form that the published data-file list carries.
//
// Pure functions over caller-owned memory; any thread.

#include <cstdint>

struct MD5_CTX {
  uint32_t state[4];         // A, B, C, D
  uint32_t count[2];         // number of bits, modulo 2^64 (low word first)
  unsigned char buffer[64];  // input not yet transformed
};

// Starts a context.
void MD5Init(MD5_CTX* context);
// Adds `inputLen` bytes.
void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int inputLen);
// Pads, appends the length, writes the 16-byte digest and clears the context.
void MD5Final(unsigned char digest[16], MD5_CTX* context);

// Size of the hexadecimal form: 32 lower-case digits and a terminating zero.
constexpr int kMD5HexSize = 33;

// Writes the digest as 32 lower-case hexadecimal digits ("%02x" per byte, in
// digest order) followed by a zero byte into `out` (at least 33 bytes).
void MDPrint(char* out, const unsigned char digest[16]);

// The hexadecimal digest of `len` bytes at `data` into `out` (at least 33
// bytes); returns 0. A null `data` returns 1 and leaves `out` untouched. A
// negative length is treated as no bytes.
int MD_CheckString(const char* data, int len, char* out);
