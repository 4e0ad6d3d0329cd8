/*
 * Shows tasks and achievements under three tabs, each with a scrolling list that is built when
 * first needed and then kept hidden or visible. A tap goes through selectEvent, which switches the
 * tab and either draws the list from the rows in IPublicData or asks the server for them. The
 * answer arrives in msgRecvCallbacks, which redraws from IPublicData and not from the message, so
 * that store must be up to date before the callback runs. Claim buttons carry their request's
 * arguments in their tag and user value. Once m_bClosed is set, taps and replies are ignored until
 * the screen is gone.
 */
#include "progression/CTaskLayer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

using engine::ui::Button;
using engine::ui::ListView;
using engine::ui::Widget;

namespace {

constexpr char kFont[] = "Microsoft YaHei";
constexpr char kScreen[] = "task";
using TexType = Widget::TextureResType;

using Placement = UIConfig::Placement;

// One placement of the "task" screen; false (one line) when it is missing.
bool place(const char* key, Placement& p) { return seekPlacement(kScreen, key, p, "CTaskLayer"); }

// A nine-slice picture of the frame cache at `size`; an empty one of that
// size when the picture is missing, so the row keeps its shape.
engine::Scale9Sprite* nine(const std::string& name, const engine::Size& size) {
  engine::Scale9Sprite* sprite = ShareFunction::getSprite9Pic(name, size, 1);
  if (sprite == nullptr) {
    sprite = engine::Scale9Sprite::create();
    sprite->setContentSize(size);
  }
  return sprite;
}

// Callers pass the font size unscaled; it is multiplied by uiScale() here, so scaling it
// beforehand would apply the factor twice.
engine::Label* label(const std::string& text, float size, const engine::Vec2& anchor,
                     const engine::Vec2& at, const char* font = kFont) {
  engine::Label* l = engine::Label::createWithSystemFont(text, font, size * uiScale());
  l->setAnchorPoint(anchor);
  l->setPosition(at);
  return l;
}

// A template because task and achievement rows are different message types with the same two
// counters. 5 of 5 and 6 of 5 count as finished, 4 of 5 does not, and a row with a target of 0 is
// finished from the start.
template <class Row>
bool finished(const Row& row) {
  return row.cond_item_cur() >= row.cond_item_max();
}

// Ties together what belongs to one tab: the button's node name, its placement key, the node name
// and tag of its list, and the text id of its title.
struct TabInfo {
  const char* tab;
  const char* placement;
  const char* list;
  int listTag;
  int title;
};
// The first string is the name selectEvent compares, the second is the key looked up in the
// layout. They are separate fields and need not match, as the second row shows. The order matters
// too: init opens the first entry.
constexpr TabInfo kTabs[] = {
    {"task_develop_btn", "task_develop_btn", "task_develop_listview", CTaskLayer::LIST_DEVELOP, 506},
    {"task_reward_btn", "task_rward_btn", "task_reward_listview", CTaskLayer::LIST_REWARD, 507},
    {"task_achievement_btn", "task_achievement_btn", "task_achievement_listview",
     CTaskLayer::LIST_ACHIEVEMENT, 508},
};

// Compares the text of the names and returns null for a name that belongs to no tab.
const TabInfo* tabInfo(const std::string& tabName) {
  for (const TabInfo& t : kTabs)
    if (tabName == t.tab) return &t;
  return nullptr;
}

// The parts of a row shared by tasks and achievements.
struct RowView {
  int id;
  // The title, description and reward are references into the stored row, so a view must not
  // outlive that row. Each use builds one as a temporary for a single buildRow call.
  const std::string& title;
  const std::string& desc;
  int cur, max;
  const msg::resource_info& reward;
  // Becomes the claim button's node name, by which selectEvent decides whether a task or an
  // achievement is being claimed.
  const char* button;
  // Travels on the claim button as its user value: 1 for a develop task, 2 for a daily one, and
  // the level for an achievement.
  int userData;
};
}  // namespace

// The screen joins the running scene inside init, so a caller must not add the result to a parent
// again.
CTaskLayer* CTaskLayer::create() { return engine::createNode<CTaskLayer>(); }

CTaskLayer::~CTaskLayer() {
  m_touch.detach();
  if (!m_sPlist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sPlist);
  ShareFunction::SoundPlay(110, false);
  LuaFunc::callLayerClose(LAYER_TAG_TASK);
}

// Fails at the first missing placement. The order counts: the sheet is loaded before the first
// picture is made, the background exists before the tabs that hang on it, and the scene is joined
// near the end, so a failure on the way leaves no half-built screen visible. Scripts hear of the
// opening after the scene has accepted it.
bool CTaskLayer::init() {
  engine::log("before CTaskLayer::init");
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr || !engine::Layer::init()) return false;
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sPlist = ui->getPlist(kScreen, RESOLUTION);
  loadSheet(m_sPlist, "CTaskLayer");
  const engine::Size visible = director->getVisibleSize();
  // Without a configured design size the visible size stands in for it, which makes the scale
  // below exactly 1.
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;
  // The smaller ratio keeps the whole panel on screen. A 1000x500 design on a 2000x800 view gives
  // min(2, 1.6) = 1.6, so the panel is drawn 1600x800 with 200 left free on either side.
  const float fit = std::min(visible.width / design.width, visible.height / design.height);

  // The shade hangs on the layer and not on the scaled panel, so it covers the full view,
  // including the margins the panel leaves.
  engine::LayerColor* shade =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 191), visible.width, visible.height);
  addChild(shade);
  engine::LayerColor* panel =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), design.width, design.height);
  panel->setName("panel");
  // Makes the position below refer to the anchor, here the panel's centre. If the anchor were
  // ignored, the panel's lower left corner would land in the middle of the view.
  panel->ignoreAnchorPointForPosition(false);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  panel->setScale(fit);
  addChild(panel);
  m_pPanel = panel;

  Placement p;
  if (!place("task_bg_sp", p)) return false;
  engine::Scale9Sprite* bg = nine("jzsd_bg", p.size);
  bg->setName("task_bg_sp");
  bg->setAnchorPoint(p.anchor);
  bg->setPosition(engine::Vec2(design.width / 2, p.offset.y));
  panel->addChild(bg);
  m_pBackground = bg;

  auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); };
  if (!place("task_close_btn", p)) return false;
  Button* close = Button::create("jzsd_gb_btn.png", "jzsd_gb_btn.png", "jzsd_gb_btn.png", TexType::PLIST);
  // selectEvent tests for exactly this spelling, which differs from the placement key; renaming
  // the button means changing both places.
  close->setName("task_clost_btn");
  close->setAnchorPoint(p.anchor);
  // The offset counts inwards from the top right corner: with a 1000x600 design, an offset of (20,
  // 30) puts the button at (980, 570).
  close->setPosition(engine::Vec2(design.width - p.offset.x, design.height - p.offset.y));
  close->addTouchEventListener(handler);
  panel->addChild(close);

  if (!place("task_title_sp", p)) return false;
  engine::Sprite* title = frameSprite("rw_bt_tb.png");
  title->setName("task_title");
  title->setAnchorPoint(p.anchor);
  title->setPosition(engine::Vec2(design.width / 2, design.height - p.offset.y));
  panel->addChild(title);

  // The tabs, then the strips that fill the gaps along their row.
  std::vector<Button*> tabs;
  for (const TabInfo& t : kTabs) {
    if (!place(t.placement, p)) return false;
    Button* b = Button::create("sz_btn_n.png", "sz_btn_s.png", "sz_btn_n.png", TexType::PLIST);
    b->setName(t.tab);
    b->setAnchorPoint(p.anchor);
    b->setPosition(p.offset);
    b->setTitleFontName(kFont);
    b->setTitleFontSize(45 * uiScale());
    b->setTitleText(CMsgTxt::getMsgTxt(t.title));
    b->addTouchEventListener(handler);
    bg->addChild(b);
    tabs.push_back(b);
  }
  const float bgWidth = bg->getContentSize().width;
  float from = 0;
  // Takes one pass more than there are tabs, the last one reaching to the background's right edge.
  // With tabs at 20, 220 and 420, each 180 wide, on a background 620 wide, the strips span 0-20,
  // 200-220, 400-420 and 600-620. This relies on the tabs running left to right and being anchored
  // at their left edge.
  for (size_t i = 0; i <= tabs.size(); ++i) {
    const float to = i < tabs.size() ? tabs[i]->getPositionX() : bgWidth;
    // Tabs that touch or overlap leave a width of zero or less, for which no strip is made.
    if (to > from) {
      // A strip keeps its picture's own height.
      const float height = frameSprite("jzsd_x.png")->getContentSize().height;
      engine::Scale9Sprite* strip = nine("jzsd_x", engine::Size(to - from, height));
      strip->setAnchorPoint(engine::Vec2(0, 0));
      strip->setPosition(engine::Vec2(from, 0));
      bg->addChild(strip);
    }
    if (i < tabs.size()) from = tabs[i]->getPositionX() + tabs[i]->getContentSize().width;
  }

  // Needs m_pPanel and the tabs in place. The develop list is drawn straight from the stored rows,
  // without a request.
  changeSelectBtn(tabs[0]);
  showDevelopTask();
  addGetRewardsTip();

  m_touch.attach(this, true);
  setContentSize(bg->getContentSize());
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_POPUP_Z, LAYER_TAG_TASK, kName) == nullptr)
    return false;
  LuaFunc::callLayerOpen(LAYER_TAG_TASK);
  engine::log("after CTaskLayer::init");
  return true;
}

Button* CTaskLayer::tab(const char* name) const {
  return m_pBackground != nullptr ? dynamic_cast<Button*>(m_pBackground->getChildByName(name))
                                  : nullptr;
}

// Only looks: the result is null while the list has not been built or when the tag is unknown.
// listFor is the one that creates.
ListView* CTaskLayer::getList(int list) const {
  if (m_pPanel == nullptr) return nullptr;
  for (const TabInfo& t : kTabs)
    if (t.listTag == list) return dynamic_cast<ListView*>(m_pPanel->getChildByName(t.list));
  return nullptr;
}

// Builds the list on first use and later finds it again by its name under the panel. The lists
// share one placement and so lie on top of each other, which is why changeSelectBtn hides the old
// one. Null for an unknown tag or a missing placement.
ListView* CTaskLayer::listFor(int list) {
  if (ListView* existing = getList(list)) return existing;
  const TabInfo* info = nullptr;
  for (const TabInfo& t : kTabs)
    if (t.listTag == list) info = &t;
  Placement p;
  if (info == nullptr || m_pPanel == nullptr || !place("task_viewlist", p))
    return nullptr;
  ListView* view = ListView::create();
  view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  view->setBounceEnabled(true);
  view->setContentSize(p.size);
  view->setAnchorPoint(p.anchor);
  view->setPosition(engine::Vec2(m_pPanel->getContentSize().width / 2, p.offset.y));
  // The gap between rows is stored as the height of the placement's rect, apart from the list's
  // own size.
  view->setItemsMargin(p.rect.size.height);
  view->setName(info->list);
  view->setTag(info->listTag);
  m_pPanel->addChild(view);
  return view;
}

void CTaskLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  // Acts on the completed tap and not on press or move. After the close button the screen lives on
  // until its removal action runs, and taps in that gap are dropped here.
  if (type != Widget::TouchEventType::ENDED || m_bClosed) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  CCommonHandleMsg* common = CCommonHandleMsg::getInstance();
  if (name == "task_clost_btn") {
    m_bClosed = true;
    // Removal goes through an action instead of a direct call, so the screen is not destroyed
    // while its own button's callback is still running.
    runAction(engine::RemoveSelf::create());
  } else if (name == "task_develop_btn") {
    changeSelectBtn(dynamic_cast<Button*>(widget));
    showDevelopTask();
  } else if (name == "task_reward_btn") {
    changeSelectBtn(dynamic_cast<Button*>(widget));
    // An empty list is asked for at each opening; the reply shows it.
    if (IPublicData::m_task_info_everyday.task_list_size() > 0) {
      showRewardTask();
    } else if (common != nullptr) {
      // The 2 asks for the daily tasks; a reply of that type leads msgRecvCallbacks to
      // showRewardTask. Until then the panel has no list showing.
      common->sendGetTaskInfo(2);
    }
  } else if (name == "task_achievement_btn") {
    changeSelectBtn(dynamic_cast<Button*>(widget));
    if (IPublicData::m_task_achievement.achievement_list_size() > 0) {
      showAchievementTask();
    } else if (common != nullptr) {
      common->sendGetAchievementInfo();
    }
  } else if (name == "task_info_operation_btn") {
    // The user value is the task type and the tag is the task id, both put on the button by
    // buildRow.
    operateTask(userInt(widget), widget->getTag());
  } else if (name == "achievement_operation_btn") {
    // Here the tag is the achievement id and the user value its level. Completion is checked again
    // at the tap, against the current store, because the row may have been drawn earlier.
    if (IPublicData::checkCompleteTaskInfo(widget->getTag()) && common != nullptr)
      common->sendGetAchievementReward(widget->getTag(), userInt(widget));
  }
}

// Sends nothing when the stored task is not complete. The row itself is left as it is; it changes
// when the list is next redrawn.
void CTaskLayer::operateTask(int type, int id) {
  if (!IPublicData::checkCompleteTaskInfo(type, id)) return;
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance())
    common->sendGetTaskReward(type, id, true);
}

// Hides the list of the tab being left but does not show the new one, which is up to the caller.
// The chosen tab stays highlighted and takes no touches, so tapping it again cannot repeat its
// request. On the first call there is no earlier tab to restore.
void CTaskLayer::changeSelectBtn(Button* button) {
  if (button == nullptr) return;
  if (m_pCurTabBtn != nullptr && m_pCurTabBtn != button) {
    m_pCurTabBtn->setHighlighted(false);
    m_pCurTabBtn->setTouchEnabled(true);
    // The old tab may have no list yet, for instance when its reply has not come.
    if (const TabInfo* info = tabInfo(m_pCurTabBtn->getName()))
      if (engine::Node* list = m_pPanel->getChildByName(info->list)) list->setVisible(false);
  }
  button->setHighlighted(true);
  button->setTouchEnabled(false);
  m_pCurTabBtn = button;
}

namespace {

// The placements of a row, read once per list.
struct RowPlacements {
  Placement item, titleP, descP, rewardP, buttonP, progP;
  bool found = false;
  RowPlacements() {
    // Stops at the first missing key, leaving the later placements unread; they may be used only
    // when found is true.
    found = place("task_info_item", item) && place("task_info_title_lab", titleP) &&
            place("task_info_desc_lab", descP) && place("task_info_rewards_node", rewardP) &&
            place("task_info_operation_btn", buttonP) && place("task_info_prog_lab", progP);
  }
};

// One row widget; null when a row placement is missing.
Widget* buildRow(CTaskLayer* screen, const RowView& r, const RowPlacements& at,
                 const std::function<void(engine::Ref*, Widget::TouchEventType)>& handler) {
  // Null depends on the placements alone and not on the row, so the callers stop at the first null
  // instead of trying the remaining rows.
  if (!at.found) return nullptr;
  const Placement &item = at.item, &titleP = at.titleP, &descP = at.descP, &rewardP = at.rewardP,
                  &buttonP = at.buttonP, &progP = at.progP;
  const bool done = r.cur >= r.max;
  engine::ui::Layout* row = engine::ui::Layout::create();
  row->setContentSize(item.size);
  row->setTouchEnabled(true);
  // Row and claim button both carry the id as their tag; getUINode uses it twice, first for the
  // row and then for the button in it.
  row->setTag(r.id);
  engine::Scale9Sprite* bg = nine(done ? "rw_ywc_bg" : "rw_wwc_bg", item.size);
  bg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  bg->setPosition(engine::Vec2(item.size.width / 2, item.size.height / 2));
  row->addChild(bg);
  row->addChild(label(r.title, 48, titleP.anchor, titleP.offset));
  engine::Label* desc = label(r.desc, 36, descP.anchor, descP.offset);
  desc->setDimensions(descP.size.width, descP.size.height);
  desc->setHorizontalAlignment(engine::TextHAlignment::LEFT);
  row->addChild(desc);
  engine::Node* reward = engine::Node::create();
  reward->setContentSize(rewardP.size);
  reward->setAnchorPoint(rewardP.anchor);
  reward->setPosition(rewardP.offset);
  row->addChild(reward);
  // The width of the placement's rect is used as the gap between icon, sign and amount; the node's
  // own size was set from the placement's size.
  screen->showResourceIcon(reward, static_cast<int>(rewardP.rect.size.width), r.reward);

  std::string progress;
  ShareFunction::formatInts("(%d/%d)", {r.cur, r.max}, progress);
  // An unfinished row has no claim button, so the progress text takes the spot where the button
  // would stand.
  engine::Vec2 progAt(item.size.width - buttonP.offset.x, buttonP.offset.y);
  if (done) {
    // No disabled picture: a claimed row's button shows its own picture grey.
    Button* claim = Button::create("rw_lqjl_btn.png", "rw_lqjl_btn.png", "", TexType::PLIST);
    claim->setTitleText(CMsgTxt::getMsgTxt(510));
    claim->setTitleFontSize(36 * uiScale());
    claim->setPressedActionEnabled(true);
    claim->setAnchorPoint(buttonP.anchor);
    claim->setPosition(engine::Vec2(item.size.width - buttonP.offset.x, buttonP.offset.y));
    claim->setName(r.button);
    claim->setTag(r.id);
    setUserInt(claim, r.userData);
    claim->addTouchEventListener(handler);
    row->addChild(claim);
    // Moves the text to the left of the button, using the width the button really has. With a row
    // 800 wide, offsets of 10 for the text and 20 for the button, and a button 150 wide, x becomes
    // 800 - 180 = 620.
    progAt = engine::Vec2(
        item.size.width - (progP.offset.x + buttonP.offset.x + claim->getContentSize().width),
        progP.offset.y);
  }
  row->addChild(label(progress, 36, progP.anchor, progAt));
  return row;
}

// The claimed look of a daily or achievement row.
void markClaimed(Widget* row, const char* button) {
  // A row without such a button is still greyed as a whole. With touches off, a claimed button can
  // no longer send a request.
  if (auto* claim = dynamic_cast<Button*>(row->getChildByName(button))) {
    claim->setTitleText(CMsgTxt::getMsgTxt(512));
    claim->setTouchEnabled(false);
    ShareFunction::addButtonGray(claim);
  }
  ShareFunction::addNodeGray(row);
}
}  // namespace

// Finished rows go to the front one by one, so the latest stands first, while unfinished ones keep
// their stored order. From A open, B finished, C finished, D open the list becomes C, B, A, D.
// Unlike fillOrdered, no claimed state is looked at.
void CTaskLayer::showDevelopTask() {
  ListView* list = listFor(LIST_DEVELOP);
  if (list == nullptr) return;
  list->setVisible(true);
  Placement probe;
  // Without a row size the list keeps what it shows.
  if (!place("task_info_item", probe)) return;
  // Every redraw starts from an empty list, so repeated calls do not double the rows.
  list->removeAllItems();
  auto handler = [this](engine::Ref* s, Widget::TouchEventType t) { selectEvent(s, t); };
  const RowPlacements at;
  for (const auto& task : IPublicData::m_task_info_main.task_list()) {
    Widget* row = buildRow(this,
                           RowView{task.id(), task.title(), task.desc(), task.cond_item_cur(),
                                   task.cond_item_max(), task.reward(), "task_info_operation_btn", 1},
                           at, handler);
    if (row == nullptr) break;
    if (finished(task)) {
      list->insertCustomItem(row, 0);
    } else {
      list->pushBackCustomItem(row);
    }
  }
}

namespace {

// Claimable rows first, unfinished next (both latest first), claimed last in
// stored order.
template <class Rows, class View>
void fillOrdered(ListView* list, const Rows& rows, const char* button, View view) {
  list->removeAllItems();
  // Both the number of claimable rows at the top and the index for the next unfinished one. Take A
  // claimable, B unfinished, C claimed, D claimable, E unfinished: after D the list is D, A, B, C
  // with a count of 2, so E goes in at index 2 and the result is D, A, E, B, C.
  ssize_t claimable = 0;
  for (const auto& r : rows) {
    Widget* row = view(r);
    if (row == nullptr) break;
    // Status 2 marks a finished row as claimed; a finished row with another status can still be
    // claimed.
    if (finished(r) && r.status() == 2) {
      markClaimed(row, button);
      list->pushBackCustomItem(row);
    } else if (finished(r)) {
      list->insertCustomItem(row, 0);
      ++claimable;
    } else {
      list->insertCustomItem(row, claimable);
    }
  }
}
}  // namespace

void CTaskLayer::showRewardTask() {
  ListView* list = listFor(LIST_REWARD);
  if (list == nullptr) return;
  list->setVisible(true);
  auto handler = [this](engine::Ref* s, Widget::TouchEventType t) { selectEvent(s, t); };
  const RowPlacements at;
  // The lambda captures the placements and the handler by reference, which holds because
  // fillOrdered calls it before returning and does not keep it.
  fillOrdered(list, IPublicData::m_task_info_everyday.task_list(), "task_info_operation_btn",
              [&](const IPublicData::TaskRow& t) {
                return buildRow(this,
                                RowView{t.id(), t.title(), t.desc(), t.cond_item_cur(),
                                        t.cond_item_max(), t.reward(), "task_info_operation_btn", 2},
                                at, handler);
              });
}

void CTaskLayer::showAchievementTask() {
  ListView* list = listFor(LIST_ACHIEVEMENT);
  if (list == nullptr) return;
  list->setVisible(true);
  auto handler = [this](engine::Ref* s, Widget::TouchEventType t) { selectEvent(s, t); };
  const RowPlacements at;
  fillOrdered(list, IPublicData::m_task_achievement.achievement_list(), "achievement_operation_btn",
              [&](const IPublicData::AchievementRow& a) {
                return buildRow(this,
                                RowView{a.id(), a.title(), a.desc(), a.cond_item_cur(),
                                        a.cond_item_max(), a.reward(), "achievement_operation_btn",
                                        a.level()},
                                at, handler);
              });
}

// Shows at most two rewards, picked in the order diamonds, gold, steel, experience, and skips
// amounts of zero or less. With gold 50 and experience 20 alone, gold starts at the left edge and
// experience at half the node's width.
void CTaskLayer::showResourceIcon(engine::Node* node, int spacing, const msg::resource_info& reward) {
  if (node == nullptr) return;
  const struct {
    int amount;
    const char* icon;
  } kinds[] = {{reward.diamond(), "zjm_zs_tb.png"},
               {reward.gold(), "zjm_hj_tb.png"},
               {reward.steel(), "zjm_gt_tb.png"},
               {reward.exp(), "zjm_jy_tb.png"}};
  const engine::Size size = node->getContentSize();
  int shown = 0;
  for (const auto& kind : kinds) {
    if (kind.amount <= 0) continue;
    if (shown == 2) break;
    const engine::Vec2 start(shown == 0 ? 0.f : size.width / 2, size.height / 2);
    engine::Sprite* icon = frameSprite(kind.icon);
    icon->setAnchorPoint(engine::Vec2(0, 0.5f));
    icon->setPosition(start);
    node->addChild(icon);
    const float iconWidth = icon->getContentSize().width;
    engine::Sprite* sign = frameSprite("tytb_x_tb.png");
    sign->setAnchorPoint(engine::Vec2(0, 0.5f));
    sign->setPosition(engine::Vec2(start.x + iconWidth + spacing, start.y));
    node->addChild(sign);
    const float signWidth = sign->getContentSize().width;
    // Each part starts where the previous one ends plus a gap. In the first slot, with an icon 40
    // wide, a sign 20 wide and a spacing of 5, the sign stands at 45 and the amount at 70.
    engine::Label* amount =
        label(ShareFunction::formatInt(" %d", kind.amount), 30, engine::Vec2(0, 0.5f),
              engine::Vec2(start.x + iconWidth + signWidth + 2.f * spacing, start.y), "");
    amount->setName("amount");
    node->addChild(amount);
    ++shown;
  }
}

// Brings the marks in line with the store and can be called at any time: an existing mark is found
// by its name, so it is not added twice, and it is removed once nothing is left to claim.
void CTaskLayer::addGetRewardsTip() {
  const struct {
    const char* tab;
    bool on;
  } tips[] = {{"task_develop_btn", IPublicData::isHaveCompleteDevelopTask()},
              {"task_reward_btn", IPublicData::isHaveCompleteReward()},
              {"task_achievement_btn", IPublicData::isHaveCompleteAchievement()}};
  for (const auto& t : tips) {
    Button* b = tab(t.tab);
    if (b == nullptr) continue;
    engine::Node* tip = b->getChildByName("tip_icon");
    if (t.on && tip == nullptr) {
      engine::Sprite* icon = frameSprite("lt_xxx_ts.png");
      icon->setName("tip_icon");
      icon->setAnchorPoint(engine::Vec2(1, 0.5f));
      icon->setPosition(
          engine::Vec2(b->getContentSize().width - 3, b->getContentSize().height / 2));
      b->addChild(icon);
    } else if (!t.on && tip != nullptr) {
      tip->removeFromParent();
    }
  }
}

// Claims each touch that reaches the layer without acting on it; the buttons work through their
// own listeners.
bool CTaskLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CTaskLayer::onTouchEnded(engine::Touch*, engine::Event*) {}

// The reply is parsed for its error code and, for 60, its type; the rows come from IPublicData.
// Each redraw is followed by a refresh of the tab marks, since the same data decides both.
void CTaskLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 60 && cmd != 61 && cmd != 64 && cmd != 65) return;
  // A screen on its way out acts on nothing.
  if (getParent() == nullptr || m_bClosed) {
    engine::log("CTaskLayer: reply %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 60: {
      msg::get_task_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || reply.reply().err_no() != 0) return;
      switch (reply.type()) {
        // Types 0 and 1 both stand for the develop list.
        case 0:
        case 1:
          showDevelopTask();
          addGetRewardsTip();
          break;
        case 2:
          showRewardTask();
          addGetRewardsTip();
          break;
        default:
          break;
      }
      break;
    }
    case 61: {
      msg::push_task_change_send push;
      baserequests::parsed(cmd, push, data, len);
      break;
    }
    case 64: {
      msg::get_achievement_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len)) return;
      if (baserequests::failed(reply.reply())) return;
      showAchievementTask();
      addGetRewardsTip();
      break;
    }
    case 65: {
      msg::push_achievement_change_send push;
      baserequests::parsed(cmd, push, data, len);
      break;
    }
    default:
      break;
  }
}

// The first argument is a LIST_ tag as set in listFor, the second a row id. The result is the
// row's claim button, or null when the list is not built, the id is absent or the row is
// unfinished and has no button. It belongs to the row, so the next redraw of the list invalidates
// it.
engine::Node* CTaskLayer::getUINode(int list, int id) {
  ListView* view = m_pPanel != nullptr ? dynamic_cast<ListView*>(m_pPanel->getChildByTag(list))
                                       : nullptr;
  if (view == nullptr) return nullptr;
  for (Widget* row : view->getItems())
    if (row->getTag() == id) return row->getChildByTag(id);
  return nullptr;
}
