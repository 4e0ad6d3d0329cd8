#include "legion/LegionBaseLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "widgets/LayerTag.h"

namespace {

const char* const kNodeNames[] = {"mylegion",       "legionbuild",       "legionsearch",
                                  "legionmanager",  "legiondailyrecord", "legionsendmsg",
                                  "legionauthority"};
constexpr int kTypeCount = static_cast<int>(sizeof kNodeNames / sizeof kNodeNames[0]);

}  // namespace

const char* LegionBaseLayer::nodeName(int type) {
  return type >= 0 && type < kTypeCount ? kNodeNames[type] : "";
}

LegionBaseLayer* LegionBaseLayer::getLegionLayerByType(int type) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || type < 0 || type >= kTypeCount) return nullptr;
  return dynamic_cast<LegionBaseLayer*>(scene->getChildByName(kNodeNames[type]));
}

LegionBaseLayer* LegionBaseLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionBaseLayer>(
      [type](LegionBaseLayer* layer) { return layer->initWithType(type); });
}

bool LegionBaseLayer::initWithType(LEGION_TYPE type) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || type < 0 || type >= kTypeCount || !engine::Layer::init()) return false;
  m_nType = type;
  initUseData();
  setName(kNodeNames[type]);
  scene->addChild(this, type == TYPE_MYLEGION ? LAYER_TAG_SCREEN_Z : LAYER_TAG_SUBSCREEN_Z);
  return true;
}

void LegionBaseLayer::refreshUI() { engine::log("nothing!!!!!!!!!!!!!"); }
