#pragma once
// A picture known by its file and pixel size. Headless nothing is uploaded or
// decoded: the size comes from the PNG header and the content scale is 1, so
// points equal pixels. Filtering flags are stored only. Main thread.

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace engine {

class Texture2D : public Ref {
 public:
  // Reads the PNG header of the file at `fullPath` (already resolved). Null
  // and one log line when the file is missing or not a PNG.
  static Texture2D* createWithFile(const std::string& fullPath);
  // A texture of a known size (the async loader measured it off-thread).
  static Texture2D* createWithSize(const std::string& fullPath, int pixelsWide, int pixelsHigh);

  int getPixelsWide() const { return pixelsWide_; }
  int getPixelsHigh() const { return pixelsHigh_; }
  Size getContentSize() const {
    return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_));
  }
  Size getContentSizeInPixels() const { return getContentSize(); }
  // The resolved file name the texture was made from (its cache key).
  const std::string& getPath() const { return path_; }

  void setAliasTexParameters() { antiAlias_ = false; }
  void setAntiAliasTexParameters() { antiAlias_ = true; }
  bool isAntiAlias() const { return antiAlias_; }

 protected:
  Texture2D() = default;
  bool initWithFile(const std::string& fullPath);

 private:
  std::string path_;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  bool antiAlias_ = true;
};

}  // namespace engine
