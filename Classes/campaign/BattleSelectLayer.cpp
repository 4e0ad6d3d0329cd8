/*
 * Lays out the battle-mode menu and starts the mode the player touches. init places one touch area
 * per mode from UIConfig and stores each position in m_endPos; the aniShow timer then flies one
 * icon per tick to those points, and callbackAniEnd dresses each landed icon. selectItemEvent
 * compares the touched tag with the static m_nOpenTag and then opens the mode, for campaign, raid
 * and arena through a transition that calls back into a start method. Those callbacks hold the
 * menu and test getParent(), since it may have left the scene meanwhile. The destructor undoes the
 * sheet and music set up by init.
 */
#include "campaign/BattleSelectLayer.h"

#include <cstdint>
#include <memory>

#include "arena/JJCMainViewLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "boss/WorldBossLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {
const char* const kName = "BattleSelectLayer";
// These tags must stay equal to kFirstEntryTag plus the index used in the offset, scale and icon
// tables. Their order is also the unlock order, because an entry counts as open when its tag is
// not above m_nOpenTag.
constexpr int kPveTag = 7;
constexpr int kPvpTag = 8;
constexpr int kArenaTag = 9;
constexpr int kLegionTag = 10;
constexpr int kBossTag = 11;
constexpr int kLegionBuilding = 10013;
constexpr int kMusic = 21;
constexpr int kFlySound = 126;
constexpr int kCloseSound = 110;
constexpr int kUnlockAnimation = 77;
constexpr int kGuideAnimation = 52;
const char* const kFlyKey = "BattleSelectLayer::aniShow";

// Empty without a UIConfig; init and the destructor both test for that before they touch the frame
// cache.
std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kName, RESOLUTION) : std::string();
}
}  // namespace

int BattleSelectLayer::m_nOpenTag = 7;
bool BattleSelectLayer::m_bShowUnLock = false;

// Offsets are added to the landing point in the background's own coordinates. Index 2, for
// example, starts 1280 units straight above its place at 3.1 times its size. An index outside 0 to
// 4 gives no offset here, scale 1 and an empty icon name.
engine::Vec2 BattleSelectLayer::startOffset(int index) {
  static const engine::Vec2 kOffsets[kEntries] = {
      {-113, 716}, {-751, 1846}, {0, 1280}, {723, 1484}, {175, 492}};
  return index >= 0 && index < kEntries ? kOffsets[index] : engine::Vec2::ZERO;
}

float BattleSelectLayer::startScale(int index) {
  static const float kScales[kEntries] = {1.4f, 3.1f, 3.1f, 3.1f, 1.4f};
  return index >= 0 && index < kEntries ? kScales[index] : 1.0f;
}

const char* BattleSelectLayer::iconName(int index) {
  static const char* const kIcons[kEntries] = {"zdlx_pve_tb.png", "zdlx_pvp_tb.png",
                                               "zdlx_jjc_tb.png", "zdlx_jtz_tb.png",
                                               "zdlx_boss_tb.png"};
  return index >= 0 && index < kEntries ? kIcons[index] : "";
}

BattleSelectLayer* BattleSelectLayer::getBattleSelectLayer() {
  return ScreenOpener::findInRunningScene<BattleSelectLayer>(kName);
}

BattleSelectLayer* BattleSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<BattleSelectLayer>(),
                                         LAYER_TAG_BATTLE_SELECT, LAYER_TAG_BATTLE_SELECT, kName);
}

BattleSelectLayer::~BattleSelectLayer() {
  // The flag is still false when Layer::init failed, and then there is neither sheet nor music to
  // undo.
  if (!m_bReported) return;
  LuaFunc::callLayerClose(LAYER_TAG_BATTLE_SELECT);
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  engine::AudioEngine::getInstance()->stopBackgroundMusic(true);
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) {
    // The delayed restart is scheduled on the base, not on this layer: a timer of its own would
    // die with it.
    base->scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updatePlayMusic), 2.0f);
  }
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool BattleSelectLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  const std::string plist = sheet();
  // The sheet has to be in the cache before the entries are sized and the close button is built,
  // as both look their frames up by name.
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  m_bReported = true;
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();

  engine::Sprite* background =
      engine::Sprite::create(ShareFunction::formatInt("zdle_pve_bg@%d.png", RESOLUTION));
  // Without the picture an empty sprite takes its place, so that the entries and icons still have
  // a parent, sized to the screen below.
  if (background == nullptr) background = engine::Sprite::create();
  const engine::Size picture = background->getContentSize();
  if (picture.width > 0 && picture.height > 0) {
    // Width and height are stretched separately: a 2048x1536 picture on a 1920x1080 view gets
    // 0.9375 and about 0.703. Entries and icons are children of the background, so their positions
    // are in picture units and stretch with it.
    background->setScaleX(visible.width / picture.width);
    background->setScaleY(visible.height / picture.height);
  } else {
    background->setContentSize(visible);
  }
  background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  background->setPosition(visible.width / 2, visible.height / 2);
  addChild(background);
  m_pBackground = background;

  // Invisible touch areas; the icons arrive by the fly-in. A missing item
  // keeps the anchor and offset of the entry before it.
  engine::Vec2 anchor, offset;
  UIConfig* ui = UIConfig::getUIConfig();
  for (int i = 0; i < kEntries; ++i) {
    if (ui != nullptr) {
      ui->getUIInfo(kName, RESOLUTION, ShareFunction::formatInt("btn_%d", i), anchor, offset);
    }
    engine::ui::Button* entry = engine::ui::Button::create();
    // The button has no texture, so its size must not follow its content; it is set from the
    // icon's frame to make the touch area as large as the picture.
    entry->ignoreContentAdaptWithSize(false);
    if (engine::SpriteFrame* icon =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(iconName(i))) {
      entry->setContentSize(icon->getOriginalSize());
    }
    // The icon later lands on this same offset with anchor (0, 0), so picture and touch area
    // coincide only where the configured anchor is (0, 0) too.
    entry->setAnchorPoint(anchor);
    entry->setPosition(offset);
    entry->setTag(kFirstEntryTag + i);
    entry->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectItemEvent(sender, type);
        });
    // Above the icons, which are added at 0: whatever hangs on an entry, such as the red dot or
    // the guide hand, is drawn over the icon.
    m_pBackground->addChild(entry, 10);
    m_endPos[i] = offset;
  }

  CNodeButton* close = CNodeButton::create(
      engine::Sprite::createWithSpriteFrameName("zdlx_gb_btn.png"), nullptr, nullptr);
  if (close != nullptr) {
    const float margin = 40 * uiScale();
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(visible.width - margin, visible.height - margin);
    close->setScale(screenScale(visible));
    close->setTag(kCloseTag);
    close->setName("close_btn");
    close->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectItemEvent(sender, type);
        });
    // A child of the layer, not of the background, so the uneven stretch of the picture does not
    // distort it.
    addChild(close, 10);
  }

  setTag(LAYER_TAG_BATTLE_SELECT);
  setSwallowsTouches(true);
  setTouchEnabled(true);

  schedule([this](float dt) { aniShow(dt); }, 0.1f, kFlyKey);
  // A draw of 0.5 gives 2, so the icons fly in the order 2, 3, 4, 0, 1. Should the draw be exactly
  // 1, the index is 5, which the remainder in aniShow turns into 0.
  m_nStartIndex = m_nShowCount = static_cast<int>(engine::rand_0_1() * kEntries);

  // Plain assignments: a tag a script raised higher is set back.
  if (CUnitMgr* units = CUnitMgr::getUnitMgr()) {
    const auto legion = units->getEntityByNameID(kLegionBuilding);
    if (!legion.empty() && legion.front()->getLv() >= 1) m_nOpenTag = kLegionTag;
  }
  // Runs after the legion test because it has the higher tag. Access goes by the highest tag
  // alone, so a player of level 26 gets the legion entry as well, even without the legion
  // building.
  if (IPublicData::m_nLv > 25) m_nOpenTag = kBossTag;

  // The dot is created only when the arena icon lands, so this call just stores the flag for
  // callbackAniEnd.
  updateRedTips();
  ShareFunction::MusicPlay(kMusic);
  return true;
}

bool BattleSelectLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void BattleSelectLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

// Each tick starts one icon and counts it. With a start index of 3 the count runs from 3 to 8, the
// remainder picks 3, 4, 0, 1, 2, and the timer stops itself at 8 - 3 = 5.
void BattleSelectLayer::aniShow(float) {
  ShareFunction::SoundPlay(kFlySound, false);
  const int idx = m_nShowCount % kEntries;
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconName(idx));
  if (icon == nullptr) icon = engine::Sprite::create();
  icon->setAnchorPoint(engine::Vec2::ZERO);
  icon->setPosition(m_endPos[idx] + startOffset(idx));
  icon->setScale(startScale(idx));
  setUserInt(icon, idx);
  icon->setName(ShareFunction::formatInt("icon_%d", idx));
  // The landing callback carries its own hold on the menu. The parent test in it skips the landing
  // work once the menu has been taken out of the scene.
  auto self = engine::hold(this);
  // Move and scale share the first 0.05 s and the pause adds another 0.05 s, so an icon is dressed
  // about one tick after its start.
  icon->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::MoveTo::create(0.05f, m_endPos[idx]),
                            engine::ScaleTo::create(0.05f, 1.0f)),
      engine::DelayTime::create(0.05f), engine::CallFuncN::create([this, self](engine::Node* n) {
        if (getParent() != nullptr) callbackAniEnd(n);
      })));
  m_pBackground->addChild(icon, 0);
  ++m_nShowCount;
  // Counted at the start of a flight: the open event goes out while the fifth icon is still
  // flying, before its lock or red dot can exist.
  if (m_nShowCount - m_nStartIndex >= kEntries) {
    unschedule(kFlyKey);
    LuaFunc::callLayerOpen(LAYER_TAG_BATTLE_SELECT);
  }
}

void BattleSelectLayer::callbackAniEnd(engine::Node* icon) {
  if (icon == nullptr) return;
  const int idx = userInt(icon);
  if (idx < 0 || idx >= kEntries) return;
  const engine::Size size = icon->getContentSize();
  const engine::Vec2 mark(size.width / 2, size.height / 2 + 120 * uiScale());
  const int tag = idx + kFirstEntryTag;
  // With m_nOpenTag at 7 only index 0 lands without a lock; tags 8 to 11 get one.
  if (m_nOpenTag < tag) {
    if (engine::Sprite* lock = engine::Sprite::createWithSpriteFrameName("zdlx_wkf_tb.png")) {
      lock->setPosition(mark);
      lock->setName("lock");
      icon->addChild(lock, 10);
    }
  } else if (tag == m_nOpenTag && m_bShowUnLock) {
    if (CAnimation* unlock = CAnimation::createAnimation(kUnlockAnimation, mark)) {
      unlock->setName("unlock_anim");
      icon->addChild(unlock, 10);
    }
    // Cleared even when the animation could not be created, so a later menu does not play it for
    // the same unlock.
    m_bShowUnLock = false;
  }
  if (tag == kArenaTag) {
    // The icons carry a name and a user int but no tag, so this lookup finds the touch area, and
    // the dot becomes its child.
    engine::Node* arena = m_pBackground->getChildByTag(kArenaTag);
    engine::Sprite* dot = engine::Sprite::createWithSpriteFrameName("zjm_hyq_tb.png");
    if (arena != nullptr && dot != nullptr && m_pArenaRedTip == nullptr) {
      dot->setAnchorPoint(engine::Vec2::ZERO);
      dot->setPosition(arena->getContentSize().width / 2 + 60 * uiScale(), 27 * uiScale());
      dot->setVisible(false);
      dot->setName("arena_tips");
      arena->addChild(dot);
      m_pArenaRedTip = dot;
      // Takes over the value updateRedTips stored before the dot existed; from here on that method
      // sets the dot directly.
      if (m_bShowArenaRedTip) {
        dot->setVisible(true);
        m_bShowArenaRedTip = false;
      }
    }
  }
}

void BattleSelectLayer::updateRedTips() {
  if (m_pArenaRedTip != nullptr) {
    m_pArenaRedTip->setVisible(IPublicData::m_haveNewArenaReport);
  } else {
    m_bShowArenaRedTip = IPublicData::m_haveNewArenaReport;
  }
}

void BattleSelectLayer::selectItemEvent(engine::Ref* sender,
                                        engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const int tag = node->getTag();
  // Must come before the lock test: the close tag 12 is above the highest entry tag 11 and would
  // be answered as a locked entry.
  if (tag == kCloseTag) {
    // The touch handler runs inside this menu: it goes at the end of the frame.
    retain();
    removeFromParent();
    autorelease();
    return;
  }
  if (tag > m_nOpenTag) {
    CPromptMsg::createMsg(172);
    return;
  }
  // Copied into the callbacks below, which can run after this touch handler has returned.
  auto self = engine::hold(this);
  switch (tag) {
    case kArenaTag:
      CTransitionLayer::createWithCallback([this, self] { startArena(); });
      return;
    case kPvpTag: {
      // The raid passes three gates in turn: the base's soldier warning, the gold price, and the
      // shield. The price is only compared here, not deducted; with a price of 100, 99 gold stops
      // at prompt 3 and 100 goes on.
      CBaseLayer* base = CBaseLayer::getBaseLayer();
      if (base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, 0, 0, nullptr)) return;
      if (IPublicData::m_nGold < IPublicData::getPvpGold()) {
        CPromptMsg::createMsg(3);
        return;
      }
      // No shield time left, or no base to ask, leads straight to the transition. Otherwise the
      // player must confirm first, and the raid continues through tipStartPvp.
      if (base == nullptr || base->getSheildCD() < 1) {
        CTransitionLayer::createWithCallback([this, self] { startPVP(); });
        return;
      }
      if (CTipsLayer* tips = CTipsLayer::create()) {
        tips->setTitle(CMsgTxt::getMsgTxt(59));
        tips->setDesc(CMsgTxt::getMsgTxt(58));
        tips->setCallFunc([this, self] {
          if (getParent() != nullptr) tipStartPvp();
        });
      }
      return;
    }
    case kPveTag:
      CTransitionLayer::createWithCallback([this, self] { startPVE(); });
      return;
    case kLegionTag:
      if (IPublicData::m_nLegion != 0) {
        LBFirstLayer::createWithType(LegionBattleBaseLayer::TYPE_FIRST);
      } else {
        CPromptMsg::createMsg(330);
      }
      return;
    case kBossTag:
      WorldBossLayer::create();
      return;
    default:
      return;
  }
}

void BattleSelectLayer::startPVE() {
  // The menu may have been closed during the transition; the stage map must not open then.
  if (getParent() == nullptr) return;
  PVELevelSelectLayer::create();
}

void BattleSelectLayer::startPVP() {
  if (getParent() == nullptr) return;
  // Written before the request is sent, so the battle type is already in place when the reply
  // arrives.
  IPublicData::m_nBattleType = BATTLE_PVP;
  auto request = baserequests::WithIdentity<msg::pick_enemy_random_send>();
  request.set_type(BATTLE_PVP);
  baserequests::Send(40, request);
}

void BattleSelectLayer::tipStartPvp() {
  auto self = engine::hold(this);
  CTransitionLayer::createWithCallback([this, self] { startPVP(); });
}

void BattleSelectLayer::startArena() {
  if (getParent() == nullptr) return;
  JJCMainViewLayer::create();
}

void BattleSelectLayer::addSkillTag(int type) {
  // Kept even when the kind is out of range or its entry is locked and no animation appears.
  m_nSkillTag = type;
  if (type < EN_BATTLE_PVE || type > EN_BATTLE_BOSS || m_pBackground == nullptr) return;
  // Kind 3, the arena, becomes tag 3 + 7 - 1 = 9.
  const int tag = type + kFirstEntryTag - 1;
  engine::Node* entry = m_pBackground->getChildByTag(tag);
  if (entry == nullptr || m_nOpenTag < tag) return;
  const engine::Size size = entry->getContentSize();
  if (CAnimation* hand = CAnimation::createAnimation(
          kGuideAnimation, engine::Vec2(size.width / 2, size.height / 2))) {
    hand->setName("guide_anim");
    entry->addChild(hand, 3000);
  }
}

engine::Node* BattleSelectLayer::getUINode(int a, int b) {
  return m_pBackground != nullptr ? ShareFunction::getChildByTags(m_pBackground, a, b) : nullptr;
}
