#pragma once
// One picture on a sheet: the texture file it lives in, its rectangle there,
// whether the packer rotated it, its offset and its original (untrimmed) size.
// A sprite retains its frame, so removing the frame from the cache never
// invalidates a sprite that shows it. Main thread.

#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  // The original size is the rectangle's size.
  static SpriteFrame* create(const std::string& texturePath, const Rect& rect);
  static SpriteFrame* create(const std::string& texturePath, const Rect& rect, bool rotated,
                             const Vec2& offset, const Size& originalSize);

  const std::string& getTexturePath() const { return texturePath_; }
  const Rect& getRect() const { return rect_; }
  void setRect(const Rect& rect) { rect_ = rect; }
  bool isRotated() const { return rotated_; }
  void setRotated(bool rotated) { rotated_ = rotated; }
  const Vec2& getOffset() const { return offset_; }
  void setOffset(const Vec2& offset) { offset_ = offset; }
  const Size& getOriginalSize() const { return originalSize_; }
  void setOriginalSize(const Size& size) { originalSize_ = size; }

 protected:
  SpriteFrame() = default;

 private:
  std::string texturePath_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

}  // namespace engine
