/*
 * Fills a hidden legion battle panel from the server's answer about one base and turns presses on
 * it into requests or other screens. Reply 142 is copied into m_baseInfo, then the unfold calls
 * initUIInfo, which picks the record view or the garrison view from the phase and the owner's
 * legion. Buttons made by createBtn report to selectItemEvent, which tells them apart by node
 * name. Push 155 swaps the troops in m_baseInfo and rebuilds the list in place. m_bLeaving stops
 * further presses once an attack or the support pop-up has taken over.
 */
#include "legionbattle/LBUserInfoLayer.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBCampLayer.h"
#include "legionbattle/LBSupportLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;
using Plist = engine::ui::Widget::TextureResType;

namespace {
const char* const kFont = "Microsoft YaHei";
// The garrison list is filled up to this many frames, so a small garrison still shows a full row;
// a larger one scrolls.
constexpr int kListSlots = 6;

engine::ui::Text* label(const std::string& text, float size, const char* name = nullptr) {
  auto* l = engine::ui::Text::create(text, kFont, size * uiScale());
  if (name != nullptr) l->setName(name);
  return l;
}
}  // namespace

// The uid is set before initWithType because that call already puts the layer into the running
// scene, and reply 142 is compared with the uid.
LBUserInfoLayer* LBUserInfoLayer::createWithType(LEGIONBATTLE_TYPE type, int targetUid) {
  return engine::createWith<LBUserInfoLayer>([type, targetUid](LBUserInfoLayer* l) {
    l->m_nTargetUid = targetUid;
    return l->initWithType(type);
  });
}

// A missing table counts as population 0, and the clamp keeps a negative table value from lowering
// the sum in getTroopsSpace.
int LBUserInfoLayer::troopPopulation(int kind, int lv) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  if (corps == nullptr) return 0;
  return std::max(CCorpsData::getPopulation(corps->getInfo(kind, lv)), 0);
}

// Adds population times count over the list: 3 troops of population 5 and 2 of population 10 give
// 15, then 35. An empty list gives 0.
int LBUserInfoLayer::getTroopsSpace(const Troops& troops) {
  int space = 0;
  for (const auto& troop : troops) {
    // One factor is widened to long long so that the product of two ints cannot overflow before
    // saturate::add takes it. A negative count from the server is taken as 0.
    space = saturate::add(space, static_cast<long long>(troopPopulation(troop.id(), troop.lv())) *
                                     std::max(troop.num(), 0));
  }
  return space;
}

// The fraction is cut off, not rounded: 41 of 200 is 20.5 percent and gives 20, which the "more
// than 20" test of the attack button still refuses. The division runs in double, as int division
// would give 0 for a part-filled army.
int LBUserInfoLayer::troopFill(int current, int capacity) {
  if (capacity <= 0) return 0;
  return saturate::truncToInt(static_cast<double>(current) / capacity * 100);
}

// The name is more than a label: selectItemEvent chooses its action by it, so a new button needs a
// matching branch there. The same picture serves all three button states; the pressed action gives
// the visible feedback.
engine::ui::Button* LBUserInfoLayer::createBtn(const std::string& picture,
                                               const std::string& title,
                                               const std::string& name) {
  auto* button = engine::ui::Button::create(picture, picture, picture, Plist::PLIST);
  button->setPressedActionEnabled(true);
  button->setTitleFontName(kFont);
  button->setTitleFontSize(36 * uiScale());
  button->setTitleText(title);
  button->setName(name);
  button->addTouchEventListener(
      [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); });
  return button;
}

// Called by the unfold once m_baseInfo and m_bOwnLegion are set. m_bBuilt makes a second call do
// nothing, so no view is added twice.
void LBUserInfoLayer::initUIInfo() {
  if (m_bBuilt || m_pPanel == nullptr) return;
  m_bBuilt = true;
  // The phase is read once, so the view and its buttons stay as built even if the shared status
  // changes later; the 155 handler reads the shared status itself.
  m_nState = IPublicData::m_rb_info_data.status();
  const engine::Size size = m_pPanel->getContentSize();
  engine::ui::Text* owner = label(m_baseInfo.nickname(), 36, "name_lab");
  // Green marks a base of the player's own legion, red one of the enemy's.
  owner->setColor(m_bOwnLegion ? engine::Color3B(0, 255, 0) : engine::Color3B(255, 0, 0));
  owner->setPosition(Vec2(size.width / 2, size.height - 40 * uiScale()));
  m_pPanel->addChild(owner);
  switch (m_nState) {
    case STATE_NONE:
    case STATE_THIRD:
      createBattleDetailView();
      break;
    case STATE_FIRST:
      createSupportView();
      break;
    // In the second phase the legion's own bases can be reinforced, so they show the garrison;
    // enemy bases show the record with a visit button.
    case STATE_SECOND:
      if (m_bOwnLegion) {
        createSupportView();
      } else {
        createBattleDetailView();
      }
      break;
    // An unknown phase shows the owner's name and nothing else.
    default:
      break;
  }
}

// The dividing line halves the panel: attacks are listed above it, the best attack below. At most
// one action button stands in the top right corner.
void LBUserInfoLayer::createBattleDetailView() {
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setScaleX(0.71f);
  line->setPosition(Vec2(size.width / 2, size.height / 2));
  m_pPanel->addChild(line);

  const bool mine = m_baseInfo.target_uid() == IPublicData::m_nUID;
  engine::ui::Button* action = nullptr;
  // A fellow member's base can be visited in each phase that shows this view, the player's own has
  // no button. An enemy base gets a visit in the second phase, an attack in the third, and no
  // button outside the phases.
  if (m_bOwnLegion) {
    if (!mine) action = createBtn("tyan_hs_btn.png", CMsgTxt::getMsgTxt(731), "visit_btn");
  } else if (m_nState == STATE_SECOND) {
    action = createBtn("tyan_hs_btn.png", CMsgTxt::getMsgTxt(715), "visit_btn");
  } else if (m_nState == STATE_THIRD) {
    action = createBtn("tyan_hs_btn.png", CMsgTxt::getMsgTxt(719), "attack_btn");
    // The attack button stays in view but grey when attacking is not allowed or two attacks are
    // already counted. Touch is switched off too, so that a press does not reach selectItemEvent.
    if (!IPublicData::m_CanBattle || IPublicData::m_haveAttack_Num >= 2) {
      action->setTouchEnabled(false);
      ShareFunction::addNodeGray(action);
    }
  }
  if (action != nullptr) {
    setUserInt(action, m_baseInfo.target_uid());
    action->setAnchorPoint(Vec2(1, 1));
    action->setPosition(Vec2(size.width - 30 * s, size.height - 20 * s));
    m_pPanel->addChild(action);
  }

  const float top = size.height - 110 * s;
  if (m_baseInfo.attack_list_size() == 0) {
    engine::ui::Text* none = label(CMsgTxt::getMsgTxt(717), 36, "no_attack_lab");
    none->setPosition(Vec2(size.width / 2, size.height * 0.75f));
    m_pPanel->addChild(none);
  }
  for (int i = 0; i < m_baseInfo.attack_list_size(); ++i) {
    const auto& attack = m_baseInfo.attack_list(i);
    engine::ui::Widget* row = engine::ui::Layout::create();
    row->setName("attack_row");
    // Rows go down by 53 units each, so the third (i = 2) lies 106 units below the first. The row
    // has no size of its own; its parts are centred on its y by their 0.5 anchors.
    row->setPosition(Vec2(40 * s, top - i * 53 * s));
    m_pPanel->addChild(row);
    float x = 0;
    for (const std::string& text :
         {CMsgTxt::getMsgTxt(719), attack.nickname(), CMsgTxt::getMsgTxt(720)}) {
      engine::ui::Text* part = label(text, 36);
      part->setAnchorPoint(Vec2(0, 0.5f));
      part->setPosition(Vec2(x, 0));
      row->addChild(part);
      // Nicknames differ in length, so each part starts where the measured width of the one before
      // ends, plus a gap of 10. The stars then follow at the final x.
      x += part->getContentSize().width + 10 * s;
    }
    // The server's star count is held to 0 to 3: a 5 draws three stars, a -1 draws none.
    for (int k = 0; k < std::min(std::max(attack.star(), 0), 3); ++k) {
      engine::Sprite* star = frameSprite("jtz_xx.png");
      star->setName("star");
      star->setPosition(Vec2(x + k * 40 * s, 0));
      row->addChild(star);
    }
    engine::ui::Text* percent = label(std::to_string(attack.attack_per()) + "%", 36, "per_lab");
    percent->setAnchorPoint(Vec2(1, 0.5f));
    // The row itself starts 40 units in, so width - 80 puts the right edge of the text 40 units
    // from the panel's right edge.
    percent->setPosition(Vec2(size.width - 80 * s, 0));
    row->addChild(percent);
  }

  const float bottom = size.height / 2 - 50 * s;
  // The presence of the field decides, not its content: a best attack with 0 stars and 0 percent
  // is still shown and can be replayed.
  if (m_baseInfo.has_attacked_most()) {
    const auto& best = m_baseInfo.attacked_most();
    engine::ui::Text* heading = label(CMsgTxt::getMsgTxt(718), 36, "best_lab");
    heading->setAnchorPoint(Vec2(0, 0.5f));
    heading->setPosition(Vec2(40 * s, bottom));
    m_pPanel->addChild(heading);
    engine::ui::Text* who = label(CMsgTxt::getMsgTxt(721) + best.nickname(), 36, "best_name_lab");
    who->setAnchorPoint(Vec2(0, 0.5f));
    who->setPosition(Vec2(300 * s, bottom));
    m_pPanel->addChild(who);
    for (int k = 0; k < std::min(std::max(best.star(), 0), 3); ++k) {
      engine::Sprite* star = frameSprite("jtz_xx.png");
      star->setName("best_star");
      star->setPosition(Vec2(60 * s + k * 40 * s, bottom - 60 * s));
      m_pPanel->addChild(star);
    }
    engine::ui::Text* percent =
        label(std::to_string(best.attack_per()) + "%", 36, "best_per_lab");
    percent->setPosition(Vec2(300 * s, bottom - 60 * s));
    m_pPanel->addChild(percent);
    engine::ui::Button* playback =
        createBtn("tyan_ls_btn.png", CMsgTxt::getMsgTxt(302), "playback_btn");
    // The record's id travels on the button; selectItemEvent reads it back for requestPlayback.
    setUserInt(playback, m_baseInfo.id());
    playback->setAnchorPoint(Vec2(1, 0));
    playback->setPosition(Vec2(size.width - 30 * s, 30 * s));
    m_pPanel->addChild(playback);
  } else {
    engine::ui::Text* heading = label(CMsgTxt::getMsgTxt(718), 36, "best_lab");
    heading->setPosition(Vec2(size.width / 2, bottom));
    m_pPanel->addChild(heading);
    engine::ui::Text* none = label(CMsgTxt::getMsgTxt(17), 36, "no_best_lab");
    none->setPosition(Vec2(size.width / 2, bottom - 60 * s));
    m_pPanel->addChild(none);
  }
  if (!m_bOwnLegion) createRewardRes();
}

// Builds the bar and the count before createSupportList, which fills both through
// updateSupportNum; in the other order the null checks there would skip them and leave the bar
// empty.
void LBUserInfoLayer::createSupportView() {
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setScaleX(0.38f);
  line->setPosition(Vec2(size.width / 2, size.height - 80 * s));
  m_pPanel->addChild(line);
  const bool mine = m_baseInfo.target_uid() == IPublicData::m_nUID;
  if (!mine) {
    engine::ui::Button* visit = createBtn("tyan_hs_btn.png", CMsgTxt::getMsgTxt(731), "visit_btn");
    setUserInt(visit, m_baseInfo.target_uid());
    visit->setAnchorPoint(Vec2(1, 1));
    visit->setPosition(Vec2(size.width - 30 * s, size.height - 20 * s));
    m_pPanel->addChild(visit);
  }
  engine::ui::Button* support =
      createBtn("tyan_ls_btn.png", CMsgTxt::getMsgTxt(716), "support_btn");
  setUserInt(support, m_baseInfo.target_uid());
  support->setAnchorPoint(Vec2(0, 0.5f));
  support->setPosition(Vec2(30 * s, size.height - 160 * s));
  m_pPanel->addChild(support);
  // Nobody supports his own base, so the button is hidden there. On a fellow member's base it is
  // grey in the first phase and works in the second.
  if (mine) {
    support->setVisible(false);
  } else if (m_nState == STATE_FIRST) {
    support->setTouchEnabled(false);
    ShareFunction::addNodeGray(support);
  }
  engine::Sprite* barBg = frameSprite("jtz_wjxx_zysl_bgk.png");
  barBg->setName("support_bar_bg");
  barBg->setAnchorPoint(Vec2(0, 0.5f));
  barBg->setPosition(Vec2(300 * s, size.height - 160 * s));
  m_pPanel->addChild(barBg);
  m_pSupportBar = engine::ui::LoadingBar::create("jtz_wjxx_zysl_jdt.png", Plist::PLIST, 0);
  m_pSupportBar->setName("support_bar");
  // The bar is a child of its background and starts at that picture's bottom-left corner, so
  // moving the background moves bar and count together.
  m_pSupportBar->setAnchorPoint(Vec2(0, 0));
  barBg->addChild(m_pSupportBar);
  engine::ui::Text* count = label("", 36, "support_lab");
  count->setAnchorPoint(Vec2(0, 0.5f));
  count->setPosition(Vec2(barBg->getContentSize().width + 20 * s, barBg->getContentSize().height / 2));
  barBg->addChild(count);
  m_pSupportCount = count;
  createSupportList();
}

// Text and bar come from the same two numbers: 35 units taken of 140 show "35/140" and a bar at 25
// percent. Call it after each change of the troops in m_baseInfo.
void LBUserInfoLayer::updateSupportNum() {
  const int space = getTroopsSpace(m_baseInfo.troops());
  const int maximum = m_baseInfo.max_support_num();
  std::string text;
  ShareFunction::formatInts("%d/%d", {space, maximum}, text);
  if (m_pSupportCount != nullptr) m_pSupportCount->setString(text);
  // A garrison without capacity shows an empty bar rather than dividing by 0.
  setBarPersent(maximum > 0 ? static_cast<float>(static_cast<double>(space) / maximum * 100) : 0);
}

void LBUserInfoLayer::setBarPersent(float percent) {
  // The record view has no bar, so the pointer may be null.
  if (m_pSupportBar != nullptr) m_pSupportBar->setPercent(percent);
}

// Runs once when the view is built and again for each accepted push 155. The list widget is kept
// and only its items are replaced.
void LBUserInfoLayer::createSupportList() {
  updateSupportNum();
  const float s = uiScale();
  // Once set, m_pSupportList also tells the 155 handler that the garrison view stands.
  if (m_pSupportList == nullptr) {
    m_pSupportList = engine::ui::ListView::create();
    m_pSupportList->setName("support_list");
    m_pSupportList->setContentSize(engine::Size(906 * s, 156 * s));
    m_pSupportList->setAnchorPoint(Vec2(0, 0));
    m_pSupportList->setPosition(Vec2(40 * s, 40 * s));
    m_pSupportList->setClippingEnabled(true);
    m_pSupportList->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    m_pSupportList->setGravity(engine::ui::ListView::Gravity::CENTER_VERTICAL);
    m_pSupportList->setItemsMargin(20 * s);
    m_pPanel->addChild(m_pSupportList);
  } else {
    m_pSupportList->removeAllItems();
  }
  const bool mine = m_baseInfo.target_uid() == IPublicData::m_nUID;
  for (const auto& troop : m_baseInfo.troops()) {
    auto* item = engine::ui::Button::create("tymb_dwtb_xbgk_n.png", "tymb_dwtb_xbgk_n.png",
                                            "tymb_dwtb_xbgk_n.png", Plist::PLIST);
    item->setName("remove_btn");
    // Kind and level together name the troops to take back: the kind goes into the user int, the
    // level into the tag, and the "remove_btn" branch reads both for request 154.
    setUserInt(item, troop.id());
    item->setTag(troop.lv());
    // Touch is off for everyone first; only the owner of the base gets it back below, along with
    // the remove mark.
    item->setTouchEnabled(false);
    const engine::Size box = item->getContentSize();
    engine::Sprite* picture = frameSprite(ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()));
    picture->setScale(0.35f);
    picture->setPosition(Vec2(box.width / 2, box.height / 2));
    item->addChild(picture);
    engine::ui::Text* num = label(std::to_string(troop.num()), 30, "num");
    num->setAnchorPoint(Vec2(0, 1));
    num->setPosition(Vec2(8 * s, box.height - 4 * s));
    item->addChild(num);
    engine::ui::Text* level =
        label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), troop.lv()), 36, "lv");
    level->setAnchorPoint(Vec2(1, 0));
    level->setPosition(Vec2(box.width - 2 * s, 2 * s));
    item->addChild(level);
    if (mine) {
      engine::Sprite* mark = frameSprite("tytb_js_dtb.png");
      mark->setName("remove_mark");
      mark->setPosition(Vec2(box.width, box.height));
      item->addChild(mark);
      item->setTouchEnabled(true);
      item->setPressedActionEnabled(true);
      item->addTouchEventListener(
          [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); });
    }
    m_pSupportList->pushBackCustomItem(item);
  }
  // Two kinds of troops leave four empty frames; six kinds or more leave none, as the loop then
  // does not start.
  for (int i = m_baseInfo.troops_size(); i < kListSlots; ++i) {
    auto* empty = engine::ui::ImageView::create("tymb_dwtb_xbgk_n.png", Plist::PLIST);
    empty->setName("empty_slot");
    m_pSupportList->pushBackCustomItem(empty);
  }
}

// Shown beside enemy bases only. The gold and steel are those of m_baseInfo.resource(), the same
// message that callFuncGoOnBattle hands to the camp.
void LBUserInfoLayer::createRewardRes() {
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();
  auto* panel = engine::ui::Layout::create();
  panel->setName("reward_panel");
  panel->setContentSize(engine::Size(558 * s, 550 * s));
  panel->setAnchorPoint(Vec2(0, 0));
  // An x equal to the main panel's width sets this box flush against its right edge; as a child it
  // is scaled and unfolded with the panel.
  panel->setPosition(Vec2(size.width, 0));
  panel->setBackGroundImage("tymb_xxmb3_bg.png", Plist::PLIST);
  panel->setBackGroundImageScale9Enabled(true);
  panel->setBackGroundImageCapInsets(engine::Rect(85 * s, 85 * s, 60 * s, 60 * s));
  m_pPanel->addChild(panel);
  m_pRewardPanel = panel;
  engine::ui::Text* title = label(CMsgTxt::getMsgTxt(722), 50, "title_lab");
  title->setPosition(Vec2(279 * s, 490 * s));
  panel->addChild(title);
  const struct {
    const char* icon;
    const char* name;
    int amount;
    float y;
  } rows[] = {{"zjm_hj_tb.png", "gold", m_baseInfo.resource().gold(), 330},
              {"zjm_gt_tb.png", "steel", m_baseInfo.resource().steel(), 200}};
  for (const auto& row : rows) {
    engine::Sprite* icon = frameSprite(row.icon);
    icon->setName(row.name);
    icon->setPosition(Vec2(160 * s, row.y * s));
    panel->addChild(icon);
    engine::ui::Text* amount = label("x" + std::to_string(row.amount), 36, "num");
    amount->setAnchorPoint(Vec2(0, 0.5f));
    // The amount is a child of the icon, so its place is counted from the icon's corner: 10 units
    // past its right edge, at half its height.
    amount->setPosition(Vec2(icon->getContentSize().width + 10 * s, icon->getContentSize().height / 2));
    icon->addChild(amount);
  }
}

// Reached directly from the attack button or from the tips box, and m_bLeaving lets it run once.
// The resources are handed over before closing because they live in this layer. Without a camp the
// screen just closes.
void LBUserInfoLayer::callFuncGoOnBattle() {
  if (m_bLeaving) return;
  m_bLeaving = true;
  if (LBCampLayer* camp = LBCampLayer::getLBCampLayer()) camp->sendAttackRBBase(m_baseInfo.resource());
  closeSelf();
}

// Acts on the finger's release only, and not after the screen has left or handed over.
void LBUserInfoLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || !isShown() || m_bLeaving) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  if (name == "visit_btn") {
    // The callback holds no pointer; it looks the camp up when it runs, so a camp that has gone in
    // the meantime means nothing happens.
    CTransitionLayer::createWithCallback([] {
      if (LBCampLayer* camp = LBCampLayer::getLBCampLayer()) camp->gotoRBBase();
    });
  } else if (name == "support_btn") {
    // Set first, so that a second press cannot open a second pop-up.
    m_bLeaving = true;
    const int space = getTroopsSpace(m_baseInfo.troops());
    closeSelf();
    if (LBSupportLayer* support = LBSupportLayer::create()) {
      // The space taken and the maximum let the pop-up work out which kinds still fit.
      support->initData(m_baseInfo.target_uid(), space, m_baseInfo.max_support_num());
    }
  } else if (name == "attack_btn") {
    const int current = IPublicData::m_nCurTroops;
    const int capacity = IPublicData::m_nMaxTroops;
    // Above 20 percent the attack starts at once; otherwise, and also with a capacity of 0, the
    // player is asked first.
    if (troopFill(current, capacity) > 20) {
      callFuncGoOnBattle();
      return;
    }
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    std::string text;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(990), {current, capacity}, text);
    tips->setDesc(text);
    tips->setBtnName(CMsgTxt::getMsgTxt(991));
    tips->setCancelBtnName(CMsgTxt::getMsgTxt(992));
    // The tips box may outlast this screen. The hold keeps the object alive for the cancel
    // callback, and isShown there still stops an attack from a screen that has left.
    auto self = engine::hold(this);
    tips->setCallFunc([] {
      if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->callFuncOpenArmory("LBUserInfoLayer");
    });
    // The cancel button means "attack anyway", so it leads to the same function as a well-filled
    // army.
    tips->setCancelFunc([this, self] {
      if (isShown()) callFuncGoOnBattle();
    });
    // With no troops at all there is nothing to attack with, so only the way to the armory stays
    // open.
    if (current < 1) tips->setCancelBtnDisable();
  } else if (name == "playback_btn") {
    requestPlayback(userInt(node), IPublicData::m_legion_info.id());
  } else if (name == "remove_btn") {
    auto request = baserequests::WithIdentity<msg::rb_del_support_army_send>();
    request.set_id(userInt(node));
    request.set_lv(node->getTag());
    // One troop per press. The list is not touched here; it changes when push 155 brings the new
    // garrison.
    request.set_num(1);
    request.set_battle_id(m_baseInfo.battle_id());
    request.set_legion_id(IPublicData::m_nLegion);
    baserequests::Send(154, request);
  }
}

void LBUserInfoLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands are dropped before the isShown test, so the log names only messages this screen
  // would have handled.
  if (cmd != 142 && cmd != 154 && cmd != 155 && cmd != 158) return;
  if (!isShown()) {
    engine::log("LBUserInfoLayer: message %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 142: {
      msg::get_rb_base_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      // Another base's late answer would show that base while the buttons
      // act on this one.
      if (reply.target_uid() != m_nTargetUid) {
        engine::log("LBUserInfoLayer: reply 142 for base %d, not %d, ignored", reply.target_uid(),
                    m_nTargetUid);
        return;
      }
      // The screen opens once; a repeated reply leaves what stands.
      if (m_pPanel == nullptr || m_pPanel->isVisible()) {
        engine::log("LBUserInfoLayer: repeated reply 142 ignored");
        return;
      }
      // Data and ownership must be stored before the unfold starts, since initUIInfo reads both.
      m_baseInfo = reply;
      m_bOwnLegion = reply.legion_id() == IPublicData::m_nLegion;
      // A visible panel also marks the reply as taken: the test above refuses the next one by it.
      m_pPanel->setVisible(true);
      runOpenAction();
      return;
    }
    case 154: {
      msg::rb_del_support_army_reply reply;
      if (baserequests::parsed(cmd, reply, data, len)) baserequests::failed(reply.reply());
      return;
    }
    case 155: {
      msg::push_rb_army_change_send push;
      if (!baserequests::parsed(cmd, push, data, len)) return;
      // The push must be for this base, come in the second phase and find the garrison view built.
      // Before reply 142 the list is still null, so an early push is dropped.
      if (push.uid() != m_baseInfo.target_uid() || IPublicData::m_rb_info_data.status() != 2 ||
          m_pSupportList == nullptr) {
        return;
      }
      *m_baseInfo.mutable_troops() = push.troops();
      createSupportList();
      return;
    }
    case 158:
      LBPlaybackLayer::msgRecvCallbacks(cmd, data, len);
      return;
    default:
      return;
  }
}
