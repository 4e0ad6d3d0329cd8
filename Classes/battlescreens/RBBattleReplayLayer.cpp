/*
 * Builds the replay screen from a legion attack report and its record, and decides which finger
 * movements the map beneath may see. init stores its own copies of the data, lets initScreen build
 * the display with the legion option, then registers the touch listener, joins the running scene
 * and loads the record last. After that the inherited CBattleReplayLayer code carries the
 * playback, while the touch methods here switch the listener's swallowing on and off.
 */
#include "battlescreens/RBBattleReplayLayer.h"

#include <cmath>

#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"

RBBattleReplayLayer* RBBattleReplayLayer::createLayer(const msg::rb_attack_report_info& report,
                                                      const msg::replay_info& record) {
  return engine::createWith<RBBattleReplayLayer>(
      [&](RBBattleReplayLayer* layer) { return layer->init(report, record); });
}

RBBattleReplayLayer::~RBBattleReplayLayer() {
  // Still null when initScreen failed, because init returns before it creates the listener.
  if (m_pTouchListener != nullptr) {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pTouchListener);
  }
}

bool RBBattleReplayLayer::init(const msg::rb_attack_report_info& report,
                               const msg::replay_info& record) {
  engine::log("before RBBattleReplayLayer::init");
  m_report.Clear();
  m_report.set_id(report.id());
  m_report.set_type(report.type());
  m_report.set_time(report.time());
  m_report.mutable_info()->CopyFrom(report.info());
  m_report.mutable_reward()->CopyFrom(report.reward());
  m_record.CopyFrom(record);
  Options options;
  options.legion = true;
  if (!initScreen(options)) return false;
  m_pTouchListener = engine::EventListenerTouchOneByOne::create();
  m_pTouchListener->setSwallowTouches(true);
  m_pTouchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  m_pTouchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
    onTouchMoved(t, e);
  };
  m_pTouchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
    onTouchEnded(t, e);
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      m_pTouchListener, this);
  setLocalZOrder(kZOrder);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, kZOrder, kTag);
  }
  loadRecord();
  engine::log("after RBBattleReplayLayer::init");
  return true;
}

// Claiming the touch is what makes the listener receive its later moves, where the swallowing is
// decided.
bool RBBattleReplayLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void RBBattleReplayLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (m_pTouchListener == nullptr || touch == nullptr) return;
  const engine::Vec2 step = touch->getDelta();
  // Both axes must stay within the limit: a step of (3, -4) is swallowed, one of (3, 6) is let
  // through.
  m_pTouchListener->setSwallowTouches(std::fabs(step.x) <= kSwallowStep &&
                                      std::fabs(step.y) <= kSwallowStep);
}

void RBBattleReplayLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void RBBattleReplayLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                         engine::Event* event) {
  // Read before the base class handles the event, because the test below compares the size of the
  // list on both sides of that call.
  const size_t before = m_vecTouchTiles.size();
  CBattleReplayLayer::onTouchesEnded(touches, event);
  // The gesture is over (its list cleared): the map is guarded again.
  if (m_vecTouchTiles.empty() && (before == 0 || m_vecTouchTiles.size() + 1 != before)) {
    if (m_pTouchListener != nullptr) m_pTouchListener->setSwallowTouches(true);
  }
}
