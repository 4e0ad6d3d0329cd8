#pragma once
// Decoding of a TMX layer's <data> text into tile ids: CSV, base64, and
// base64 over zlib or gzip. Every function checks its input completely and
// never produces more than the expected number of tiles, so a hostile file
// cannot make it allocate without bound. On failure they return false and put
// a short reason (for the caller's log line) into `error`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TMXTileData {
 public:
  // Comma-separated unsigned 32-bit ids; whitespace around them is ignored,
  // and so is one trailing comma. Exactly `expected` ids must be present.
  static bool parseCsv(const std::string& text, size_t expected, std::vector<uint32_t>& out,
                       std::string& error);

  // Standard base64 (RFC 4648, with or without '=' padding); whitespace is
  // skipped anywhere.
  static bool decodeBase64(const std::string& text, std::vector<uint8_t>& out, std::string& error);

  // Inflates a zlib ("zlib") or gzip ("gzip") stream that must decode to
  // exactly `expectedBytes` bytes.
  static bool inflate(const std::vector<uint8_t>& in, const std::string& compression,
                      size_t expectedBytes, std::vector<uint8_t>& out, std::string& error);

  // Little-endian 32-bit ids from raw bytes; the size must be 4 * `expected`.
  static bool idsFromBytes(const std::vector<uint8_t>& bytes, size_t expected,
                           std::vector<uint32_t>& out, std::string& error);
};

}  // namespace engine
