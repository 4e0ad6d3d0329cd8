/*
 * Builds autoreleased textures from the size in a PNG header or from a size already measured,
 * without decoding pixels.
 */
#include "engine/scene/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/scene/ImageHeader.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
  auto* t = new Texture2D();
  if (!t->initWithFile(fullPath)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

// Touches no file and checks nothing, so it has no failure path; the caller vouches for the path
// and the size.
Texture2D* Texture2D::createWithSize(const std::string& fullPath, int pixelsWide, int pixelsHigh) {
  auto* t = new Texture2D();
  t->path_ = fullPath;
  t->pixelsWide_ = pixelsWide;
  t->pixelsHigh_ = pixelsHigh;
  t->autorelease();
  return t;
}

bool Texture2D::initWithFile(const std::string& fullPath) {
  Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
  if (data.isNull()) {
    log("texture: cannot read %s", fullPath.c_str());
    return false;
  }
  ImageSize size;
  std::string error;
  if (!ImageHeader::readPngSize(data.getBytes(), data.getSize(), &size, &error)) {
    log("texture: %s: %s", fullPath.c_str(), error.c_str());
    return false;
  }
  // Members are written only once the header has parsed, so a failed load leaves them at their
  // defaults.
  path_ = fullPath;
  pixelsWide_ = size.width;
  pixelsHigh_ = size.height;
  return true;
}

}  // namespace engine
