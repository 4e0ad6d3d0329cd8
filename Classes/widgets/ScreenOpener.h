#pragma once
// Puts a freshly created screen into the running scene, the way every screen
// that "places itself in the scene" does: under its z-order, tag and name.
// Returns the screen, or null when it could not be made or no scene runs
// (the autoreleased screen then goes at the end of the frame). Main thread.
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace ScreenOpener {

template <class T>
T* addToRunningScene(T* screen, int zOrder, int tag, const std::string& name) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (screen == nullptr || scene == nullptr) return nullptr;
  scene->addChild(screen, zOrder, tag);
  screen->setName(name);
  return screen;
}

// The running scene's child of that name when it is a T, else null.
template <class T>
T* findInRunningScene(const std::string& name) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr ? dynamic_cast<T*>(scene->getChildByName(name)) : nullptr;
}

}  // namespace ScreenOpener
