/*
 * Builds the arena deployment screen, turns taps on unit buttons into units on the map, and hands
 * what was sent to the arena battle. init lays out the panels and hides the home base; initData,
 * 0.1 s later, creates the unit manager, map, buttons and decorative buildings and starts the
 * countdown. A tap runs selectItemEvent, placeUnit and dispatchTroop, which takes from the shared
 * start reply and adds to m_troops or m_bosses. Start and quick start only set the countdown to 0,
 * so update is the single way into StartBattle. StartBattle passes both lists on and removes the
 * screen.
 */
#include "battlescreens/CArenaPreLayer.h"

#include <cstdint>

#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

// The two schedule keys below tell the one-time callbacks of this layer apart.
const char* const kFont = "Microsoft YaHei";
const char* const kInitData = "CArenaPreLayer::initData";
const char* const kPlayMusic = "CArenaPreLayer::updatePlayMusic";
constexpr int kMusic = 22;
constexpr int kNoneLeftText = 11;
constexpr int kQuickStartText = 168;
constexpr int kStartText = 169;
constexpr int kLevelText = 252;
constexpr int kChooseFirstText = 333;

// The decorative base in its order of creation: key of the placement table
// "jjcbattlepre" (its second point is the tile) and building kind.
struct DecorBuilding {
  const char* key;
  int kind;
};
const DecorBuilding kDecor[] = {
    {"10009_1", 10009}, {"30002_1", 30002}, {"30002_2", 30002}, {"30004_1", 30004},
    {"30004_2", 30004}, {"30003_1", 30003}, {"30003_2", 30003}, {"10000_1", 10000},
    {"10015_1", 10015}, {"10009_2", 10009}, {"10009_3", 10009},
};

// Returns false when there is no UI config or no entry for the key. Without a config the output
// arguments stay untouched, so callers that ignore the result set defaults first.
bool placement(const std::string& screen, const std::string& key, engine::Vec2& anchor,
               engine::Vec2& offset) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr && ui->getUIInfo(screen, RESOLUTION, key, anchor, offset);
}

// The same string is the picture's frame name and the button's node name. For id 10009 it is
// "dwzs_tb_10009.png", and dispatchTroop finds the button again by it.
std::string iconOf(int id) { return ShareFunction::formatInt("dwzs_tb_%d.png", id); }

}  // namespace

const engine::Vec2 CArenaPreLayer::kAirTiles[3] = {
    engine::Vec2(20, 23), engine::Vec2(26, 26), engine::Vec2(29, 33)};
const engine::Vec2 CArenaPreLayer::kOtherTiles[3] = {
    engine::Vec2(22, 24), engine::Vec2(28, 27), engine::Vec2(31, 34)};

CArenaPreLayer* CArenaPreLayer::create() {
  return engine::createWith<CArenaPreLayer>([&](CArenaPreLayer* layer) { return layer->init(); });
}

// Undoes what init did outside this layer: the touch listeners are detached and the home base,
// hidden while the screen was up, is shown again.
CArenaPreLayer::~CArenaPreLayer() {
  m_listeners.detach();
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(true);
}

bool CArenaPreLayer::init() {
  engine::log("before CArenaPreLayer::init");
  if (!engine::Layer::init()) return false;
  setName(kName);
  // The battle sheet is taken before the first frameSprite call below, since the panels and
  // buttons draw their frames from it.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sheets.take(ui->getPlist("battle", RESOLUTION));
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float design = DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : visible.height;
  m_fScale = screenScale(visible);
  m_pLayout = engine::ui::Layout::create();
  // The width is divided by the scale so that the scaled layout spans exactly the visible width.
  // With 1200 visible and a scale of 0.5 the layout is 2400 wide and is drawn 1200 wide. Panel
  // positions are therefore in layout units, not screen units.
  m_pLayout->setContentSize(engine::Size(visible.width / m_fScale, design));
  m_pLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pLayout->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pLayout->setScale(m_fScale);
  addChild(m_pLayout, 1000);

  const float fs = uiScale();
  engine::Vec2 anchor, offset;
  // Makes a bottom panel 194 units high before scaling. If the picture is missing, an empty node
  // of the same size takes its place, so the children and the size calculations below still work.
  // Only the anchor comes from the placement table; the caller sets the position.
  auto makePanel = [&](float width, const char* key) -> engine::Node* {
    engine::Node* panel =
        ShareFunction::getSprite9Pic("zd_dw_fzk", engine::Size(width * fs, 194 * fs), 1);
    if (panel == nullptr) {
      panel = engine::Node::create();
      panel->setContentSize(engine::Size(width * fs, 194 * fs));
    }
    anchor = engine::Vec2::ZERO;
    placement("battle", key, anchor, offset);
    panel->setAnchorPoint(anchor);
    return panel;
  };
  m_pTroopPanel = makePanel(920, "zd_dw_fzk_left");
  m_pTroopPanel->setPosition(engine::Vec2(0, 0));
  m_pLayout->addChild(m_pTroopPanel, 10);
  engine::Sprite* left = frameSprite("zd_ank_bgk.png");
  left->setFlippedX(true);
  if (placement("battle", "zd_ank_bgk_left", anchor, offset)) {
    left->setAnchorPoint(anchor);
    left->setPosition(offset);
  }
  m_pTroopPanel->addChild(left, 10);
  // anchor and offset are shared by all lookups in this method. They are reset here because the
  // result of the next lookup is ignored and values left from the previous one would otherwise
  // move the button.
  offset = engine::Vec2::ZERO;
  anchor = engine::Vec2(0.5f, 0.5f);
  placement("battle", "btn_end", anchor, offset);
  if (CNodeButton* quick = createBtn("tyan_ls_hb_btn.png", kQuickStartText, anchor, offset)) {
    quick->setName("btn_quickstart");
    left->addChild(quick, 1000);
  }

  m_pBossPanel = makePanel(780, "zd_dw_fzk_right");
  // The position is the right edge of the layout, so the anchor from the placement table decides
  // how the panel lies against that edge.
  m_pBossPanel->setPosition(engine::Vec2(m_pLayout->getContentSize().width, 0));
  m_pLayout->addChild(m_pBossPanel, 10);
  engine::Sprite* right = frameSprite("zd_ank_bgk.png");
  if (placement("battle", "zd_ank_bgk_right", anchor, offset)) {
    right->setAnchorPoint(anchor);
    right->setPosition(offset);
  }
  m_pBossPanel->addChild(right, 10);
  offset = engine::Vec2::ZERO;
  anchor = engine::Vec2(0.5f, 0.5f);
  placement("battle", "btn_next", anchor, offset);
  if (CNodeButton* start = createBtn("tyan_ls_hb_btn.png", kStartText, anchor, offset)) {
    start->setName("btn_start");
    right->addChild(start, 1000);
  }
  engine::Sprite* divider = frameSprite("zd_fgk_tb.png");
  engine::Vec2 dividerPoint;
  if (placement("battle", "zd_fgk_tb", anchor, dividerPoint)) {
    divider->setAnchorPoint(anchor);
    divider->setPosition(dividerPoint);
  }
  m_pBossPanel->addChild(divider, 10);
  // The boss list is created empty here, because its width depends on the divider, and initData
  // fills it. It keeps 10 units free on both sides: with the divider at x = 600 it is 580 wide and
  // runs from 10 to 590.
  engine::ui::ScrollView* bossView = engine::ui::ScrollView::create();
  bossView->setName("boss_view");
  bossView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  bossView->setContentSize(
      engine::Size(dividerPoint.x - 20, m_pBossPanel->getContentSize().height));
  bossView->setAnchorPoint(engine::Vec2(0, 0));
  bossView->setPosition(engine::Vec2(10, 0));
  bossView->setBounceEnabled(false);
  bossView->setTouchEnabled(true);
  m_pBossPanel->addChild(bossView, 100);

  // The countdown hangs on the layer itself, not on the scaled layout. That is why its position is
  // in screen coordinates and it needs the scale set on its own.
  engine::ui::Text* countdown = engine::ui::Text::create("", kFont, 75 * fs);
  countdown->setPosition(engine::Vec2(visible.width / 2, visible.height - 40));
  countdown->setTextColor(engine::Color4B(255, 255, 255, 255));
  countdown->setTag(kCountdownTag);
  countdown->setScale(m_fScale);
  addChild(countdown, 1000);

  engine::log("after CArenaPreLayer::init");
  setLocalZOrder(1001);
  // The map and units are built in a later callback, not inside init. The countdown does not run
  // until then, since initData is what calls scheduleUpdate.
  scheduleOnce([this](float dt) { initData(dt); }, 0.1f, kInitData);

  m_listeners.attach(this, false);

  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(false);
  IPublicData::m_nBattleType = BATTLE_ARENA;
  return true;
}

// Second half of the setup. The order matters: the manager and map must exist before buildings can
// be placed, and the countdown starts last. Without a unit manager nothing further is built and
// update is never scheduled.
void CArenaPreLayer::initData(float) {
  CUnitMgr* mgr = CUnitMgr::create();
  if (mgr == nullptr) return;
  addChild(mgr);
  // The manager is a child of this layer, and this static pointer makes it the one that is
  // current. dispatchTroop fetches it through getUnitMgr and not from a member.
  CUnitMgr::m_pUnitMgr = mgr;
  CTileMap* map = CTileMap::createWithMap(1001, "arena@%d.tmx", 1.0f, true);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (map != nullptr) {
    addChild(map);
    const engine::Size bg = map->getMapBGSize();
    // Fits the background to the screen width: a background 2560 wide on a 1280 wide screen gets
    // the factor 0.5. The check above avoids a division by zero.
    if (bg.width > 0) map->scaleMap(visible.width / bg.width);
  }

  const float fs = uiScale();
  const msg::start_arena_attack_reply& info = IPublicData::m_arena_battle_info;
  engine::ui::ScrollView* troopView = engine::ui::ScrollView::create();
  troopView->setName("troop_view");
  troopView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  const engine::Size troopPanel = m_pTroopPanel->getContentSize();
  troopView->setContentSize(engine::Size(troopPanel.width - 100, troopPanel.height));
  troopView->setAnchorPoint(engine::Vec2(0, 0));
  troopView->setPosition(engine::Vec2(30, 0));
  troopView->setBounceEnabled(false);
  troopView->setTouchEnabled(true);
  m_pTroopPanel->addChild(troopView, 100);
  // x is the left edge of the next button and, after the loop, the length of the scrolling
  // content. With buttons 150 wide and fs = 1 they stand at 0, 165 and 330. A button that could
  // not be created takes no space.
  float x = 0;
  for (int i = 0; i < info.troops_size(); ++i) {
    const msg::troop_info& t = info.troops(i);
    const std::string icon = iconOf(t.id());
    CNodeButton* button = createTroopBtn(icon.c_str(), t.id(), t.lv(), t.num());
    if (button == nullptr) continue;
    button->setAnchorPoint(engine::Vec2(0, 0.5f));
    button->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
    button->setPosition(engine::Vec2(x, troopPanel.height / 2));
    troopView->addChild(button);
    x += button->getContentSize().width + 15 * fs;
    if (i == 0) setCurSelectItem(button);
  }
  troopView->setInnerContainerSize(engine::Size(x, troopPanel.height));

  if (auto* bossView =
          dynamic_cast<engine::ui::ScrollView*>(m_pBossPanel->getChildByName("boss_view"))) {
    bossView->removeAllChildren();
    const float height = m_pBossPanel->getContentSize().height;
    float bx = 30 * fs;
    for (const msg::boss_status& b : info.bosses()) {
      const std::string icon = iconOf(b.id());
      CNodeButton* button = createTroopBtn(icon.c_str(), b.id(), b.lv(), 1);
      if (button == nullptr) continue;
      button->setAnchorPoint(engine::Vec2(0, 0.5f));
      button->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
      button->setPosition(engine::Vec2(bx, height / 2));
      bossView->addChild(button, 100);
      bx += button->getContentSize().width + 15 * fs;
    }
    bossView->setInnerContainerSize(engine::Size(bx, height));
  }

  if (map != nullptr) {
    for (const DecorBuilding& d : kDecor) {
      engine::Vec2 anchor, tile;
      // A building without an entry is logged and skipped, because its tile would be unknown. The
      // point read from the table is a tile, so it is converted to map coordinates before use.
      if (!placement("jjcbattlepre", d.key, anchor, tile)) {
        engine::log("CArenaPreLayer: no placement \"%s\"", d.key);
        continue;
      }
      mgr->createBuildingUnit(IPublicData::m_nUID, d.kind, 1, map->convertTileToMapCoord(tile), 0,
                              true);
    }
  }

  // Set again right before the updates start, so the time spent on loading is not taken from the
  // player's 60 seconds.
  m_fCountdown = kDeployTime;
  DrawCountDown();
  if (auto* trans = dynamic_cast<CTransitionLayer*>(
          ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    trans->stopTrans();
  }
  scheduleUpdate();
  scheduleOnce([this](float dt) { updatePlayMusic(dt); }, 2.0f, kPlayMusic);
}

// The caller must name the returned button, because selectEvent tells buttons apart by name alone.
// A textId below 1 gives a button without a caption.
CNodeButton* CArenaPreLayer::createBtn(const char* picture, int textId,
                                       const engine::Vec2& anchor, const engine::Vec2& point) {
  engine::Sprite* normal = frameSprite(picture);
  const engine::Size size = normal->getContentSize();
  if (textId >= 1) {
    engine::ui::Text* caption =
        engine::ui::Text::create(CMsgTxt::getMsgTxt(textId), kFont, 42 * uiScale());
    caption->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    normal->addChild(caption);
  }
  CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setAnchorPoint(anchor);
  button->setPosition(point);
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  return button;
}

// Builds the picture, count and level of one troop or boss. Other methods rely on the names given
// here: setCurSelectItem looks for "select" and itemNumSet for "num" under the normal node, and
// dispatchTroop looks for the button by its icon name. The id travels as the button's user
// integer, from which selectItemEvent reads it.
CNodeButton* CArenaPreLayer::createTroopBtn(const char* icon, int id, int lv, int count) {
  engine::Sprite* normal = frameSprite("tymb_dwtb_xbgk_n.png");
  const engine::Size size = normal->getContentSize();
  engine::Sprite* select = frameSprite("tymb_dwtb_xbgk_s.png");
  select->setName("select");
  select->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  select->setVisible(false);
  normal->addChild(select);
  engine::Sprite* picture = frameSprite(icon);
  picture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  picture->setScale(0.35f);
  normal->addChild(picture);
  engine::ui::Text* num =
      engine::ui::Text::create(ShareFunction::formatInt("%d", count), kFont, 36 * uiScale());
  num->setName("num");
  num->setAnchorPoint(engine::Vec2(0, 1));
  num->setPosition(engine::Vec2(0, size.height));
  normal->addChild(num);
  std::string caption;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(kLevelText), {lv}, caption);
  engine::ui::Text* level = engine::ui::Text::create(caption, kFont, 36 * uiScale());
  level->setName("lv");
  level->setAnchorPoint(engine::Vec2(1, 0));
  level->setPosition(engine::Vec2(size.width - 2, 2));
  normal->addChild(level);
  CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setName(icon);
  setUserInt(button, id);
  return button;
}

// Zero is final: the number is removed and the button turns grey, so a later count above zero
// would find no label to write to. A null button is ignored, which covers a failed lookup by name
// in dispatchTroop.
void CArenaPreLayer::itemNumSet(CNodeButton* button, int count) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return;
  engine::Node* normal = button->getNodeNormal();
  auto* num = dynamic_cast<engine::ui::Text*>(normal->getChildByName("num"));
  if (count != 0) {
    if (num != nullptr) num->setString(ShareFunction::formatInt("%d", count));
    return;
  }
  if (num != nullptr) num->removeFromParent();
  ShareFunction::addNodeGray(normal);
}

// Moves the selection mark only; m_nSelectId is left alone. The remembered node is the button's
// normal node, which holds the mark as a child. Null clears the selection.
void CArenaPreLayer::setCurSelectItem(CNodeButton* button) {
  if (m_pSelectOwner != nullptr) {
    if (engine::Node* mark = m_pSelectOwner->getChildByName("select")) mark->setVisible(false);
  }
  m_pSelectOwner = button != nullptr ? button->getNodeNormal() : nullptr;
  if (m_pSelectOwner != nullptr) {
    if (engine::Node* mark = m_pSelectOwner->getChildByName("select")) mark->setVisible(true);
  }
}

void CArenaPreLayer::selectItemEvent(engine::Ref* sender) {
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return;
  m_nSelectId = userInt(button);
  placeUnit();
}

// Picks the tile for the selected id and sends one unit there. Air units and all others rotate
// through their own three tiles with separate counters, so mixing them does not disturb either
// order. The first three air units go to (20, 23), (26, 26) and (29, 33), and the fourth to (20,
// 23) again. Without a unit config every id counts as not air.
void CArenaPreLayer::placeUnit() {
  if (m_nSelectId == 0) return;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  const bool air = units != nullptr && units->GetUnitType(m_nSelectId) == kAirUnit;
  // The counter advances also when the dispatch then fails.
  if (air) {
    m_lastTile = kAirTiles[m_nAirPlaced % 3];
    ++m_nAirPlaced;
  } else {
    m_lastTile = kOtherTiles[m_nOtherPlaced % 3];
    ++m_nOtherPlaced;
  }
  CTileMap* map = CTileMap::getTileMap();
  const engine::Vec2 point = map != nullptr ? map->convertTileToMapCoord(m_lastTile) : m_lastTile;
  dispatchTroop(m_nSelectId, point);
}

// Takes one unit of this id from the start reply. Troops are searched first, then bosses, and an
// id found in neither only shows the prompt. A troop entry that is used up ends the call at once,
// without a look at the bosses.
void CArenaPreLayer::dispatchTroop(int id, const engine::Vec2& point) {
  msg::start_arena_attack_reply& info = IPublicData::m_arena_battle_info;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // Sends a new unit towards a point beyond the right edge of the screen at half height. On a 1280
  // wide screen an extra of 400 aims at x = 1680. If that tile is not valid or not enabled, the
  // unit gets no order. isLicitTile is asked first, so isEnabled is not asked about a tile it
  // rejects.
  auto walkOff = [map, visible](CEntity* unit, float extra) {
    auto* combat = dynamic_cast<CCombatUnit*>(unit);
    if (combat == nullptr || map == nullptr) return;
    const engine::Vec2 tile =
        map->getTileCoordByScreen(engine::Vec2(visible.width + extra, visible.height / 2));
    if (map->isLicitTile(tile) && map->isEnabled(tile)) {
      combat->GotoTarget(map->convertTileToMapCoord(tile));
    }
  };

  msg::troop_info* entry = nullptr;
  // A valid index picks the entry directly and the id is not compared. Otherwise the first entry
  // with this id is used.
  if (m_nEntryIndex >= 0 && m_nEntryIndex < info.troops_size()) {
    entry = info.mutable_troops(m_nEntryIndex);
  } else {
    for (msg::troop_info& t : *info.mutable_troops()) {
      if (t.id() == id) {
        entry = &t;
        break;
      }
    }
  }
  if (entry != nullptr) {
    if (entry->num() < 1) {
      CPromptMsg::createMsg(kNoneLeftText);
      return;
    }
    entry->set_num(entry->num() - 1);
    if (auto* view =
            dynamic_cast<engine::ui::ScrollView*>(m_pTroopPanel->getChildByName("troop_view"))) {
      itemNumSet(dynamic_cast<CNodeButton*>(view->getChildByName(iconOf(id))), entry->num());
    }
    // In a quick start troops are only counted, not shown, because the battle follows at once. The
    // list filled below, not the units walking on this map, is what reaches the battle.
    if (!m_bQuickStart && mgr != nullptr) {
      CEntity* unit = mgr->createCombatUnit(IPublicData::m_nUID, id, entry->lv(), point, 0);
      if (unit != nullptr) {
        if (CCorpsData* corps = CCorpsData::getCorpsData()) {
          m_nPopulationUsed += CCorpsData::getPopulation(corps->getInfo(id, entry->lv()));
        }
        walkOff(unit, 400);
      }
    }
    // Equal id and level share one entry. Sending id 7 at level 3 twice gives one entry with the
    // number 2, while id 7 at level 4 gets its own.
    for (msg::troop_info& d : m_troops) {
      if (d.id() == id && d.lv() == entry->lv()) {
        d.set_num(d.num() + 1);
        return;
      }
    }
    msg::troop_info* added = m_troops.Add();
    added->set_id(id);
    added->set_lv(entry->lv());
    added->set_num(1);
    return;
  }

  for (int i = 0; i < info.bosses_size(); ++i) {
    const msg::boss_status boss = info.bosses(i);
    if (boss.id() != id) continue;
    if (auto* view =
            dynamic_cast<engine::ui::ScrollView*>(m_pBossPanel->getChildByName("boss_view"))) {
      // A boss exists once, so its button goes straight to zero.
      itemNumSet(dynamic_cast<CNodeButton*>(view->getChildByName(iconOf(id))), 0);
    }
    CEntity* unit = mgr != nullptr
                        ? mgr->createCombatUnit(IPublicData::m_nUID, id, boss.lv(), point, 0)
                        : nullptr;
    if (unit != nullptr) {
      walkOff(unit, 100);
      *m_bosses.Add() = boss;
    }
    // The method returns right after the removal, so the loop never goes on over indices that have
    // shifted.
    info.mutable_bosses()->DeleteSubrange(i, 1);
    return;
  }
  // Reached, for example, by a second tap on a boss button: the button stays in the view, but its
  // boss has already left the reply.
  CPromptMsg::createMsg(kNoneLeftText);
}

// Sends the bosses first and then the troops, through the same placeUnit path as a tap, and ends
// the countdown. The flag is set first because dispatchTroop reads it to leave out the troop
// units.
void CArenaPreLayer::quickStart() {
  m_bQuickStart = true;
  msg::start_arena_attack_reply& info = IPublicData::m_arena_battle_info;
  while (info.bosses_size() > 0) {
    // The length tells whether the dispatch took the boss. It searches troops before bosses, so a
    // boss that shares its id with a troop entry would stay in the list.
    const int before = info.bosses_size();
    m_nSelectId = info.bosses(0).id();
    placeUnit();
    // An id of 0 or one the dispatch cannot take would hold the loop.
    if (info.bosses_size() >= before) info.mutable_bosses()->DeleteSubrange(0, 1);
  }
  CCorpsData* corps = CCorpsData::getCorpsData();
  for (int i = 0; i < info.troops_size(); ++i) {
    const msg::troop_info& t = info.troops(i);
    const int population = corps != nullptr ? CCorpsData::getPopulation(corps->getInfo(t.id(), t.lv())) : 0;
    // Each entry is sent at most its own count of times, by its place in the
    // list, so two entries of one id both end.
    for (int sends = t.num(); sends > 0 && info.troops(i).num() > 0 &&
                              m_nPopulationUsed + population < m_nPopulationCap;
         --sends) {
      m_nSelectId = t.id();
      m_nEntryIndex = i;
      placeUnit();
    }
    // Taps must search by id again. If the index stayed at 0, tapping another item would still
    // take from the first entry.
    m_nEntryIndex = -1;
  }
  m_fCountdown = 0;
}

void CArenaPreLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "btn_start") {
    // The id stays 0 until an item is tapped, although the first troop is already marked. The
    // check is for a selection, not for a deployed unit, and it does not apply when the countdown
    // runs out by itself.
    if (m_nSelectId < 1) {
      CPromptMsg::createMsg(kChooseFirstText);
      return;
    }
    m_fCountdown = 0;
  } else if (name == "btn_quickstart") {
    // The screen stays up until the next update, so a second press in between must not run the
    // quick start again.
    if (m_bQuickStart) return;
    quickStart();
  }
}

void CArenaPreLayer::update(float dt) {
  m_fCountdown -= dt;
  DrawCountDown();
  if (m_fCountdown <= 0) StartBattle();
}

void CArenaPreLayer::DrawCountDown() {
  auto* label = dynamic_cast<engine::ui::Text*>(getChildByTag(kCountdownTag));
  if (label == nullptr) return;
  // The last step usually takes the countdown below zero, which is shown as 0. The cast cuts off
  // the fraction, so 59.98 is shown as 59 seconds.
  const float left = m_fCountdown > 0 ? m_fCountdown : 0;
  const std::string text = ShareFunction::formatTime2(static_cast<long>(left));
  // This runs every frame while the text changes about once a second, so the label is written only
  // when it differs.
  if (label->getString() != text) label->setString(text);
}

// Hands over to the battle once; the flag and the stopped updates keep a second call from creating
// another battle screen.
void CArenaPreLayer::StartBattle() {
  if (m_bStarted) return;
  m_bStarted = true;
  unscheduleUpdate();
  setVisible(false);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene != nullptr) {
    if (engine::LayerColor* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255))) {
      // The cover starts transparent so that it fades in from nothing, 0.3 s in and 0.3 s out. It
      // belongs to the scene because this layer is already hidden and about to leave.
      black->setOpacity(0);
      black->runAction(engine::Sequence::create(engine::FadeIn::create(0.3f),
                                                engine::FadeOut::create(0.3f)));
      scene->addChild(black, LAYER_TAG_PROMPT_Z);
    }
    // Must come before the removal below, since both lists are members of this layer.
    if (CArenaBattleLayer* battle = CArenaBattleLayer::createWithTroop(m_troops, m_bosses)) {
      scene->addChild(battle, battle->getLocalZOrder(), LAYER_TAG_ARENA_BATTLE);
    }
  }
  // Leaving the scene would free this screen in the middle of its own call.
  retain();
  autorelease();
  removeFromParent();
}

void CArenaPreLayer::updatePlayMusic(float) { ShareFunction::MusicPlay(kMusic); }

bool CArenaPreLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CArenaPreLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

void CArenaPreLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  CTileMap* map = CTileMap::getTileMap();
  // One finger moves the map up and down only. The horizontal part is dropped because initData
  // fits the map to the screen width.
  if (map == nullptr || touches.size() != 1) return;
  engine::Vec2 delta(0, touches[0]->getDelta().y);
  map->updatePosition(delta);
}

void CArenaPreLayer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {
  if (CTileMap* map = CTileMap::getTileMap()) map->touchesEnded();
}
