#pragma once
// A character-atlas label: each byte of the text picks a cell of a picture
// (cells of itemWidth x itemHeight from `startChar` on). Its size is
// (bytes x itemWidth, itemHeight). Null when the picture is missing. Main
// thread.

#include <string>

#include "engine/scene/Label.h"

namespace engine {

class LabelAtlas : public Label {
 public:
  static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                            int itemWidth, int itemHeight, int startChar);

 protected:
  LabelAtlas() = default;
};

}  // namespace engine
