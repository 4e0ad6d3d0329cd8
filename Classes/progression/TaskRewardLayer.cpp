/*
 * Builds a reward pop-up in two steps: create() puts an empty layer on the running scene, then
 * setReward() adds the animation and the lines. createRes() places each line by the number already
 * in m_vecResItem, so a result has to be pushed before the next call. The first finished touch
 * runs endShow(), which starts the removal and compares the level kept by setReward() with the
 * player's present one.
 */
#include "progression/TaskRewardLayer.h"

#include <cstdint>

#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "widgets/CAnimation.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

TaskRewardLayer* TaskRewardLayer::create() { return engine::createNode<TaskRewardLayer>(); }

bool TaskRewardLayer::init() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // The layer adds itself to this scene further down, so without one init gives up before loading
  // the sheets.
  if (!scene || !engine::Layer::init()) return false;
  // createRes() finds its pictures by sprite frame name, so the sheets have to be loaded before
  // setReward() runs.
  loadSheet(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION), kName);
  loadSheet(ShareFunction::formatInt("ui/mbzs_vipitem@%d.plist", RESOLUTION), kName);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  ScreenOpener::addToRunningScene(this, kZOrder, getTag(), kName);
  ShareFunction::SoundPlay(108, false);
  return true;
}

void TaskRewardLayer::setReward(
    int animationId, const msg::resource_info& reward, int preLv,
    const google::protobuf::RepeatedPtrField<msg::general_spirit>* spirits,
    const google::protobuf::RepeatedPtrField<msg::general_skill>* skills,
    const google::protobuf::RepeatedPtrField<msg::general_book>* books) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // Set before the first createRes(), which sizes each line and works out its drop with this
  // value.
  m_fItemScale = screenScale(visible);
  if (CAnimation* animation = CAnimation::createAnimation(
          animationId, engine::Vec2(0, 0), [](int, const std::string&) { return false; })) {
    animation->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    animation->setPosition(engine::Vec2(visible.width / 2, visible.height / 2 + 100));
    animation->setScale(m_fItemScale);
    addChild(animation);
  }
  const struct {
    int type;
    int amount;
  } kinds[] = {
      {RES_DIAMOND, reward.diamond()},
      {RES_GOLD, reward.gold()},
      {RES_STEEL, reward.steel()},
      {RES_ARMY_POINT, reward.army_point()},
      {RES_SKILL_POINT, reward.skill_point()},
      {RES_BOSS_POINT, reward.boss_point()},
      {RES_BOSS_POINT_2, reward.boss_point_2()},
      {RES_BOSS_POINT_3, reward.boss_point_3()},
      {RES_BOSS_POINT_4, reward.boss_point_4()},
      {RES_BOSS_POINT_5, reward.boss_point_5()},
      {RES_FREEZE_POINT, reward.freeze_point()},
      {RES_MIND_POINT, reward.mind_point()},
  };
  // A zero or negative amount gets no line and leaves no gap: with 5 diamonds, 0 gold and 20
  // steel, steel hangs directly under diamonds. The lists below are not filtered this way, so a
  // card with a count of 0 still gets its line.
  for (const auto& kind : kinds)
    if (kind.amount > 0) m_vecResItem.push_back(createRes(kind.type, kind.amount));
  for (const msg::acc_card& card : reward.cards())
    m_vecResItem.push_back(createRes(saturate::add(RES_CARD_BASE, card.type()), card.num()));
  if (spirits != nullptr)
    for (const msg::general_spirit& spirit : *spirits)
      m_vecResItem.push_back(
          createRes(saturate::add(RES_SPIRIT_BASE, spirit.type()), spirit.num()));
  if (skills != nullptr)
    for (const msg::general_skill& skill : *skills)
      m_vecResItem.push_back(createRes(saturate::add(RES_SKILL_BASE, skill.id()), skill.num()));
  if (books != nullptr)
    for (const msg::general_book& book : *books)
      m_vecResItem.push_back(createRes(saturate::add(RES_EXP_BOOK_BASE, book.type()), book.num()));
  m_nPreLv = preLv;
}

engine::Sprite* TaskRewardLayer::createRes(int type, int count) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("pzts_jlts_bgk.png");
  if (bg == nullptr) bg = engine::Sprite::create();
  bg->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  bg->setScale(m_fItemScale);
  // The drop is the scaled height times the lines so far: a picture 60 high at scale 1.5 gives 90,
  // so with two lines present the new one starts 180 below the middle.
  const float lineHeight = bg->getContentSize().height * m_fItemScale;
  bg->setPosition(
      engine::Vec2(visible.width / 2, visible.height / 2 - lineHeight * m_vecResItem.size()));
  const engine::Size size = bg->getContentSize();
  const engine::Vec2 iconAt(size.width / 2 - 20, size.height / 2);
  const bool isCard = type >= RES_CARD_BASE && type <= RES_CARD_BASE + 10;
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(
      isCard ? std::string("card_bg.png") : ShareFunction::getResourcePicName(type));
  if (icon != nullptr) {
    icon->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    icon->setPosition(iconAt);
    if (isCard) {
      // The card's own picture becomes a child of this background, so the scale halves both.
      icon->setScale(0.5f);
      if (auto* picture =
              engine::Sprite::createWithSpriteFrameName(ShareFunction::getResourcePicName(type))) {
        picture->setPosition(
            engine::Vec2(icon->getContentSize().width / 2, icon->getContentSize().height / 2));
        icon->addChild(picture);
      }
    }
    bg->addChild(icon);
  }
  auto* amount = engine::Label::createWithSystemFont(ShareFunction::formatInt("X %d", count),
                                                     "Microsoft YaHei", 30 * uiScale());
  amount->setColor(engine::Color3B(255, 201, 14));
  amount->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
  // The icon ends 20 left of the middle and the text starts 10 left of it, which leaves a gap of
  // 10.
  amount->setPosition(engine::Vec2(size.width / 2 - 10, size.height / 2));
  bg->addChild(amount);
  bg->setOpacity(0);
  bg->runAction(engine::FadeIn::create(0.5f));
  addChild(bg);
  return bg;
}

void TaskRewardLayer::endShow() {
  // A second touch while the removal is pending must not send the level event again.
  if (m_bEnded) return;
  m_bEnded = true;
  runAction(engine::RemoveSelf::create());
  // With 9 before and 10 now the event carries 9; with 10 and 10, or with the default 0, nothing
  // is sent.
  if (m_nPreLv >= 1 && m_nPreLv < IPublicData::m_nLv) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        "levelUp", reinterpret_cast<void*>(static_cast<intptr_t>(m_nPreLv)));
  }
}

// Claiming the touch is what brings its end to onTouchEnded().
bool TaskRewardLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void TaskRewardLayer::onTouchEnded(engine::Touch*, engine::Event*) { endShow(); }
