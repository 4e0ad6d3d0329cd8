#pragma once
// Parses a sprite sheet's XML property list (formats 0 to 3) into plain frame
// records. The sheet cache turns them into SpriteFrame objects; this part has
// no engine objects so that tests and the fuzz target can drive it alone.
// Pure; any thread.

#include <string>
#include <vector>

namespace engine {

struct SheetFrame {
  std::string name;
  // Rectangle in the texture, points (= pixels).
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
  bool rotated = false;
  float offsetX = 0.f, offsetY = 0.f;
  float originalWidth = 0.f, originalHeight = 0.f;
  std::vector<std::string> aliases;  // format 3 only
};

struct SheetData {
  int format = 0;
  // Texture named by the sheet's metadata, relative to the plist, or "" when
  // the sheet names none.
  std::string textureFileName;
  std::vector<SheetFrame> frames;  // in file order
};

class SpriteSheetParser {
 public:
  // Upper bound on the frames of one sheet, so a hostile file cannot make the
  // cache grow without limit.
  static constexpr size_t kMaxFrames = 100000;

  // False with `error` set when the text is not a property list with a
  // "frames" dictionary or uses an unknown format.
  static bool parse(const std::string& xml, SheetData* out, std::string* error);

  // Parses "{a,b}" or "{{a,b},{c,d}}": every number in order. Returns how many
  // were read (at most `max`).
  static int parseNumbers(const std::string& text, float* values, int max);
};

}  // namespace engine
