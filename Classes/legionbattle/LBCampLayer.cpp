/*
 * Shows one camp of a legion battle at a time, as pages of bases, and leads from there into an
 * attack. init builds the fixed parts and sends request 140; that reply refreshes the two folding
 * panels and asks with 141 for the bases of the camp last shown, which createBaseByList draws. The
 * buttons share one handler, selectItemEvent, which tells them apart by node name and reads the
 * uid or fold state stored on the node. sendAttackRBBase sends the attack, and its reply 147 leads
 * through a transition to the battle screen.
 */
#include "legionbattle/LBCampLayer.h"

#include <cstdint>
#include <cstdio>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Vector.h"
#include "engine/core/Director.h"
#include "engine/scene/Animation.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "legionbattle/CampView.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "legionbattle/RBBaseLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PageViewLayer.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
constexpr int kPerPage = CampView::kPerPage;
constexpr int kBattleLegion = 6;

// Holds what differs between the two camps. changeName and baseName must match the names that
// selectItemEvent tests, because their suffix is how a tap tells which camp is on screen.
struct CampLook {
  engine::Color3B colour;
  const char* base;
  const char* changePicture;
  const char* changeName;
  const char* baseName;
  const char* attackIcon;
};
const CampLook kOwnCamp = {engine::Color3B(0, 255, 0), "jtz_wfzy_tb.png", "jtz_ckdy_btn.png",
                           "change_btn_true", "item_btn_true", "jtz_wfgjcs_tb.png"};
const CampLook kEnemyCamp = {engine::Color3B(255, 0, 0), "jtz_dfzy_tb.png", "jtz_fhyd_btn.png",
                             "change_btn_false", "item_btn_false", "jtz_dfgjcs_tb.png"};

std::string sheetOf(const char* key) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(key, RESOLUTION) : std::string();
}

engine::ui::Text* label(const std::string& text, float size) {
  return engine::ui::Text::create(text, kFont, size * uiScale());
}

Vec2 numberAt(bool own) { return own ? Vec2(0, 34) : Vec2(280, 20); }

const LBCampLayer::FoldLook kRewardFold = {"res_bg", "jtz_zlp_bg.png", "res_btn", "jtz_zlp_btn.png",
                              0, 90, 709};
const LBCampLayer::FoldLook kDetailFold = {"detail_bg", "jtz_xzg_bg.png", "detail_btn", "jtz_xzg_btn.png",
                              356, 170, 0};
}  // namespace

// Set near the end of a successful init and cleared by the destructor only if it still points to
// the dying layer, so a newer camp created in the meantime stays registered.
LBCampLayer* LBCampLayer::m_pThis = nullptr;

LBCampLayer::LBCampLayer() : m_nShowLegion(IPublicData::m_nLegion) {}

void LBCampLayer::startCreateLBCampLayer() {
  CTransitionLayer::createWithCallback([] { LBCampLayer::create(); });
}

LBCampLayer* LBCampLayer::create() { return engine::createNode<LBCampLayer>(); }

LBCampLayer::~LBCampLayer() {
  for (const char* key : {"LegionBattleBaseLayer", "LegionBattleBaseLayer1"}) {
    const std::string plist = sheetOf(key);
    if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  }
  if (m_pThis == this) m_pThis = nullptr;
}

engine::Vec2 LBCampLayer::slotPosition(int slot) {
  static const Vec2 kSlots[kPerPage] = {{139, 547}, {543, 80}, {728, 519}, {1183, 701},
                                        {1403, 206}};
  return slot >= 0 && slot < kPerPage ? kSlots[slot] : Vec2::ZERO;
}

bool LBCampLayer::init() {
  if (!engine::Layer::init()) return false;
  // The layer adds itself to the running scene at the end, so without one init fails before the
  // sheets are loaded.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) {
    engine::log("LBCampLayer: no running scene");
    return false;
  }
  for (const char* key : {"LegionBattleBaseLayer", "LegionBattleBaseLayer1"}) {
    const std::string plist = sheetOf(key);
    if (!plist.empty()) loadSheet(plist, kName);
  }
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = 1.0f;
  const float w = m_visibleSize.width;
  const float h = m_visibleSize.height;

  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  CampView::Look look;
  look.pageSize = DEFAULT_RESOLUTION;
  look.labelX = 1198;
  look.stateText = "cccc";
  const CampView::Parts parts = CampView::build(this, look, m_fScale, handler);
  m_pBgSprite = parts.background;
  m_pPageView = parts.pageView;
  m_pStateLabel = parts.stateLabel;
  m_pTimeLayout = parts.timeLayout;
  engine::ui::Button* mybase =
      CampView::makeButton("tyan_ls_hb_btn.png", "mybase_btn", 708, m_fScale, handler);
  mybase->setAnchorPoint(Vec2(1, 0));
  mybase->setPosition(Vec2(w - 80, 80));
  addChild(mybase, 10);
  // Created without picture or name: both come from createBaseByList once a list is drawn. Until
  // then a tap on it matches no branch in selectItemEvent.
  m_pChangeBtn = engine::ui::Button::create();
  m_pChangeBtn->setPressedActionEnabled(true);
  m_pChangeBtn->setScale(m_fScale);
  m_pChangeBtn->addTouchEventListener(handler);
  m_pChangeBtn->setAnchorPoint(Vec2(1, 1));
  m_pChangeBtn->setPosition(Vec2(w, h - 240));
  addChild(m_pChangeBtn, 100);

  auto request = baserequests::WithIdentity<msg::get_rb_info_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(140, request);

  scene->addChild(this, LAYER_TAG_SCREEN_Z);
  setName(kName);
  m_pThis = this;
  return true;
}

// Returns 0 when the stored 140 reply has no row of another legion, as before the first reply; the
// change button takes 0 as no opponent. With several such rows the last one wins.
int LBCampLayer::enemyLegion() const {
  int enemy = 0;
  for (const auto& entry : m_rbInfo.rb_info_list()) {
    if (entry.legion_id() != IPublicData::m_nLegion) enemy = entry.legion_id();
  }
  return enemy;
}

void LBCampLayer::sendBaseList(int legionId) {
  auto request = baserequests::WithIdentity<msg::get_rb_base_list_send>();
  request.set_legion_id(legionId);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  baserequests::Send(141, request);
}

void LBCampLayer::askBase(int legionId, int uid) {
  auto request = baserequests::WithIdentity<msg::get_rb_base_info_send>();
  request.set_legion_id(legionId);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  request.set_target_uid(uid);
  baserequests::Send(142, request);
}

void LBCampLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 140 && cmd != 141 && cmd != 147) return;
  // The layer can outlive its place in the scene, since pending transitions and fold actions hold
  // it. A reply that arrives then must not draw or start a fight.
  if (getParent() == nullptr) {
    engine::log("LBCampLayer: message %d after the camp left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 140: {
      msg::get_rb_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      // The reply is stored first because both panels read m_rbInfo. The list request names
      // m_nShowLegion, so a refresh while the enemy camp is open does not throw the player back to
      // the own one.
      m_rbInfo = reply;
      crateReward();
      createBattleDetail();
      sendBaseList(m_nShowLegion);
      return;
    }
    case 141: {
      msg::get_rb_base_list_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      m_baseList = reply;
      // Taken from the reply and not from the tap, so a failed request leaves both the drawn camp
      // and the remembered legion as they were.
      m_nShowLegion = reply.legion_id();
      createBaseByList(m_baseList);
      return;
    }
    case 147: {
      // Only the answer to an attack asked from here: a refusal nobody
      // awaits would end a pick still out and show an error.
      if (!m_awaited.take(cmd)) return;
      msg::rb_pick_enemy_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len)) return;
      if (baserequests::failed(reply.reply())) {
        m_bAttackPending = false;
        return;
      }
      // One fight per pick: a repeated reply starts no second transition.
      if (!m_bAttackPending) return;
      m_bAttackPending = false;
      m_pickEnemy = reply;
      // The hold keeps the layer alive until the transition calls back; the parent test then stops
      // the fight if the camp was closed meanwhile.
      auto self = engine::hold(this);
      CTransitionLayer::createWithCallback([this, self] {
        if (getParent() != nullptr) attackRBBase();
      });
      return;
    }
    default:
      return;
  }
}

// Redraws the pages from the list. Only the own list updates m_CanBattle: it starts at false and
// turns true when the player's uid is among the drawn bases, which also refreshes the player's
// attack count. Drawing the enemy camp leaves both untouched.
void LBCampLayer::createBaseByList(const msg::get_rb_base_list_reply& list) {
  if (m_pPageView == nullptr) return;
  m_pPageView->resetData();
  const bool own = list.legion_id() == IPublicData::m_nLegion;
  const CampLook& look = own ? kOwnCamp : kEnemyCamp;
  if (own) IPublicData::m_CanBattle = false;
  m_pChangeBtn->loadTextures(look.changePicture, look.changePicture, look.changePicture,
                             engine::ui::Widget::TextureResType::PLIST);
  m_pChangeBtn->setName(look.changeName);
  const int n = CampView::drawnTargets(list.rb_base_list_size(), "LBCampLayer");
  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  // List order maps straight to page and slot. With n of 7 at five bases per page, index 6 lands
  // on page 1, slot 1, and carries number 7; the second page stops after two bases.
  for (int p = 0; p * kPerPage < n; ++p) {
    engine::ui::Layout* page = m_pPageView->addPageItem();
    for (int i = 0; i < kPerPage && p * kPerPage + i < n; ++i) {
      const auto& entry = list.rb_base_list(p * kPerPage + i);
      const bool mine = own && entry.uid() == IPublicData::m_nUID;
      if (mine) {
        IPublicData::m_CanBattle = true;
        IPublicData::m_haveAttack_Num = entry.attack_num();
      }
      auto* base = engine::ui::Button::create(look.base, look.base, look.base,
                                              engine::ui::Widget::TextureResType::PLIST);
      base->setName(look.baseName);
      setUserInt(base, entry.uid());
      base->setAnchorPoint(Vec2(0, 0));
      base->setPosition(slotPosition(i));
      base->setPressedActionEnabled(true);
      base->addTouchEventListener(handler);
      page->addChild(base, 10);
      engine::ui::Text* name = label(mine ? CMsgTxt::getMsgTxt(836) : entry.nickname(), 36);
      name->setName("name_lab");
      name->setColor(look.colour);
      name->setPosition(Vec2(160, 300));
      base->addChild(name);
      if (engine::Node* number =
              CampView::runningNumber(p * kPerPage + i + 1, look.colour, numberAt(own), m_fScale)) {
        base->addChild(number);
      }
      engine::Sprite* stars = frameSprite("zdjs_sl_xx_bg.png");
      stars->setName("star_bg");
      stars->setScale(0.4f);
      stars->setPosition(Vec2(160, 360));
      base->addChild(stars);
      createStar(stars, entry.star());
      createAttackTimes(base, entry.attack_num(), own);
      if (mine) {
        // The base is anchored at its lower left corner, so half its size is added to reach the
        // centre. The animation belongs to the page at z order 5, under the base at 10.
        const engine::Size size = base->getContentSize();
        createAnimation(page, slotPosition(i) + Vec2(size.width / 2, size.height / 2));
      }
    }
  }
  // Also reached with the cleared list that the change button passes when there is no opponent.
  // Its legion id is then 0, which selects the enemy look as long as the player's own id is not 0,
  // and names the button change_btn_false so that the next tap leads back.
  if (n == 0) {
    Vec2 slots[kPerPage];
    for (int i = 0; i < kPerPage; ++i) slots[i] = slotPosition(i);
    CampView::addPlaceholders(m_pPageView, look.base, look.colour, numberAt(own), m_fScale, slots);
  }
}

// Adds the three stars on the first call and afterwards only switches them. A star of 2 shows
// num_1 and num_2 and hides num_3; a value outside 0 to 3 leaves their visibility alone.
void LBCampLayer::createStar(engine::Node* node, int star) {
  if (node == nullptr) return;
  if (node->getChildByName("num_1") == nullptr) {
    const char* const pictures[] = {"zdjs_xxx.png", "zdjs_dxx.png", "zdjs_xxx.png"};
    const Vec2 at[] = {{68, 63}, {310, 101}, {553, 63}};
    for (int i = 0; i < 3; ++i) {
      engine::Sprite* s = frameSprite(pictures[i]);
      s->setName("num_" + std::to_string(i + 1));
      s->setPosition(at[i]);
      node->addChild(s);
    }
  }
  if (star < 0 || star > 3) return;
  for (int i = 0; i < 3; ++i) {
    node->getChildByName("num_" + std::to_string(i + 1))->setVisible(i < star);
  }
}

// The icons stand for attacks still left, not for those made: a count of 0 shows both, 1 hides
// num_2, and 2 or more hides both. The names repeat those in createStar without a clash, because
// the stars hang under star_bg and these under the base itself.
void LBCampLayer::createAttackTimes(engine::Node* node, int count, bool own) {
  if (node == nullptr) return;
  if (node->getChildByName("num_1") == nullptr) {
    const char* picture = own ? kOwnCamp.attackIcon : kEnemyCamp.attackIcon;
    const Vec2 at[] = {own ? Vec2(280, -10) : Vec2(49, -18), own ? Vec2(370, 35) : Vec2(-42, 27)};
    for (int i = 0; i < 2; ++i) {
      engine::Sprite* s = frameSprite(picture);
      s->setName("num_" + std::to_string(i + 1));
      s->setPosition(at[i]);
      node->addChild(s);
    }
  }
  if (count < 0) return;
  node->getChildByName("num_1")->setVisible(count < 2);
  node->getChildByName("num_2")->setVisible(count < 1);
}

void LBCampLayer::createAnimation(engine::Node* parent, const engine::Vec2& position) {
  if (parent == nullptr) return;
  engine::Vector<engine::SpriteFrame*> frames;
  for (int i = 0; i < 4; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "jtz_0000%d.png", i);
    if (auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
      frames.pushBack(frame);
    }
  }
  engine::Sprite* sprite = frameSprite("jtz_00000.png");
  sprite->setName("own_base_anim");
  sprite->setPosition(position);
  parent->addChild(sprite, 5);
  if (frames.empty()) {
    engine::log("LBCampLayer: no frames jtz_0000%%d.png for the own base");
    return;
  }
  sprite->runAction(engine::RepeatForever::create(
      engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.6f))));
}

// Returns an empty panel for the caller to fill, building it with its button on first use. The
// button hangs on the layer, not on the panel, so it survives the emptying and does not shrink
// with the fold. A reused panel keeps its scale, so a refresh does not unfold what the player
// folded.
engine::Node* LBCampLayer::foldingPanel(const FoldLook& look) {
  engine::Node* panel = getChildByName(look.panelName);
  if (panel != nullptr) {
    panel->removeAllChildren();
    return panel;
  }
  panel = frameSprite(look.panelPicture);
  panel->setName(look.panelName);
  panel->setAnchorPoint(Vec2(0, 1));
  panel->setPosition(Vec2(look.x, m_visibleSize.height));
  panel->setScale(m_fScale);
  addChild(panel, 20);
  auto* button = engine::ui::Button::create(look.buttonPicture, look.buttonPicture,
                                            look.buttonPicture,
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setName(look.buttonName);
  button->setAnchorPoint(Vec2(0.5f, 1));
  button->setPosition(Vec2(look.x + panel->getContentSize().width / 2 * m_fScale,
                           m_visibleSize.height - panel->getContentSize().height * m_fScale));
  button->setTitleFontName(kFont);
  button->setTitleFontSize(36 * uiScale());
  if (look.title > 0) button->setTitleText(CMsgTxt::getMsgTxt(look.title));
  button->setScale(m_fScale);
  // 1 means unfolded, the state in which the panel is created; selectItemEvent picks the direction
  // from it and callfuncO flips it.
  setUserInt(button, 1);
  button->addTouchEventListener(
      [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); });
  engine::Sprite* logo = frameSprite("jtz_sjt_tb.png");
  logo->setName("logo");
  logo->setPosition(Vec2(look.logoX, 34));
  button->addChild(logo);
  addChild(button, 20);
  // Compares addresses, so the caller must pass kDetailFold itself: with a copy m_pDetailBtn would
  // stay unset and createBattleDetail could not write the title.
  if (&look == &kDetailFold) m_pDetailBtn = button;
  return panel;
}

void LBCampLayer::crateReward() {
  engine::Node* panel = foldingPanel(kRewardFold);
  const msg::resource_info& reward = m_rbInfo.resource1();
  const struct {
    const char* icon;
    int amount;
    float y;
  } rows[] = {{"zjm_hj_tb.png", reward.gold(), 190}, {"zjm_gt_tb.png", reward.steel(), 120}};
  for (const auto& row : rows) {
    engine::Sprite* icon = frameSprite(row.icon);
    icon->setAnchorPoint(Vec2(0, 0));
    engine::Sprite* times = frameSprite("tytb_x_tb.png");
    times->setAnchorPoint(Vec2(0, 0));
    times->setPosition(Vec2(85, 21));
    icon->addChild(times);
    engine::ui::Text* amount = label(std::to_string(row.amount), 36);
    amount->setName("num");
    amount->setAnchorPoint(Vec2(0, 0.5f));
    amount->setPosition(Vec2(114, 32));
    icon->addChild(amount);
    // Centres icon and amount as one group. The amount starts 114 into the icon, so half the group
    // is 57 plus half the text. In a panel 300 wide with a text 40 wide, the icon starts at 73 and
    // the text ends at 227, both 73 from an edge.
    icon->setPosition(Vec2(
        panel->getContentSize().width / 2 - amount->getContentSize().width / 2 - 57, row.y));
    panel->addChild(icon);
  }
}

void LBCampLayer::createBattleDetail() {
  engine::Node* panel = foldingPanel(kDetailFold);
  if (m_pDetailBtn != nullptr) m_pDetailBtn->setTitleText(std::to_string(m_rbInfo.num()) + CMsgTxt::getMsgTxt(694));
  engine::ui::Text* vs = label("VS", 50);
  vs->setColor(engine::Color3B(255, 255, 0));
  vs->setPosition(Vec2(280, 329));
  panel->addChild(vs);
  engine::Sprite* star = frameSprite("jtz_xx.png");
  star->setPosition(Vec2(280, 254));
  panel->addChild(star);
  engine::Sprite* attacks = frameSprite("jtz_zg_jgcs_tb.png");
  attacks->setPosition(Vec2(280, 179));
  panel->addChild(attacks);

  msg::get_rb_info_reply::rb_info ownSide;
  msg::get_rb_info_reply::rb_info enemySide;
  // Each row overwrites its side, so the last one counts. A side without a row stays empty and
  // shows 0 for both scores.
  for (const auto& entry : m_rbInfo.rb_info_list()) {
    (entry.legion_id() == IPublicData::m_nLegion ? ownSide : enemySide) = entry;
  }
  if (ownSide.legion_name().empty()) ownSide.set_legion_name(IPublicData::m_legion_info.name());
  if (enemySide.legion_name().empty() && m_rbInfo.status() == 1) {
    enemySide.set_legion_name(CMsgTxt::getMsgTxt(695));
  }
  const int num = m_rbInfo.num();
  // Adds one side's three lines. Anchor 1 makes the own texts end at their x and 0 makes the
  // enemy's begin there, so the columns mirror each other. With num 10, 7 stars and 4 attacks read
  // 7/30 and 4/20.
  auto column = [&](const msg::get_rb_info_reply::rb_info& side, bool own) {
    const float anchor = own ? 1.0f : 0.0f;
    const float nameX = own ? 239 : 319;
    const float numberX = own ? 129 : 429;
    const char* prefix = own ? "own_" : "enemy_";
    engine::ui::Text* name = label(side.legion_name(), 36);
    name->setName(std::string(prefix) + "name");
    name->setAnchorPoint(Vec2(anchor, 0.5f));
    name->setPosition(Vec2(nameX, 329));
    panel->addChild(name);
    std::string text;
    ShareFunction::formatInts("%d/%d", {side.star(), saturate::mul(num, 3)}, text);
    engine::ui::Text* stars = label(text, 36);
    stars->setName(std::string(prefix) + "stars");
    stars->setAnchorPoint(Vec2(anchor, 0.5f));
    stars->setPosition(Vec2(numberX, 254));
    panel->addChild(stars);
    ShareFunction::formatInts("%d/%d", {side.attack_num(), saturate::mul(num, 2)}, text);
    engine::ui::Text* times = label(text, 36);
    times->setName(std::string(prefix) + "attacks");
    times->setAnchorPoint(Vec2(anchor, 0.5f));
    times->setPosition(Vec2(numberX, 179));
    panel->addChild(times);
  };
  column(ownSide, true);
  column(enemySide, false);
}

// The phase is read from IPublicData and not from m_rbInfo. One outside 0 to 3 keeps the old text
// while the time is still passed on; without a state label neither is updated.
void LBCampLayer::updateRemainTime(const std::string& time) {
  if (m_pStateLabel == nullptr) return;
  const int state = IPublicData::m_rb_info_data.status();
  const int texts[] = {732, 675, 676, 677};
  if (state >= 0 && state <= 3) m_pStateLabel->setString(CMsgTxt::getMsgTxt(texts[state]));
  refershRemainTime(time.c_str());
}

void LBCampLayer::refershRemainTime(const char* time) { CampView::showTime(m_pTimeLayout, time); }

// Events for which m_drag.track returns false end here. The moved flag lets the bases and the camp
// switch ignore a touch that was a drag, while the other buttons act regardless.
void LBCampLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || getParent() == nullptr) return;
  if (!m_drag.track(node, type)) return;
  const bool m_bMoved = m_drag.moved;
  const std::string name = node->getName();
  if (name == "close_btn") {
    // Asked first, so that a second tap while the layer is closing does not start it again. The
    // layer of TYPE_FIRST is closed along with this one.
    if (PanelFrame::closing(this)) return;
    PanelFrame::closeSelf(this);
    PanelFrame::closeSelf(
        LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_FIRST));
  } else if (name == "battle_report_btn") {
    LBBattleReportLayer::createWithType(LegionBattleBaseLayer::TYPE_BATTLE_REPORT);
  } else if (name == "mybase_btn") {
    m_nTargetUid = IPublicData::m_nUID;
    auto self = engine::hold(this);
    CTransitionLayer::createWithCallback([this, self] {
      if (getParent() != nullptr) gotoRBBase();
    });
  } else if (name == "res_btn" || name == "detail_btn") {
    auto* button = dynamic_cast<engine::ui::Widget*>(node);
    engine::Node* panel = getChildByName(name == "res_btn" ? "res_bg" : "detail_bg");
    if (button == nullptr || panel == nullptr) return;
    // Locked while the panel moves, so a second tap cannot start an opposite action; callfuncO
    // unlocks it after the 0.2 seconds. An unfolded panel (1) heads for a vertical scale of 0, a
    // folded one (0) for m_fScale.
    button->setTouchEnabled(false);
    const float y = userInt(button) != 0 ? 0.0f : m_fScale;
    auto self = engine::hold(this);
    panel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, m_fScale, y), engine::CallFunc::create([this, self, button] {
          if (getParent() != nullptr) callfuncO(button);
        })));
  } else if (name == "item_btn_true" || name == "item_btn_false") {
    if (m_bMoved) return;
    // Kept in the field because sendAttackRBBase later names this uid as the target of its
    // request.
    m_nTargetUid = userInt(node);
    LBUserInfoLayer::createWithType(LegionBattleBaseLayer::TYPE_BATTLEINFO, m_nTargetUid);
    askBase(name == "item_btn_true" ? IPublicData::m_nLegion : enemyLegion(), m_nTargetUid);
  } else if (name == "change_btn_true") {
    if (m_bMoved) return;
    const int enemy = enemyLegion();
    if (enemy != 0) {
      sendBaseList(enemy);
    } else {
      // With no opponent there is nothing to ask for, so an empty list is drawn at once.
      // m_nShowLegion is not changed, so the next 140 reply asks for that camp again.
      m_baseList.Clear();
      createBaseByList(m_baseList);
    }
  } else if (name == "change_btn_false") {
    if (m_bMoved) return;
    sendBaseList(IPublicData::m_nLegion);
  }
}

// Ends a fold. The stored state flips only now, after the movement: 1 becomes 0 with the picture
// jtz_xjt_tb.png, and 0 becomes 1 with jtz_sjt_tb.png.
void LBCampLayer::callfuncO(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::ui::Widget*>(sender);
  if (button == nullptr) return;
  button->setTouchEnabled(true);
  const int before = userInt(button);
  setUserInt(button, before == 0 ? 1 : 0);
  if (auto* logo = dynamic_cast<engine::Sprite*>(button->getChildByName("logo"))) {
    logo->setSpriteFrame(before != 0 ? "jtz_sjt_tb.png" : "jtz_xjt_tb.png");
  }
}

// Allows one attack at a time: a call while a pick is unanswered is dropped and leaves the saved
// reward as it was. The reward waits in m_attackRes until attackRBBase puts it into the battle
// data.
void LBCampLayer::sendAttackRBBase(const msg::resource_info& reward) {
  if (m_bAttackPending) return;
  m_attackRes = reward;
  m_bAttackPending = true;
  auto request = baserequests::WithIdentity<msg::rb_pick_enemy_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  request.set_target_uid(m_nTargetUid);
  m_awaited.send(147, request);
}

// Runs from the transition after an accepted pick. It removes the base layer if there is one, sets
// the battle type before the battle screen is created, and gives that screen the reply's battle
// data with the saved reward as its resource.
void LBCampLayer::attackRBBase() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  IPublicData::m_nBattleType = kBattleLegion;
  IPublicData::m_battle_info = m_pickEnemy.battle_info();
  *m_pickEnemy.mutable_battle_info()->mutable_resource() = m_attackRes;
  RBBattleLayer::createWithData(m_pickEnemy.battle_info());
}

// Serves mybase_btn, whose tap puts the player's own uid into m_nTargetUid before the transition
// starts.
void LBCampLayer::gotoRBBase() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  RBBaseLayer::createWithUid(m_nTargetUid);
}
