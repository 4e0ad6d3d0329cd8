// The troops panel the scripts put along the bottom of the home base's HUD:
// two rows of entry buttons (troops left, skills right), the entry the
// player picks, and the units a map touch then deploys from it (the touch
// rules that call placeItem are in CBaseLayerTouch.cpp).
#include <cstdint>
#include <string>

#include "base/CBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {

constexpr int kLeftPanelTag = 15;
constexpr int kRightPanelTag = 18;
constexpr int kPanelZ = 10;
// Decides the row by id alone: 100000 goes left, 100001 goes right. Whether an entry deploys a
// unit depends on its type instead.
constexpr int kFirstRightId = 100001;
constexpr int kTroop = 0;
constexpr int kPlaceForbiddenText = 10;
constexpr int kLevelText = 252;
// Equal to the delay before the first deployment in the touch rules, so a held finger deploys at
// an even pace: 0.22 s, 0.44 s, 0.66 s.
constexpr float kSerialStep = 0.22f;
const char* const kFont = "Microsoft YaHei";

// Names the same method as the touch rules' timer of this name, so their unschedule also stops the
// repetition started here.
engine::SEL_SCHEDULE serialTimer() {
  return static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updatePlaceUint);
}
}  // namespace

// Showing always starts from two empty rows: existing panels are taken down first, even when show
// is true. Entries have to be added again afterwards, and a pick does not survive.
void CBaseLayer::showTroopLayer(bool show) {
  if (m_pTroopPanel != nullptr || m_pSkillPanel != nullptr) {
    if (m_pTroopPanel != nullptr) m_pTroopPanel->removeFromParent();
    if (m_pSkillPanel != nullptr) m_pSkillPanel->removeFromParent();
    m_pTroopPanel = nullptr;
    m_pSkillPanel = nullptr;
    // The entries hold plain pointers to buttons inside the removed panels, so the lists and the
    // current mark must be dropped together with them.
    m_vecTroopItems.clear();
    m_vecSkillItems.clear();
    // A value of 0 or more makes a map touch deploy instead of grabbing buildings, so -1 hands
    // touches back to the buildings.
    m_nSelectItemID = -1;
    m_pCurSelectItem = nullptr;
  }
  if (!show) return;
  if (m_pUILayout == nullptr) {
    engine::log("CBaseLayer::showTroopLayer: no HUD, no troops panel");
    return;
  }
  UIConfig* ui = UIConfig::getUIConfig();
  // The sheet is loaded before the panels are built, since they look up their picture by frame
  // name.
  if (ui != nullptr)
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        ui->getPlist("battle", RESOLUTION));
  // Builds one side's background. A null result leaves that side without a panel, and addTroopItem
  // then refuses its entries while the other side still works.
  auto panel = [&](const char* item, float width, float x, int tag) -> engine::Node* {
    engine::Vec2 anchor, inset;
    if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, item, anchor, inset);
    // The stretchable part is a single pixel at the inset, so the border around it keeps its shape
    // at the panel's width.
    engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(
        "zd_dw_fzk.png", engine::Rect(inset.x, inset.y, 1, 1));
    if (sprite == nullptr) {
      engine::log("CBaseLayer: troops panel %d without its picture", tag);
      return nullptr;
    }
    // At a scale of 0.5 the left panel, 920 wide, becomes 460 by 97.
    sprite->setContentSize(engine::Size(width * uiScale(), 194 * uiScale()));
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(engine::Vec2(x, 0));
    m_pUILayout->addChild(sprite, kPanelZ, tag);
    return sprite;
  };
  m_pTroopPanel = panel("zd_dw_fzk_left", 920, 0, kLeftPanelTag);
  // Placed at the HUD's right edge; the anchor from the configuration decides how the panel lies
  // against that point.
  m_pSkillPanel =
      panel("zd_dw_fzk_right", 700, m_pUILayout->getContentSize().width, kRightPanelTag);
}

// Adds the entry and then loads the unit's own sprite sheet, so that its frames are in the cache
// before the first one is deployed.
void CBaseLayer::addTroopLayerArmy(int id, int lv, int num) {
  addTroopItem(ShareFunction::formatInt("dwzs_tb_%d.png", id), kTroop, id, lv, num);
  std::string sheet;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  if (units != nullptr && units->GetUnitFrame(id, sheet) && !sheet.empty())
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

// Type 1 keeps placeItem from making a unit out of this entry. The row is still chosen by id, not
// by this method.
void CBaseLayer::addTroopLayerSkill(int id, int lv, int num) {
  addTroopItem(ShareFunction::formatInt("jn_xtu_%d.png", id), 1, id, lv, num);
}

// Everything visible hangs on one frame sprite, which becomes the button's normal node. The child
// names "select" and "num" are how setCurSelectItem and itemNumSet find their parts later. A
// missing panel, frame or button means no entry; a missing icon is only logged.
void CBaseLayer::addTroopItem(const std::string& frameName, int type, int id, int lv, int num) {
  const bool left = id < kFirstRightId;
  engine::Node* panel = left ? m_pTroopPanel : m_pSkillPanel;
  if (panel == nullptr) {
    engine::log("CBaseLayer: troops entry %d without its panel; not added", id);
    return;
  }
  engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("tymb_dwtb_xbgk_n.png");
  if (normal == nullptr) {
    engine::log("CBaseLayer: troops entry %d without its frame; not added", id);
    return;
  }
  const engine::Size size = normal->getContentSize();
  const engine::Vec2 centre(size.width / 2, size.height / 2);
  if (engine::Sprite* select = engine::Sprite::createWithSpriteFrameName("tymb_dwtb_xbgk_s.png")) {
    select->setName("select");
    select->setPosition(centre);
    select->setVisible(false);
    normal->addChild(select);
  }
  if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frameName)) {
    icon->setPosition(centre);
    icon->setScale(0.35f);
    normal->addChild(icon);
  } else {
    engine::log("CBaseLayer: troops entry %d without its icon %s", id, frameName.c_str());
  }
  const float fontSize = 36 * uiScale();
  if (engine::Label* count =
          engine::Label::createWithSystemFont(ShareFunction::formatInt("%d", num), kFont, fontSize)) {
    count->setName("num");
    // Anchored at its top left corner, the count stays in the frame's upper left however many
    // digits it has.
    count->setAnchorPoint(engine::Vec2(0, 1));
    count->setPosition(engine::Vec2(0, size.height));
    normal->addChild(count);
  }
  std::string level;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(kLevelText), {lv}, level);
  if (engine::Label* caption = engine::Label::createWithSystemFont(level, kFont, fontSize)) {
    caption->setName("lv");
    caption->setAnchorPoint(engine::Vec2(1, 0));
    caption->setPosition(engine::Vec2(size.width - 2, 2));
    normal->addChild(caption);
  }
  CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr);
  if (button == nullptr) {
    engine::log("CBaseLayer: troops entry %d could not be made", id);
    return;
  }
  button->setName(frameName);
  // The button carries the id, not its index, and selectTroopEvent reads it back as the pick.
  setUserInt(button, id);
  std::vector<TROOP_ITEM>& items = left ? m_vecTroopItems : m_vecSkillItems;
  // Taken before the new entry is stored, so it is the zero-based slot. With a button 100 wide the
  // left edges fall at 30, 159 and 288.
  const int n = static_cast<int>(items.size());
  button->setAnchorPoint(engine::Vec2(0, 0.5f));
  button->setPosition(engine::Vec2(30 + (button->getContentSize().width + 29) * static_cast<float>(n),
                                   panel->getContentSize().height / 2));
  // Earlier entries lie above later ones.
  panel->addChild(button, 100 - n);
  TROOP_ITEM item;
  item.id = id;
  item.lv = lv;
  item.num = num;
  item.type = type;
  item.button = button;
  items.push_back(item);
  button->setPressCallback([this](engine::Ref* sender) { selectTroopEvent(sender); });
}

// Picking the same entry twice leaves it picked; there is no toggle.
void CBaseLayer::selectTroopEvent(engine::Ref* sender) {
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return;
  m_nSelectItemID = userInt(button);
  setCurSelectItem(button);
}

// Moves the highlight only; the picked id is the caller's business. The old mark is hidden before
// the pointer is replaced, as it could not be reached afterwards. A null button just clears the
// highlight.
void CBaseLayer::setCurSelectItem(engine::Node* button) {
  if (m_pCurSelectItem != nullptr) {
    if (engine::Node* mark = m_pCurSelectItem->getChildByName("select")) mark->setVisible(false);
  }
  auto* entry = dynamic_cast<CNodeButton*>(button);
  m_pCurSelectItem = entry != nullptr ? entry->getNodeNormal() : nullptr;
  if (m_pCurSelectItem != nullptr) {
    if (engine::Node* mark = m_pCurSelectItem->getChildByName("select")) mark->setVisible(true);
  }
}

// Changes only what the button shows; the stored count is adjusted by placeItem beforehand.
void CBaseLayer::itemNumSet(CNodeButton* button, int num) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return;
  engine::Node* normal = button->getNodeNormal();
  engine::Node* label = normal->getChildByName("num");
  // Once the count has reached 0 the label is gone and so is this call's work.
  if (label == nullptr) return;
  if (num > 0) {
    if (auto* text = dynamic_cast<engine::Label*>(label))
      text->setString(ShareFunction::formatInt("%d", num));
    return;
  }
  // Removing the label also records that the entry is used up, so the greying is applied once.
  label->removeFromParent();
  ShareFunction::addNodeGray(normal);
}

// The result 0 stands both for an entry that is used up and for an id that is in neither row.
int CBaseLayer::getTroopNum(int id) {
  for (const TROOP_ITEM& item : m_vecTroopItems)
    if (item.id == id) return item.num;
  for (const TROOP_ITEM& item : m_vecSkillItems)
    if (item.id == id) return item.num;
  return 0;
}

// Deploys one unit of the picked entry at m_vTouchPos, which the caller must have set. Taps and
// the hold timer both end up here.
void CBaseLayer::placeItem() {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const engine::Vec2 tile = map->getTileCoordByScreen(m_vTouchPos);
  // Going through the tile places the unit by tile, not at the exact point under the finger.
  const engine::Vec2 point = map->convertTileToMapCoord(tile);
  // An id lives on one side only; both are looked at all the same.
  for (std::vector<TROOP_ITEM>* items : {&m_vecTroopItems, &m_vecSkillItems}) {
    for (TROOP_ITEM& item : *items) {
      if (item.id != m_nSelectItemID) continue;
      // A used-up entry ends quietly, before the tile is checked, so no prompt appears for it.
      if (item.num < 1) break;
      if (!map->isLicitTile(tile) || !map->isEnabled(tile)) {
        CPromptMsg::createMsg(kPlaceForbiddenText);
        map->showUnable(true);
        return;
      }
      if (item.type == kTroop) {
        // Copied out because the script event may clear the list, after which item would refer to
        // a destroyed entry.
        const int id = item.id;
        const int lv = item.lv;
        // The count drops before the unit is made, so that the new unit's
        // script event reads it dropped; a unit not made (no event then)
        // gives it back.
        item.num -= 1;
        CUnitMgr* units = CUnitMgr::getUnitMgr();
        // A missing unit manager counts as a unit not made, so the count is given back on the same
        // path.
        const bool made = units != nullptr &&
                          units->createCombatUnit(IPublicData::m_nUID, id, lv, point, 0) != nullptr;
        // The event may have rebuilt the panel: the entry is looked up again.
        TROOP_ITEM* entry = nullptr;
        for (TROOP_ITEM& again : *items)
          if (again.id == id) {
            entry = &again;
            break;
          }
        if (!made) {
          engine::log("CBaseLayer::placeItem: unit %d could not be made", id);
          // Example: 5 drops to 4 before the attempt and returns to 5 here. If the entry has gone
          // from the list meanwhile, there is nothing to correct.
          if (entry != nullptr) entry->num += 1;
          return;
        }
        // Shows the count of the entry as it is now, which after a rebuild may differ from the one
        // reduced above.
        if (entry != nullptr) itemNumSet(entry->button, entry->num);
        // Must leave both loops at once: after a rebuild the iterators of the inner one are no
        // longer valid.
        return;
      }
      // A picked entry of another type passes the tile check but deploys nothing and keeps its
      // count.
      break;
    }
  }
}

// Runs once, when the finger has stayed down for the first delay. The hold flag makes onTouchMoved
// follow the finger instead of panning, and makes onTouchEnded skip the unit a tap would deploy.
void CBaseLayer::delaySerialPlace(float) {
  m_bHold = true;
  placeItem();
  schedule(serialTimer(), kSerialStep);
}

void CBaseLayer::updatePlaceUint(float) {
  // Once a move or release has cleared the flag, a tick that still arrives ends the repetition
  // without deploying.
  if (!m_bHold) {
    unschedule(serialTimer());
    return;
  }
  // onTouchMoved keeps m_vTouchPos up to date during a hold, so each tick deploys where the finger
  // is now.
  placeItem();
}
