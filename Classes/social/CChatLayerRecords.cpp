// The battle record lists of the chat panel: a row per report (opponent,
// rank, units consumed, plunder, result, stars, rank points, playback and
// revenge buttons, time), at most 15 a list, and the end of a revenge.
#include <algorithm>

#include "battlescreens/BattleType.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "social/CChatLayer.h"
#include "social/ChatRowParts.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using chatrows::label;
using chatrows::place;

namespace {

// Rank names sit at the message ids that follow 650, so ranks 1 to 17 read texts 651 to 667.
constexpr int kRankNames = 17;

// Applies the anchor and offset only; a placement's size and rect are left to the caller.
void putAt(engine::Node* n, const UIConfig::Placement& p) {
  n->setAnchorPoint(p.anchor);
  n->setPosition(p.offset);
}

// Each placement the row needs, read once; false (the row is dropped) when
// one is missing.
struct RecordKeys {
  UIConfig::Placement layout, name, legion, rankSp, rankLab, divider, res, result, medalSp, medalLab, playBack,
      revenge, time;
  bool read(const msg::battle_report_info& r, const std::string& legionName) {
    // Type 1 is an attack by the player and reads the first pair of medal places; a defence reads
    // the second pair. The legion and revenge places are asked for only when the row will show
    // them, so a missing revenge place never drops an attack row.
    const bool attack = r.type() == 1;
    return place("chat_battle_report_layout", layout) && place("chat_battle_report_name_lab", name) &&
           (legionName.empty() || place("chat_battle_report_legion_name_lab", legion)) &&
           place("chat_battle_report_enemy_rank_sp", rankSp) && place("chat_battle_report_enemy_rank_lab", rankLab) &&
           place("chat_battle_report_vertical_sp", divider) && place("chat_battle_report_res_node", res) &&
           place("chat_battle_report_result_lab", result) &&
           place(attack ? "chat_battle_report_medal_sp1" : "chat_battle_report_medal_sp2", medalSp) &&
           place(attack ? "chat_battle_report_medal_lab1" : "chat_battle_report_medal_lab2", medalLab) &&
           place("chat_battle_report_play_back_btn", playBack) &&
           (attack || r.revenge() == 0 || place("chat_battle_report_revenge_btn", revenge)) &&
           place("chat_battle_report_time_lab", time);
  }
};

// A background-sized touchable item of a consumed-units list with the
// background centred in it.
engine::ui::Layout* unitItem(engine::Sprite* bg, float width, int tag) {
  auto* item = engine::ui::Layout::create();
  const engine::Size s = bg->getContentSize();
  // A width of 0 or less stands for the background's own width; the height is the background's in
  // both cases.
  item->setContentSize(engine::Size(width > 0 ? width : s.width, s.height));
  item->setTouchEnabled(true);
  item->setTag(tag);
  bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bg->setPosition(engine::Vec2(item->getContentSize().width / 2, s.height / 2));
  bg->setName("unit_bg");
  item->addChild(bg);
  return item;
}

}  // namespace

// Builds one row and puts it at the top of its list. In a type 0 report the player was attacked,
// so the opponent is the attacker; in type 1 the opponent is the defender. All the required
// placements are read before the first node is made, so a dropped row leaves the list as it was.
void CChatLayer::insertBattleRecord(const msg::battle_report_info& record) {
  const int type = record.type();
  if (type != 0 && type != 1) return;
  const auto tag = type == 0 ? CHAT_DEFENSE_RECORD : CHAT_ATTACK_RECORD;
  createLayer(tag);
  engine::ui::ListView* list = getViewListByTag(tag);
  if (list == nullptr) return;
  // Only a defence later than m_nOfflineTime raises the reminder; one at exactly that time does
  // not. The tip is refreshed only when changeRedRemind returns true.
  if (type == 0 && IPublicData::m_nOfflineTime < record.time() && changeRedRemind(7, true)) changeRedRemindTip();
  const msg::battle_end_info& info = record.info();
  const msg::battle_user& opponent = type == 0 ? info.atk_user() : info.def_user();
  RecordKeys k;
  if (!k.read(record, opponent.legion_name())) return;
  const float W = k.layout.size.width;
  const float H = k.layout.size.height;
  auto* row = engine::ui::Layout::create();
  row->setContentSize(k.layout.size);
  row->setBackGroundImage("lt_zb_bg.png", engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImageCapInsets(k.layout.rect);
  row->setTouchEnabled(true);
  // The tag is how revenReply gets from a row back to its report, so it must stay the report id.
  row->setTag(record.id());
  setUserInt(row, type);

  engine::Label* name = label(opponent.nickname(), 36);
  putAt(name, k.name);
  name->setName("name");
  row->addChild(name);
  if (!opponent.legion_name().empty()) {
    engine::Label* legion = label(opponent.legion_name(), 30);
    putAt(legion, k.legion);
    legion->setName("legion_name");
    row->addChild(legion);
  }
  // The rank picture is optional: when no frame exists for the rank, the row simply goes without
  // it.
  if (engine::Sprite* rank = frameSpriteIfAny(ShareFunction::formatInt("jx_dj_xtb_%d.png", opponent.rank()),
                                              "CChatLayer")) {
    putAt(rank, k.rankSp);
    rank->setName("rank_sp");
    row->addChild(rank);
  }
  // A rank outside the named range takes the name of rank 1: rank 5 reads text 655, rank 20 reads
  // 651. The picture above uses the rank unchanged.
  const int rankLevel = opponent.rank() >= 1 && opponent.rank() <= kRankNames ? opponent.rank() : 1;
  engine::Label* rankName = label(CMsgTxt::getMsgTxt(650 + rankLevel), 30);
  putAt(rankName, k.rankLab);
  rankName->setName("rank_lab");
  row->addChild(rankName);
  showBattleConsumeInfo(row, record);

  engine::Sprite* divider = frameSprite("tymb_fgx.png");
  // The strip is scaled along its own width and then turned by 90 degrees, so the placement's
  // width becomes the height of the line. A picture 200 wide with a placement of 150 gets the
  // scale 0.75. The check keeps a picture without a width from causing a division by zero.
  if (divider->getContentSize().width > 0) divider->setScaleX(k.divider.size.width / divider->getContentSize().width);
  divider->setRotation(90);
  divider->setAnchorPoint(k.divider.anchor);
  // The line is centred on the row's height; of the placement's offset only x counts.
  divider->setPosition(engine::Vec2(k.divider.offset.x, H / 2));
  row->addChild(divider, 24);

  auto* plunder = engine::Node::create();
  // The size has to be set before showPlunderResIcom runs, because that method derives its columns
  // from it.
  plunder->setContentSize(k.res.size);
  plunder->setAnchorPoint(engine::Vec2(0, 0));
  plunder->setPosition(k.res.offset);
  plunder->setName("res_node");
  row->addChild(plunder);
  showPlunderResIcom(plunder, info.resource());

  // The stars are the attacker's, so the test turns round with the type: 2 stars are a defeat
  // (text 781) in a defence row and a victory (text 780) in an attack row. A defence is won only
  // when the attacker has no star.
  const bool won = type == 0 ? info.star() < 1 : info.star() >= 1;
  engine::Label* result = label(CMsgTxt::getMsgTxt(won ? 780 : 781), 36);
  putAt(result, k.result);
  result->setName("result_lab");
  row->addChild(result);
  if (type == 1) showBattleStarNum(row, info.star());
  engine::Sprite* medal = frameSprite("zjm_xz_tb.png");
  putAt(medal, k.medalSp);
  row->addChild(medal);
  engine::Label* points = label(ShareFunction::formatInt("%d", info.resource().rank_point()), 30);
  putAt(points, k.medalLab);
  points->setName("medal_lab");
  row->addChild(points);

  // Both buttons carry the report id and its list; x counts from the right.
  auto addButton = [&](int title, const char* name, const UIConfig::Placement& p) {
    engine::ui::Button* b = chatrows::button(
        "tyan_ls_btn.png", CMsgTxt::getMsgTxt(title), name, record.id(),
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
    setUserInt(b, type);
    b->setAnchorPoint(p.anchor);
    b->setPosition(engine::Vec2(W - p.offset.x, p.offset.y));
    row->addChild(b);
  };
  addButton(302, "play_back_btn", k.playBack);
  // This is the condition under which RecordKeys::read demands the revenge place, so k.revenge is
  // filled whenever it is used. Change both together. revenReply finds the button by this name.
  if (type == 0 && record.revenge() != 0) addButton(303, "revenge_btn", k.revenge);
  engine::Label* when = label(formatTime(record.time(), 2), 30);
  when->setAnchorPoint(k.time.anchor);
  when->setPosition(engine::Vec2(W - k.time.offset.x, k.time.offset.y));
  when->setName("time");
  row->addChild(when);

  // Room is made before the insert, while the new row is not yet in the list and so cannot be the
  // one that goes. Index 0 puts the latest insert on top.
  chatrows::makeRoom(list, kRecordMax);
  chatrows::insertAt(list, row, 0, true);
}

// Fills a horizontal list in a fixed order: the troops, the bosses, then the supporting troops
// behind their flag. Unlike the places in RecordKeys, a missing place here costs the row only this
// list, not the row itself.
void CChatLayer::showBattleConsumeInfo(engine::Node* row, const msg::battle_report_info& report) {
  if (row == nullptr) return;
  UIConfig::Placement p;
  if (!place("chat_battle_report_soldiers_listview", p)) return;
  auto* list = engine::ui::ListView::create();
  list->setName("soldiers_list");
  list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  list->setContentSize(p.size);
  putAt(list, p);
  list->setItemsMargin(10);
  list->setGravity(engine::ui::ListView::Gravity::CENTER_VERTICAL);
  list->setBounceEnabled(true);
  list->setTouchEnabled(true);
  row->addChild(list);
  insertConsumeTroops(list, report);
  insertConsumeBoss(list, report);
  insertConsumeSuppotrTroops(list, report);
  // Runs after all the items are in, so that the list opens on its first units.
  list->jumpToLeft();
}

namespace {

// Folds repeated ids into one entry. The counts are added and the level of the first occurrence
// stays: id 7 with level 3 and count 10, then id 7 with level 4 and count 5, gives level 3 and
// count 15.
void gather(CChatLayer::UnitMap& units, const google::protobuf::RepeatedPtrField<msg::troop_info>& troops) {
  for (const msg::troop_info& t : troops) {
    auto found = units.find(t.id());
    if (found != units.end()) {
      found->second.num = saturate::add(found->second.num, t.num());
    } else {
      units[t.id()] = CChatLayer::BATTLE_UNIT_INFO_TAG{t.id(), t.lv(), t.num()};
    }
  }
}

}  // namespace

void CChatLayer::insertConsumeTroops(engine::ui::ListView* list, const msg::battle_report_info& report) {
  if (list == nullptr) return;
  // Each group has a map of its own, so a unit that occurs among both the troops and the
  // supporting troops appears as two items.
  UnitMap units;
  gather(units, report.info().troop_unit());
  insertConsumeUnit(list, units, 1);
}

// Bosses arrive one entry each without a count, so the count is the number of entries with the
// same id: three entries of one boss become a single item showing 3.
void CChatLayer::insertConsumeBoss(engine::ui::ListView* list, const msg::battle_report_info& report) {
  if (list == nullptr) return;
  UnitMap units;
  for (const msg::boss_status& b : report.info().bosses()) {
    auto found = units.find(b.id());
    if (found != units.end()) {
      found->second.num = saturate::add(found->second.num, 1);
    } else {
      units[b.id()] = BATTLE_UNIT_INFO_TAG{b.id(), b.lv(), 1};
    }
  }
  insertConsumeUnit(list, units, 2);
}

void CChatLayer::insertConsumeSuppotrTroops(engine::ui::ListView* list, const msg::battle_report_info& report) {
  if (list == nullptr) return;
  UnitMap units;
  gather(units, report.info().atk_support());
  // The flag goes in first to mark where the supporting troops begin, and is left out when there
  // are none.
  if (!units.empty()) insertConsumeSupportFlag(list);
  insertConsumeUnit(list, units, 1);
}

// Adds one item per map entry. Kinds 1 and 2 take their picture by unit id in the same way;
// another kind, or an id without a picture, still gives an item with its count and level.
void CChatLayer::insertConsumeUnit(engine::ui::ListView* list, UnitMap& units, int kind) {
  if (list == nullptr) return;
  for (const auto& entry : units) {
    const BATTLE_UNIT_INFO_TAG& unit = entry.second;
    engine::Sprite* bg = frameSprite("tymb_dwtb_xbgk_n.png");
    const engine::Size s = bg->getContentSize();
    if (kind == 1 || kind == 2) {
      if (engine::Sprite* icon =
              frameSpriteIfAny(ShareFunction::formatInt("dwzs_tb_%d.png", unit.id), "CChatLayer")) {
        icon->setScale(0.35f);
        icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        icon->setPosition(engine::Vec2(s.width / 2, s.height / 2));
        icon->setName("icon");
        bg->addChild(icon);
      }
    }
    engine::Label* count = label(ShareFunction::formatInt("%d", unit.num), 30);
    // The count hangs from the top left corner and the level stands in the bottom right one, so
    // the two figures keep apart over the icon.
    count->setAnchorPoint(engine::Vec2(0, 1));
    count->setPosition(engine::Vec2(1, s.height - 1));
    count->setName("num");
    bg->addChild(count);
    // Text 252 is itself the format that receives the level, so it has to keep one integer
    // placeholder.
    engine::Label* level = label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), unit.lv), 36);
    level->setAnchorPoint(engine::Vec2(1, 0));
    level->setPosition(engine::Vec2(s.width - 2, 2));
    level->setName("lv");
    bg->addChild(level);
    list->pushBackCustomItem(unitItem(bg, 0, unit.id));
  }
}

// The flag's item is as wide as the list itself, with the flag in the middle, so the supporting
// units start a full list width further on. Its tag is 0 because it stands for no unit.
void CChatLayer::insertConsumeSupportFlag(engine::ui::ListView* list) {
  engine::Sprite* bg = frameSprite("tymb_dwtb_xbgk_n.png");
  engine::Sprite* flag = frameSprite("dw_xtb_yj.png");
  flag->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  flag->setPosition(engine::Vec2(bg->getContentSize().width / 2, bg->getContentSize().height / 2));
  flag->setName("support_flag");
  bg->addChild(flag);
  list->pushBackCustomItem(unitItem(bg, list->getContentSize().width, 0));
}

// Shows up to two amounts side by side and skips those of 0 or less. The column follows from how
// many were shown before, not from the kind: in a node 240 wide, steel beside gold starts at 120,
// while steel alone starts at 0.
void CChatLayer::showPlunderResIcom(engine::Node* node, const msg::resource_info& resource) {
  if (node == nullptr) return;
  const engine::Size size = node->getContentSize();
  struct Shown {
    int amount;
    const char* icon;
    const char* name;
  };
  const Shown kinds[] = {{resource.gold(), "zjm_hj_tb.png", "gold"}, {resource.steel(), "zjm_gt_tb.png", "steel"}};
  int n = 0;
  for (const Shown& k : kinds) {
    if (k.amount <= 0) continue;
    const float x = n == 0 ? 0 : size.width / 2;
    const float y = size.height / 2;
    ++n;
    engine::Sprite* icon = frameSprite(k.icon);
    icon->setAnchorPoint(engine::Vec2(0, 0.5f));
    icon->setPosition(engine::Vec2(x, y));
    icon->setName(k.name);
    node->addChild(icon);
    engine::Sprite* times = frameSprite("tytb_x_tb.png");
    times->setAnchorPoint(engine::Vec2(0, 0.5f));
    times->setPosition(engine::Vec2(x + icon->getContentSize().width + 10, y));
    node->addChild(times);
    engine::Label* amount = label(ShareFunction::formatInt(" %d", k.amount), 30);
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The 20 is the gap of 10 before the times sign plus another 10 after it. With an icon 30 wide
    // and a sign 12 wide, the sign starts at x + 40 and the amount at x + 62.
    amount->setPosition(
        engine::Vec2(x + icon->getContentSize().width + times->getContentSize().width + 20, y));
    amount->setName(std::string(k.name) + "_num");
    node->addChild(amount);
  }
}

// Draws three slots and fills them from the left: 2 stars fill the first two. A number outside 1
// to 3 counts as none. A missing place ends the loop, and the slots drawn before it stay.
void CChatLayer::showBattleStarNum(engine::Node* row, int stars) {
  if (row == nullptr) return;
  const char* keys[] = {"chat_battle_report_star_sp1", "chat_battle_report_star_sp2", "chat_battle_report_star_sp3"};
  const int filled = stars >= 1 && stars <= 3 ? stars : 0;
  for (int i = 0; i < 3; ++i) {
    UIConfig::Placement p;
    if (!place(keys[i], p)) return;
    engine::Sprite* slot = frameSprite("tytb_xx_bg.png");
    putAt(slot, p);
    slot->setScale(0.5f);
    slot->setName("star_slot");
    row->addChild(slot);
    if (i < filled) {
      engine::Sprite* star = frameSprite("tytb_xx.png");
      star->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      // The star is a child of the slot, so it takes over the slot's scale of 0.5 and is placed in
      // the slot's unscaled size.
      star->setPosition(engine::Vec2(slot->getContentSize().width / 2, slot->getContentSize().height / 2));
      star->setName("star");
      slot->addChild(star);
    }
  }
}

// ---- revenge -------------------------------------------------------------------------------

void CChatLayer::revenReply() {
  // An id below 1 means that no revenge is pending.
  if (m_nRevengeId < 1) return;
  const msg::battle_report_info avenged = IPublicData::getBattleReportInfo(m_nRevengeId, 0);
  const int attacker = avenged.info().atk_user().uid();
  if (attacker <= 0 || avenged.type() != 0) return;
  // The report is marked before the list is looked up, so the data is right even when the defence
  // list does not exist.
  IPublicData::setBattleRevengeFlag(m_nRevengeId);
  m_nRevengeId = 0;
  engine::ui::ListView* list = getViewListByTag(CHAT_DEFENSE_RECORD);
  if (list == nullptr) return;
  for (engine::ui::Widget* row : list->getItems()) {
    const msg::battle_report_info r = IPublicData::getBattleReportInfo(row->getTag(), 0);
    // The match is by attacker, not by report: if reports 12 and 15 both come from player 900,
    // avenging 12 takes the button from both rows.
    if (r.info().atk_user().uid() > 0 && r.type() == 0 && r.info().atk_user().uid() == attacker) {
      // Only a child of the row is removed, so the items being looped over do not change.
      if (engine::Node* revenge = row->getChildByName("revenge_btn")) revenge->removeFromParent();
    }
  }
}

// Drops the pending revenge. The battle type is reset only while it is still that of a revenge, so
// another kind of battle keeps its type.
void CChatLayer::revengeFailed() {
  m_nRevengeId = 0;
  if (IPublicData::m_nBattleType == BATTLE_REVENGE) IPublicData::m_nBattleType = BATTLE_NONE;
}
