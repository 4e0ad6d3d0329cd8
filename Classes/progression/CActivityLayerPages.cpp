// The pages of the activities screen: one list per menu entry, built at its
// first selection from the outline row's show type, and the claims and
// recharge packs on them.
#include <string>
#include <vector>

#include "data/CActivityOutlineXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "progression/CActivityLayer.h"
#include "progression/VIPLayer.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::ui::Button;
using engine::ui::ListView;
using engine::ui::Widget;
using Placement = UIConfig::Placement;

namespace {

using TexType = Widget::TextureResType;

// Reads one column of a table row as text. A null row, a missing key and a value that is not a
// string all give an empty text, so the result of outlineRow can be passed in unchecked.
std::string field(engine::Dictionary* row, const char* key) {
  auto* value = row != nullptr ? dynamic_cast<engine::String*>(row->objectForKey(key)) : nullptr;
  return value != nullptr ? value->getCString() : std::string();
}

// Gives null when the table is not available; callers either test for it or pass it on to field,
// which accepts null.
engine::Dictionary* outlineRow(int menuId) {
  CActivityOutlineXml* table = CActivityOutlineXml::getActivityOutlineXml();
  return table != nullptr ? table->getActivityDicById(menuId) : nullptr;
}

engine::Label* text(const std::string& s, float size = 36) {
  return engine::Label::createWithSystemFont(s, CActivityLayer::kFont, size * uiScale());
}

// The part of a time text before its first blank (all of it without one).
std::string datePart(const std::string& time) { return time.substr(0, time.find(' ')); }

// A message text used as a format with one name and one amount; the raw
// text (one line from the formatter) when it takes anything else.
std::string namedAmount(int textId, const std::string& name, int amount) {
  const std::string pattern = CMsgTxt::getMsgTxt(textId);
  std::string out;
  return ShareFunction::formatIntsText(pattern, {amount}, name, out) ? out : pattern;
}

}  // namespace

// Copies the first activity with this id into out and leaves out untouched when there is none. The
// copy is a snapshot: later changes to the stored reply do not show in it.
bool CActivityLayer::getActivityById(int activityId, msg::activity_info& out) {
  for (const msg::activity_info& a : IPublicData::m_activityInfosReply.activity_infos_list())
    if (a.activity_id() == activityId) {
      out.CopyFrom(a);
      return true;
    }
  return false;
}

// The page buttons made here share one touch handler. Their names matter beyond that handler,
// because addItemGrayByActivityId looks buttons up by name.
Button* CActivityLayer::pageButton(const char* picture, const char* name) {
  // No disabled picture: a claimed button shows its own picture grey.
  Button* b = Button::create(picture, picture, "", TexType::PLIST);
  b->setName(name);
  b->setPressedActionEnabled(true);
  b->addTouchEventListener(
      [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  return b;
}

// Switches from one menu entry's page to another. A page is built once, at its first selection,
// and afterwards only hidden and shown, so its rows are not refreshed from the activity data on a
// later visit. A previousMenuId of 0 means that no page was open before.
void CActivityLayer::showActivityInfosById(int previousMenuId, int menuId) {
  if (m_pPanel == nullptr) return;
  if (ListView* previous = previousMenuId != 0 ? getPage(previousMenuId) : nullptr) {
    if (previousMenuId == kGiftCodeMenu && m_pCDkeyText != nullptr) m_pCDkeyText->setVisible(false);
    if (previousMenuId == kFeedbackMenu && m_pFeedbackText != nullptr) {
      m_pFeedbackText->setVisible(false);
      // Releases the keyboard from the field being hidden; otherwise typing could go on into a
      // text that is no longer visible.
      m_pFeedbackText->detachWithIME();
    }
    previous->setVisible(false);
  }
  if (ListView* page = getPage(menuId)) {
    page->setVisible(true);
    if (menuId == kGiftCodeMenu && m_pCDkeyText != nullptr) m_pCDkeyText->setVisible(true);
    if (menuId == kFeedbackMenu && m_pFeedbackText != nullptr) m_pFeedbackText->setVisible(true);
    return;
  }
  Placement p;
  if (!place("infos_listview", p)) return;
  const engine::Size panel = m_pPanel->getContentSize();
  ListView* page = ListView::create();
  page->setContentSize(p.size);
  page->setAnchorPoint(p.anchor);
  // The horizontal offset counts from the middle of the panel and the vertical one from its
  // bottom: in a panel 1000 wide an offset of 100 gives x = 600.
  page->setPosition(engine::Vec2(panel.width / 2 + p.offset.x, p.offset.y));
  // The height of the placement's rectangle serves here as the gap between items, not as part of a
  // picture.
  page->setItemsMargin(p.rect.size.height);
  page->setName(pageName(menuId));
  page->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  page->setGravity(ListView::Gravity::CENTER_VERTICAL);
  page->setBounceEnabled(true);
  page->setTouchEnabled(true);
  m_pPanel->addChild(page);

  if (engine::Dictionary* row = outlineRow(menuId)) {
    // The show type is stored as text. An empty one counts as 0, and atoi also gives 0 for a text
    // without a leading number; both reach the default case, which leaves the page empty but still
    // present in the panel.
    switch (field(row, "Fshow_type") == "" ? 0 : std::atoi(field(row, "Fshow_type").c_str())) {
      case 1:
        // The logo and the description must go in before the rows, because insertItemShowType1
        // takes the items already in the list as its header and sorts below them.
        insertLogoImg(menuId, page);
        insertDescLab(menuId, page);
        insertItemShowType1(menuId, page);
        break;
      case 2:
        insertItemShowType2(menuId, page);
        break;
      case 3:
        insertItemShowType3(menuId, page);
        break;
      case 100:
        insertLogoImg(menuId, page);
        insertDescLab(menuId, page);
        insertItemShowType100(menuId, page);
        break;
      case 101:
        insertLogoImg(menuId, page);
        insertDescLab(menuId, page);
        insertItemShowType101(menuId, page);
        break;
      default:
        break;
    }
  }
  addCloseButton();
}

// Places the button relative to the page: sideways from the page's right edge, when the page is
// anchored in its middle, and downwards from the top of the panel. With a panel 1000 by 700, a
// page 600 wide at offset 100 and a button offset of (-10, 20), it lands at x = 500 + 100 + 300 -
// 10 = 890 and y = 680.
void CActivityLayer::addCloseButton() {
  Placement pageP, closeP;
  if (m_pPanel == nullptr || !place("infos_listview", pageP) || !place("close_btn", closeP)) return;
  const engine::Size panel = m_pPanel->getContentSize();
  const float pageX = panel.width / 2 + pageP.offset.x;
  Button* close = pageButton("jzsd_gb_btn.png", "close_btn");
  close->setAnchorPoint(closeP.anchor);
  close->setPosition(engine::Vec2(pageX + pageP.size.width / 2 + closeP.offset.x,
                                  panel.height - closeP.offset.y));
  m_pPanel->addChild(close);
}

// The table holds the picture's name without its extension. Without a name or a loaded frame no
// item is added, so the page simply starts with the description.
void CActivityLayer::insertLogoImg(int menuId, ListView* list) {
  const std::string image = field(outlineRow(menuId), "Fimage");
  if (image.empty()) return;
  engine::SpriteFrame* frame =
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image + ".png");
  if (frame == nullptr) {
    engine::log("CActivityLayer: no logo %s.png", image.c_str());
    return;
  }
  engine::Sprite* logo = engine::Sprite::createWithSpriteFrame(frame);
  engine::ui::Layout* item = engine::ui::Layout::create();
  item->setContentSize(logo->getContentSize());
  logo->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  logo->setPosition(engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
  item->addChild(logo);
  list->pushBackCustomItem(item);
}

// Fills the start and end dates into the description. The first date entry whose parent is this
// menu entry decides; later ones are not looked at. Only the part before the blank is used, so a
// start time "D1 08:00" shows as "D1". Without an entry the table text is returned as it stands.
std::string CActivityLayer::descText(const std::string& desc, int menuId) {
  for (const msg::activity_datetime& d : IPublicData::m_activityInfosReply.activity_datetime_list()) {
    if (d.parent_id() != menuId) continue;
    std::string out;
    // Exactly the two dates: a table text asking for anything else shows raw.
    if (ShareFunction::formatIntsText(desc, {}, {datePart(d.start_time()), datePart(d.end_time())},
                                      out))
      return out;
    return desc;
  }
  return desc;
}

void CActivityLayer::insertDescLab(int menuId, ListView* list) {
  const std::string desc = field(outlineRow(menuId), "Fdesc");
  Placement itemP, labP;
  // Everything the item needs is checked before the first object is made, so the page gets either
  // a whole description item or none.
  if (desc.empty() || !place("infos_desc_item", itemP) || !place("infos_desc_lab", labP)) return;
  engine::ui::Layout* item = engine::ui::Layout::create();
  item->setContentSize(itemP.size);
  engine::Scale9Sprite* bg = ShareFunction::getSprite9Pic("yyhd_js_bg", itemP.size, 1);
  // The background is optional: without it the label is still shown in an item of the same size.
  if (bg != nullptr) {
    bg->setAnchorPoint(engine::Vec2(0, 0));
    item->addChild(bg);
  }
  engine::Label* label = engine::Label::createWithSystemFont(
      descText(desc, menuId), CActivityLayer::kFont, 36 * uiScale(), labP.size, engine::TextHAlignment::LEFT,
      engine::TextVAlignment::TOP);
  label->setName("desc_lab");
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setPosition(engine::Vec2(itemP.size.width / 2, itemP.size.height / 2));
  item->addChild(label);
  list->pushBackCustomItem(item);
}

// Adds one row for each activity under this menu entry, in three groups below the header:
// claimable, unfinished, claimed. The first two groups are filled at their front and so run in
// reverse order of the reply; claimed rows keep its order. With A unfinished, B claimable, C
// claimed, D claimable and E unfinished, the rows end up as D, B, E, A, C.
void CActivityLayer::insertItemShowType1(int menuId, ListView* list) {
  const ssize_t header = static_cast<ssize_t>(list->getItems().size());
  // claimPos is the index just after the last claimable row, where unfinished rows go in. It
  // starts at the header and must grow with each claimable row inserted.
  ssize_t claimPos = header;
  for (const msg::activity_info& a : IPublicData::m_activityInfosReply.activity_infos_list()) {
    if (a.parent_id() != menuId) continue;
    Placement itemP, nameP, progP, rewardP, buttonP;
    // A missing placement ends the whole listing and not just this row, since the same five
    // placements serve each row.
    if (!place("infos_item", itemP) || !place("infos_name_lab", nameP) ||
        !place("infos_prog_lab", progP) || !place("infos_reward_node", rewardP) ||
        !place("infos_operate_btn", buttonP))
      return;
    // Completion comes from the counters, not from the reward status, and reaching the target
    // exactly is enough: 5 of 5 is complete, and so is 0 of 0.
    const bool complete = a.curr_num() >= a.max_num();
    engine::ui::Layout* row = engine::ui::Layout::create();
    row->setContentSize(itemP.size);
    // The tag is how addItemGrayByActivityId finds the row again after a claim.
    row->setTag(a.activity_id());
    engine::Sprite* bg = frameSprite(complete ? "yyhd_jl_ywc_bgk.png" : "yyhd_jl_wwc_bgk.png");
    // Stretches the picture across the row, in width only: 400 wide in a row of 800 gives a scale
    // of 2. The test prevents a division by zero when the sprite has no picture and so no size.
    if (bg->getContentSize().width > 0) bg->setScaleX(itemP.size.width / bg->getContentSize().width);
    bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bg->setPosition(engine::Vec2(itemP.size.width / 2, itemP.size.height / 2));
    row->addChild(bg);
    engine::Label* name = text(a.name());
    name->setAnchorPoint(nameP.anchor);
    name->setPosition(nameP.offset);
    row->addChild(name);
    std::string progressText;
    ShareFunction::formatInts("%d/%d", {a.curr_num(), a.max_num()}, progressText);
    engine::Label* progress = text(progressText);
    progress->setName("prog_lab");
    progress->setAnchorPoint(progP.anchor);
    progress->setPosition(progP.offset);
    row->addChild(progress);
    engine::Label* reward = engine::Label::createWithSystemFont(
        "", CActivityLayer::kFont, 32 * uiScale(), rewardP.size, engine::TextHAlignment::LEFT,
        engine::TextVAlignment::TOP);
    reward->setName("reslab");
    reward->setAnchorPoint(rewardP.anchor);
    reward->setPosition(rewardP.offset);
    row->addChild(reward, 23);
    showResourceIcon(reward, a.reward(), a.spirits(), a.skills(), a.books());

    Button* button = pageButton(complete ? "yyhd_lq_ywc_btn.png" : "yyhd_lq_wwc_btn.png",
                                "activity_operation_btn");
    button->setTitleFontName(CActivityLayer::kFont);
    button->setTitleFontSize(36 * uiScale());
    button->setTag(a.activity_id());
    button->setAnchorPoint(buttonP.anchor);
    button->setPosition(buttonP.offset);
    row->addChild(button);
    // Status 2 marks a reward already taken. Such a row goes to the end, grey and with its button
    // off, the same state addItemGrayByActivityId gives a row claimed while the page is open.
    if (complete && a.reward_status() == 2) {
      button->setTitleText(CMsgTxt::getMsgTxt(512));
      button->setTouchEnabled(false);
      ShareFunction::addButtonGray(button);
      ShareFunction::addNodeGray(row);
      list->pushBackCustomItem(row);
    } else if (complete) {
      button->setTitleText(CMsgTxt::getMsgTxt(510));
      // Inserting at the header pushes the rows already placed down by one, so the start of the
      // unfinished group moves as well.
      list->insertCustomItem(row, header);
      ++claimPos;
    } else {
      button->setTitleText(CMsgTxt::getMsgTxt(511));
      list->insertCustomItem(row, claimPos);
    }
  }
}

// Writes the rewards as one line of text into the label, in a fixed order: counters, spirits,
// cards, skills, books, VIP points. Amounts of zero or less are left out. Nothing is put between
// the pieces here, so a separator has to come from message text 883 itself. With nothing to show,
// the label becomes empty.
void CActivityLayer::showResourceIcon(
    engine::Label* label, const msg::resource_info& reward,
    const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
    const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
    const google::protobuf::RepeatedPtrField<msg::general_book>& books) {
  if (label == nullptr) return;
  std::string whole;
  auto piece = [&whole](int nameText, int amount) {
    if (amount > 0) whole += namedAmount(883, CMsgTxt::getMsgTxt(nameText), amount);
  };
  // The order here is tied to the message texts: the counter at index i is named by text 920 + i,
  // so exp at index 3 uses 923 and mind_point at index 12 uses 932. A new counter needs its text
  // at the matching number and a higher loop limit below.
  const int counters[] = {reward.diamond(),      reward.gold(),         reward.steel(),
                          reward.exp(),          reward.army_point(),   reward.skill_point(),
                          reward.boss_point(),   reward.boss_point_2(), reward.boss_point_3(),
                          reward.boss_point_4(), reward.boss_point_5(), reward.freeze_point(),
                          reward.mind_point()};
  for (int i = 0; i < 13; ++i) piece(920 + i, counters[i]);
  // A hostile kind number cannot wrap the text number around.
  auto named = [](int base, int kind) { return saturate::add(base, kind); };
  // The kind is added to a base text number: a spirit of type 2 is named by text 935.
  for (const msg::general_spirit& s : spirits) piece(named(933, s.type()), s.num());
  for (const msg::acc_card& c : reward.cards()) piece(named(940, c.type()), c.num());
  for (const msg::general_skill& s : skills) piece(named(1000, s.id()), s.num());
  for (const msg::general_book& b : books) piece(named(940, b.type()), b.num());
  piece(933, reward.vip_point());
  label->setString(whole);
}

// Builds the page of the two recharge packs, which are the fixed activities 1 and 2. The page
// stays empty unless both are in the reply, and also once both rewards have been taken. The menu
// id plays no part.
void CActivityLayer::insertItemShowType2(int, ListView* list) {
  msg::activity_info first, second;
  if (!getActivityById(1, first) || !getActivityById(2, second)) return;
  if (first.reward_status() == 2 && second.reward_status() == 2) return;
  engine::Sprite* bg = frameSprite("yyhd_sclb_bg.png");
  engine::ui::Layout* item = engine::ui::Layout::create();
  item->setName("recharge_btn_item");
  item->setContentSize(bg->getContentSize());
  bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bg->setPosition(engine::Vec2(list->getContentSize().width / 2, list->getContentSize().height / 2));
  item->addChild(bg);
  addBtnAndRes(item, 1, first);
  addBtnAndRes(item, 2, second);
  list->pushBackCustomItem(item);
  list->setTouchEnabled(false);
}

void CActivityLayer::insertItemShowType3(int, ListView*) {}

// Adds one pack's button and up to three reward frames to the shared item. A value of 1 for which
// selects the first pack's placements and button name, any other value the second's. The
// placements are checked first, so a gap in the configuration adds nothing for this pack.
void CActivityLayer::addBtnAndRes(engine::Node* parent, int which, const msg::activity_info& activity) {
  Placement buttonP, frameP, iconP;
  const bool six = which == 1;
  if (!place(six ? "infos_tsar_btn" : "infos_crab_btn", buttonP) ||
      !place(six ? "infos_tsar_res_bg_sp" : "infos_crab_res_bg_sp", frameP) ||
      !place("infos_res_sp", iconP))
    return;
  // Status 0 shows the recharge picture, other values the claim picture. This matches
  // rechargePack, which opens the recharge screen for 0 and claims for 1.
  const char* picture = activity.reward_status() == 0 ? "yyhd_sclb_cz_btn.png" : "yyhd_sclb_lq_btn.png";
  Button* button = pageButton(picture, six ? "recharge_six_rmb" : "recharge_thirty_rmb");
  button->setAnchorPoint(buttonP.anchor);
  button->setPosition(buttonP.offset);
  button->setTag(activity.activity_id());
  parent->addChild(button);

  const msg::resource_info& r = activity.reward();
  // The order of this table is the order of display and also decides what is dropped: with
  // boss_point_2, army_point, diamond and gold all above zero, the first three are shown and gold
  // is left out.
  const struct {
    int amount;
    const char* icon;
  } kinds[] = {{r.boss_point(), "zjm_hnyj_tb.png"},   {r.boss_point_2(), "zjm_ynyj_tb.png"},
               {r.boss_point_3(), "zjm_anyj_tb.png"}, {r.army_point(), "zjm_dzyj_tb.png"},
               {r.skill_point(), "zjm_jnd_tb.png"},   {r.diamond(), "zjm_zs_tb.png"},
               {r.gold(), "zjm_hj_tb.png"},           {r.steel(), "zjm_gt_tb.png"},
               {r.boss_point_4(), "zjm_boss4_tb.png"}, {r.boss_point_5(), "zjm_boss5_tb.png"},
               {r.freeze_point(), "zjm_jhsp_tb.png"}, {r.mind_point(), "zjm_mhsp_tb.png"}};
  int placed = 0;
  for (const auto& kind : kinds) {
    if (kind.amount <= 0) continue;
    // The limit is tested after the empty kinds are skipped, so those do not use up one of the
    // three places.
    if (placed == 3) break;
    engine::Sprite* frame = frameSprite("yyhd_sclb_jl_bgk.png");
    const engine::Size size = frame->getContentSize();
    frame->setName("res_frame");
    frame->setAnchorPoint(frameP.anchor);
    // Frames are stacked downwards, with the placement's height used as the gap: for frames 60
    // high, a gap of 10 and a start at 300 they sit at 300, 230 and 160.
    frame->setPosition(
        engine::Vec2(frameP.offset.x, frameP.offset.y - placed * (size.height + frameP.size.height)));
    parent->addChild(frame);
    engine::Sprite* icon = frameSprite(kind.icon);
    icon->setName("res_icon");
    icon->setAnchorPoint(iconP.anchor);
    icon->setPosition(engine::Vec2(iconP.offset.x, size.height / 2));
    frame->addChild(icon);
    std::string amount;
    // When the message text does not accept one number it is shown as it is, so the label is not
    // left blank.
    if (!ShareFunction::formatInts(CMsgTxt::getMsgTxt(966), {kind.amount}, amount))
      amount = CMsgTxt::getMsgTxt(966);
    engine::Label* label = text(amount);
    label->setName("res_lab");
    label->setTextColor(engine::Color4B(255, 255, 0, 255));
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The label starts one icon width to the right of the icon's position, which is the icon's
    // right edge when the icon is anchored on its left.
    label->setPosition(engine::Vec2(icon->getPositionX() + icon->getContentSize().width, size.height / 2));
    frame->addChild(label);
    ++placed;
  }
  if (activity.reward_status() == 2) {
    button->setTouchEnabled(false);
    button->setColor(engine::Color3B(128, 128, 128));
    ShareFunction::addButtonGray(button);
  }
}

// Asks for the reward only if the activity counts as complete. Nothing on the page changes here;
// greying the row is the separate step in addItemGrayByActivityId.
void CActivityLayer::claim(int activityId) {
  if (!IPublicData::checkCompleteActivityInfoById(activityId)) return;
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) common->getActivityReward(activityId);
}

void CActivityLayer::rechargePack(int activityId) {
  msg::activity_info activity;
  // An activity that is not in the reply is treated like status 0, so the press opens the recharge
  // screen. Status 2 matches neither branch below and does nothing.
  const int status = getActivityById(activityId, activity) ? activity.reward_status() : 0;
  if (status == 0) {
    VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
  } else if (status == 1) {
    claim(activityId);
  }
}

// Marks a claimed reward on a page that is already built. The activity is looked up first because
// its parent id tells which page holds it. Ordinary rows are found by tag, turned grey and moved
// to the end; the two recharge packs share one item, so for them only the button changes.
void CActivityLayer::addItemGrayByActivityId(int activityId) {
  msg::activity_info activity;
  if (m_pPanel == nullptr || !getActivityById(activityId, activity)) return;
  ListView* page = getPage(activity.parent_id());
  if (page == nullptr) return;
  // Works on a copy of the item list, because the loop body removes and appends items. The index
  // still fits the real list at removal, since nothing has been moved before that point and the
  // method returns right after the move.
  const std::vector<Widget*> items = page->getItems();
  for (size_t i = 0; i < items.size(); ++i) {
    Widget* item = items[i];
    if (activityId == 1 || activityId == 2) {
      if (item->getName() != "recharge_btn_item") continue;
      auto* button = dynamic_cast<Button*>(
          item->getChildByName(activityId == 1 ? "recharge_six_rmb" : "recharge_thirty_rmb"));
      if (button == nullptr) continue;
      button->setTouchEnabled(false);
      ShareFunction::addButtonGray(button);
      IPublicData::setActivityCompletdStatus(activityId);
      return;
    }
    if (item->getTag() != activityId) continue;
    // Kept alive across its move to the end of the list.
    item->retain();
    page->removeItem(static_cast<ssize_t>(i));
    ShareFunction::addNodeGray(item);
    if (auto* button = dynamic_cast<Button*>(item->getChildByName("activity_operation_btn"))) {
      ShareFunction::addButtonGray(button);
      button->setTouchEnabled(false);
    }
    // The end of the list is where insertItemShowType1 puts claimed rows too, so the page keeps
    // its grouping.
    page->pushBackCustomItem(item);
    item->release();
    IPublicData::setActivityCompletdStatus(activityId);
    return;
  }
}
