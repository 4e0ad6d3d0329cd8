/*
 * Builds nine-slice nodes from an image file, a sprite frame or a frame name. Each factory runs
 * the node init and then one of the initWith methods, and finish() turns the outcome into an
 * autoreleased object or null. Every source ends as a SpriteFrame passed to useFrame, the one
 * place that takes a new frame and resets both sizes from it.
 */
#include "engine/scene/Scale9Sprite.h"

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {
// Takes ownership of `s`. The init chain is evaluated as the argument before this runs, and &&
// stops it at the first failing step, so `ok` covers all of them.
Scale9Sprite* finish(Scale9Sprite* s, bool ok) {
  if (!ok) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}
}  // namespace

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() {
  if (frame_) frame_->release();
}

Scale9Sprite* Scale9Sprite::create() {
  auto* s = new Scale9Sprite();
  return finish(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
  auto* s = new Scale9Sprite();
  return finish(s, s->init() && s->initWithFile(file, Rect::ZERO, Rect::ZERO));
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect,
                                   const Rect& capInsets) {
  auto* s = new Scale9Sprite();
  return finish(s, s->init() && s->initWithFile(file, rect, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
  // The zero rect makes initWithFile use the whole texture.
  return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  auto* s = new Scale9Sprite();
  return finish(s, s->init() && s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
  auto* s = new Scale9Sprite();
  return finish(s, s->init() && s->initWithSpriteFrameName(name, capInsets));
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (t == nullptr) return false;  // the cache logged the fault
  // A rect without a positive width and height selects the full texture: 0 x 40 on a 64 x 64 image
  // gives (0, 0, 64, 64).
  const Rect r = rect.size.width > 0 && rect.size.height > 0
                     ? rect
                     : Rect(Vec2::ZERO, t->getContentSize());
  useFrame(SpriteFrame::create(t->getPath(), r));
  capInsets_ = capInsets;
  return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (frame == nullptr) {
    log("scale9 sprite: no sprite frame");
    return false;
  }
  useFrame(frame);
  capInsets_ = capInsets;
  return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame == nullptr) {
    log("scale9 sprite: no sprite frame named %s", name.c_str());
    return false;
  }
  useFrame(frame);
  capInsets_ = capInsets;
  return true;
}

// Unlike the initWith methods, this leaves the cap insets as they were.
bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame == nullptr) return false;
  useFrame(frame);
  return true;
}

// Needs a non-null frame. The new frame is retained before the old one is released, so passing the
// current frame again cannot drop its last reference.
void Scale9Sprite::useFrame(SpriteFrame* frame) {
  frame->retain();
  if (frame_) frame_->release();
  frame_ = frame;
  originalSize_ = frame->getOriginalSize();
  // Overwrites any preferred size, since both share the content size; call setPreferredSize after
  // changing the picture, not before.
  setContentSize(originalSize_);
}

void Scale9Sprite::clearPicture() {
  if (frame_) frame_->release();
  // Must be nulled after the release, or the destructor would release the frame a second time.
  frame_ = nullptr;
  originalSize_ = Size::ZERO;
  setContentSize(Size::ZERO);
}

std::string Scale9Sprite::getTextureName() const {
  return frame_ ? frame_->getTexturePath() : std::string();
}

}  // namespace engine
