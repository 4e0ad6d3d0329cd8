#pragma once
// A nine-slice picture. Its preferred size is its content size (initially the
// picture's original size); the cap insets are exactly what was last set, or
// Rect::ZERO, never computed. Null when the file or frame is missing. The
// default anchor is the middle. Main thread.

#include <string>

#include "engine/base/Rect.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* create();
  static Scale9Sprite* create(const std::string& file);
  static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
  static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame,
                                             const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                 const Rect& capInsets = Rect::ZERO);

  // Replace the picture; false (picture kept) when missing.
  bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
  bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
  bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  bool setSpriteFrame(SpriteFrame* frame);
  // Drops the picture: no frame, size (0, 0), insets kept.
  void clearPicture();

  void setCapInsets(const Rect& insets) { capInsets_ = insets; }
  const Rect& getCapInsets() const { return capInsets_; }
  void setPreferredSize(const Size& size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }
  const Size& getOriginalSize() const { return originalSize_; }
  SpriteFrame* getSpriteFrame() const { return frame_; }
  std::string getTextureName() const;

  ~Scale9Sprite() override;

 protected:
  Scale9Sprite();
  void useFrame(SpriteFrame* frame);

 private:
  SpriteFrame* frame_ = nullptr;  // retained
  Rect capInsets_;
  Size originalSize_;
};

}  // namespace engine
