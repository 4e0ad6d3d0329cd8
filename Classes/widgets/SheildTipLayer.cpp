/*
 * Builds a modal confirmation panel, attaches it to the running scene and runs the stored action
 * if the player confirms. createLayer allocates the layer and init does the rest, attaching it
 * only as the last step, once panel, texts and buttons exist. Both buttons report to selectEvent,
 * which tells them apart by node name and schedules the removal. The destructor plays the closing
 * sound, but only for a layer that got as far as being shown.
 */
#include "widgets/SheildTipLayer.h"

#include <new>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

const char* const kFont = "Microsoft YaHei";

float fontSize() { return 36 * uiScale(); }

// A button whose only look is the picture with a centred caption.
CNodeButton* makeButton(const char* picture, int textId, const char* name) {
  engine::Sprite* look = engine::Sprite::createWithSpriteFrameName(picture);
  if (!look) look = engine::Sprite::create();
  engine::Label* caption =
      engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(textId), kFont, fontSize());
  caption->setPosition(look->getContentSize().width / 2, look->getContentSize().height / 2);
  look->addChild(caption);
  CNodeButton* button = CNodeButton::create(look, nullptr, nullptr);
  // With the anchor in the lower left corner, the positions init gives the buttons are corners,
  // not centres.
  button->setAnchorPoint(engine::Vec2(0, 0));
  button->setName(name);
  return button;
}

}  // namespace

SheildTipLayer* SheildTipLayer::createLayer(const Action& action) {
  auto* layer = new (std::nothrow) SheildTipLayer();
  if (!layer) return nullptr;
  if (!layer->init(action)) {
    // A failed init has not reached the scene yet, so this drops the reference held since new.
    // m_bShown is still false, and no closing sound plays.
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

SheildTipLayer::~SheildTipLayer() {
  // Tied to destruction rather than to a button, so the sound also plays when the layer goes away
  // without a tap, for instance together with its scene.
  if (m_bShown) ShareFunction::SoundPlay(110, false);
}

bool SheildTipLayer::init(const Action& action) {
  if (!Layer::init()) return false;
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (!scene) return false;
  m_action = action;

  engine::Size visible = director->getVisibleSize();
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pPanel->setBackGroundImageScale9Enabled(true);
  // Only the 68 x 68 middle stretches in both directions; the corners outside it keep their size
  // when the frame grows to 822 x 442.
  m_pPanel->setBackGroundImageCapInsets(engine::Rect(83, 83, 68, 68));
  m_pPanel->setContentSize(engine::Size(822, 442));
  // Everything in the panel is laid out in its own 822 x 442 units and shrinks or grows with this
  // one factor: a visible width half the default gives 0.5, so the panel covers 411 units. The
  // test keeps a zero default width out of the division.
  if (DEFAULT_RESOLUTION.width > 0) m_pPanel->setScale(visible.width / DEFAULT_RESOLUTION.width);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(visible.width / 2, visible.height / 2);
  addChild(m_pPanel);

  engine::Label* title =
      engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(59), kFont, fontSize());
  title->setPosition(m_pPanel->getContentSize().width / 2, 387);
  m_pPanel->addChild(title);

  engine::ui::Text* text = engine::ui::Text::create(CMsgTxt::getMsgTxt(58), kFont, fontSize());
  text->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
  text->setTextVerticalAlignment(engine::TextVAlignment::TOP);
  text->setTextAreaSize(engine::Size(750, 200));
  // 411 is half the panel width, so the 750 wide area around it leaves 36 units on either side.
  text->setPosition(411, 255);
  m_pPanel->addChild(text);

  CNodeButton* cancel = makeButton("tyan_ls_hb_btn.png", 151, "cancel_btn");
  cancel->setPosition(64, 24);
  CNodeButton* commit = makeButton("tyan_hs_hb_btn.png", 150, "commit_btn");
  commit->setPosition(441, 24);
  for (CNodeButton* b : {cancel, commit}) {
    b->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
      selectEvent(sender, t);
    });
    m_pPanel->addChild(b);
  }

  setSwallowsTouches(true);
  setTouchEnabled(true);
  scene->addChild(this, LAYER_TAG_PROMPT_Z, "SheildTipLayer");
  // Set only after the layer is attached, so that the early returns above leave the destructor
  // silent and sound 110 follows only a dialog that opened.
  m_bShown = true;
  ShareFunction::SoundPlay(107, false);
  return true;
}

bool SheildTipLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void SheildTipLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (!node) return;
  if (node->getName() == "commit_btn") {
    // Set before the action runs, so a touch end that arrives during the action is already turned
    // away by the check at the top.
    m_bClosing = true;
    Action action = m_action;
    // Calling an empty std::function throws, hence the test; confirming without an action just
    // closes.
    if (action) action();
    runAction(engine::RemoveSelf::create(true));
  } else if (node->getName() == "cancel_btn") {
    m_bClosing = true;
    runAction(engine::RemoveSelf::create(true));
  }
}
