#pragma once
// The engine's plain text log.
//
// log() is printf-style and writes exactly one line per call (a trailing
// newline is added), never truncated. Lines go to a replaceable sink, stderr
// by default. Calls are serialised by a mutex, so any thread may log; the sink
// is called with that mutex held and must not log itself.

#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default (stderr).
// Returns the sink that was installed before.
LogSink setLogSink(LogSink sink);

}  // namespace engine
