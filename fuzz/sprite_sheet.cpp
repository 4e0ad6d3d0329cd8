// Arbitrary bytes as a sprite sheet property list, and as a PNG header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/ImageHeader.h"
#include "engine/scene/SpriteSheetParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::SheetData sheet;
  std::string error;
  engine::SpriteSheetParser::parse(text, &sheet, &error);
  engine::ImageSize imageSize;
  engine::ImageHeader::readPngSize(data, size, &imageSize, &error);
  return 0;
}
