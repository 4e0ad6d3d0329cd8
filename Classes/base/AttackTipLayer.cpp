#include "base/AttackTipLayer.h"

#include "base/CBaseLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

AttackTipLayer* AttackTipLayer::m_pThis = nullptr;

AttackTipLayer* AttackTipLayer::create() { return engine::createNode<AttackTipLayer>(); }

AttackTipLayer::~AttackTipLayer() {
  if (m_pThis == this) m_pThis = nullptr;
}

bool AttackTipLayer::init() {
  if (!engine::Layer::init()) return false;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_NET_LOADING_Z, -1, "AttackTipLayer") ==
      nullptr)
    return false;
  m_pThis = this;
  return true;
}

void AttackTipLayer::setCD(int seconds, int kind) {
  m_fRemaining = static_cast<float>(seconds);
  m_sPicture = kind == 0 ? "zcts.png" : "gdts.png";
  schedule(static_cast<engine::SEL_SCHEDULE>(&AttackTipLayer::updateCD), 1.0f);
}

void AttackTipLayer::updateCD(float dt) {
  m_fRemaining -= dt;
  if (m_fRemaining <= 0) restart();
}

void AttackTipLayer::restart() {
  unschedule(static_cast<engine::SEL_SCHEDULE>(&AttackTipLayer::updateCD));
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base == nullptr) {
    engine::log("AttackTipLayer: no home base to log in again");
    return;
  }
  base->delayReLogin(m_fRemaining);
  runAction(engine::RemoveSelf::create());
}

bool AttackTipLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void AttackTipLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
