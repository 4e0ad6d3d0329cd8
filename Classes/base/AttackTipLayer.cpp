/*
 * Shows a modal countdown box over the running scene and has the base layer log in again once the
 * time is used up. init() builds the box with an empty time label and publishes the layer in
 * m_pThis; setCD() must follow, since it supplies the time and picture and starts the one-second
 * timer. Each updateCD() step takes off the elapsed time and hands over to restart() when nothing
 * is left. The countdown label and the picture are not held as members: the methods find them by
 * tag under m_pBox.
 */
#include "base/AttackTipLayer.h"

#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

constexpr int kCountdownTag = 10;
constexpr int kPictureTag = 11;
constexpr int kTipZ = 1046;
const char kUpdateKey[] = "updateCD";

engine::Label* tipLabel(const std::string& text) {
  engine::Label* label =
      engine::Label::createWithSystemFont(text, "Microsoft YaHei", 40 * uiScale());
  if (label != nullptr) label->setColor(engine::Color3B(0, 254, 251));
  return label;
}

}  // namespace

AttackTipLayer* AttackTipLayer::m_pThis = nullptr;

AttackTipLayer* AttackTipLayer::create() { return engine::createNode<AttackTipLayer>(); }

// restart() gives up m_pThis before the layer is really removed, so a newer tip may own the
// pointer by now; the comparison keeps this destructor from clearing that one.
AttackTipLayer::~AttackTipLayer() {
  if (!m_sPlist.empty())
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
  if (m_pThis == this) m_pThis = nullptr;
}

// The layer adds itself to the running scene near the end, so whoever calls create() must not give
// it a parent again.
bool AttackTipLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    m_fScaleX = visible.width / DEFAULT_RESOLUTION.width;
    m_fScaleY = visible.height / DEFAULT_RESOLUTION.height;
  }
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) m_sPlist = ui->getPlist("attacktip", RESOLUTION);
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_sPlist);

  // The 1 by 1 centre at (20, 20) is the part that stretches, so the corners keep their shape when
  // the box grows to 800 by 450.
  m_pBox = engine::Scale9Sprite::createWithSpriteFrameName(
      "pvp_dlts_bg.png",
      engine::Rect(20 * uiScale(), 20 * uiScale(), 1 * uiScale(), 1 * uiScale()));
  // An empty box still gives the labels a parent when the frame is not in the cache.
  if (m_pBox == nullptr) m_pBox = engine::Scale9Sprite::create();
  m_pBox->setContentSize(engine::Size(800 * uiScale(), 450 * uiScale()));
  m_pBox->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pBox->setScale(m_fScaleX);
  addChild(m_pBox);
  const float boxWidth = m_pBox->getContentSize().width;

  // Only the anchor and the y offset come from the configuration; x is the middle of the box
  // whatever the entry says. Without a configuration y stays 0, the bottom edge.
  auto place = [&](engine::Label* label, const char* item) {
    engine::Vec2 anchor(0.5f, 0.5f);
    engine::Vec2 offset;
    if (ui != nullptr) ui->getUIInfo("attacktip", RESOLUTION, item, anchor, offset);
    label->setAnchorPoint(anchor);
    label->setPosition(engine::Vec2(boxWidth / 2, offset.y));
  };
  if (engine::Label* text = tipLabel(CMsgTxt::getMsgTxt(185))) {
    place(text, "time_label");
    m_pBox->addChild(text, 1000);
  }
  if (engine::Label* countdown = tipLabel("")) {
    place(countdown, "time_text");
    countdown->setTag(kCountdownTag);
    m_pBox->addChild(countdown, 1000);
  }

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);

  scene->addChild(this, kTipZ);
  setName("AttackTipLayer");
  // Set after the early returns, so a failed init() leaves the pointer as it was.
  m_pThis = this;
  return true;
}

void AttackTipLayer::setCD(int seconds, int kind) {
  m_fRemaining = static_cast<float>(seconds);
  m_sPicture = kind == 0 ? "zcts.png" : "gdts.png";
  // A countdown started again shows the new kind's picture in place of the old.
  if (m_pBox != nullptr) m_pBox->removeChildByTag(kPictureTag);
  engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(m_sPicture);
  if (picture != nullptr && m_pBox != nullptr) {
    picture->setName(m_sPicture);
    picture->setTag(kPictureTag);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(engine::Vec2(m_pBox->getContentSize().width / 2, 320 * uiScale()));
    m_pBox->addChild(picture, 1000);
  }
  if (m_pBox != nullptr) {
    if (auto* countdown = dynamic_cast<engine::Label*>(m_pBox->getChildByTag(kCountdownTag)))
      countdown->setString(ShareFunction::formatTime(seconds));
  }
  // A fresh timer: a countdown started again counts its first second in full.
  unschedule(kUpdateKey);
  schedule([this](float dt) { updateCD(dt); }, 1.0f, kUpdateKey);
}

// `dt` is the time really elapsed, not a fixed second. With 3 left and a step of 1.25 the rest is
// 1.75, and the text is made from the truncated 1.
void AttackTipLayer::updateCD(float dt) {
  m_fRemaining -= dt;
  if (m_fRemaining > 0) {
    const std::string text = ShareFunction::formatTime(static_cast<long>(m_fRemaining));
    auto* countdown = m_pBox != nullptr
                          ? dynamic_cast<engine::Label*>(m_pBox->getChildByTag(kCountdownTag))
                          : nullptr;
    if (countdown != nullptr && countdown->getString() != text) countdown->setString(text);
    return;
  }
  restart();
}

void AttackTipLayer::restart() {
  unschedule(kUpdateKey);
  // Ended: a refusal from here on opens a new lock, not this going one.
  if (m_pThis == this) m_pThis = nullptr;
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base != nullptr) {
    // Coming from updateCD() this is zero or below: 0.5 left less a step of 1.0 gives -0.5. A
    // direct call before the end passes the time still left.
    base->delayReLogin(m_fRemaining);
  } else {
    // Nothing else would ever remove a touch-swallowing tip without its
    // countdown.
    engine::log("AttackTipLayer::restart without a home base: the tip is removed");
  }
  // Removal runs as an action because this code may be inside the layer's own timer callback,
  // where deleting the layer at once would pull it away from under the call.
  runAction(engine::RemoveSelf::create());
}

std::string AttackTipLayer::getCountdownText() const {
  auto* countdown = m_pBox != nullptr
                        ? dynamic_cast<engine::Label*>(m_pBox->getChildByTag(kCountdownTag))
                        : nullptr;
  return countdown != nullptr ? countdown->getString() : std::string();
}

// Claiming the touch is what makes the listener's swallow flag take effect; on false the touch
// would go on to the layers below.
bool AttackTipLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void AttackTipLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
