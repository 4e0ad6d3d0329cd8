/*
 * Runs the production queue of one barracks: a list of kinds to choose from, a produce button that
 * repeats while held, and a scrolling row of queued units. A tap or a repeat ends in
 * produceAnSolider, which sends the request and adds the unit locally straight away; callbackSub
 * does the reverse. The space used, the time left, the queue items, the barracks record and the
 * training total in IPublicData describe the same queue, so they have to change together.
 * updateTimeCd moves the queue forward, while corpsProduceOver and removeAllSolider bring in
 * finished units.
 */
#include "buildings/TroopsProduceLayer.h"

#include <algorithm>
#include <cstdint>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/CProduceItem.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const char* const kName = "TroopsProduceLayer";
// The list of kinds ends at the first kind from this number on, so the table has to be walked in
// rising order.
constexpr int kFirstHiddenKind = 60001;
constexpr int kCreateTag = 999;
constexpr int kPanelZ = 1025;
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kWhite(255, 255, 255);

MapRow corpsRow(int kind, int lv) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  return corps != nullptr ? corps->getInfo(kind, lv) : MapRow();
}

// A missing row or a negative table value counts as no space, so a queue total cannot shrink when
// a unit is added.
int population(int kind, int lv) { return std::max(CCorpsData::getPopulation(corpsRow(kind, lv)), 0); }

// Limits the table's time to the range from 0 to the largest int before it enters the sums.
int produceTime(const MapRow& row) {
  return static_cast<int>(std::clamp<long long>(CCorpsData::getProduceTime(row), 0, INT32_MAX));
}

// Brings a 64-bit result back into an int, with 0 as the floor: -3 becomes 0, and a value above
// the int range becomes the largest int.
int floor0(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, INT32_MAX)); }

// The result points into the shared list itself, so writes through it are kept, and it must not be
// held while entries are added or removed. Null means the player data has no record for the
// building.
msg::barrack_info* barrackOf(int entityId) {
  for (msg::barrack_info& b : *IPublicData::m_produce_info.mutable_barracks())
    if (b.id() == entityId) return &b;
  return nullptr;
}

// A widget that is missing or of another type gives null and a log line, so the callers test
// before use.
template <typename T>
T* seekIn(engine::Node* root, const char* name) {
  T* widget = dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
  if (widget == nullptr) engine::log("TroopsProduceLayer: no widget %s", name);
  return widget;
}

// The idle barracks of a kind (not being built or upgraded), in the unit
// manager's order.
std::vector<CBuildingUnit*> idleOf(int nameId, long long busyFrom) {
  std::vector<CBuildingUnit*> out;
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return out;
  for (CEntity* e : units->getEntityByNameID(nameId)) {
    auto* b = dynamic_cast<CBuildingUnit*>(e);
    // Both callers pass 1, which keeps the buildings whose build time is 0 or less.
    if (b != nullptr && b->getBuildTime() < busyFrom) out.push_back(b);
  }
  return out;
}
}  // namespace

TroopsProduceLayer* TroopsProduceLayer::CreateWithID(int entityId, int viewType) {
  return openFrame<TroopsProduceLayer>(entityId, viewType, LAYER_TAG_TROOPS_PRODUCE, kName);
}

TroopsProduceLayer* TroopsProduceLayer::getTroopsProduceLayer() {
  return dynamic_cast<TroopsProduceLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TROOPS_PRODUCE));
}

// The close call is made only for a panel that finished building, to pair with the open call at
// the end of initInfoData.
TroopsProduceLayer::~TroopsProduceLayer() {
  if (m_bBuilt) LuaFunc::callLayerClose(LAYER_TAG_TROOPS_PRODUCE);
}

// The user data is an index into m_vecBtnData, not an address. The name is tested first because
// other widgets store other things there, such as the direction on the arrow buttons. The returned
// pointer holds until the vector grows.
const TroopsProduceLayer::btnData* TroopsProduceLayer::dataOf(engine::Node* item) const {
  if (item == nullptr || item->getName() != "base_btn") return nullptr;
  const auto index = reinterpret_cast<intptr_t>(item->getUserData());
  if (index < 0 || static_cast<size_t>(index) >= m_vecBtnData.size()) return nullptr;
  return &m_vecBtnData[static_cast<size_t>(index)];
}

// The first item with units left, in child order, is the one in production. addProduceItem adds
// new kinds after the existing children.
CProduceItem* TroopsProduceLayer::frontItem() const {
  if (m_pScrollView == nullptr) return nullptr;
  for (engine::Node* child : m_pScrollView->getChildren()) {
    auto* item = dynamic_cast<CProduceItem*>(child);
    // An item whose last unit went leaves with its remove-self action.
    if (item != nullptr && item->getNum() > 0) return item;
  }
  return nullptr;
}

// Without a selection the row is empty, and the population drawn from it is then taken as 0 at
// least.
MapRow TroopsProduceLayer::selectedRow() const {
  const btnData* data = dataOf(m_pCurSelectItem);
  return data != nullptr ? corpsRow(data->nId, data->nLv) : MapRow();
}

int TroopsProduceLayer::selectedPopulation() const {
  return std::max(CCorpsData::getPopulation(selectedRow()), 0);
}

// Full means that the selected kind no longer fits, not that no space is left. With a limit of 50
// and 48 used, a unit of 2 still fits (50 < 50 is false) and a unit of 3 does not. The sum is made
// in 64 bits so that it cannot overflow.
bool TroopsProduceLayer::queueFull() const {
  return static_cast<long long>(m_nMaxQueueSpace) < static_cast<long long>(m_nQueueSpace) + selectedPopulation();
}

// Builds the page in an order that later steps depend on: the queue limit, the list of kinds, the
// stored queue, the lock tip and button, and then the first selection.
void TroopsProduceLayer::initInfoData() {
  initBaseInfo();
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow building = table != nullptr ? table->getInfo(m_nNameID, m_nBuildLv) : MapRow();
  // Must be known before initProduceInfo, which caps the used space at this limit.
  m_nMaxQueueSpace = std::max(CBuildingData::getMaxTroops(building), 0);
  std::string title;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {m_nBuildLv}, CBuildingData::getName(building),
                                title);
  setAnTitle(title);
  if (m_pAccomplishBtn != nullptr)
    m_pAccomplishBtn->addTouchEventListener(
        [this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });

  std::vector<engine::Node*> items;
  CCorpsData* corps = CCorpsData::getCorpsData();
  if (corps != nullptr) {
    for (const auto& [kind, rows] : corps->getArray()) {
      if (kind >= kFirstHiddenKind) break;
      // A kind missing from the player's army list is offered at level 1.
      int level = 1;
      for (const msg::army_info& army : IPublicData::m_corps_info.army_list())
        if (army.id() == kind) {
          level = army.lv();
          break;
        }
      CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
      if (item == nullptr) continue;
      item->setName("base_btn");
      item->setTag(kind);
      item->setTouchEnabled(true);
      item->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
      const MapRow row = corps->getInfo(kind, level);
      if (row.empty()) engine::log("TroopsProduceLayer: no troop row %d level %d", kind, level);
      const int unlockLv = CCorpsData::getUnlockLv(row);
      const bool locked = m_nBuildLv < unlockLv;
      // Each item refers to its data by index, since a pointer into the vector would break as the
      // vector grows.
      m_vecBtnData.emplace_back(kind, level, locked, unlockLv);
      item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(m_vecBtnData.size() - 1)));
      // A locked kind is grey but stays touchable, so that selecting it can show the building
      // level it needs.
      if (locked) {
        setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", kind), 0, 0);
        ShareFunction::addNodeGray(item->getNodeNormal());
      } else {
        setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", kind), 0, level);
      }
      items.push_back(item);
    }
  }
  initAttachListView(items);
  initProduceInfo();

  if (m_pBg != nullptr) {
    // Made hidden; selectKind shows it for a locked kind and fills in the level.
    m_pLockTip = frameSprite("tymb_ts_bgk.png");
    m_pLockTip->setPosition(Vec2(1070, 142) * uiScale());
    m_pLockTip->setVisible(false);
    m_pLockTip->setName("lock_tip");
    m_pBg->addChild(m_pLockTip);
    engine::Label* tip = label("", 36);
    const float w = 520 * uiScale();
    tip->setDimensions(w, 100 * uiScale());
    tip->setColor(kRed);
    tip->setMaxLineWidth(w);
    tip->setLineBreakWithoutSpace(true);
    tip->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    tip->setPosition(Vec2(m_pLockTip->getContentSize().width / 2, m_pLockTip->getContentSize().height / 2));
    tip->setName("msg_txt");
    m_pLockTip->addChild(tip);
  }

  m_pProduceTxt = seekIn<engine::ui::Text>(m_RootNode, "produce_txt");
  m_pWholeTxt = seekIn<engine::ui::Text>(m_RootNode, "whole_txt");
  m_pWholeTxt0 = seekIn<engine::ui::Text>(m_RootNode, "whole_txt_0");
  if (m_pProduceTxt != nullptr) m_pProduceTxt->setVisible(true);
  if (m_pWholeTxt != nullptr && m_pWholeTxt0 != nullptr) {
    Vec2 anchor, offset;
    if (UIConfig* ui = UIConfig::getUIConfig())
      ui->getUIInfo("BaseInfoLayer", RESOLUTION, "whole_txt_0", anchor, offset);
    // The second text follows the first, placed by the first one's measured width plus the
    // configured offset.
    m_pWholeTxt0->setPosition(m_pWholeTxt->getPosition() +
                              Vec2(m_pWholeTxt->getContentSize().width, 0) + offset);
    m_pWholeTxt->setVisible(true);
    m_pWholeTxt0->setVisible(true);
  }
  createArmyInfoBtn([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
  // The produce button exists before the first kind is selected, so that the
  // selection shows or hides it (a locked first kind shows its lock tip).
  m_pCreateBtn = CreateButton();
  // Set after the stored queue has been loaded: until then updateTimeCd and corpsProduceOver leave
  // the totals alone, and an early tick would take the empty queue for a finished one.
  m_bBuilt = true;
  if (!items.empty()) selectKind(items.front());
  showRemainTime(true);

  // The arrows appear only when there is another idle barracks to switch to.
  if (idleOf(m_nNameID, 1).size() > 1 && m_pBg != nullptr) {
    const engine::Size bg = m_pBg->getContentSize();
    for (int direction : {-1, 1}) {
      auto* button = engine::ui::Button::create("tyan_mbqh_right_btn.png", "tyan_mbqh_right_btn.png",
                                                "tyan_mbqh_right_btn.png",
                                                engine::ui::Widget::TextureResType::PLIST);
      if (button == nullptr) continue;
      button->setName("select_btn");
      button->setPressedActionEnabled(true);
      button->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
      // The direction travels in the user data as -1 or 1 and is read back on release. The left
      // arrow is the right one's picture mirrored.
      button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(direction)));
      if (direction < 0) {
        button->setScaleX(-1);
        button->setPosition(Vec2(-120, bg.height / 2));
      } else {
        button->setPosition(Vec2(bg.width + 120, bg.height / 2));
      }
      m_pBg->addChild(button);
    }
  }
  setLocalZOrder(kPanelZ);
  LuaFunc::callLayerOpen(LAYER_TAG_TROOPS_PRODUCE);
}

// Rebuilds the visible queue from the barracks record and sums up the time and space it takes.
void TroopsProduceLayer::initProduceInfo() {
  const msg::barrack_info* barrack = barrackOf(m_nEntityID);
  if (barrack == nullptr || m_pScrollView == nullptr) return;
  long long remain = m_nRemainTime;
  long long space = m_nQueueSpace;
  for (const msg::produce_info& produce : barrack->produces()) {
    MapRow row = corpsRow(produce.id(), produce.lv());
    // An entry without a table row has no time or population to count, so it gets neither an item
    // nor a share in the totals.
    if (row.empty()) {
      engine::log("TroopsProduceLayer: queue kind %d level %d has no row", produce.id(), produce.lv());
      continue;
    }
    const int num = std::max(produce.build_num(), 0);
    // The time already spent is taken off once for the whole entry: 3 units of 20 seconds with 5
    // seconds done leave 3 * 20 - 5 = 55. An entry whose spent time exceeds its total adds 0.
    remain += std::max<long long>(static_cast<long long>(produceTime(row)) * num - produce.build_time(), 0);
    CProduceItem* item = CProduceItem::createItem(row);
    if (item == nullptr) continue;
    item->setAnchorPoint(Vec2(0.5f, 0));
    item->setSubCallFunc([this](CProduceItem* i) { callbackSub(i); });
    item->setNum(num);
    item->setTime(produce.build_time());
    m_pScrollView->addChild(item);
    space = std::min<long long>(space + static_cast<long long>(num) * CCorpsData::getPopulation(row),
                                m_nMaxQueueSpace);
  }
  m_nRemainTime = floor0(remain);
  m_nQueueSpace = floor0(space);
  // -1 matches no troop kind, so no item is skipped.
  layoutQueue(-1);
}

// The selection must be set before updateButtonState, which takes the price and population from
// the selected item. The button and the lock tip are shown in turn, depending on the lock.
void TroopsProduceLayer::selectKind(engine::Node* item) {
  const btnData* data = dataOf(item);
  if (data == nullptr) return;
  setCurSelectItem(item);
  updateButtonState();
  const MapRow row = corpsRow(data->nId, data->nLv);
  std::string name;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(577), {CCorpsData::getLv(row)}, CCorpsData::getName(row),
                                name);
  setBuildName(name);
  setBuildSp(ShareFunction::formatInt("dwzs_tb_%d.png", item->getTag()));
  showDetailInfo(data->nId, data->nLv);
  // The panel now shows the values, so the next tap on the information button must bring up the
  // description.
  m_bShowDesc = false;
  if (m_pCreateBtn != nullptr) m_pCreateBtn->setVisible(!data->bLock);
  if (m_pLockTip != nullptr) {
    m_pLockTip->setVisible(data->bLock);
    if (data->bLock) {
      m_pLockTip->setSpriteFrame(frameSprite("tymb_ts_bgk.png")->getSpriteFrame());
      if (auto* tip = dynamic_cast<engine::Label*>(m_pLockTip->getChildByName("msg_txt")))
        tip->setString(ShareFunction::formatInt(CMsgTxt::getMsgTxt(700), data->nUnlockLv));
    }
  }
  // A locked kind cannot be produced: a hold running on the other kind ends.
  if (data->bLock) stopHold();
}

void TroopsProduceLayer::selectItemEvent(engine::Ref* sender, TouchType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || !isShown()) return;
  const std::string& name = node->getName();
  // A press on the produce button starts the hold: the steel at this moment becomes its budget,
  // and the repeat starts only if the button is still pressed after 0.7 seconds. Other widgets
  // ignore the press and act on release.
  if (type == TouchType::BEGAN) {
    if (name == "create_btn") {
      m_bCreatePressed = true;
      m_nHoldSteel = IPublicData::m_nSteel;
      m_bHoldSpent = false;
      scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&TroopsProduceLayer::updateOnce), 0.7f);
    }
    return;
  }
  // A finger that slides off the button ends the repeat without producing the unit a release would
  // add.
  if (type == TouchType::CANCELED) {
    if (name == "create_btn") stopHold();
    return;
  }
  if (type != TouchType::ENDED) return;
  if (name == "base_btn") {
    selectKind(node);
  } else if (name == "accomplish") {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    // The price follows the time left at the moment the dialog opens.
    const int price = CSysParam::timeToDiamond(m_nRemainTime);
    tips->setTitle(CMsgTxt::getMsgTxt(52));
    tips->setDesc(ShareFunction::formatInt(CMsgTxt::getMsgTxt(2), price));
    tips->setCost(price, RES_DIAMOND);
    // The callback's own reference keeps the panel alive while the dialog is open, and isShown()
    // covers the case that the panel was closed in the meantime.
    std::shared_ptr<engine::Ref> self = engine::hold(this);
    tips->setCallFunc([this, self] {
      if (isShown()) accomlishAllTroops();
    });
  } else if (name == "create_btn") {
    tapProduce();
  } else if (name == "info_btn") {
    if (const btnData* data = dataOf(m_pCurSelectItem)) {
      if (m_bShowDesc)
        showDetailInfo(data->nId, data->nLv);
      else
        showInfo();
    }
    m_bShowDesc = !m_bShowDesc;
  } else if (name == "desc_btn") {
    if (m_pCurSelectItem != nullptr) {
      showInfo();
      node->setName("info_btn");
    }
  } else if (name == "select_btn") {
    // The user data of an arrow is its direction.
    switchBarracks(static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())));
  }
}

// Handles the release of the produce button. Suppose a press began with 1000 steel and the repeat
// bought 4 units at 100: the replies may not have lowered the shared steel yet, so the smaller of
// 1000 and the remaining 600 is what may still be spent.
void TroopsProduceLayer::tapProduce() {
  const btnData* data = dataOf(m_pCurSelectItem);
  // The release after a repeat may spend only what the repeat left.
  const long long steel =
      m_bHoldSpent ? std::min<long long>(IPublicData::m_nSteel, m_nHoldSteel) : IPublicData::m_nSteel;
  m_bHoldSpent = false;
  if (data != nullptr && !data->bLock && !queueFull()) {
    if (steel < m_nProduceCost) {
      if (CTipsLayer* tips = CTipsLayer::create()) {
        // Only the shortage is converted: a price of 100 with 30 steel at hand asks for the
        // diamonds that stand for 70 steel.
        const int price = CSysParam::steelToDiamond(saturate::toInt(m_nProduceCost - steel));
        tips->setTitle(CMsgTxt::getMsgTxt(52));
        tips->setDesc(ShareFunction::formatInt(CMsgTxt::getMsgTxt(2), price));
        tips->setCost(price, RES_DIAMOND);
        std::shared_ptr<engine::Ref> self = engine::hold(this);
        // Confirming leads to produceAnSolider, which tests the lock and the space again because
        // the queue may have changed while the dialog was open.
        tips->setCallFunc([this, self] {
          if (isShown()) produceAnSolider();
        });
      }
    } else {
      produceAnSolider();
    }
  }
  stopHold();
}

// Ends a hold from any state and can be called when none is running. It restores the opacity that
// the flashing may have left low and clears the flags that updateOnce and updateAdd test.
void TroopsProduceLayer::stopHold() {
  if (m_pCreateBtn != nullptr && m_pCreateBtn->getNodeNormal() != nullptr)
    m_pCreateBtn->getNodeNormal()->setOpacity(255);
  unschedule(static_cast<engine::SEL_SCHEDULE>(&TroopsProduceLayer::updateAdd));
  m_bSerialProduce = m_bCreatePressed = false;
}

// Steps through the idle barracks as a ring. Adding n before the remainder keeps the index from
// going negative: with 3 barracks, going left from index 0 gives (0 - 1 + 3) % 3 = 2.
void TroopsProduceLayer::switchBarracks(int direction) {
  if (direction != -1 && direction != 1) return;
  const std::vector<CBuildingUnit*> idle = idleOf(m_nNameID, 1);
  int at = -1;
  for (size_t i = 0; i < idle.size(); ++i)
    if (idle[i]->getEntityID() == m_nEntityID) at = static_cast<int>(i);
  // A building that is no longer idle is not in the list, so there is no place to step from.
  if (at < 0) return;
  const int n = static_cast<int>(idle.size());
  const int target = idle[static_cast<size_t>((at + direction + n) % n)]->getEntityID();
  if (target == m_nEntityID) return;
  m_bClosing = true;
  stopHold();
  // The new panel takes the tag while this one is still in the scene: it
  // goes first, then the new one opens.
  std::shared_ptr<engine::Ref> self = engine::hold(this);
  // The reference taken above keeps this object alive after it leaves its parent, while the member
  // function is still running.
  removeFromParent();
  CreateWithID(target, VIEW_PRODUCE);
}

// Runs before a kind is selected when the page is built, which is why it falls back to the first
// kind's price. updateButtonState finds the price label again by the name "cost".
CNodeButton* TroopsProduceLayer::CreateButton() {
  if (m_pBg == nullptr) return nullptr;
  MapRow row = selectedRow();
  if (row.empty() && !m_vecBtnData.empty())
    row = corpsRow(m_vecBtnData.front().nId, m_vecBtnData.front().nLv);
  msg::resource_info cost;
  cost.set_steel(CCorpsData::getProduceCost(row));
  CNodeButton* button = CNodeButton::create(frameSprite("tyan_ls_hb_btn.png"), nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setAnchorPoint(Vec2::ZERO);
  button->setPosition(uiPos("produce_btn"));
  button->setName("create_btn");
  button->setTag(kCreateTag);
  button->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
  engine::Label* amount = label(ShareFunction::formatInt("%d", cost.steel()), 30);
  amount->setAnchorPoint(Vec2(0, 0.5f));
  amount->setPosition(Vec2(144, 60) * uiScale());
  amount->setName("cost");
  int balance = 0;
  if (!IPublicData::isResEnough(cost, balance)) amount->setColor(kRed);
  button->addChild(amount, 100);
  engine::Sprite* icon = frameSprite("zjm_gt_tb.png");
  icon->setAnchorPoint(Vec2::ZERO);
  icon->setPosition(Vec2(49, 29) * uiScale());
  icon->setName("icon");
  button->addChild(icon);
  m_pBg->addChild(button);
  return button;
}

// Refreshes m_nProduceCost, which tapProduce and updateAdd compare with the steel, and then the
// look of the button. It runs after each change of the queue space and on each tick, so the colour
// also follows steel that changes elsewhere.
void TroopsProduceLayer::updateButtonState() {
  if (m_pCurSelectItem == nullptr || m_pCreateBtn == nullptr) return;
  m_nProduceCost = std::max(CCorpsData::getProduceCost(selectedRow()), 0);
  auto* cost = dynamic_cast<engine::Label*>(m_pCreateBtn->getChildByName("cost"));
  if (cost != nullptr) cost->setString(ShareFunction::formatInt("%d", m_nProduceCost));
  // With no room the button turns grey and the price loses its red, since steel is not what holds
  // production back. A running repeat ends here too.
  if (queueFull()) {
    ShareFunction::addNodeGray(m_pCreateBtn->getNodeNormal());
    m_pCreateBtn->setPressedActionEnabled(false);
    if (cost != nullptr) cost->setColor(kWhite);
    stopHold();
    return;
  }
  ShareFunction::removeNodeGray(m_pCreateBtn->getNodeNormal());
  m_pCreateBtn->setPressedActionEnabled(true);
  if (cost != nullptr) cost->setColor(IPublicData::m_nSteel < m_nProduceCost ? kRed : kWhite);
}

// The sign of num gives the direction: 1 puts a unit into this barracks' queue and -1 takes one
// out.
void TroopsProduceLayer::sendProduce(int kind, int lv, int num) {
  auto request = baserequests::WithIdentity<msg::produce_army_send>();
  request.set_id(kind);
  request.set_lv(lv);
  request.set_num(num);
  request.set_barrack_id(m_nEntityID);
  baserequests::Send(22, request);
}

// The common end of a tap, a repeat and a confirmed dialog. The steel is not tested here: callers
// do that, and the dialog path comes here on purpose with too little.
void TroopsProduceLayer::produceAnSolider() {
  const btnData* data = dataOf(m_pCurSelectItem);
  if (data == nullptr || data->bLock || queueFull()) return;
  const int kind = data->nId, lv = data->nLv;
  sendProduce(kind, lv, 1);
  addProduceItem(kind, lv);
}

// Adds one unit to the totals, the visible queue and the barracks record. A kind already queued
// gets a higher count, and a new one gets its own item at the end.
void TroopsProduceLayer::addProduceItem(int kind, int lv) {
  MapRow row = corpsRow(kind, lv);
  const int pop = std::max(CCorpsData::getPopulation(row), 0);
  m_nQueueSpace = std::min(saturate::add(m_nQueueSpace, pop), m_nMaxQueueSpace);
  IPublicData::m_nTrainingTroops = saturate::add(IPublicData::m_nTrainingTroops, pop);
  LuaFunc::callTroopTrainningChange();
  CProduceItem* existing = nullptr;
  if (m_pScrollView != nullptr)
    for (engine::Node* child : m_pScrollView->getChildren()) {
      auto* item = dynamic_cast<CProduceItem*>(child);
      // An item with a count of 0 is about to remove itself, so a new unit must not be added to
      // it.
      if (item != nullptr && item->getTag() == kind && item->getNum() > 0) {
        existing = item;
        break;
      }
    }
  if (existing != nullptr) {
    existing->setNum(saturate::add(existing->getNum(), 1));
  } else if (m_pScrollView != nullptr) {
    if (CProduceItem* item = CProduceItem::createItem(row)) {
      item->setAnchorPoint(Vec2(0.5f, 0));
      item->setSubCallFunc([this](CProduceItem* i) { callbackSub(i); });
      item->setNum(1);
      item->setTime(0);
      m_pScrollView->addChild(item);
      layoutQueue(-1);
    }
  }
  m_nRemainTime = saturate::add(m_nRemainTime, produceTime(row));
  // Has to follow the change of m_nQueueSpace, because the button's state depends on what still
  // fits.
  updateButtonState();
  showRemainTime(true);
  // The record is kept in step so that a panel opened later rebuilds the same queue in
  // initProduceInfo.
  if (msg::barrack_info* barrack = barrackOf(m_nEntityID)) {
    for (msg::produce_info& produce : *barrack->mutable_produces())
      if (produce.id() == kind) {
        produce.set_build_num(saturate::add(produce.build_num(), 1));
        return;
      }
    msg::produce_info* produce = barrack->add_produces();
    produce->set_id(kind);
    produce->set_lv(lv);
    produce->set_build_num(1);
    produce->set_build_time(0);
  }
}

// A short tap has cleared the pressed flag by now, so the repeat does not start; otherwise
// updateAdd runs every 0.15 seconds.
void TroopsProduceLayer::updateOnce(float) {
  if (!m_bCreatePressed) return;
  m_bSerialProduce = true;
  schedule(static_cast<engine::SEL_SCHEDULE>(&TroopsProduceLayer::updateAdd), 0.15f);
}

void TroopsProduceLayer::updateAdd(float) {
  if (!m_bSerialProduce || !m_bCreatePressed) return;
  // The replies lower the steel only later: the hold spends at most what the
  // player had when it began.
  if (m_nHoldSteel < m_nProduceCost || IPublicData::m_nSteel < m_nProduceCost) {
    stopHold();
    return;
  }
  // The button flashes through its picture's opacity: its highlighted state
  // decides whether the release counts as a tap.
  if (m_pCreateBtn != nullptr && m_pCreateBtn->getNodeNormal() != nullptr) {
    engine::Node* look = m_pCreateBtn->getNodeNormal();
    look->setOpacity(look->getOpacity() == 255 ? 160 : 255);
  }
  // produceAnSolider may refuse, and it returns nothing. A change in the used space or in the
  // number of children shows that a unit went in, and only then is the budget lowered. The price
  // is copied beforehand because the call ends up in updateButtonState, which writes
  // m_nProduceCost again.
  const int before = m_nQueueSpace;
  const size_t queued = m_pScrollView != nullptr ? m_pScrollView->getChildrenCount() : 0;
  const int cost = m_nProduceCost;
  produceAnSolider();
  if (m_nQueueSpace != before ||
      (m_pScrollView != nullptr && m_pScrollView->getChildrenCount() != queued)) {
    m_nHoldSteel -= cost;
    m_bHoldSpent = true;
  }
}

// Takes one unit off a queue item. Units before the last pass -1, meaning a full production time,
// while the last one passes the item's own time. An item already at 0 is ignored, so a second tap
// during its removal does nothing.
void TroopsProduceLayer::callbackSub(CProduceItem* item) {
  if (item == nullptr || item->getNum() <= 0) return;
  const int kind = item->getTag(), lv = item->getLv();
  const int n = item->getNum() - 1;
  if (n > 0) {
    subProduceItem(kind, lv, -1);
    item->setNum(n);
  } else {
    subProduceItem(kind, lv, item->getTime());
    // The count of 0 makes frontItem, layoutQueue and addProduceItem pass over the item until its
    // remove action has run.
    item->setNum(0);
    item->runAction(engine::RemoveSelf::create());
    layoutQueue(kind);
  }
  sendProduce(kind, lv, -1);
}

// Mirrors addProduceItem for the totals and the barracks record. For a unit of 20 seconds and
// population 2, passing -1 takes 20 off the time and 2 off both the queue space and the training
// total, with 0 as the floor.
void TroopsProduceLayer::subProduceItem(int kind, int lv, int seconds) {
  const MapRow row = corpsRow(kind, lv);
  const int taken = seconds == -1 ? produceTime(row) : std::max(seconds, 0);
  const int pop = std::max(CCorpsData::getPopulation(row), 0);
  m_nRemainTime = floor0(static_cast<long long>(m_nRemainTime) - taken);
  m_nQueueSpace = floor0(static_cast<long long>(m_nQueueSpace) - pop);
  IPublicData::m_nTrainingTroops = floor0(static_cast<long long>(IPublicData::m_nTrainingTroops) - pop);
  LuaFunc::callTroopTrainningChange();
  updateButtonState();
  showRemainTime(true);
  msg::barrack_info* barrack = barrackOf(m_nEntityID);
  if (barrack == nullptr) return;
  auto* produces = barrack->mutable_produces();
  for (int i = 0; i < produces->size(); ++i) {
    msg::produce_info& produce = produces->at(i);
    if (produce.id() != kind) continue;
    if (produce.build_num() > 1) {
      produce.set_build_num(produce.build_num() - 1);
    } else {
      // Erasing ends the reference and shifts the entries after it, so the loop is left right
      // away.
      produces->erase(produces->begin() + i);
    }
    return;
  }
}

// Each call counts as one second of production. The button is refreshed first, then the front item
// is moved on, and the total time falls by 1 only if that item made progress.
void TroopsProduceLayer::updateTimeCd(float) {
  ++m_nTimeCds;
  if (!m_bBuilt) return;
  updateButtonState();
  CProduceItem* front = frontItem();
  // With nothing left in the queue, both totals are set to 0, which clears any rest that rounding
  // or capping left behind.
  if (front == nullptr) {
    m_nRemainTime = 0;
    m_nQueueSpace = 0;
    showRemainTime(true);
    return;
  }
  m_bShowTime = front->updateProduceTime();
  showRemainTime(m_bShowTime);
  // While the front unit waits for troop space nothing is produced: the
  // queue's time (and the finish-all price) stands still.
  if (m_bShowTime) m_nRemainTime = floor0(static_cast<long long>(m_nRemainTime) - 1);
}

void TroopsProduceLayer::showRemainTime(bool flag) {
  BaseInfoLayer::showRemainTime(flag);
  if (m_pProduceTxt == nullptr || m_pWholeTxt0 == nullptr) return;
  std::string space;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(623), {m_nQueueSpace, m_nMaxQueueSpace}, space);
  m_pProduceTxt->setString(space);
  // Counts the stock and the units in training together, in 64 bits. A stock of 90 with 20 in
  // training and a limit of 100 reads "110/100" in red.
  const long long troops =
      static_cast<long long>(IPublicData::m_nCurTroops) + IPublicData::m_nTrainingTroops;
  std::string whole;
  ShareFunction::formatInts("%d/%d", {saturate::toInt(troops), IPublicData::m_nMaxTroops}, whole);
  m_pWholeTxt0->setString(whole);
  m_pWholeTxt0->setTextColor(troops > IPublicData::m_nMaxTroops ? engine::Color4B(255, 0, 0, 255)
                                                                 : engine::Color4B(255, 255, 255, 255));
}

// Lays out the queue without the given kind and notes the kind in m_vecListUpdates.
void TroopsProduceLayer::updateProduceList(int skipKind) {
  m_vecListUpdates.push_back(skipKind);
  layoutQueue(skipKind);
}

// Places the items from right to left, the front one at the right edge. At unit scale the gap is
// 25: three items 100 wide in a view of 500 need 375 and sit at 475, 350 and 225. Five need 625,
// so the container grows and they start at 600.
void TroopsProduceLayer::layoutQueue(int skipKind) {
  if (m_pScrollView == nullptr) return;
  const int gap = static_cast<int>(25 * uiScale());
  const engine::Size view = m_pScrollView->getContentSize();
  Vec2 start(view.width - gap, view.height / 2);
  std::vector<engine::Node*> shown;
  for (engine::Node* child : m_pScrollView->getChildren()) {
    auto* item = dynamic_cast<CProduceItem*>(child);
    if (item == nullptr || child->getTag() == skipKind || item->getNum() <= 0) continue;
    shown.push_back(child);
  }
  if (!shown.empty()) {
    // The width of the first item stands for the others when the container is sized.
    const int inner = static_cast<int>((shown.front()->getContentSize().width + gap) * shown.size());
    m_pScrollView->setInnerContainerSize(engine::Size(static_cast<float>(inner), view.height));
    if (inner > view.width) start.x = static_cast<float>(inner - gap);
  }
  int k = 0;
  for (engine::Node* child : shown) {
    child->setPosition(Vec2(start.x - (child->getContentSize().width + gap) * k, start.y));
    ++k;
  }
  // The front of the queue is at the right end, so the view is moved there after each layout.
  m_pScrollView->jumpToRight();
}

// Notes the finished unit whichever barracks made it, but changes the space only for this panel's
// own. The time is left alone because updateTimeCd has counted it down.
void TroopsProduceLayer::corpsProduceOver(int troopId, int lv, int barrackId) {
  m_vecProduced.push_back({troopId, lv, barrackId});
  if (barrackId != m_nEntityID || !m_bBuilt) return;
  m_nQueueSpace = floor0(static_cast<long long>(m_nQueueSpace) - population(troopId, lv));
  updateButtonState();
}

// Moves the whole queue into the stock at once. Both shared totals use m_nQueueSpace, so it is
// cleared after them: 30 in training, 40 in stock and 12 in this queue become 18 and 52.
void TroopsProduceLayer::removeAllSolider() {
  ++m_nClears;
  IPublicData::m_nTrainingTroops = floor0(static_cast<long long>(IPublicData::m_nTrainingTroops) - m_nQueueSpace);
  IPublicData::m_nCurTroops = saturate::add(IPublicData::m_nCurTroops, m_nQueueSpace);
  m_nQueueSpace = 0;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->accomplishTroopsProduce(m_nEntityID);
  if (m_pScrollView != nullptr) m_pScrollView->removeAllChildren();
  m_nRemainTime = 0;
  showRemainTime(true);
  updateButtonState();
  LuaFunc::callTroopTrainOver(IPublicData::m_nCurTroops);
}

// Sends the request alone; the queue and the totals stay as they are until removeAllSolider runs.
void TroopsProduceLayer::accomlishAllTroops() {
  auto request = baserequests::WithIdentity<msg::finish_army_wait_send>();
  request.set_barrack_id(m_nEntityID);
  baserequests::Send(27, request);
}

// Puts the selected kind's description in place of the values; showDetailInfo takes the panel back
// when the information button is tapped again.
void TroopsProduceLayer::showInfo() {
  if (m_pDetailPanel == nullptr) return;
  m_pDetailPanel->removeAllChildren();
  std::string desc;
  ShareFunction::formatIntsText("%s", {}, CCorpsData::getDesc(selectedRow()), desc, 1000);
  engine::Label* text = label(desc, 30);
  const float s = uiScale();
  text->setColor(kWhite);
  text->setAnchorPoint(Vec2(0, 0.5f));
  text->setDimensions(630 * s, 190 * s);
  text->setMaxLineWidth(630 * s);
  text->setLineBreakWithoutSpace(true);
  text->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
  text->setPosition(Vec2(28, 106) * s);
  text->setName("desc");
  m_pDetailPanel->addChild(text);
}

// Finds a node below the root by a pair of tags.
engine::Node* TroopsProduceLayer::getUINode(int tag, int childTag) {
  return ShareFunction::getChildByTags(m_RootNode, tag, childTag);
}
