#include "widgets/CAnimation.h"

#include <new>

CAnimation* CAnimation::createAnimation(int id, const engine::Vec2& position, Callback callback) {
  auto* node = new (std::nothrow) CAnimation();
  if (node == nullptr) return nullptr;
  if (!node->initWithId(id, position, std::move(callback))) {
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool CAnimation::initWithId(int id, const engine::Vec2& position, Callback callback) {
  if (!Node::init()) return false;
  m_nId = id;
  m_callback = std::move(callback);
  setPosition(position);
  return true;
}
