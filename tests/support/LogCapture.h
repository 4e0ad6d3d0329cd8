#pragma once
// Records every engine log line while it lives; restores the previous sink
// when it goes. Safe to read from the test thread while other threads log.

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // True when some line equals `line` exactly.
  bool contains(const std::string& line) const;
  // Number of lines holding `fragment`.
  size_t count(const std::string& fragment) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  engine::LogSink previous_;
};

}  // namespace testsupport
