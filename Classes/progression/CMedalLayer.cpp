#include "progression/CMedalLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

CMedalLayer* CMedalLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<CMedalLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_MEDAL, "CMedalLayer");
}

CMedalLayer* CMedalLayer::createWithPreLv(int rank, const std::function<void()>& onClose) {
  CMedalLayer* screen = create();
  if (screen == nullptr) return nullptr;
  screen->m_nPreRank = rank;
  screen->m_onClose = onClose;
  return screen;
}

void CMedalLayer::close() {
  std::function<void()> onClose;
  onClose.swap(m_onClose);
  retain();
  removeFromParent();
  if (onClose) onClose();
  release();
}

engine::Node* CMedalLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}
