#pragma once
// A file's bytes, held by value. Zero bytes are ordinary data. The bytes live
// in a PageBuffer, so a large file read for a moment goes back to the system
// with its Data.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/storage/PageBuffer.h"

namespace engine {

class Data {
 public:
  Data() = default;
  explicit Data(const std::vector<unsigned char>& bytes);
  Data(const void* bytes, size_t size);
  // Takes the buffer's bytes over.
  explicit Data(PageBuffer bytes);
  Data(const Data& other);
  Data& operator=(const Data& other);
  Data(Data&&) noexcept = default;
  Data& operator=(Data&&) noexcept = default;

  // Null (no bytes) when the data is empty.
  const unsigned char* getBytes() const;
  size_t getSize() const { return bytes_.size(); }
  bool isNull() const { return bytes_.empty(); }

  std::string toString() const;

 private:
  PageBuffer bytes_;
};

}  // namespace engine
