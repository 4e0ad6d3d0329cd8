/*
 * Creates colour layers and splits a four-part colour into node colour and opacity. Each init
 * overload passes on to the next with more arguments, ending in the one that takes a size, where
 * the real work is done.
 */
#include "engine/scene/LayerColor.h"

#include "engine/core/Director.h"

namespace engine {

namespace {
// Shared ending of the create() overloads: `init` chooses the overload to run, and a layer that
// fails is deleted before it reaches the autorelease pool.
template <class F>
LayerColor* make(F init, LayerColor* layer) {
  if (init(layer)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}
}  // namespace

LayerColor* LayerColor::create() {
  return make([](LayerColor* l) { return l->init(); }, new LayerColor());
}

LayerColor* LayerColor::create(const Color4B& color) {
  return make([&](LayerColor* l) { return l->initWithColor(color); }, new LayerColor());
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  return make([&](LayerColor* l) { return l->initWithColor(color, width, height); },
              new LayerColor());
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size win = Director::getInstance()->getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  // Named explicitly, since a plain init() would come back here through LayerColor::init() and
  // never end.
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  // Must follow Layer::init(), which sets the window size and would overwrite this one.
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) {
  setContentSize(Size(getContentSize().width, height));
}
void LayerColor::changeWidthAndHeight(float width, float height) {
  setContentSize(Size(width, height));
}

}  // namespace engine
