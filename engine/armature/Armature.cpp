#include "engine/armature/Armature.h"

#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {

Armature* Armature::create(const std::string& name) {
  auto* a = new Armature();
  if (!a->initWithName(name)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}

Armature::~Armature() = default;

bool Armature::initWithName(const std::string& name) {
  if (!Node::init()) return false;
  data_ = ArmatureDataManager::getInstance()->shareAnimationData(name);
  if (!data_) {
    log("Armature %s: no armature data", name.c_str());
    return false;
  }
  animation_ = std::make_unique<ArmatureAnimation>(
      data_.get(), [] { return Director::getInstance()->getTotalFrames(); });
  setContentSize(Size(data_->width, data_->height));
  setAnchorPoint(Vec2(data_->anchorX, data_->anchorY));
  scheduleUpdate();
  return true;
}

void Armature::update(float dt) {
  std::vector<ArmatureAnimation::Event> events;
  animation_->update(dt, events);
  if (events.empty()) return;
  // A callback may remove this armature (even free it through the removal):
  // hold it for the whole delivery and stop once it has left the tree or a
  // callback started another movement.
  retain();
  const uint64_t serial = animation_->playSerial();
  for (const ArmatureAnimation::Event& e : events) {
    if (!isRunning() || animation_->playSerial() != serial) break;
    if (e.kind == ArmatureAnimation::Event::MOVEMENT) {
      // Copy: the callback may replace itself.
      auto callback = animation_->getMovementEventCallFunc();
      if (callback) callback(this, e.type, e.movementID);
    } else {
      auto callback = animation_->getFrameEventCallFunc();
      if (callback) callback(this, e.frameEventName, e.frame);
    }
  }
  release();
}

}  // namespace engine
