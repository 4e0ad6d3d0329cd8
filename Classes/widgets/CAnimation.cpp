/*
 * Builds an animation of the table in one of two forms: a CAnimation node around an armature, or a
 * bare sprite for a frame animation. For the first, initAnimation hooks the armature's movement
 * events to animationEvent, which decides about removal; for the second, the end callback is
 * handed to the table.
 */
#include "widgets/CAnimation.h"

#include <new>

#include "data/CAnimationConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/armature/Armature.h"
#include "engine/scene/Sprite.h"

CAnimation* CAnimation::createAnimation(int id, const engine::Vec2& offset,
                                        const EndCallback& endCallback) {
  auto* animation = new (std::nothrow) CAnimation();
  if (!animation) return nullptr;
  if (!animation->init() || !animation->initAnimation(id, offset, endCallback)) {
    // The object is not in the autorelease pool yet, so the reference from new has to be given
    // back here.
    animation->release();
    return nullptr;
  }
  animation->autorelease();
  return animation;
}

engine::Sprite* CAnimation::createAnimate(int id, const engine::Vec2& offset,
                                          const EndCallback& callback) {
  CAnimationConfig* table = CAnimationConfig::getAnimationConfig();
  if (!table) return nullptr;
  // A frame animation has no movement: its end is reported with an empty name.
  std::function<bool()> removeAtEnd;
  // Captures copies, because the caller's callback may be gone by the time the last frame is
  // reached. Without a callback the function stays empty.
  if (callback) removeAtEnd = [callback, id] { return callback(id, std::string()); };
  engine::Sprite* sprite = table->createAnimate(id, removeAtEnd);
  if (!sprite) return nullptr;
  sprite->setPosition(sprite->getPosition() + offset);
  return sprite;
}

bool CAnimation::initAnimation(int id, const engine::Vec2& offset, const EndCallback& endCallback) {
  m_nAnimationId = id;
  CAnimationConfig* table = CAnimationConfig::getAnimationConfig();
  if (!table) return false;
  m_endCallback = endCallback;
  engine::Armature* armature = table->createArmature(id);
  if (!armature) return false;
  m_bStay = table->isStay(id);
  armature->setPosition(armature->getPosition() + offset);
  armature->getAnimation()->setMovementEventCallFunc(
      [this](engine::Armature* a, engine::MovementEventType type, const std::string& name) {
        animationEvent(a, type, name);
      });
  armature->setName("animation");
  addChild(armature);
  return true;
}

void CAnimation::animationEvent(engine::Armature*, engine::MovementEventType type,
                                const std::string& movementName) {
  if (type != engine::COMPLETE) return;
  // The stay flag counts only without a callback: stay = true gives remove = false.
  bool remove = m_endCallback ? m_endCallback(m_nAnimationId, movementName) : !m_bStay;
  // Removal runs as an action, so the armature is not destroyed inside its own event call.
  if (remove) runAction(engine::RemoveSelf::create(true));
}
