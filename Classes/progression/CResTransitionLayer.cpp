/*
 * Lets the player choose a card, pay for one or ten draws and watch the rewards fly into place.
 * init builds the widgets, and buildCards makes the cards from a price list that must be stored
 * first. A press goes through selectEvent to buy, which checks the balance, sets m_bAwaiting and
 * sends the request; receMsg accepts a reply only while that flag is set. The reply then plays the
 * opening or goes straight to playShowRewardAction, and endReveal brings the buttons back when the
 * last item lands or a tap skips ahead. Tags and user ints on the nodes carry card types, counts
 * and crit data between these steps.
 */
#include "progression/CResTransitionLayer.h"

#include <algorithm>
#include <vector>

#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CAnimation.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

using engine::ui::Button;
using engine::ui::Widget;

namespace {

const char* const kScreen = "CResTransitionLayer";
const char* const kFont = "Microsoft YaHei";
constexpr int kCloseKey = 99;
constexpr int kCloseSound = 110;
constexpr int kCardSound = 117;
constexpr int kFlySound = 118;
constexpr int kCritSound = 119;
constexpr int kCloudAnimation = 570;
constexpr int kGlowAnimation = 571;
constexpr int kStartAnimation = 572;  // + RESOLUTION - 1
constexpr int kAuraAnimation = 580;
constexpr int kShortText = 3;
constexpr int kShortDiamondsText = 27;
constexpr int kRechargeText = 28;
constexpr int kBackText = 812;
constexpr int kDescText = 960;
constexpr int kChooseText = 963;
constexpr int kBuyText = 964;
constexpr int kAgainText = 965;
// Stages handed to onActionEnd: the first two come from the opening's timers, the last from an
// item that has finished its flight.
constexpr int kStageTitle = 0, kStageReveal = 1, kStageArrived = 5;

// Draw kind 1 offers card types 1 to 3; any other kind gets types 4 and 5.
const int kKind1Types[] = {1, 2, 3};
const int kKind2Types[] = {4, 5};

// Frame names for one card: its body, the icon frame and the small picture beside the description.
// buildCards picks the entry with type - 1.
struct CardLook {
  const char* picture;
  const char* iconFrame;
  const char* yields;
};
// Card type 1 to 5.
const CardLook kCards[] = {
    {"zyzh_xxbg_01.png", "zyzh_tbbgk_01.png", "zjm_hnyj_tb.png"},
    {"zyzh_xxbg_02.png", "zyzh_tbbgk_02.png", "zjm_ynyj_tb.png"},
    {"zyzh_xxbg_03.png", "zyzh_tbbgk_03.png", "zjm_anyj_tb.png"},
    {"zyzh_xxbg_04.png", "zyzh_tbbgk_04.png", "zjm_mhsp_tb.png"},
    {"zyzh_xxbg_05.png", "zyzh_tbbgk_05.png", "zjm_boss5_tb.png"},
};

// Reward kinds 1 to 11 of a draw's reply.
const char* const kRewardIcons[] = {
    "zyzh_gt_tb.png",    "zyzh_hj_tb.png",    "zyzh_jnd_tb.png", "zyzh_dzyj_tb.png",
    "zyzh_hn_tb.png",    "zyzh_yn_tb.png",    "zyzh_an_tb.png",  "zyzh_boss4_tb.png",
    "zyzh_boss5_tb.png", "zyzh__jhsp_tb.png", "zyzh_mhsp_tb.png",
};

// The currency icon of consume_type 1 to 3; null for any other.
const char* currencyIcon(int consumeType) {
  switch (consumeType) {
    case 1: return "zjm_gt_tb.png";
    case 2: return "zjm_hj_tb.png";
    case 3: return "zjm_zs_tb.png";
    default: return nullptr;
  }
}

// Knows the same three currencies as currencyIcon; the two must stay in step, or a card could be
// shown that buy refuses. On false, balance is left untouched.
bool balanceOf(int consumeType, int& balance) {
  switch (consumeType) {
    case 1: balance = IPublicData::m_nSteel; return true;
    case 2: balance = IPublicData::m_nGold; return true;
    case 3: balance = IPublicData::m_nDiamond; return true;
    default: return false;
  }
}

// This is the node name under which buildCards stores a card and card() finds it again: type 2
// gives "zyzh_xxbg_2". It is not the picture's file name, which has two digits.
std::string cardName(int type) { return ShareFunction::formatInt("zyzh_xxbg_%d", type); }

// Gives an empty string when the text cannot be formatted, so the button merely loses its title.
std::string countText(int id, int count) {
  std::string out;
  return ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), {count}, out) ? out : std::string();
}

engine::Label* label(const std::string& text) {
  return engine::Label::createWithSystemFont(text, kFont, uiScaled(36));
}

// A frame of the loaded sheets; null, with one line, when none has it.
engine::Sprite* picture(const std::string& name) { return frameSpriteIfAny(name, kScreen); }

// One frame serves all three button states; the response to a press comes from the pressed action
// instead.
Button* button(const char* name, const char* frame) {
  Button* b = Button::create(frame, frame, frame, Widget::TextureResType::PLIST);
  b->setName(name);
  b->setPressedActionEnabled(true);
  b->setTitleFontName(kFont);
  b->setTitleFontSize(uiScaled(36));
  return b;
}

// A missing parent or child is passed over. Callers rely on this, since "heiyun" and "bg_action"
// exist only if their animations could be made.
void show(engine::Node* parent, const char* name, bool visible) {
  if (parent == nullptr) return;
  if (engine::Node* node = parent->getChildByName(name)) node->setVisible(visible);
}

// The item's final place in the reward panel of size `panel`, and its jump.
engine::Vec2 finalPlace(const engine::Size& panel, int index, bool single, float* height) {
  // Items 5 to 9 sit in the lower row and jump less high. The pointer may be null, as it is when
  // stopRewordAction only needs the place.
  if (height != nullptr) *height = index >= 5 ? 188.f : 288.f;
  if (single) return engine::Vec2(panel.width / 2, panel.height / 2);
  // Five columns, each item centred in its own. In a 1000x400 panel the step is 200, so index 2
  // lands at (500, 300) and index 7, column 2 of the lower row, at (500, 100).
  const int step = saturate::truncToInt(panel.width / 5);
  const int column = index >= 5 ? index - 5 : index;
  return engine::Vec2(panel.width / 10 + column * step, index >= 5 ? panel.height / 4 : panel.height * 3 / 4);
}

}  // namespace

CResTransitionLayer* CResTransitionLayer::createWithConsumeInfos(
    const msg::get_transform_res_consume_info_reply& infos, int kind) {
  // A second price list (two openers asked) opens no second screen over the first.
  if (getResTransitionLayer() != nullptr) {
    engine::log("CResTransitionLayer: already open, the prices of kind %d are not shown", kind);
    return nullptr;
  }
  return engine::createWith<CResTransitionLayer>([&infos, kind](CResTransitionLayer* layer) {
    // init chooses the title by the draw kind and builds the cards from the prices, so both must
    // be set before it runs.
    layer->setConsumeInfos(infos, kind);
    return layer->init();
  });
}

// The cast gives null when the tag belongs to a node of another class.
CResTransitionLayer* CResTransitionLayer::getResTransitionLayer() {
  return dynamic_cast<CResTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_RES_TRANSITION));
}

// Keeps its own copy of the prices; cards already built do not change until the next buildCards.
void CResTransitionLayer::setConsumeInfos(const msg::get_transform_res_consume_info_reply& infos,
                                          int kind) {
  m_consumeInfos = infos;
  m_nDrawKind = kind;
}

CResTransitionLayer::~CResTransitionLayer() {
  m_touch.detach();
  // Lua was told of the opening only if m_bOpened is set, so a layer that failed in init reports
  // no closing either.
  if (!m_bOpened) return;
  LuaFunc::callLayerClose(LAYER_TAG_RES_TRANSITION);
  UIConfig* ui = UIConfig::getUIConfig();
  const std::string sheet = ui != nullptr ? ui->getPlist(kLayout, RESOLUTION) : std::string();
  if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool CResTransitionLayer::init() {
  engine::log("before CResTransition::init");
  engine::Director* director = engine::Director::getInstance();
  if (!engine::Layer::init() || director->getRunningScene() == nullptr) return false;
  UIConfig* ui = UIConfig::getUIConfig();
  loadSheet(ui != nullptr ? ui->getPlist(kLayout, RESOLUTION) : std::string(), kName);

  const engine::Size visible = director->getVisibleSize();
  const engine::Size design = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0
                                  ? DEFAULT_RESOLUTION
                                  : visible;
  // The smaller ratio keeps the whole panel in view: a 960x640 design on a 1136x640 view gives
  // min(1, 1.18) = 1, with free space left at the sides.
  const float s = std::min(visible.height / design.height, visible.width / design.width);
  const std::string bgFile = ShareFunction::formatInt("ui/zyzh_bg@%d.png", RESOLUTION);
  engine::Sprite* bg = engine::Sprite::create(bgFile);
  // Here a missing background ends init, and the screen does not open.
  if (bg == nullptr) {
    engine::log("CResTransitionLayer: no background %s", bgFile.c_str());
    return false;
  }
  bg->setName("layer_bg");
  bg->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(bg);

  // The widgets hang below this node and are later found by name, so renaming one also means
  // changing its lookups.
  m_pPanel = engine::Node::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(design);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pPanel->setScale(s);
  addChild(m_pPanel);
  const float W = design.width, H = design.height;

  UIConfig::Placement at;
  // Each call overwrites the same placement, so a widget has to read its values before the next
  // key is asked for. A failed lookup ends init with false.
  auto need = [&at](const char* key) { return seekPlacement(kLayout, key, at, kScreen); };
  auto selectTo = [this](Button* b) {
    b->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  };

  if (!need("resTran_close_btn")) return false;
  Button* close = button("close_btn", "tyan_hb_gb_btn.png");
  close->setAnchorPoint(at.anchor);
  close->setPosition(engine::Vec2(W - at.offset.x, H - at.offset.y));
  // getUINode finds the button by this number; the cards' keys start at 100, so they cannot
  // collide with it.
  setUserInt(close, kCloseKey);
  selectTo(close);
  m_pPanel->addChild(close);

  // The clouds are optional, but once the animation exists its placement is required.
  if (CAnimation* clouds = CAnimation::createAnimation(kCloudAnimation, engine::Vec2::ZERO)) {
    if (!need("resTran_heid_action")) return false;
    clouds->setName("heiyun");
    clouds->setAnchorPoint(at.anchor);
    clouds->setPosition(engine::Vec2(W / 2, H / 2 - at.offset.y));
    // Negative orders keep the effects behind the widgets: the opening at -7, the aura at -6, the
    // clouds at -5 and the dimming at -1, with cards and buttons at 0.
    m_pPanel->addChild(clouds, -5);
  }
  if (CAnimation* aura = CAnimation::createAnimation(kAuraAnimation, engine::Vec2::ZERO)) {
    if (!need("resTran_beij_action")) return false;
    aura->setName("bg_action");
    aura->setAnchorPoint(at.anchor);
    aura->setPosition(engine::Vec2(W / 2, H / 2));
    // Stays hidden until the reveal stage calls setShowRewardBgAction.
    aura->setVisible(false);
    m_pPanel->addChild(aura, -6);
  }

  if (!need("resTran_reword_node")) return false;
  engine::Node* rewards = engine::Node::create();
  rewards->setName("reword_panel");
  rewards->setContentSize(at.size);
  rewards->setAnchorPoint(at.anchor);
  rewards->setPosition(engine::Vec2(W / 2, at.offset.y));
  // Reward items become children of this node; setShowLayer shows it in the reward state and
  // empties it on each change of state.
  rewards->setVisible(false);
  m_pPanel->addChild(rewards);

  if (!need("resTran_title_sp")) return false;
  // Both titles share one place and only one is meant to show: the first while choosing, the
  // second once onActionEnd reaches the title stage.
  for (const char* name : {"zhuan_huan_title", "shou_huo_title"}) {
    const bool reward = std::string(name) == "shou_huo_title";
    const char* frame = reward ? "zyzh_zysh_wz.png" : m_nDrawKind == 1 ? "zyzh_zyzh_wz.png" : "zyzh_spzh_wz.png";
    engine::Sprite* title = frameSprite(frame);
    title->setName(name);
    title->setAnchorPoint(at.anchor);
    title->setPosition(engine::Vec2(W / 2, H - at.offset.y));
    title->setVisible(!reward);
    m_pPanel->addChild(title);
  }

  if (!need("resTran_again_bug_btn")) return false;
  Button* again = button("again_bug_btn", "tyan_hs_hb_btn.png");
  again->setAnchorPoint(at.anchor);
  again->setPosition(engine::Vec2(W / 2 - at.offset.x, at.offset.y));
  // Hidden until a reveal ends. Its card type and draw count are filled in by
  // setAgainBugResBtnData and again from the reply.
  again->setVisible(false);
  selectTo(again);
  m_pPanel->addChild(again);

  if (!need("resTran_back_btn")) return false;
  Button* back = button("back_btn", "tyan_ls_hb_btn.png");
  back->setAnchorPoint(at.anchor);
  back->setPosition(engine::Vec2(W / 2 + at.offset.x, at.offset.y));
  back->setTitleText(CMsgTxt::getMsgTxt(kBackText));
  back->setVisible(false);
  selectTo(back);
  m_pPanel->addChild(back);

  createResNode(m_pPanel);
  if (m_nDrawKind == 1)
    createSelectResNode(m_pPanel);
  else
    createSelectResNode2(m_pPanel);

  m_touch.attach(this, true);
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_POPUP_Z, LAYER_TAG_RES_TRANSITION, kName) == nullptr)
    return false;
  // Set after the layer has joined the scene, so the open and close calls to Lua stay paired.
  m_bOpened = true;
  LuaFunc::callLayerOpen(LAYER_TAG_RES_TRANSITION);
  engine::log("after CResTransition::init");
  return true;
}

// Builds the strip with the diamond balance. Without its placement there is no strip, and
// updateResNum then finds nothing to change.
void CResTransitionLayer::createResNode(engine::Node* panel) {
  if (panel == nullptr) return;
  UIConfig::Placement at;
  if (!UIConfig::placement(kLayout, "resTran_own_res_num", at)) return;
  const engine::Size size = panel->getContentSize();
  engine::Sprite* strip = frameSprite("zyzh_zysl_bgk.png");
  strip->setName(ShareFunction::formatInt("res_%d", 2));
  strip->setAnchorPoint(at.anchor);
  strip->setPosition(engine::Vec2(size.width / 2, size.height - at.offset.y));
  panel->addChild(strip);
  const engine::Size box = strip->getContentSize();
  engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
  icon->setAnchorPoint(engine::Vec2(0, 0.5f));
  icon->setPosition(engine::Vec2(10, box.height / 2));
  strip->addChild(icon);
  engine::Label* count = label(ShareFunction::formatInt("%d", IPublicData::m_nDiamond));
  count->setName("res_num");
  count->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The number starts 10 to the right of the icon, which itself starts at 10: a 40 wide icon puts
  // it at 60.
  count->setPosition(engine::Vec2(10 + icon->getContentSize().width + 10, box.height / 2));
  strip->addChild(count);
}

// Finds the label by the names createResNode gave it and writes the balance held in IPublicData at
// that moment.
void CResTransitionLayer::updateResNum() {
  if (m_pPanel == nullptr) return;
  engine::Node* strip = m_pPanel->getChildByName(ShareFunction::formatInt("res_%d", 2));
  auto* count = strip != nullptr ? dynamic_cast<engine::Label*>(strip->getChildByName("res_num")) : nullptr;
  if (count != nullptr) count->setString(ShareFunction::formatInt("%d", IPublicData::m_nDiamond));
}

void CResTransitionLayer::createSelectResNode(engine::Node* panel) {
  buildCards(panel, kKind1Types, 3);
}

void CResTransitionLayer::createSelectResNode2(engine::Node* panel) {
  buildCards(panel, kKind2Types, 2);
}

// Makes one card for each listed type that has a price. It also runs when the player comes back
// from the rewards, because playCardsAction leaves the old cards shrunk to nothing in the middle
// of the panel.
void CResTransitionLayer::buildCards(engine::Node* panel, const int* types, int count) {
  if (panel == nullptr) return;
  // The order matters: the references below pick placements by index, so a key moved here needs
  // its index moved too.
  const char* keys[] = {"resTran_choose_res",  "resTran_clipping_stencil", "resTran_icon_bg",
                        "resTran_desc_lab",    "resTran_skip_btn",         "resTran_one_sp",
                        "resTran_bug_one_btn", "resTran_ten_sp",           "resTran_bug_ten_btn"};
  UIConfig::Placement p[9];
  for (int k = 0; k < 9; ++k) {
    // All nine lookups come before the first card is touched, so a missing one leaves the present
    // cards as they are.
    if (!seekPlacement(kLayout, keys[k], p[k], kScreen)) return;  // no cards
  }
  const UIConfig::Placement &choose = p[0], &stencilAt = p[1], &iconAt = p[2], &descAt = p[3],
                            &skipAt = p[4], &oneAt = p[5], &oneBtnAt = p[6], &tenAt = p[7],
                            &tenBtnAt = p[8];
  const float W = panel->getContentSize().width;
  const float gap = choose.size.width;
  auto selectTo = [this](Button* b) {
    b->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  };
  auto nine = [](Button* b, const UIConfig::Placement& at) {
    b->setScale9Enabled(true);
    b->setCapInsets(at.rect);
    b->setContentSize(at.size);
    b->setAnchorPoint(at.anchor);
  };

  for (int i = 0; i < count; ++i) {
    const int N = types[i];
    // A rebuild replaces the card.
    panel->removeChildByName(cardName(N));
    msg::consume_info price;
    // The old card is already gone at this point, so a type without a price or with an unknown
    // currency leaves a gap.
    if (!getConsumeInfoByType(N, price) || currencyIcon(price.consume_type()) == nullptr) continue;
    const CardLook& look = kCards[N - 1];
    engine::Sprite* cardSprite = frameSprite(look.picture);
    cardSprite->setName(cardName(N));
    cardSprite->setAnchorPoint(choose.anchor);
    const float cw = cardSprite->getContentSize().width, ch = cardSprite->getContentSize().height;
    float x = W / 2;
    // Type 2 keeps the middle, with 1 and 3 one card width and one gap to either side. With W
    // 1920, a card of 400 and a gap of 50 they stand at 510, 960 and 1410. Types 4 and 5 take the
    // quarter points, 480 and 1440.
    switch (N) {
      case 1: x = W / 2 - (cw + gap); break;
      case 3: x = W / 2 + (cw + gap); break;
      case 4: x = W / 4; break;
      case 5: x = W * 3 / 4; break;
      default: break;
    }
    cardSprite->setPosition(engine::Vec2(x, choose.offset.y));
    panel->addChild(cardSprite);

    // The card's window has a slanted bottom and top edge.
    engine::DrawNode* stencil = engine::DrawNode::create();
    // The left bottom corner is raised by offset.x and the right top corner lowered by offset.y. A
    // 400x600 card with offsets 40 and 30 gives (0, 40), (400, 0), (400, 570) and (0, 600).
    const engine::Vec2 corners[] = {engine::Vec2(0, stencilAt.offset.x), engine::Vec2(cw, 0),
                                    engine::Vec2(cw, ch - stencilAt.offset.y), engine::Vec2(0, ch)};
    stencil->drawPolygon(corners, 4, engine::Color4F::WHITE, 0, engine::Color4F::WHITE);
    // Cuts the info panel to the card's shape; the panel is twice as high as the card, so about
    // half of it shows at a time.
    engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
    clipper->setName("notice_clipper");
    clipper->setContentSize(engine::Size(cw, ch));
    clipper->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    clipper->setPosition(engine::Vec2(cw / 2, ch / 2));
    cardSprite->addChild(clipper);

    const float iw = cw, ih = 2 * ch;
    engine::Node* info = engine::Node::create();
    info->setName("info_panel");
    info->setContentSize(engine::Size(iw, ih));
    // At y 0 the lower half, with the buy buttons, fills the window; at -ch the upper half does.
    // The chosen card therefore comes back with its buy side open after a rebuild.
    info->setPosition(engine::Vec2(0, N == m_nSelectType ? 0 : -ch));
    clipper->addChild(info);

    // The choose side (upper half).
    engine::Sprite* iconFrame = frameSprite(look.iconFrame);
    iconFrame->setAnchorPoint(iconAt.anchor);
    iconFrame->setPosition(engine::Vec2(iw / 2, ih - iconAt.offset.y));
    info->addChild(iconFrame);
    engine::Label* desc = label(CMsgTxt::getMsgTxt(kDescText));
    desc->setAnchorPoint(descAt.anchor);
    desc->setPosition(engine::Vec2(iw / 2, ih * 3 / 4 - descAt.offset.y));
    info->addChild(desc);
    engine::Sprite* yields = frameSprite(look.yields);
    yields->setAnchorPoint(engine::Vec2(0, 0.5f));
    yields->setPosition(engine::Vec2(desc->getPositionX() + desc->getContentSize().width / 2 + descAt.size.width,
                                     ih * 3 / 4 - descAt.offset.y - desc->getContentSize().height / 2));
    info->addChild(yields);
    Button* skip = button("btn_skip", "tyan_hs_btn.png");
    nine(skip, skipAt);
    skip->setPosition(engine::Vec2(iw / 2, ih / 2 + skipAt.offset.y));
    skip->setTitleText(CMsgTxt::getMsgTxt(kChooseText));
    // The tag tells selectEvent and buy which card type was pressed. The user int is the separate
    // key for getUINode: 200 for choosing card 2, 201 for its single draw and 202 for its ten.
    skip->setTag(N);
    setUserInt(skip, 100 * N);
    selectTo(skip);
    info->addChild(skip);

    // The buy side (lower half): one draw, then ten.
    struct Side {
      const UIConfig::Placement& icon;
      const UIConfig::Placement& btn;
      const char* name;
      int draws;
      int price;
      float iconY;
      float btnY;
    };
    // With ih 1200, the single draw's price hangs below 600 and its button sits above 300; the ten
    // draws' price hangs below 300 and their button sits above 0.
    const Side sides[] = {
        {oneAt, oneBtnAt, "btn_buy_one", 1, price.bug_one_consume(), ih / 2 - oneAt.offset.y,
         ih / 4 + oneBtnAt.offset.y},
        {tenAt, tenBtnAt, "btn_buy_ten", 10, price.bug_ten_consume(), ih / 4 - tenAt.offset.y,
         tenBtnAt.offset.y},
    };
    for (const Side& side : sides) {
      engine::Sprite* coin = frameSprite(currencyIcon(price.consume_type()));
      coin->setAnchorPoint(side.icon.anchor);
      coin->setPosition(engine::Vec2(iw / 2 - side.icon.offset.x, side.iconY));
      info->addChild(coin);
      engine::Label* amount = label(ShareFunction::formatInt("%d", side.price));
      amount->setAnchorPoint(engine::Vec2(0, 0.5f));
      // The amount is a child of the coin, so it moves with it, starting 10 beyond its right edge.
      amount->setPosition(engine::Vec2(coin->getContentSize().width + 10, coin->getContentSize().height / 2));
      coin->addChild(amount);
      Button* buyBtn = button(side.name, "tyan_hs_btn.png");
      nine(buyBtn, side.btn);
      buyBtn->setPosition(engine::Vec2(iw / 2, side.btnY));
      buyBtn->setTitleText(countText(kBuyText, side.draws));
      buyBtn->setTag(N);
      setUserInt(buyBtn, 100 * N + (side.draws == 1 ? 1 : 2));
      selectTo(buyBtn);
      info->addChild(buyBtn);
    }
  }
}

// The first entry of the type wins. Each entry visited is copied to out, so after a false return
// out may hold the price of another type; callers must go by the result.
bool CResTransitionLayer::getConsumeInfoByType(int type, msg::consume_info& out) const {
  for (const msg::consume_info& info : m_consumeInfos.consume_infos()) {
    out = info;
    if (info.type() == type) return true;
  }
  return false;
}

// Null before the panel exists or when no card was made for this type.
engine::Node* CResTransitionLayer::card(int type) const {
  return m_pPanel != nullptr ? m_pPanel->getChildByName(cardName(type)) : nullptr;
}

// Walks from the card through its clipper to the sliding panel and gives null if a link is absent.
engine::Node* CResTransitionLayer::infoPanel(int type) const {
  engine::Node* c = card(type);
  engine::Node* clipper = c != nullptr ? c->getChildByName("notice_clipper") : nullptr;
  return clipper != nullptr ? clipper->getChildByName("info_panel") : nullptr;
}

// Raises the info panel to y 0, which brings the buy side into the window.
void CResTransitionLayer::moveToTop(int type) { slide(type, true); }

// Lowers the panel by one card height, which brings back the choose side.
void CResTransitionLayer::moveToBottom(int type) { slide(type, false); }

void CResTransitionLayer::slide(int type, bool up) {
  engine::Node* c = card(type);
  engine::Node* info = infoPanel(type);
  // The info panel is reached through the card, so past this check the card is not null either.
  if (info == nullptr) return;
  auto* choose = dynamic_cast<Button*>(info->getChildByName("btn_skip"));
  const engine::Vec2 to(0, up ? 0 : -c->getContentSize().height);
  // A slide still under way is dropped so that two moves do not pull at the same panel. Its
  // closing callback is dropped with it, and the new sequence enables the choose button instead.
  info->stopAllActions();
  info->runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, to),
                                           guarded([choose] {
                                             // onMoveActionFinish: the card can be chosen again.
                                             if (choose != nullptr) choose->setEnabled(true);
                                           })));
}

// Wraps a step for use in an action sequence. Whether the layer is alive is asked when the step
// comes due, not when it is made, so fn is skipped if the screen has closed in between. The
// callback carries its own hold on the layer.
engine::FiniteTimeAction* CResTransitionLayer::guarded(const std::function<void()>& fn) {
  auto self = engine::hold(this);
  return engine::CallFunc::create([self, this, fn] {
    if (alive()) fn();
  });
}

// One listener for the buttons, told apart by node name. Only a completed press counts, and none
// is taken once the layer is no longer alive.
void CResTransitionLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || !alive()) return;
  auto* widget = dynamic_cast<Button*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "close_btn") {
    runAction(engine::RemoveSelf::create());
  } else if (name == "btn_skip") {
    // The button stays disabled until a slide of this card ends. If card 1 is open and card 3 is
    // pressed, 1 slides down, m_nSelectType becomes 3 and 3 slides up; a value of 0 means no card
    // is open yet.
    widget->setEnabled(false);
    if (m_nSelectType != 0) moveToBottom(m_nSelectType);
    m_nSelectType = widget->getTag();
    moveToTop(m_nSelectType);
  } else if (name == "back_btn") {
    // The next draw starts from the cards again and so plays the opening. The reward state is
    // cleared first, then the cards are rebuilt, as the flown ones cannot be seen any more.
    m_nPlayStart = 1;
    setShowLayer(EN_SHOW_CHOOSE);
    if (m_nDrawKind == 1)
      createSelectResNode(m_pPanel);
    else
      createSelectResNode2(m_pPanel);
  } else if (name == "btn_buy_one" || name == "btn_buy_ten" || name == "again_bug_btn") {
    buy(widget);
  }
}

// Serves the two buy buttons of a card and the button for another draw, since all three carry the
// card type as their tag. An unknown price or currency ends it without a message.
void CResTransitionLayer::buy(Button* pressed) {
  // One draw at a time: a second press while the server is asked pays nothing.
  if (m_bAwaiting) return;
  const int t = pressed->getTag();
  msg::consume_info price;
  if (!getConsumeInfoByType(t, price)) return;
  int balance = 0;
  if (!balanceOf(price.consume_type(), balance)) return;
  const std::string& name = pressed->getName();
  int count = 1, cost = price.bug_one_consume();
  if (name == "btn_buy_ten") {
    count = 10;
    cost = price.bug_ten_consume();
  } else if (name == "again_bug_btn") {
    // This button keeps its draw count in the user int, 1 or 10 after a shown reveal. Any count
    // other than 1 is charged the price of ten.
    count = userInt(pressed);
    cost = count == 1 ? price.bug_one_consume() : price.bug_ten_consume();
  }
  // A balance equal to the cost is enough. The return below leaves the button enabled and
  // m_bAwaiting unset, so the player can try again.
  if (balance < cost) {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    if (price.consume_type() == 3) {
      tips->setDesc(CMsgTxt::getMsgTxt(kShortDiamondsText));
      tips->setBtnName(CMsgTxt::getMsgTxt(kRechargeText));
      // The callback captures nothing from this layer and looks the base layer up when it runs, so
      // it does not depend on this screen still being there.
      tips->setCallFunc([] {
        if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->callFuncOpenRechargeLayer(kName);
      });
    } else {
      tips->setDesc(CMsgTxt::getMsgTxt(kShortText));
    }
    return;
  }
  CCommonHandleMsg* common = CCommonHandleMsg::getInstance();
  if (common == nullptr) return;
  pressed->setEnabled(false);
  setAgainBugResBtnData(t, count);
  // Set before the request goes out, because receMsg ignores a reply that finds the flag unset.
  m_bAwaiting = true;
  common->sendTransformRes(price.consume_type(), cost, t, count);
}

// Prepares the button for another draw with the same type and count. It and the back button stay
// hidden until endReveal shows them.
void CResTransitionLayer::setAgainBugResBtnData(int type, int count) {
  if (m_pPanel == nullptr) return;
  if (auto* again = dynamic_cast<Button*>(m_pPanel->getChildByName("again_bug_btn"))) {
    again->setTag(type);
    setUserInt(again, count);
    again->setTitleText(countText(kAgainText, count));
    again->setVisible(false);
  }
  show(m_pPanel, "back_btn", false);
}

// Ends the wait, so that buy can send again, and enables the two buy buttons of the given card.
void CResTransitionLayer::setBtnEnabled(int type) {
  m_bAwaiting = false;
  show(m_pPanel, "close_btn", true);
  engine::Node* info = infoPanel(type);
  // The flag and the close button are dealt with before this check, so a missing card cannot hold
  // them up.
  if (info == nullptr) return;
  for (const char* name : {"btn_buy_one", "btn_buy_ten"})
    if (auto* b = dynamic_cast<Button*>(info->getChildByName(name))) b->setEnabled(true);
}

// Switches between choosing and rewards. Both ways drop the dimming layer and the old items, so a
// new reveal starts with an empty reward panel.
void CResTransitionLayer::setShowLayer(int state) {
  m_nShowType = state;
  if (m_pPanel == nullptr) return;
  if (state == EN_SHOW_REWARD) {
    // The titles and the aura are left alone here. After an opening the timed stages change them;
    // on a repeated draw they are already as the last reveal left them.
    show(m_pPanel, "heiyun", false);
  } else {
    show(m_pPanel, "heiyun", true);
    // The opening is removed on the way back, and the widgets return to how init set them up.
    m_pPanel->removeChildByName("start_action");
    show(m_pPanel, "zhuan_huan_title", true);
    show(m_pPanel, "shou_huo_title", false);
    show(m_pPanel, "again_bug_btn", false);
    show(m_pPanel, "back_btn", false);
    show(m_pPanel, "bg_action", false);
  }
  m_pPanel->removeChildByName("black_bg");
  if (engine::Node* rewards = rewardPanel()) {
    rewards->setVisible(state == EN_SHOW_REWARD);
    rewards->removeAllChildren();
  }
}

// Finds a widget by its user int: 99 is the close button, 100 times the type a choose button, and
// one or two more its buy buttons, so 302 is ten draws of card 3. The again and back buttons are
// not searched, and the second argument is unused.
engine::Node* CResTransitionLayer::getUINode(int key, int) {
  if (m_pPanel == nullptr) return nullptr;
  // The widgets on the screen now: a rebuild of the cards replaced the old ones.
  std::vector<engine::Node*> widgets{m_pPanel->getChildByName("close_btn")};
  for (int type = 1; type <= 5; ++type)
    if (engine::Node* info = infoPanel(type))
      for (const char* name : {"btn_skip", "btn_buy_one", "btn_buy_ten"})
        widgets.push_back(info->getChildByName(name));
  for (engine::Node* w : widgets)
    if (w != nullptr && userInt(w) == key) return w;
  return nullptr;
}

bool CResTransitionLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CResTransitionLayer::onTouchEnded(engine::Touch*, engine::Event*) {
  // A tap during the reveal jumps to its end; once that is reached, further taps change nothing.
  if (m_bRevealDone) return;
  stopRewordAction();
  // stopRewordAction can return before endReveal when there is no reward panel, so the flag is set
  // here as well.
  m_bRevealDone = true;
}

// --- the reveal ---

void CResTransitionLayer::receMsg(const msg::transform_res_reply& reply) {
  // Only the answer to this screen's own draw plays a reveal.
  if (!m_bAwaiting) {
    engine::log("CResTransitionLayer: reply 221 with no draw waiting, ignored");
    return;
  }
  // The answer has arrived, so the wait ends even if the screen is no longer alive to show it.
  m_bAwaiting = false;
  if (!alive()) return;
  updateResNum();
  // Stored before anything plays: after an opening, the rewards are read from here only when the
  // reveal timer fires.
  m_transformReply = reply;
  setShowLayer(EN_SHOW_REWARD);
  // A draw from the cards plays the opening once. A repeated draw finds 0 here and goes straight
  // to the items.
  if (m_nPlayStart != 0) {
    m_nPlayStart = 0;
    playStartAction();
  } else {
    playShowRewardAction();
  }
}

engine::Node* CResTransitionLayer::rewardPanel() const {
  return m_pPanel != nullptr ? m_pPanel->getChildByName("reword_panel") : nullptr;
}

void CResTransitionLayer::playStartAction() {
  if (m_pPanel == nullptr) return;
  // One opening exists for each resolution class from 1 to 3: class 2 gives 572 + 2 - 1 = 573.
  CAnimation* opening = RESOLUTION >= 1 && RESOLUTION <= 3
                            ? CAnimation::createAnimation(kStartAnimation + RESOLUTION - 1, engine::Vec2::ZERO)
                            : nullptr;
  if (opening == nullptr) {
    // A paid draw always shows: without its opening the reward state comes at once.
    engine::log("CResTransitionLayer: no opening for class %d, the reveal starts at once", RESOLUTION);
    // Runs the same two stages in the order the timers would, so the title changes before the
    // items start.
    onActionEnd(nullptr, kStageTitle);
    onActionEnd(nullptr, kStageReveal);
    return;
  }
  const engine::Size size = m_pPanel->getContentSize();
  opening->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // The opening is centred on the panel's top edge.
  opening->setPosition(engine::Vec2(size.width / 2, size.height));
  opening->setName("start_action");
  m_pPanel->addChild(opening, -7);
  // Both delays count from the same moment because they are spawned together; kRevealSeconds is
  // not added to kTitleSeconds.
  m_pPanel->runAction(engine::Spawn::create(
      engine::Sequence::create(engine::DelayTime::create(kTitleSeconds),
                               guarded([this] { onActionEnd(nullptr, kStageTitle); })),
      engine::Sequence::create(engine::DelayTime::create(kRevealSeconds),
                               guarded([this] { onActionEnd(nullptr, kStageReveal); }))));
  playCardsAction();
}

// Sends the cards spinning into the middle of the panel while the opening plays.
void CResTransitionLayer::playCardsAction() {
  struct Flight {
    int type;
    float delay;
    float angle;
  };
  // The middle card leaves first and the others follow at steps of 0.1 seconds. 720 degrees are
  // two full turns, and the sign sets the direction.
  const Flight kind1[] = {{2, 0.2f, 720}, {1, 0.3f, -720}, {3, 0.4f, -720}};
  const Flight kind2[] = {{4, 0.3f, -720}, {5, 0.4f, -720}};
  const Flight* flights = m_nDrawKind == 1 ? kind1 : kind2;
  const int n = m_nDrawKind == 1 ? 3 : 2;
  // Checked for the whole set before any card moves: if one is missing, none flies.
  for (int i = 0; i < n; ++i)
    if (card(flights[i].type) == nullptr) return;
  const engine::Size size = m_pPanel->getContentSize();
  for (int i = 0; i < n; ++i) {
    engine::Node* c = card(flights[i].type);
    // Each card waits, sounds, then shrinks, turns and moves together in 0.6 seconds; the last one
    // starts at 0.4 and is done at 1.0. It ends at scale 0, so choosing again needs new cards.
    c->runAction(engine::Sequence::create(
        engine::DelayTime::create(flights[i].delay), guarded([this] { onDelayTimeActionEnd(kCardSound); }),
        engine::Spawn::create(engine::ScaleTo::create(0.6f, 0),
                              engine::RotateTo::create(0.6f, flights[i].angle),
                              engine::MoveTo::create(0.6f, engine::Vec2(size.width / 2, size.height / 2)))));
  }
}

void CResTransitionLayer::onDelayTimeActionEnd(int sound) {
  if (sound == kCardSound || sound == kFlySound) ShareFunction::SoundPlay(sound, false);
}

// Common end point for the opening's timers and the items' flights. Only the arrival stage uses
// the node; the others are called with null.
void CResTransitionLayer::onActionEnd(engine::Node* node, int stage) {
  switch (stage) {
    case kStageTitle:
      // The timer was started earlier, so the state is checked again: outside the reward state the
      // titles must stay as they are.
      if (m_nShowType != EN_SHOW_REWARD) return;
      show(m_pPanel, "zhuan_huan_title", false);
      show(m_pPanel, "shou_huo_title", true);
      break;
    case kStageReveal:
      if (m_nShowType != EN_SHOW_REWARD) return;
      setShowRewardBgAction(true);
      playShowRewardAction();
      break;
    case kStageArrived:
      if (node != nullptr) onItemArrived(node);
      break;
    default:
      break;
  }
}

void CResTransitionLayer::setShowRewardBgAction(bool visible) { show(m_pPanel, "bg_action", visible); }

void CResTransitionLayer::playShowRewardAction() {
  // From here a tap can skip the reveal, until endReveal sets the flag again.
  m_bRevealDone = false;
  const int n = m_transformReply.item_info_list_size();
  // The close button stays away while items fly; endReveal shows it again.
  show(m_pPanel, "close_btn", false);
  show(m_pPanel, "back_btn", false);
  if (auto* again = m_pPanel != nullptr ? dynamic_cast<Button*>(m_pPanel->getChildByName("again_bug_btn")) : nullptr) {
    // Type and count now come from the reply, so another draw repeats what the server actually
    // answered.
    again->setTag(m_transformReply.type());
    setUserInt(again, n);
    again->setTitleText(countText(kAgainText, n));
  }
  engine::Node* rewards = rewardPanel();
  if (rewards == nullptr) return;
  rewards->removeAllChildren();
  const bool single = n == 1;
  std::vector<int> shown;
  if (n == 1 || n == 10) {
    // The last item that shows ends the reveal when it lands: find it first.
    int last = -1;
    // Searches from the back for a kind that has a picture. If the tenth item is of kind 12 and
    // the ninth of kind 5, last is 8 and the ninth item ends the reveal.
    for (int i = n - 1; i >= 0 && last < 0; --i) {
      const int kind = m_transformReply.item_info_list(i).res_type();
      if (kind >= 1 && kind <= 11) last = i;
    }
    // The index is kept even when an item is not shown, so the others hold their places and a gap
    // remains.
    for (int i = 0; i < n; ++i) addRewordAction(rewards, m_transformReply.item_info_list(i), i, single, i == last);
    // The ending is left to the last item only if its node was really added. addRewordAction can
    // also fail for want of a placement, and then no landing would bring the buttons back.
    if (last >= 0 && rewards->getChildByTag(last) != nullptr) return;
  } else {
    engine::log("CResTransitionLayer: a draw of %d items is not shown", n);
  }
  // Nothing flies: the reveal ends here.
  endReveal(true);
}

// Builds one reward with glow, icon, name and amount, and sends it from the middle of the panel to
// its place. False means that nothing was added.
bool CResTransitionLayer::addRewordAction(engine::Node* rewards, const msg::item_info& item, int index,
                                          bool single, bool last) {
  // This range also guards the index into kRewardIcons, which is the kind less one.
  if (item.res_type() < 1 || item.res_type() > 11) {
    engine::log("CResTransitionLayer: reward kind %d is not shown", item.res_type());
    return false;
  }
  UIConfig::Placement nameAt, numAt;
  if (!seekPlacement(kLayout, "resTran_reward_name_lab", nameAt, kScreen) ||
      !seekPlacement(kLayout, "resTran_reward_num_lab", numAt, kScreen)) {
    return false;
  }
  const engine::Size pw = rewards->getContentSize();
  float height = 0;
  const engine::Vec2 place = finalPlace(pw, index, single, &height);
  engine::Node* node = engine::Node::create();
  node->setContentSize(engine::Size(pw.width / 5, pw.height / 2));
  node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // Starts invisibly small in the middle and grows during the jump.
  node->setScale(0);
  node->setPosition(engine::Vec2(pw.width / 2, pw.height / 2));
  // The tag is the item's index; stopRewordAction works out the final place from it.
  node->setTag(index);
  const engine::Size is = node->getContentSize();
  if (CAnimation* glow = CAnimation::createAnimation(kGlowAnimation, engine::Vec2::ZERO)) {
    glow->setScale(2);
    glow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    glow->setPosition(engine::Vec2(is.width / 2, is.height * 5 / 8));
    node->addChild(glow);
  }
  engine::Sprite* icon = frameSprite(kRewardIcons[item.res_type() - 1]);
  icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  icon->setPosition(engine::Vec2(is.width / 2, is.height * 5 / 8));
  node->addChild(icon);
  engine::Sprite* plate = frameSprite("zyzh_shsl_bgk.png");
  plate->setName("num_bg");
  plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  plate->setPosition(engine::Vec2(is.width / 2, is.height / 8));
  node->addChild(plate);
  const engine::Size ps = plate->getContentSize();
  engine::Label* name = label(item.res_name());
  name->setAnchorPoint(nameAt.anchor);
  name->setPosition(engine::Vec2(ps.width / 2, ps.height - nameAt.offset.y));
  plate->addChild(name);
  engine::Label* num = label(ShareFunction::formatInt("%d", item.num()));
  num->setName("num");
  num->setAnchorPoint(numAt.anchor);
  num->setPosition(engine::Vec2(ps.width / 2, numAt.offset.y));
  plate->addChild(num);
  // The user int packs two facts: the crit factor in the tens and above, and whether this is the
  // last item in the units. A last item with crit 3 stores 31; a factor below 2 counts as none and
  // stores 0 or 1.
  const int crit = item.crit_times() >= 2 ? item.crit_times() : 0;
  setUserInt(node, saturate::add(saturate::mul(crit, 10), last ? 1 : 0));
  rewards->addChild(node);

  // The delay grows with the index, so the items leave one after another. Growth and jump run
  // together, and the arrival is reported only when both have ended.
  node->runAction(engine::Sequence::create(
      engine::DelayTime::create(index * kItemGapSeconds), guarded([this] { onDelayTimeActionEnd(kFlySound); }),
      engine::Spawn::create(engine::ScaleTo::create(0.4f, 1), engine::JumpTo::create(kItemJumpSeconds, place, height, 1)),
      guarded([this, node] { onActionEnd(node, kStageArrived); })));
  return true;
}

// Unpacks the user int: 31 adds a crit mark and ends the reveal, 30 only adds the mark, 1 only
// ends the reveal.
void CResTransitionLayer::onItemArrived(engine::Node* item) {
  const int data = userInt(item);
  if (data / 10 > 1) addCritMark(item, true);
  if (data % 10 == 1 && rewardPanel() != nullptr) endReveal(true);
}

// Puts the crit picture beside the amount, with the punch effect for a landing and without it when
// the reveal was skipped.
void CResTransitionLayer::addCritMark(engine::Node* item, bool punch) {
  UIConfig::Placement at;
  if (!seekPlacement(kLayout, "resTran_reward_crit_sp", at, kScreen)) return;  // no crit mark
  engine::Node* plate = item->getChildByName("num_bg");
  engine::Node* num = plate != nullptr ? plate->getChildByName("num") : nullptr;
  // An item that landed before a skip already has its mark and gets no second one.
  if (num == nullptr || plate->getChildByName("cirt_sp") != nullptr) return;
  engine::Sprite* mark = picture(ShareFunction::formatInt("zyzh_bj_wzx%d.png", userInt(item) / 10));
  if (mark == nullptr) return;
  mark->setName("cirt_sp");
  mark->setAnchorPoint(at.anchor);
  const engine::Rect box = num->getBoundingBox();
  // The mark's x is the amount's right edge plus half the mark's width and the offset: an amount
  // from 40 to 70, a mark 20 wide and an offset of 5 give 85.
  mark->setPosition(engine::Vec2(box.getMinX() + box.size.width + mark->getContentSize().width / 2 + at.offset.x,
                                 box.getMinY() + box.size.height / 2));
  plate->addChild(mark);
  if (!punch) return;
  // Shrinks from eleven times its size to normal in 0.08 seconds, then wobbles in four steps of
  // 0.04, about 0.24 seconds in all.
  mark->setScale(11);
  ShareFunction::SoundPlay(kCritSound, false);
  auto step = [](float scale, float angle) {
    return engine::Spawn::create(engine::ScaleTo::create(0.04f, scale), engine::RotateTo::create(0.04f, angle));
  };
  mark->runAction(engine::Sequence::create(engine::ScaleTo::create(0.08f, 1), step(1.2f, 20), step(1.0f, 0),
                                           step(1.15f, 10), step(1.0f, 0)));
}

// Brings the buttons back and tells Lua that the reveal is over. The dimming is asked for when the
// reveal ends by itself, not when a tap cuts it short.
void CResTransitionLayer::endReveal(bool dim) {
  if (m_pPanel == nullptr) return;
  if (dim && m_pPanel->getChildByName("black_bg") == nullptr) {
    const engine::Size d = m_pPanel->getContentSize();
    // The layer starts transparent and is a hundred times the panel's size, so it also covers the
    // screen beyond the scaled panel.
    engine::LayerColor* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), d.width * 100, d.height * 100);
    // Makes the layer use its anchor, so that it is centred on the point set below.
    black->ignoreAnchorPointForPosition(false);
    black->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    black->setPosition(engine::Vec2(d.width / 2, d.height / 2));
    black->setName("black_bg");
    m_pPanel->addChild(black, -1);
    // 127 of 255 leaves the picture behind it about half as bright.
    black->runAction(engine::FadeTo::create(0.5f, 127));
  }
  show(m_pPanel, "close_btn", true);
  show(m_pPanel, "back_btn", true);
  if (auto* again = dynamic_cast<Button*>(m_pPanel->getChildByName("again_bug_btn"))) {
    again->setVisible(true);
    // buy disabled this button if the draw was started from it, so it has to be enabled as well as
    // shown.
    again->setEnabled(true);
  }
  m_bRevealDone = true;
  LuaFunc::callResTransOver();
}

// Puts each item into the state it would have after landing, then ends the reveal.
void CResTransitionLayer::stopRewordAction() {
  engine::Node* rewards = rewardPanel();
  if (rewards == nullptr) return;
  const auto children = rewards->getChildren();
  const std::vector<engine::Node*> items(children.begin(), children.end());
  const bool single = items.size() == 1;
  for (engine::Node* item : items) {
    // This also drops the arrival callback, so the crit marks and the end of the reveal have to be
    // done here.
    item->stopAllActions();
    // An item still waiting for its turn is at scale 0 and would otherwise stay invisible.
    item->setScale(1);
    const engine::Size pw = rewards->getContentSize();
    // The same calculation as for the flight, taken from the item's tag, so skipping and waiting
    // lead to the same layout.
    item->setPosition(single ? engine::Vec2(pw.width / 2, pw.height / 2)
                             : finalPlace(pw, item->getTag(), false, nullptr));
    if (userInt(item) / 10 > 1) addCritMark(item, false);
  }
  endReveal(false);
}
