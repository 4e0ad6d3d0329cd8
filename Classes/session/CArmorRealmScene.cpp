#include "session/CArmorRealmScene.h"

#include <new>

#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/scene/Layer.h"
#include "widgets/LayerTag.h"

CArmorRealmScene* CArmorRealmScene::create() {
  auto* scene = new (std::nothrow) CArmorRealmScene();
  if (!scene) return nullptr;
  if (!scene->init()) {
    scene->release();
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool CArmorRealmScene::init() { return Scene::init(); }

void CArmorRealmScene::restart(float /*dt*/) {
  engine::log("before CArmorRealmScene::restart");
  // A copy: removing layers must not disturb the walk.
  for (engine::Node* child : getChildren()) {
    if (!dynamic_cast<engine::Layer*>(child)) continue;
    if (child->getTag() == LAYER_TAG_CHAT) continue;  // the chat panel stays
    engine::log("CArmorRealmScene::restart pLayer = %p", static_cast<void*>(child));
    removeChild(child, true);
  }
  IPublicData::resetData();
}
