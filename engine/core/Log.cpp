#include "engine/core/Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::mutex& logMutex() {
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

// The line handed to the sink, kept between calls (under the mutex) so that a
// line needs no allocation of its own once the buffer has grown.
std::string& lineBuffer() {
  static std::string line;
  return line;
}

// The whole line and its newline in one write: a write of a pipe's atomic
// size or less is never split by another writer, and a longer one is at least
// never split by this process.
void writeDefault(std::string& line) {
  line.push_back('\n');
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // nowhere left to report to
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  line.pop_back();
}

void emit(std::string_view text) {
  // One call is one line: a trailing newline in the text is not doubled.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::lock_guard<std::mutex> lock(logMutex());
  std::string& line = lineBuffer();
  // Emptied and appended to rather than assigned: once the buffer is large
  // enough this is a plain copy, without assign's checks for a source inside
  // the buffer itself.
  line.clear();
  line.append(text.data(), text.size());
  if (currentSink()) {
    currentSink()(line);
  } else {
    writeDefault(line);
  }
}

}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(copy);
    emit("(log format error)");
    return;
  }
  if (static_cast<size_t>(needed) < sizeof small) {
    va_end(copy);
    emit(std::string_view(small, static_cast<size_t>(needed)));
    return;
  }
  std::vector<char> big(static_cast<size_t>(needed) + 1);
  std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  emit(std::string_view(big.data(), static_cast<size_t>(needed)));
}

void logLine(std::string_view line) { emit(line); }

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace engine
