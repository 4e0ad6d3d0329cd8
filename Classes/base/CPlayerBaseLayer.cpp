/*
 * Builds a view-only screen of another player's base from IPublicData::m_battle_info. init makes
 * the parts that need no map (unit manager, mask, listeners, player panel, back button) and adds
 * the view to the running scene itself. A timer then runs updateInitBuildings, which swaps in a
 * fresh tile map and has initData place buildings and bosses and fill the panel's texts. The
 * single-touch and all-at-once handlers share the swallow flag and m_vecTouchTiles, which together
 * decide whether a drag reaches the map. The way out runs from selectEvent through a transition to
 * the static returnBase.
 */
#include "base/CPlayerBaseLayer.h"

#include <algorithm>

#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/LayerTouch.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {

constexpr int kUnitWall = 1;

}  // namespace

CPlayerBaseLayer* CPlayerBaseLayer::create() { return engine::createNode<CPlayerBaseLayer>(); }

// The listener is taken off the dispatcher while the reference from init still keeps it valid, and
// only then released. The entity callback is static and would outlive the view, so it is cleared
// here, and a home base that still exists is made visible again.
CPlayerBaseLayer::~CPlayerBaseLayer() {
  if (m_pSingleListener != nullptr) {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pSingleListener);
    m_pSingleListener->release();
  }
  CEntity::m_pCallBack = nullptr;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(true);
}

// Fails without a running scene, because the view adds itself there as its last step. A missing
// UIConfig is tolerated: the panel then keeps the top-left anchor and zero offset set below.
bool CPlayerBaseLayer::init() {
  engine::log("before CPlayerBaseLayer::init");
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) {
    const std::string plist = ui->getPlist("battle", RESOLUTION);
    if (!plist.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  }
  CUnitMgr* units = CUnitMgr::create();
  if (units != nullptr) addChild(units);

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float scale = screenScale(visible);
  engine::Sprite* mask = frameSprite("base_mask.png");
  const engine::Size maskSize = mask->getContentSize();
  // A picture without a size stays unscaled, which avoids a division by zero. Otherwise the mask
  // becomes 20 points larger than the screen on each axis: a visible width of 1280 and a picture
  // 650 wide give 1300 / 650 = 2.
  if (maskSize.width > 0 && maskSize.height > 0) {
    mask->setScaleX((visible.width + 20) / maskSize.width);
    mask->setScaleY((visible.height + 20) / maskSize.height);
  }
  mask->setPosition(Vec2(visible.width / 2, visible.height / 2));
  addChild(mask, 5);

  LayerTouch touch;
  touch.attach(this, true);
  m_pSingleListener = touch.single;
  // The view holds its own reference because the touch handlers and the destructor go on using
  // this pointer.
  m_pSingleListener->retain();

  Vec2 anchor(0, 1);
  Vec2 offset;
  if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, "zjm_yhxx_tb_2", anchor, offset);
  engine::ui::Button* panel =
      engine::ui::Button::create("zjm_yhxx_tb.png", "zjm_yhxx_tb.png", "zjm_yhxx_tb.png",
                                 engine::ui::Widget::TextureResType::PLIST);
  if (panel != nullptr) {
    panel->setName("btn_exp");
    panel->setAnchorPoint(anchor);
    // The offset counts from the top edge, so a negative y moves the panel down: height 720 with
    // offset.y -10 gives 710.
    panel->setPosition(Vec2(offset.x, visible.height + offset.y));
    panel->setScale(scale);
    addChild(panel, 1000);
    engine::Sprite* bar = frameSprite("zjm_jdt_bg.png");
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(160 * uiScale(), 52 * uiScale()));
    panel->addChild(bar, 1000);
    engine::Sprite* frame = frameSprite("zjm_jdt_bg_zk.png");
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setPosition(Vec2(-9 * uiScale(), 0));
    bar->addChild(frame, 10);
    m_pNameText = engine::ui::Text::create("", "Microsoft YaHei", 28 * uiScale());
    if (m_pNameText != nullptr) {
      m_pNameText->setAnchorPoint(Vec2(0, 0.5f));
      m_pNameText->setPosition(Vec2(14 * uiScale(), bar->getContentSize().height / 2));
      bar->addChild(m_pNameText, 1000);
    }
    m_pLevelLabel = engine::Label::createWithSystemFont("", "Microsoft YaHei", 55 * uiScale());
    if (m_pLevelLabel != nullptr) {
      m_pLevelLabel->setPosition(Vec2(72 * uiScale(), 80 * uiScale()));
      panel->addChild(m_pLevelLabel);
    }
  }
  if (CNodeButton* back = createBtn("tyan_hs_hb_btn.png", 832, Vec2(0, 0), Vec2(offset.x, 50))) {
    // selectEvent recognises the button by this name, so the two strings must stay the same.
    back->setName("btn_end");
    back->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
      selectEvent(sender, t);
    });
    back->setScale(scale);
    addChild(back, 1000);
  }
  engine::log("after CPlayerBaseLayer::init");
  setLocalZOrder(1001);
  scheduleOnce([this](float dt) { updateInitBuildings(dt); }, 0.1f, "updateInitBuildings");
  scheduleOnce([this](float dt) { updatePlayMusic(dt); }, 2.0f, "updatePlayMusic");
  scene->addChild(this, 1001);
  return true;
}

CNodeButton* CPlayerBaseLayer::createBtn(const char* picture, int textId, const Vec2& anchor,
                                         const Vec2& position, int /*cost*/,
                                         const char* /*costPicture*/) {
  return CNodeButton::createCaptioned(picture, CMsgTxt::getMsgTxt(textId), 36 * uiScale(), anchor,
                                      position);
}

// Clears what an earlier build left before making the new map, so that initData finds only the new
// one as current. The transition is stopped at the end even when initData gave up, so a failed map
// does not leave the screen covered by it.
void CPlayerBaseLayer::updateInitBuildings(float /*dt*/) {
  m_vecBosses.clear();
  m_vecTouchTiles.clear();
  if (CUnitMgr* units = CUnitMgr::getUnitMgr()) units->removeAllUnit();
  if (CTileMap* old = CTileMap::getTileMap()) old->removeFromParent();
  if (CTileMap* map =
          CTileMap::createWithMap(IPublicData::m_battle_info.map_index(), "base@%d.tmx", 1, true))
    addChild(map);
  initData(false);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    if (auto* transition =
            dynamic_cast<CTransitionLayer*>(scene->getChildByTag(LAYER_TAG_TRANSITION)))
      transition->stopTrans();
  }
}

// Needs the unit manager from init and the map from updateInitBuildings; without either it logs
// and leaves the panel's texts empty. Buildings come before bosses, since a boss is placed at the
// position of a building already made.
void CPlayerBaseLayer::initData(bool /*flag*/) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  if (units == nullptr || map == nullptr) {
    engine::log("CPlayerBaseLayer::initData without a map or unit manager");
    return;
  }
  const msg::battle_start_info& info = IPublicData::m_battle_info;
  const int defender = info.def_user().uid();
  for (const msg::build_info& build : info.builds()) {
    const Vec2 point = map->convertTileToMapCoord(
        Vec2(static_cast<float>(build.posx()), static_cast<float>(build.posy())));
    auto* building = dynamic_cast<CBuildingUnit*>(
        units->createBuildingUnit(defender, build.type(), build.lv(), point, build.id(), true));
    // One building that cannot be made is logged and skipped, and the rest of the base still
    // appears.
    if (building == nullptr) {
      engine::log("CPlayerBaseLayer: building %d (kind %d) not made", build.id(), build.type());
      continue;
    }
    // A destroyed building becomes a ruin and skips the steps below, so life 0 with a build_time
    // of 300 shows no countdown.
    if (build.life() < 1) {
      building->setDead();
      continue;
    }
    if (building->getType() == kUnitWall && build.flag() > 0) {
      if (CAnimation* animation = CAnimation::createAnimation(91, Vec2()))
        building->addChild(animation, 2000);
    }
    if (build.build_time() > 0) building->setBuildTime(build.build_time());
  }
  if (m_pNameText != nullptr) m_pNameText->setString(info.def_user().nickname());
  if (m_pLevelLabel != nullptr)
    m_pLevelLabel->setString(ShareFunction::formatInt("%d", info.def_user().lv()));
  for (const msg::boss_status& boss : info.bosses()) {
    // The viewing player's own bosses are not shown in someone else's base.
    if (boss.uid() == IPublicData::m_nUID) continue;
    CEntity* home = nullptr;
    // Several buildings can share a name id, so the camp must match the boss's owner too; the
    // first match is taken.
    for (CEntity* entity : units->getEntityByNameID(boss.build_id())) {
      if (entity->getCamp() == boss.uid()) {
        home = entity;
        break;
      }
    }
    // A boss without such a building is left out of the view and of m_vecBosses, which therefore
    // lists just the bosses that were placed.
    if (home == nullptr) continue;
    auto* unit = dynamic_cast<CCombatUnit*>(
        units->createCombatUnit(boss.uid(), boss.id(), boss.lv(), home->getPosition(), 0));
    if (unit == nullptr) continue;
    unit->setDef(true);
    m_vecBosses.push_back(boss);
  }
  map->showUnable(false);
}

void CPlayerBaseLayer::updatePlayMusic(float /*dt*/) { ShareFunction::MusicPlay(22); }

void CPlayerBaseLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "btn_end") return;
  // The callback captures nothing, so it stays valid if the view is removed before the transition
  // calls it.
  CTransitionLayer::createWithCallback([] { CPlayerBaseLayer::returnBase(); });
}

void CPlayerBaseLayer::returnBase() {
  // Static, and the view is found again: the transition calls this after
  // the view may have gone, and nothing of the view is touched once it is
  // removed.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene != nullptr) {
    for (engine::Node* child : scene->getChildren()) {
      if (dynamic_cast<CPlayerBaseLayer*>(child) != nullptr) {
        // Removing the child changes the list being walked, so the loop has to stop right here.
        child->removeFromParent();
        break;
      }
    }
  }
  IPublicData::resetData();
  // The old home base is removed before its successor is created, so the two do not stand in the
  // scene together.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  CBaseLayer::create();
}

bool CPlayerBaseLayer::isSwallowing() const {
  return m_pSingleListener != nullptr && m_pSingleListener->isSwallowTouches();
}

// Claiming every touch is what makes the moved and ended calls for it arrive.
bool CPlayerBaseLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Once a finger moves, the touch is no longer swallowed, so the all-at-once handlers below can see
// it and move the map. onTouchesEnded turns swallowing back on.
void CPlayerBaseLayer::onTouchMoved(engine::Touch*, engine::Event*) {
  m_bMoving = true;
  if (m_pSingleListener != nullptr) m_pSingleListener->setSwallowTouches(false);
}

void CPlayerBaseLayer::onTouchEnded(engine::Touch*, engine::Event*) { m_bMoving = false; }

// One finger pans by its last step. With more, the first two drive the map's two-finger gesture,
// and the tiles under all the fingers are noted for onTouchesEnded.
void CPlayerBaseLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || touches.empty()) return;
  if (touches.size() == 1) {
    Vec2 delta = touches[0]->getDelta();
    map->updatePosition(delta);
    return;
  }
  Vec2 a = touches[0]->getLocation();
  Vec2 b = touches[1]->getLocation();
  map->touchesMoved(a, b);
  // The list is rebuilt on each move, so it holds the latest finger positions and not a trail.
  m_vecTouchTiles.clear();
  for (engine::Touch* touch : touches)
    m_vecTouchTiles.push_back(map->getTileCoordByScreen(touch->getLocation()));
}

void CPlayerBaseLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->touchesEnded();
  if (touches.empty()) return;
  const Vec2 tile = map->getTileCoordByScreen(touches[0]->getLocation());
  auto found = std::find(m_vecTouchTiles.begin(), m_vecTouchTiles.end(), tile);
  // A finger lifted from a noted tile belongs to a gesture that may still have others down, so
  // swallowing stays off. After a pinch on tiles (4,7) and (9,2), lifting at (4,7) leaves (9,2) in
  // the list and returns.
  if (found != m_vecTouchTiles.end()) {
    m_vecTouchTiles.erase(found);
    return;
  }
  m_vecTouchTiles.clear();
  if (m_pSingleListener != nullptr) m_pSingleListener->setSwallowTouches(true);
}
