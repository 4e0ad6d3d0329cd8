/*
 * Builds a panel of three stacked texts (title, effect, description) and puts it on the running
 * scene from within init(). Each text is placed from the bottom edge of the one above, so they
 * must be created in that order. The touch listener is added last, once the layer is on the scene;
 * it claims the touches that reach it and hands their end to PanelFrame.
 */
#include "generals/GSkillTipLayer.h"

#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";

// Makes a text in a fixed box anchored at its top centre, so a position names the box's top edge.
// The stacking in init() relies on that.
engine::Label* text(const std::string& s, float width, float height,
                    engine::TextHAlignment h) {
  engine::Label* l = engine::Label::createWithSystemFont(s, kFont, 36 * uiScale());
  l->setDimensions(width, height);
  l->setAlignment(h, engine::TextVAlignment::CENTER);
  l->setAnchorPoint(Vec2(0.5f, 1));
  return l;
}

engine::Scale9Sprite* frame(const engine::Size& size) {
  const float s = uiScale();
  engine::Scale9Sprite* f = engine::Scale9Sprite::createWithSpriteFrameName(
      "zjm_rwts_btn.png", engine::Rect(50 * s, 50 * s, 20 * s, 20 * s));
  // Without the sheet picture an empty sprite stands in, so the tip still opens, only without its
  // background.
  if (f == nullptr) f = engine::Scale9Sprite::create();
  f->setContentSize(size);
  f->setAnchorPoint(Vec2(0.5f, 1));
  f->setPosition(Vec2(size.width / 2, size.height));
  return f;
}
}  // namespace

GSkillTipLayer* GSkillTipLayer::createWithData(int type, int level) {
  return engine::createWith<GSkillTipLayer>(
      [&](GSkillTipLayer* tip) { return tip->init(type, level); });
}

bool GSkillTipLayer::init(int type, int level) {
  if (!engine::Layer::init()) return false;
  const float s = uiScale();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Size size(800 * s, 480 * s);
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setContentSize(size);
  // Fits the panel to the screen height: 1080 visible over a default height of 1440 gives 0.75.
  // The test avoids dividing by zero.
  if (DEFAULT_RESOLUTION.height > 0) m_pPanel->setScale(visible.height / DEFAULT_RESOLUTION.height);
  m_pPanel->setAnchorPoint(Vec2(0.5f, 1));
  // Centres the panel vertically although its anchor is at the top. The bounding box includes the
  // scale, so this has to follow setScale(): a scaled height of 480 on a 1080 screen puts the top
  // at 540 + 240 = 780.
  m_pPanel->setPosition(
      Vec2(visible.width / 2, visible.height / 2 + m_pPanel->getBoundingBox().size.height / 2));
  addChild(m_pPanel);
  m_pHiddenFrame = frame(size);
  m_pHiddenFrame->setVisible(false);
  m_pPanel->addChild(m_pHiddenFrame);
  m_pFrame = frame(size);
  m_pPanel->addChild(m_pFrame);

  // Without the skill table the name, effect and description are empty, but the tip is still
  // shown.
  CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData();
  const std::string name = skills != nullptr ? skills->getSkillName(type) : "";
  // The title holds the skill's name whole, whatever its length.
  std::string title;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {level}, name, title);
  engine::Label* head = text(title, size.width - 20, 40 * s, engine::TextHAlignment::CENTER);
  head->setName("title");
  head->setPosition(Vec2(size.width / 2, size.height - 40 * s));
  m_pPanel->addChild(head);
  const std::string effect =
      CMsgTxt::getMsgTxt(627) +
      (level != 0 ? (skills != nullptr ? skills->getSkillEffect(type, level) : "")
                  : CMsgTxt::getMsgTxt(904));
  engine::Label* body = text(effect, size.width - 20, 120 * s, engine::TextHAlignment::LEFT);
  body->setName("effect");
  // Starts 5 below the title's box. With a scale of 1 the title spans 440 to 400, the effect 395
  // to 275 and the description 270 to 50, all inside the panel's 480.
  body->setPosition(Vec2(size.width / 2, head->getBoundingBox().getMinY() - 5));
  m_pPanel->addChild(body);
  engine::Label* desc = text(skills != nullptr ? skills->getDesc(type) : "", size.width - 20,
                             220 * s, engine::TextHAlignment::LEFT);
  desc->setName("desc");
  desc->setPosition(Vec2(size.width / 2, body->getBoundingBox().getMinY() - 5));
  m_pPanel->addChild(desc);

  // The name given here is how other screens find the tip to remove it. If the layer can't be
  // added, init() fails before a listener is registered.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_PROMPT_Z, -1, "GSkillTipLayer") == nullptr)
    return false;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

// Claiming the touch is what lets the listener swallow it and receive its end in onTouchEnded().
bool GSkillTipLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void GSkillTipLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}
