/*
 * Fills the two pages of the headquarters panel on the frame that openFrame sets up. The
 * information page reads live hit points and stock from the unit behind m_nEntityID and takes only
 * the limits from the building table; the upgrade page works from the table alone. That page also
 * builds an icon button for the listed kinds, each carrying its kind as user data, which
 * selectItemEvent reads back to fill the popup. The scripts hear of the opening from
 * createLevelUpLayer and of the closing from the destructor.
 */
#include "buildings/CommandCenterLayer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "widgets/CNodeButton.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;

namespace {
constexpr int kHeadquarters = 10000;
// The list leaves out ids from this one upwards; 50000 itself is already excluded.
constexpr int kFirstUnlisted = 50000;
}  // namespace

CommandCenterLayer* CommandCenterLayer::createWithType(int entityId, int view) {
  return openFrame<CommandCenterLayer>(entityId, view, LAYER_TAG_COMMAND_CENTER,
                                       "CommandCenterLayer");
}

// The close is reported for both pages, the open by the upgrade page only. A panel whose m_bOpened
// was never set goes away silently.
CommandCenterLayer::~CommandCenterLayer() {
  if (m_bOpened) LuaFunc::callLayerClose(LAYER_TAG_COMMAND_CENTER);
}

void CommandCenterLayer::createMSGLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  msg::resource_info limits;
  // Without a table the limits keep their message defaults and the page is still built.
  if (table != nullptr) CBuildingData::getStorage(table->getInfo(kHeadquarters, m_nBuildLv), limits);
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  // A missing manager, an unknown id and an entity that is not a building unit all give null here,
  // and the page then gets no lines.
  auto* hq =
      dynamic_cast<CBuildingUnit*>(units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr);
  if (hq == nullptr) return;
  const msg::resource_info stored = hq->getStoreResource();
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(550), "", hq->getCurrentHp(), 0);
  // The zeros only create the line; its text is then replaced by stored/limit, for example
  // 1500/4000.
  engine::Label* gold = createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(554), "", 0, 0);
  gold->setString(std::to_string(stored.gold()) + "/" + std::to_string(limits.gold()));
  engine::Label* steel = createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(555), "", 0, 0);
  steel->setString(std::to_string(stored.steel()) + "/" + std::to_string(limits.steel()));
}

void CommandCenterLayer::createLevelUpLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const int level = m_nBuildLv;
  const MapRow cur = table->getInfo(kHeadquarters, level);
  MapRow next = table->getInfo(kHeadquarters, level + 1);
  // At the top level the page compares the level with itself.
  if (next.empty()) next = cur;
  msg::resource_info curMax, nextMax;
  CBuildingData::getStorage(cur, curMax);
  CBuildingData::getStorage(next, nextMax);
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(558), "universal_hp_logo.png", level, level + 1);
  // The last argument is next minus current: 1000 now and 1200 next passes 200, and 0 when next is
  // the same row.
  const int hp = CBuildingData::getHp(cur);
  createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", hp,
               CBuildingData::getHp(next) - hp);
  createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(554), "universal_gold_logo.png",
               curMax.gold(), nextMax.gold() - curMax.gold());
  createAnList(o - Vec2(0, 3 * step), CMsgTxt::getMsgTxt(555), "universal_steel_logo.png",
               curMax.steel(), nextMax.steel() - curMax.steel());

  std::vector<engine::Node*> items;
  for (const MapRow& row : table->findUnlockBuild(level, level + 1)) {
    const int kind = CBuildingData::getID(row);
    if (kind >= kFirstUnlisted) continue;
    // The growth in the allowed count: 2 allowed now and 3 at the next level gives X1.
    const int extra = CBuildingData::getMaxCount(row, level + 1) - CBuildingData::getMaxCount(row, level);
    engine::Sprite* frame = frameSprite("tymb_dwtb_dbgk_n.png");
    engine::Label* count = engine::Label::createWithSystemFont(
        ShareFunction::formatInt("X%d", extra), "", 42 * uiScale());
    count->setColor(engine::Color3B(0, 255, 0));
    count->setAnchorPoint(Vec2::ZERO);
    count->setPosition(Vec2(10, 0));
    count->setName("extra");
    frame->addChild(count, 100);
    CNodeButton* item = CNodeButton::create(frame, nullptr, nullptr);
    if (item == nullptr) continue;
    item->setName("base_btn");
    item->setTag(kind);
    // selectItemEvent reads the kind from this user data, not from the tag.
    setUserInt(item, kind);
    item->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectItemEvent(s, t); });
    setIcon(item, ShareFunction::formatInt("jzzs_tb_%d.png", kind), 0, 0);
    items.push_back(item);
  }
  // The list is handed over even when no kind qualified, so initAttachListView must accept an
  // empty vector.
  initAttachListView(items);
  // Reported last, after the lines and the list are in place; the early return for a missing table
  // skips it.
  LuaFunc::callLayerOpen(LAYER_TAG_COMMAND_CENTER);
}

void CommandCenterLayer::selectItemEvent(engine::Ref* sender,
                                         engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* item = dynamic_cast<engine::Node*>(sender);
  CBuildingData* table = CBuildingData::getBuildingData();
  if (item == nullptr || table == nullptr) return;
  const int kind = userInt(item);
  // The item carries a kind but no level, so the name and description come from the level 1 row.
  const MapRow row = table->getInfo(kind, 1);
  createPopupLayer(item, CBuildingData::getName(row), CBuildingData::getDesc(row));
  setCurSelectItem(item);
}

engine::Node* CommandCenterLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(m_RootNode, a, b);
}
