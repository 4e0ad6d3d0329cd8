// The game side of the functions offered to scripts, in their registration
// order. The bindings (LuaFuncBinding.cpp) have checked and read the
// arguments; everything here works on whatever exists and does nothing (or
// answers 0) where its screen, map or unit manager does not.
#include <cmath>
#include <string>
#include <vector>

#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "base/CBuildingMenu.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/ShopUILayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "generals/GeneralInfoLayer.h"
#include "messages/msg.pb.h"
#include "progression/CMedalLayer.h"
#include "progression/CResTransitionLayer.h"
#include "progression/CTaskLayer.h"
#include "progression/VipTipLayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/UserNameSetLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/TalkLayer.h"

namespace {

// The name id by which getEnemyPos finds the building whose x it compares against.
constexpr int kHeadquarters = 10000;
// Tag put on the moving car before it joins the map.
constexpr int kBaseCarTag = 999;
constexpr float kBaseCarDrawOrder = 2000;
// Travel time whatever the distance, so a longer path gives a faster car.
constexpr float kBaseCarSeconds = 0.5f;

// Asked for anew at each use and never kept here. Either manager can be null, so callers test the
// result before going through it.
CUnitMgr* units() { return CUnitMgr::getUnitMgr(); }
CTileMap* tileMap() { return CTileMap::getTileMap(); }

// The player's own living entities of a name id, in the unit manager's order.
std::vector<CEntity*> ownLiving(int nameId) {
  // Empty both without a unit manager and without a match, so callers must test empty() before
  // front(). Where several entities match, front() is simply the first one the manager listed.
  std::vector<CEntity*> out;
  if (units() == nullptr) return out;
  // An entity is the player's own when its camp number equals the player's user id.
  for (CEntity* e : units()->getEntityByNameID(nameId))
    if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) out.push_back(e);
  return out;
}

// Living entities of a camp (negative: every camp).
std::vector<CEntity*> living(int camp) {
  // The entities are gathered into a separate vector first, so a caller that gives orders to them
  // or kills them walks this list and not the manager's own.
  std::vector<CEntity*> out;
  if (units() != nullptr) units()->getAllUnit(camp, out, false);
  return out;
}

// 0 is what scripts get for "no entity", the same answer as when a manager is missing.
int entityIdOf(CEntity* entity) { return entity != nullptr ? entity->getEntityID() : 0; }

// The guide hook of a screen of class T; a child of another class under
// the tag answers nothing.
template <class T>
engine::Node* hookOf(engine::Node* screen, int a, int b) {
  // The cast gives null for a null screen as well as for one of another class, so one test covers
  // both.
  auto* layer = dynamic_cast<T*>(screen);
  return layer != nullptr ? layer->getUINode(a, b) : nullptr;
}

// The guide target of a screen, as its guide hook finds it; a tag with no
// screen class of its own answers by the generic child rule.
engine::Node* guideTarget(int tag, engine::Node* screen, int a, int b) {
  switch (tag) {
    case LAYER_TAG_SHOP: {
      // Written out instead of using hookOf because the shop needs a second call after its hook.
      auto* shop = dynamic_cast<ShopUILayer*>(screen);
      if (shop == nullptr) return nullptr;
      engine::Node* node = shop->getUINode(a, b);
      // The node is looked up before skipTask, so the hook answers for the shop as it was until
      // then. skipTask depends on b alone and runs even when no node was found.
      if (b >= 1) shop->skipTask(b);
      return node;
    }
    case LAYER_TAG_TIPS:
      return hookOf<CTipsLayer>(screen, a, b);
    case LAYER_TAG_TROOPS_PRODUCE:
      return hookOf<TroopsProduceLayer>(screen, a, b);
    case LAYER_TAG_BATTLE_SELECT:
      return hookOf<BattleSelectLayer>(screen, a, b);
    case LAYER_TAG_PVE_LEVEL_SELECT:
      return hookOf<PVELevelSelectLayer>(screen, a, b);
    case LAYER_TAG_WIPE_OUT:
      return hookOf<WipeOutLayer>(screen, a, b);
    case LAYER_TAG_COMMAND_CENTER:
      return hookOf<CommandCenterLayer>(screen, a, b);
    case LAYER_TAG_JJC_MAIN:
      return hookOf<JJCMainViewLayer>(screen, a, b);
    case LAYER_TAG_JJC_ENEMY:
      return hookOf<JJCEnemyMsgLayer>(screen, a, b);
    case LAYER_TAG_MEDAL:
      return hookOf<CMedalLayer>(screen, a, b);
    case LAYER_TAG_BUILDING_INFO:
      // Building panels share the tag: the boss panel and the general panel
      // each answer through their own hook, the others answer nothing.
      if (dynamic_cast<GeneralInfoLayer*>(screen) != nullptr)
        return hookOf<GeneralInfoLayer>(screen, a, b);
      // For a panel that is neither of the two, this cast fails and the result is null.
      return hookOf<BossInfoLayer>(screen, a, b);
    case LAYER_TAG_RES_TRANSITION:
      return hookOf<CResTransitionLayer>(screen, a, b);
    case LAYER_TAG_BATTLE:
      return hookOf<CBattleBaseLayer>(screen, a, b);
    case LAYER_TAG_TASK:
      return hookOf<CTaskLayer>(screen, a, b);
    default:
      return ShareFunction::getChildByTags(screen, a, b);
  }
}

}  // namespace

// Builds the vector type that the tile and offset parameters below take.
engine::Vec2 LuaFunc::Vec2Maker(float x, float y) { return engine::Vec2(x, y); }

// Returns the new building's entity id, or 0 when nothing was created. Unlike buildBuildingUnit,
// it passes on the level and entity id the script gives and does not start a building process on
// the base layer.
int LuaFunc::createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& tile,
                                int entityId) {
  if (units() == nullptr || tileMap() == nullptr) return 0;
  // New units are placed at the tile's birth point; move orders, effects and planned buildings use
  // convertTileToMapCoord instead. The two need not give the same point, so don't swap them.
  const engine::Vec2 point = tileMap()->getBirthPoint(tile, 0);
  return entityIdOf(units()->createBuildingUnit(camp, nameId, lv, point, entityId, true));
}

int LuaFunc::createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& tile,
                              int entityId) {
  if (units() == nullptr || tileMap() == nullptr) return 0;
  const engine::Vec2 point = tileMap()->getBirthPoint(tile, 0);
  // The unit manager raises callEntityCreate(nameId) for the new unit.
  return entityIdOf(units()->createCombatUnit(camp, nameId, lv, point, entityId));
}

// Both ends are given as tiles and converted here. No ids come back, so a script that needs one of
// the pieces has to find it another way.
void LuaFunc::createRampart(int camp, int lv, const engine::Vec2& fromTile,
                            const engine::Vec2& toTile) {
  if (units() == nullptr || tileMap() == nullptr) return;
  units()->createRampart(camp, lv, tileMap()->convertTileToMapCoord(fromTile),
                         tileMap()->convertTileToMapCoord(toTile));
}

void LuaFunc::setBuildingRes(int entityId, int type, int amount) {
  if (units() == nullptr) return;
  // An unknown id and the id of something other than a building both end as null here and are
  // ignored.
  if (auto* building = dynamic_cast<CBuildingUnit*>(units()->getEntityByID(entityId)))
    building->addStoreResource(type, amount);
}

// The three resource getters read the battle info message directly. A protobuf field that was not
// set reads as its default, so no presence check is needed.
int LuaFunc::getResGold() { return IPublicData::m_battle_info.resource().gold(); }
int LuaFunc::getResSteel() { return IPublicData::m_battle_info.resource().steel(); }
int LuaFunc::getResOil() { return IPublicData::m_battle_info.resource().oil(); }

void LuaFunc::showTroopLayer(bool show) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showTroopLayer(show);
}

void LuaFunc::showBaseUI(int part, bool visible) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showUI(part, visible);
}

int LuaFunc::getUserID() { return IPublicData::m_nUID; }

void LuaFunc::addTroopLayerArmy(int id, int lv, int count) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->addTroopLayerArmy(id, lv, count);
}

void LuaFunc::addTroopLayerSkill(int id, int lv, int count) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->addTroopLayerSkill(id, lv, count);
}

// The level and the entity id from the script are accepted but not used: the building is created
// with 0 for both. Returns its entity id, or 0 on failure.
int LuaFunc::buildBuildingUnit(int camp, int nameId, int, const engine::Vec2& tile, int) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  // The base layer is checked before anything is created; otherwise a building could be left in
  // the unit manager with nobody to start its construction.
  if (base == nullptr || units() == nullptr || tileMap() == nullptr) return 0;
  auto* building = dynamic_cast<CBuildingUnit*>(units()->createBuildingUnit(
      camp, nameId, 0, tileMap()->convertTileToMapCoord(tile), 0, false));
  if (building == nullptr) return 0;
  // Marked as planned before buildStart, so the base layer receives it already in that state.
  building->setPlanBuild(true);
  base->buildStart(building);
  return building->getEntityID();
}

// Sends the camp's combat units to one common point and returns how many got the order. A camp
// with 3 combat units and 2 buildings answers 3. A negative camp moves the units of every camp.
int LuaFunc::moveAllUnit(int camp, const engine::Vec2& tile) {
  if (tileMap() == nullptr) return 0;
  const engine::Vec2 point = tileMap()->convertTileToMapCoord(tile);
  int ordered = 0;
  for (CEntity* e : living(camp)) {
    if (auto* unit = dynamic_cast<CCombatUnit*>(e)) {
      unit->GotoTarget(point);
      ++ordered;
    }
  }
  return ordered;
}

// Takes the entity out through the unit manager at once, whereas killAllUnit lets its entities die
// through delayDead. An id the manager does not know is ignored.
void LuaFunc::removeUnit(int entityId) {
  if (units() == nullptr) return;
  if (CEntity* e = units()->getEntityByID(entityId)) units()->removeUnit(e);
}

// Builds the settlement screen from plain numbers by filling the messages it reads. Oil is not
// among the arguments and stays unset.
void LuaFunc::showResultLayer(int gold, int steel, int diamond, int star) {
  msg::battle_end_info info;
  info.set_star(star);
  msg::resource_info* resource = info.mutable_resource();
  resource->set_gold(gold);
  resource->set_steel(steel);
  resource->set_diamond(diamond);
  WinSettlementLayer* settlement = WinSettlementLayer::createWithData(info, nullptr);
  if (settlement == nullptr) return;
  // The same resources go in a second time as the reward, because the screen takes the battle's
  // end and the reward as separate messages.
  msg::end_attack_reward reward;
  *reward.mutable_resource() = info.resource();
  settlement->setReward(reward);
}

void LuaFunc::finishTaskCond(int taskId, int value) {
  CCommonHandleMsg::getInstance()->sendFinishTaskCond(taskId, value);
}

void LuaFunc::showTalk(int talkId) {
  // The old talk goes first, so the new one does not open on top of it.
  if (engine::Node* old = ShareFunction::getLayerByTag(LAYER_TAG_TALK)) old->removeFromParent();
  if (TalkLayer* talk = TalkLayer::create()) talk->setTalkID(talkId);
}

void LuaFunc::finishTask(int taskId) {
  // The guide ends before the reward is requested, so a step of the finished task does not stay up
  // during the request.
  GuideLayer::stopGuide();
  CCommonHandleMsg::getInstance()->sendGetTaskReward(1, taskId, false);
}

// With several buildings of the kind, the first in the manager's order counts, not the highest:
// levels 3 and 5 in that order answer 3. None at all answers -1, which stays distinct from the
// level 0 that buildBuildingUnit gives a planned building.
int LuaFunc::getBuildLv(int nameId) {
  const std::vector<CEntity*> own = ownLiving(nameId);
  return own.empty() ? -1 : own.front()->getLv();
}

// Played through the base layer, so a map alone is not enough for the effect to show.
void LuaFunc::playAni(int animationId, const engine::Vec2& tile) {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base == nullptr || tileMap() == nullptr) return;
  base->playAni(animationId, tileMap()->convertTileToMapCoord(tile));
}

void LuaFunc::showGuide(int tag, int child, int step, bool flag) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showGuide(tag, child, step, flag);
}

void LuaFunc::showGuideInMap(const engine::Vec2& tile, int step) {
  // Without a map the step would have no point to show and would swallow
  // every touch: the guide ends instead.
  if (tileMap() == nullptr) {
    engine::log("LuaFunc::showGuideInMap: step %d without a map: the guide stops", step);
    GuideLayer::stopGuide();
    return;
  }
  if (GuideLayer* guide = GuideLayer::getGuideLayer()) guide->setGuideByMap(step, tile, false);
}

// The argument is ignored: whichever guide is running ends.
void LuaFunc::stopGuide(int) { GuideLayer::stopGuide(); }

// The base layer is asked first and the battle screen only when there is no base layer. 0 can
// therefore mean no such troops or neither screen.
int LuaFunc::getTroopNum(int id) {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) return base->getTroopNum(id);
  if (auto* battle = dynamic_cast<CBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BATTLE)))
    return battle->getTroopNum(id);
  return 0;
}

void LuaFunc::showGuideLayer(int tag, int a, int b, int step) {
  engine::Node* screen = ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(tag));
  if (screen == nullptr) return;
  engine::Node* target = guideTarget(tag, screen, a, b);
  // With no target the current guide stays as it is, unlike showGuideInMap, which ends it when
  // there is no map. For the shop, skipTask may already have run by then.
  if (target == nullptr) return;
  if (GuideLayer* guide = GuideLayer::getGuideLayer()) guide->setGuide(step, target);
}

// Only camp and death are checked, so a building still marked as planned counts too if the manager
// lists it.
int LuaFunc::getBuildNum(int nameId) { return static_cast<int>(ownLiving(nameId).size()); }

int LuaFunc::getPopulation(bool withTraining) {
  // Widened before the addition: 2,000,000,000 current and 500,000,000 training troops make
  // 2,500,000,000, more than an int holds. The true total reaches truncToInt, and a double
  // represents sums of this size exactly.
  const long long total = static_cast<long long>(IPublicData::m_nCurTroops) +
                          (withTraining ? IPublicData::m_nTrainingTroops : 0);
  return saturate::truncToInt(static_cast<double>(total));
}

void LuaFunc::killAllUnit(int camp) {
  // A negative camp kills the entities of every camp, buildings included. The loop runs over the
  // list made by living(), so whatever delayDead does to the manager's own lists does not disturb
  // it.
  for (CEntity* e : living(camp)) e->delayDead();
  if (tileMap() != nullptr) tileMap()->clearUnable();
}

// The offset is a step relative to where the map is now, not a position to go to.
void LuaFunc::moveMap(const engine::Vec2& offset) {
  if (tileMap() == nullptr) return;
  // One non-finite step would leave the map's position not a number for good.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
    engine::log("LuaFunc::moveMap: offset (%f, %f) ignored", static_cast<double>(offset.x),
                static_cast<double>(offset.y));
    return;
  }
  // updatePosition gets a copy of its own, so the caller's offset stays as given.
  engine::Vec2 delta = offset;
  tileMap()->updatePosition(delta);
}

void LuaFunc::accAllUnit(int camp, float factor, float duration) {
  // Written as !(factor > 0) because a NaN fails every comparison: factor <= 0 would let it
  // through. Infinity is caught by isfinite. A zero or negative duration passes and is left to
  // burstUp.
  if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(duration)) {
    engine::log("LuaFunc::accAllUnit: factor %f for %f s ignored", static_cast<double>(factor),
                static_cast<double>(duration));
    return;
  }
  // Buildings of the camp are passed over.
  for (CEntity* e : living(camp))
    if (dynamic_cast<CCombatUnit*>(e) != nullptr) e->burstUp(factor, duration, false);
}

void LuaFunc::setShopTouch(bool enabled) {
  if (auto* shop = dynamic_cast<ShopUILayer*>(ShareFunction::getLayerByTag(LAYER_TAG_SHOP)))
    shop->setTouch(enabled);
}

// The new layer is neither kept nor added to a scene here; showing itself is left to create(), as
// in showVipTip.
void LuaFunc::showRename() { UserNameSetLayer::create(false, 0); }

// Answers one of two fixed tiles, chosen by the side of the headquarters on which the player's
// first living entity of this name id stands. With the headquarters at x 500, an entity at 300
// gives (2, 19) and one at 700 gives (20, 3); the same x gives (2, 19).
engine::Vec2 LuaFunc::getEnemyPos(int nameId) {
  const std::vector<CEntity*> headquarters = ownLiving(kHeadquarters);
  // Without a headquarters the comparison is made against x 0.
  const float reference = headquarters.empty() ? 0.0f : headquarters.front()->getPositionX();
  const std::vector<CEntity*> own = ownLiving(nameId);
  // The zero vector means the player has no such entity, so a script can tell it from both real
  // answers.
  if (own.empty()) return engine::Vec2::ZERO;
  return own.front()->getPositionX() <= reference ? engine::Vec2(2, 19) : engine::Vec2(20, 3);
}

void LuaFunc::showVipTip() { VipTipLayer::create(); }

void LuaFunc::callBattleOpen(int openTag, bool showUnlock) {
  // The open tag only rises: with 7 stored, a call with 5 leaves 7 and one with 9 stores 9. The
  // unlock flag, by contrast, is overwritten by each call. Both are static, so they can be set
  // while no battle selection is open.
  if (openTag > BattleSelectLayer::m_nOpenTag) BattleSelectLayer::m_nOpenTag = openTag;
  BattleSelectLayer::m_bShowUnLock = showUnlock;
}

bool LuaFunc::isLayerOpen(int tag) {
  return ShareFunction::getLayerByTag(static_cast<LAYER_TAG>(tag)) != nullptr;
}

// The menu is looked for only among the running scene's direct children. No scene, no menu and a
// child of another class under the tag all answer 0.
int LuaFunc::getMenuNameID() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  auto* menu = scene != nullptr
                   ? dynamic_cast<CBuildingMenu*>(scene->getChildByTag(CBuildingMenu::kTag))
                   : nullptr;
  return menu != nullptr ? menu->getNameID() : 0;
}

// Drives a car picture from one tile to the other and hands it to the base layer on arrival.
// Nothing stops a second call from starting another car beside the first.
void LuaFunc::playbasecar(const engine::Vec2& fromTile, const engine::Vec2& toTile) {
  CTileMap* map = tileMap();
  if (map == nullptr) return;
  const engine::Vec2 from = map->convertTileToMapCoord(fromTile);
  const engine::Vec2 to = map->convertTileToMapCoord(toTile);
  // The file name carries the RESOLUTION number, so a picture must exist for the value in use.
  engine::Sprite* car =
      engine::Sprite::create(ShareFunction::formatInt("animation/basecar@%d.png", RESOLUTION));
  if (car == nullptr) {
    engine::log("LuaFunc::playbasecar: no car picture");
    return;
  }
  car->setPosition(from);
  car->setTag(kBaseCarTag);
  map->addUnit(car, kBaseCarDrawOrder);
  // The action runs on the car, so the car is alive when the call comes.
  car->runAction(engine::Sequence::create(engine::MoveTo::create(kBaseCarSeconds, to),
                                          engine::CallFunc::create([car] {
                                            // The base layer is looked up on arrival and not
                                            // captured, since it may have gone during the drive.
                                            // With one, the car is passed on to its callback;
                                            // without one, the car removes itself, or it would
                                            // stay on the map.
                                            if (CBaseLayer* base = CBaseLayer::getBaseLayer())
                                              base->callbackBasecarEnd(car);
                                            else
                                              car->removeFromParent();
                                          })));
}

// Clears the running scene down to its chat, base and talk layers, then opens the battle selection
// if that is the tag. Any other tag only does the clearing.
void LuaFunc::openLayer(int tag) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  // A copy: removing a layer (with its clean-up and the events of its
  // destructor) changes the scene's list. Each layer stays alive until the
  // pass is over, so one removed while it runs a handler returns safely.
  const engine::Vector<engine::Node*> children = scene->getChildren();
  for (engine::Node* child : children) {
    // Children that are not layers stay where they are.
    if (dynamic_cast<engine::Layer*>(child) == nullptr) continue;
    const int childTag = child->getTag();
    if (childTag == LAYER_TAG_CHAT || childTag == LAYER_TAG_BASE || childTag == LAYER_TAG_TALK)
      continue;
    child->removeFromParent();
  }
  // Opened after the pass, so a battle selection that was already up is gone before the new one
  // comes. The flag is set before create(), so the new layer finds it set from the start.
  if (tag == LAYER_TAG_BATTLE_SELECT) {
    BattleSelectLayer::m_bShowUnLock = true;
    BattleSelectLayer::create();
  }
}

void LuaFunc::disableTouch() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->disableTouch();
}
