/*
 * Copies a byte range into a PageBuffer or adopts one whole; the vector and copy constructors
 * delegate to the pointer-and-size one, whose empty check covers them too.
 */
#include "engine/storage/Data.h"

#include <cstring>
#include <utility>

namespace engine {

Data::Data(const std::vector<unsigned char>& bytes) : Data(bytes.data(), bytes.size()) {}

Data::Data(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return;
  bytes_ = PageBuffer(size);
  std::memcpy(bytes_.data(), bytes, size);
}

Data::Data(PageBuffer bytes) : bytes_(std::move(bytes)) {}

Data::Data(const Data& other) : Data(other.getBytes(), other.getSize()) {}

Data& Data::operator=(const Data& other) {
  // The copy is complete before the move assignment releases the old bytes, so a failed allocation
  // leaves them intact.
  if (this != &other) *this = Data(other);
  return *this;
}

const unsigned char* Data::getBytes() const {
  return bytes_.empty() ? nullptr : reinterpret_cast<const unsigned char*>(bytes_.data());
}

std::string Data::toString() const {
  return bytes_.empty() ? std::string() : std::string(bytes_.data(), bytes_.size());
}

}  // namespace engine
