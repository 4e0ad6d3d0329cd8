#include "engine/storage/Data.h"

#include <utility>

namespace engine {

Data::Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

Data::Data(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (p != nullptr && size > 0) bytes_.assign(p, p + size);
}

const unsigned char* Data::getBytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }

}  // namespace engine
