#pragma once
// Named frame animations shared between screens. Animations are retained
// while cached. Main thread only; the engine reset empties it.

#include <string>
#include <unordered_map>

#include "engine/scene/Animation.h"

namespace engine {

class AnimationCache {
 public:
  static AnimationCache* getInstance();
  static void destroyInstance();

  // Retains `animation` under `name`, releasing one it replaces. Null is a misuse.
  void addAnimation(Animation* animation, const std::string& name);
  // Null when absent.
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);

 private:
  AnimationCache() = default;
  ~AnimationCache();
  std::unordered_map<std::string, Animation*> animations_;
};

}  // namespace engine
