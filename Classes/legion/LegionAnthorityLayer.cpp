/*
 * Fills a list view with a fixed table of legion rights, one row for each entry of kRows and one
 * cell for each rank in kRanks. The base class's initWithType loads the panel, finds the list and
 * then calls initUseData, which builds the rows through initMode; initMode looks up each value and
 * leaves its wording to initLabel. Nothing here changes after that, so the rows keep no link to
 * the data.
 */
#include "legion/LegionAnthorityLayer.h"

#include "data/CMsgTxt.h"
#include "data/LegionAuthorityData.h"
#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// The text id of a row's caption and the table column its cells are read from.
struct Row {
  int caption;
  const char* column;
};
// Array order is display order, top to bottom.
const Row kRows[] = {{527, "Famounts"},          {528, "Finvite_flag"},       {529, "Fkick_out_flag"},
                     {530, "Fmanage_flag"},      {531, "Fnotice_set_flag"},   {532, "Fpost_alter_flag"},
                     {533, "Flookup_events_flag"}, {534, "Fapply_verify_flag"}, {535, "Fdismiss_flag"},
                     {536, "Fapply_troop_flag"}, {537, "Flegion_rb_flag"}};
// Left to right; kCellX holds the matching cell centres in design units, 295 apart. Both are read
// with the same index and have to stay the same length.
const int kRanks[4] = {3, 2, 1, 0};
const float kCellX[4] = {366, 661, 956, 1251};

}  // namespace

// Pass TYPE_LEGIONAUTHORITY: that case of the base class's loading is the one that looks up the
// list view, and without it initUseData refuses the screen.
LegionAnthorityLayer* LegionAnthorityLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionAnthorityLayer>(
      [type](LegionAnthorityLayer* layer) { return layer->initWithType(type); });
}

void LegionAnthorityLayer::initUseData() {
  if (m_pListView == nullptr) {
    refuseInit("LegionAnthorityLayer", "listview");
    return;
  }
  for (const Row& row : kRows) m_pListView->pushBackCustomItem(initMode(row.caption, row.column));
  m_pListView->refreshView();
}

// Builds one row in scaled design units. The cells are named by rank, "rank3" to "rank0", not by
// position.
engine::ui::Widget* LegionAnthorityLayer::initMode(int caption, const std::string& column) {
  LegionAuthorityData* table = LegionAuthorityData::getLegionAuthorityData();
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(uiScaled(1330), uiScaled(66)));
  row->setClippingEnabled(true);
  engine::Label* title = engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(caption), kFont, uiScaled(36));
  title->setAnchorPoint(engine::Vec2(0, 0.5f));
  title->setPosition(engine::Vec2(0, uiScaled(30)));
  row->addChild(title);
  for (int i = 0; i < 4; ++i) {
    engine::Label* cell = engine::Label::createWithSystemFont("", kFont, uiScaled(36));
    cell->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    cell->setPosition(engine::Vec2(uiScaled(kCellX[i]), uiScaled(30)));
    cell->setName("rank" + std::to_string(kRanks[i]));
    row->addChild(cell);
    // Without a table the value is an empty string, which leaves the cell blank for flags and
    // amounts alike.
    initLabel(column, table != nullptr ? table->getAuthorityByKey(column, kRanks[i]) : "", cell);
  }
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setAnchorPoint(engine::Vec2(0.5f, 0));
  line->setPosition(engine::Vec2(row->getContentSize().width / 2, 0));
  const float own = line->getContentSize().width;
  // Stretches the picture to 1370 units whatever its own width; the row is 1330 wide and clips, so
  // 20 units are cut at each end. The test avoids dividing by zero for an empty picture.
  if (own > 0) line->setScaleX(uiScaled(1370) / own);
  row->addChild(line);
  return row;
}

// Amounts are shown as they are, except "0", which gets a text of its own: "30" reads 30. In a
// flag column just the exact string "1" counts as granted.
void LegionAnthorityLayer::initLabel(const std::string& column, const std::string& value,
                                     engine::Label* label) {
  if (column == "Famounts") {
    label->setString(value == "0" ? CMsgTxt::getMsgTxt(539) : value);
    return;
  }
  if (value == "1") {
    label->setString(CMsgTxt::getMsgTxt(538));
    label->setColor(engine::Color3B(255, 127, 80));
  } else {
    label->setString("");
  }
}
