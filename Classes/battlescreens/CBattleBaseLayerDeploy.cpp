// Deployment on the attack screens: the troop and boss bars, the choice of
// an item, touch-to-place with repeated placement while the finger is held,
// and each placing operation with what it records for the replay.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CBossData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillConfig.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// Each repeat timer has its own key on the host node, so a pan can cancel the pending start alone,
// while stop() cancels both.
const char* const kSerialStartKey = "CBattleBaseLayer::delaySerialPlace";
const char* const kSerialStepKey = "CBattleBaseLayer::updatePlaceUnit";
constexpr int kEntityAir = 103;
// The one name id that checkAirUnit exempts: an entity of type kEntityAir with this id is not
// silenced and does not use up the silence quota.
constexpr int kUnsilencedAir = 20009;
constexpr int kSupportArrival = 76;
constexpr int kHitMarker = 89;

void applyTotals(CEntity* e, const int* totals, float factor = 1.0f) {
  CBattleBaseLayer::applyGeneralTotals(e, totals, factor);
}

}  // namespace

// Writes three totals to the entity in the fixed order attack, defence, speed, so the array must
// hold at least three ints. The values are set, not added, and a null entity or array leaves
// everything as it was.
void CBattleBaseLayer::applyGeneralTotals(CEntity* e, const int* totals, float factor) {
  if (e == nullptr || totals == nullptr) return;
  // The product is taken in float, as the factor is one: 10 x 1.4f is 14,
  // where the float factor widened to double would give 13.99... and 13.
  auto scaled = [factor](int total) {
    // A factor of exactly 1 skips the float step, because a float cannot hold every int above
    // 2^24: 16777217 would come back as 16777216.
    if (factor == 1.0f) return total;
    return saturate::truncToInt(static_cast<double>(static_cast<float>(total) * factor));
  };
  e->setExtAtk(scaled(totals[0]));
  e->setExtDef(scaled(totals[1]));
  e->setExtSpd(scaled(totals[2]));
}

// ---- pieces the world-boss screen shares ---------------------------------------------

CNodeButton* CBattleBaseLayer::chooseBarItem(engine::Ref* sender, int kind, int& selectKind,
                                             int* id) {
  // A sender that is not a button returns null before anything is written, so a bad event leaves
  // the selection kind and id as they were. The id comes from the user int that makeBarButton put
  // on the button. The support bar item passes a null id pointer, so the last chosen troop or boss
  // id stays in place.
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return nullptr;
  if (id != nullptr) *id = userInt(button);
  selectKind = kind;
  return button;
}

// Hides the old mark before showing the new one. The order matters when the same item is chosen
// twice: both pictures are then the same node, and the mark must end up visible. Either picture
// may be null, for the first choice or for clearing the choice.
void CBattleBaseLayer::moveSelectMark(engine::Node* fromPicture, engine::Node* toPicture) {
  if (fromPicture != nullptr) {
    if (engine::Node* mark = fromPicture->getChildByName("select")) mark->setVisible(false);
  }
  if (toPicture != nullptr) {
    if (engine::Node* mark = toPicture->getChildByName("select")) mark->setVisible(true);
  }
}

float CBattleBaseLayer::addBarButton(engine::Node* view, CNodeButton* button, float x, float y,
                                     float spacing, int z) {
  // The anchor at the left middle makes x the button's left edge, so the result is simply the left
  // edge for the next one: x 30, width 100 and spacing 15 give 145. The caller feeds that value
  // into its next call and finally uses it as the inner width of the scroll view.
  button->setAnchorPoint(engine::Vec2(0, 0.5f));
  button->setPosition(engine::Vec2(x, y));
  if (view != nullptr) view->addChild(button, z);
  return x + button->getContentSize().width + spacing;
}

void CBattleBaseLayer::loadUnitSheet(SheetUses& sheets, int id) {
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  std::string sheet;
  if (units != nullptr && units->GetUnitFrame(id, sheet)) sheets.take(sheet);
}

void CBattleBaseLayer::spendSharedCharge(const std::vector<SkillDispatchItem*>& items,
                                         SkillDispatchItem* used, int& charges) {
  // The shared count stops at 1 here: starting from 3 it goes to 2, then 1, and later calls change
  // nothing. Otherwise the new count is written to each item except the one just used. The list
  // must hold no null, which is why dispatchBoss adds only items that were really made.
  if (charges <= 1) return;
  --charges;
  for (SkillDispatchItem* item : items) {
    if (item != used) item->updateNum(charges);
  }
}

// Returns a pointer into the battle record itself, not a copy, so dispatchTroop lowers the real
// remaining number through it. The pointer is good only while the list is not changed. The first
// entry with the id wins, and null means there is none.
msg::troop_info* CBattleBaseLayer::findTroop(
    google::protobuf::RepeatedPtrField<msg::troop_info>* troops, int id) {
  for (msg::troop_info& t : *troops) {
    if (t.id() == id) return &t;
  }
  return nullptr;
}

int CBattleBaseLayer::findOwnBoss(const google::protobuf::RepeatedPtrField<msg::boss_status>& bosses,
                                  int id, int uid) {
  // Both id and owner have to match, because the record keeps the bosses of both sides in one list
  // and the two may field the same boss id. An index is returned, rather than a pointer, because
  // dispatchBoss later deletes the entry by position.
  for (int i = 0; i < bosses.size(); ++i) {
    if (bosses.Get(i).id() == id && bosses.Get(i).uid() == uid) return i;
  }
  return -1;
}

SkillDispatchItem* CBattleBaseLayer::makeBossSkillItem(
    const msg::boss_skill_info& skill, int entityId, int charges, CNodeButton* barButton,
    engine::Node* view, const std::function<void(engine::Ref*)>& onPress) {
  SkillDispatchItem* item =
      SkillDispatchItem::createItem(ShareFunction::formatInt("jn_xtu_%d.png", skill.id()).c_str(),
                                    entityId, skill.id(), skill.lv(), charges);
  if (item == nullptr) return nullptr;
  item->setPressCallback(onPress);
  item->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The item copies the bar button's place, so it has to be made while that button still exists;
  // dispatchBoss removes the button afterwards.
  if (barButton != nullptr) item->setPosition(barButton->getPosition());
  if (view != nullptr) view->addChild(item, 100);
  return item;
}

void CBattleBaseLayer::showSupportArrival(CTileMap* map, const engine::Vec2& tile) {
  if (map == nullptr) return;
  if (CAnimation* arrival = CAnimation::createAnimation(kSupportArrival, engine::Vec2::ZERO)) {
    // The tile is turned into map coordinates first, since both the position and the drawing order
    // are taken from the map point and not from the tile.
    const engine::Vec2 centre = map->convertTileToMapCoord(tile);
    arrival->setPosition(centre);
    map->addUnit(arrival, static_cast<float>(map->getOrderByPoint(centre)));
  }
}

CSkill* CBattleBaseLayer::castSkill(SkillDispatchItem* item, int camp, const engine::Vec2& point,
                                    const char* owner) {
  // A null result covers three cases: no item, an item still cooling down (with message 62), and a
  // skill that could not be created (logged with the owner's name). The cool-down is not started
  // here and nothing is recorded; both are left to the caller, who must do so only for a non-null
  // result.
  if (item == nullptr) return nullptr;
  if (item->isInCD()) {
    CPromptMsg::createMsg(62);
    return nullptr;
  }
  CSkill* skill =
      CSkill::createSkill(nullptr, camp, item->getID(), item->getLv(), point, CTileMap::getTileMap());
  if (skill == nullptr) engine::log("%s: skill %d not cast", owner, item->getID());
  return skill;
}

void CBattleBaseLayer::castOnEntity(SkillDispatchItem* item, int camp, CEntity* entity) {
  if (item == nullptr) return;
  if (item->isInCD()) {
    CPromptMsg::createMsg(62);
    return;
  }
  // The skill is tied to an entity, so the point passed is zero. The result is not looked at:
  // unlike castSkill, this path gives the caller no word of whether a skill came out.
  CSkill::createSkill(entity, camp, item->getID(), item->getLv(), engine::Vec2::ZERO,
                      CTileMap::getTileMap());
}

// ---- bars ------------------------------------------------------------------------

CNodeButton* CBattleBaseLayer::makeBarButton(const std::string& icon, int id, int lv, int count,
                                             const BarLooks& looks) {
  engine::Sprite* normal = frameSprite("tymb_dwtb_xbgk_n.png");
  const engine::Size size = normal->getContentSize();
  engine::Sprite* select = frameSprite("tymb_dwtb_xbgk_s.png");
  // The child names are what other methods search by: moveSelectMark looks for "select" and
  // showBarCount for "num". Renaming one here makes those lookups find nothing, without any error.
  select->setName("select");
  select->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  select->setVisible(false);
  normal->addChild(select);
  engine::Sprite* picture = frameSprite(icon);
  picture->setName("icon");
  picture->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  // An item with id 0, such as the support button, keeps its picture at full size unless the looks
  // ask for scaling; unit icons are shrunk to 35 percent.
  if (id > 0 || looks.alwaysScaled) picture->setScale(0.35f);
  normal->addChild(picture);
  engine::ui::Text* num =
      engine::ui::Text::create(ShareFunction::formatInt("%d", count), kFont, 36 * uiScale());
  num->setName("num");
  num->setAnchorPoint(engine::Vec2(0, 1));
  num->setPosition(looks.countAtTop ? engine::Vec2(0, size.height)
                                    : engine::Vec2(10, size.height - 5));
  normal->addChild(num);
  // Level 0 gets no caption unless alwaysLevel is set, which keeps a meaningless level off the
  // support button.
  if (lv > 0 || looks.alwaysLevel) {
    std::string caption;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {lv}, caption);
    engine::ui::Text* level = engine::ui::Text::create(caption, kFont, 36 * uiScale());
    level->setName("lv");
    level->setAnchorPoint(engine::Vec2(1, 0));
    level->setPosition(engine::Vec2(size.width - 2, 2));
    normal->addChild(level);
  }
  CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  // The icon file name doubles as the button's name, and findBarButton finds it by that. The user
  // int on the button is the item id read by chooseBarItem; the count is kept elsewhere, on the
  // normal picture.
  button->setName(icon);
  setUserInt(button, id);
  return button;
}

void CBattleBaseLayer::showBarCount(CNodeButton* button, int n, const BarLooks& looks) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return;
  engine::Node* normal = button->getNodeNormal();
  auto* num = dynamic_cast<engine::ui::Text*>(normal->getChildByName("num"));
  // Above zero the number is shown and the grey removed, so a button can come back to life after
  // being empty. At zero or below the picture turns grey and the number is hidden, or removed for
  // good if dropCountAtZero is set; after that a later positive count has no text to show, hence
  // the null test.
  if (n > 0) {
    if (num != nullptr) {
      num->setString(ShareFunction::formatInt("%d", n));
      num->setVisible(true);
    }
    ShareFunction::removeNodeGray(normal);
  } else {
    if (num != nullptr) {
      if (looks.dropCountAtZero) {
        num->removeFromParent();
      } else {
        num->setVisible(false);
      }
    }
    ShareFunction::addNodeGray(normal);
  }
}

CNodeButton* CBattleBaseLayer::createTroopBtn(const std::string& icon, int id, int lv, int count) {
  CNodeButton* button = makeBarButton(icon, id, lv, count, BarLooks{});
  if (button == nullptr) return nullptr;
  // The count is stored in encrypted form on the normal picture, because the button's own user int
  // already holds the id. Read it through itemNum and change it through itemNumSet; a plain
  // setUserInt here would be decrypted into a wrong number.
  setUserInt(button->getNodeNormal(), m_encrpt.encryptValue(count));
  m_vecTroopButtons.push_back(button);
  return button;
}

int CBattleBaseLayer::itemNum(CNodeButton* button) const {
  // A missing button counts as 0, so dispatchTroop can ask for the number without testing the
  // lookup first.
  if (button == nullptr || button->getNodeNormal() == nullptr) return 0;
  return m_encrpt.decrypt(userInt(button->getNodeNormal()));
}

void CBattleBaseLayer::itemNumSet(CNodeButton* button, int n) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return;
  // The stored number and the shown one are changed together, so that the bar and itemNum cannot
  // disagree.
  setUserInt(button->getNodeNormal(), m_encrpt.encryptValue(n));
  showBarCount(button, n, BarLooks{});
}

CNodeButton* CBattleBaseLayer::findBarButton(const std::string& view,
                                             const std::string& name) const {
  // Any view name other than "troop_view" means the boss bar, so a misspelt name searches the
  // wrong bar instead of failing.
  engine::ui::ScrollView* scroll = view == "troop_view" ? m_pTroopView : m_pBossView;
  if (scroll == nullptr) return nullptr;
  return dynamic_cast<CNodeButton*>(scroll->getChildByName(name));
}

int CBattleBaseLayer::getTroopNum(int id) {
  const std::string name = ShareFunction::formatInt("dwzs_tb_%d.png", id);
  CNodeButton* button = findBarButton("troop_view", name);
  // The same icon name pattern serves both bars, so the boss bar is tried only when the troop bar
  // has no such button. Once a boss with a skill is on the field its button is gone, and the
  // answer is 0.
  if (button == nullptr) button = findBarButton("boss_view", name);
  return button != nullptr ? itemNum(button) : 0;
}

void CBattleBaseLayer::initBars() {
  msg::battle_start_info& record = IPublicData::m_battle_info;
  const float spacing = 15 * uiScale();
  // The bars can be rebuilt. The hit button is not part of this rebuild, so it stays in the scene
  // and goes back as the first entry of the emptied list.
  for (CNodeButton* b : m_vecTroopButtons) {
    if (b != m_pHitButton) b->removeFromParent();
  }
  m_vecTroopButtons.clear();
  if (m_pHitButton != nullptr) m_vecTroopButtons.push_back(m_pHitButton);
  // Must be cleared before the first troop is selected below: setCurSelectItem would otherwise
  // reach into the old button, just taken out of the bar, to hide its mark.
  m_pSelectButton = nullptr;
  if (m_pTroopView != nullptr) {
    m_pTroopView->removeAllChildren();
    float x = 30;
    const float y = m_pTroopPanel != nullptr ? m_pTroopPanel->getContentSize().height / 2 : 0;
    bool first = true;
    for (const msg::troop_info& t : record.atk_troops()) {
      CNodeButton* button = createTroopBtn(ShareFunction::formatInt("dwzs_tb_%d.png", t.id()),
                                           t.id(), t.lv(), t.num());
      if (button == nullptr) continue;
      button->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
      x = addBarButton(m_pTroopView, button, x, y, spacing);
      // The first troop whose button could be made is chosen at once, so a tap on the map works
      // without a visit to the bar.
      if (first) {
        selectItemEvent(button);
        first = false;
      }
      loadUnitSheet(m_sheets, t.id());
    }
    if (record.atk_support_size() > 0) {
      // One button with count 1 stands for the whole support group, however many units it has,
      // because dispatchSupport sends them all out in one go.
      CNodeButton* button = createTroopBtn("dw_xtb_yj.png", 0, 0, 1);
      if (button != nullptr) {
        button->setPressCallback([this](engine::Ref* sender) { selectSupportEvent(sender); });
        x = addBarButton(m_pTroopView, button, x, y, spacing);
      }
    }
    m_pTroopView->setInnerContainerSize(engine::Size(x, m_pTroopView->getContentSize().height));
  }
  // Cleared first so that a second run does not list the player's bosses twice; the loop below
  // then copies them in again.
  m_endInfo.mutable_troop_boss()->Clear();
  if (m_pBossView != nullptr) {
    m_pBossView->removeAllChildren();
    float x = 30 * uiScale();
    const float y = m_pBossPanel != nullptr ? m_pBossPanel->getContentSize().height / 2 : 0;
    CSkillConfig* skillConfig = CSkillConfig::getSkillConfig();
    for (const msg::boss_status& b : record.bosses()) {
      // The record also lists the defender's bosses, which get no button here; placeDefenderBosses
      // puts those on the map.
      if (b.uid() != IPublicData::m_nUID) continue;
      CNodeButton* button =
          createTroopBtn(ShareFunction::formatInt("dwzs_tb_%d.png", b.id()), b.id(), b.lv(), 1);
      if (button == nullptr) continue;
      button->setPressCallback([this](engine::Ref* sender) { selectBossEvent(sender); });
      x = addBarButton(m_pBossView, button, x, y, spacing, 100);
      loadUnitSheet(m_sheets, b.id());
      if (skillConfig != nullptr && b.skill_list_size() > 0) {
        skillConfig->preLoadSkill(b.skill_list(0).id());
      }
      *m_endInfo.add_troop_boss() = b;
    }
    // Has to come after removeAllChildren above, since it adds the defender's hidden skill items
    // to this same view. The other branch calls it too, so the defender's bosses appear even when
    // there is no boss bar.
    placeDefenderBosses();
    m_pBossView->setInnerContainerSize(engine::Size(x, m_pBossView->getContentSize().height));
  } else {
    placeDefenderBosses();
  }
}

// ---- selection ---------------------------------------------------------------------

void CBattleBaseLayer::setCurSelectItem(CNodeButton* button) {
  // The old button is still read here, so m_pSelectButton may change only after the mark has
  // moved, and whoever removes a selected button has to set it to null. A null argument just takes
  // the mark away.
  moveSelectMark(m_pSelectButton != nullptr ? m_pSelectButton->getNodeNormal() : nullptr,
                 button != nullptr ? button->getNodeNormal() : nullptr);
  m_pSelectButton = button;
}

void CBattleBaseLayer::selectItemEvent(engine::Ref* sender) {
  if (CNodeButton* b = chooseBarItem(sender, SELECT_TROOP, m_nSelectKind, &m_nSelectTroopId)) {
    setCurSelectItem(b);
  }
}

void CBattleBaseLayer::selectBossEvent(engine::Ref* sender) {
  if (CNodeButton* b = chooseBarItem(sender, SELECT_BOSS, m_nSelectKind, &m_nSelectBossId)) {
    setCurSelectItem(b);
  }
}

void CBattleBaseLayer::selectSupportEvent(engine::Ref* sender) {
  if (CNodeButton* b = chooseBarItem(sender, SELECT_SUPPORT, m_nSelectKind, nullptr)) {
    setCurSelectItem(b);
  }
}

void CBattleBaseLayer::offerSkillClear(SkillDispatchItem* item,
                                       const std::shared_ptr<ClearRequest>& request, int z,
                                       engine::Node* screen, const char* owner) {
  // Asks whether to pay for ending the cool-down and sends the request only once the player
  // confirms. The values to send are copied out of the item now, so the callback does not depend
  // on the item still being there.
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setLocalZOrder(z);
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  std::string desc;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(97), {item->getCDCost(), item->getCDClear(), 2},
                                "", desc, 200);
  tips->setDesc(desc);
  tips->setCost(item->getCDCost(), RES_DIAMOND);
  // With fewer diamonds than the price the OK button is disabled; with exactly the price it stays
  // usable.
  if (IPublicData::m_nDiamond < item->getCDCost()) tips->setOKBtnDisable();
  const ClearRequest asked{true, item->getEntityID(), item->getID(), item->getLv()};
  // The held reference keeps the screen object alive as long as the callback exists, so the
  // getParent test is valid even after the screen was left. Without it, the raw pointer could be
  // dangling by the time the player confirms.
  tips->setCallFunc([request, asked, screen, owner, self = engine::hold(screen)] {
    if (screen->getParent() == nullptr) {
      engine::log("%s: purchase confirmed after the screen left, nothing sent", owner);
      return;
    }
    // The reply acts on the item asked for, whatever is selected when it comes.
    *request = asked;
    auto send = baserequests::WithIdentity<msg::clear_skill_cd_send>();
    send.set_skill_id(asked.skillId);
    send.set_skill_lv(asked.lv);
    baserequests::Send(49, send);
  });
}

void CBattleBaseLayer::selectSkillEvent(engine::Ref* sender) {
  auto* item = dynamic_cast<SkillDispatchItem*>(sender);
  if (item == nullptr || item->isPassive()) return;
  // The offer does not stop the selection: the item is chosen either way, and castSkill refuses it
  // with message 62 as long as it is cooling. Passive skills never get this far, as they are cast
  // when their boss is placed.
  if (item->isInCD() && !item->isFront() && item->getCDClear() > 0) {
    offerSkillClear(item, m_pClearRequest, 1045, this, "CBattleBaseLayer");
  }
  setCurSelectItem(item);
  m_pSelectSkill = item;
  m_nSelectKind = SELECT_SKILL;
}

// ---- touch -------------------------------------------------------------------------

void CBattleBaseLayer::MapTouch::bind(engine::Node* host,
                                      engine::EventListenerTouchOneByOne* listener,
                                      std::function<void()> place) {
  m_pHost = host;
  m_pListener = listener;
  m_place = std::move(place);
}

// A touch places nothing yet. It notes the point and, if armed, sets a one-time timer; a finger
// still down and not panning after kSerialStep turns into repeated placing. The old timer is
// dropped first, so that a new touch starts its own full wait. The timers capture this object, so
// it must not go away before they are cancelled.
void CBattleBaseLayer::MapTouch::began(engine::Touch* touch, bool armed) {
  point = touch->getLocation();
  if (armed && m_pHost != nullptr) {
    m_pHost->unschedule(kSerialStartKey);
    m_pHost->scheduleOnce([this](float) { serialStart(); }, kSerialStep, kSerialStartKey);
  }
}

void CBattleBaseLayer::MapTouch::moved(engine::Touch* touch) {
  const engine::Vec2 delta = touch->getDelta();
  // The threshold is tested for each move event and each axis, not for the whole path, so a slow
  // drift of the finger does not become a pan. Once repeated placing has begun no move can turn
  // into a pan; the point just follows the finger, and the next step places there.
  if (serial || (std::fabs(delta.x) <= kPanThreshold && std::fabs(delta.y) <= kPanThreshold)) {
    point = touch->getLocation();
    return;
  }
  // The finger pans the map: nothing is placed and the map's own
  // listener sees the touch from here on.
  dragged = true;
  serial = false;
  if (m_pHost != nullptr) m_pHost->unschedule(kSerialStartKey);
  if (m_pListener != nullptr) m_pListener->setSwallowTouches(false);
}

void CBattleBaseLayer::MapTouch::ended(engine::Touch* touch) {
  // A short tap places here, on release. After a held run this adds one last placement under the
  // finger, while a pan places nothing. The dragged flag is cleared only after this test, ready
  // for the next touch.
  if (!dragged) {
    point = touch->getLocation();
    if (m_place) m_place();
  }
  stop();
  dragged = false;
}

void CBattleBaseLayer::MapTouch::stop() {
  serial = false;
  if (m_pHost == nullptr) return;
  m_pHost->unschedule(kSerialStartKey);
  m_pHost->unschedule(kSerialStepKey);
}

void CBattleBaseLayer::MapTouch::serialStart() {
  // The flag goes up first, because serialStep cancels itself when it finds it down. One placement
  // is made at once, and the repeating timer brings the next after another kSerialStep.
  serial = true;
  if (m_place) m_place();
  if (m_pHost == nullptr) return;
  m_pHost->unschedule(kSerialStepKey);
  m_pHost->schedule([this](float) { serialStep(); }, kSerialStep, kSerialStepKey);
}

void CBattleBaseLayer::MapTouch::serialStep() {
  if (!serial) {
    if (m_pHost != nullptr) m_pHost->unschedule(kSerialStepKey);
    return;
  }
  if (m_place) m_place();
}

void CBattleBaseLayer::MapTouch::touchesMoved(const std::vector<engine::Touch*>& touches) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || touches.empty()) return;
  // One finger shifts the map by its delta. With more, the first two drive the map's two-finger
  // handling, while the tiles under all of them are remembered so that touchesEnded can recognise
  // a lifted finger.
  if (touches.size() == 1) {
    engine::Vec2 delta = touches[0]->getDelta();
    map->updatePosition(delta);
    return;
  }
  engine::Vec2 a = touches[0]->getLocation();
  engine::Vec2 b = touches[1]->getLocation();
  map->touchesMoved(a, b);
  tiles.clear();
  for (engine::Touch* t : touches) tiles.push_back(map->getTileCoordByScreen(t->getLocation()));
}

void CBattleBaseLayer::MapTouch::touchesEnded(const std::vector<engine::Touch*>& touches) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->touchesEnded();
  if (!touches.empty()) {
    const engine::Vec2 tile = map->getTileCoordByScreen(touches[0]->getLocation());
    auto it = std::find(tiles.begin(), tiles.end(), tile);
    // A lifted finger whose tile is remembered is struck off and the method leaves early, so the
    // single-touch listener does not start swallowing touches again at this point.
    if (it != tiles.end()) {
      tiles.erase(it);
      return;
    }
  }
  tiles.clear();
  // A pan released the single-touch listener; the map takes touches again.
  if (m_pListener != nullptr) m_pListener->setSwallowTouches(true);
}

bool CBattleBaseLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  m_touch.began(touch, m_nSelectTroopId != 0);
  return true;
}

void CBattleBaseLayer::onTouchMoved(engine::Touch* touch, engine::Event*) { m_touch.moved(touch); }

void CBattleBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) { m_touch.ended(touch); }

void CBattleBaseLayer::delaySerialPlace(float) { m_touch.serialStart(); }

void CBattleBaseLayer::updatePlaceUnit(float) { m_touch.serialStep(); }

// ---- placing -----------------------------------------------------------------------

void CBattleBaseLayer::placeItem() {
  // The end record holds what was on the field when the battle ended; a
  // finger held across the end, or a touch after it, places nothing more.
  if (m_bEnded) return;
  // Nor before a start that is held: a placement would start the battle.
  if (!m_bStarted && startHeld()) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const engine::Vec2 tile = map->getTileCoordByScreen(m_touch.point);
  const bool inside = map->isLicitTile(tile);
  const int hits = getHitNum();
  // Skills come before the placing branch because they need only a tile inside the map, not one
  // open for deployment, and because they must not reach BattleStart: casting a skill does not
  // start the battle.
  if (m_nSelectKind == SELECT_SKILL) {
    if (!inside || m_pSelectSkill == nullptr) return;
    // A cast that makes no skill spends nothing: neither the shared uses
    // nor the button's charge or cool-down.
    if (!dispatchSkill(m_pSelectSkill, map->convertTileToMapCoord(tile))) return;
    spendSharedCharge(m_vecAtkSkillItems, m_pSelectSkill, m_nSkillUses);
    return;
  }
  if (m_nSelectKind == SELECT_HIT && hits >= 1) {
    if (!inside) return;
    CUnitMgr* mgr = CUnitMgr::getUnitMgr();
    if (mgr == nullptr) return;
    // A building on the exact tile is preferred. Failing that, the first enemy combat unit in the
    // list less than 2 tiles away is taken, not the nearest one: a unit at 1.9 tiles counts, one
    // at exactly 2 does not.
    CEntity* target = mgr->getBuildingByTile(tile);
    if (target == nullptr) {
      std::vector<CEntity*> enemies;
      mgr->getAllEnemyUnit(IPublicData::m_nUID, enemies);
      for (CEntity* e : enemies) {
        if (dynamic_cast<CCombatUnit*>(e) == nullptr) continue;
        if (map->convertMapToTileCoord(e->getPosition()).distance(tile) < 2) {
          target = e;
          break;
        }
      }
    }
    // A tap that finds no target returns before the count is touched, so it costs no hit.
    if (target == nullptr) return;
    target->showTarget(kHitMarker);
    std::vector<CEntity*> own;
    mgr->getAllUnit(IPublicData::m_nUID, own, false);
    for (CEntity* e : own) {
      if (auto* unit = dynamic_cast<CCombatUnit*>(e)) unit->AttackTarget(target);
    }
    // The remaining hits are kept twice, masked in the member and encrypted on the button, and the
    // two have to be lowered together.
    m_nHitMasked = m_encrpt.encryptValue(hits - 1);
    itemNumSet(m_pHitButton, hits - 1);
    return;
  }
  if (inside && map->isEnabled(tile)) {
    // Called before anything is dispatched, so the units created below and the m_fTimer value in
    // their records belong to a battle already begun. It runs for each placement, so it has to
    // tolerate repeated calls.
    BattleStart();
    // A separate copy is needed because dispatchSupport takes a non-const reference and the tile
    // itself is const.
    engine::Vec2 at = tile;
    switch (m_nSelectKind) {
      case SELECT_TROOP:
        dispatchTroop(m_nSelectTroopId, tile);
        break;
      case SELECT_BOSS:
        dispatchBoss(m_nSelectBossId, tile);
        break;
      case SELECT_SUPPORT:
        dispatchSupport(IPublicData::m_nUID, at);
        break;
      default:
        break;
    }
    // The defender's support answers a placement on an open tile. dispatchSupport empties its list
    // once it has run, so on later placements this call returns at its first line.
    releaseDefenderSupport(tile);
  } else {
    CPromptMsg::createMsg(10);
    if (m_bStarted) map->showUnable(true);
  }
  map->showBattleAreaVisible();
}

void CBattleBaseLayer::releaseDefenderSupport(const engine::Vec2& tile) {
  if (IPublicData::m_battle_info.def_support_size() == 0) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  const engine::Size size = map->getMapSize();
  const float w = size.width, h = size.height;
  const engine::Vec2 corners[4] = {engine::Vec2(0, 0), engine::Vec2(0, w - 1),
                                   engine::Vec2(h - 1, 0), engine::Vec2(w - 1, h - 1)};
  int best = 0;
  // Distances are cut to whole tiles before comparing, and only a strictly smaller one wins. With
  // 5.9 for the first corner and 5.2 for the second both count as 5, and the first stays chosen.
  int bestDistance = static_cast<int>(corners[0].distance(tile));
  for (int i = 1; i < 4; ++i) {
    const int d = static_cast<int>(corners[i].distance(tile));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  engine::Vec2 corner = corners[best];
  dispatchSupport(defenderUid(), corner);
}

// Starts the replay record of one unit: who it is, plus a first action with the tile and time of
// its placing and no action type. The entity id links it to the unit on the field.
void CBattleBaseLayer::recordPlaced(std::vector<msg::troop_send>& records, int id, int lv, int uid,
                                    int entityId, const engine::Vec2& tile, float time) {
  msg::troop_send send;
  send.set_id(id);
  send.set_lv(lv);
  send.set_uid(uid);
  send.set_entity_id(entityId);
  msg::entity_action* action = send.add_action_list();
  action->set_posx(tile.x);
  action->set_posy(tile.y);
  action->set_time(time);
  action->set_type(ACTION_NONE);
  records.push_back(send);
  // The list is recognised by its address, so the argument must be one of the four member vectors
  // itself. A copy or any other vector would be indexed as attacker support.
  const int list = &records == &m_vecAtkTroops    ? REC_ATK_TROOP
                   : &records == &m_vecBossTroops ? REC_BOSS
                   : &records == &m_vecDefSupport ? REC_DEF_SUPPORT
                                                  : REC_ATK_SUPPORT;
  indexRecord(list, entityId, records.size() - 1);
}

void CBattleBaseLayer::indexRecord(int list, int entityId, size_t index) {
  // Positions are kept rather than pointers, because the record vectors grow and may move their
  // contents. They stay right only as long as records are appended; removing or reordering one
  // would make later entries point at the wrong unit.
  m_recordIndex[entityId].push_back({list, index});
}

void CBattleBaseLayer::dispatchTroop(int id, const engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  const int uid = IPublicData::m_nUID;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  int p1 = 0, p2 = 0, p3 = 0;
  const bool hasSkill = skills != nullptr && skills->getSkillParam(uid, 1, p1, p2, p3);
  // General skill 1 sets how many units one tap places. With p1 = 3 and two left, two are placed,
  // then message 11 appears and the loop ends; without the skill a tap places one.
  int count = hasSkill ? p1 : 1;
  msg::troop_info* entry = findTroop(IPublicData::m_battle_info.mutable_atk_troops(), id);
  if (entry == nullptr) return;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  // A kind the unit table lacks would come out as a lifeless entity: it
  // is no unit, and a tap that makes none spends none.
  if (units != nullptr && units->getUnitInfo(entry->id()) == nullptr) {
    engine::log("CBattleBaseLayer: troop %d is not in the unit table, not placed", entry->id());
    return;
  }
  bool showDue = false;
  while (count > 0) {
    if (entry->num() < 1) {
      CPromptMsg::createMsg(11);
      break;
    }
    const engine::Vec2 point = map->getBirthPoint(tile, 0);
    CEntity* unit = mgr->createCombatUnit(uid, entry->id(), entry->lv(), point, 0);
    if (unit == nullptr) {
      engine::log("CBattleBaseLayer: troop %d not made", entry->id());
      // Leaves the loop instead of trying again: count has not been lowered on this path, so going
      // on could repeat the same failure without end.
      break;
    }
    // The count goes down once the unit exists.
    if (count > 1) showDue = true;
    CNodeButton* button =
        findBarButton("troop_view", ShareFunction::formatInt("dwzs_tb_%d.png", id));
    // The number on the button and the one in the battle record are separate. The record decides
    // whether a unit may be placed; the button merely follows and is kept from going below zero.
    const int shown = itemNum(button);
    if (button != nullptr && shown > 0) itemNumSet(button, shown - 1);
    entry->set_num(entry->num() - 1);
    --count;
    applyTotals(unit, m_nAtkTotals);
    checkAirUnit(unit, false);
    if (units != nullptr) {
      const int sound = units->GetUnitSoundByName(entry->id(), 9);
      if (sound > 0) ShareFunction::SoundPlay(sound, false);
    }
    // The tile recorded is worked back from the birth point the unit really got, which need not be
    // the tile that was tapped.
    recordPlaced(m_vecAtkTroops, entry->id(), entry->lv(), uid, unit->getEntityID(),
                 map->convertMapToTileCoord(point), m_fTimer);
  }
  // Shown once per tap, and only if a unit was made while more than one was still due. A skill
  // that gives just one unit shows nothing.
  if (showDue) addSkillShow(uid, 1, p3);
}

// Shared by both sides: the camp, the guard flag and the totals tell the player's boss from the
// defender's. It creates and strengthens the unit but records nothing, so each caller has to call
// recordPlaced itself.
CEntity* CBattleBaseLayer::createBossUnit(int camp, int id, int lv, const engine::Vec2& point,
                                          bool guard, const int* totals) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return nullptr;
  CEntity* unit = mgr->createCombatUnit(camp, id, lv, point, 0);
  if (unit == nullptr) {
    engine::log("CBattleBaseLayer: boss %d not made", id);
    return nullptr;
  }
  if (auto* combat = dynamic_cast<CCombatUnit*>(unit)) combat->setDef(guard);
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  int p1 = 0, p2 = 0, p3 = 0;
  if (id == 100151 && skills != nullptr && skills->getSkillParam(camp, 21, p1, p2, p3)) {
    unit->addATK(p1);
    // The percentage becomes a factor on the general totals: p1 = 25 gives 1.25, so a total of 200
    // is set as 250. The cast must come before the division, since 25 / 100 in ints is 0.
    applyTotals(unit, totals, static_cast<float>(p1) / 100 + 1);
    addSkillShow(camp, 21, p3);
    // From level 5 of this skill on, the boss is not put through the air check and so cannot be
    // silenced by it.
    if (skills->getSkillLv(camp, 21) <= 4) checkAirUnit(unit, true);
  } else {
    applyTotals(unit, totals);
    checkAirUnit(unit, true);
  }
  return unit;
}

void CBattleBaseLayer::dispatchBoss(int id, const engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  const int uid = IPublicData::m_nUID;
  const engine::Vec2 point = map->getBirthPoint(tile, 0);
  auto* bosses = IPublicData::m_battle_info.mutable_bosses();
  const int index = findOwnBoss(*bosses, id, uid);
  if (index < 0) {
    CPromptMsg::createMsg(11);
    return;
  }
  // A copy, so that the boss's data stays usable here whatever happens to the list entry, which is
  // deleted at the end.
  const msg::boss_status boss = bosses->Get(index);
  const std::string name = ShareFunction::formatInt("dwzs_tb_%d.png", id);
  CNodeButton* button = findBarButton("boss_view", name);
  if (button != nullptr) itemNumSet(button, 0);
  CEntity* unit = createBossUnit(uid, boss.id(), boss.lv(), point, false, m_nAtkTotals);
  if (unit != nullptr) {
    const engine::Vec2 at = map->convertMapToTileCoord(point);
    recordPlaced(m_vecBossTroops, boss.id(), boss.lv(), uid, unit->getEntityID(), at, m_fTimer);
    m_vecBossesOnField.push_back(boss);
    if (boss.skill_list_size() > 0) {
      const msg::boss_skill_info& skill = boss.skill_list(0);
      SkillDispatchItem* item =
          makeBossSkillItem(skill, unit->getEntityID(), m_nSkillUses, button, m_pBossView,
                            [this](engine::Ref* sender) { selectSkillEvent(sender); });
      if (item != nullptr) {
        // A passive skill is cast on its boss right away, since selectSkillEvent ignores passive
        // items and the player could never trigger it.
        if (item->isPassive()) dispatchSkill(item, unit);
        m_vecAtkSkillItems.push_back(item);
      }
      // The skill item now stands in the button's place. The button has to leave the list and the
      // selection before it leaves the scene, as initBars and setCurSelectItem would otherwise use
      // a removed node. A boss without a skill keeps its button, greyed at 0.
      if (button != nullptr) {
        m_vecTroopButtons.erase(
            std::remove(m_vecTroopButtons.begin(), m_vecTroopButtons.end(), button),
            m_vecTroopButtons.end());
        if (m_pSelectButton == button) m_pSelectButton = nullptr;
        button->removeFromParent();
      }
      unit->setSkill(skill);
    }
    GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
    int p1 = 0, p2 = 0, p3 = 0;
    if ((id == 100171 || id == 100172) && skills != nullptr &&
        skills->getSkillParam(uid, 19, p1, p2, p3)) {
      // The second unit's level is a percentage of the boss's, never below 1: level 30 with p1 =
      // 50 gives 15, while level 1 gives 0 by int division and is raised to 1. It gets no skill
      // and no entry in m_vecBossesOnField.
      const int lv = std::max(1, saturate::mul(boss.lv(), p1) / 100);
      if (CEntity* second = mgr->createCombatUnit(uid, boss.id(), lv, point, 0)) {
        if (auto* combat = dynamic_cast<CCombatUnit*>(second)) combat->setDef(false);
        applyTotals(second, m_nAtkTotals);
        checkAirUnit(second, true);
        recordPlaced(m_vecBossTroops, boss.id(), lv, uid, second->getEntityID(), at, m_fTimer);
      }
      addSkillShow(uid, 19, p3);
    }
  }
  // Done last, because the index from findOwnBoss is valid only until the list changes. With the
  // entry gone, another tap for the same boss ends in message 11.
  bosses->DeleteSubrange(index, 1);
}

void CBattleBaseLayer::dispatchSupport(int camp, engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  msg::battle_start_info& record = IPublicData::m_battle_info;
  const bool player = camp == IPublicData::m_nUID;
  auto* list = player ? record.mutable_atk_support() : record.mutable_def_support();
  // An empty list means this side's support is already out or never existed, so there is no skill
  // notice and no arrival effect either.
  if (list->empty()) return;
  if (!player) {
    GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
    int p1 = 0, p2 = 0, p3 = 0;
    if (skills != nullptr && skills->getSkillParam(camp, 18, p1, p2, p3))
      addSkillShow(camp, 18, p3);
  }
  const int* totals = player ? m_nAtkTotals : m_nDefTotals;
  std::vector<msg::troop_send>& records = player ? m_vecAtkSupport : m_vecDefSupport;
  for (const msg::troop_info& t : *list) {
    for (int n = 0; n < t.num(); ++n) {
      const engine::Vec2 point = map->getBirthPoint(tile, 0);
      CEntity* unit = mgr->createCombatUnit(camp, t.id(), t.lv(), point, 0);
      if (unit == nullptr) {
        engine::log("CBattleBaseLayer: support %d not made", t.id());
        // Ends only the current kind of unit; the outer loop goes on with the next one in the
        // list.
        break;
      }
      applyTotals(unit, totals);
      checkAirUnit(unit, false);
      recordPlaced(records, t.id(), t.lv(), camp, unit->getEntityID(),
                   map->convertMapToTileCoord(point), m_fTimer);
    }
  }
  // Emptying the list is what makes the support a one-time event for either side. It has to wait
  // until the loop is done, as the loop reads from it.
  list->Clear();
  if (player) {
    if (CNodeButton* button = findBarButton("troop_view", "dw_xtb_yj.png")) itemNumSet(button, 0);
  }
  showSupportArrival(map, tile);
}

bool CBattleBaseLayer::dispatchSkill(SkillDispatchItem* item, const engine::Vec2& point) {
  // Casting comes first, so a refused or failed cast leaves no replay entry and starts no
  // cool-down. It also covers a null item, which is why the item is used below without a test.
  if (castSkill(item, IPublicData::m_nUID, point, "CBattleBaseLayer") == nullptr) return false;
  CTileMap* map = CTileMap::getTileMap();
  msg::skill_send send;
  send.set_uid(IPublicData::m_nUID);
  send.set_time(m_fTimer);
  // The point arrives in map coordinates, as the cast needs it, but the replay stores tiles, so it
  // is converted back.
  const engine::Vec2 tile = map != nullptr ? map->convertMapToTileCoord(point) : point;
  send.set_posx(tile.x);
  send.set_posy(tile.y);
  send.set_skill_id(item->getID());
  send.set_skill_lv(item->getLv());
  m_vecSkills.push_back(send);
  item->startCD(false);
  return true;
}

// Used for the passive skills of bosses. Unlike the version that takes a point, it neither adds to
// m_vecSkills nor starts the cool-down.
void CBattleBaseLayer::dispatchSkill(SkillDispatchItem* item, CEntity* entity) {
  castOnEntity(item, IPublicData::m_nUID, entity);
}

void CBattleBaseLayer::checkAirUnit(CEntity* unit, bool strict) {
  if (unit == nullptr || unit->getType() != kEntityAir || unit->getNameID() == kUnsilencedAir)
    return;
  const bool player = unit->getCamp() == IPublicData::m_nUID;
  // The skill that silences belongs to the other side: a unit of the player is checked against the
  // defender's camp, any other unit against the player.
  const int opponent = player ? defenderCamp() : IPublicData::m_nUID;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  if (skills == nullptr) return;
  // Bosses are checked strictly: they can be silenced only if the opponent has skill 10 at level 5
  // or higher. Troops and support need just the skill itself.
  if (strict && skills->getSkillLv(opponent, 10) < 5) return;
  int p1 = 0, p2 = 0, p3 = 0;
  if (!skills->getSkillParam(opponent, 10, p1, p2, p3)) return;
  // Each side has its own counter, slot 0 for the player's units and slot 1 for the rest. With p1
  // = 2 the first two air units of a side are silenced and the third is not, so the order of
  // placing decides which ones are hit.
  int& silenced = m_nSilencedAir[player ? 0 : 1];
  if (silenced < p1) {
    ++silenced;
    if (auto* combat = dynamic_cast<CCombatUnit*>(unit)) combat->setSilent();
  }
}

// ---- the defender's bosses -----------------------------------------------------------

void CBattleBaseLayer::placeDefenderBosses() {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  CBossData* table = CBossData::getBossData();
  for (const msg::boss_status& b : IPublicData::m_battle_info.bosses()) {
    if (b.uid() == IPublicData::m_nUID) continue;
    CEntity* building = nullptr;
    for (CEntity* e : mgr->getEntityByNameID(b.build_id())) {
      // Several buildings may share a name id, so the camp must match as well. A boss whose
      // building is not on the map is not placed at all.
      if (e->getCamp() == b.uid()) {
        building = e;
        break;
      }
    }
    if (building == nullptr) continue;
    const int tableHp = table != nullptr ? table->getHp(b.id(), b.lv()) : 0;
    // The record's hp is taken off the table's full value, so it counts damage: 1000 in the table
    // and 300 in the record leave 700. At 0 or less the boss is skipped, unless the battle type
    // places spent bosses too. Widening before the minus sign keeps the smallest int from
    // overflowing.
    const int remaining = saturate::add(tableHp, -static_cast<long long>(b.hp()));
    if (!BattleType::placesSpentBoss(defenderUid()) && remaining <= 0) continue;
    const engine::Vec2 point = building->getPosition();
    CEntity* unit = createBossUnit(b.uid(), b.id(), b.lv(), point, true, m_nDefTotals);
    if (unit == nullptr) continue;
    m_vecBossesOnField.push_back(b);
    // These bosses are stamped with the fixed kBattleTime, where the other placements use the
    // running m_fTimer.
    recordPlaced(m_vecBossTroops, b.id(), b.lv(), b.uid(), unit->getEntityID(),
                 map->convertMapToTileCoord(point), kBattleTime);
    if (b.skill_list_size() > 0) {
      const msg::boss_skill_info& skill = b.skill_list(0);
      SkillDispatchItem* item = SkillDispatchItem::createItem(
          ShareFunction::formatInt("jn_xtu_%d.png", skill.id()).c_str(), unit->getEntityID(),
          skill.id(), skill.lv(), m_nDefSkillCount);
      if (item != nullptr) {
        // The defender's item is there to carry the skill, not to be pressed: it is hidden, has no
        // press callback and goes into its own list with its own number of uses.
        item->setVisible(false);
        if (m_pBossView != nullptr) m_pBossView->addChild(item, 100);
        if (item->isPassive()) dispatchSkill(item, unit);
        m_vecDefSkillItems.push_back(item);
      }
      unit->setSkill(skill);
    }
  }
}

void CBattleBaseLayer::defenderSortie() {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  if (map == nullptr || mgr == nullptr || skills == nullptr) return;
  const int defUid = defenderUid();
  // The defender's entries are still in the record because dispatchBoss deletes only the player's
  // own. Nothing here marks a boss as done, so each call brings out another unit for it, and the
  // caller must decide when and how often.
  for (const msg::boss_status& b : IPublicData::m_battle_info.bosses()) {
    if (b.uid() != defUid || (b.id() != 100171 && b.id() != 100172)) continue;
    int p1 = 0, p2 = 0, p3 = 0;
    if (!skills->getSkillParam(b.uid(), 19, p1, p2, p3)) continue;
    CEntity* building = nullptr;
    for (CEntity* e : mgr->getEntityByNameID(b.build_id())) {
      if (e->getCamp() == b.uid()) {
        building = e;
        break;
      }
    }
    if (building == nullptr) continue;
    // Same level rule as for the player's second unit in dispatchBoss: level 20 with p1 = 40 gives
    // 8, and the result is at least 1.
    const int lv = std::max(1, saturate::mul(b.lv(), p1) / 100);
    const engine::Vec2 point = building->getPosition();
    CEntity* unit = mgr->createCombatUnit(b.uid(), b.id(), lv, point, 0);
    if (unit == nullptr) continue;
    // Here the guard flag is true, whereas the player's second unit gets false; the unit also
    // starts from the building's position and not from a birth point.
    if (auto* combat = dynamic_cast<CCombatUnit*>(unit)) combat->setDef(true);
    applyTotals(unit, m_nDefTotals);
    checkAirUnit(unit, true);
    recordPlaced(m_vecBossTroops, b.id(), lv, b.uid(), unit->getEntityID(),
                 map->convertMapToTileCoord(point), m_fTimer);
    addSkillShow(b.uid(), 19, p3);
  }
}
