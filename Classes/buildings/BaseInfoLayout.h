#pragma once
// The building panels' layout, "ui/BaseInfoLayer_1.ExportJson", parsed once
// per full path and built into a fresh widget tree for every panel: a panel
// opens without reading and parsing the file again. Main thread only.
#include <string>

namespace engine {
namespace ui {
class Widget;
}
}  // namespace engine

namespace BaseInfoLayout {

extern const char* const kFile;

// A new root widget (autoreleased); null with one log line when the file is
// missing or bad (a later call tries again).
engine::ui::Widget* load();
// Forgets the parsed file (tests that change the search paths).
void forget();

}  // namespace BaseInfoLayout
