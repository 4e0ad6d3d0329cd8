#pragma once
// The engine's plain text log.
//
// log() is printf-style and writes exactly one line per call (a trailing
// newline is added), never truncated. logLine() writes a line already made,
// without formatting, for hot paths that log fixed lines. Lines go to a
// replaceable sink; the default sink writes each line and its newline to
// stderr in one write, so the lines of other processes sharing the terminal
// or pipe never land inside it. Calls are serialised by a mutex, so any thread
// may log; the sink is called with that mutex held and must not log itself.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line as given (a trailing newline is not doubled).
void logLine(std::string_view line);

// Replaces the sink; an empty function restores the default (stderr).
// Returns the sink that was installed before.
LogSink setLogSink(LogSink sink);

}  // namespace engine
