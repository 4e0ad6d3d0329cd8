/*
 * Builds the pop-up in code, taking anchors and positions from the "viptip" placements, and
 * removes it when a touch ends. create puts the finished layer on the running scene and then sets
 * m_bReported, by which the destructor knows whether a closing has to be reported. Sizes are base
 * numbers times uiScale, while m_fScale on the root fits the whole to the screen. The root holds
 * the panel and the large pictures, the panel holds the title and tips, and a tip holds its label,
 * so a position counts within its parent.
 */
#include "progression/VipTipLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kFont[] = "Microsoft YaHei";

// A missing placement leaves the pair as it was.
void place(const char* key, engine::Vec2& anchor, engine::Vec2& position) {
  if (UIConfig* ui = UIConfig::getUIConfig()) ui->getUIInfo("viptip", RESOLUTION, key, anchor, position);
}

// Callers pass the base font size and must not scale it themselves: 45 at a uiScale of 2 becomes
// 90 here.
engine::Label* makeLabel(const std::string& text, float size, const engine::Color3B& colour,
                         const engine::Vec2& anchor, const engine::Vec2& position) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kFont, size * uiScale());
  label->setColor(colour);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  return label;
}

}  // namespace

VipTipLayer* VipTipLayer::create() {
  VipTipLayer* layer = ScreenOpener::addToRunningScene(
      engine::createNode<VipTipLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_VIP_TIP, "VipTipLayer");
  if (layer != nullptr) {
    layer->m_bReported = true;
    LuaFunc::callLayerOpen(LAYER_TAG_VIP_TIP);
  }
  return layer;
}

// Only a pop-up that was opened reports its closing.
VipTipLayer::~VipTipLayer() {
  m_touch.detach();
  // init kept the name it loaded, so the same sheet is removed even if the configuration has
  // changed since. It is empty when there was no configuration.
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
  if (m_bReported) {
    LuaFunc::callLayerClose(LAYER_TAG_VIP_TIP);
    ShareFunction::SoundPlay(110, false);
  }
}

bool VipTipLayer::init() {
  if (!Layer::init()) return false;
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sPlist = ui->getPlist("viptip", RESOLUTION);
  loadSheet(m_sPlist, "VipTipLayer");
  // Alpha 180 of 255 lets about 29 percent of the scene behind show through.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 180)));
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(visible);
  const float s = uiScale();

  engine::ui::Layout* root = engine::ui::Layout::create();
  // With the anchor in the middle, scaling the root leaves it centred on the screen.
  root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  root->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  root->setContentSize(engine::Size(1816 * s, 915 * s));
  root->setScale(m_fScale);
  addChild(root, 1000);

  // Reused for one placement after another. A key missing from the table therefore gets the values
  // of the key before it: without "Label_4" the heading would take the title picture's anchor and
  // position.
  engine::Vec2 anchor, position;
  place("vip_xx_bg", anchor, position);
  engine::Scale9Sprite* background =
      engine::Scale9Sprite::createWithSpriteFrameName("vip_xx_bg.png", engine::Rect(35, 35, 1, 1));
  // An empty panel stands in for a missing picture, because the title and the tips need a parent.
  if (background == nullptr) background = engine::Scale9Sprite::create();
  background->setContentSize(engine::Size(1542 * s, 565 * s));
  background->setAnchorPoint(anchor);
  background->setPosition(position);
  root->addChild(background);

  place("vip_xbt_tb", anchor, position);
  engine::Sprite* title = frameSprite("vip_xbt_tb.png");
  title->setAnchorPoint(anchor);
  title->setPosition(position);
  background->addChild(title, 10);
  place("Label_4", anchor, position);
  background->addChild(
      makeLabel(CMsgTxt::getMsgTxt(188), 45, engine::Color3B(218, 165, 32), anchor, position), 10);

  // Every tip takes the anchor of the first tip's placement.
  engine::Vec2 tipAnchor, start, stepAnchor, step;
  place("tip_start", tipAnchor, start);
  // Only the position is used, as the distance between columns and rows; stepAnchor just fills the
  // parameter.
  place("tip_step", stepAnchor, step);
  for (int i = 0; i < 8; ++i) {
    // The remainder picks the column and the quotient the row: tip 5 goes to column 1, row 2, at
    // start.x + step.x and start.y + 2 * step.y, with text 195. The eight tips use texts 190 to
    // 197.
    const engine::Vec2 at(start.x + (i % 2) * step.x, start.y + (i / 2) * step.y);
    background->addChild(createTip(tipAnchor, at, 190 + i));
  }

  // From here on the nodes hang on the root, so their placements count within its 1816 by 915 area
  // and not within the panel.
  place("dh_rw_02", anchor, position);
  engine::Sprite* figure = frameSprite("dh_rw_02.png");
  figure->setAnchorPoint(anchor);
  figure->setPosition(position);
  root->addChild(figure);
  place("zjm_zs_tb", anchor, position);
  engine::Sprite* diamond = frameSprite("zjm_zs_tb.png");
  diamond->setAnchorPoint(anchor);
  diamond->setPosition(position);
  diamond->setContentSize(engine::Size(180 * s, 150 * s));
  diamond->setScale(2);
  root->addChild(diamond);
  place("tytb_x_tb", anchor, position);
  engine::Sprite* mark = frameSprite("tytb_x_tb.png");
  mark->setAnchorPoint(anchor);
  mark->setPosition(position);
  mark->setScale(2.5f);
  root->addChild(mark);
  place("Label_47", anchor, position);
  // This number is written in the code, not read from the text table. Order 10 puts it above the
  // pictures, which use the default order.
  root->addChild(makeLabel("500", 90, engine::Color3B(255, 215, 0), anchor, position), 10);
  place("Label_39", anchor, position);
  root->addChild(makeLabel(CMsgTxt::getMsgTxt(186), 45, engine::Color3B(255, 255, 255), anchor, position),
                 10);
  place("Label_39_0", anchor, position);
  root->addChild(makeLabel(CMsgTxt::getMsgTxt(187), 45, engine::Color3B(255, 255, 255), anchor, position),
                 10);

  m_touch.attach(this, true);
  return true;
}

engine::Sprite* VipTipLayer::createTip(const engine::Vec2& anchor, const engine::Vec2& position,
                                       int textId) {
  engine::Sprite* tip = frameSprite("tytb_xx.png");
  tip->setAnchorPoint(anchor);
  tip->setPosition(position);
  engine::Vec2 labelAnchor, labelAt;
  // Read anew for each tip but under one key, so the text sits at the same spot in all of them.
  place("Label_Tip", labelAnchor, labelAt);
  engine::Label* text =
      makeLabel(CMsgTxt::getMsgTxt(textId), 36, engine::Color3B(218, 165, 32), labelAnchor, labelAt);
  // The eight labels share this name, so a search for one has to start from its own tip.
  text->setName("tip_text");
  tip->addChild(text, 10);
  return tip;
}

// Only a claimed touch gets its onTouchEnded, and that is what closes the pop-up.
bool VipTipLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void VipTipLayer::onTouchEnded(engine::Touch*, engine::Event*) {
  // Another finger may lift before the removal has run; the flag keeps it from queuing a second
  // one.
  if (m_bClosing) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}
