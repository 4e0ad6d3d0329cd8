#pragma once
// A file's bytes, held by value. Zero bytes are ordinary data.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Data {
 public:
  Data() = default;
  explicit Data(std::vector<unsigned char> bytes);
  Data(const void* bytes, size_t size);

  // Null (no bytes) when the data is empty.
  const unsigned char* getBytes() const;
  size_t getSize() const { return bytes_.size(); }
  bool isNull() const { return bytes_.empty(); }

  const std::vector<unsigned char>& bytes() const { return bytes_; }
  std::string toString() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace engine
