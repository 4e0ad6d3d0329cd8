#pragma once
// A picture node: a texture (or a sheet frame) and a rectangle of it.
//
// Sizes: create(file) has the PNG's size, create(file, rect) the rect's,
// createWithSpriteFrame(Name) the frame's original size, create() is empty.
// A missing file or frame makes the factory return null after one log line;
// there is no placeholder picture. setSpriteFrame resets the content size to
// the frame's original size; setContentSize overrides it until the next frame
// change. Flips, colour, blend function and program are recorded only (the
// box and hit area never change with a flip). The default anchor is the
// middle. Main thread.

#include <string>

#include "engine/base/BlendFunc.h"
#include "engine/base/Rect.h"
#include "engine/scene/Node.h"

namespace engine {

class GLProgram;
class SpriteFrame;
class Texture2D;

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithFile(const std::string& file, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  virtual bool initWithSpriteFrameName(const std::string& name);

  // A null frame keeps the current one.
  virtual void setSpriteFrame(SpriteFrame* frame);
  // A missing name keeps the current frame and logs one line.
  virtual void setSpriteFrame(const std::string& name);
  // The frame shown; null for an empty sprite.
  SpriteFrame* getSpriteFrame() const { return frame_; }
  bool isFrameDisplayed(SpriteFrame* frame) const { return frame_ == frame; }

  // Loads `file` through the texture cache; a missing file keeps the current
  // picture (the cache logs).
  virtual void setTexture(const std::string& file);
  virtual void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_; }
  // The texture file of the current picture (also for sheet frames whose
  // texture was never loaded); "" when empty.
  std::string getTextureName() const;

  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }

  void setFlippedX(bool flipped) { flippedX_ = flipped; }
  void setFlippedY(bool flipped) { flippedY_ = flipped; }
  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // Retains the program; null restores "no program set".
  void setGLProgram(GLProgram* program);
  GLProgram* getGLProgram() const { return program_; }

  ~Sprite() override;

 protected:
  Sprite();
  void replaceFrame(SpriteFrame* frame);

 private:
  Texture2D* texture_ = nullptr;  // retained; null for frames whose picture was not loaded
  SpriteFrame* frame_ = nullptr;  // retained
  Rect rect_;
  bool rotated_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
  BlendFunc blend_;
  GLProgram* program_ = nullptr;  // retained
};

}  // namespace engine
