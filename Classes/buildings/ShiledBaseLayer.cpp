/*
 * Runs a shop dialog that offers three kinds of shield for diamonds. init builds the frame, adds
 * the layer to the running scene and starts the unfold action, whose end calls initUserData to add
 * the offers, the tip and the diamond badge. From then on refreshRes keeps them current, redrawing
 * the offers only when the purchasable state differs from m_bPurchasable, the state last drawn. A
 * touch on an offer runs through selectEvent to a confirmation, whose callback calls buy to send
 * the request.
 */
#include "buildings/ShiledBaseLayer.h"

#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {
const char* const kName = "ShiledBaseLayer";
const char* const kFont = "Microsoft YaHei";
constexpr int kOpenSound = 100;
constexpr int kCloseSound = 110;
constexpr int kTipFree = 818;
constexpr int kTipCooling = 894;
// Horizontal places of the three offers in design units, 447 apart; the middle one is half the
// panel width of 1494.
const float kSlotX[3] = {300, 747, 1194};

// init loads the sheet and the destructor removes it through this same lookup, so both name the
// same file. Without a configuration the name is empty and the removal is skipped.
std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kName, RESOLUTION) : std::string();
}

float len(float v) { return v * uiScale(); }

// Without a base layer this and buyCoolDown both give 0, and the offers are drawn as purchasable.
int shieldLeft() {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  return base != nullptr ? base->getSheildCD() : 0;
}

int buyCoolDown() {
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  return base != nullptr ? base->getSheildBuyCD() : 0;
}

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, len(size));
}

// The cooling text needs a buy cooldown of at least 1. While only the shield itself is still
// running, the offers are grey but the tip stays at text 818.
int tipText(bool purchasable) { return !purchasable && buyCoolDown() >= 1 ? kTipCooling : kTipFree; }
}  // namespace

// The prices double as child tags: a picture is tagged with its price and its button with price +
// 1, as in 100 and 101. The prices must therefore stay distinct and never be consecutive, or
// refreshRes would find the wrong child.
const unsigned ShiledBaseLayer::item_cost[3] = {100, 300, 600};

ShiledBaseLayer* ShiledBaseLayer::create() { return engine::createNode<ShiledBaseLayer>(); }

ShiledBaseLayer* ShiledBaseLayer::getShiledBaseLayer() {
  return ScreenOpener::findInRunningScene<ShiledBaseLayer>(kName);
}

// m_bOpened is set right after the sheet is loaded, so a layer whose init failed before that
// neither removes the frames nor plays the closing sound.
ShiledBaseLayer::~ShiledBaseLayer() {
  if (!m_bOpened) return;
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(kCloseSound, false);
}

// Both times have to be 0: with 30 left on the shield and no cooldown the sum is 30 and nothing
// can be bought. The sum is taken in long long, so two large ints cannot overflow.
bool ShiledBaseLayer::purchasableNow() {
  return static_cast<long long>(shieldLeft()) + buyCoolDown() == 0;
}

bool ShiledBaseLayer::init() {
  if (!engine::Layer::init()) return false;
  // Checked before anything is loaded, because the layer adds itself to this scene further down.
  if (engine::Director::getInstance()->getRunningScene() == nullptr) return false;
  loadSheet(sheet());
  m_bOpened = true;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // The dark backdrop sits at z-order -1, behind the panel.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setContentSize(engine::Size(1494, 816));
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImage("tymb_xxmb1_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pPanel->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("tymb_xxmb1_bg"));
  m_pPanel->setScale(screenScale(visible));
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pPanel);

  auto* close = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                           engine::ui::Widget::TextureResType::PLIST);
  close->setName("close_btn");
  close->setPosition(engine::Vec2(len(1409), len(754)));
  close->setPressedActionEnabled(true);
  close->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pPanel->addChild(close);

  engine::Sprite* title = frameSprite("tymb_bt_bgk.png");
  title->setAnchorPoint(engine::Vec2(0, 0));
  title->setPosition(engine::Vec2(len(555), len(720)));
  engine::Label* titleText = label(CMsgTxt::getMsgTxt(819), 36);
  titleText->setPosition(engine::Vec2(title->getContentSize().width / 2, title->getContentSize().height / 2));
  title->addChild(titleText);
  m_pPanel->addChild(title);

  // Swallowing, together with onTouchBegan accepting each touch, keeps touches on the dialog from
  // reaching what lies under it.
  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  // The layer joins the scene here by itself, so a caller of create must not add it a second time.
  engine::Director::getInstance()->getRunningScene()->addChild(this, LAYER_TAG_SHOP);
  setName(kName);
  runOpenAction();
  ShareFunction::SoundPlay(kOpenSound, false);
  return true;
}

// The panel's scale is read here and handed to the action, so it must be set before this call, as
// init does.
void ShiledBaseLayer::runOpenAction() {
  // The content comes one frame (1/30 s) after the unfold ends.
  PanelFrame::runOpenAction(m_pPanel, m_pPanel->getScale(), [this] { initUserData(); }, 1.0f / 30);
}

void ShiledBaseLayer::initUserData() {
  // Read once, so that the three offers, the tip and m_bPurchasable all follow the same state.
  const bool purchasable = purchasableNow();
  for (int i = 0; i < 3; ++i) {
    const int price = static_cast<int>(item_cost[i]);
    // The picture numbers start at 1 and have two digits: offer 0 uses hd_tb_01.png.
    engine::Sprite* picture = frameSprite(ShareFunction::formatInt("hd_tb_%02d.png", i + 1));
    picture->setTag(price);
    picture->setPosition(engine::Vec2(len(kSlotX[i]), len(486)));
    engine::Label* name = label(CMsgTxt::getMsgTxt(815 + i), 36);
    name->setColor(engine::Color3B(0, 255, 0));
    name->setPosition(engine::Vec2(picture->getContentSize().width / 2, len(76)));
    picture->addChild(name);
    m_pPanel->addChild(picture);

    auto* button = engine::ui::Button::create("tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png",
                                              "tyan_hs_hb_btn.png", engine::ui::Widget::TextureResType::PLIST);
    button->setName("shield_btn");
    button->setTag(price + 1);
    // The kind travels as the button's user data, as a small integer.
    setUserInt(button, i);
    button->setPosition(engine::Vec2(len(kSlotX[i]), len(129)));
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
    engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
    icon->setPosition(engine::Vec2(len(117), button->getContentSize().height / 2));
    engine::Label* cost = label(ShareFunction::formatInt("%d", price), 36);
    cost->setPosition(engine::Vec2(len(129), icon->getContentSize().height / 2));
    icon->addChild(cost);
    button->addChild(icon);
    m_pPanel->addChild(button);
    // Greying and disabling belong together. refreshRes reverses the same three steps, so a change
    // here has to be matched there.
    if (!purchasable) {
      ShareFunction::addGray(picture);
      ShareFunction::addNodeGray(button);
      button->setEnabled(false);
    }
  }
  // refreshRes returns early while the state equals this one, so it must match what was just
  // drawn.
  m_bPurchasable = purchasable;
  engine::Label* tip = label(CMsgTxt::getMsgTxt(tipText(purchasable)), 36);
  // refreshRes finds the tip by this exact name, spelling included.
  tip->setName("tip_sheild");
  tip->setPosition(engine::Vec2(len(747), len(232)));
  m_pPanel->addChild(tip);
  createDiamondPart();
}

void ShiledBaseLayer::createDiamondPart() {
  engine::Sprite* badge = frameSprite("tymb_zysl_bgk.png");
  badge->setAnchorPoint(engine::Vec2(0.9f, 0));
  badge->setPosition(engine::Vec2(len(1461), len(737)));
  m_pPanel->addChild(badge, -1);
  // The badge starts at 270 degrees and turns by -270 in a quarter of a second, so it ends upright
  // at 0. The icon and the number hang under it and turn along.
  badge->setRotation(270);
  badge->runAction(engine::RotateBy::create(0.25f, -270));
  engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
  icon->setPosition(engine::Vec2(len(54), len(126)));
  badge->addChild(icon);
  // The pointer is kept so that refreshRes can rewrite the number.
  m_pDiamondLabel = label(ShareFunction::formatInt("%d", IPublicData::m_nDiamond), 36);
  m_pDiamondLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pDiamondLabel->setPosition(engine::Vec2(icon->getContentSize().width + 15, icon->getContentSize().height / 2));
  icon->addChild(m_pDiamondLabel);
}

void ShiledBaseLayer::refreshRes() {
  ++m_nRefreshes;
  // The label does not exist until the unfold has ended, and a refresh may come before that.
  if (m_pDiamondLabel != nullptr) m_pDiamondLabel->setString(ShareFunction::formatInt("%d", IPublicData::m_nDiamond));
  const bool purchasable = purchasableNow();
  if (purchasable == m_bPurchasable) return;
  for (int i = 0; i < 3; ++i) {
    const int price = static_cast<int>(item_cost[i]);
    auto* picture = dynamic_cast<engine::Sprite*>(m_pPanel->getChildByTag(price));
    auto* button = dynamic_cast<engine::ui::Button*>(m_pPanel->getChildByTag(price + 1));
    // A refresh during the unfold finds no offers and leaves the loop; initUserData later draws
    // them from the state it reads itself.
    if (picture == nullptr || button == nullptr) break;
    if (purchasable) {
      ShareFunction::removeGray(picture);
      ShareFunction::removeNodeGray(button);
    } else {
      ShareFunction::addGray(picture);
      ShareFunction::addNodeGray(button);
    }
    button->setEnabled(purchasable);
  }
  m_bPurchasable = purchasable;
  if (auto* tip = dynamic_cast<engine::Label*>(m_pPanel->getChildByName("tip_sheild")))
    tip->setString(CMsgTxt::getMsgTxt(tipText(purchasable)));
}

// The close button and the three offer buttons share this handler and are told apart by name; it
// acts only when the touch ends on the widget.
void ShiledBaseLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr) return;
  // Unlike the shared close button, this one closes when its touch ends.
  if (widget->getName() == "close_btn") {
    PanelFrame::closeSelf(this);
    return;
  }
  if (widget->getName() != "shield_btn") return;
  const int kind = userInt(widget);
  // The kind indexes item_cost and the text ids below, so only 0 to 2 may pass.
  if (kind < 0 || kind > 2) return;
  const int price = static_cast<int>(item_cost[kind]);
  std::string desc;
  // Text 184 is a pattern for the price and two texts chosen by kind: kind 1 fills in 300, text
  // 816 and text 891. When the filling fails, the bare pattern is shown instead.
  if (!ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(184), {price},
                                     {CMsgTxt::getMsgTxt(815 + kind), CMsgTxt::getMsgTxt(890 + kind)}, desc))
    desc = CMsgTxt::getMsgTxt(184);
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setDesc(desc);
  tips->setCost(price, RES_DIAMOND);
  auto self = engine::hold(this);
  // The callback runs later, when this dialog may already have left the scene; it carries self
  // along with this and sends nothing once there is no parent.
  tips->setCallFunc([this, self, kind] {
    if (getParent() != nullptr) buy(kind);
  });
}

// Sends the kind, 0 to 2, and not the price. The diamonds and the offers are left as they are
// here; a later refreshRes shows what has changed.
void ShiledBaseLayer::buy(int kind) {
  auto request = baserequests::WithIdentity<msg::buy_shiled_send>();
  request.set_type(kind);
  baserequests::Send(25, request);
}

// Accepting the touch here is what gets onTouchEnded called for it.
bool ShiledBaseLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ShiledBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}
