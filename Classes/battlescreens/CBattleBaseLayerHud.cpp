// The HUD of the attack screens: name plates, loot and rank-point panels,
// the player's gold and steel, the countdown, the troop and boss panels with
// the end, search-next, speed and concentrated-fire buttons, the destruction
// panel, tips, the guide's node lookup and the map's pan and zoom.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CTileMap.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ResourceType.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// These three are message ids: CMsgTxt::getMsgTxt turns them into the caption shown. The layout
// key "battle_tip_68" in makeDestructionPanel spells out 68 by itself, so a new id here would
// change the words but not the key the caption is placed by.
constexpr int kEndText = 63;
constexpr int kNextText = 64;
constexpr int kDestructionText = 68;

// Sizes are passed unscaled and multiplied by uiScale() here, so a caller that scales the size
// itself would scale it twice.
engine::ui::Text* text(const std::string& content, float size) {
  return engine::ui::Text::create(content, kFont, size * uiScale());
}

// The higher of the player's own level and the buffed one counts: level 2 with a buff of 5 gives
// 5. stepSpeed takes the speed limit from this.
int vipLevel() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }

}  // namespace

// Without a UIConfig this returns false and leaves anchor and offset untouched. The callers ignore
// the result, so they must set both to usable defaults before the call.
bool CBattleBaseLayer::placement(const std::string& key, engine::Vec2& anchor,
                                 engine::Vec2& offset) const {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr && ui->getUIInfo("battle", RESOLUTION, key, anchor, offset);
}

// Returns the label, not the icon. The label is a child of the icon, starting at its right edge,
// so it follows the icon's scale, and getParent() on the returned label gives the icon. initHud
// hides a whole icon-and-number pair that way.
engine::ui::Text* CBattleBaseLayer::makeRes(engine::Node* parent, const std::string& picture,
                                            float scale, const engine::Vec2& point) {
  engine::Sprite* icon = frameSprite(picture);
  icon->setName(picture);
  icon->setAnchorPoint(engine::Vec2(0, 0.5f));
  icon->setPosition(point);
  icon->setScale(scale);
  if (parent != nullptr) parent->addChild(icon, 1000);
  engine::ui::Text* label = text("", 30);
  label->setAnchorPoint(engine::Vec2(0, 0.5f));
  const engine::Size size = icon->getContentSize();
  label->setPosition(engine::Vec2(size.width, size.height / 2));
  icon->addChild(label);
  return label;
}

engine::ui::Text* CBattleBaseLayer::createRes(const std::string& picture, float scale,
                                              const engine::Vec2& point) {
  return makeRes(this, picture, scale, point);
}

// The cost chooses the layout. With a cost above 0 the caption moves to a fixed spot below a price
// and its resource icon; otherwise it sits in the middle of the picture. No listener is attached
// here, createBtn adds that, and the result is null if the button can't be created.
CNodeButton* CBattleBaseLayer::makeBtn(const std::string& picture, int textId,
                                       const engine::Vec2& anchor, const engine::Vec2& point,
                                       int cost, const std::string& costPicture) {
  engine::Sprite* normal = frameSprite(picture);
  const engine::Size size = normal->getContentSize();
  engine::ui::Text* caption = text(CMsgTxt::getMsgTxt(textId), 36);
  caption->setPosition(cost > 0 ? engine::Vec2(167, 50)
                                : engine::Vec2(size.width / 2, size.height / 2));
  normal->addChild(caption);
  if (cost > 0) {
    engine::ui::Text* price = text(ShareFunction::formatInt("%d", cost), 36);
    price->setTag(7);
    price->setAnchorPoint(engine::Vec2(0, 0.5f));
    price->setPosition(engine::Vec2(144, 85));
    // The colour is settled once, when the button is made, and does not follow later changes of
    // gold. Gold equal to the cost counts as enough, the same limit selectEvent applies to
    // btn_next.
    if (IPublicData::m_nGold < cost) price->setTextColor(engine::Color4B(255, 0, 0, 255));
    normal->addChild(price);
    engine::Sprite* icon = frameSprite(costPicture);
    icon->setAnchorPoint(engine::Vec2(0, 0));
    icon->setPosition(engine::Vec2(64, 57));
    normal->addChild(icon);
  }
  CNodeButton* button = CNodeButton::create(normal, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setAnchorPoint(anchor);
  button->setPosition(point);
  return button;
}

// selectEvent tells the buttons apart by name, and no name is set here. The caller has to call
// setName on the result, or a press on it does nothing.
CNodeButton* CBattleBaseLayer::createBtn(const std::string& picture, int textId,
                                         const engine::Vec2& anchor, const engine::Vec2& point,
                                         int cost, const std::string& costPicture) {
  CNodeButton* button = makeBtn(picture, textId, anchor, point, cost, costPicture);
  if (button == nullptr) return nullptr;
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  return button;
}

engine::Node* CBattleBaseLayer::makeBarPanel(engine::Node* bar, float width, int tag,
                                             const std::string& key, float x) {
  engine::Node* panel = ShareFunction::getSprite9Pic(
      "zd_dw_fzk", engine::Size(width * uiScale(), 194 * uiScale()), 1);
  if (panel == nullptr) {
    panel = engine::Node::create();
    panel->setContentSize(engine::Size(width * uiScale(), 194 * uiScale()));
  }
  panel->setTag(tag);
  engine::Vec2 anchor = engine::Vec2::ZERO, offset;
  UIConfig* ui = UIConfig::getUIConfig();
  // The call fills in both values, but just the anchor is used: the panel's x comes from the
  // caller and its y is 0, so an offset stored under this key moves nothing.
  if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, key, anchor, offset);
  panel->setAnchorPoint(anchor);
  panel->setPosition(engine::Vec2(x, 0));
  if (bar != nullptr) bar->addChild(panel, 10);
  return panel;
}

// Builds the HUD with empty numbers; initPlates, DrawResource and DrawCountDown fill them in
// later. The order counts at the bottom of the screen: the general bar must exist before the troop
// and boss panels, which become its children, and the boss panel's x is the bar's width.
void CBattleBaseLayer::initHud() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = screenScale();
  engine::Vec2 anchor, offset;

  m_pCountDown = text("", 75);
  m_pCountDown->setTag(kCountdownTag);
  m_pCountDown->setScale(s);
  m_pCountDown->setAnchorPoint(engine::Vec2(0.5f, 1));
  m_pCountDown->setPosition(engine::Vec2(visible.width / 2, visible.height - 20));
  addChild(m_pCountDown, 1000);

  // The loot and rank-point panels go in only with the PvP HUD (known from
  // the start record, which the creator wrote before this screen).
  const int type = IPublicData::m_nBattleType;
  // The answer is kept local. When it is false the panel pointers are not set here, which is why
  // initPlates and DrawResource test each label or bar for null before writing to it.
  const bool pvpHud = BattleType::hasPvpHud(type, defenderUid());
  if (pvpHud) {
    // anchor and offset are shared by the whole method, so they are cleared before each lookup.
    // Otherwise a lookup that writes nothing would place this icon where the previous element
    // went. The anchor read here is not used, since makeRes sets its own.
    auto res = [&](const char* picture, const char* key) -> engine::ui::Text* {
      anchor = engine::Vec2::ZERO;
      offset = engine::Vec2::ZERO;
      placement(key, anchor, offset);
      return createRes(picture, s, offset);
    };
    m_pLootGold = res("zjm_hj_tb.png", "zjm_hj_tb_1");
    m_pLootSteel = res("zjm_gt_tb.png", "zjm_gt_tb_1");
    // Each id serves twice, as the message to show and as part of the layout key: 65 is placed and
    // named by "battle_tip_65".
    for (int id : {65, 498}) {
      engine::ui::Text* caption = text(CMsgTxt::getMsgTxt(id), 28);
      offset = engine::Vec2::ZERO;
      placement(ShareFunction::formatInt("battle_tip_%d", id), anchor, offset);
      caption->setPosition(offset);
      caption->setName(ShareFunction::formatInt("battle_tip_%d", id));
      addChild(caption, 1000);
    }
    m_pRankWin = res("zjm_xz_tb.png", "zjm_xz_tb_win");
    m_pRankLose = res("zjm_xz_tb.png", "zjm_xz_tb_lose");
    if (type != BATTLE_PVP) {
      // The parent is the icon made by createRes, so hiding it hides the number too. The labels
      // exist even outside BATTLE_PVP, so initPlates can still write to them.
      m_pRankWin->getParent()->setVisible(false);
      m_pRankLose->getParent()->setVisible(false);
    }
    // Builds one resource panel and hands its amount label, store label and bar back through the
    // references. The key is both the layout entry and the node's name.
    auto panel = [&](const char* icon, const char* key, engine::ui::Text*& amount,
                     engine::ui::Text*& store, engine::Node*& bar) {
      engine::Sprite* back = frameSprite("zjm_jdt_bg.png");
      back->setName(key);
      offset = engine::Vec2::ZERO;
      placement(key, anchor, offset);
      // The offset is added to the top right corner, so negative values move the panel into the
      // screen: with a visible width of 1280, an offset of -200 puts it at x 1080.
      back->setPosition(engine::Vec2(visible.width + offset.x, visible.height + offset.y));
      addChild(back, 1000);
      engine::Sprite* iconBack = frameSprite("zjm_zy_tb_bg.png");
      iconBack->setPosition(engine::Vec2(-66, -6));
      back->addChild(iconBack);
      engine::Sprite* iconPic = frameSprite(icon);
      iconPic->setPosition(engine::Vec2(20, 32));
      iconBack->addChild(iconPic);
      engine::ui::Text* caption = text(CMsgTxt::getMsgTxt(16), 20);
      caption->setPosition(engine::Vec2(4, 75));
      back->addChild(caption);
      store = text("", 20);
      store->setAnchorPoint(engine::Vec2(0, 0.5f));
      store->setPosition(engine::Vec2(104, 75));
      back->addChild(store);
      bar = frameSprite("zjm_jdt_hs.png");
      // The anchor at the left edge matters: DrawResource shows the fill by setScaleX, and with a
      // centred anchor the bar would shrink from both ends.
      bar->setAnchorPoint(engine::Vec2(0, 0));
      bar->setPosition(engine::Vec2(0, -1));
      back->addChild(bar);
      amount = text("", 30);
      amount->setAnchorPoint(engine::Vec2(0, 0.5f));
      amount->setPosition(engine::Vec2(20, 28));
      back->addChild(amount);
    };
    panel("zjm_hj_tb.png", "zjm_jdt_bg_gold", m_pGoldLabel, m_pGoldStore, m_pGoldBar);
    panel("zjm_gt_tb.png", "zjm_jdt_bg_steel", m_pSteelLabel, m_pSteelStore, m_pSteelBar);
  }

  m_pGeneralBar = engine::ui::Layout::create();
  m_pGeneralBar->setName("general_bar");
  // Without a design size yet the bar spans the visible height.
  const float barHeight =
      DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : visible.height / s;
  // The width is divided by s because setScale(s) multiplies it again. With 1280 visible and s at
  // 0.5 the content is 2560 wide and covers 1280 on screen. Children are therefore placed in the
  // bar's unscaled coordinates, not in screen points.
  m_pGeneralBar->setContentSize(engine::Size(visible.width / s, barHeight));
  m_pGeneralBar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pGeneralBar->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pGeneralBar->setScale(s);
  addChild(m_pGeneralBar, 1000);

  auto makePanel = [&](float width, int tag, const char* key, float x) -> engine::Node* {
    return makeBarPanel(m_pGeneralBar, width, tag, key, x);
  };
  m_pTroopPanel = makePanel(920, kTroopPanelTag, "zd_dw_fzk_left", 0);
  m_pTroopView = engine::ui::ScrollView::create();
  m_pTroopView->setName("troop_view");
  m_pTroopView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  m_pTroopView->setBounceEnabled(false);
  const engine::Size troopSize = m_pTroopPanel->getContentSize();
  m_pTroopView->setContentSize(engine::Size(troopSize.width - 60, troopSize.height));
  m_pTroopPanel->addChild(m_pTroopView, 100);
  // Both panels use the same ornament picture; the left one is mirrored.
  engine::Sprite* leftOrnament = frameSprite("zd_ank_bgk.png");
  leftOrnament->setFlippedX(true);
  offset = engine::Vec2::ZERO;
  placement("zd_ank_bgk_left", anchor, offset);
  leftOrnament->setPosition(offset);
  m_pTroopPanel->addChild(leftOrnament, 10);
  // The end button becomes a child of the ornament, not of the panel, so the "btn_end" offset is
  // measured from the ornament's corner. "btn_next" works the same way on the right.
  offset = engine::Vec2::ZERO;
  placement("btn_end", anchor, offset);
  m_pEndButton = createBtn("tyan_hs_hb_btn.png", kEndText, engine::Vec2(0.5f, 0.5f), offset, 0, "");
  if (m_pEndButton != nullptr) {
    m_pEndButton->setName("btn_end");
    leftOrnament->addChild(m_pEndButton, 1000);
  }

  // The x is the bar's right edge, so the anchor from the layout entry decides how the panel lies
  // against that edge.
  m_pBossPanel =
      makePanel(780, kBossPanelTag, "zd_dw_fzk_right", m_pGeneralBar->getContentSize().width);
  engine::Sprite* rightOrnament = frameSprite("zd_ank_bgk.png");
  offset = engine::Vec2::ZERO;
  placement("zd_ank_bgk_right", anchor, offset);
  rightOrnament->setPosition(offset);
  m_pBossPanel->addChild(rightOrnament, 10);
  engine::Sprite* divider = frameSprite("zd_fgk_tb.png");
  offset = engine::Vec2::ZERO;
  placement("zd_fgk_tb", anchor, offset);
  divider->setPosition(offset);
  m_pBossPanel->addChild(divider, 10);
  m_pBossView = engine::ui::ScrollView::create();
  m_pBossView->setName("boss_view");
  m_pBossView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  m_pBossView->setBounceEnabled(false);
  // Unlike the other entries, the x of "boss_view" is used as a width, not as a position. An x of
  // 600 gives a view 580 wide, starting at 10 and ending at 590 inside the panel.
  offset = engine::Vec2::ZERO;
  placement("boss_view", anchor, offset);
  m_pBossView->setContentSize(engine::Size(offset.x - 20, m_pBossPanel->getContentSize().height));
  m_pBossView->setPosition(engine::Vec2(10, 0));
  m_pBossPanel->addChild(m_pBossView, 100);
  offset = engine::Vec2::ZERO;
  placement("btn_next", anchor, offset);
  // The price drawn on the button is the one valid while the HUD is built. selectEvent asks
  // getPvpGold() again when the button is pressed.
  m_pNextButton = createBtn("tyan_ls_hb_btn.png", kNextText, engine::Vec2(0.5f, 0.5f), offset,
                            IPublicData::getPvpGold(), "zjm_hj_tb.png");
  if (m_pNextButton != nullptr) {
    m_pNextButton->setName("btn_next");
    // In other battle types the button is hidden rather than left out, so m_pNextButton does not
    // tell whether a search is possible.
    m_pNextButton->setVisible(type == BATTLE_PVP);
    rightOrnament->addChild(m_pNextButton, 1000);
  }

  m_pAccButton = createBtn("tyan_js_1x_btn.png", 0, engine::Vec2(1, 0.5f),
                           engine::Vec2(visible.width, visible.height / 2), 0, "");
  if (m_pAccButton != nullptr) {
    m_pAccButton->setName("btn_acc");
    m_pAccButton->setScale(s);
    // The button carries the current speed as its user int. It starts at 1 to match the 1x
    // picture, and stepSpeed works out the next speed from it.
    setUserInt(m_pAccButton, 1);
    m_pAccButton->setVisible(false);
    addChild(m_pAccButton, 1000);
  }
}

// Builds one name plate. The player's hangs from the top right corner and the defender's from the
// top left, so the same x offset has a different meaning on the two sides. Icon and texts get
// fixed names by which they can be found among the button's children.
CNodeButton* CBattleBaseLayer::makePlate(engine::Node* parent, const std::string& key, bool player,
                                         const std::string& name, int lv, int rank,
                                         const std::string& legion) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::Sprite* pic = frameSprite("zjm_yhxx_tb.png");
  CNodeButton* button = CNodeButton::create(pic, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setName(player ? "btn_exp" : "btn_exp_def");
  button->setScale(screenScale());
  // The anchor at the top left corner is the default that remains when there is no UIConfig.
  engine::Vec2 anchor(0, 1), offset;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, key, anchor, offset);
  button->setAnchorPoint(anchor);
  button->setPosition(player ? engine::Vec2(visible.width + offset.x, visible.height + offset.y)
                             : engine::Vec2(offset.x, visible.height + offset.y));
  if (parent != nullptr) parent->addChild(button, 1000);
  const int rankType = CMilitaryRankXml::getMilitaryType(rank);
  engine::Sprite* rankIcon = frameSprite(ShareFunction::formatInt("jx_dj_xtb_%d.png", rankType));
  rankIcon->setName("rank");
  button->addChild(rankIcon);
  engine::ui::Text* nick = text(name, player ? 30 : 28);
  nick->setName("nickname");
  button->addChild(nick);
  engine::ui::Text* level = text(ShareFunction::formatInt("%d", lv), 55);
  level->setName("lv");
  level->setPosition(player ? engine::Vec2(80, 80) : engine::Vec2(72, 80));
  button->addChild(level);
  engine::ui::Text* legionName = text(legion, 30);
  legionName->setName("legion");
  button->addChild(legionName);
  return button;
}

// May be called again with new data, since an old plate is removed before its successor is made.
// With scripted set, the defender's plate is neither built nor removed, while the player's is
// rebuilt in both cases.
void CBattleBaseLayer::initPlates(bool scripted) {
  auto plate = [&](engine::Node*& slot, const char* key, bool player, const std::string& name,
                   int lv, int rank, const std::string& legion) {
    if (slot != nullptr) slot->removeFromParent();
    // If makePlate fails the slot becomes null, so it is not left pointing at the plate removed
    // above.
    slot = makePlate(this, key, player, name, lv, rank, legion);
  };
  const msg::battle_user& def = IPublicData::m_battle_info.def_user();
  if (!scripted) {
    plate(m_pDefenderPlate, "zjm_yhxx_tb_2", false, def.nickname(), def.lv(), def.rank(),
          def.legion_name());
  }
  plate(m_pPlayerPlate, "zjm_yhxx_tb_1", true, IPublicData::m_sNickName, IPublicData::m_nLv,
        IPublicData::m_nRank, IPublicData::m_legion_info.name());
  if (m_bPvpHud) {
    const msg::battle_start_info& record = IPublicData::m_battle_info;
    if (m_pRankWin) m_pRankWin->setString(ShareFunction::formatInt("%d", record.rank_point_win()));
    if (m_pRankLose)
      m_pRankLose->setString(ShareFunction::formatInt("%d", record.rank_point_lose()));
    // The two store figures are written here and not in DrawResource, which refreshes the amounts
    // and the bars. After a change of capacity the bars would follow at once, these texts with the
    // next call of initPlates.
    if (m_pGoldStore)
      m_pGoldStore->setString(ShareFunction::formatInt("%d", IPublicData::m_nGoldStore));
    if (m_pSteelStore)
      m_pSteelStore->setString(ShareFunction::formatInt("%d", IPublicData::m_nSteelStore));
  }
}

// Rebuilds the button instead of updating it, so that it shows the current getHitNum(). Without a
// boss panel the old button is still taken away and m_pHitButton stays null.
void CBattleBaseLayer::createHitButton() {
  if (m_pHitButton != nullptr) {
    m_pHitButton->removeFromParent();
    // Removal from the parent may destroy the button, so its pointer must leave this list too. The
    // erase compares addresses and does not touch the button itself.
    m_vecTroopButtons.erase(
        std::remove(m_vecTroopButtons.begin(), m_vecTroopButtons.end(), m_pHitButton),
        m_vecTroopButtons.end());
    m_pHitButton = nullptr;
  }
  if (m_pBossPanel == nullptr) return;
  CNodeButton* button = createTroopBtn("zd_jh_tb.png", 0, 0, getHitNum());
  if (button == nullptr) return;
  // The name is what leads a press through selectEvent to onHitButton.
  button->setName("btn_hit");
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  engine::Vec2 anchor(0.5f, 0.5f), offset;
  placement("btn_hit", anchor, offset);
  button->setPosition(offset);
  m_pBossPanel->addChild(button, 100);
  m_pHitButton = button;
}

// Results come back through the references. With a null bossPanel none of them is written, and the
// star slots are appended to the vector without clearing it, so a second call with the same vector
// would leave six.
void CBattleBaseLayer::makeDestructionPanel(engine::Node* bossPanel, engine::ui::Text*& caption,
                                            engine::Label*& number,
                                            std::vector<engine::Sprite*>& slots) {
  if (bossPanel == nullptr) return;
  UIConfig* ui = UIConfig::getUIConfig();
  auto place = [ui](const char* key, engine::Vec2& anchor, engine::Vec2& offset) {
    if (ui != nullptr) ui->getUIInfo("battle", RESOLUTION, key, anchor, offset);
  };
  engine::Vec2 anchor(0.5f, 0.5f), offset;
  place("battle_tip_68", anchor, offset);
  caption = text(CMsgTxt::getMsgTxt(kDestructionText), 45);
  caption->setName("battle_tip_68");
  caption->setPosition(offset);
  bossPanel->addChild(caption, 100);
  engine::Label* label = ShareFunction::getPicNum("0", true);
  // The system font stands in when no picture number can be made, so showPercent still has a label
  // to write to.
  if (label == nullptr) label = engine::Label::createWithSystemFont("0", kFont, 45 * uiScale());
  engine::Vec2 at;
  place("battle_percent", anchor, at);
  label->setName("battle_percent");
  label->setPosition(at);
  // The number and the percent sign are children of the caption, so the "battle_percent" offset is
  // measured from the caption's corner, and moving the caption moves them along.
  caption->addChild(label, 1000);
  number = label;
  engine::Sprite* sign = frameSprite("zd_bfh.png");
  sign->setTag(kPercentSignTag);
  sign->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The sign starts on the same point as the number. showPercent finds it by its tag and pushes it
  // to the right of the digits, so the two overlap until that has run.
  sign->setPosition(at);
  caption->addChild(sign, 1000);

  engine::Vec2 star;
  place("tytb_xx_bg", anchor, star);
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* back = frameSprite("tytb_xx_bg.png");
    // The name doubles as the state of the slot: lightStars renames it to "tytb_xx.png" once it is
    // lit.
    back->setName("tytb_xx_bg.png");
    // The slots stand 90 scaled units apart: with uiScale() at 1 they lie at star.x, star.x + 90
    // and star.x + 180.
    back->setPosition(engine::Vec2(star.x + 90 * uiScale() * static_cast<float>(i), star.y));
    bossPanel->addChild(back, 1000);
    slots.push_back(back);
  }
}

void CBattleBaseLayer::buildDestructionPanel() {
  // A caption that is already set means the panel is built. The check makes a repeated call
  // harmless, where it would otherwise stack a second panel and add three more slots to
  // m_vecStarBg.
  if (m_pBossPanel == nullptr || m_pPercentText != nullptr) return;
  makeDestructionPanel(m_pBossPanel, m_pPercentText, m_pPercentLabel, m_vecStarBg);
}

// Writes the number and then puts the percent sign against its right edge. The text is set just
// when it differs, while the sign is aligned on every call with a parent and a tagged sign.
void CBattleBaseLayer::showPercent(engine::Label* number, int percent) {
  if (number == nullptr) return;
  const std::string t = ShareFunction::formatInt("%d", percent);
  if (number->getString() != t) number->setString(t);
  if (engine::Node* parent = number->getParent()) {
    if (engine::Node* sign = parent->getChildByTag(kPercentSignTag)) {
      const engine::Size size = number->getContentSize();
      // Right edge = position + drawn width times the share of it right of the anchor. At x 100
      // with a width of 60, scale 1 and anchor 0.5 the sign goes to 130; a longer number pushes it
      // further.
      const float right = number->getPositionX() +
                          size.width * number->getScaleX() * (1 - number->getAnchorPoint().x);
      sign->setPositionX(right);
    }
  }
}

// Lights the slots from the left and does not put one out again. With three slots, 2 lights the
// first two, 5 stops at the third, and 0 or less does nothing. Slots lit earlier are skipped by
// their name, so repeated calls cost little.
void CBattleBaseLayer::lightStars(const std::vector<engine::Sprite*>& slots, int stars) {
  for (int i = 0; i < stars && i < static_cast<int>(slots.size()); ++i) {
    engine::Sprite* back = slots[static_cast<size_t>(i)];
    if (back->getName() == "tytb_xx.png") continue;
    ShareFunction::setSpriteFrameByName(back, "tytb_xx.png", 0);
    back->setName("tytb_xx.png");
  }
}

void CBattleBaseLayer::createStar(int stars) { lightStars(m_vecStarBg, stars); }

// Can be called often: a label is set just when its text has changed, which spares laying out the
// same text again. The loot labels show what is on offer, the other two what the player owns.
void CBattleBaseLayer::DrawResource() {
  if (!m_bPvpHud) return;
  auto set = [](engine::ui::Text* label, int value) {
    if (label == nullptr) return;
    const std::string t = ShareFunction::formatInt("%d", value);
    if (label->getString() != t) label->setString(t);
  };
  set(m_pLootGold, m_lootOnOffer.gold());
  set(m_pLootSteel, m_lootOnOffer.steel());
  set(m_pGoldLabel, IPublicData::m_nGold);
  set(m_pSteelLabel, IPublicData::m_nSteel);
  auto bar = [](engine::Node* node, int amount, int store) {
    if (node == nullptr) return;
    // A store of 0 gives an empty bar instead of a division by zero. 250 of 1000 becomes 25
    // percent and a scale of 0.25; an amount above the store stops at 1, so the bar does not run
    // out of its frame.
    const float percent =
        store > 0 ? static_cast<float>(amount) / static_cast<float>(store) * 100 : 0;
    node->setScaleX(std::min(100.0f, std::max(0.0f, percent)) / 100);
  };
  bar(m_pGoldBar, IPublicData::m_nGold, IPublicData::m_nGoldStore);
  bar(m_pSteelBar, IPublicData::m_nSteel, IPublicData::m_nSteelStore);
}

void CBattleBaseLayer::DrawCountDown() {
  if (m_pCountDown == nullptr) return;
  // The fraction is cut off, so 59.9 seconds show as 59, and a timer that has run below zero shows
  // as 0.
  const long seconds = m_fTimer > 0 ? static_cast<long>(m_fTimer) : 0;
  const std::string t = ShareFunction::formatTime2(seconds);
  // The last text is remembered, so the label is touched when the displayed time changes and not
  // on each call.
  if (t == m_sCountDown) return;
  m_sCountDown = t;
  m_pCountDown->setString(t);
}

// The tip rises 25 points while it fades for two seconds and is then removed by its own last
// action. The raw pointers in the callback hold because the action runs on the tip, which is a
// child of this layer.
void CBattleBaseLayer::DrawTip(const std::string& content) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::ui::Text* tip = text(content, 22);
  tip->setTextColor(engine::Color4B(255, 0, 0, 255));
  tip->setPosition(engine::Vec2(visible.width / 2, visible.height - 50));
  addChild(tip, 1000);
  tip->runAction(
      engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(2, engine::Vec2(0, 25)),
                                                     engine::FadeOut::create(2)),
                               engine::CallFunc::create([this, tip] { callbackTips(tip); })));
}

void CBattleBaseLayer::callbackTips(engine::Node* node) {
  if (node != nullptr) node->removeFromParent();
}

// Listens for the end of the "build" movement and goes over to "normal". Other events and
// movements are ignored, so the end of "normal" does not start it again.
void CBattleBaseLayer::animationEvent(engine::Armature* animation, engine::MovementEventType event,
                                      const std::string& movement) {
  if (animation == nullptr || event != engine::COMPLETE || movement != "build") return;
  animation->stopAllActions();
  if (engine::ArmatureAnimation* a = animation->getAnimation()) a->play("normal", -1, 1);
}

// kind is the tag of a panel, not a unit type; other values give null. Buttons are found by the
// name of their picture, so id 12 means "dwzs_tb_12.png".
engine::Node* CBattleBaseLayer::getUINode(int kind, int id) {
  if (kind == kTroopPanelTag) {
    return findBarButton("troop_view", ShareFunction::formatInt("dwzs_tb_%d.png", id));
  }
  if (kind == kBossPanelTag) {
    if (engine::Node* boss =
            findBarButton("boss_view", ShareFunction::formatInt("dwzs_tb_%d.png", id))) {
      return boss;
    }
    // The boss view also holds skill buttons. An id is tried as a unit first, so if both pictures
    // are present the unit's button is the one returned.
    return findBarButton("boss_view", ShareFunction::formatInt("jn_xtu_%d.png", id));
  }
  return nullptr;
}

// Both flags are set before the request goes out, so they already hold when the answer arrives.
// m_bSearching is already true when btn_next led here; setting it again covers a direct call.
void CBattleBaseLayer::searchNext() {
  m_bSearching = true;
  m_bPickSent = true;
  auto request = baserequests::WithIdentity<msg::pick_enemy_random_send>();
  request.set_type(IPublicData::m_nBattleType);
  baserequests::Send(40, request);
}

void CBattleBaseLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Acts on release alone, so a press that is dragged off or cancelled triggers nothing.
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return;
  const std::string& name = button->getName();
  if (name == "btn_end") {
    // The callback may run after the layer has left its scene. The held reference keeps the object
    // alive until then, and the getParent() check tells whether it is still on display; without
    // the first, the second would read a dead object.
    auto self = engine::hold(this);
    if (m_bStarted) {
      CTipsLayer* tips = CTipsLayer::create();
      if (tips == nullptr) return;
      // Lifts the dialog above the HUD, whose elements are added to this layer at 1000.
      tips->setLocalZOrder(1045);
      tips->setDesc(CMsgTxt::getMsgTxt(223));
      tips->setBtnName(CMsgTxt::getMsgTxt(221));
      tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
      tips->setCallFunc([this, self] {
        if (getParent() != nullptr) giveUp();
      });
    } else {
      // Leaving stops the countdown: it must not start a battle (and send
      // its start) that the screen then leaves without an end.
      m_bLeaving = true;
      unscheduleUpdate();
      CTransitionLayer::createWithCallback([this, self] {
        if (getParent() != nullptr) returnBase();
      });
    }
  } else if (name == "btn_next") {
    // Checked before the flag is set and the transition begins, so a refused press leaves the
    // countdown running. Gold equal to the price is enough.
    if (IPublicData::m_nGold < IPublicData::getPvpGold()) {
      CPromptMsg::createMsg(3);
      return;
    }
    auto self = engine::hold(this);
    // From the press on the countdown's start waits for the search's answer.
    m_bSearching = true;
    CTransitionLayer::createWithCallback([this, self] {
      if (getParent() != nullptr) searchNext();
    });
  } else if (name == "btn_acc") {
    onSpeedButton(button);
  } else if (name == "btn_hit") {
    onHitButton(button);
  }
}

void CBattleBaseLayer::onSpeedButton(CNodeButton* button) { stepSpeed(button); }

// Steps 1, 2, 3, 4 and back to 1: a stored 3 leaves rest 3 and gives 4, a stored 4 leaves rest 0
// and gives 1. A step above the VIP limit shows a prompt and falls back to 1, so with a limit of 2
// the presses alternate between 2 and 1.
void CBattleBaseLayer::stepSpeed(CNodeButton* button) {
  const int rest = userInt(button) % 4;
  int speed = rest == 0 ? 1 : rest + 1;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // Without the VIP table the limit is 1, so speeding up is refused.
  const int limit = vip != nullptr ? vip->getAccMax(vipLevel()) : 1;
  if (limit < speed) {
    CPromptMsg::createMsg(821);
    speed = 1;
  }
  setUserInt(button, speed);
  if (auto* normal = dynamic_cast<engine::Sprite*>(button->getNodeNormal())) {
    ShareFunction::setSpriteFrameByName(normal, "tyan_js_%dx_btn.png", speed);
  }
  button->getNodeNormal()->setName(ShareFunction::formatInt("tyan_js_%dx_btn.png", speed));
  // The time scale is set on the Director and not on this layer, so it is not confined to the
  // battle's own nodes.
  engine::Director::getInstance()->setTimeScale(static_cast<float>(speed));
}

// With no hits left but purchases still open, the dialog comes first. There is no return after it,
// so the button is selected and the kind becomes SELECT_HIT whether or not a purchase follows.
void CBattleBaseLayer::onHitButton(CNodeButton* button) {
  if (getHitNum() < 1 && m_nHitPurchasesLeft > 0) {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips != nullptr) {
      // With the battle's other dialogs: at the tips' own z-order it would
      // stand under the war's and the elite battle's screens, whose touches
      // would take its OK.
      tips->setLocalZOrder(1045);
      tips->setTitle(CMsgTxt::getMsgTxt(52));
      std::string desc;
      // The order of the numbers must match the placeholders of text 99: price, purchases left,
      // purchases in total.
      ShareFunction::formatInts(CMsgTxt::getMsgTxt(99),
                                {kHitPrice, m_nHitPurchasesLeft, kHitPurchases}, desc);
      tips->setDesc(desc);
      tips->setCost(kHitPrice, RES_DIAMOND);
      // For whole numbers this is the same as having less than the price: exactly kHitPrice
      // diamonds keep OK enabled.
      if (IPublicData::m_nDiamond <= kHitPrice - 1) tips->setOKBtnDisable();
      // Only this screen reads the reply: once it has gone, OK buys nothing.
      tips->setCallFunc([this, self = engine::hold(this)] {
        if (getParent() == nullptr) {
          engine::log("CBattleBaseLayer: purchase confirmed after the screen left, nothing sent");
          return;
        }
        // Counted when the request is sent, before any answer, so the counter stands for hits
        // asked for and not for hits granted.
        ++m_nHitsAsked;
        baserequests::Send(43, baserequests::WithIdentity<msg::buy_hit_send>());
      });
    }
  }
  setCurSelectItem(button);
  m_nSelectKind = SELECT_HIT;
}

// Moves and ends both go to m_touch with the full list of touches, so the state of a gesture lives
// there and not in this layer.
void CBattleBaseLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesMoved(touches);
}

void CBattleBaseLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesEnded(touches);
}
