/*
 * Holds the frame shared by the legion battle screens, the battle's entry screen and the replay of
 * attack records. initWithType builds the panel for a type and adds the layer to the running scene
 * itself; the unfold then calls the subclass's initUIInfo. The entry screen writes reply 140 into
 * IPublicData::m_rb_info_data, draws its phase with updateState, and asks again when its countdown
 * reaches 0 or push 153 arrives. LBPlaybackLayer sends 158, keeps the record and opens the replay
 * through a transition.
 */
#include "legionbattle/LegionBattleBaseLayer.h"

#include <algorithm>
#include <cstdio>

#include "arena/JJCRuleLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/RBBattleReplayLayer.h"
#include "data/CMsgTxt.h"
#include "data/LegionAuthorityData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBBattleResultLayer.h"
#include "legionbattle/LBCampLayer.h"
#include "legionbattle/LBSelectMemberLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
// Indexed by the type, so the order must match the enum. initWithType also uses these as node
// names, and getLegionBattleLayerByType finds an open screen by them, so they must stay unique and
// unchanged.
const char* const kTypeNames[] = {"TYPE_FIRST",      "TYPE_SELECT",        "TYPE_BATTLE_RESOULT",
                                  "TYPE_BATTLEINFO", "TYPE_BATTLE_REPORT", "TYPE_OTHER"};
// Keys into UIConfig, not file names. Loading and unloading both walk this list, so a sheet added
// here is handled by both.
const char* const kSheets[] = {"LegionBattleBaseLayer", "LegionBattleBaseLayer1",
                               "LegionBattleBaseLayer3"};
const char* const kFont = "Microsoft YaHei";

// One row per framed type, picked by the type's number. Sizes are given before uiScale; closeAt is
// counted from the panel's bottom-left corner and is read only when close is true.
struct FrameLook {
  float width, height;
  const char* background;
  engine::Rect insets;
  bool close;
  Vec2 closeAt;
};
// Types 0 to 4; type 5 builds no frame.
const FrameLook kLooks[] = {
    {1794, 1164, "tymb_xxmb2_bg.png", engine::Rect(140, 140, 60, 100), true, Vec2(1726, 1102)},
    {1408, 912, "tymb_xxmb2_bg.png", engine::Rect(140, 140, 60, 100), true, Vec2(1339, 849)},
    {1408, 912, "tymb_xxmb2_bg.png", engine::Rect(140, 140, 60, 100), true, Vec2(1339, 849)},
    {1030, 550, "tymb_xxmb3_bg.png", engine::Rect(85, 85, 60, 60), false, Vec2()},
    {1332, 830, "tymb_xxmb2_bg.png", engine::Rect(140, 140, 60, 100), true, Vec2(1263, 767)},
};

// Gives an empty string when there is no configuration; both callers then skip the sheet.
std::string sheetOf(const char* key) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(key, RESOLUTION) : std::string();
}

engine::ui::Button* makeButton(const std::string& picture, int title) {
  auto* button = engine::ui::Button::create(picture, picture, picture,
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setPressedActionEnabled(true);
  button->setTitleFontName(kFont);
  button->setTitleFontSize(36 * uiScale());
  // A title of 0 leaves the button without text, as for the close button.
  if (title > 0) button->setTitleText(CMsgTxt::getMsgTxt(title));
  return button;
}

engine::ui::Text* makeLabel(const std::string& text, const char* name) {
  auto* label = engine::ui::Text::create(text, kFont, 36 * uiScale());
  if (name != nullptr) label->setName(name);
  return label;
}
}  // namespace

// ---- the frame --------------------------------------------------------------

const char* LegionBattleBaseLayer::typeName(int type) {
  // A number outside the enum gives "", which getLegionBattleLayerByType turns into a null result
  // instead of searching for a nameless node.
  return type >= 0 && type <= TYPE_OTHER ? kTypeNames[type] : "";
}

// Looks by node name in the running scene. initWithType gives TYPE_OTHER no name, so such a layer
// is found only if it names itself.
LegionBattleBaseLayer* LegionBattleBaseLayer::getLegionBattleLayerByType(LEGIONBATTLE_TYPE type) {
  const std::string name = typeName(type);
  if (name.empty()) return nullptr;
  return ScreenOpener::findInRunningScene<LegionBattleBaseLayer>(name);
}

void LegionBattleBaseLayer::loadSheets() {
  for (const char* key : kSheets) {
    const std::string plist = sheetOf(key);
    if (plist.empty()) {
      engine::log("LegionBattleBaseLayer: no sheet named for %s", key);
      // One missing entry does not stop the other sheets from loading.
      continue;
    }
    loadSheet(plist, "LegionBattleBaseLayer");
  }
}

// Called when the entry screen is destroyed. The names are looked up afresh, as none are
// remembered from loading.
void LegionBattleBaseLayer::unloadSheets() {
  for (const char* key : kSheets) {
    const std::string plist = sheetOf(key);
    if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  }
}

bool LegionBattleBaseLayer::initWithType(LEGIONBATTLE_TYPE type) {
  if (!engine::Layer::init()) return false;
  // Tested before anything is built, because the layer adds itself to this scene at the end.
  if (engine::Director::getInstance()->getRunningScene() == nullptr) {
    engine::log("LegionBattleBaseLayer: no running scene");
    return false;
  }
  // Every build loads the sheets: the entry screen unloads them when it goes,
  // and a screen opened after that must still find its pictures.
  loadSheets();
  m_nType = type;
  // A dark sheet at z-order -1 lies behind the panel and dims the scene.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Two scales work together: uiScale sizes the panel and its content, while m_fScale scales the
  // finished panel to the screen and is what the unfold receives.
  m_fScale = screenScale(m_visibleSize);
  // TYPE_OTHER gets no panel, so m_pPanel stays null and its subclass has to expect that.
  if (type >= TYPE_FIRST && type < TYPE_OTHER) {
    const FrameLook& look = kLooks[type];
    const float s = uiScale();
    m_pPanel = engine::ui::Layout::create();
    m_pPanel->setContentSize(engine::Size(look.width * s, look.height * s));
    m_pPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pPanel->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
    m_pPanel->setScale(m_fScale);
    m_pPanel->setName("panel");
    addChild(m_pPanel);
    // These two types start hidden and are left out of the unfold below. LBUserInfoLayer, for one,
    // shows and unfolds its panel when reply 142 arrives.
    if (type == TYPE_BATTLE_RESOULT || type == TYPE_BATTLEINFO) m_pPanel->setVisible(false);
    m_pPanel->setBackGroundImage(look.background, engine::ui::Widget::TextureResType::PLIST);
    m_pPanel->setBackGroundImageScale9Enabled(true);
    // The stretch insets are multiplied by the same uiScale as the panel's size, so the
    // unstretched corners keep their proportion to it.
    m_pPanel->setBackGroundImageCapInsets(
        engine::Rect(look.insets.origin.x * s, look.insets.origin.y * s,
                     look.insets.size.width * s, look.insets.size.height * s));
    if (look.close) {
      m_pCloseBtn = makeButton("tyan_hb_gb_btn.png", 0);
      m_pCloseBtn->setPressedActionEnabled(false);
      m_pCloseBtn->setName("close_btn");
      m_pCloseBtn->setPosition(Vec2(look.closeAt.x * s, look.closeAt.y * s));
      // The first touch event already closes: a press is enough, wherever
      // the finger goes afterwards.
      m_pCloseBtn->addTouchEventListener([this](engine::Ref*, Touch) { closeSelf(); });
      m_pPanel->addChild(m_pCloseBtn);
    }
    setName(typeName(type));
    // Must come before addChild below, which reads the z-order back.
    setLocalZOrder(LAYER_TAG_SCREEN_Z);
  }
  LayerTouch touches;
  touches.attach(this, true);
  // Creating a screen is enough to show it; callers such as selectItemEvent add nothing
  // themselves.
  engine::Director::getInstance()->getRunningScene()->addChild(this, getLocalZOrder());
  if (type != TYPE_BATTLE_RESOULT && type != TYPE_BATTLEINFO && m_pPanel != nullptr) {
    runOpenAction();
  }
  return true;
}

// Content is built by the unfold's callback, not at once. The screen may be closed in the
// meantime, and isShown then keeps initUIInfo from running.
void LegionBattleBaseLayer::runOpenAction() {
  PanelFrame::runOpenAction(m_pPanel, m_fScale, [this] {
    if (isShown()) initUIInfo();
  });
}

// Claiming the touch is what makes onTouchEnded arrive for it.
bool LegionBattleBaseLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LegionBattleBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}

void LegionBattleBaseLayer::closeSelf() { PanelFrame::closeSelf(this); }

// ---- the entry screen -------------------------------------------------------

LBFirstLayer* LBFirstLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBFirstLayer>([type](LBFirstLayer* l) { return l->initWithType(type); });
}

// Tied to destruction, not to leaving the scene, so a holder of the entry screen also keeps the
// sheets loaded.
LBFirstLayer::~LBFirstLayer() { unloadSheets(); }

// Asks for the battle's state. Opening, a countdown at 0 and push 153 all come here, so the state
// is refreshed along one path.
void LBFirstLayer::sendInfoRequest() {
  auto request = baserequests::WithIdentity<msg::get_rb_info_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(140, request);
}

void LBFirstLayer::initUIInfo() {
  sendInfoRequest();
  // The request above goes out on each call, but the content is built once; m_pGoBtn marks it as
  // built.
  if (m_pPanel == nullptr || m_pGoBtn != nullptr) return;
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();

  engine::Sprite* banner = frameSprite("jtz_zs_bg.png");
  banner->setPosition(Vec2(size.width / 2, size.height * 0.72f));
  m_pPanel->addChild(banner);

  engine::ui::Text* rewards = makeLabel(CMsgTxt::getMsgTxt(674), "reward_lab");
  rewards->setAnchorPoint(Vec2(1, 0));
  rewards->setPosition(Vec2(size.width / 2 - 200 * s, size.height * 0.45f));
  m_pPanel->addChild(rewards);
  const char* const icons[] = {"zjm_hj_tb.png",   "zjm_gt_tb.png",   "zjm_dzyj_tb.png",
                               "zjm_ynyj_tb.png", "zjm_hnyj_tb.png", "zjm_zs_tb.png"};
  for (int i = 0; i < 6; ++i) {
    engine::Sprite* icon = frameSprite(icons[i]);
    icon->setAnchorPoint(Vec2(0, 0));
    // Icons stand 110 units apart, from 180 left of the centre (i = 0) to 370 right of it (i = 5).
    icon->setPosition(Vec2(size.width / 2 - 180 * s + i * 110 * s, size.height * 0.45f));
    m_pPanel->addChild(icon);
  }

  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  m_pGoBtn = makeButton("tyan_hs_hb_btn.png", 670);
  m_pGoBtn->setName("gobattle_btn");
  m_pGoBtn->setAnchorPoint(Vec2(0, 0));
  m_pGoBtn->setPosition(Vec2(size.width / 2 - 150 * s, size.height * 0.25f));
  // Go button and status board both start hidden, since the phase may not be known yet;
  // updateState shows one of them.
  m_pGoBtn->setVisible(false);
  m_pGoBtn->addTouchEventListener(handler);
  m_pPanel->addChild(m_pGoBtn);
  m_pTipLab = makeLabel("", "tip_lab");
  // As a child of the go button the tip is shown and hidden with it; the negative y puts it below
  // the button.
  m_pTipLab->setPosition(Vec2(m_pGoBtn->getContentSize().width / 2, -30 * s));
  m_pGoBtn->addChild(m_pTipLab);

  m_pStatusBoard = frameSprite("jtz_czxx_bg.png");
  m_pStatusBoard->setAnchorPoint(Vec2(0.5f, 0));
  m_pStatusBoard->setPosition(Vec2(size.width / 2, 170 * s));
  m_pStatusBoard->setVisible(false);
  m_pStatusBoard->setName("jtz_czxx_bg");
  m_pPanel->addChild(m_pStatusBoard);
  m_pWordsLab = makeLabel("", "words_lab");
  m_pStatusBoard->addChild(m_pWordsLab);
  m_pTimeLab = makeLabel("", "time_lab");
  m_pTimeLab->setPosition(Vec2(250 * s, 55 * s));
  m_pStatusBoard->addChild(m_pTimeLab);

  // Names and titles go together by index, so "rule_btn" gets text 672. The names are what
  // selectItemEvent compares.
  const char* const names[] = {"bresoult_btn", "rule_btn", "visit_btn"};
  const int titles[] = {671, 672, 673};
  for (int i = 0; i < 3; ++i) {
    engine::ui::Button* button = makeButton("tyan_ls_hb_btn.png", titles[i]);
    button->setName(names[i]);
    button->setAnchorPoint(Vec2(0, 0));
    // The left edges lie at 12, 42 and 72 percent of the panel's width.
    button->setPosition(Vec2(size.width * (0.12f + 0.3f * i), 40 * s));
    button->addTouchEventListener(handler);
    m_pPanel->addChild(button);
  }
  // A reply that came during the unfold has its state kept: show it now.
  updateState();
  refreshTip();
}

// Ascending order puts the smallest battle size first; refreshTip and onMemberList both read
// element 0 as the minimum, so this must run before either.
void LBFirstLayer::sortLegionBattleNum() {
  auto* people = IPublicData::m_rb_info_data.mutable_rb_people();
  std::sort(people->begin(), people->end());
}

std::string LBFirstLayer::formatTime(long seconds) {
  // A negative value, such as the -1 for "no countdown", shows as zeros.
  if (seconds < 0) return "00:00:00";
  char text[48];
  // 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05". Hours are not
  // wrapped into days, so 360000 seconds read "100:00:00".
  std::snprintf(text, sizeof text, "%.2ld:%.2ld:%.2ld", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

void LBFirstLayer::refreshTip() {
  if (m_pTipLab == nullptr) return;
  const auto& people = IPublicData::m_rb_info_data.rb_people();
  // With no sizes known the tip shows 0.
  m_pTipLab->setString(
      ShareFunction::formatInt(CMsgTxt::getMsgTxt(787), people.empty() ? 0 : people.Get(0)));
}

// The reply replaces the whole shared record, then the sort, the phase and the countdown are set
// before anything is drawn from them.
void LBFirstLayer::onInfo(const msg::get_rb_info_reply& reply) {
  IPublicData::m_rb_info_data = reply;
  sortLegionBattleNum();
  m_nState = reply.status();
  if (reply.has_cd()) {
    // Kept as sent: only a countdown that reaches exactly 0 asks again, so a
    // negative one asks nothing.
    m_nCountDown = reply.cd();
    // The end is kept as a point on the monotonic clock, so changing the device's time does not
    // move it. The cast comes before the multiplication, as 3000000 seconds in milliseconds no
    // longer fit an int.
    m_nDeadlineMs = engine::Clock::monotonicMs() + static_cast<int64_t>(m_nCountDown) * 1000;
  } else {
    // Not 0, because updateTime takes 0 as "run out" and would ask the server again.
    m_nCountDown = -1;
  }
  updateState();
  refreshTip();
}

// Shows either the go button or the status board, never both. Outside a battle the button goes to
// members whose rank may open one, and the rest see a text on the board; during a phase everyone
// sees the board with the time left.
void LBFirstLayer::updateState() {
  // Before the content exists (a reply during the unfold) only the model
  // changes; initUIInfo shows it.
  if (m_pGoBtn == nullptr || m_pStatusBoard == nullptr) return;
  const float s = uiScale();
  switch (m_nState) {
    case STATE_NONE: {
      LegionAuthorityData* authority = LegionAuthorityData::getLegionAuthorityData();
      if (authority != nullptr &&
          authority->getOpenLegionBattleAuthority(IPublicData::m_legion_info.rank())) {
        m_pGoBtn->setTitleText(CMsgTxt::getMsgTxt(670));
        m_pGoBtn->setVisible(true);
        m_pStatusBoard->setVisible(false);
        return;
      }
      // Without a time below it the text sits lower, at 86 instead of 118.
      m_pWordsLab->setPosition(Vec2(250 * s, 86 * s));
      m_pWordsLab->setString(CMsgTxt::getMsgTxt(IPublicData::m_nRank > 2 ? 686 : 729));
      m_pTimeLab->setVisible(false);
      m_pGoBtn->setVisible(false);
      m_pStatusBoard->setVisible(true);
      return;
    }
    case STATE_FIRST:
    case STATE_SECOND:
    case STATE_THIRD:
      m_pWordsLab->setPosition(Vec2(250 * s, 118 * s));
      // The phase texts follow each other in the table, so a status of 2 picks text 676. The phase
      // numbers must stay consecutive for this.
      m_pWordsLab->setString(CMsgTxt::getMsgTxt(674 + m_nState));
      m_pTimeLab->setString(CMsgTxt::getMsgTxt(685) + formatTime(m_nCountDown));
      m_pTimeLab->setVisible(true);
      m_pGoBtn->setVisible(false);
      m_pStatusBoard->setVisible(true);
      return;
    // An unknown status leaves the screen as it was.
    default:
      return;
  }
}

// One step of the countdown. The rest is worked out from the deadline, not counted down by one, so
// late or missed steps do not make it lag.
void LBFirstLayer::updateTime() {
  ++m_nTimeSteps;
  if (m_nCountDown >= 1) {
    const int64_t leftMs = m_nDeadlineMs - engine::Clock::monotonicMs();
    // Rounded up: 1500 ms left show 2 seconds and 1 ms shows 1, so 0 appears only once the
    // deadline is reached. The minimum keeps the shown time from rising.
    m_nCountDown = leftMs <= 0 ? 0 : static_cast<int>(std::min<int64_t>((leftMs + 999) / 1000,
                                                                        m_nCountDown));
    IPublicData::m_rb_info_data.set_cd(m_nCountDown);
  } else {
    IPublicData::m_rb_info_data.set_cd(0);
  }
  // A countdown that ran out stays at 0, so each further step asks again until a reply brings a
  // new value. A negative one does not ask.
  if (m_nCountDown == 0) sendInfoRequest();
  const std::string time = formatTime(m_nCountDown);
  if (m_nState != STATE_NONE && m_pTimeLab != nullptr) {
    m_pTimeLab->setString(CMsgTxt::getMsgTxt(685) + time);
  }
  // The camp is told in every phase, even while this screen has no label yet.
  if (LBCampLayer* camp = LBCampLayer::getLBCampLayer()) camp->updateRemainTime(time);
}

void LBFirstLayer::onMemberList(const msg::get_rb_member_list_reply& reply) {
  const auto& people = IPublicData::m_rb_info_data.rb_people();
  const int minimum = people.empty() ? 0 : people.Get(0);
  // With sizes 10, 15 and 20 a list of 8 members only brings a prompt, while one of exactly 10
  // goes on.
  if (reply.rb_member_list_size() < minimum) {
    CPromptMsg::createMsg(332);
    return;
  }
  if (auto* select = dynamic_cast<LBSelectMemberLayer*>(getLegionBattleLayerByType(TYPE_SELECT))) {
    select->refreshUI(reply.rb_member_list());
    return;
  }
  auto self = engine::hold(this);
  // The reply is copied into the action because the caller's message is gone when the delay ends.
  // The hold keeps this layer alive until then, and isShown tests whether it is still on screen.
  runAction(engine::Sequence::create(
      engine::DelayTime::create(0.1f), engine::CallFunc::create([this, self, reply] {
        if (!isShown()) return;
        // A second list within the 0.1 s finds the first selection open.
        if (auto* open =
                dynamic_cast<LBSelectMemberLayer*>(getLegionBattleLayerByType(TYPE_SELECT))) {
          open->refreshUI(reply.rb_member_list());
          return;
        }
        if (LBSelectMemberLayer* select = LBSelectMemberLayer::createWithType(TYPE_SELECT)) {
          select->setMemberInfo(reply.rb_member_list());
        }
      })));
}

void LBFirstLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 140 && cmd != 151 && cmd != 153 && cmd != 157) return;
  // Something may still hold the entry after it left the scene: a push then
  // would ask for the battle again for a screen nobody sees.
  if (!isShown()) {
    engine::log("LBFirstLayer: message %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 140: {
      msg::get_rb_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      onInfo(reply);
      return;
    }
    case 151: {
      // Only the list the entry asked for opens the member selection.
      if (!m_awaited.take(cmd)) return;
      msg::get_rb_member_list_reply reply;
      // A list cut short still shows the members it holds.
      if (len < 0 || (len > 0 && data == nullptr) ||
          !reply.ParsePartialFromArray(data, len)) {
        engine::log("parseError cmd = %d", cmd);
        return;
      }
      // The partial parse accepts a message without its reply part, so the error code is looked at
      // only when it is there.
      if (reply.has_reply() && baserequests::failed(reply.reply())) return;
      onMemberList(reply);
      return;
    }
    case 153: {
      msg::push_rb_info_send push;
      // The push serves only as a signal; the new state itself comes with the answer to 140.
      if (baserequests::parsed(cmd, push, data, len)) sendInfoRequest();
      return;
    }
    case 157: {
      msg::push_member_select_state_send push;
      if (!baserequests::parsed(cmd, push, data, len) || !push.has_open()) return;
      // Kept in the shared record, where the go button's branch reads it: any value but 0 makes a
      // press do nothing.
      IPublicData::m_rb_info_data.set_open(push.open());
      updateState();
      return;
    }
    default:
      return;
  }
}

void LBFirstLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "gobattle_btn") {
    if (IPublicData::m_rb_info_data.open() != 0) return;
    auto request = baserequests::WithIdentity<msg::get_rb_member_list_send>();
    request.set_legion_id(IPublicData::m_nLegion);
    // Sent through m_awaited, not directly, because case 151 accepts a list only after a request
    // noted there.
    m_awaited.send(151, request);
  } else if (name == "bresoult_btn") {
    LBBattleResultLayer::createWithType(TYPE_BATTLE_RESOULT);
  } else if (name == "rule_btn") {
    if (JJCRuleLayer* rules = JJCRuleLayer::create()) {
      rules->setTitle(CMsgTxt::getMsgTxt(672));
      rules->setRuleMsg(1100, 12);
    }
  } else if (name == "visit_btn") {
    LBCampLayer::startCreateLBCampLayer();
  }
}

// ---- replays of attack reports ---------------------------------------------

void LBPlaybackLayer::requestPlayback(int id, int targetUid) {
  auto request = baserequests::WithIdentity<msg::get_playback_info_send>();
  request.set_id(id);
  request.set_target_uid(targetUid);
  m_playbacksAsked.send(158, request);
}

void LBPlaybackLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 158) return;
  // A record then would open a replay over whatever is shown now.
  if (!isShown()) {
    engine::log("LBPlaybackLayer: reply 158 after the screen left, ignored");
    return;
  }
  // Only the record this screen asked for opens a replay.
  if (!m_playbacksAsked.take(cmd)) return;
  msg::get_playback_info_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  // Stored even while a transition runs: startPlayback reads m_playback when the callback comes,
  // so the newest record is the one replayed.
  m_playback = reply;
  // A second record while the first transition runs opens no second replay.
  if (m_bPlaybackPending) return;
  m_bPlaybackPending = true;
  // Keeps the layer alive until the transition calls back, when it may already have left the
  // scene.
  auto self = engine::hold(this);
  CTransitionLayer::createWithCallback([this, self] {
    // Cleared before the isShown test, so that the flag never stays set after a transition.
    m_bPlaybackPending = false;
    if (isShown()) startPlayback();
  });
}

// Needs m_playback filled. The base layer, if one stands, is taken out of the scene before the
// replay opens.
void LBPlaybackLayer::startPlayback() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  RBBattleReplayLayer::createLayer(m_playback.report_info(), m_playback.replay());
}
