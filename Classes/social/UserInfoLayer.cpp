#include "social/UserInfoLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

UserInfoLayer* UserInfoLayer::createWithFindUid(int uid) {
  auto* layer = engine::createWith<UserInfoLayer>([uid](UserInfoLayer* l) {
    l->m_nFindUid = uid;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_POPUP_Z, -1, "UserInfoLayer");
}

UserInfoLayer* UserInfoLayer::getUserInfoLayer() {
  return ScreenOpener::findInRunningScene<UserInfoLayer>("UserInfoLayer");
}
