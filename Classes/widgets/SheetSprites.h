#pragma once
// Sprites of the loaded sprite sheets, the way every screen takes them.
// Main thread only.

#include <string>

namespace engine {
class Sprite;
}

// The sprite of a frame of the loaded sheets; an empty sprite when no sheet
// has it, so that a widget keeps its shape and names.
engine::Sprite* frameSprite(const std::string& name);
// Loads a sprite sheet when its file exists. A missing sheet gets one line
// naming `owner`; with no owner it is an optional sheet and is passed over.
void loadSheet(const std::string& plist, const char* owner = nullptr);
// The sprite of a frame whose name comes from outside numbers (a rank or a
// crit from the server): null when no loaded sheet has it, with one line
// "<owner>: no frame <name>, left out", so the caller leaves it out.
engine::Sprite* sheetFrameOrNull(const std::string& name, const char* owner);
