#pragma once
// Reads a picture's pixel size from its PNG header (the IHDR chunk). Nothing
// is decoded: headless, a texture only needs its size. Pure; any thread.

#include <cstddef>
#include <string>

namespace engine {

struct ImageSize {
  int width = 0;
  int height = 0;
};

class ImageHeader {
 public:
  // Largest side accepted; PNG allows 2^31 - 1 but no texture is that big, and
  // a bounded size keeps every later computation in range.
  static constexpr int kMaxSide = 1 << 16;

  // True and the size when `data` starts with a PNG signature and a well-formed
  // IHDR chunk with sides in 1..kMaxSide. On false, `error` says why.
  static bool readPngSize(const unsigned char* data, size_t length, ImageSize* size,
                          std::string* error);
  static bool readPngSize(const std::string& bytes, ImageSize* size, std::string* error) {
    return readPngSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size,
                       error);
  }
};

}  // namespace engine
