/*
 * Two timelines start together in initWithCallback and then run independently. The shade's fade
 * ends in scaleOver, which calls the stored callback, while a 0.1-second schedule drives update,
 * which moves the bar and finally removes the layer. They don't wait for each other: the bar
 * starts filling during the fade, and only m_bStop changes its pace.
 */
#include "session/CTransitionLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "widgets/LayerTag.h"

namespace {

// The pattern needs exactly one %d, filled with RESOLUTION; a result over 127 characters is cut
// short.
std::string ResolutionName(const char* pattern) {
  char name[128];
  std::snprintf(name, sizeof(name), pattern, RESOLUTION);
  return name;
}

}  // namespace

CTransitionLayer::~CTransitionLayer() { engine::log("CTransitionLayer::exit"); }

CTransitionLayer* CTransitionLayer::createWithCallback(const std::function<void()>& callFunc) {
  auto* layer = new (std::nothrow) CTransitionLayer();
  if (!layer) return nullptr;
  // A failed initialisation is not reported: the object is handed out all the
  // same (it still fills its bar and goes).
  layer->initWithCallback(callFunc);
  layer->autorelease();
  return layer;
}

bool CTransitionLayer::initWithCallback(const std::function<void()>& callFunc) {
  engine::log("before CTransitionLayer::init");
  if (!engine::Layer::init()) return false;
  m_callFunc = callFunc;

  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const float scale = screenScale(visible);

  engine::Sprite* strip = engine::Sprite::create(ResolutionName("ui/dl_logo_jdt_bg@%d.png"));
  if (strip) {
    strip->setScale(scale);
    strip->setPosition(engine::Vec2(origin.x + visible.width / 2, origin.y + visible.height / 2));
    addChild(strip, 10);
    m_pBar = engine::ui::LoadingBar::create(ResolutionName("ui/dl_logo_jdt@%d.png"));
    // The bar is a child of the strip, so it takes on the strip's scale and is placed in the
    // strip's own coordinates: flush left, centred vertically.
    m_pBar->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pBar->setPosition(engine::Vec2(0, strip->getContentSize().height / 2));
    m_pBar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
    m_pBar->setPercent(0);
    strip->addChild(m_pBar);
  }

  // Starts fully transparent and lies below the strip (0 against 10), so the logo stays visible as
  // the screen darkens.
  engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
  addChild(shade, 0);
  shade->runAction(engine::Sequence::create(
      engine::FadeIn::create(0.3f),
      engine::CallFuncN::create([this](engine::Node* node) { scaleOver(node); })));

  setName("CTransitionLayer");
  setTouchEnabled(true);
  setSwallowsTouches(true);

  // Set here as well as in addChild, so the layer carries both values even when no scene is
  // running.
  setTag(LAYER_TAG_TRANSITION);
  setLocalZOrder(LAYER_TAG_PROMPT_Z);
  if (engine::Scene* scene = director->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_PROMPT_Z, LAYER_TAG_TRANSITION);
  }
  schedule([this](float dt) { update(dt); }, 0.1f, "CTransitionLayer::update");
  engine::log("after CTransitionLayer::init");
  return true;
}

void CTransitionLayer::update(float) {
  if (m_bRemoving) return;
  // The bar's value when the bar exists; the kept value otherwise (a missing
  // picture must not keep the transition up for ever).
  const float percent = m_pBar ? m_pBar->getPercent() : m_fPercent;
  if (percent < 100) {
    // The step is capped so the bar ends at exactly 100: at 96 with m_bStop set, it adds 4, not
    // 10. Removal waits for the next step, so the full bar stays up for one interval.
    m_fPercent = percent + std::min(m_bStop ? 10.0f : 2.0f, 100 - percent);
    if (m_pBar) m_pBar->setPercent(m_fPercent);
    return;
  }
  // Removal runs as an action, so another step may come first; the flag keeps it from queueing a
  // second one.
  m_bRemoving = true;
  runAction(engine::RemoveSelf::create());
}

void CTransitionLayer::scaleOver(engine::Node*) {
  if (m_callFunc) m_callFunc();
}

// Claiming the touch is what lets the swallowing set in initWithCallback keep it from the screens
// below.
bool CTransitionLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CTransitionLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
