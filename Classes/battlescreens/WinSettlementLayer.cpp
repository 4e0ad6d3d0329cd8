/*
 * Shows the result of a finished battle and leads the player back to the home base. initWithData
 * builds an almost empty screen on the running scene; setReward then lays out the hidden reward
 * rows and starts a 0.1 s timer that plays the winning or losing presentation step by step.
 * Touches count only after a late step, or offerReturn when no reward comes, has set m_bMayLeave.
 * Leaving runs through an optional medal screen and a transition into startReturn, which takes the
 * old screens down before it opens the next ones. A separate one-second timer watches for a long
 * idle time.
 */
#include "battlescreens/WinSettlementLayer.h"

#include <random>

#include "arena/JJCMainViewLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ProgressTo.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "progression/CMedalLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/LayerTag.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kLayout = "battle_settlement";
const char* const kWinKey = "WinSettlementLayer::updateWin";
const char* const kLostKey = "WinSettlementLayer::updateLost";
const char* const kQuitKey = "WinSettlementLayer::updateQuitCd";
constexpr int kLightAnimation = 61;
constexpr int kWinSound = 105;
constexpr int kLostSound = 106;
constexpr int kCloseSound = 110;
constexpr int kLeaveText = 581;
constexpr int kListTitleText = 813;
constexpr int kLevelText = 252;
constexpr int kFirstTipText = 80;
constexpr int kIdleLogoutSeconds = 9001;

// The tip's own generator: a pick here must not move the battle's sequence.
std::mt19937& tipRandom() {
  // Created and seeded on the first call, then shared by later tips.
  static std::mt19937 generator(std::random_device{}());
  return generator;
}

engine::ui::Text* text(const std::string& content, float size) {
  return engine::ui::Text::create(content, kFont, size * uiScale());
}

void unloadSheet(const std::string& plist) {
  // sheetOf gives an empty name when there is no UIConfig, and then there is nothing to unload.
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
}

std::string sheetOf(const char* layout) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(layout, RESOLUTION) : std::string();
}

engine::ActionInterval* blinkForEver() {
  return engine::RepeatForever::create(
      engine::Sequence::create(engine::FadeIn::create(1.5f), engine::FadeOut::create(1.5f)));
}

// Merges entries of one id (first-seen order), summing their numbers; the
// first entry's level stays.
template <class Entry, class IdOf>
std::vector<Entry> merged(const google::protobuf::RepeatedPtrField<Entry>& entries, IdOf idOf,
                          bool countOne) {
  // Without countOne the numbers add up: two entries of one id with 2 and 5 become one entry with
  // 7. With countOne the entries themselves are counted, so three entries of one id give 3
  // whatever numbers they carry.
  std::vector<Entry> out;
  for (const Entry& e : entries) {
    bool found = false;
    for (Entry& o : out) {
      if (idOf(o) == idOf(e)) {
        o.set_num(o.num() + (countOne ? 1 : e.num()));
        found = true;
        break;
      }
    }
    if (!found) {
      out.push_back(e);
      // Replaces the number the entry came with, so that the count starts from this one entry.
      if (countOne) out.back().set_num(1);
    }
  }
  return out;
}

}  // namespace

WinSettlementLayer* WinSettlementLayer::create() {
  // With no battle node the layer keeps the z-order given in initWithData, and startReturn has no
  // battle screen to remove.
  return createWithData(msg::battle_end_info(), nullptr);
}

WinSettlementLayer* WinSettlementLayer::createWithData(const msg::battle_end_info& record,
                                                       engine::Node* battle) {
  auto* layer = engine::createWith<WinSettlementLayer>(
      [&](WinSettlementLayer* made) { return made->initWithData(record, battle); });
  if (layer == nullptr) return nullptr;
  // Done after creation, because initWithData adds the layer to the scene at a fixed z-order. A
  // battle at 1037 puts the settlement at 1038, just above it.
  if (battle != nullptr) layer->setLocalZOrder(battle->getLocalZOrder() + 1);
  return layer;
}

bool WinSettlementLayer::init() { return engine::Layer::init(); }

bool WinSettlementLayer::initWithData(const msg::battle_end_info& record, engine::Node* battle) {
  engine::log("WinSettlementLayer::initWithData before");
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // Tested before the battle is retained or a sheet is loaded, because the layer attaches itself
  // to this scene further down.
  if (scene == nullptr || !init()) return false;
  // The timers and actions here are written for normal speed, whatever speed was set before.
  engine::Director::getInstance()->setTimeScale(1);
  if (engine::Node* talk = scene->getChildByTag(LAYER_TAG_TALK)) talk->removeFromParent();

  m_pBattle = battle;
  // Keeps the pointer valid even if the battle leaves the scene in the meantime. The matching
  // release is in startReturn, or in the destructor when the player never got that far.
  if (m_pBattle != nullptr) m_pBattle->retain();
  loadSheet(sheetOf(kLayout), "WinSettlementLayer");
  loadSheet(sheetOf("vip"), "WinSettlementLayer");
  // The troop icons of the reward rows: the battle that ended may have
  // given its sheet back before the settlement draws them.
  loadSheet(sheetOf("battle"), "WinSettlementLayer");

  m_record = record;
  // One star is enough for a win. The flag picks the place of the troop list here and the timer in
  // setReward.
  m_bWin = m_record.star() >= 1;

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  m_pRoot = engine::ui::Layout::create();
  m_pRoot->setContentSize(DEFAULT_RESOLUTION);
  // The children are placed in design coordinates, and this one scale fits them to the visible
  // screen.
  m_pRoot->setScale(screenScale(visible));
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pRoot);

  m_pPart = engine::ui::Layout::create();
  // The troop list stays invisible until createSoliderList has filled it and lets it grow to full
  // size.
  m_pPart->setScale(0);
  m_pRoot->addChild(m_pPart);
  {
    engine::Vec2 anchor, pos;
    engine::Size size;
    if (UIConfig* ui = UIConfig::getUIConfig()) {
      ui->getUIInfo(kLayout, RESOLUTION, m_bWin ? "partLayout_win" : "partLayout_lose", anchor,
                    pos, size);
    }
    m_pPart->setAnchorPoint(anchor);
    m_pPart->setPosition(pos + engine::Vec2(DEFAULT_RESOLUTION.width / 2, 0));
    m_pPart->setContentSize(size);
  }

  m_pLight = CAnimation::createAnimation(kLightAnimation, engine::Vec2(0, 0),
                                         [](int, const std::string&) { return false; });
  if (m_pLight != nullptr) {
    m_pLight->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Only createUpPart enlarges the light, so a lost battle never shows it.
    m_pLight->setScale(0);
    m_pRoot->addChild(m_pLight, 4);
  }

  scene->addChild(this, LAYER_TAG_SETTLEMENT_Z, kName);

  m_pTouchListener = engine::EventListenerTouchOneByOne::create();
  // Together with onTouchBegan, which claims each touch, this keeps touches from the screens
  // underneath while the settlement is open.
  m_pTouchListener->setSwallowTouches(true);
  m_pTouchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  m_pTouchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
    onTouchEnded(t, e);
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      m_pTouchListener, this);

  engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
  // Runs from the start and does not wait for a reward, so a settlement left open is watched too.
  schedule([this](float dt) { updateQuitCd(dt); }, 1.0f, kQuitKey);
  engine::log("WinSettlementLayer::initWithData after");
  return true;
}

WinSettlementLayer::~WinSettlementLayer() {
  if (m_pTouchListener != nullptr) {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pTouchListener);
  }
  // startReturn sets the pointer to null after its own release, so the reference is given back
  // once.
  if (m_pBattle != nullptr) m_pBattle->release();
  unloadSheet(sheetOf(kLayout));
  unloadSheet(sheetOf("vip"));
  unloadSheet(sheetOf("battle"));
  ShareFunction::SoundPlay(kCloseSound, false);
}

WinSettlementLayer* WinSettlementLayer::getWinSettlementLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  // Relies on the name given in initWithData's addChild; null when no settlement is on the running
  // scene.
  return dynamic_cast<WinSettlementLayer*>(scene->getChildByName(kName));
}

void WinSettlementLayer::setPreLv(int level) {
  // From 1 upwards this sends a BATTLE_PVE return straight to the base, past the medal screen; see
  // onTouchEnded.
  engine::log("WinSettlementLayer::setPreLv = %d", level);
  m_nPreLv = level;
}

void WinSettlementLayer::setPreRank(int rank) {
  // From 1 upwards the medal screen is opened with this value before the return, unless the level
  // set by setPreLv takes precedence.
  engine::log("WinSettlementLayer::setPreRank = %d", rank);
  m_nPreRank = rank;
}

engine::Vec2 WinSettlementLayer::keyPos(const std::string& key) const {
  // Stays at the zero vector when there is no UIConfig, so the elements then gather at the root's
  // origin.
  engine::Vec2 anchor, pos;
  if (UIConfig* ui = UIConfig::getUIConfig()) ui->getUIInfo(kLayout, RESOLUTION, key, anchor, pos);
  return pos;
}

std::string WinSettlementLayer::getTip() const {
  if (!m_sTip.empty()) return m_sTip;
  // The remainder runs from 0 to 7, so the text number lies between 80 and 87.
  return CMsgTxt::getMsgTxt(kFirstTipText + static_cast<int>(tipRandom()() % 8));
}

void WinSettlementLayer::setReward(const msg::end_attack_reward& reward) {
  // A second reward would stack a second column of items and a second timer.
  if (m_bHasReward) {
    engine::log("WinSettlementLayer::setReward: reward already set, ignored");
    return;
  }
  m_reward = reward;
  m_bHasReward = true;

  const engine::Vec2 start = keyPos("zjm_hj_tb");
  const int rowStep = static_cast<int>(100 * uiScale());
  // The lambda below holds p by reference: each row moves it down one step, and resetting p later
  // starts the second column.
  engine::Vec2 p = start;
  auto add = [&](int type, int amount, int extra) {
    createRes(type, amount, extra, p);
    p.y -= rowStep;
  };
  const msg::resource_info& res = reward.resource();
  const int plus = reward.res_plus();
  // Each field is tested for presence and not for its value, so a gold amount of 0 that was sent
  // still gets a row, while a field that was not sent gets none. The bonus percentage is passed on
  // for gold and steel alone.
  if (reward.has_resource()) {
    if (res.has_gold()) add(RES_GOLD, res.gold(), plus);
    if (res.has_steel()) add(RES_STEEL, res.steel(), plus);
    if (res.has_army_point()) add(RES_ARMY_POINT, res.army_point(), 0);
    if (res.has_rank_point()) add(RES_RANK_POINT, res.rank_point(), 0);
    if (res.has_skill_point()) add(RES_SKILL_POINT, res.skill_point(), 0);
    if (res.has_boss_point()) add(RES_BOSS_POINT, res.boss_point(), 0);
    if (res.has_boss_point_2()) add(RES_BOSS_POINT_2, res.boss_point_2(), 0);
    if (res.has_boss_point_3()) add(RES_BOSS_POINT_3, res.boss_point_3(), 0);
    if (res.has_boss_point_4()) add(RES_BOSS_POINT_4, res.boss_point_4(), 0);
    if (res.has_boss_point_5()) add(RES_BOSS_POINT_5, res.boss_point_5(), 0);
  }
  if (reward.general_exp() > 0) add(RES_GENERAL_EXP, reward.general_exp(), 0);
  for (const msg::general_spirit& s :
       merged(reward.spirits(), [](const msg::general_spirit& e) { return e.type(); }, false)) {
    // The spirit's type is added to the base number, so each type has its own resource number. Two
    // entries of type 3 with 2 and 1 share one row showing 3.
    add(RES_SPIRIT_BASE + s.type(), s.num(), 0);
  }
  // The skills go into a second column, which starts 180 to the right at the height of the first
  // row.
  p = start + engine::Vec2(180, 0);
  for (const msg::general_skill& s :
       merged(reward.skills(), [](const msg::general_skill& e) { return e.id(); }, false)) {
    // The last argument carries the skill's id here, not a percentage; createRes picks the picture
    // by it.
    add(RES_SKILL_BASE, s.num(), s.id());
  }

  // The rows are still hidden at this point. The timer started here reveals them, and both
  // presentations share the step counter m_nStep.
  if (m_bWin) {
    schedule([this](float dt) { updateWin(dt); }, 0.1f, kWinKey);
  } else {
    schedule([this](float dt) { updateLost(dt); }, 0.1f, kLostKey);
  }
}

// The leaving text at its placement key, blinking for ever.
void WinSettlementLayer::showLeaveText(const std::string& key) {
  engine::ui::Text* leave = text(CMsgTxt::getMsgTxt(kLeaveText), 36);
  leave->setName(key);
  leave->setPosition(keyPos(key));
  m_pRoot->addChild(leave);
  leave->runAction(blinkForEver());
}

// A tip of the battle at its placement key, fading in.
void WinSettlementLayer::showTip(const std::string& key, float fade) {
  engine::ui::Text* tip = text(getTip(), 50);
  tip->setName(key);
  tip->setColor(engine::Color3B(255, 215, 0));
  tip->setPosition(keyPos(key));
  // Starts invisible, otherwise the tip would flash up at full strength before the fade begins.
  tip->setOpacity(0);
  m_pRoot->addChild(tip);
  tip->runAction(engine::FadeIn::create(fade));
}

void WinSettlementLayer::offerReturn() {
  // Once a reward is set, the presentation itself reaches the step that allows leaving. The second
  // test keeps repeated calls from stacking another blinking text.
  if (m_bHasReward || m_bMayLeave) return;
  engine::log("WinSettlementLayer::offerReturn: no reward, return offered");
  m_bMayLeave = true;
  showLeaveText("zdjs_back_btn1");
}

engine::Sprite* WinSettlementLayer::createRes(int type, int amount, int extra,
                                              const engine::Vec2& pos) {
  engine::Sprite* icon = frameSprite(ShareFunction::getResourcePicName(type));
  int shown = amount;
  int bonus = 0;
  const bool split = type == RES_GOLD || type == RES_STEEL;
  // A percentage of -100 or less has no base amount to take the bonus from
  // (a division by zero, or a bonus of the opposite sign): the full amount.
  if (split && amount >= 0 && extra > -100) {
    const float rate = static_cast<float>(extra) / 100.0f;
    // The amount already includes the bonus, so the base is worked out backwards: 150 at 50
    // percent gives 150 / 1.5 * 0.5 = 50 as the bonus and 100 as the shown amount. The cast drops
    // fractions and the rest stays in the shown part, so 100 at 50 percent splits into 33 and 67
    // and the two still add up to the whole.
    bonus = static_cast<int>(static_cast<float>(amount) / (rate + 1.0f) * rate);
    shown = amount - bonus;
  }
  if (split) {
    icon->setPosition(pos);
    if (IPublicData::m_nBattleType > 1 && bonus >= 1) {
      engine::Sprite* vip = frameSprite("vip_bt_tb.png");
      vip->setName("vip");
      vip->setScale(0.15f);
      vip->setPosition(engine::Vec2(52, -15) * uiScale());
      icon->addChild(vip);
      engine::ui::Text* plusLabel =
          text(ShareFunction::formatInt("+%d", bonus), 26);
      plusLabel->setName("vip_plus");
      plusLabel->setColor(engine::Color3B(0, 255, 0));
      plusLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
      plusLabel->setPosition(engine::Vec2(114, -13) * uiScale());
      icon->addChild(plusLabel);
    }
  } else if (type == RES_SKILL_BASE) {
    // A skill with an id replaces the general icon with its own picture; the first sprite is then
    // never added to the screen.
    if (extra > 0) {
      icon = frameSprite(ShareFunction::formatInt("gskill_%d.png", extra));
      icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      icon->setScale(0.6f);
    }
    icon->setPosition(pos);
  } else {
    icon->setPosition(pos);
  }
  const std::string amountText =
      shown < 0 ? ShareFunction::formatInt("- %d", saturate::toInt(-static_cast<long long>(shown)))
                : ShareFunction::formatInt("+ %d", shown);
  engine::ui::Text* label = text(amountText, 36);
  label->setName("amount");
  label->setAnchorPoint(engine::Vec2(0, 0.5f));
  // Read only after the icon has its final position and scale, since the box depends on both. The
  // label starts 50 to the right of the icon's middle, however wide the picture is.
  const engine::Rect box = icon->getBoundingBox();
  label->setPosition(engine::Vec2(box.getMidX() + 50, box.getMidY()));
  label->setVisible(false);
  icon->setVisible(false);
  m_pRoot->addChild(label, 10);
  m_pRoot->addChild(icon, 10);
  // The label and the icon are queued together, so the two lists keep the same length and order
  // and revealOne shows matching pairs.
  m_labels.push_back(label);
  m_icons.push_back(icon);
  return icon;
}

// Shows the oldest hidden row and takes it off the queues. The nodes themselves belong to m_pRoot
// and stay on the screen; with empty queues nothing happens, so the timers may call this on every
// later tick.
void WinSettlementLayer::revealOne() {
  if (!m_icons.empty()) {
    m_icons.front()->setVisible(true);
    m_icons.erase(m_icons.begin());
  }
  if (!m_labels.empty()) {
    m_labels.front()->setVisible(true);
    m_labels.erase(m_labels.begin());
  }
}

namespace {
void addBackdrop(engine::Node* screen, float fade) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  engine::Scale9Sprite* back =
      engine::Scale9Sprite::create(engine::Rect(50, 50, 100, 100), "backbg.png");
  // The screen works without the backdrop, so a missing picture is simply skipped.
  if (back == nullptr) return;
  back->setName("backbg");
  back->setContentSize(visible);
  back->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
  back->setOpacity(0);
  back->runAction(engine::FadeIn::create(fade));
  // Hangs on the screen itself and not on the scaled root, because its size is the visible size; z
  // -1 puts it behind the root.
  screen->addChild(back, -1);
}
}  // namespace

// One tick of the winning presentation, with m_nStep as its clock: the step numbers are tenths of
// a second, and steps without a case only let running actions finish. Moving an effect to another
// number therefore changes its overlap with its neighbours.
void WinSettlementLayer::updateWin(float) {
  const float halfW = DEFAULT_RESOLUTION.width / 2;
  const int stars = m_record.star();
  // Lets a star fall to its place in 0.2 s, then shrinks it to 0.8 and back, which looks like an
  // impact.
  auto dropStar = [&](const char* picture, const engine::Vec2& start, const engine::Vec2& to,
                      const char* name) {
    engine::Sprite* star = frameSprite(picture);
    star->setName(name);
    star->setPosition(start);
    m_pRoot->addChild(star, 6);
    star->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, to),
                                             engine::ScaleTo::create(0.1f, 0.8f),
                                             engine::ScaleTo::create(0.1f, 1.0f)));
  };
  switch (m_nStep) {
    case 0:
      addBackdrop(this, 0.2f);
      createUpPart();
      ShareFunction::SoundPlay(kWinSound, false);
      break;
    case 4:
      if (stars >= 1) {
        // Made only to measure the picture, so that the star can start half its height above the
        // top edge, just out of view.
        engine::Sprite* probe = frameSprite("zdjs_dxx.png");
        const float h = probe->getContentSize().height / 2;
        dropStar("zdjs_dxx.png", engine::Vec2(halfW, DEFAULT_RESOLUTION.height + h),
                 keyPos("zdjs_dxx_1") + engine::Vec2(halfW, 0), "zdjs_dxx_1");
        // With one star the steps of the missing stars are jumped over: 4 becomes 10, the
        // increment at the end makes it 11, and the ribbons at step 13 follow without a gap.
        if (stars == 1) m_nStep += 6;
      }
      break;
    case 6:
      if (stars >= 2) {
        engine::Sprite* probe = frameSprite("zdjs_xxx.png");
        const engine::Vec2 to = keyPos("zdjs_dxx_2");
        dropStar("zdjs_xxx.png",
                 engine::Vec2(to.x, DEFAULT_RESOLUTION.height + probe->getContentSize().height / 2),
                 to, "zdjs_dxx_2");
        // With two stars 6 becomes 8 and then 9, so step 8 never runs.
        if (stars == 2) m_nStep += 2;
      }
      break;
    case 8:
      if (stars >= 3) {
        engine::Sprite* probe = frameSprite("zdjs_xxx.png");
        const engine::Vec2 to = keyPos("zdjs_dxx_3");
        dropStar("zdjs_xxx.png",
                 engine::Vec2(to.x, DEFAULT_RESOLUTION.height + probe->getContentSize().height / 2),
                 to, "zdjs_dxx_3");
      }
      break;
    case 13:
      for (const char* key : {"zdjs_sl_zlb", "zdjs_sl_ylb"}) {
        engine::Sprite* ribbon = frameSprite(std::string(key) + ".png");
        ribbon->setName(key);
        const engine::Vec2 at = keyPos(key);
        ribbon->setPosition(at);
        ribbon->setScale(0);
        m_pRoot->addChild(ribbon, 6);
        ribbon->runAction(engine::Spawn::create(engine::ScaleTo::create(0.2f, 1.0f),
                                                engine::MoveTo::create(0.2f, at)));
      }
      break;
    case 18: {
      const char* keys[] = {"zdjs_sl_zqz", "zdjs_sl_yqz", "zdjs_sl_dqz"};
      for (int i = 0; i < 3; ++i) {
        engine::ProgressTimer* bar =
            engine::ProgressTimer::create(frameSprite(std::string(keys[i]) + ".png"));
        if (bar == nullptr) continue;
        bar->setName(keys[i]);
        bar->setType(engine::ProgressTimer::Type::BAR);
        bar->setBarChangeRate(engine::Vec2(0, 1));
        // With the change rate along y alone, the bar uncovers its picture vertically, starting
        // from the upper edge.
        bar->setMidpoint(engine::Vec2(0.5f, 1));
        bar->setPosition(keyPos(keys[i]));
        m_pRoot->addChild(bar, 7);
        engine::FiniteTimeAction* fill = engine::ProgressTo::create(0.2f, 100);
        if (i == 0) {
          // Only the first bar triggers the joint bounce, so hqAction runs once, after the fill
          // has ended.
          bar->runAction(engine::Sequence::create(
              fill, engine::CallFunc::create([this] { hqAction(); })));
        } else if (i == 1) {
          bar->runAction(engine::Sequence::create(fill,
                                                  engine::MoveBy::create(0.1f, engine::Vec2(0, -10)),
                                                  engine::MoveBy::create(0.1f, engine::Vec2(0, 10))));
        } else {
          bar->runAction(fill);
        }
      }
      break;
    }
    case 28:
      createWinSoliderPart();
      break;
    case kWinLeaveStep: {
      // From this step on onTouchEnded reacts. The timer is not stopped, so reward rows that are
      // still hidden go on appearing.
      m_bMayLeave = true;
      showLeaveText("zdjs_back_btn");
      break;
    }
    default:
      break;
  }
  // The first row appears at step 23 and one more follows on each tick. Five rows are all visible
  // by step 27, just before the troop list opens at step 28.
  if (m_nStep > 22) revealOne();
  ++m_nStep;
}

// The losing counterpart of updateWin on the same counter, shorter and without jumps.
void WinSettlementLayer::updateLost(float) {
  switch (m_nStep) {
    case 0: {
      addBackdrop(this, 0.3f);
      struct Piece { const char* key; int z; float fade; };
      const Piece pieces[] = {{"zdjs_sb_xx_bg", 5, 0.3f}, {"zdjs_sb_wz", 10, 0.3f},
                              {"zdjs_sb_zlbqz", 0, 0.4f}, {"zdjs_sb_ylbqz", 0, 0.4f},
                              {"zdjs_sb_dqz", 0, 0.4f}};
      for (const Piece& piece : pieces) {
        // The key serves three times: as the picture's file name, as the node's name and as the
        // placement key.
        engine::Sprite* sprite = frameSprite(std::string(piece.key) + ".png");
        sprite->setName(piece.key);
        sprite->setPosition(keyPos(piece.key));
        sprite->setOpacity(0);
        m_pRoot->addChild(sprite, piece.z);
        sprite->runAction(engine::FadeIn::create(piece.fade));
      }
      ShareFunction::SoundPlay(kLostSound, false);
      break;
    }
    case 4: {
      showTip("zdjs_tip", 0.3f);
      break;
    }
    case 6:
      createLostSoliderPart();
      break;
    case kLostLeaveStep: {
      m_bMayLeave = true;
      showLeaveText("zdjs_back_btn1");
      break;
    }
    default:
      break;
  }
  // Rows start at step 4 here, so they appear alongside the tip and the troop list.
  if (m_nStep > 3) revealOne();
  ++m_nStep;
}

void WinSettlementLayer::createUpPart() {
  const float h = static_cast<float>(static_cast<int>(DEFAULT_RESOLUTION.height / 2));
  const engine::Vec2 down(0, h);
  const engine::Vec2 bgAt = keyPos("zdjs_sl_xx_bg");
  engine::Sprite* bg = frameSprite("zdjs_sl_xx_bg.png");
  bg->setName("zdjs_sl_xx_bg");
  // Each part begins half a design height below its place at scale 0, and rises while it grows.
  bg->setPosition(bgAt - down);
  bg->setScale(0);
  m_pRoot->addChild(bg, 5);
  bg->runAction(engine::Spawn::create(engine::MoveTo::create(0.2f, bgAt),
                                      engine::ScaleTo::create(0.2f, 1.0f)));
  if (m_pLight != nullptr) {
    const engine::Vec2 lightAt = keyPos("zdjs_light");
    m_pLight->setPosition(lightAt - down);
    m_pLight->runAction(engine::Spawn::create(engine::MoveTo::create(0.2f, lightAt),
                                              engine::ScaleTo::create(0.2f, 1.0f)));
  }
  const engine::Vec2 wordAt = keyPos("zdjs_sl_wz");
  engine::Sprite* word = frameSprite("zdjs_sl_wz.png");
  word->setName("zdjs_sl_wz");
  word->setPosition(wordAt - down);
  word->setScale(0);
  m_pRoot->addChild(word, 10);
  // Move and growth run together for 0.2 s; the overshoot to 1.1 and back comes after both are
  // done.
  word->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::MoveTo::create(0.2f, wordAt),
                            engine::ScaleTo::create(0.2f, 1.0f)),
      engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)));
}

void WinSettlementLayer::hqAction() {
  // Looks the nodes up by the names given in steps 13 and 18 of updateWin and skips one that is
  // missing. The third bar is left out on purpose of the list, so it stays still. The two moves
  // cancel out, so the nodes end where they began.
  for (const char* name : {"zdjs_sl_zqz", "zdjs_sl_yqz", "zdjs_sl_zlb", "zdjs_sl_ylb"}) {
    if (engine::Node* node = m_pRoot->getChildByName(name)) {
      node->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, engine::Vec2(0, -15)),
                                               engine::MoveBy::create(0.1f, engine::Vec2(0, 15))));
    }
  }
}

void WinSettlementLayer::createWinSoliderPart() {
  // A win shows its tip together with the list; after a defeat the tip has already come two steps
  // earlier.
  showTip("zdjs_tip2", 0.2f);
  createSoliderList(true);
}

void WinSettlementLayer::createLostSoliderPart() { createSoliderList(false); }

void WinSettlementLayer::createSoliderList(bool win) {
  const float scale = uiScale();
  const engine::Size part = m_pPart->getContentSize();
  {
    engine::Vec2 anchor, pos;
    if (UIConfig* ui = UIConfig::getUIConfig()) {
      ui->getUIInfo(kLayout, RESOLUTION, "zdjs_tip3", anchor, pos);
    }
    engine::ui::Text* title = text(CMsgTxt::getMsgTxt(kListTitleText), 36);
    title->setName("zdjs_tip3");
    title->setAnchorPoint(anchor);
    // Measured from the upper edge of the list area. The margins follow uiScale after a win and
    // are fixed after a defeat.
    title->setPosition(pos + engine::Vec2(0, part.height - (win ? 20 * scale : 20)));
    m_pPart->addChild(title);
  }
  const float offset = win ? 10 * scale : 10;
  auto cell = [&](const std::string& picture, int count, int level, bool labels, bool namedLevel,
                  float edge) {
    // All cells use this same frame, which lets createList measure the first one and apply its
    // size to the rest.
    engine::Sprite* box = frameSprite("tymb_dwtb_xbgk_n.png");
    const engine::Size size = box->getContentSize();
    engine::Sprite* inner = frameSprite(picture);
    inner->setName("picture");
    inner->setScale(0.35f);
    inner->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    box->addChild(inner);
    // Without labels the count and level arguments are not used; the support heading passes zeros
    // for them.
    if (labels) {
      engine::ui::Text* num = text(ShareFunction::formatInt("%d", count), 36);
      num->setName("num");
      num->setAnchorPoint(engine::Vec2(0, 1));
      num->setPosition(engine::Vec2(edge, size.height - edge));
      box->addChild(num);
      engine::ui::Text* lv = text(ShareFunction::formatInt(CMsgTxt::getMsgTxt(kLevelText), level), 36);
      if (namedLevel) lv->setName("lv");
      lv->setAnchorPoint(engine::Vec2(1, 0));
      lv->setPosition(engine::Vec2(size.width - 2, 2));
      box->addChild(lv);
    }
    return static_cast<engine::Node*>(box);
  };
  std::vector<engine::Node*> cells;
  // Several entries of one troop id become one cell: 30 and 20 show as 50, with the level of the
  // first entry.
  for (const msg::troop_info& t :
       merged(m_record.atk_troops(), [](const msg::troop_info& e) { return e.id(); }, false)) {
    cells.push_back(cell(ShareFunction::formatInt("dwzs_tb_%d.png", t.id()), t.num(), t.lv(), true,
                         false, offset));
  }
  for (const msg::boss_status& b : m_record.bosses()) {
    // A boss that belongs to another player is left out. An entry whose uid is 0 names no player
    // and is shown.
    if (b.uid() > 0 && b.uid() != IPublicData::m_nUID) continue;
    cells.push_back(cell(ShareFunction::formatInt("dwzs_tb_%d.png", b.id()), 1, b.lv(), true, true,
                         10));
  }
  if (m_record.atk_support_size() > 0) {
    // A picture without labels that separates the support troops from the player's own; it takes a
    // place in the row like any other cell.
    cells.push_back(cell("dw_xtb_yj.png", 0, 0, false, false, 10));
    for (const msg::troop_info& t :
         merged(m_record.atk_support(), [](const msg::troop_info& e) { return e.id(); }, true)) {
      cells.push_back(cell(ShareFunction::formatInt("dwzs_tb_%d.png", t.id()), t.num(), t.lv(),
                           true, true, 10));
    }
  }
  createList(cells);
  for (float y : {0.0f, part.height}) {
    engine::Sprite* line = frameSprite("zdjs_fgx.png");
    line->setName("zdjs_fgx");
    line->setAnchorPoint(engine::Vec2(0.5f, 1));
    line->setPosition(engine::Vec2(part.width / 2, y));
    m_pPart->addChild(line);
  }
  // Grows the finished area as a whole, so title, cells and lines appear together.
  m_pPart->setScale(0);
  m_pPart->runAction(engine::ScaleTo::create(0.3f, 1.0f));
}

void WinSettlementLayer::createList(std::vector<engine::Node*>& cells) {
  // Also protects front() below, which must not be called on an empty vector.
  if (cells.empty()) return;
  const engine::Size part = m_pPart->getContentSize();
  const engine::Size cellSize = cells.front()->getContentSize();
  const float w = cellSize.width;
  const float h = cellSize.height;
  const int gap = static_cast<int>(30 * uiScale());
  const int count = static_cast<int>(cells.size());
  const int columns = count < 9 ? count : 9;
  // There is one gap fewer than columns. Nine cells 100 wide with a gap of 30 take 900 + 270 - 30
  // = 1140, and x then centres that width in the area.
  const int rowWidth = static_cast<int>(columns * w + columns * gap - gap);
  // More than nine cells need a second row, so the first moves up: with a height of 400, cells 100
  // high and a gap of 30 it sits at 400 - 100 - 30 - 10 = 260. A single row is centred at 150.
  const int y = count > 9 ? static_cast<int>(part.height - h - gap - 10)
                          : static_cast<int>(part.height / 2 - h / 2);
  const float x = part.width / 2 - rowWidth / 2;
  for (int i = 0; i < count; ++i) {
    engine::Node* c = cells[i];
    const int column = i % 9;
    if (i < 9) {
      c->setAnchorPoint(engine::Vec2(0, 0));
      c->setPosition(engine::Vec2(x + column * w + column * gap, static_cast<float>(y)));
    } else {
      // Anchored at the top edge, so these cells hang a third of a gap below the bottom of the
      // first row. They reuse its x, so a tenth cell stands under the first.
      c->setAnchorPoint(engine::Vec2(0, 1));
      c->setPosition(engine::Vec2(x + column * w + column * gap, static_cast<float>(y - gap / 3)));
    }
    m_pPart->addChild(c);
  }
}

bool WinSettlementLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void WinSettlementLayer::onTouchEnded(engine::Touch*, engine::Event*) {
  if (!m_bMayLeave) return;
  // Two returns would build two home bases, both answering every reply.
  if (m_bLeaving) return;
  engine::log("WinSettlementLayer::onTouchEnded m_nPreLv = %d", m_nPreLv);
  // Comes before the rank test, so when both values are set in a BATTLE_PVE battle the medal
  // screen is skipped.
  if (m_nPreLv >= 1 && IPublicData::m_nBattleType == BATTLE_PVE) {
    m_bLeaving = true;
    returnBase();
    return;
  }
  if (m_nPreRank >= 1) {
    // The medal screen stands between the settlement and the transition;
    // touches meanwhile start nothing more.
    m_bLeaving = true;
    auto self = engine::hold(this);
    // The callback holds a reference, so the layer outlives its removal while the medal screen is
    // open; without a parent it then starts no transition. If the medal screen cannot be made, the
    // return begins at once.
    if (CMedalLayer::createWithPreLv(m_nPreRank, [this, self] {
          if (getParent() != nullptr) returnBase();
        }) == nullptr) {
      returnBase();
    }
    return;
  }
  m_bLeaving = true;
  returnBase();
}

void WinSettlementLayer::returnBase() {
  // The settlement stays alive until the transition has faded in; taken
  // away meanwhile, it leaves the player model and the screens alone.
  auto self = engine::hold(this);
  CTransitionLayer::createWithCallback([this, self] {
    if (getParent() != nullptr) startReturn();
  });
}

void WinSettlementLayer::startReturn() {
  // Queued as an action, so the layer is still in place while the rest of this method runs.
  runAction(engine::RemoveSelf::create());
  if (m_pBattle != nullptr) {
    m_pBattle->removeFromParent();
    m_pBattle->release();
    // Tells the destructor that the reference has already been given back.
    m_pBattle = nullptr;
  }
  // The battle type, the task UI type and the legion id are read after this call, so the choice
  // below depends on what resetData leaves in them.
  IPublicData::resetData();
  // The old home base goes before CBaseLayer::create at the end, so that two never answer the same
  // replies.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  using baserequests::Send;
  using baserequests::WithIdentity;
  // From 2 upwards the player is led back towards the screen the battle type belongs to.
  // BATTLE_PVE and BATTLE_ARENA open theirs directly, the other listed types send a request. In
  // every case the home base is created afterwards.
  if (IPublicData::m_nTaskUI_Type > 1) {
    switch (IPublicData::m_nBattleType) {
      case BATTLE_PVE:
        PVELevelSelectLayer::create();
        break;
      case BATTLE_ARENA:
        JJCMainViewLayer::create();
        break;
      case BATTLE_LEGION: {
        auto request = WithIdentity<msg::get_rb_info_send>();
        // The only request here that carries more than the player's identity.
        request.set_legion_id(IPublicData::m_nLegion);
        Send(140, request);
        break;
      }
      case BATTLE_BOSS:
        if (m_bBossEx) {
          Send(166, WithIdentity<msg::get_bb_info_ex_send>());
        } else {
          Send(160, WithIdentity<msg::get_bb_info_send>());
        }
        break;
      case BATTLE_ELITE:
        Send(280, WithIdentity<msg::get_elite_base_list_send>());
        break;
      case BATTLE_ALLPVP:
        Send(291, WithIdentity<msg::get_allpvp_list_send>());
        break;
      default:
        break;
    }
  }
  CBaseLayer::create();
}

void WinSettlementLayer::updateQuitCd(float) {
  ComService* service = ComService::ShareComService();
  // Without the flag the logout would be sent again every second, because the idle time stays
  // above the limit once it has passed it.
  if (service == nullptr || m_bLogoutSent) return;
  // Once per settlement: the session's own handling ends it after that.
  if (service->GetIntervalFromLastTime() >= kIdleLogoutSeconds) {
    m_bLogoutSent = true;
    baserequests::Send(ComService::kLogoutCmd, baserequests::WithIdentity<msg::logout_send>());
  }
}
