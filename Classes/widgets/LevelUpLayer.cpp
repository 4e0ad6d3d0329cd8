/*
 * Builds a pop-up of text rows over the running scene and puts it on screen as the last step of
 * its own creation. Both factories go through one build helper, which runs an init method: shared
 * layout first, then the rows from top to bottom of the list, then the display step. The rows
 * share a moving position that each added row advances, so the order of the calls is the order of
 * the column. A touch starts the layer's removal.
 */
#include "widgets/LevelUpLayer.h"

#include <new>

#include "base/CBaseLayer.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const engine::Color3B kGold(255, 215, 0);
const engine::Color3B kGreen(0, 255, 0);
const int kHeadquarters = 10000;

// A message text filled with numbers; a text the safe formatter refuses
// shows empty (the formatter logs it).
std::string message(int id, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), args, out);
  return out;
}

// Takes over the reference that came with `new`: a failed init releases it and gives null, a
// successful one hands it to the autorelease pool. By then the init has already added the layer to
// the scene, so callers receive a layer that is on screen.
template <typename Init>
LevelUpLayer* build(LevelUpLayer* layer, Init init) {
  if (!layer) return nullptr;
  if (!init(layer)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

}  // namespace

LevelUpLayer* LevelUpLayer::createLevelUpLayer(int oldLevel, int newLevel, int extra) {
  return build(new (std::nothrow) LevelUpLayer(),
               [&](LevelUpLayer* l) { return l->initWithLV(oldLevel, newLevel, extra); });
}

LevelUpLayer* LevelUpLayer::createStarUpLayer(const msg::general_info& oldGeneral,
                                              const msg::general_info& newGeneral) {
  return build(new (std::nothrow) LevelUpLayer(),
               [&](LevelUpLayer* l) { return l->initWithStar(oldGeneral, newGeneral); });
}

bool LevelUpLayer::setUp(int animationId) {
  if (!Layer::init()) return false;
  // Tested before anything is built, because show() later uses the running scene without a null
  // test.
  if (!engine::Director::getInstance()->getRunningScene()) return false;
  engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  // Set before the animation and the rows, which both read it.
  m_fScale = screenScale(visible);

  // Missing items leave anchors and offsets at (0, 0).
  engine::Vec2 aniAnchor, aniOffset, startOffset, addAnchor, addOffset;
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    ui->getUIInfo("levelup", RESOLUTION, "ani", aniAnchor, aniOffset);
    ui->getUIInfo("levelup", RESOLUTION, "text_start", m_textAnchor, startOffset);
    ui->getUIInfo("levelup", RESOLUTION, "text_add", addAnchor, addOffset);
  }
  CAnimation* animation = CAnimation::createAnimation(
      animationId, engine::Vec2::ZERO,
      [this](int id, const std::string& movement) { return callbackAniEnd(id, movement); });
  if (animation) {
    animation->setAnchorPoint(aniAnchor);
    animation->setPosition(aniOffset + centre);
    animation->setScale(m_fScale);
    addChild(animation);
  }
  m_nextRow = startOffset + centre;
  // Only the vertical step follows the screen scale. With an offset of (0, -50) and a scale of 1.5
  // the step is (0, -75), so the third row sits 150 below the first.
  m_rowStep = engine::Vec2(addOffset.x, addOffset.y * m_fScale);
  return true;
}

bool LevelUpLayer::initWithLV(int oldLevel, int newLevel, int extra) {
  if (!setUp(80)) return false;
  addRow(true, CMsgTxt::getMsgTxt(36));
  addRow(true, message(37, {oldLevel, newLevel}));
  // An `extra` below 1 selects the longer list. Going from level 10 to 12 puts 60 into message 38
  // and 2 into message 39.
  if (extra < 1) {
    addRow(true, message(38, {(newLevel - oldLevel) * 30}));
    addRow(true, message(39, {newLevel - oldLevel}));
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    CBuildingData* buildings = CBuildingData::getBuildingData();
    if (buildings) {
      // Without a base layer the level counts as 0, so the row looked up below is that of level 1.
      int castle = base ? base->getCastleLv() : 0;
      int top = buildings->getMaxLevel(kHeadquarters);
      // Only a row the table really has says the headquarters may be raised.
      const MapRow* next = buildings->findInfo(kHeadquarters, castle + 1);
      // `next` is tested before it is dereferenced. The comparison is strict: if the next row's
      // head level is 20, the line appears from level 21 on, not at 20.
      if (castle < top && next && CBuildingData::getHeadLv(*next) < IPublicData::m_nLv)
        addRow(true, CMsgTxt::getMsgTxt(40));
    }
    // An empty text still draws a banner and moves the position on by one step.
    addRow(false, "", 36);
    addRow(false, CMsgTxt::getMsgTxt(127), 45);
  } else {
    addRow(true, message(905, {extra}));
  }
  return show();
}

bool LevelUpLayer::initWithStar(const msg::general_info& oldGeneral,
                                const msg::general_info& newGeneral) {
  if (!setUp(94)) return false;
  addRow(true, CMsgTxt::getMsgTxt(919));
  addRow(true, CMsgTxt::getMsgTxt(915));
  // Old value first, new value second, as in the two rows below.
  addRow(true, message(916, {oldGeneral.atk(), newGeneral.atk()}));
  addRow(true, message(917, {oldGeneral.def(), newGeneral.def()}));
  addRow(true, message(918, {oldGeneral.speed(), newGeneral.speed()}));
  return show();
}

// Draws at the current position and then advances it, so inserting a call shifts the rows that
// follow it.
void LevelUpLayer::addRow(bool gold, const std::string& text, float fontSize) {
  createLabel(gold ? "pzts_sjts_bgk.png" : "pzts_jlts_bgk.png", text, fontSize,
              gold ? kGold : kGreen, m_textAnchor, m_nextRow);
  m_nextRow += m_rowStep;
}

engine::Sprite* LevelUpLayer::createLabel(const std::string& picture, const std::string& text,
                                          float fontSize, const engine::Color3B& colour,
                                          const engine::Vec2& anchor,
                                          const engine::Vec2& position) {
  engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName(picture);
  // If the frame is missing, an empty sprite stands in so that the row still shows its text.
  if (!banner) banner = engine::Sprite::create();
  banner->setAnchorPoint(anchor);
  banner->setPosition(position);
  banner->setScale(m_fScale);
  // The label is a child of the banner, so it is also scaled by m_fScale on top of this font size.
  float size = fontSize * uiScale();
  engine::Label* label = engine::Label::createWithSystemFont(text, kFont, size);
  label->setColor(colour);
  label->setPosition(banner->getContentSize().width / 2, banner->getContentSize().height / 2);
  banner->addChild(label);
  addChild(banner);
  return banner;
}

// Must come after the rows and the setUp() check: it makes the layer part of the running scene and
// plays the sound.
bool LevelUpLayer::show() {
  // Named as the other screens are, so that a touch can be aimed at it.
  setName("LevelUpLayer");
  setSwallowsTouches(true);
  setTouchEnabled(true);
  engine::Director::getInstance()->getRunningScene()->addChild(this, LAYER_TAG_ELITE_BATTLE);
  ShareFunction::SoundPlay(107, false);
  return true;
}

bool LevelUpLayer::callbackAniEnd(int, const std::string&) { return false; }

bool LevelUpLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  // Removal runs as an action, so the layer is not taken out of the scene inside its own touch
  // handler.
  runAction(engine::RemoveSelf::create(true));
  return true;
}

// Nothing is left to do here, since the removal was started when the touch began.
void LevelUpLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
