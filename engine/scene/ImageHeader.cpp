/*
 * Checks the first 24 bytes of a PNG and takes the width and height from them. The length is
 * tested before any byte is read, the first failed check ends the call with its reason, and `size`
 * is written only once every check has passed.
 */
#include "engine/scene/ImageHeader.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first: 00 00 01 00 gives 256.
uint32_t readBigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool ImageHeader::readPngSize(const unsigned char* data, size_t length, ImageSize* size,
                              std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
  if (data == nullptr || length < 24) return fail("too short for a PNG header");
  if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return fail("not a PNG file");
  if (readBigEndian(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
    return fail("first chunk is not IHDR");
  }
  const uint32_t w = readBigEndian(data + 16);
  const uint32_t h = readBigEndian(data + 20);
  // Compared while still unsigned, so a side of 2^31 or more is refused here instead of turning
  // negative in the cast to int.
  if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) {
    return fail("bad image size");
  }
  if (size) {
    size->width = static_cast<int>(w);
    size->height = static_cast<int>(h);
  }
  return true;
}

}  // namespace engine
