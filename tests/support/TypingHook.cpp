/*
 * Sends text and backspaces to the engine's IME dispatcher, the text either whole or cut where
 * TextMetrics::decode finds characters.
 */
#include "support/TypingHook.h"

#include "engine/scene/TextMetrics.h"
#include "engine/ui/IMEDispatcher.h"

namespace testsupport {

void typeText(const std::string& utf8) {
  engine::ui::IMEDispatcher::getInstance()->dispatchInsertText(utf8.data(), utf8.size());
}

void typeChars(const std::string& utf8) {
  // Offset and length count bytes, so a three-byte character goes out as one insertion.
  for (const engine::TextChar& c : engine::TextMetrics::decode(utf8)) {
    engine::ui::IMEDispatcher::getInstance()->dispatchInsertText(utf8.data() + c.offset,
                                                                  c.length);
  }
}

void deleteBackward() { engine::ui::IMEDispatcher::getInstance()->dispatchDeleteBackward(); }

}  // namespace testsupport
