#include "session/NetLoadingLayer.h"

#include <new>

#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "session/CArmorRealmScene.h"
#include "session/ComService.h"
#include "widgets/CAnimation.h"
#include "widgets/LayerTag.h"

NetLoadingLayer* NetLoadingLayer::getNetLoadingLayer() {
  if (s_layer == nullptr) create();
  return s_layer;
}

NetLoadingLayer* NetLoadingLayer::create() {
  auto* layer = new (std::nothrow) NetLoadingLayer();
  if (layer == nullptr) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

NetLoadingLayer::~NetLoadingLayer() {
  if (s_layer == this) s_layer = nullptr;
}

bool NetLoadingLayer::init() {
  if (!Layer::init()) return false;
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (scene == nullptr) return false;
  visibleSize_ = director->getVisibleSize();
  // The design size is unknown until the login configuration chose it.
  spinnerScale_ = screenScale(visibleSize_);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  schedule(engine_schedule_selector(NetLoadingLayer::playAni), 0.1f);
  scene->addChild(this, LAYER_TAG_NET_LOADING_Z);
  s_layer = this;
  return true;
}

void NetLoadingLayer::setWaitCmd(int cmd) {
  engine::log("NetLoadingLayer::setWaitCmd cmd = %d", cmd);
  waitCmd_ = cmd;
  waitTime_ = 0;
  spinnerLogged_ = false;
}

void NetLoadingLayer::setCmdRecv(int cmd) {
  engine::log("NetLoadingLayer::setCmdRecv cmd = %d", cmd);
  if (cmd != waitCmd_) return;
  removeChildByTag(SPINNER_TAG, true);
  waitCmd_ = 0;
  waitTime_ = 0;
  spinnerLogged_ = false;
}

bool NetLoadingLayer::onTouchBegan(engine::Touch*, engine::Event*) { return waitCmd_ != 0; }

void NetLoadingLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void NetLoadingLayer::playAni(float dt) {
  if (waitCmd_ <= 0) return;
  waitTime_ += dt;
  if (waitTime_ > 0.5f && getChildByTag(SPINNER_TAG) == nullptr) {
    // Said once per wait: a spinner that cannot be made (or that ends and is
    // made again) must not repeat the line on every tick.
    if (!spinnerLogged_) {
      engine::log("NetLoadingLayer::playAni cmd=%d", waitCmd_);
      spinnerLogged_ = true;
    }
    CAnimation* spinner =
        CAnimation::createAnimation(kSpinnerAnimation, engine::Vec2(0, 0), nullptr);
    if (spinner != nullptr) {
      spinner->setScale(spinnerScale_);
      spinner->setTag(SPINNER_TAG);
      spinner->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
      addChild(spinner, 1000);
    }
  }
  if (waitTime_ > 30.0f) {
    unschedule(engine_schedule_selector(NetLoadingLayer::playAni));
    engine::log("NetLoadingLayer::playAni restart for cmd=%d", waitCmd_);
    // A server that took the connection and went silent would get the
    // restart's requests on the same dead connection: connect anew first.
    if (ComService* service = ComService::ExistingComService()) service->Reconnect();
    // The restart removes this overlay with the other layers; it stays alive
    // until the end of the frame.
    retain();
    autorelease();
    auto* scene =
        dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene());
    if (scene != nullptr) scene->restart(0.1f);
  }
}
