/*
 * Turns the text of a tile layer into 32-bit ids by one of two routes. CSV becomes ids directly in
 * parseCsv, while base64 becomes bytes in decodeBase64, passes through inflate when it is
 * compressed, and ends in idsFromBytes. The functions share no state; each result travels to the
 * next step through `out`. After a false return `out` may hold partial data, so only `error` means
 * anything then.
 */
#include "engine/tilemap/TMXTileData.h"

#include <zlib.h>

#include <cctype>

namespace engine {

bool TMXTileData::parseCsv(const std::string& text, size_t expected, std::vector<uint32_t>& out,
                           std::string& error) {
  out.clear();
  out.reserve(expected);
  size_t i = 0;
  const size_t n = text.size();
  auto skipSpace = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  skipSpace();
  while (i < n) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      error = "bad csv value";
      return false;
    }
    // The range check after each digit keeps v below 2^32, so the next multiplication by ten
    // cannot wrap 64 bits: 4294967295 passes and 4294967296 is refused at its last digit.
    uint64_t v = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
      v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      if (v > 0xFFFFFFFFull) {
        error = "csv value out of range";
        return false;
      }
      ++i;
    }
    if (out.size() == expected) {
      error = "more tiles than width x height";
      return false;
    }
    out.push_back(static_cast<uint32_t>(v));
    skipSpace();
    if (i < n) {
      if (text[i] != ',') {
        error = "bad csv separator";
        return false;
      }
      ++i;
      // When the text ends after the comma the loop ends too, so "1,2," gives two ids; "1,,2"
      // fails because the second comma is not a digit.
      skipSpace();
    }
  }
  if (out.size() != expected) {
    error = "tile count " + std::to_string(out.size()) + " is not width x height " +
            std::to_string(expected);
    return false;
  }
  return true;
}

static int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool TMXTileData::decodeBase64(const std::string& text, std::vector<uint8_t>& out,
                               std::string& error) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  int padding = 0;
  size_t symbols = 0;
  for (unsigned char c : text) {
    if (std::isspace(c)) continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    int v = base64Value(c);
    if (v < 0 || padding > 0) {
      error = "bad base64 data";
      return false;
    }
    ++symbols;
    // Older bits may shift off the top of acc, since only the lowest `bits` are still unread. For
    // "TWFu" the first two symbols, 19 and 22, make 12 bits: byte 0x4D goes out and 4 bits wait.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // A lone trailing symbol cannot encode a byte; more than two '=' is not base64.
  if (padding > 2 || symbols % 4 == 1 || (padding > 0 && symbols % 4 != 0)) {
    error = "bad base64 data";
    return false;
  }
  return true;
}

bool TMXTileData::inflate(const std::vector<uint8_t>& in, const std::string& compression,
                          size_t expectedBytes, std::vector<uint8_t>& out, std::string& error) {
  int windowBits;
  if (compression == "zlib") {
    windowBits = 15;
  } else if (compression == "gzip") {
    // Adding 16 tells zlib to expect a gzip header and trailer instead of zlib ones.
    windowBits = 15 + 16;
  } else {
    error = "unsupported compression '" + compression + "'";
    return false;
  }
  out.assign(expectedBytes, 0);
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) {
    error = "zlib init failed";
    return false;
  }
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(expectedBytes);
  int rc = ::inflate(&zs, Z_FINISH);
  // Taken before the probe below, which overwrites avail_out.
  size_t produced = expectedBytes - zs.avail_out;
  // Z_BUF_ERROR with a full buffer means the stream holds more than expected.
  if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)) {
    // One spare byte of room lets a stream that exactly filled the buffer reach its end; if that
    // byte gets written, there is more data than tiles.
    uint8_t probe;
    zs.next_out = &probe;
    zs.avail_out = 1;
    rc = ::inflate(&zs, Z_FINISH);
    if (zs.avail_out == 0) {
      inflateEnd(&zs);
      error = "decompressed data larger than width x height";
      return false;
    }
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    error = "bad " + compression + " data";
    return false;
  }
  // The buffer was zero-filled at full size, so without this check a short stream would pass with
  // zeros as its missing tiles.
  if (produced != expectedBytes) {
    error = "tile count " + std::to_string(produced / 4) + " is not width x height " +
            std::to_string(expectedBytes / 4);
    return false;
  }
  return true;
}

bool TMXTileData::idsFromBytes(const std::vector<uint8_t>& bytes, size_t expected,
                               std::vector<uint32_t>& out, std::string& error) {
  if (bytes.size() != expected * 4) {
    error = "tile count " + std::to_string(bytes.size() / 4) + " is not width x height " +
            std::to_string(expected);
    return false;
  }
  out.resize(expected);
  for (size_t i = 0; i < expected; ++i) {
    const uint8_t* p = &bytes[i * 4];
    // Assembled byte by byte, so the host's byte order and alignment do not matter: 01 02 00 00
    // gives 513.
    out[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  return true;
}

}  // namespace engine
