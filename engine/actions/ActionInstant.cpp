/*
 * Runs one-shot actions: the first step calls update(1), and later steps do nothing until the
 * action is started again. Each update checks target_ first, so once stop has cleared it no effect
 * or callback happens. The create functions return autoreleased objects, so a caller that keeps
 * one must retain it.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {
namespace {
template <class T>
T* finish(T* a) {
  a->autorelease();
  return a;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // Re-arms the action, so a Repeat can fire it once per round.
  done_ = false;
}

void ActionInstant::step(float) {
  if (done_) return;
  // Set before update, so a step made from inside the callback returns early instead of firing the
  // effect again.
  done_ = true;
  update(1);
}

CallFunc* CallFunc::create(const std::function<void()>& fn) {
  auto* a = new CallFunc();
  a->fn_ = fn;
  return finish(a);
}
CallFunc* CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
  if (target_ && fn_) fn_();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
  auto* a = new CallFuncN();
  a->fn_ = fn;
  return finish(a);
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }
void CallFuncN::update(float) {
  if (target_ && fn_) fn_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  return finish(a);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
void RemoveSelf::update(float) {
  if (target_ && target_->getParent()) target_->removeFromParentAndCleanup(cleanup_);
}

Show* Show::create() { return finish(new Show()); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return finish(new Hide()); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return finish(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
  if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) {
  auto* a = new Place();
  a->position_ = position;
  return finish(a);
}
void Place::update(float) {
  if (target_) target_->setPosition(position_);
}

}  // namespace engine
