/*
 * Shows attack reports as rows under three filter tabs. The area is built hidden with the screen;
 * initUIInfo reveals it, adds the tabs and sends request 143. The reply is kept in m_reports,
 * sorted once there, and createReportList then turns it into rows through rowOf and buildRow.
 * Touches on tabs and play buttons meet in selectItemEvent, which tells them apart by widget name:
 * a tab changes m_nState and has the rows rebuilt from the kept reply, a play button asks for
 * playback. The static builders touch no member of the screen, so they work from their arguments
 * alone.
 */
#include "legionbattle/LBBattleReportLayer.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Plist = engine::ui::Widget::TextureResType;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
// Indexed by REPROT_STATE, as are the titles below and the starts in buildTab, so the order must
// follow the enum. selectItemEvent compares against the same names as literals; a renamed tab must
// be changed there too.
const char* const kTabNames[] = {"all_btn", "my_btn", "enemy_btn"};
const int kTabTitles[] = {725, 726, 727};
const char* const kTabOn = "jtz_zklb_top_btn_s.png";
const char* const kTabOff = "jtz_zklb_top_btn_n.png";
const char* const kStrip = "jtz_zklb1_bgk.png";

// Callers pass the size in design units; the scaling happens here, so a size already multiplied by
// uiScale would be scaled twice.
engine::ui::Text* label(const std::string& text, float size, const char* name) {
  auto* made = engine::ui::Text::create(text, kFont, size * uiScale());
  made->setName(name);
  return made;
}

// A side's badge and its two lines, from `x` across the row.
void addSide(engine::Node* row, float x, const std::string& badge,
             const LBBattleReportLayer::ReportSide& side, const char* prefix) {
  // The offsets are scaled here but x must arrive scaled: buildRow passes 0 and 640 * s, which
  // puts the badge centres at 60 and 700 design units.
  const float s = uiScale();
  engine::Sprite* logo = frameSprite(badge);
  logo->setName(std::string(prefix) + "_logo");
  logo->setPosition(Vec2(x + 60 * s, 79 * s));
  row->addChild(logo);
  engine::ui::Text* legion = label(side.legion, 30, (std::string(prefix) + "_legion").c_str());
  legion->setAnchorPoint(Vec2(0, 0.5f));
  legion->setPosition(Vec2(x + 130 * s, 122 * s));
  row->addChild(legion);
  engine::ui::Text* name = label(side.nickname, 36, (std::string(prefix) + "_name").c_str());
  name->setAnchorPoint(Vec2(0, 0.5f));
  name->setPosition(Vec2(x + 130 * s, 79 * s));
  row->addChild(name);
}
}  // namespace

LBBattleReportLayer* LBBattleReportLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBBattleReportLayer>(
      [type](LBBattleReportLayer* l) { return l->initWithType(type); });
}

bool LBBattleReportLayer::initWithType(LEGIONBATTLE_TYPE type) {
  if (!LegionBattleBaseLayer::initWithType(type)) return false;
  // Without a panel the screen still initialises, but m_pReportArea stays null, and both
  // initUIInfo and createReportList then return without doing anything.
  if (m_pPanel != nullptr) m_pReportArea = buildReportArea(m_pPanel);
  return true;
}

// ---- the shared pieces ---------------------------------------------------------

engine::Scale9Sprite* LBBattleReportLayer::buildReportArea(engine::Node* panel) {
  const float s = uiScale();
  const engine::Size size(1244 * s, 630 * s);
  engine::Scale9Sprite* area = ShareFunction::getSprite9Pic("jtz_zklb2_bgk", size, 1);
  // If the framed picture can't be made, an empty sprite of the same size takes its place: the
  // tabs, the strips and the list are laid out from the area's size and need a parent.
  if (area == nullptr) {
    area = engine::Scale9Sprite::create();
    area->setContentSize(size);
  }
  area->setName("report_area");
  area->setAnchorPoint(Vec2(0, 0));
  area->setPosition(Vec2(44 * s, 40 * s));
  area->setVisible(false);
  panel->addChild(area);
  // The strips between the tabs: 32, the all tab, 56, the own tab, 56, the
  // enemy tab, 224; the tabs take the places left between them.
  const float widths[] = {32, 56, 56, 224};
  // In design units the strips start at 0, 312, 648 and 984, which leaves gaps of 280 at 32, 368
  // and 704. Those gaps are the starts written out in buildTab, so the widths there and here must
  // change together.
  const float tab = 280;
  float x = 0;
  for (int i = 0; i < 4; ++i) {
    auto* strip = engine::ui::ImageView::create(kStrip, Plist::PLIST);
    strip->setName("tab_strip");
    strip->setAnchorPoint(Vec2(0, 0));
    strip->setPosition(Vec2(x, size.height));
    const float picture = strip->getContentSize().width;
    // Stretches the picture to the strip's width: at scale 1 a picture 28 wide becomes 56 with a
    // factor of 2. A picture without width keeps its scale, which avoids a division by zero.
    if (picture > 0) strip->setScaleX(widths[i] * s / picture);
    area->addChild(strip);
    x += (widths[i] + tab) * s;
  }
  return area;
}

engine::ui::Button* LBBattleReportLayer::buildTab(engine::Node* area, REPROT_STATE state,
                                                  bool selected, const TouchCallback& onTouch) {
  const float s = uiScale();
  // A state outside the enum falls back to the first tab, so the three lookups by i stay inside
  // their arrays.
  const int i = state >= STATE_ALL && state <= STATE_ENEMY ? state : STATE_ALL;
  const char* picture = selected ? kTabOn : kTabOff;
  auto* tab = engine::ui::Button::create(picture, picture, picture, Plist::PLIST);
  tab->setName(kTabNames[i]);
  tab->setTitleFontName(kFont);
  tab->setTitleFontSize(36 * s);
  tab->setTitleText(CMsgTxt::getMsgTxt(kTabTitles[i]));
  tab->setAnchorPoint(Vec2(0, 0));
  const float starts[] = {32, 368, 704};
  // The anchor is the lower left corner, so the tab stands on top of the area's upper edge,
  // outside its box. Without an area it is placed at height 0 and handed back with no parent.
  tab->setPosition(Vec2(starts[i] * s, area != nullptr ? area->getContentSize().height : 0));
  tab->addTouchEventListener(onTouch);
  if (area != nullptr) area->addChild(tab);
  return tab;
}

void LBBattleReportLayer::setTabSelected(engine::ui::Button* tab, bool selected) {
  if (tab == nullptr) return;
  const char* picture = selected ? kTabOn : kTabOff;
  tab->loadTextures(picture, picture, picture, Plist::PLIST);
}

void LBBattleReportLayer::Tabs::build(engine::Node* area, const TouchCallback& onTouch) {
  all = buildTab(area, STATE_ALL, true, onTouch);
  my = buildTab(area, STATE_MY, false, onTouch);
  enemy = buildTab(area, STATE_ENEMY, false, onTouch);
}

// Sets the three pictures anew on every call instead of tracking the previous tab, so one tab is
// lit whatever was lit before. Tabs not built yet are null and setTabSelected skips them.
void LBBattleReportLayer::Tabs::select(REPROT_STATE state) const {
  setTabSelected(all, state == STATE_ALL);
  setTabSelected(my, state == STATE_MY);
  setTabSelected(enemy, state == STATE_ENEMY);
}

engine::ui::ListView* LBBattleReportLayer::buildList(engine::Node* area) {
  const float s = uiScale();
  auto* list = engine::ui::ListView::create();
  list->setName("report_list");
  // The list leaves 10 units at either side of the 1244 wide area (10 + 1224 + 10) and 20 below
  // and above in its height of 630 (20 + 590 + 20).
  list->setContentSize(engine::Size(1224 * s, 590 * s));
  list->setInnerContainerSize(list->getContentSize());
  list->setClippingEnabled(true);
  list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  list->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  list->setItemsMargin(15 * s);
  list->setAnchorPoint(Vec2(0, 0));
  list->setPosition(Vec2(10 * s, 20 * s));
  if (area != nullptr) area->addChild(list);
  return list;
}

void LBBattleReportLayer::showEmptyLabel(engine::Node* area) {
  // The label is recognised by its name, so a repeated call adds no second one; the name must
  // match the one given on the next line.
  if (area == nullptr || area->getChildByName("empty_lab") != nullptr) return;
  engine::ui::Text* empty = label(CMsgTxt::getMsgTxt(728), 50, "empty_lab");
  const engine::Size size = area->getContentSize();
  empty->setPosition(Vec2(size.width / 2, size.height / 2));
  area->addChild(empty);
}

// Types other than 0 and 1 pass just the tab that shows everything: a report of type 2 is listed
// there, drawn by buildRow like an own attack, and is missing under the other two.
bool LBBattleReportLayer::tabShows(REPROT_STATE state, int type) {
  switch (state) {
    case STATE_MY:
      return type == 1;
    case STATE_ENEMY:
      return type == 0;
    default:
      return true;
  }
}

// The star count belongs to the attack, so both sides of a row are asked with the same stars and
// opposite attacker flags. With 2 stars the attacker gets jjc_jgsl_tb.png and the defender
// jjc_fssb_tb.png; with 0 they get jjc_jgsb_tb.png and jjc_fssk_tb.png.
std::string LBBattleReportLayer::getLogoName(int attacker, int stars) {
  if (attacker != 0) return stars != 0 ? "jjc_jgsl_tb.png" : "jjc_jgsb_tb.png";
  return stars != 0 ? "jjc_fssb_tb.png" : "jjc_fssk_tb.png";
}

std::string LBBattleReportLayer::formatTime(int time) {
  const std::time_t at = time;
  std::tm local;
  std::memset(&local, 0, sizeof local);
  char text[64];
  std::memset(text, 0, sizeof text);
  // The result depends on the device's time zone: time 0 reads "08:00" at UTC+8. A time that can't
  // be converted gives "00:00", the same text as midnight.
  if (localtime_r(&at, &local) == nullptr) return "00:00";
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

LBBattleReportLayer::ReportRow LBBattleReportLayer::rowOf(const msg::rb_attack_report_info& report) {
  ReportRow row;
  row.type = report.type();
  const msg::battle_end_info& info = report.info();
  row.attacker = {info.atk_user().legion_name(), info.atk_user().nickname()};
  row.defender = {info.def_user().legion_name(), info.def_user().nickname()};
  row.star = info.star();
  row.percent = info.percent();
  row.time = report.time();
  // Each legion-battle report gets a play button, with the report's own id as the key for
  // playback.
  row.play = true;
  row.playId = report.id();
  return row;
}

engine::ui::Layout* LBBattleReportLayer::buildRow(const ReportRow& data, const TouchCallback& onPlay) {
  const float s = uiScale();
  auto* row = engine::ui::Layout::create();
  row->setName("report_row");
  row->setContentSize(engine::Size(1204 * s, 158 * s));
  row->setBackGroundImage(data.type != 0 ? "jtz_zklb_bjxx_bg.png" : "jtz_zklb_gjxx_bg.png",
                          Plist::PLIST);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jtz_zklb_gjxx_bg"));
  // The own side always stands on the left.
  const bool ownAttack = data.type != 0;
  // These are references into data, so no strings are copied. For type 0 the defender is drawn on
  // the left, and the badge flags below are turned round with it, so a badge stays with its side.
  const ReportSide& left = ownAttack ? data.attacker : data.defender;
  const ReportSide& right = ownAttack ? data.defender : data.attacker;
  addSide(row, 0, getLogoName(ownAttack ? 1 : 0, data.star), left, "left");
  addSide(row, 640 * s, getLogoName(ownAttack ? 0 : 1, data.star), right, "right");

  engine::ui::Text* percent = label(std::to_string(data.percent) + "%", 30, "percent_lab");
  percent->setAnchorPoint(Vec2(0, 0.5f));
  percent->setPosition(Vec2(130 * s, 36 * s));
  row->addChild(percent);
  // The stars follow the measured text, so "100%" pushes them further right than "5%". At scale 1
  // a text 70 wide ends at 200, and three stars are centred at 240, 280 and 320.
  const float end = percent->getPositionX() + percent->getContentSize().width;
  // An attack gains three stars at most: a larger count from the server
  // draws three.
  const int stars = std::clamp(data.star, 0, 3);
  for (int i = 0; i < stars; ++i) {
    engine::Sprite* star = frameSprite("jtz_xx.png");
    star->setName("star");
    star->setPosition(Vec2(end + 40 * s * (i + 1), 36 * s));
    row->addChild(star);
  }

  engine::ui::Text* vs = label("VS", 36, "vs_lab");
  vs->setTextColor(engine::Color4B(engine::Color3B::YELLOW, 255));
  vs->setPosition(Vec2(560 * s, 100 * s));
  row->addChild(vs);
  engine::ui::Text* time = label(formatTime(data.time), 30, "time_lab");
  time->setPosition(Vec2(560 * s, 56 * s));
  row->addChild(time);

  // Without play the row has no button and onPlay is not used.
  if (data.play) {
    auto* play = engine::ui::Button::create("tyan_hs_btn.png", "tyan_hs_btn.png",
                                            "tyan_hs_btn.png", Plist::PLIST);
    play->setName("play_btn");
    // selectItemEvent reads this id back with userInt when the button named "play_btn" is
    // released; name and id must both be set for playback to find its report.
    setUserInt(play, data.playId);
    play->setAnchorPoint(Vec2(0, 0));
    play->setPosition(Vec2(1000 * s, 40 * s));
    play->setTitleFontName(kFont);
    play->setTitleFontSize(36 * s);
    play->setTitleText(CMsgTxt::getMsgTxt(302));
    play->setPressedActionEnabled(true);
    play->addTouchEventListener(onPlay);
    row->addChild(play);
  }
  return row;
}

// ---- the screen -----------------------------------------------------------------

void LBBattleReportLayer::initUIInfo() {
  // The frame unfolds once; a second build would stack the tabs.
  if (m_pReportArea == nullptr || m_tabs.built()) return;
  m_pReportArea->setVisible(true);
  // The state must agree with Tabs::build, which lights the first tab; otherwise the first list
  // would be filtered for a tab that is not lit.
  m_nState = STATE_ALL;
  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  m_tabs.build(m_pReportArea, handler);
  // The legion and battle ids are read from the shared data at this moment, so both must be filled
  // in before the content is opened. The rows appear when msgRecvCallbacks gets the reply under
  // the same number.
  auto request = baserequests::WithIdentity<msg::get_rb_attack_report_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  baserequests::Send(143, request);
}

void LBBattleReportLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  // Acts on the release of a touch, and not while the screen isn't shown. The cast below also
  // drops a null sender, and a name that matches no branch does nothing.
  if (type != Touch::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "all_btn") {
    switchState(STATE_ALL);
  } else if (name == "my_btn") {
    switchState(STATE_MY);
  } else if (name == "enemy_btn") {
    switchState(STATE_ENEMY);
  } else if (name == "play_btn") {
    requestPlayback(userInt(node), IPublicData::m_legion_info.id());
  }
}

void LBBattleReportLayer::switchState(REPROT_STATE state) {
  // Touching the lit tab again keeps the rows and the scroll position, since nothing is rebuilt.
  if (state == m_nState) return;
  // The state is set before the rebuild because createReportList filters by m_nState.
  m_nState = state;
  m_tabs.select(state);
  createReportList();
}

void LBBattleReportLayer::createListView() {
  // The list is made when rows are first needed and then reused, so a tab change empties it
  // instead of adding another on top.
  if (m_pList == nullptr) m_pList = buildList(m_pReportArea);
}

void LBBattleReportLayer::createReportList() {
  if (m_pReportArea == nullptr) return;
  createListView();
  // Counts rebuilds, including those that end with no rows; a call without an area returns before
  // it.
  ++m_nListBuilds;
  m_pList->removeAllItems();
  for (const auto& report : m_reports.report_list()) {
    if (!tabShows(m_nState, report.type())) continue;
    m_pList->pushBackCustomItem(initMode(report));
  }
  // The test is on the whole reply, not on the tab: if there are reports but none passes the
  // filter, the tab shows an empty list without the label.
  if (m_reports.report_list_size() == 0) showEmptyLabel(m_pReportArea);
}

engine::ui::Layout* LBBattleReportLayer::initMode(const msg::rb_attack_report_info& report) {
  return buildRow(rowOf(report),
                  [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); });
}

bool LBBattleReportLayer::compareReport(const msg::rb_attack_report_info& a,
                                        const msg::rb_attack_report_info& b) {
  // Strictly newer: equal times answer false both ways round, and sortReports exchanges a pair on
  // false.
  return a.time() > b.time();
}

void LBBattleReportLayer::sortReports(
    google::protobuf::RepeatedPtrField<msg::rb_attack_report_info>& reports) {
  const int n = reports.size();
  // After each pass the oldest of the remaining reports stands at the end, so the next pass stops
  // one place earlier. The fixed limit of n - 1 passes also ends the loop for equal times, which
  // would otherwise be exchanged for ever. Take A and B at time 5 and C at 9: the first pass gives
  // B, C, A and the second C, B, A. Lists of none or one skip the loop.
  for (int pass = 0; pass < n - 1; ++pass) {
    bool exchanged = false;
    for (int j = 0; j + 1 < n - pass; ++j) {
      if (compareReport(reports.Get(j), reports.Get(j + 1))) continue;
      reports.SwapElements(j, j + 1);
      exchanged = true;
    }
    // A pass without an exchange means that each neighbour compared was strictly newer than the
    // next, so the order is final.
    if (!exchanged) break;
  }
}

// Sorts the kept reply in place, so later tab changes can walk it as it stands.
void LBBattleReportLayer::sortReport() { sortReports(*m_reports.mutable_report_list()); }

void LBBattleReportLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 143) {
    // Other commands go to the parent class, while 143 is used up here and not passed on.
    LBPlaybackLayer::msgRecvCallbacks(cmd, data, len);
    return;
  }
  msg::get_rb_attack_report_reply reply;
  // A reply that can't be parsed or reports a failure returns before m_reports is touched, so the
  // earlier reports and their rows remain.
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  m_reports = reply;
  // Sorting comes before the rows are built because createReportList adds them in stored order.
  sortReport();
  createReportList();
}
