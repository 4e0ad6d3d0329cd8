/*
 * Plays a dialogue line by line over the running scene. init loads the sheet, installs the touch
 * listener, builds the text box and attaches the layer; setTalkID then fills the queue of lines
 * and shows the first. Every finished tap leads to showTalk, which takes one line off the front of
 * the queue or, when it is empty, reports the end to the scripts and schedules the removal.
 * m_nTalkID together with the queue tells a running talk from one that is over.
 */
#include "widgets/TalkLayer.h"

#include <cstdio>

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
#include "widgets/LuaFunc.h"

namespace {

const char kSheetLayer[] = "talk";
const char kFont[] = "Microsoft YaHei";

}  // namespace

std::string TalkLayer::talkSheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kSheetLayer, RESOLUTION) : std::string();
}

TalkLayer* TalkLayer::create() { return engine::createNode<TalkLayer>(); }

TalkLayer::~TalkLayer() {
  // The name is worked out again instead of being stored, so it matches the sheet init loaded only
  // while RESOLUTION and the UI table entry stay the same.
  const std::string sheet = talkSheet();
  if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
}

bool TalkLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (scene == nullptr) return false;
  const std::string sheet = talkSheet();
  // Has to precede the box and the portraits, which are looked up by frame name in this cache.
  if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

  m_visibleSize = director->getVisibleSize();
  m_fScale = screenScale(m_visibleSize);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  if (engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrameName(
          "dh_nr_bg.png", engine::Rect(4, 4, 1, 1))) {
    box->setContentSize(engine::Size(m_visibleSize.width + 20, 422 * uiScale()));
    // Without a UI table both stay (0, 0), which puts the box's lower left corner on that of the
    // layer.
    engine::Vec2 anchor, offset;
    if (UIConfig* ui = UIConfig::getUIConfig())
      ui->getUIInfo(kSheetLayer, RESOLUTION, "dh_nr_bg", anchor, offset);
    box->setAnchorPoint(anchor);
    box->setPosition(offset);
    addChild(box, 0, kBoxTag);
  } else {
    engine::log("TalkLayer: no text box dh_nr_bg.png");
  }

  setTag(kTag);
  scene->addChild(this, kTag, kTag);
  return true;
}

void TalkLayer::setTalkID(int id) {
  // Stored before showTalk runs, since a talk without lines ends there at once and reports this
  // id. Lines left from an earlier talk are dropped without an end event for it.
  m_nTalkID = id;
  m_vecLines.clear();
  if (TalkConfig* talks = TalkConfig::getTalkConfig()) talks->getTalkInfo(id, m_vecLines);
  showTalk();
}

// With two lines, setTalkID shows the first and leaves one, the first tap shows the second and
// leaves none, and the second tap ends the talk.
void TalkLayer::showTalk() {
  if (m_vecLines.empty()) {
    if (m_nTalkID < 0) return;
    const int over = m_nTalkID;
    // Over before the scripts hear it: a tap or a nested showTalk during the
    // event finds the talk ended. The layer is kept alive until the event
    // returns, in case the scripts remove it from the scene meanwhile.
    m_nTalkID = -1;
    retain();
    LuaFunc::callTalkOver(over);
    // If the scripts have already detached the layer there is nothing left to remove.
    if (getParent() != nullptr) runAction(engine::RemoveSelf::create(true));
    release();
    return;
  }
  removeChildByTag(kPortraitTag, true);
  removeChildByTag(kTextTag, true);
  // A copy, because the erase below destroys the queue's first element.
  const TalkConfig::TALK_INFO line = m_vecLines.front();
  m_vecLines.erase(m_vecLines.begin());

  char frame[32];
  // The number is padded to two digits: person 7 gives "dh_rw_07.png", person 12 "dh_rw_12.png".
  std::snprintf(frame, sizeof frame, "dh_rw_%.2d.png", line.person);
  engine::Sprite* portrait = engine::Sprite::createWithSpriteFrameName(frame);
  if (portrait == nullptr) {
    engine::log("TalkLayer: no portrait %s", frame);
    // The text layout below reads the portrait's size and bounds, so a missing picture still needs
    // a sprite.
    portrait = engine::Sprite::create();
  }
  const bool right = line.pos == 1;
  // Position 1 pins the portrait's lower right corner to the right screen edge, so it extends
  // inwards; any other value pins its lower left corner to the left edge.
  portrait->setAnchorPoint(right ? engine::Vec2(1, 0) : engine::Vec2(0, 0));
  portrait->setPosition(right ? engine::Vec2(m_visibleSize.width, 0) : engine::Vec2(0, 0));
  portrait->setScale(m_fScale);
  addChild(portrait, 1, kPortraitTag);

  engine::Node* box = getChildByTag(kBoxTag);
  const float boxHeight = box != nullptr ? box->getContentSize().height : 0.0f;
  engine::Label* text = engine::Label::createWithSystemFont(line.text, kFont, 42 * uiScale());
  // The line has already left the queue, so the next tap moves on to the following one.
  if (text == nullptr) return;
  text->setDimensions(m_visibleSize.width - portrait->getContentSize().width - 50, boxHeight - 30);
  text->setAnchorPoint(engine::Vec2(0, 0));
  // Beside a left portrait the text starts at its right edge. getBoundingBox includes scale and
  // position, so both must be set on the portrait before this.
  text->setPosition(right ? engine::Vec2(50, 0)
                          : engine::Vec2(portrait->getBoundingBox().getMaxX(), 0));
  text->setLineBreakWithoutSpace(true);
  text->setTextColor(engine::Color4B(255, 255, 255, 255));
  text->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  text->setScale(m_fScale);
  addChild(text, 1, kTextTag);
}

bool TalkLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Advancing on the end of the touch gives one step per tap, however long the finger stays down.
void TalkLayer::onTouchEnded(engine::Touch*, engine::Event*) { showTalk(); }
