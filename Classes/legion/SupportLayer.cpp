/*
 * Shows the player's stored troops as a grid of buttons and sends one unit per tap in answer to a
 * support request. setMsgInfo supplies the request with its current and maximum numbers, and
 * setPos places the panel. A tap goes through selectEvent, which checks the maximum, takes the
 * unit out of IPublicData::m_produce_info, sends message 73 and redraws with updateList. Those
 * troops are global data and are changed at once, without waiting for a reply.
 */
#include "legion/SupportLayer.h"

#include <algorithm>

#include "base/BaseRequests.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legion/LegionBaseLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kLayout = "ui/supportLayer_1.ExportJson";
// Used for the number of rows, for the troops each row takes and for an item's column, which must
// agree or troops would be skipped or overlap.
constexpr int kPerRow = 5;
constexpr float kRowHeight = 150;

// Looks the troop up at level 1 whatever level the player's unit has, and gives 0 when there is no
// corps data.
int unitPopulation(int troopId) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  return corps != nullptr ? CCorpsData::getPopulation(corps->getInfo(troopId, 1)) : 0;
}

}  // namespace

SupportLayer::~SupportLayer() = default;

bool SupportLayer::init() {
  if (!engine::Layer::init()) return false;
  loadSheet(LegionBaseLayer::sheet(), "SupportLayer");
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScaleX = DEFAULT_RESOLUTION.width > 0 ? m_visibleSize.width / DEFAULT_RESOLUTION.width : 1;
  m_fScaleY = DEFAULT_RESOLUTION.height > 0 ? m_visibleSize.height / DEFAULT_RESOLUTION.height : 1;
  m_pPanel = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pPanel != nullptr) {
    m_pPanel->setScaleX(m_fScaleX);
    m_pPanel->setScaleY(m_fScaleY);
    // With this anchor the position given to setPos is the panel's top right corner.
    m_pPanel->setAnchorPoint(engine::Vec2(1, 1));
    addChild(m_pPanel);
    m_pLeftLabel = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(m_pPanel, "left_label"));
    m_pRightLabel = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(m_pPanel, "right_label"));
    m_pListView = dynamic_cast<engine::ui::ListView*>(engine::ui::Helper::seekWidgetByName(m_pPanel, "listview"));
    if (m_pListView == nullptr) engine::log("SupportLayer: %s has no listview", kLayout);
  } else {
    // A missing layout is only logged and init still succeeds, so the other methods check the
    // panel, the labels and the list for null.
    engine::log("SupportLayer: missing layout %s", kLayout);
  }
  buildGrid();
  LayerTouch touches;
  touches.attach(this, true);
  setName("SupportLayer");
  return true;
}

// Only appends rows, so the list must be empty before: it is new in init, and updateList clears
// it.
void SupportLayer::buildGrid() {
  if (m_pPanel == nullptr || m_pListView == nullptr) return;
  const int n = IPublicData::m_produce_info.troops_size();
  // Rounds up, so that a started row counts: 11 troops give 15 / 5 = 3 rows, 10 give 14 / 5 = 2,
  // and none give 0.
  const int rows = (n + kPerRow - 1) / kPerRow;
  if (rows == 0) return;
  // The panel grows with the rows and stays 100 higher than the list: 3 rows make a list of 450 in
  // a panel of 550.
  m_pPanel->setContentSize(engine::Size(m_pPanel->getContentSize().width, rows * kRowHeight + 100));
  m_pListView->setContentSize(engine::Size(m_pListView->getContentSize().width, rows * kRowHeight));
  m_pListView->setPosition(engine::Vec2(0, 0));
  for (int r = 0; r < rows; ++r) m_pListView->pushBackCustomItem(initMode(r));
  m_pListView->refreshView();
}

engine::ui::Widget* SupportLayer::initMode(int row) {
  auto* line = engine::ui::Layout::create();
  line->setClippingEnabled(true);
  line->setContentSize(engine::Size(m_pPanel != nullptr ? m_pPanel->getContentSize().width - 5 : 0, kRowHeight));
  const auto& troops = IPublicData::m_produce_info.troops();
  // The last row may be short. With 11 troops row 2 runs from 10 to min(15, 11) = 11 and holds one
  // item.
  const int end = std::min(row * kPerRow + kPerRow, troops.size());
  for (int i = row * kPerRow; i < end; ++i) {
    CNodeButton* item = createItem(troops.Get(i));
    if (item == nullptr) continue;
    // The column comes from the troop's index, so an item that could not be made leaves a gap.
    // Index 7 is column 2, which is x 240 for items 120 wide.
    item->setPosition(engine::Vec2(item->getContentSize().width * static_cast<float>(i % kPerRow), 0));
    line->addChild(item);
  }
  return line;
}

CNodeButton* SupportLayer::createItem(const msg::troop_info& troop) {
  CNodeButton* item = CNodeButton::create(frameSprite("zjm_cd_s.png"), nullptr, nullptr);
  if (item == nullptr) return nullptr;
  item->setName("item_btn");
  // The tag carries the troop's id to selectEvent, which has nothing else to tell the items apart.
  item->setTag(troop.id());
  item->setAnchorPoint(engine::Vec2(0, 0));
  item->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  const engine::Size box = item->getContentSize();
  engine::Sprite* icon = frameSprite(ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()));
  icon->setScale(0.5f);
  if (engine::Node* picture = item->getNodeNormal()) {
    icon->setPosition(engine::Vec2(picture->getContentSize().width / 2, picture->getContentSize().height / 2));
    picture->addChild(icon);
  }
  // Counts and levels show whole: "x1234", not cut to four characters.
  const struct {
    std::string text;
    engine::Vec2 at;
    const char* name;
    int z;
  } badges[] = {{ShareFunction::formatInt("x%d", troop.num()), engine::Vec2(box.width / 2, 40), "num_txt", 0},
                {ShareFunction::formatInt("%d", troop.lv()), engine::Vec2(35, box.height / 2), "level_txt", 1}};
  for (const auto& b : badges) {
    engine::Sprite* bottom = frameSprite("universal_lv_bottom.png");
    bottom->setPosition(b.at);
    // The plate goes in before its label: at equal z-order the later child is drawn on top.
    item->addChild(bottom);
    auto* label = engine::ui::Text::create(b.text, kFont, uiScaled(35));
    label->setName(b.name);
    label->setPosition(b.at);
    item->addChild(label, b.z);
  }
  return item;
}

// Keeps a copy of the request. The current number is also held apart in m_nCurNum, because
// selectEvent raises it with every unit sent while the copy stays as received.
void SupportLayer::setMsgInfo(const msg::msg_info& request) {
  m_msgInfo = request;
  m_nCurNum = request.num_cur();
  m_nMaxNum = request.num_max();
  updateList();
}

void SupportLayer::setPos(const engine::Vec2& position) {
  if (m_pPanel != nullptr) m_pPanel->setPosition(position);
}

void SupportLayer::updateList() {
  std::string progress;
  // When the two numbers cannot be put into the text, the text is shown as it is.
  if (!ShareFunction::formatInts(CMsgTxt::getMsgTxt(158), {m_nCurNum, m_nMaxNum}, progress))
    progress = CMsgTxt::getMsgTxt(158);
  if (m_pLeftLabel != nullptr) m_pLeftLabel->setString(progress);
  if (m_pRightLabel != nullptr) m_pRightLabel->setString(m_msgInfo.name());
  // The troops may have changed since the last build, so all rows are made again rather than
  // adjusted.
  if (m_pListView != nullptr) m_pListView->removeAllItems();
  buildGrid();
}

void SupportLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "item_btn") return;
  const int kind = node->getTag();
  const int population = unitPopulation(kind);
  // The sum is widened first so that it cannot overflow an int. Reaching the maximum exactly is
  // allowed: with a maximum of 50, 45 + 5 passes and 46 + 5 shows prompt 157.
  if (static_cast<long long>(m_nCurNum) + population > m_nMaxNum) {
    CPromptMsg::createMsg(157);
    return;
  }
  auto* troops = IPublicData::m_produce_info.mutable_troops();
  int index = -1;
  for (int i = 0; i < troops->size(); ++i) {
    // Asking for at least one unit keeps the count from falling below 0 further down; when no
    // entry qualifies, nothing is sent.
    if (troops->Get(i).id() == kind && troops->Get(i).num() >= 1) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  msg::troop_info* entry = troops->Mutable(index);
  // Read before the entry can be deleted below, after which `entry` must not be used.
  const int level = entry->lv();
  m_nCurNum = saturate::add(m_nCurNum, population);
  entry->set_num(entry->num() - 1);
  IPublicData::m_nCurTroops = saturate::add(IPublicData::m_nCurTroops, -static_cast<long long>(population));
  // A used up entry is removed, so the grid has no item reading "x0" and the later troops move up.
  if (entry->num() == 0) troops->DeleteSubrange(index, 1);

  auto request = baserequests::WithIdentity<msg::send_support_send>();
  request.set_id(m_msgInfo.id());
  msg::troop_info* unit = request.add_troops();
  unit->set_id(kind);
  unit->set_lv(level);
  unit->set_num(1);
  baserequests::Send(73, request);
  // Rebuilding removes the very item whose touch is being handled, so this stays last and `node`
  // is not used after it.
  updateList();
}

bool SupportLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void SupportLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}
