#pragma once
// The keyboard of tests: types into whatever text field is attached to the
// engine's keyboard dispatcher, as the host's keyboard would. With nothing
// attached, typing does nothing. Main thread.

#include <string>

namespace testsupport {

// One insertion of the whole text (a paste).
void typeText(const std::string& utf8);
// One insertion per UTF-8 character (invalid bytes one by one).
void typeChars(const std::string& utf8);
// One backspace.
void deleteBackward();

}  // namespace testsupport
