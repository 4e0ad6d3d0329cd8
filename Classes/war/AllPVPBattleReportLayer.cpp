/*
 * Lists the war's battles by turning each record kept by the war's entry screen into a ReportRow
 * for the legion reports' shared builders. init prepares the frame and the report area, and
 * initUIInfo opens the tabs and draws the first list. A tab press runs through selectItemEvent and
 * switchState back to createReportList, which empties the list and fills it from a fresh copy of
 * the records. m_nState holds the chosen tab and decides which record types get a row.
 */
#include "war/AllPVPBattleReportLayer.h"

#include <string>

#include "data/CMsgTxt.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

using Touch = engine::ui::Widget::TouchEventType;
using Report = LBBattleReportLayer;
// The war's tab states are the legion reports' ones, value for value.
static_assert(static_cast<int>(AllPVPBattleReportLayer::STATE_ALL) == static_cast<int>(Report::STATE_ALL) &&
                  static_cast<int>(AllPVPBattleReportLayer::STATE_MY) == static_cast<int>(Report::STATE_MY) &&
                  static_cast<int>(AllPVPBattleReportLayer::STATE_ENEMY) == static_cast<int>(Report::STATE_ENEMY),
              "the war's report tabs are the legion reports' ones");

namespace {
// A side's legion line: text 1600 with the server number and the legion.
Report::ReportSide side(int sid, const std::string& legion, const std::string& nickname) {
  Report::ReportSide out;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(1600), {sid}, legion, out.legion);
  out.nickname = nickname;
  return out;
}

// The cast keeps the number; the static_assert above guarantees that it names the same tab in both
// enums.
Report::REPROT_STATE shared(AllPVPBattleReportLayer::REPROT_STATE state) {
  return static_cast<Report::REPROT_STATE>(state);
}
}  // namespace

AllPVPBattleReportLayer* AllPVPBattleReportLayer::create() {
  return engine::createNode<AllPVPBattleReportLayer>();
}

bool AllPVPBattleReportLayer::init() {
  if (!initWithType(TYPE_BATTLE_RESOULT)) return false;
  // The war's records stand over the camp without dimming it.
  for (engine::Node* child : getChildren()) {
    // Only the first LayerColor goes, and the loop must end right after it: removeFromParent
    // changes the list of children being walked, so another step could use an invalid iterator.
    if (dynamic_cast<engine::LayerColor*>(child) != nullptr) {
      child->removeFromParent();
      break;
    }
  }
  setLocalZOrder(LAYER_TAG_SUBSCREEN_Z);
  // Without a panel the report area stays null, and createReportList then returns without drawing.
  if (m_pPanel != nullptr) {
    m_pReportArea = Report::buildReportArea(m_pPanel);
    m_pReportArea->setVisible(true);
    m_pPanel->setVisible(true);
  }
  runOpenAction();
  return true;
}

void AllPVPBattleReportLayer::initUIInfo() {
  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  // When openOnce returns false, the chosen tab and the list stay as they are.
  if (!m_tabs.openOnce(m_pReportArea, handler)) return;
  m_nState = STATE_ALL;
  createReportList();
}

void AllPVPBattleReportLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  // The starting value is only a placeholder for the out parameter: tab is used only when tabState
  // returns true, so a sender with another name changes nothing.
  Report::REPROT_STATE tab = Report::STATE_ALL;
  if (Report::tabState(node->getName(), tab)) switchState(static_cast<REPROT_STATE>(tab));
}

void AllPVPBattleReportLayer::switchState(REPROT_STATE state) {
  // A press on the tab already chosen ends here and neither reads the records again nor rebuilds
  // the rows.
  if (state == m_nState) return;
  m_nState = state;
  m_tabs.select(static_cast<Report::REPROT_STATE>(state));
  createReportList();
}

void AllPVPBattleReportLayer::createListView() {
  // The list is built once and kept; each later rebuild only empties and refills it.
  if (m_pList == nullptr) m_pList = Report::buildList(m_pReportArea);
}

void AllPVPBattleReportLayer::createReportList() {
  if (m_pReportArea == nullptr) return;
  createListView();
  m_pList->removeAllItems();
  // The entry screen's records as they are now: a new information reply
  // since the last rebuild shows.
  msg::get_allpvp_info_reply records;
  if (AllPVPIntroLayer* entry = AllPVPIntroLayer::getAllPvpIntroLayer()) {
    // Copies the whole reply, so the rows are built from one fixed set. With no entry screen the
    // set stays empty, which leads to the empty label below.
    records = *entry->getBattleReport();
  }
  for (const auto& record : records.allpvp_info_list()) {
    if (!Report::tabShows(shared(m_nState), record.type())) continue;
    m_pList->pushBackCustomItem(initMode(record));
  }
  // The test counts all records, not just those the tab lets through: with 3 records the label
  // stays away on each tab, whatever number of rows it shows.
  if (records.allpvp_info_list_size() == 0) {
    Report::showEmptyLabel(m_pReportArea);
  } else if (engine::Node* empty = m_pReportArea->getChildByName("empty_lab")) {
    empty->removeFromParent();
  }
}

engine::ui::Layout* AllPVPBattleReportLayer::initMode(
    const msg::get_allpvp_info_reply_allpvp_info& record) {
  Report::ReportRow row;
  row.type = record.type();
  row.attacker = side(record.attack_sid(), record.attack_legionname(), record.attack_nickname());
  row.defender = side(record.defense_sid(), record.defense_legionname(), record.defense_nickname());
  row.star = record.star();
  row.percent = record.attack_per();
  row.time = record.time();
  row.play = false;
  return Report::buildRow(row, nullptr);
}
