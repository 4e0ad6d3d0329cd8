/*
 * Runs a boss fight from the server's start reply to the end report: the player drops troops,
 * bosses, support and skills on the map, and the damage done to one boss is the score. Creation
 * builds the HUD and touch input; a timer then loads the map, fills the two bars from the reply
 * and makes the boss, after which update watches for the end. The reply is also the live stock:
 * placing a unit lowers or removes its entry, and m_nUnitsLeft follows along. The fight closes
 * when nothing is left to place and no player unit stands, when a boss with limited HP runs out,
 * or on request. BattleEnd then freezes the report, and delayEnd sends it and opens the settlement
 * a second later.
 */
#include "battlescreens/BossBattleLayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/Boss.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/SkillBuffItem.h"
#include "boss/BossDamageReward.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillConfig.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/Create.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// Timer keys: the destructor unschedules by these same strings, so a timer started under another
// key would outlive its cancel there.
const char* const kInitBuildings = "BossBattleLayer::updateInitBuildings";
const char* const kPlayMusic = "BossBattleLayer::updatePlayMusic";
const char* const kDelayEnd = "BossBattleLayer::delayEnd";
constexpr int kBattleMusic = 22;
constexpr int kChestAnimation = 87;
// The dialog that offers to clear a cooldown sits at 1043, below the end dialog at 1045, so the
// question whether to end the fight covers it.
constexpr int kDialogZ = 1043;
constexpr int kEndDialogZ = 1045;

// Sizes are given in design units and scaled here, so callers pass the plain number.
engine::ui::Text* text(const std::string& content, float size) {
  return engine::ui::Text::create(content, kFont, uiScaled(size));
}

}  // namespace

// ---- creation ------------------------------------------------------------------------

BossBattleLayer::BossBattleLayer() = default;

// The layer adds itself to the running scene during initWithData, so the caller must not add it a
// second time.
BossBattleLayer* BossBattleLayer::createWithData(const msg::start_bb_attack_reply& reply, int hp) {
  return engine::createWith<BossBattleLayer>(
      [&](BossBattleLayer* layer) { return layer->initWithData(reply, hp); });
}

BossBattleLayer::~BossBattleLayer() {
  m_listeners.detach();
  unschedule(kInitBuildings);
  unschedule(kPlayMusic);
  unschedule(kDelayEnd);
  m_touch.stop();
  // The entity callback is a single static slot. It is emptied only while it still points here, so
  // a screen that registered itself in the meantime keeps its reports.
  if (CEntity::m_pCallBack == this) CEntity::m_pCallBack = nullptr;
  SkillDispatchItem::clearSkillItem();
  SkillBuffItem::clearSkillItem();
  if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
  // GeneralSkillShowImpl forgets this screen as the show target in its own
  // destructor.
}

// Builds what can stand without a map and leaves the rest to updateInitBuildings. A false return
// before the HUD leaves no listener, timer or entity callback of this screen behind.
bool BossBattleLayer::initWithData(const msg::start_bb_attack_reply& reply, int hp) {
  engine::log("before BossBattleLayer::init");
  if (!engine::Layer::init()) return false;
  m_startReply = reply;
  // Written before prepareBattle, so whatever reads the battle type from there on finds the boss
  // battle and not the type of an earlier screen.
  IPublicData::m_nBattleType = BATTLE_BOSS;

  if (!CBattleBaseLayer::prepareBattle(this, m_sheets, "BossBattleLayer", "bossbattle")) return false;

  initHud();

  m_listeners.attach(this, true);
  // The touch handlers further down only pass their events to m_touch; this callback is the way
  // back, and placeItem then reads the spot from m_touch.point.
  m_touch.bind(this, m_listeners.single, [this] { placeItem(); });

  engine::log("after BossBattleLayer::init");
  CEntity::m_pCallBack = this;
  setTag(LAYER_TAG_BOSS_BATTLE);
  setLocalZOrder(LAYER_TAG_BOSS_BATTLE);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_BOSS_BATTLE, LAYER_TAG_BOSS_BATTLE);
  }
  // The frame update is not scheduled here but at the end of updateInitBuildings. Started now, it
  // would find no units left and none on the field, and end the fight before it began.
  scheduleOnce([this](float dt) { updateInitBuildings(dt); }, 0.1f, kInitBuildings);
  scheduleOnce([this](float dt) { updatePlayMusic(dt); }, 2.0f, kPlayMusic);
  // Held masked, like the troop counts in the reply. The timers above fire later than this line,
  // so the value is in place when the boss is made.
  m_nBossHpMasked = m_encrpt.encryptValue(hp);
  return true;
}

// ---- HUD -------------------------------------------------------------------------------

bool BossBattleLayer::placement(const char* screen, const char* key, engine::Vec2& anchor,
                                engine::Vec2& offset) const {
  // Returns false when there is no config or no entry for the key. With no config the two outputs
  // stay as the caller set them, so callers fill in defaults first.
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr && ui->getUIInfo(screen, RESOLUTION, key, anchor, offset);
}

// Hooks the button up to selectEvent, which tells buttons apart by name: the caller has to set the
// name, or a tap does nothing. Returns null when the button can't be made.
CNodeButton* BossBattleLayer::createBtn(const std::string& picture, int textId,
                                        const engine::Vec2& anchor, const engine::Vec2& point) {
  CNodeButton* button = CBattleBaseLayer::makeBtn(picture, textId, anchor, point, 0, "");
  if (button == nullptr) return nullptr;
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  return button;
}

// Lays the HUD out in design units inside one node that is scaled as a whole. Labels that change
// during the fight are kept as members and stay empty until DrawResource fills them.
void BossBattleLayer::initHud() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = screenScale();
  const float designHeight =
      DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : visible.height / s;
  auto* hud = engine::ui::Layout::create();
  hud->setName("boss_hud");
  // The width is divided by the scale that setScale puts back: 1920 visible at scale 1.5 gives a
  // layout 1280 wide, which covers 1920 again on screen. The height is the design height if one is
  // set, so the node is centred rather than pinned to an edge.
  hud->setContentSize(engine::Size(visible.width / s, designHeight));
  hud->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  hud->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  hud->setScale(s);
  addChild(hud, 10);
  m_pResLayer = hud;
  const engine::Size hudSize = hud->getContentSize();

  CBattleBaseLayer::addScreenMask(this, nullptr);

  engine::Vec2 anchor, offset;
  // Starts from the node's own anchor and a zero offset, the fallback for a missing config. It
  // writes the shared anchor and offset variables, so they hold the last placed node's values
  // afterwards.
  auto place = [&](engine::Node* node, const char* screen, const char* key) {
    anchor = node->getAnchorPoint();
    offset = engine::Vec2::ZERO;
    placement(screen, key, anchor, offset);
    node->setAnchorPoint(anchor);
    node->setPosition(offset);
  };

  engine::Sprite* damageBox = frameSprite("bossz_dqsh_bgk.png");
  damageBox->setName("dqsh");
  // Kept because initGenerals hangs the generals' icons below this box's lower edge.
  m_pDamageBox = damageBox;
  place(damageBox, "bossbattle", "bossz_dqsh_bgk");
  hud->addChild(damageBox);
  engine::ui::Text* name = text(IPublicData::m_sNickName, 30);
  name->setName("player_name");
  place(name, "bossbattle", "player_name");
  damageBox->addChild(name);
  engine::ui::Text* damageText = text(CMsgTxt::getMsgTxt(93), 30);
  place(damageText, "bossbattle", "cur_damage_text");
  damageBox->addChild(damageText);
  m_pDamageLabel = text("", 30);
  m_pDamageLabel->setName("cur_damage");
  place(m_pDamageLabel, "bossbattle", "cur_damage");
  damageBox->addChild(m_pDamageLabel);

  // The bar the buff icons of running skills line up on.
  engine::Sprite* barFrame = frameSprite("bossz_jdt_bg.png");
  place(barFrame, "bossbattle", "bossz_jdt_bg");
  hud->addChild(barFrame, 0, "bossz_jdt_bg");
  m_pAngerBar = engine::ui::LoadingBar::create();
  m_pAngerBar->loadTexture("bossz_jdt.png", engine::ui::Widget::TextureResType::PLIST);
  m_pAngerBar->setAnchorPoint(engine::Vec2(0, 0));
  m_pAngerBar->setPosition(engine::Vec2(0, 0));
  m_pAngerBar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
  m_pAngerBar->setPercent(0);
  m_pAngerBar->setName("anger_bar");
  barFrame->addChild(m_pAngerBar);
  engine::ui::Text* angerText = text(CMsgTxt::getMsgTxt(96), 45);
  angerText->setAnchorPoint(engine::Vec2(0.5f, 1));
  // Measured from the bar frame's position, so the frame must have been placed before this line.
  angerText->setPosition(barFrame->getPosition() + engine::Vec2(0, 70));
  hud->addChild(angerText);

  engine::Sprite* chestPicture = frameSprite("bossz_bx_btn.png");
  // The picture becomes the button's normal node, whose frame DrawResource swaps to the open chest
  // and onChest back to the closed one.
  m_pChest = CNodeButton::create(chestPicture, nullptr, nullptr);
  if (m_pChest != nullptr) {
    m_pChest->setName("btn_reward");
    place(m_pChest, "bossbattle", "bossz_bx_btn");
    m_pChest->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    hud->addChild(m_pChest);
  }
  engine::Sprite* nextBox = frameSprite("yyhd_jl_bgk.png");
  nextBox->setName("yyhd_jl_bgk");
  place(nextBox, "bossbattle", "yyhd_jl_bgk");
  hud->addChild(nextBox);
  engine::ui::Text* nextText = text(CMsgTxt::getMsgTxt(94), 30);
  place(nextText, "bossbattle", "next_damage_text");
  nextBox->addChild(nextText);
  m_pThresholdLabel = text("", 30);
  m_pThresholdLabel->setName("next_damage");
  place(m_pThresholdLabel, "bossbattle", "next_damage");
  nextBox->addChild(m_pThresholdLabel);

  // Makes one of the two bottom bars. The config entry is used in an unusual way: its anchor is
  // the panel's anchor, but its offset is the corner of the one-by-one stretch area of the
  // nine-part picture, not a position. The position comes from x alone.
  auto makePanel = [&](float width, int tag, const char* key, float x) -> engine::Node* {
    engine::Vec2 capAnchor, capAt;
    placement("battle", key, capAnchor, capAt);
    const engine::Size size(uiScaled(width), uiScaled(194));
    engine::Node* panel = nullptr;
    if (engine::Scale9Sprite* nine = ShareFunction::getSprite9Pic("zd_dw_fzk", size, 1)) {
      nine->setCapInsets(engine::Rect(capAt.x, capAt.y, 1, 1));
      nine->setContentSize(size);
      panel = nine;
    } else {
      // Without the picture a bare node of the same size stands in, so the bar's children still
      // have a parent and the size they are laid out by.
      panel = engine::Node::create();
      panel->setContentSize(size);
    }
    panel->setTag(tag);
    panel->setAnchorPoint(capAnchor);
    panel->setPosition(engine::Vec2(x, 0));
    hud->addChild(panel, 10);
    return panel;
  };
  m_pTroopPanel = makePanel(920, kTroopPanelTag, "zd_dw_fzk_left", 0);
  engine::Sprite* leftSocket = frameSprite("zd_ank_bgk.png");
  leftSocket->setFlippedX(true);
  place(leftSocket, "battle", "zd_ank_bgk_left");
  m_pTroopPanel->addChild(leftSocket, 10);
  // Cleared because place has just left the socket's offset in it. The anchor looked up here is
  // not used: the end button gets a centred one.
  offset = engine::Vec2::ZERO;
  placement("battle", "btn_end", anchor, offset);
  if (CNodeButton* end = createBtn("tyan_hs_hb_btn.png", 63, engine::Vec2(0.5f, 0.5f), offset)) {
    end->setName("btn_end");
    leftSocket->addChild(end, 1000);
  }

  m_pBossPanel = makePanel(780, kBossPanelTag, "zd_dw_fzk_right", hudSize.width);
  engine::Sprite* rightSocket = frameSprite("zd_ank_bgk.png");
  place(rightSocket, "battle", "zd_ank_bgk_right");
  m_pBossPanel->addChild(rightSocket, 10);
  auto* bossView = engine::ui::ScrollView::create();
  bossView->setName("boss_view");
  bossView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  bossView->setBounceEnabled(false);
  // The view is 40 narrower than the panel and starts 10 in from the left, which leaves 30 free on
  // the right.
  const engine::Size bossSize = m_pBossPanel->getContentSize();
  bossView->setContentSize(engine::Size(bossSize.width - 40, bossSize.height));
  bossView->setAnchorPoint(engine::Vec2(0, 0));
  bossView->setPosition(engine::Vec2(10, 0));
  m_pBossPanel->addChild(bossView, 100);
  m_pBossView = bossView;

  // This button hangs on the screen itself and not on the scaled HUD node, so it is positioned in
  // visible coordinates and needs the scale set on its own.
  if (CNodeButton* speed = createBtn("tyan_js_1x_btn.png", 0, engine::Vec2(1, 0.5f),
                                     engine::Vec2(visible.width, visible.height / 2))) {
    speed->setName("btn_acc");
    speed->setScale(s);
    // The stored 1 goes with the 1x picture the button starts with.
    setUserInt(speed, 1);
    addChild(speed, 1000);
  }
}

// ---- map and data -------------------------------------------------------------------------

void BossBattleLayer::updatePlayMusic(float) { ShareFunction::MusicPlay(kBattleMusic); }

// Sets up the field in a fixed order: old units and old map out, new map in, then initData, which
// looks the map up through CTileMap::getTileMap, and last the frame update. The unit counter is
// zeroed first because both bars add to it while they are filled.
void BossBattleLayer::updateInitBuildings(float) {
  m_nUnitsLeft = 0;
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->removeAllUnit();
  if (CTileMap* old = CTileMap::getTileMap()) old->removeFromParent();
  CTileMap* map = CTileMap::createWithMap(1002, "bossz@%d.tmx", 1.0f, false);
  if (map != nullptr) {
    addChild(map);
    const engine::Size size = map->getMapSize();
    const int columns = static_cast<int>(size.width);
    // Rows count from the top. On a map of 40 rows with 12 usable ones, rows 0 to 27 would be
    // closed and 28 to 39 stay open. A map with no more rows than kUsableRows gives zero or less,
    // and the loop closes nothing.
    const int lastUnusable = static_cast<int>(size.height) - kUsableRows;
    // Troops may only be dropped on the bottom rows: the boss holds the top.
    for (int y = 0; y < lastUnusable; ++y) {
      for (int x = 0; x < columns; ++x) {
        map->setUnabled(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
      }
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Size background = map->getMapBGSize();
    if (background.width > 0) map->scaleMap(visible.width / background.width);
    engine::Vec2 anchor, offset;
    if (placement("bossbattle", "mappos", anchor, offset)) {
      // The shift is the wanted place less the present one. It is worked out after scaleMap, so a
      // position changed by the scaling is already counted in.
      map->moveTileMap(offset - map->getPosition());
    }
  } else {
    engine::log("BossBattleLayer: no boss map");
  }
  initData();
  // The transition cover is lifted only now, when map, bars and boss are in place. The cast gives
  // null when no transition is running.
  if (auto* trans =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    trans->stopTrans();
  }
  // Comes after initData, which fills the unit counter that update tests, and before the BattleEnd
  // below, which unschedules it: the other way round, update would go on running after the end.
  scheduleUpdate();
  // Nothing can be scored without the boss: the fight ends at once with no
  // damage, and the end is still reported.
  if (m_pWorldBoss == nullptr) BattleEnd(false, false);
}

// Fills the bars, then the chest steps, the boss and the generals. DrawResource comes last because
// it shows the thresholds, the damage and the boss's anger.
void BossBattleLayer::initData() {
  initTroopPanel();
  initBossPanel();

  // The chest goes through the thresholds in the order of the table rows; nothing sorts them here.
  m_vecThresholds.clear();
  if (BossDamageReward* rewards = BossDamageReward::getBossDamageReward()) {
    for (engine::Dictionary* row : rewards->getDataByType(BossDamageReward::REWARD_DAMAGE)) {
      engine::String* stage = row != nullptr ? row->valueForKey("Fstage") : nullptr;
      // A row without a stage still takes its slot, as 0, and such a step is reached with no
      // damage at all.
      m_vecThresholds.push_back(stage != nullptr ? stage->intValue() : 0);
    }
  }
  m_nChestStep = 0;

  m_pWorldBoss = nullptr;
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map != nullptr && mgr != nullptr) {
    // The boss stands in the top row just left of the middle: a map 40 tiles wide gives 40 / 2 - 1
    // = 19, and so does one of 41, since the division drops the half.
    const int x = static_cast<int>(map->getMapSize().width) / 2 - 1;
    const engine::Vec2 point = map->convertTileToMapCoord(engine::Vec2(static_cast<float>(x), 0));
    m_pWorldBoss = mgr->createBoss(0, m_startReply.boss_id(), 1, point, m_startReply.skill_list());
  }
  if (m_pWorldBoss == nullptr) {
    engine::log("BossBattleLayer: boss %d not made, the fight ends with no damage",
                m_startReply.boss_id());
  } else {
    const int hp = getBossHp();
    // A start HP below 1 is not written, and the boss keeps the HP createBoss gave it.
    if (hp >= 1) m_pWorldBoss->setHP(hp);
  }

  initGenerals();
  // The closed rows show only when a tap lands on them.
  if (map != nullptr) map->hideUnable();
  DrawResource();
}

// Fills the left bar with the troops and the support. Must run once per reply, because it masks
// the counts in place: a second run would take the masked numbers for real ones.
void BossBattleLayer::initTroopPanel() {
  if (m_pTroopPanel == nullptr) return;
  if (m_pTroopView != nullptr) m_pTroopView->removeFromParent();
  const engine::Size panel = m_pTroopPanel->getContentSize();
  auto* view = engine::ui::ScrollView::create();
  view->setName("troop_view");
  view->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  view->setContentSize(engine::Size(panel.width - 60, panel.height));
  view->setAnchorPoint(engine::Vec2(0, 0));
  view->setPosition(engine::Vec2(0, 0));
  view->setBounceEnabled(false);
  view->setTouchEnabled(true);
  m_pTroopPanel->addChild(view, 100);
  m_pTroopView = view;
  float x = 30;
  const float y = panel.height / 2;
  const float spacing = uiScaled(15);
  bool first = true;
  for (msg::troop_info& t : *m_startReply.mutable_troops()) {
    m_nUnitsLeft = saturate::add(m_nUnitsLeft, std::max(0, t.num()));
    // The plain count is read before the entry is overwritten, as the button has to show it. From
    // here on the entry is read through decrypt.
    const int count = t.num();
    t.set_num(m_encrpt.encryptValue(count));
    CNodeButton* button = createTroopBtn(ShareFunction::formatInt("dwzs_tb_%d.png", t.id()).c_str(),
                                         t.id(), t.lv(), count);
    if (button == nullptr) continue;
    button->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
    // The first button that could be made is preselected, so a tap on the map has a troop to place
    // before the player has touched the bar.
    if (first) {
      m_nSelectTroopId = t.id();
      setCurSelectItem(button);
      first = false;
    }
    CBattleBaseLayer::loadUnitSheet(m_sheets, t.id());
    // addBarButton returns where the next button goes; the last value becomes the inner width of
    // the scroll view.
    x = CBattleBaseLayer::addBarButton(view, button, x, y, spacing);
  }
  if (m_startReply.attack_support_size() > 0) {
    // The support counts as one however many units it holds, which matches the single decrement in
    // dispatchSupport. Counting the units would leave the fight waiting for placements that can't
    // happen.
    m_nUnitsLeft = saturate::add(m_nUnitsLeft, 1);
    // One placement releases the whole support: its button shows 1.
    engine::Sprite* normal = frameSprite("tymb_dwtb_xbgk_n.png");
    const engine::Size size = normal->getContentSize();
    engine::Sprite* select = frameSprite("tymb_dwtb_xbgk_s.png");
    select->setName("select");
    select->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    select->setVisible(false);
    normal->addChild(select);
    engine::Sprite* picture = frameSprite("dw_xtb_yj.png");
    picture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    normal->addChild(picture);
    engine::ui::Text* num = text("1", 36);
    num->setName("num");
    num->setAnchorPoint(engine::Vec2(0, 1));
    num->setPosition(engine::Vec2(0, size.height));
    normal->addChild(num);
    if (CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr)) {
      // The picture name doubles as the lookup key: dispatchSupport finds this button by it to set
      // its count to 0.
      button->setName("dw_xtb_yj.png");
      button->setPressCallback([this](engine::Ref* sender) { selectSupportEvent(sender); });
      x = CBattleBaseLayer::addBarButton(view, button, x, y, spacing);
    }
  }
  view->setInnerContainerSize(engine::Size(x, panel.height));
}

// Fills the right bar with the player's bosses. It clears the view first and adds one to the unit
// counter for each entry, as dispatchBoss takes one off for each placement.
void BossBattleLayer::initBossPanel() {
  engine::ui::ScrollView* view = getBossView();
  if (view == nullptr) return;
  view->removeAllChildren();
  const float height = m_pBossPanel->getContentSize().height;
  float x = uiScaled(30);
  const float spacing = uiScaled(15);
  CSkillConfig* skills = CSkillConfig::getSkillConfig();
  for (const msg::boss_status& b : m_startReply.bosses()) {
    // The reply may list bosses of other players; those get no button and are not counted as left
    // to place.
    if (b.uid() != IPublicData::m_nUID) continue;
    m_nUnitsLeft = saturate::add(m_nUnitsLeft, 1);
    CNodeButton* button = createTroopBtn(ShareFunction::formatInt("dwzs_tb_%d.png", b.id()).c_str(),
                                         b.id(), b.lv(), 1);
    if (button == nullptr) continue;
    button->setPressCallback([this](engine::Ref* sender) { selectBossEvent(sender); });
    x = CBattleBaseLayer::addBarButton(view, button, x, height / 2, spacing, 100);
    CBattleBaseLayer::loadUnitSheet(m_sheets, b.id());
    // Only the first skill is preloaded, since dispatchBoss gives a boss only the first of its
    // list.
    if (skills != nullptr && b.skill_list_size() > 0) {
      engine::Dictionary* info = skills->getSkillInfo(b.skill_list(0).id());
      engine::String* skillId = info != nullptr ? info->valueForKey("id") : nullptr;
      if (skillId != nullptr) skills->preLoadSkill(skillId->intValue());
    }
  }
  view->setInnerContainerSize(engine::Size(x, height));
}

// Adds up the generals' attack, defence and speed in m_nTotals (slots 0, 1 and 2) for applyTotals,
// and registers their skills. Two generals with 100 and 250 attack and no raising skill give a
// total of 350. It zeroes the totals and resets the charges to 1 first, so it doesn't build on old
// values.
void BossBattleLayer::initGenerals() {
  for (int& total : m_nTotals) total = 0;
  m_nSkillCharges = 1;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData();
  const int uid = IPublicData::m_nUID;
  // Box and icons share the HUD node as parent, so the box's edge can be used directly. The icons
  // are anchored at their top left corner and hang down from this height, at x 40, 190, 340 and so
  // on.
  const float top = m_pDamageBox != nullptr ? m_pDamageBox->getBoundingBox().getMinY() - 10 : 0;
  float x = 40;
  for (const msg::general_info& g : m_startReply.atk_general()) {
    int atk = g.atk(), def = g.def(), speed = g.speed();
    for (const msg::general_skill_info& s : g.skills()) {
      if (table != nullptr) {
        // Skills 12, 15 and 11 raise one figure each, by their level, before it enters the total.
        // The result replaces the figure, so a further raise would work on the raised value.
        if (s.id() == 12) atk = table->addPercent(12, s.level(), atk);
        if (s.id() == 15) def = table->addPercent(15, s.level(), def);
        if (s.id() == 11) speed = table->addPercent(11, s.level(), speed);
      }
      if (skills != nullptr) skills->addSkill(s, uid, g.gid());
    }
    m_nTotals[0] = saturate::add(m_nTotals[0], atk);
    m_nTotals[1] = saturate::add(m_nTotals[1], def);
    m_nTotals[2] = saturate::add(m_nTotals[2], speed);
    createGeneralIcon(m_pResLayer, uid, g, engine::Vec2(0, 1), engine::Vec2(x, top));
    x += 150;
  }
  if (skills == nullptr) return;
  // Runs after the loop, when the skills of all generals have been registered.
  skills->checkOneTimeSkill(uid);
  int p1 = 0, p2 = 0, p3 = 0;
  if (skills->getSkillParam(uid, 22, p1, p2, p3)) {
    // Skill 22 adds its first parameter to the one basic charge: 2 gives 3 charges. They are
    // shared by the boss skills, see placeItem. Its show only queues up here, as nothing has been
    // placed yet.
    m_nSkillCharges = saturate::add(m_nSkillCharges, p1);
    addSkillShow(uid, 22, p3);
  }
}

// ---- each frame ---------------------------------------------------------------------------

int BossBattleLayer::getDamage() const {
  // Zero without a boss, so the display and the end report can ask at any time.
  return m_pWorldBoss != nullptr ? m_pWorldBoss->getDamage() : 0;
}

// Decides frame by frame whether the fight is over. As long as the player has units on the field
// the stock isn't looked at; once none stand, the fight ends if nothing is left to place, and
// otherwise waits for the next placement.
void BossBattleLayer::update(float) {
  DrawResource();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr != nullptr && mgr->getPlayerCount() > 0) {
    // For kWorldBoss the damage has no upper bound: its HP is neither rewritten nor tested, and
    // the fight lasts until the player's units are used up.
    if (m_pWorldBoss == nullptr || m_startReply.boss_id() == kWorldBoss) return;
    const int hp = getBossHp();
    const int damage = getDamage();
    // The HP is worked out afresh from the total damage, not counted down: 5000 HP and 1200 damage
    // give 3800, and at 5000 damage the fight ends. The damage is negated in 64 bits, where no int
    // value can overflow.
    m_pWorldBoss->setHP(saturate::add(hp, -static_cast<long long>(damage)));
    if (damage >= hp) BattleEnd(false, false);
    return;
  }
  if (m_nUnitsLeft <= 0) BattleEnd(false, false);
}

// Brings the damage, the anger bar and the chest up to date. After the last chest step it stops
// early, and the label keeps the last threshold.
void BossBattleLayer::DrawResource() {
  const int damage = getDamage();
  if (m_pDamageLabel != nullptr) m_pDamageLabel->setString(ShareFunction::formatInt("%d", damage));
  if (m_pAngerBar != nullptr && m_pWorldBoss != nullptr) {
    // Multiplied in float before the division, so nothing is rounded away: 30 of 120 gives 25
    // percent.
    m_pAngerBar->setPercent(static_cast<float>(m_pWorldBoss->getAngry()) * 100.0f /
                            static_cast<float>(m_nAngerMax));
  }
  if (m_nChestStep >= static_cast<int>(m_vecThresholds.size())) return;
  const int threshold = m_vecThresholds[static_cast<size_t>(m_nChestStep)];
  if (m_pThresholdLabel != nullptr) {
    m_pThresholdLabel->setString(ShareFunction::formatInt("%d", threshold));
  }
  // The glow's tag marks a chest that is already lit. Without that test a new animation would be
  // added every frame until the player taps.
  if (damage >= threshold && m_pChest != nullptr &&
      m_pChest->getChildByTag(kChestAnimationTag) == nullptr) {
    if (auto* picture = dynamic_cast<engine::Sprite*>(m_pChest->getNodeNormal())) {
      ShareFunction::setSpriteFrameByName(picture, "bossz_bxon_btn.png", 0);
    }
    const engine::Size size = m_pChest->getContentSize();
    if (CAnimation* glow = CAnimation::createAnimation(kChestAnimation, engine::Vec2::ZERO)) {
      glow->setPosition(engine::Vec2(size.width / 2, size.height / 2));
      m_pChest->addChild(glow, 1, kChestAnimationTag);
    }
  }
}

// ---- buttons --------------------------------------------------------------------------------

void BossBattleLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Other touch phases reach this handler too; acting on the release alone gives one action per
  // tap.
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return;
  const std::string& name = button->getName();
  if (name == "btn_end") {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    // The dialog's callback holds the screen, so the object is still alive when the player
    // answers. It may have left the scene by then, which the parent test catches. If the fight
    // ended meanwhile, BattleEnd does not report again.
    auto self = engine::hold(this);
    tips->setLocalZOrder(kEndDialogZ);
    tips->setDesc(CMsgTxt::getMsgTxt(223));
    tips->setBtnName(CMsgTxt::getMsgTxt(221));
    tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
    tips->setCallFunc([this, self] {
      if (getParent() != nullptr) BattleEnd(false, false);
    });
  } else if (name == "btn_acc") {
    CBattleBaseLayer::stepSpeed(button);
  } else if (name == "btn_reward") {
    onChest(button);
  }
}

// Takes one step per tap, and only a reached one. With thresholds 1000 and 5000 and 6000 damage,
// the first tap moves to step 1, the next DrawResource lights the chest again, and the second tap
// moves to step 2, past the end, where taps do nothing.
void BossBattleLayer::onChest(CNodeButton* chest) {
  if (m_nChestStep >= static_cast<int>(m_vecThresholds.size())) return;
  if (getDamage() < m_vecThresholds[static_cast<size_t>(m_nChestStep)]) return;
  // Removing the glow is what lets DrawResource light the chest for the next step.
  chest->removeChildByTag(kChestAnimationTag);
  if (auto* picture = dynamic_cast<engine::Sprite*>(chest->getNodeNormal())) {
    ShareFunction::setSpriteFrameByName(picture, "bossz_bx_btn.png", 0);
  }
  ++m_nChestStep;
}

// ---- the end ---------------------------------------------------------------------------------

void BossBattleLayer::BattleEnd(bool, bool) {
  // The update, the end button and a missing boss can all lead here, more than once. Normal speed
  // and the stopped guide are set on every call; what follows the m_bEnded test runs a single
  // time. Neither argument is used.
  engine::Director::getInstance()->setTimeScale(1);
  GuideLayer::stopGuide();
  if (m_bEnded) return;
  unscheduleUpdate();
  // From here on placeItem refuses, so nothing joins the field after the report is taken.
  m_bEnded = true;
  // The end is this moment: the report holds the damage and the survivors
  // now, and nothing the field does in the second before it goes out.
  getEndCmd();
  scheduleOnce([this](float dt) { delayEnd(dt); }, 1.0f, kDelayEnd);
}

// Sends the report taken by getEndCmd and shows the settlement. Both are filled from m_endMsg and
// not from the field, so the player sees the figures that were sent.
void BossBattleLayer::delayEnd(float) {
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->pauseAll(true);
  // Sent before the settlement is made: if that fails, the method returns and the report is
  // already out.
  baserequests::Send(162, m_endMsg);
  msg::battle_end_info record;
  // There is nothing between: 1 damage or more gives three stars, none gives zero.
  record.set_star(m_endMsg.damage() >= 1 ? 3 : 0);
  record.mutable_bosses()->CopyFrom(m_endMsg.bosses());
  record.mutable_atk_support()->CopyFrom(m_endMsg.attack_support());
  record.mutable_atk_troops()->CopyFrom(m_endMsg.troops());
  WinSettlementLayer* settlement = WinSettlementLayer::createWithData(record, this);
  if (settlement == nullptr) return;
  std::string tip;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(95), {m_endMsg.damage()}, tip);
  settlement->setTip(tip);
  settlement->setBossEx(m_startReply.boss_id() != kWorldBoss);
}

// Reads the outcome off the field into m_endMsg. Without a unit manager the report still carries
// the damage, the boss and the generals, just no survivors.
void BossBattleLayer::getEndCmd() {
  m_endMsg = baserequests::WithIdentity<msg::end_bb_attack_send>();
  m_endMsg.set_damage(getDamage());
  m_endMsg.set_boss_id(m_pWorldBoss != nullptr ? m_pWorldBoss->getNameID()
                                               : m_startReply.boss_id());
  m_endMsg.mutable_atk_general()->CopyFrom(m_startReply.atk_general());
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return;
  // A dead unit reports 0, and a live one no less than 0.
  auto hpOf = [](CEntity* e) { return e->isDead() ? 0 : std::max(0, e->getCurrentHp()); };
  // m_vecBosses holds the bosses that were really made, so one left in the bar is not reported.
  // Entities are looked up by kind, hence the camp test, and the break keeps it to one entry per
  // placed boss, even when dispatchBoss has added a second of the same kind.
  for (const msg::boss_status& b : m_vecBosses) {
    for (CEntity* e : mgr->getEntityByNameID(b.id())) {
      if (e->getCamp() != b.uid()) continue;
      msg::boss_status* out = m_endMsg.add_bosses();
      *out = b;
      out->set_hp(hpOf(e));
      break;
    }
  }
  // Writes one entry of num 1 per placed unit, since HP differs from unit to unit: two equal
  // troops become two entries, not one of 2. A unit the manager no longer knows is left out; a
  // dead one it still knows goes in with HP 0.
  auto survivors = [&](const std::vector<ARMY_STRUCT>& placed,
                       google::protobuf::RepeatedPtrField<msg::troop_info>* out) {
    for (const ARMY_STRUCT& a : placed) {
      CEntity* e = mgr->getEntityByID(a.entityId);
      if (e == nullptr) continue;
      msg::troop_info* t = out->Add();
      t->set_id(a.troop.id());
      t->set_lv(a.troop.lv());
      t->set_num(1);
      t->set_hp(hpOf(e));
    }
  };
  survivors(m_vecTroops, m_endMsg.mutable_troops());
  survivors(m_vecSupport, m_endMsg.mutable_attack_support());
}

// ---- replies and entity reports ----------------------------------------------------------------

void BossBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 49) return;
  // The settlement or a callback may still hold this screen after it left
  // the scene: it takes no clear (and no price) then.
  if (!CBattleBaseLayer::standing(this, cmd, "BossBattleLayer")) return;
  // Completes what selectSkillEvent started: offerSkillClear was handed the same m_pClearRequest.
  CBattleBaseLayer::applySkillClear(data, len, *m_pClearRequest);
}

// The entity reports need no answer here, because update reads the damage and the number of player
// units itself.
void BossBattleLayer::hpDelCallback(CEntity*, int, int) {}
void BossBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void BossBattleLayer::fireCallback(CEntity*, CEntity*) {}
void BossBattleLayer::deadCallback(CEntity*) {}

// ---- panels and selection
// ------------------------------------------------------------------------

CNodeButton* BossBattleLayer::findButton(engine::ui::ScrollView* view,
                                         const std::string& name) const {
  // Returns null for a missing view, an unknown name or a child that is not a button. The names
  // are picture names built from the unit id, for example dwzs_tb_100151.png for id 100151.
  if (view == nullptr) return nullptr;
  return dynamic_cast<CNodeButton*>(view->getChildByName(name));
}

CNodeButton* BossBattleLayer::createTroopBtn(const char* picture, int id, int lv, int count) {
  return CBattleBaseLayer::makeBarButton(picture, id, lv, count, CBattleBaseLayer::bossBarLooks());
}

// Passes the same looks as createTroopBtn, so the count is changed in the style the button was
// built with.
void BossBattleLayer::itemNumSet(CNodeButton* button, int count) {
  CBattleBaseLayer::showBarCount(button, count, CBattleBaseLayer::bossBarLooks());
}

// The stock that is left, unmasked; an id that is not in the reply gives 0.
int BossBattleLayer::getTroopCount(int id) const {
  for (const msg::troop_info& t : m_startReply.troops()) {
    if (t.id() == id) return m_encrpt.decrypt(t.num());
  }
  return 0;
}

// Moves the selection mark, which belongs to the button's normal picture. Null or a node of
// another type counts as no picture. m_pSelectPicture is handed on as the old holder at the next
// change, so it must be cleared before that picture is removed, as dispatchBoss does.
void BossBattleLayer::setCurSelectItem(engine::Node* button) {
  auto* target = dynamic_cast<CNodeButton*>(button);
  engine::Node* picture = target != nullptr ? target->getNodeNormal() : nullptr;
  if (picture == m_pSelectPicture) return;
  CBattleBaseLayer::moveSelectMark(m_pSelectPicture, picture);
  m_pSelectPicture = picture;
}

void BossBattleLayer::selectItemEvent(engine::Ref* sender) {
  // The kind and the id go together: placeItem picks the dispatch method by the kind and passes it
  // the matching id. A null result leaves the mark where it was.
  if (CNodeButton* b = CBattleBaseLayer::chooseBarItem(sender, SELECT_TROOP, m_nSelectKind,
                                                       &m_nSelectTroopId)) {
    setCurSelectItem(b);
  }
}

void BossBattleLayer::selectSupportEvent(engine::Ref* sender) {
  if (CNodeButton* b =
          CBattleBaseLayer::chooseBarItem(sender, SELECT_SUPPORT, m_nSelectKind, nullptr)) {
    setCurSelectItem(b);
  }
}

void BossBattleLayer::selectBossEvent(engine::Ref* sender) {
  if (CNodeButton* b = CBattleBaseLayer::chooseBarItem(sender, SELECT_BOSS, m_nSelectKind,
                                                       &m_nSelectBossId)) {
    setCurSelectItem(b);
  }
}

void BossBattleLayer::selectSkillEvent(engine::Ref* sender) {
  auto* item = dynamic_cast<SkillDispatchItem*>(sender);
  // A passive skill can't be chosen: dispatchBoss has already cast it on its boss.
  if (item == nullptr || item->isPassive()) return;
  // A skill that is cooling down may be cleared at a price. The offer does not stop the selection:
  // the skill is chosen below whatever the player answers.
  if (item->isInCD() && !item->isFront() && item->getCDClear() > 0) {
    CBattleBaseLayer::offerSkillClear(item, m_pClearRequest, kDialogZ, this, "BossBattleLayer");
  }
  setCurSelectItem(item);
  m_pSelectSkill = item;
  m_nSelectKind = SELECT_SKILL;
}

// ---- touch
// ----------------------------------------------------------------------------------------

bool BossBattleLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // Tells the touch helper whether a troop is chosen. The touch is claimed in either case, so that
  // dragging the map works as well.
  m_touch.began(touch, m_nSelectTroopId != 0);
  return true;
}

void BossBattleLayer::onTouchMoved(engine::Touch* touch, engine::Event*) { m_touch.moved(touch); }

void BossBattleLayer::onTouchEnded(engine::Touch* touch, engine::Event*) { m_touch.ended(touch); }

void BossBattleLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesMoved(touches);
}

void BossBattleLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesEnded(touches);
}

// ---- placing
// ----------------------------------------------------------------------------------------

void BossBattleLayer::placeItem() {
  // The end report holds what was on the field when the fight ended; a
  // finger held across the end, or a touch after it, places nothing more.
  if (m_bEnded) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  // Turns the touched point into a tile. Skills need a tile inside the map; units also need an
  // open one, so a skill can be aimed at the closed rows where the boss stands.
  engine::Vec2 tile = map->getTileCoordByScreen(m_touch.point);
  const bool inside = map->isLicitTile(tile);
  if (m_nSelectKind == SELECT_SKILL) {
    if (!inside || m_pSelectSkill == nullptr) return;
    engine::Vec2 point = map->convertTileToMapCoord(tile);
    // A refused cast keeps the shared charge, as on the attack screen.
    if (!dispatchSkill(m_pSelectSkill, point)) return;
    CBattleBaseLayer::spendSharedCharge(m_vecSkillItems, m_pSelectSkill, m_nSkillCharges);
    return;
  }
  if (inside && map->isEnabled(tile)) {
    // The own side's shows have been queued since initGenerals. The first placement starts the
    // front one, and onSkillShowEnd then plays the rest one after another.
    if (!m_bFirstPlaced) {
      m_bFirstPlaced = true;
      if (!m_ownShows.empty()) createSkillShowAni(m_ownShows.front().skillId, true);
    }
    switch (m_nSelectKind) {
      case SELECT_TROOP:
        dispatchTroop(m_nSelectTroopId, tile);
        break;
      case SELECT_BOSS:
        dispatchBoss(m_nSelectBossId, tile);
        break;
      case SELECT_SUPPORT: {
        dispatchSupport(IPublicData::m_nUID, tile);
        break;
      }
      default:
        break;
    }
  } else {
    // A tap outside the map or on a closed row places nothing; it prompts the player and makes the
    // closed rows visible.
    CPromptMsg::createMsg(10);
    map->showUnable(true);
  }
  map->showBattleAreaVisible();
}

void BossBattleLayer::applyTotals(CEntity* unit, float factor) const {
  CBattleBaseLayer::applyGeneralTotals(unit, m_nTotals, factor);
}

// Places one unit per tap, or as many as general skill 1 allows. With 3 per tap and 2 in stock,
// two units appear, the third round finds the count at 0, prompts and stops.
void BossBattleLayer::dispatchTroop(int id, engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  const int uid = IPublicData::m_nUID;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  int p1 = 0, p2 = 0, p3 = 0;
  int perTap = skills != nullptr && skills->getSkillParam(uid, 1, p1, p2, p3) ? p1 : 1;
  // Points into the reply itself, so lowering the count here changes the stock getTroopCount
  // reads.
  msg::troop_info* entry = CBattleBaseLayer::findTroop(m_startReply.mutable_troops(), id);
  if (entry == nullptr) return;
  bool skillActed = false;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  CNodeButton* button = findButton(getTroopView(), ShareFunction::formatInt("dwzs_tb_%d.png", id));
  while (perTap > 0) {
    const int count = m_encrpt.decrypt(entry->num());
    if (count < 1) {
      CPromptMsg::createMsg(11);
      break;
    }
    // Set when the tap may place more than one, so the skill's show is queued once after the loop,
    // however many units came out, and not at all for a plain single placement.
    if (perTap > 1) skillActed = true;
    // The stock is charged before the unit is made. If that fails the unit is spent all the same,
    // so the counter still reaches zero and the fight can end.
    --m_nUnitsLeft;
    entry->set_num(m_encrpt.encryptValue(count - 1));
    itemNumSet(button, count - 1);
    --perTap;
    // Asked again for every unit, so each gets a birth point of its own call.
    const engine::Vec2 point = map->getBirthPoint(tile, 0);
    CEntity* unit = mgr->createCombatUnit(uid, entry->id(), entry->lv(), point, 0);
    if (unit == nullptr) {
      engine::log("BossBattleLayer: troop %d not made", entry->id());
      continue;
    }
    applyTotals(unit);
    ARMY_STRUCT placed;
    placed.troop.set_uid(uid);
    placed.troop.set_id(entry->id());
    placed.troop.set_lv(entry->lv());
    placed.entityId = unit->getEntityID();
    m_vecTroops.push_back(placed);
    if (units != nullptr) {
      const int sound = units->GetUnitSoundByName(entry->id(), 9);
      if (sound > 0) ShareFunction::SoundPlay(sound, false);
    }
  }
  if (skillActed) addSkillShow(uid, 1, p3);
}

// Places one of the player's bosses, swaps its button for its skill and applies the general skills
// tied to certain boss ids. A further tap for the same boss finds no entry and just prompts.
void BossBattleLayer::dispatchBoss(int id, engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  const int uid = IPublicData::m_nUID;
  const engine::Vec2 point = map->getBirthPoint(tile, 0);
  auto* bosses = m_startReply.mutable_bosses();
  const int index = CBattleBaseLayer::findOwnBoss(*bosses, id, uid);
  if (index < 0) {
    CPromptMsg::createMsg(11);
    return;
  }
  // A copy, not a reference: the entry is deleted on the next step, while its level and skills are
  // needed to the end of the method.
  const msg::boss_status boss = bosses->Get(index);
  // Placed once: the entry leaves the reply whatever follows.
  bosses->DeleteSubrange(index, 1);
  --m_nUnitsLeft;
  engine::ui::ScrollView* view = getBossView();
  CNodeButton* button = findButton(view, ShareFunction::formatInt("dwzs_tb_%d.png", id));
  itemNumSet(button, 0);
  CEntity* unit = mgr->createCombatUnit(uid, boss.id(), boss.lv(), point, 0);
  if (unit == nullptr) {
    engine::log("BossBattleLayer: boss %d not made", boss.id());
    return;
  }
  if (auto* combat = dynamic_cast<CCombatUnit*>(unit)) combat->setDef(false);
  applyTotals(unit);
  m_vecBosses.push_back(boss);

  if (boss.skill_list_size() > 0) {
    const msg::boss_skill_info& skill = boss.skill_list(0);
    // Made before the old button is removed, because the button is passed in along with its view.
    SkillDispatchItem* item = CBattleBaseLayer::makeBossSkillItem(
        skill, unit->getEntityID(), m_nSkillCharges, button, view,
        [this](engine::Ref* sender) { selectSkillEvent(sender); });
    if (item != nullptr) {
      // A passive skill takes effect at once on the boss itself. It joins m_vecSkillItems too, the
      // list placeItem passes on when a shared charge is spent.
      if (item->isPassive()) dispatchSkill(item, unit);
      m_vecSkillItems.push_back(item);
    }
    if (button != nullptr) {
      // The mark may sit on the button about to go; forgetting it keeps setCurSelectItem from
      // touching a removed picture.
      if (m_pSelectPicture == button->getNodeNormal()) m_pSelectPicture = nullptr;
      button->removeFromParent();
    }
    unit->setSkill(skill);
  }

  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  int p1 = 0, p2 = 0, p3 = 0;
  // Skill 19 brings a second boss of the same kind for these two ids. It comes on top of the
  // stock, so m_nUnitsLeft is not lowered for it.
  if ((id == 100171 || id == 100172) && skills != nullptr &&
      skills->getSkillParam(boss.uid(), 19, p1, p2, p3)) {
    // The first parameter is a percentage of the boss's level, rounded down but at least 1: 50
    // percent of level 7 gives 3, and 10 percent of level 5 gives 0 and so becomes 1.
    const int lv = std::max(1, saturate::mul(p1, boss.lv()) / 100);
    if (CEntity* second = mgr->createCombatUnit(boss.uid(), boss.id(), lv, point, 0)) {
      if (auto* combat = dynamic_cast<CCombatUnit*>(second)) combat->setDef(false);
      applyTotals(second);
    }
    addSkillShow(uid, 19, p3);
  } else if (id == 100151 && skills != nullptr &&
             skills->getSkillParam(boss.uid(), 21, p1, p2, p3)) {
    unit->addATK(p1);
    // The same parameter also serves as a percentage on top of the totals: 20 gives a factor of
    // 1.2.
    applyTotals(unit, static_cast<float>(p1) / 100.0f + 1.0f);
    addSkillShow(uid, 21, p3);
  }
}

// Releases the whole support with one tap. The counts in this list are plain numbers; unlike the
// troops' they were not masked.
void BossBattleLayer::dispatchSupport(int uid, engine::Vec2& tile) {
  if (uid != IPublicData::m_nUID || m_startReply.attack_support_size() == 0) return;
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  for (const msg::troop_info& t : m_startReply.attack_support()) {
    for (int n = 0; n < t.num(); ++n) {
      const engine::Vec2 point = map->getBirthPoint(tile, 0);
      CEntity* unit = mgr->createCombatUnit(uid, t.id(), t.lv(), point, 0);
      if (unit == nullptr) {
        engine::log("BossBattleLayer: support %d not made", t.id());
        // Gives up the rest of this kind after a failure and goes on with the next one.
        break;
      }
      applyTotals(unit);
      ARMY_STRUCT placed;
      placed.troop.set_uid(uid);
      placed.troop.set_id(t.id());
      placed.troop.set_lv(t.lv());
      placed.entityId = unit->getEntityID();
      m_vecSupport.push_back(placed);
    }
  }
  // Cleared after the loop that walks it. The empty list makes a second tap return at the top, so
  // the counter below drops once.
  m_startReply.clear_attack_support();
  itemNumSet(findButton(getTroopView(), "dw_xtb_yj.png"), 0);
  --m_nUnitsLeft;
  CBattleBaseLayer::showSupportArrival(map, tile);
}

// Casts at a point on the map. The cooldown starts only after a successful cast, and the result
// tells placeItem whether to spend a charge.
bool BossBattleLayer::dispatchSkill(SkillDispatchItem* item, engine::Vec2& point) {
  if (CBattleBaseLayer::castSkill(item, IPublicData::m_nUID, point, "BossBattleLayer") == nullptr) {
    return false;
  }
  item->startCD(false);
  return true;
}

// Casts a passive skill on its boss; no cooldown is started for it.
void BossBattleLayer::dispatchSkill(SkillDispatchItem* item, CEntity* entity) {
  CBattleBaseLayer::castOnEntity(item, IPublicData::m_nUID, entity);
}

// ---- generals and shows
// ------------------------------------------------------------------------------

engine::Node* BossBattleLayer::createGeneralIcon(engine::Node* parent, int uid,
                                                 const msg::general_info& general,
                                                 engine::Vec2 anchor, engine::Vec2 point) {
  return CBattleBaseLayer::makeGeneralIcon(parent, uid, general, anchor, point);
}

// Queues a show for its side and starts it if the queue says it is due. The gid is kept in the
// show, because the badge needs it when the show has ended.
void BossBattleLayer::addSkillShow(int camp, int skillId, int gid) {
  const bool own = camp == IPublicData::m_nUID;
  GENERAL_SKILL_SHOW show;
  show.camp = camp;
  show.skillId = skillId;
  show.extra = gid;
  std::deque<GENERAL_SKILL_SHOW>& queue = own ? m_ownShows : m_otherShows;
  // The other side's shows play from their first one; the own side's wait
  // for the first placement.
  const bool running = own ? m_bFirstPlaced : true;
  if (CBattleBaseLayer::queueShow(queue, show, running)) createSkillShowAni(skillId, own);
}

void BossBattleLayer::createSkillShowAni(int skillId, bool own) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // The own side plays left of the middle, the other to the right: 1280 visible gives x 440 and
  // 790.
  const float x = own ? visible.width / 2 - 200 : visible.width / 2 + 150;
  CBattleBaseLayer::makeShowPicture(skillId, own, this, engine::Vec2(x, 50), 0,
                                    [this](engine::Node* node) { onSkillShowEnd(node); });
}

// Ends one show and starts the next of the same side. The side is read from the node's user data,
// where any non-null value means the own one.
void BossBattleLayer::onSkillShowEnd(engine::Node* node) {
  const bool own = node->getUserData() != nullptr;
  std::deque<GENERAL_SKILL_SHOW>& queue = own ? m_ownShows : m_otherShows;
  GENERAL_SKILL_SHOW done;
  // The finished show is handed out in done, since the queue's front is already the next one when
  // the badge is drawn. If the node matches no show, nothing further happens.
  if (!CBattleBaseLayer::takeEndedShow(queue, node, done)) return;
  if (!queue.empty()) createSkillShowAni(queue.front().skillId, own);
  CBattleBaseLayer::badgeUnderGeneral(node, m_pResLayer, done.camp, done.extra, done.skillId, 0.3f);
}
