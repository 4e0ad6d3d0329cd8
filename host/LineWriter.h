#pragma once
// Whole-line output for the host's reports. The host and the devserver often
// share one terminal: a line written in pieces can have another process's
// line spliced into it, so each line, with its newline, goes out in a single
// write.

#include <string>

// Writes `text` to `fd` line by line, each line and its newline with one
// write call (a last line without a newline gets one). Retries the rest of a
// line only when the system takes part of it.
void writeLines(int fd, const std::string& text);
// printf-style formatting into writeLines on standard output.
void printLines(const char* format, ...) __attribute__((format(printf, 1, 2)));
