/*
 * Creates an atlas label through Label's own init and then sets the text; empty text keeps the
 * zero-width layout made by init.
 */
#include "engine/scene/LabelAtlas.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, int startChar) {
  auto* l = new LabelAtlas();
  if (!l->initWithCharMap(charMapFile, itemWidth, itemHeight, startChar)) {
    delete l;
    return nullptr;
  }
  l->setString(text);
  l->autorelease();
  return l;
}

}  // namespace engine
