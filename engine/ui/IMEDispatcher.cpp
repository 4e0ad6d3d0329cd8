/*
 * Routes typed text and deletions to the one attached delegate, and drops them when there is none.
 * Delegates detach themselves on destruction, so attached_ does not outlive its target.
 */
#include "engine/ui/IMEDispatcher.h"

#include "engine/core/EngineReset.h"

namespace engine {
namespace ui {

IMEDelegate::~IMEDelegate() { IMEDispatcher::getInstance()->detach(this); }

bool IMEDelegate::isAttachedWithIME() const {
  return IMEDispatcher::getInstance()->getAttachedDelegate() == this;
}

IMEDispatcher* IMEDispatcher::getInstance() {
  static IMEDispatcher* instance = [] {
    auto* d = new IMEDispatcher();
    EngineReset::registerHook("IMEDispatcher", [d] { d->attached_ = nullptr; },
                              EngineReset::kOrderManagers);
    return d;
  }();
  return instance;
}

void IMEDispatcher::attach(IMEDelegate* delegate) {
  if (delegate == attached_) return;
  IMEDelegate* old = attached_;
  // The new target is stored before the old one is told, so inside didDetachWithIME the old
  // delegate already sees itself as detached, and a detach call from there cannot remove the new
  // one.
  attached_ = delegate;
  if (old != nullptr) old->didDetachWithIME();
}

void IMEDispatcher::detach(IMEDelegate* delegate) {
  if (delegate != nullptr && delegate == attached_) attached_ = nullptr;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
  if (attached_ != nullptr && text != nullptr) attached_->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
  if (attached_ != nullptr) attached_->deleteBackward();
}

}  // namespace ui
}  // namespace engine
