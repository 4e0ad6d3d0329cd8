/*
 * Builds the arena screen from a layout file, fills it from the shared state in IPublicData and
 * turns taps into requests or pop-ups. create() puts the built screen into the running scene
 * before opened() sends the first request. Full redraws enter through initJJCData() and
 * updateMatchData(), while a one-second tick repeats most of the former and runs the shared
 * cool-down. Button taps meet in selectEvent(), which goes by the widget's name, so the name that
 * setChangeBtn() last gave the action button decides what its next tap does.
 */
#include "arena/JJCMainViewLayer.h"

#include <algorithm>

#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCEnemyMsgLayer.h"
#include "arena/JJCRuleLayer.h"
#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

using engine::Vec2;

namespace {
const char* const kLayout = "ui/JJCLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
// Key of the one-second tick. init() and initJJCData() must use the same one, or the isScheduled()
// check would miss the running tick and a second one would count the cool-down twice as fast.
const char* const kCdTick = "challengeCd";
// Tag of the empty layer that init() puts into each opponent slot. updateMatchData() clears and
// refills that layer alone, so the slot's own layout children survive a redraw.
constexpr int kSlotContainerTag = 10;
const char* const kSlotNames[JJCMainViewLayer::kSlots] = {"image_1", "image_2", "image_3"};

// Sprite sheet of this screen for the current resolution; empty without a UI configuration, in
// which case the destructor removes no frames.
std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(JJCMainViewLayer::kName, RESOLUTION) : std::string();
}

// A message used as a format for integers; a text the formatter refuses
// shows empty (the formatter logs it).
std::string formatted(int id, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), args, out);
  return out;
}

// Scales the font size itself but takes the position as it is, so callers pass a plain size and a
// position they have already scaled.
engine::Label* slotLabel(const std::string& text, float size, const Vec2& at) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kFont, size * uiScale());
  label->setPosition(at);
  return label;
}
}  // namespace

JJCMainViewLayer* JJCMainViewLayer::getJJCMainViewLayer() {
  return ScreenOpener::findInRunningScene<JJCMainViewLayer>(kName);
}

JJCMainViewLayer* JJCMainViewLayer::create() {
  JJCMainViewLayer* screen = ScreenOpener::addToRunningScene(
      engine::createNode<JJCMainViewLayer>(), LAYER_TAG_JJC_MAIN, LAYER_TAG_JJC_MAIN, kName);
  // Runs after the screen is in the scene, because the reply to its request is drawn on a screen
  // looked up there by name.
  if (screen != nullptr) screen->opened();
  return screen;
}

JJCMainViewLayer::~JJCMainViewLayer() {
  // The flag is still false when the base layer's init() failed; nothing was loaded then, so
  // nothing is released or announced.
  if (!m_bSheetLoaded) return;
  LuaFunc::callLayerClose(getTag());
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(110, false);
}

bool JJCMainViewLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  loadSheet(sheet(), kName);
  // Set before the layout is read, so that the destructor also releases the sheet when init()
  // gives up below.
  m_bSheetLoaded = true;
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Without a usable design height the scale keeps its initial 1, which also avoids a division by
  // zero.
  if (DEFAULT_RESOLUTION.height > 0) m_fScaleY = m_visibleSize.height / DEFAULT_RESOLUTION.height;

  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("JJCMainViewLayer: no layout %s", kLayout);
    return false;
  }
  // Works on the root's texts before the root itself is sized and scaled below.
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  m_pRoot->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  // Scaled to the screen's height and stretched to its width: the layout
  // covers the visible area.
  const float designHeight =
      DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : m_visibleSize.height;
  // The width is divided by the scale that the next line multiplies back in. With a design height
  // of 720 and a visible area of 1920 x 1080 the scale is 1.5, the content size 1280 x 720, and
  // the result on screen 1920 x 1080 again.
  m_pRoot->setContentSize(engine::Size(m_visibleSize.width / m_fScaleY, designHeight));
  m_pRoot->setScale(m_fScaleY);
  addChild(m_pRoot, 0);

  m_pBackground =
      engine::Sprite::create(ShareFunction::formatInt("zdle_pve_bg@%d.png", RESOLUTION));
  // An empty sprite stands in for a picture that can't be loaded, so the lines below can use the
  // pointer unchecked.
  if (m_pBackground == nullptr) m_pBackground = engine::Sprite::create();
  m_pBackground->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pBackground->setContentSize(m_visibleSize);
  // After the veil, at the same z-order: drawn above it.
  addChild(m_pBackground, -1);

  m_pName = seekWidget<engine::ui::Text>(m_pRoot, "name_lab", kName);
  setText(m_pName, IPublicData::m_sNickName);
  seekButton(m_pRoot, "close_btn", kName, this);
  engine::ui::Button* record = seekButton(m_pRoot, "record_btn", kName, this);
  seekButton(m_pRoot, "rank_btn", kName, this);
  seekButton(m_pRoot, "rule_btn", kName, this);
  // The pointer is kept because setChangeBtn() renames this button; a later search for "button"
  // would no longer find it.
  m_pButton = seekButton(m_pRoot, "button", kName, this);
  if (record != nullptr) {
    engine::Sprite* dot = frameSprite("zjm_hyq_tb.png");
    dot->setAnchorPoint(Vec2(0.5f, 0.5f));
    dot->setName("arena_tips");
    // Placed from the middle of the record button, 95 scaled units to the right. As a child of the
    // button the dot moves with it.
    dot->setPosition(Vec2(record->getContentSize().width / 2 + 95 * uiScale(),
                          record->getContentSize().height / 2));
    record->addChild(dot);
    m_pRecordRedTip = dot;
  }
  m_pRankPanel = seekWidget<engine::ui::ImageView>(m_pRoot, "image_name", kName);
  if (m_pRankPanel != nullptr)
    m_pRankLab = dynamic_cast<engine::ui::Text*>(m_pRankPanel->getChildByName("rank_lab"));
  m_pSteel = seekWidget<engine::ui::Text>(m_pRoot, "steel_lab", kName);
  m_pGold = seekWidget<engine::ui::Text>(m_pRoot, "gold_lab", kName);
  m_pDiamond = seekWidget<engine::ui::Text>(m_pRoot, "hei_lab", kName);
  m_pWins = seekWidget<engine::ui::Text>(m_pRoot, "win_lab", kName);
  m_pCount = seekWidget<engine::ui::Text>(m_pRoot, "count_lab", kName);
  m_pBought = seekWidget<engine::ui::Text>(m_pRoot, "count_lab_0", kName);
  m_pCdCaption = seekWidget<engine::ui::Text>(m_pRoot, "Label_16", kName);
  m_pCd = seekWidget<engine::ui::Text>(m_pRoot, "cd_lab", kName);
  m_pNo1 = seekWidget<engine::ui::ImageView>(m_pRoot, "image_0", kName);
  // A missing child or one of another type gives null here, which setText() accepts.
  if (m_pNo1 != nullptr) m_pNo1Name = dynamic_cast<engine::ui::Text*>(m_pNo1->getChildByName("no1_name"));
  for (int i = 0; i < kSlots; ++i) {
    auto* slot = seekWidget<engine::ui::ImageView>(m_pRoot, kSlotNames[i], kName);
    // A slot the layout lacks stays null in m_pSlots; the redraw and getUINode() both allow for
    // that.
    if (slot == nullptr) continue;
    slot->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    slot->addChild(engine::Layer::create(), 1, kSlotContainerTag);
    m_pSlots[i] = slot;
  }
  // The tick starts before any reply has come, so from its first second it draws whatever the
  // shared state already holds.
  schedule([this](float dt) { tickChallengeCd(dt); }, 1.0f, kCdTick);
  return true;
}

void JJCMainViewLayer::opened() {
  LayerTouch touches;
  touches.attach(this, true);
  baserequests::Send(80, baserequests::WithIdentity<msg::get_arena_info_send>());
  // Sets the dot from the stored flag at once instead of leaving it as built until a reply
  // arrives.
  updateRedTips();
  ShareFunction::SoundPlay(100, false);
  if (auto* transition =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION)))
    transition->stopTrans();
}

// Lets every setter run on a layout that lacks a widget: that value is simply not shown.
void JJCMainViewLayer::setText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->setString(value);
}

// The two levels don't add up: VIP level 3 with a buff level of 5 counts as 5, and a buff below
// the real level changes nothing.
int JJCMainViewLayer::vipLevel() {
  return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff);
}

// The order of the checks matters: with no challenges left and 120 seconds of cool-down the answer
// is 3, since ending the cool-down would still leave nothing to play.
int JJCMainViewLayer::actionMode() {
  if (IPublicData::m_nNum_cur <= 0) return 3;
  if (IPublicData::m_nChallenge_cd <= 0) return 2;
  return 1;
}

void JJCMainViewLayer::setUserRank(int rank) {
  setText(m_pRankLab, ShareFunction::formatInt("%d", rank));
}

void JJCMainViewLayer::setWinNum(int wins) { setText(m_pWins, formatted(177, {wins})); }

void JJCMainViewLayer::setHaveBuyNum(int bought) {
  m_nHaveBuyNum = bought;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // Without VIP data the limit is 0, the same fallback pressBuy() uses, so the number shown and
  // the purchase check agree.
  const int limit = vip != nullptr ? vip->getArenaBuyTimes(vipLevel()) : 0;
  std::string text;
  ShareFunction::formatInts("%d/%d", {IPublicData::m_nBuy_num, limit}, text);
  setText(m_pBought, text);
}

void JJCMainViewLayer::setChallengeNum(int left, int allowed) {
  std::string text;
  ShareFunction::formatInts("%d/%d", {left, allowed}, text);
  setText(m_pCount, text);
}

void JJCMainViewLayer::setReward(int gold, int steel, int diamond) {
  setText(m_pGold, ShareFunction::formatInt("%d", gold));
  setText(m_pSteel, ShareFunction::formatInt("%d", steel));
  setText(m_pDiamond, ShareFunction::formatInt("%d", diamond));
}

// At 0 the caption and the time are hidden together. The old text stays in the hidden label and is
// replaced before it is shown again.
void JJCMainViewLayer::setChallengeCD(int seconds) {
  const bool shown = seconds > 0;
  if (shown) setText(m_pCd, ShareFunction::formatTime2(seconds));
  if (m_pCd != nullptr) m_pCd->setVisible(shown);
  if (m_pCdCaption != nullptr) m_pCdCaption->setVisible(shown);
}

// Title and name must change together: the title is what the player reads, the name is what
// selectEvent() acts on. The text argument is ignored, and an unknown mode leaves the button as it
// was.
void JJCMainViewLayer::setChangeBtn(const std::string&, int mode) {
  if (m_pButton == nullptr) return;
  int title = 0;
  const char* name = nullptr;
  switch (mode) {
    case 1: title = 409; name = "reset_btn"; break;
    case 2: title = 410; name = "change_btn"; break;
    case 3: title = 514; name = "buy_btn"; break;
    default: return;
  }
  m_pButton->setTitleText(CMsgTxt::getMsgTxt(title));
  m_pButton->setName(name);
}

void JJCMainViewLayer::initJJCData() {
  setUserRank(IPublicData::m_nJJCRank_cur);
  setWinNum(IPublicData::m_jjcWin_num);
  setHaveBuyNum(IPublicData::m_nBuy_num);
  setChallengeNum(IPublicData::m_nNum_cur, IPublicData::m_nNum_max);
  const msg::resource_info& reward = IPublicData::m_rank_reward;
  setReward(reward.gold(), reward.steel(), reward.diamond());
  setChallengeCD(IPublicData::m_nChallenge_cd);
  setChangeBtn("", actionMode());
  // init() normally has the tick running already; the check keeps a repeated call from scheduling
  // it again.
  if (!isScheduled(kCdTick)) schedule([this](float dt) { tickChallengeCd(dt); }, 1.0f, kCdTick);
}

// Draws first and counts afterwards. With 1 second left this tick still shows 1 and the reset
// button, then stores 0; the next tick hides the time and, if challenges remain, switches to the
// change button. Wins and purchases are not redrawn here and wait for initJJCData() or their own
// setter.
void JJCMainViewLayer::tickChallengeCd(float) {
  setUserRank(IPublicData::m_nJJCRank_cur);
  setChallengeNum(IPublicData::m_nNum_cur, IPublicData::m_nNum_max);
  const msg::resource_info& reward = IPublicData::m_rank_reward;
  setReward(reward.gold(), reward.steel(), reward.diamond());
  setChallengeCD(IPublicData::m_nChallenge_cd);
  setChangeBtn("", actionMode());
  // The shared cool-down stops at 0: nothing reads a value below it.
  if (IPublicData::m_nChallenge_cd > 0) --IPublicData::m_nChallenge_cd;
}

void JJCMainViewLayer::updateNO1Data() {
  const msg::arena_info& first = IPublicData::m_arena_random_info.arena_no1();
  m_nNo1Enemy = first.enemy_id();
  if (m_pNo1 == nullptr) return;
  // Touch is switched on here rather than in init(), so the panel is made tappable once there is a
  // first-ranked player to draw.
  m_pNo1->setTouchEnabled(true);
  m_pNo1->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  setText(m_pNo1Name, first.enemy_name());
}

// Fills the slots from the end of the list. With three opponents, slots 0, 1 and 2 show entries 2,
// 1 and 0; with five they show 4, 3 and 2; with two the last slot is emptied.
void JJCMainViewLayer::updateMatchData() {
  updateNO1Data();
  const auto& users = IPublicData::m_arena_random_info.arena_users();
  const int n = users.size();
  const float s = uiScale();
  for (int i = 0; i < kSlots; ++i) {
    engine::ui::ImageView* slot = m_pSlots[i];
    if (slot == nullptr) continue;
    engine::Node* box = slot->getChildByTag(kSlotContainerTag);
    // Old labels go before the slot is filled or skipped; otherwise each redraw would stack new
    // texts on the previous ones.
    if (box != nullptr) box->removeAllChildren();
    if (i >= n) {
      // An empty slot gives up its remembered enemy as well as its touch, so no earlier opponent
      // can be opened from it.
      m_slotEnemy[i] = 0;
      slot->setTouchEnabled(false);
      continue;
    }
    const msg::arena_info& o = users.Get(n - 1 - i);
    if (box != nullptr) {
      const engine::Color3B gold(255, 228, 0);
      engine::Label* caption =
          slotLabel(CMsgTxt::getMsgTxt(176), 36, Vec2(182 * s, 414 * s));
      caption->setColor(gold);
      caption->setName("caption");
      box->addChild(caption);
      engine::Label* pos =
          slotLabel(ShareFunction::formatInt("%d", o.enemy_pos()), 78, Vec2(182 * s, 361 * s));
      pos->setColor(gold);
      pos->setName("pos");
      box->addChild(pos);
      engine::Label* name =
          slotLabel(o.enemy_name(), 36, Vec2(slot->getContentSize().width / 2, -6));
      name->setName("name");
      box->addChild(name);
      engine::Label* level = slotLabel(formatted(252, {o.enemy_lv()}), 30, Vec2(284 * s, 31 * s));
      // Anchored at its left edge, so a longer level text grows to the right and its start stays
      // in place.
      level->setAnchorPoint(Vec2(0, 0.5f));
      level->setName("level");
      box->addChild(level);
    }
    // Keeps the enemy's id rather than its list index, because the shared list can be replaced
    // between this redraw and a tap.
    m_slotEnemy[i] = o.enemy_id();
    // Needed on each redraw, since an earlier, shorter list may have switched this slot off.
    slot->setTouchEnabled(true);
  }
  if (!m_bOpenAnnounced) {
    // Set before the script is called, so a redraw started from within that event could not raise
    // it a second time.
    m_bOpenAnnounced = true;
    LuaFunc::callLayerOpen(LAYER_TAG_JJC_MAIN);
  }
}

void JJCMainViewLayer::updateRedTips() {
  if (m_pRecordRedTip != nullptr) m_pRecordRedTip->setVisible(IPublicData::m_haveNewArenaReport);
}

engine::Node* JJCMainViewLayer::getUINode(int a, int) { return getSlot(a); }

// Checks the VIP right before offering anything: without it, or without VIP data, message 821 is
// shown and no dialog opens. Otherwise the request waits for the dialog's callback.
void JJCMainViewLayer::pressReset() {
  if (CVipInfoData* vip = CVipInfoData::getVipInfoData();
      vip == nullptr || !vip->getCanResetArenaCD(vipLevel())) {
    CPromptMsg::createMsg(821);
    return;
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  tips->setDesc(CMsgTxt::getMsgTxt(412));
  tips->setCost(CSysParam::arenaResetCost(), RES_DIAMOND);
  // Holding the screen in the callback keeps the pointer valid while the dialog lives, even if the
  // screen is closed meanwhile. The missing parent then tells the callback to send nothing.
  auto self = engine::hold(this);
  tips->setCallFunc([this, self] {
    if (getParent() == nullptr) return;
    baserequests::Send(84, baserequests::WithIdentity<msg::reset_arena_cd_send>());
  });
}

// One dialog serves three outcomes, and only the last gets a callback that sends the request. The
// limit is tested before the price: with 3 of 3 purchases used the player sees text 517 however
// many diamonds there are.
void JJCMainViewLayer::pressBuy() {
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getArenaBuyTimes(vipLevel()) : 0;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  if (IPublicData::m_nBuy_num >= limit) {
    tips->setDesc(CMsgTxt::getMsgTxt(517));
    return;
  }
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  // Having exactly the cost is enough: at a cost of 50, 49 diamonds end here and 50 go on.
  if (IPublicData::m_nDiamond < IPublicData::m_nBuy_cost) {
    tips->setDesc(CMsgTxt::getMsgTxt(27));
    return;
  }
  // Text 515 receives the cost, the purchases made and the limit, in that order.
  tips->setDesc(formatted(515, {IPublicData::m_nBuy_cost, IPublicData::m_nBuy_num, limit}));
  tips->setCost(IPublicData::m_nBuy_cost, RES_DIAMOND);
  auto self = engine::hold(this);
  tips->setCallFunc([this, self] {
    if (getParent() == nullptr) return;
    baserequests::Send(88, baserequests::WithIdentity<msg::buy_arena_num_send>());
  });
}

// Finds the opponent again by the id the slot was drawn with; if the current list no longer holds
// it, nothing opens. The slot index is not checked here, so callers must pass 0 to kSlots - 1.
void JJCMainViewLayer::showOpponent(int slot) {
  const int id = m_slotEnemy[slot];
  for (const msg::arena_info& user : IPublicData::m_arena_random_info.arena_users()) {
    if (user.enemy_id() != id) continue;
    JJCEnemyMsgLayer::createWithArenaInfo(user);
    return;
  }
}

void JJCMainViewLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Acts on the release of a touch, not on its start or movement, and ignores a tap that arrives
  // once the screen has left its parent.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  // The pop-ups open over the screen and take the touches; a second tap of
  // the same frame opens no second one.
  const bool popupOpen = JJCEnemyMsgLayer::getJJCEnemyMsgLayer() != nullptr ||
                         JJCRuleLayer::getJJCRuleLayer() != nullptr ||
                         JJCBattleRecordLayer::getJJCBattleRecordLayer() != nullptr;
  const std::string& name = node->getName();
  if (name == "close_btn") {
    // Removal is left to an action instead of being done directly inside the callback of a button
    // that belongs to this screen.
    runAction(engine::RemoveSelf::create());
  } else if (name == "record_btn") {
    if (popupOpen) return;
    IPublicData::saveTimeByType(TIME_ARENA_REPORT);
    if (JJCBattleRecordLayer* records = JJCBattleRecordLayer::create()) {
      if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->addChild(records, LAYER_TAG_JJC_ENEMY);
    }
  } else if (name == "rank_btn") {
    baserequests::Send(86, baserequests::WithIdentity<msg::get_arena_rank_send>());
    engine::log("btn_rank");
  } else if (name == "rule_btn") {
    if (popupOpen) return;
    if (JJCRuleLayer* rules = JJCRuleLayer::create()) rules->setRuleMsg(805, 5);
  } else if (name == "reset_btn") {
    pressReset();
  } else if (name == "change_btn") {
    baserequests::Send(81, baserequests::WithIdentity<msg::pick_arena_random_send>());
  } else if (name == "buy_btn") {
    pressBuy();
  } else if (name == "image_0") {
    if (popupOpen) return;
    // The first-ranked player uses the same pop-up as the opponents, but with the challenge button
    // hidden, so the entry is for viewing.
    if (JJCEnemyMsgLayer* top =
            JJCEnemyMsgLayer::createWithArenaInfo(IPublicData::m_arena_random_info.arena_no1()))
      top->setChallageBtnVisible(false);
  } else {
    // Opponent slots are recognised by pointer, not by name; a sender that matches none of them is
    // ignored.
    for (int i = 0; i < kSlots; ++i) {
      if (node != m_pSlots[i]) continue;
      if (!popupOpen) showOpponent(i);
      return;
    }
  }
}

// Claiming the touch is what makes onTouchEnded() arrive for it.
bool JJCMainViewLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCMainViewLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pRoot == nullptr || getParent() == nullptr) return;
  // The touch is converted into this layer's space because the root's bounding box is given in its
  // parent's coordinates, and this layer is that parent. A release outside the box closes the
  // screen just as the close button does.
  if (!m_pRoot->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    runAction(engine::RemoveSelf::create());
}
