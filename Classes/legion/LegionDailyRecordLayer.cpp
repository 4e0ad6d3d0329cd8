/*
 * Requests the legion's log on opening and, when told to redraw, turns the stored reply into a
 * scrolling list. initUseData sends the request and adds an empty list; refreshUI later reads the
 * entries from the shared player data and has initMode build a row for each. Nothing here waits
 * for the reply, so the list stays empty until refreshUI is called.
 */
#include "legion/LegionDailyRecordLayer.h"

#include <vector>

#include "arena/JJCBattleRecordLayer.h"
#include "base/BaseRequests.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kFont = "Microsoft YaHei";
constexpr float kLineHeight = 50;
}  // namespace

LegionDailyRecordLayer* LegionDailyRecordLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionDailyRecordLayer>(
      [type](LegionDailyRecordLayer* layer) { return layer->initWithType(type); });
}

void LegionDailyRecordLayer::initUseData() {
  auto request = baserequests::WithIdentity<msg::get_legion_log_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(76, request);

  m_pListView = engine::ui::ListView::create();
  m_pListView->setName("log_list");
  m_pListView->setContentSize(engine::Size(uiScaled(1010), uiScaled(750)));
  m_pListView->setClippingEnabled(true);
  m_pListView->setAnchorPoint(engine::Vec2(0, 0));
  m_pListView->setPosition(engine::Vec2(uiScaled(98), uiScaled(98)));
  m_pListView->setBounceEnabled(false);
  m_pListView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pListView->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pListView->setItemsMargin(uiScaled(15));
  m_pRoot->addChild(m_pListView);
}

void LegionDailyRecordLayer::refreshUI() {
  if (m_pListView == nullptr) return;
  // Old rows go first, so a second reply replaces the list instead of adding to it.
  m_pListView->removeAllItems();
  for (const auto& entry : IPublicData::m_legion_log_info.log_list())
    m_pListView->pushBackCustomItem(initMode(entry));
  // The new rows are laid out before the jump, so that the top is found from their heights.
  m_pListView->refreshView();
  m_pListView->jumpToTop();
}

std::string LegionDailyRecordLayer::getFormatTime(int64_t time) { return JJCBattleRecordLayer::getFormatTime(time); }

engine::ui::Widget* LegionDailyRecordLayer::initMode(const msg::get_legion_log_reply_legion_log& entry) {
  auto* row = engine::ui::Layout::create();
  row->setClippingEnabled(true);
  std::vector<std::string> lines;
  // Despite its name, the entry's log_list is a single string with its lines separated by
  // newlines.
  ShareFunction::splitString(entry.log_list().c_str(), "\n", lines);
  // The height is in points at every class: only the width is scaled.
  const float height = kLineHeight * static_cast<float>(lines.size()) + 20;
  row->setContentSize(engine::Size(uiScaled(1000), height));
  for (size_t i = 0; i < lines.size(); ++i) {
    auto* line = engine::ui::Text::create(lines[i], kFont, uiScaled(36));
    line->setAnchorPoint(engine::Vec2(0, 1));
    // Lines hang from their top edge, 10 below the row's top. Three lines make a row of 170 with
    // tops at 160, 110 and 60, which leaves 10 free under the last slot. A change to the height
    // formula has to be matched here.
    line->setPosition(engine::Vec2(10, height - kLineHeight * static_cast<float>(i) - 10));
    row->addChild(line);
  }
  engine::Sprite* separator = frameSprite("tymb_xxfgx.png");
  separator->setAnchorPoint(engine::Vec2(0, 0));
  separator->setPosition(engine::Vec2(0, 0));
  row->addChild(separator);
  auto* age = engine::ui::Text::create(getFormatTime(entry.time()), kFont, uiScaled(30));
  age->setName("age");
  age->setAnchorPoint(engine::Vec2(1, 0));
  // Anchored by its lower right corner, so a longer age text grows to the left and stays inside
  // the row.
  age->setPosition(engine::Vec2(row->getContentSize().width - 5, 5));
  row->addChild(age);
  return row;
}
