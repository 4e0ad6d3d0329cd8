#include "arena/JJCBattleRecordLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace {
const char* const kName = "JJCBattleRecordLayer";
}

JJCBattleRecordLayer* JJCBattleRecordLayer::getJJCBattleRecordLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<JJCBattleRecordLayer*>(scene->getChildByName(kName));
}

bool JJCBattleRecordLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  return true;
}

void JJCBattleRecordLayer::refershUI() {
  // The rows are drawn by the list's widgets once it has them.
}
