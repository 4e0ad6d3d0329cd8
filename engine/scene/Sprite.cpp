/*
 * Builds picture nodes and swaps the picture they show. Each factory allocates a sprite, runs one
 * init method and gives the result to finish(), which returns an autoreleased node or deletes it.
 * The init methods that take a picture, and the frame setters, end up in replaceFrame(), which
 * updates frame, rectangle, rotation, texture and content size together. Texture, frame and
 * program are held by reference count, so a swap retains the new object before it releases the
 * old.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Log.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {
// A failed node was never autoreleased, so it is deleted directly here. A good one belongs to the
// autorelease pool, and a caller that wants to keep it must retain it.
template <class T>
T* finish(T* node, bool ok) {
  if (!ok) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}
}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
  if (texture_) texture_->release();
  if (frame_) frame_->release();
  if (program_) program_->release();
}

Sprite* Sprite::create() {
  auto* s = new Sprite();
  return finish(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
  auto* s = new Sprite();
  return finish(s, s->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  auto* s = new Sprite();
  return finish(s, s->initWithFile(file, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* s = new Sprite();
  // The null test must come first: the rectangle argument already reads the texture's size.
  bool ok = texture != nullptr &&
            s->initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
  if (texture == nullptr) log("sprite: no texture");
  return finish(s, ok);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* s = new Sprite();
  if (texture == nullptr) log("sprite: no texture");
  return finish(s, texture != nullptr && s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* s = new Sprite();
  return finish(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  auto* s = new Sprite();
  return finish(s, s->initWithSpriteFrameName(name));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (t == nullptr) return false;  // the cache logged the fault
  return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (t == nullptr) return false;
  return initWithTexture(t, rect, false);
}

// Wraps the texture in a frame made for this sprite whose original size is the rectangle's, so a
// 32x16 rectangle gives a 32x16 node.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!init() || texture == nullptr) return false;
  replaceFrame(SpriteFrame::create(texture->getPath(), rect, rotated, Vec2::ZERO, rect.size));
  // Must follow replaceFrame(), which sets texture_ to whatever the cache holds under the path,
  // possibly null. This puts the caller's own texture in place.
  setTexture(texture);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!init()) return false;
  if (frame == nullptr) {
    log("sprite: no sprite frame");
    return false;
  }
  replaceFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  if (!init()) return false;
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame == nullptr) {
    log("sprite: no sprite frame named %s", name.c_str());
    return false;
  }
  replaceFrame(frame);
  return true;
}

void Sprite::replaceFrame(SpriteFrame* frame) {
  // Retain before release: when the same frame is set again, releasing first could destroy it.
  frame->retain();
  if (frame_) frame_->release();
  frame_ = frame;
  // The rectangle and rotation are copies, so a later change to the frame object shows only after
  // the frame is set again.
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  // The lookup does not load a picture. When the cache has none for this path, texture_ becomes
  // null and the former texture is released.
  Texture2D* known = TextureCache::getInstance()->getTextureForKey(frame->getTexturePath());
  if (known != texture_) {
    if (known) known->retain();
    if (texture_) texture_->release();
    texture_ = known;
  }
  setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (frame == nullptr) return;
  replaceFrame(frame);
}

void Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (frame == nullptr) {
    log("sprite: no sprite frame named %s", name.c_str());
    return;
  }
  replaceFrame(frame);
}

void Sprite::setTexture(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  if (t == nullptr) return;
  setTexture(t);
  replaceFrame(SpriteFrame::create(t->getPath(), Rect(Vec2::ZERO, t->getContentSize())));
}

// Swaps the texture alone; the frame, rectangle and content size stay as they were.
void Sprite::setTexture(Texture2D* texture) {
  if (texture == texture_) return;
  if (texture) texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
}

std::string Sprite::getTextureName() const {
  if (frame_) return frame_->getTexturePath();
  return texture_ ? texture_->getPath() : std::string();
}

// Leaves frame_ untouched, so the next frame change overwrites this rectangle and size.
void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

void Sprite::setGLProgram(GLProgram* program) {
  if (program == program_) return;
  if (program) program->retain();
  if (program_) program_->release();
  program_ = program;
}

}  // namespace engine
