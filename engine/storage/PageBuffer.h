#pragma once
// A byte buffer for large data held a short while: a file read whole, a
// document parsed in place. From kMappedFrom bytes on, its memory is mapped
// straight from the system and unmapped when the buffer goes; smaller ones
// come from the heap.
//
// Why not the heap for the large ones: glibc's malloc hands out blocks of
// 128 KiB and more as mappings of their own, but when one is freed it raises
// that threshold to the freed block's size, so from then on the next large
// blocks come from the heap and, once freed, stay resident as holes under
// whatever was allocated after them. Loading a full-size table set that way
// (a text of megabytes per table, freed as the next table's rows arrive)
// left megabytes of holes in the home base's memory.
//
// The bytes are not initialised. Move-only; one thread at a time.

#include <cstddef>

namespace engine {

class PageBuffer {
 public:
  static constexpr size_t kMappedFrom = 64 * 1024;

  PageBuffer() = default;
  // Room for `size` bytes; throws std::bad_alloc when there is none.
  explicit PageBuffer(size_t size);
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Keeps the first min(size(), `size`) bytes; growing past the room copies
  // them into a larger buffer.
  void resize(size_t size);

 private:
  void release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

}  // namespace engine
