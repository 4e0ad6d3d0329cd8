/*
 * Splits text into lines and writes each to a file descriptor, with a printf-style front end for
 * standard output.
 */
#include "LineWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

void writeLines(int fd, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    line += '\n';
    start = end == std::string::npos ? text.size() : end + 1;
    // If 4 bytes of a 10-byte line are taken, the next write starts at byte 4.
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A failure other than EINTR drops the rest of the text without a report.
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
}

void printLines(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the formatting pass needs its own copy.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (needed > 0) {
    std::vector<char> text(static_cast<size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, copy);
    writeLines(STDOUT_FILENO, std::string(text.data(), static_cast<size_t>(needed)));
  }
  va_end(copy);
}
