// Large, short-lived bytes (a table's text read for its load) come straight
// from the system and go back to it with their buffer; the bytes survive
// growing and moving whatever side of the threshold they are on.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/Data.h"
#include "engine/storage/PageBuffer.h"

using engine::PageBuffer;

namespace {

// True while the page holding `p` is mapped in this process.
bool mapped(const void* p) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
  unsigned char resident = 0;
  return ::mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

TEST(PageBuffer, LargeBuffersGoBackToTheSystem) {
  const size_t size = PageBuffer::kMappedFrom * 16 + 3;
  const char* at = nullptr;
  {
    PageBuffer buffer(size);
    ASSERT_EQ(buffer.size(), size);
    std::memset(buffer.data(), 'x', size);
    at = buffer.data();
    EXPECT_TRUE(mapped(at));
    EXPECT_TRUE(mapped(at + size - 1));
  }
  // Not a heap block kept for later: the pages are unmapped.
  EXPECT_FALSE(mapped(at));
  EXPECT_FALSE(mapped(at + size - 1));
}

TEST(PageBuffer, BytesSurviveGrowingShrinkingAndMoving) {
  // From the heap across the threshold and beyond, and back down.
  const std::vector<size_t> sizes = {0,
                                     1,
                                     100,
                                     PageBuffer::kMappedFrom - 1,
                                     PageBuffer::kMappedFrom,
                                     PageBuffer::kMappedFrom * 3 + 7,
                                     5};
  PageBuffer buffer;
  std::string want;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const size_t kept = std::min(size, want.size());
    buffer.resize(size);
    want.resize(size);
    for (size_t i = kept; i < size; ++i) {
      want[i] = static_cast<char>('a' + i % 26);
      buffer.data()[i] = want[i];
    }
    ASSERT_EQ(buffer.size(), size);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), want);
  }
  PageBuffer moved(std::move(buffer));
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(std::string(moved.data(), moved.size()), want);
  PageBuffer assigned(PageBuffer::kMappedFrom * 2);
  assigned = std::move(moved);
  EXPECT_EQ(std::string(assigned.data(), assigned.size()), want);

  // Data copies its bytes whole.
  const std::string big(PageBuffer::kMappedFrom * 2 + 1, 'q');
  engine::Data data(big.data(), big.size());
  engine::Data copy = data;
  EXPECT_EQ(copy.toString(), big);
  EXPECT_NE(copy.getBytes(), data.getBytes());
  EXPECT_EQ(engine::Data().toString(), "");
}

}  // namespace
