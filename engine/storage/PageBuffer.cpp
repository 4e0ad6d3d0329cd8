/*
 * Owns one block of mapped or heap memory, with mapped_ recording which, so that release() frees
 * it the matching way. Moves leave the source empty, and growth fills a second buffer and moves it
 * in.
 */
#include "engine/storage/PageBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace engine {

PageBuffer::PageBuffer(size_t size) : size_(size), capacity_(size) {
  if (size == 0) return;
  if (size >= kMappedFrom) {
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(pages);
    mapped_ = true;
  } else {
    data_ = new char[size];
  }
}

PageBuffer::~PageBuffer() { release(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PageBuffer::release() {
  if (data_ == nullptr) return;
  // Unmapping needs the full capacity_, since a shrinking resize lowers size_ alone.
  if (mapped_) {
    ::munmap(data_, capacity_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = false;
}

void PageBuffer::resize(size_t size) {
  if (size <= capacity_) {
    size_ = size;
    return;
  }
  // At least doubling keeps repeated small growth cheap: from a capacity of 65536, resize(65537)
  // makes room for 131072.
  PageBuffer larger(std::max(size, capacity_ * 2));
  if (size_ > 0) std::memcpy(larger.data_, data_, size_);
  // The constructor set size_ to the whole room; only the requested part counts as content.
  larger.size_ = size;
  *this = std::move(larger);
}

}  // namespace engine
