// The home base's share of the script bridge and the tutorial guide: the
// build confirmation, the touch switch, the guide hand on HUD items and the
// animations the scripts play (the troops panel is CBaseLayerTroopPanel.cpp).
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/GuideLayer.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

namespace {

constexpr int kLeftPanelTag = 15;
constexpr int kMapGuideTag = 16;
constexpr int kRightPanelTag = 18;
constexpr int kHandZ = 1000;
constexpr float kAnimationDrawOrder = 2000;


}  // namespace

void CBaseLayer::disableTouch() {
  m_bTouchDisabled = true;
  // A hold or a deployment begun before would still act on its timer.
  cancelTouchTimers();
  m_bHold = false;
}

// With flag false, a hand is put straight onto the HUD node, and child and step are ignored. With
// flag true, tag decides how child is read, and the target found goes to GuideLayer together with
// step.
void CBaseLayer::showGuide(int tag, int child, int step, bool flag) {
  engine::Node* node = hudChild(tag);
  if (!flag) {
    if (node == nullptr) return;
    if (CAnimation* hand =
            CAnimation::createAnimation(GuideLayer::kHandAnimation, engine::Vec2::ZERO)) {
      hand->setTag(GuideLayer::kHandTag);
      // The hand's position is in the node's own coordinates, so half the content size centres it:
      // a node of 80 by 60 puts it at (40, 30).
      hand->setPosition(
          engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
      node->addChild(hand, kHandZ);
    }
    return;
  }
  engine::Node* target = nullptr;
  if (tag == kLeftPanelTag || tag == kRightPanelTag) {
    // On the side panels child is a number within a node name, not a tag: 3 looks for
    // "dwzs_tb_3.png".
    if (node != nullptr)
      target = node->getChildByName(ShareFunction::formatInt("dwzs_tb_%d.png", child));
  } else if (tag == kMapGuideTag) {
    CUnitMgr* units = CUnitMgr::getUnitMgr();
    CTileMap* map = CTileMap::getTileMap();
    if (units == nullptr || map == nullptr) return;
    // For the map, child is the name id of an entity. The first living one of the player's own is
    // guided to; dead ones and other camps are passed over.
    for (CEntity* entity : units->getEntityByNameID(child)) {
      if (entity->getCamp() != IPublicData::m_nUID || entity->isDead()) continue;
      map->moveToScreenCenterByPos(entity->getPosition());
      if (GuideLayer* guide = GuideLayer::getGuideLayer())
        guide->setGuideByMap(step, map->convertMapToTileCoord(entity->getPosition()), true);
      return;
    }
    return;
  } else if (node != nullptr) {
    // A child below 1 means the HUD node itself: 0 guides to the node, 4 to its child with tag 4.
    target = child < 1 ? node : node->getChildByTag(child);
  }
  // Catches a missing HUD node as well as a child that was not found.
  if (target == nullptr) return;
  if (GuideLayer* guide = GuideLayer::getGuideLayer()) guide->setGuide(step, target);
}

// mapPoint is in the map's coordinates, because the animation is added to the map and not to this
// layer.
void CBaseLayer::playAni(int id, const engine::Vec2& mapPoint) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  CAnimation* animation = CAnimation::createAnimation(
      id, engine::Vec2::ZERO,
      [this](int ended, const std::string& movement) { return callbackAniEnd(ended, movement); });
  if (animation == nullptr) return;
  animation->setPosition(mapPoint);
  map->addUnit(animation, kAnimationDrawOrder);
}

bool CBaseLayer::callbackAniEnd(int id, const std::string&) {
  LuaFunc::callAniEnd(id);
  return true;
}

// The scripts are told of the end with id 0, even when car is null.
void CBaseLayer::callbackBasecarEnd(engine::Node* car) {
  if (car != nullptr) car->removeFromParent();
  LuaFunc::callAniEnd(0);
}
