// The home base's share of the script bridge and the tutorial guide: the
// build confirmation, the touch switch, the troops panel the scripts fill,
// the guide hand on HUD items and the animations the scripts play.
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
constexpr int kFirstSkillId = 100001;
constexpr float kPanelZ = 10;
constexpr int kHandZ = 1000;
constexpr float kAnimationDrawOrder = 2000;


}  // namespace

void CBaseLayer::disableTouch() { m_bTouchDisabled = true; }

void CBaseLayer::showTroopLayer(bool show) {
  if (m_pTroopPanel != nullptr) {
    m_pTroopPanel->removeFromParent();
    if (m_pSkillPanel != nullptr) m_pSkillPanel->removeFromParent();
    m_pTroopPanel = nullptr;
    m_pSkillPanel = nullptr;
    m_vecTroopItems.clear();
    m_vecSkillItems.clear();
    m_nSelectItemID = -1;
    m_pCurSelectItem = nullptr;
  }
  if (!show || m_pUILayout == nullptr) return;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        ui->getPlist("battle", RESOLUTION));
  }
  auto panel = [&](const char* item, float width, float x, int tag) -> engine::Node* {
    engine::Vec2 anchor, inset;
    if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, item, anchor, inset);
    engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(
        "zd_dw_fzk.png", engine::Rect(inset.x, inset.y, 1, 1));
    if (sprite == nullptr) {
      engine::log("CBaseLayer: troops panel %d without its picture", tag);
      return nullptr;
    }
    sprite->setContentSize(engine::Size(width * uiScale(), 194 * uiScale()));
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(engine::Vec2(x, 0));
    m_pUILayout->addChild(sprite, static_cast<int>(kPanelZ), tag);
    return sprite;
  };
  m_pTroopPanel = panel("zd_dw_fzk_left", 920, 0, kLeftPanelTag);
  m_pSkillPanel =
      panel("zd_dw_fzk_right", 700, m_pUILayout->getContentSize().width, kRightPanelTag);
}

void CBaseLayer::addTroopLayerArmy(int id, int lv, int count) {
  addTroopItem(ShareFunction::formatInt("dwzs_tb_%d.png", id), 0, id, lv, count);
  std::string sheet;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  if (units != nullptr && units->GetUnitFrame(id, sheet))
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

void CBaseLayer::addTroopLayerSkill(int id, int lv, int count) {
  addTroopItem(ShareFunction::formatInt("jn_xtu_%d.png", id), 1, id, lv, count);
}

void CBaseLayer::addTroopItem(const std::string& frame, int type, int id, int lv, int count) {
  const bool left = id < kFirstSkillId;
  engine::Node* panel = left ? m_pTroopPanel : m_pSkillPanel;
  if (panel == nullptr) {
    engine::log("CBaseLayer: troops entry %d without a panel", id);
    return;
  }
  std::vector<TROOP_ITEM>& items = left ? m_vecTroopItems : m_vecSkillItems;
  CNodeButton* button =
      CNodeButton::create(engine::Sprite::createWithSpriteFrameName(frame), nullptr, nullptr);
  if (button == nullptr) {
    engine::log("CBaseLayer: troops entry %s could not be made", frame.c_str());
    return;
  }
  const int n = static_cast<int>(items.size());
  button->setName(frame);
  button->setAnchorPoint(engine::Vec2(0, 0.5f));
  button->setPosition(engine::Vec2(30 + (button->getContentSize().width + 29) * n,
                                   panel->getContentSize().height / 2));
  panel->addChild(button, 100 - n);
  TROOP_ITEM item;
  item.id = id;
  item.value1 = lv;
  item.value2 = type;
  item.count = count;
  item.item = button;
  items.push_back(item);
}

int CBaseLayer::getTroopNum(int id) {
  for (const TROOP_ITEM& item : m_vecTroopItems)
    if (item.id == id) return item.count;
  for (const TROOP_ITEM& item : m_vecSkillItems)
    if (item.id == id) return item.count;
  return 0;
}

void CBaseLayer::showGuide(int tag, int child, int step, bool flag) {
  engine::Node* node = hudChild(tag);
  if (!flag) {
    if (node == nullptr) return;
    if (CAnimation* hand =
            CAnimation::createAnimation(GuideLayer::kHandAnimation, engine::Vec2::ZERO)) {
      hand->setTag(GuideLayer::kHandTag);
      hand->setPosition(
          engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
      node->addChild(hand, kHandZ);
    }
    return;
  }
  engine::Node* target = nullptr;
  if (tag == kLeftPanelTag || tag == kRightPanelTag) {
    if (node != nullptr)
      target = node->getChildByName(ShareFunction::formatInt("dwzs_tb_%d.png", child));
  } else if (tag == kMapGuideTag) {
    CUnitMgr* units = CUnitMgr::getUnitMgr();
    CTileMap* map = CTileMap::getTileMap();
    if (units == nullptr || map == nullptr) return;
    for (CEntity* entity : units->getEntityByNameID(child)) {
      if (entity->getCamp() != IPublicData::m_nUID || entity->isDead()) continue;
      map->moveToScreenCenterByPos(entity->getPosition());
      if (GuideLayer* guide = GuideLayer::getGuideLayer())
        guide->setGuideByMap(step, map->convertMapToTileCoord(entity->getPosition()), true);
      return;
    }
    return;
  } else if (node != nullptr) {
    target = child < 1 ? node : node->getChildByTag(child);
  }
  if (target == nullptr) return;
  if (GuideLayer* guide = GuideLayer::getGuideLayer()) guide->setGuide(step, target);
}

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

void CBaseLayer::callbackBasecarEnd(engine::Node* car) {
  if (car != nullptr) car->removeFromParent();
  LuaFunc::callAniEnd(0);
}
