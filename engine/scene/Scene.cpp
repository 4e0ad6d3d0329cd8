/*
 * Creates a root node that takes the Director's window size once, during init, so a later change
 * of window size does not reach it here.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace engine {

Scene::Scene() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  ignoreAnchorPointForPosition(true);
}

Scene* Scene::create() {
  auto* s = new Scene();
  if (s->init()) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

bool Scene::init() {
  if (!Node::init()) return false;
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

}  // namespace engine
