/*
 * Creates autoreleased strings, parses numbers and flags from text, and supplies the memory for
 * String objects. That memory comes from a locked free list of equal cells, filled a block at a
 * time; operator delete puts a cell back for the next operator new. Both must choose between cells
 * and the heap by the same test, or a block would go back to the wrong owner.
 */
#include "engine/base/String.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// The cells are plain heap blocks under the address sanitizer, so that it
// still sees every String's use after free.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseCells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUseCells = false;
#else
constexpr bool kUseCells = true;
#endif
#else
constexpr bool kUseCells = true;
#endif

// Rounded up to a multiple of the strictest ordinary alignment so that each cell of a block is
// aligned: with alignment 16, 40 bytes become 48.
constexpr size_t kCellBytes =
    (sizeof(String) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);
constexpr size_t kCellsPerBlock = 1024;

struct FreeCell {
  FreeCell* next;
};

// Blocks are never given back: the cells of the largest number of Strings
// alive at once stay for the next ones.
struct StringCells {
  std::mutex lock;
  FreeCell* free = nullptr;
};

StringCells& cells() {
  static StringCells* c = new StringCells();
  return *c;
}

}  // namespace

void* String::operator new(size_t size) {
  // A subclass of another size does not fit the cells and uses the heap.
  if (!kUseCells || size != sizeof(String)) return ::operator new(size);
  StringCells& c = cells();
  std::lock_guard<std::mutex> guard(c.lock);
  if (c.free == nullptr) {
    char* block = static_cast<char*>(::operator new(kCellBytes * kCellsPerBlock));
    // Runs backwards so that the list ends up handing out the block's cells from the lowest
    // address upwards.
    for (size_t i = kCellsPerBlock; i-- > 0;) {
      auto* cell = reinterpret_cast<FreeCell*>(block + i * kCellBytes);
      cell->next = c.free;
      c.free = cell;
    }
  }
  FreeCell* cell = c.free;
  c.free = cell->next;
  return cell;
}

void String::operator delete(void* p, size_t size) {
  if (p == nullptr) return;
  if (!kUseCells || size != sizeof(String)) {
    ::operator delete(p);
    return;
  }
  StringCells& c = cells();
  std::lock_guard<std::mutex> guard(c.lock);
  auto* cell = static_cast<FreeCell*>(p);
  cell->next = c.free;
  c.free = cell;
}

String* String::create(const std::string& s) {
  auto* str = new String(s);
  str->autorelease();
  return str;
}

String* String::createWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A negative count means a formatting error; it gives an empty text, as a count of 0 does.
  if (needed > 0) {
    std::vector<char> buf(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, copy);
    text.assign(buf.data(), static_cast<size_t>(needed));
  }
  va_end(copy);
  return create(text);
}

String* String::createWithData(const unsigned char* data, size_t length) {
  return create(std::string(reinterpret_cast<const char*>(data), length));
}

int String::toInt(const std::string& s) {
  // atoi: leading white space, an optional sign, then digits up to the first
  // other character. Saturates instead of overflowing.
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    value = value * 10 + (s[i] - '0');
    // Capping at each step keeps the next multiplication far from overflow. The cap is one above
    // INT_MAX so that -2147483648 still comes out exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) {
      value = static_cast<long long>(INT_MAX) + 1;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Text that does not start with a number gives 0, and whatever follows the number is ignored.
double String::toDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

float String::toFloat(const std::string& s) { return static_cast<float>(toDouble(s)); }

// The match is exact, so "False" and "00" count as true.
bool String::toBool(const std::string& s) { return !(s.empty() || s == "0" || s == "false"); }

}  // namespace engine
