/*
 * Builds the shop from its layout, puts it on the running scene and runs its purchases over
 * messages 203 and 204. init returns before the offer is known; the 203 reply fills m_items, from
 * which initShopList makes the cards, and setCurType then shows one list. A card carries its id as
 * tag, its price as user int and its name as node name, which selectItemEvent reads back.
 * m_nBuying ties 204 replies to purchases sent from here. m_bClosing, set by close, stops touches,
 * dialog answers and replies from acting on a leaving shop.
 */
#include "progression/VipShopUILayer.h"

#include <algorithm>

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
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/ShopCardFace.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

using engine::ui::Widget;

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kItemSheet = "ui/mbzs_vipitem@%d.plist";
constexpr int kCloseSound = 110;
constexpr int kShortTitle = 27;
constexpr int kShortText = 28;
constexpr int kBuyTitle = 52;
constexpr int kBuyText = 198;
constexpr int kBoughtPrompt = 89;
constexpr int kNothingBoughtPrompt = 241;

// The shop's own sheet, as the placement table names it for the class.
std::string sheetOfClass() {
  // init and the destructor each look the name up, so the configuration must name the same sheet
  // both times for the loaded one to be removed.
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(VipShopUILayer::kName, RESOLUTION) : std::string();
}

}  // namespace

VipShopUILayer* VipShopUILayer::create() { return engine::createNode<VipShopUILayer>(); }

VipShopUILayer* VipShopUILayer::getVipShopLayer() {
  return ScreenOpener::findInRunningScene<VipShopUILayer>(kName);
}

VipShopUILayer::~VipShopUILayer() {
  m_touch.detach();
  // A shop whose init failed never reported its opening, so it must not report a closing either.
  if (!m_bOpened) return;
  LuaFunc::callLayerClose(LAYER_TAG_SHOP);
  const std::string sheet = sheetOfClass();
  if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool VipShopUILayer::init() {
  engine::Director* director = engine::Director::getInstance();
  if (!engine::Layer::init() || director->getRunningScene() == nullptr) return false;
  loadSheet(sheetOfClass(), kName);
  loadSheet(ShareFunction::formatInt(kItemSheet, RESOLUTION), kName);
  // Z-order -1 keeps the dimming behind the layout, which is added later at the default order.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  m_visibleSize = director->getVisibleSize();
  // Without a design size the visible size stands in, which makes the scale 1 and avoids a
  // division by zero.
  const engine::Size design = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0
                                  ? DEFAULT_RESOLUTION
                                  : m_visibleSize;
  // The smaller ratio lets the whole design fit: design 1920x1080 on a visible 1200x540 gives
  // min(0.5, 0.625) = 0.5.
  m_fScale = std::min(m_visibleSize.height / design.height, m_visibleSize.width / design.width);
  m_pRootNode = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRootNode == nullptr) {
    engine::log("VipShopUILayer: no layout %s", kLayout);
    return false;
  }
  // The shop cannot work without its background, way back, lists and tabs.
  auto* bg = seekWidget<Widget>(m_pRootNode, "bg", kName);
  auto* back = seekWidget<engine::ui::Button>(m_pRootNode, "back_btn", kName);
  if (bg == nullptr || back == nullptr) return false;
  for (int i = 0; i < 3; ++i) {
    // Widget names count from 1 and the arrays from 0, so "list_1" is m_pLists[0]. setCurType uses
    // both arrays without null checks and relies on the test below.
    m_pLists[i] = seekWidget<engine::ui::ListView>(m_pRootNode, ShareFunction::formatInt("list_%d", i + 1).c_str(), kName);
    m_pTabs[i] = seekWidget<engine::ui::Button>(m_pRootNode, ShareFunction::formatInt("btn_%d", i + 1).c_str(), kName);
    if (m_pLists[i] == nullptr || m_pTabs[i] == nullptr) return false;
  }

  // Dividing by the scale makes the scaled root span the full visible width: 1200 / 0.5 = 2400
  // units, wider than the 1920 of the design.
  m_pRootNode->setContentSize(engine::Size(m_visibleSize.width / m_fScale, design.height));
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRootNode, RESOLUTION);
  m_pRootNode->setScale(m_fScale);
  m_pRootNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRootNode->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  addChild(m_pRootNode);

  // Centred by the root's new width, so this has to follow the root's setContentSize.
  bg->setPosition(engine::Vec2(m_pRootNode->getContentSize().width / 2, uiScaled(196)));
  if (RESOLUTION >= 2) {
    const engine::Size size = bg->getContentSize();
    bg->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
  }
  back->setPosition(engine::Vec2(m_visibleSize.width / m_fScale - uiScaled(120), design.height - uiScaled(120)));
  auto handler = [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); };
  back->addTouchEventListener(handler);
  for (int i = 0; i < 3; ++i) {
    m_pLists[i]->setContentSize(engine::Size(m_visibleSize.width / m_fScale * 0.9f, uiScaled(790)));
    // The lists stay hidden until the 203 reply, when setCurType shows the chosen one.
    m_pLists[i]->setVisible(false);
    m_pTabs[i]->addTouchEventListener(handler);
  }

  msg::get_diamond_shop_send ask = baserequests::WithIdentity<msg::get_diamond_shop_send>();
  baserequests::Send(203, ask);
  m_touch.attach(this, true);
  // msgRecvCallbacks drops replies while the shop has no parent, so it can take the offer only
  // once this call has placed it.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_SHOP, LAYER_TAG_SHOP, kName) == nullptr) return false;
  m_bOpened = true;
  LuaFunc::callLayerOpen(LAYER_TAG_SHOP);
  return true;
}

engine::ui::ListView* VipShopUILayer::getList(int type) const {
  return type >= 1 && type <= 3 ? m_pLists[type - 1] : nullptr;
}

engine::ui::Button* VipShopUILayer::getTab(int type) const {
  return type >= 1 && type <= 3 ? m_pTabs[type - 1] : nullptr;
}

void VipShopUILayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 203 && cmd != 204) return;
  // A shop that has left the scene acts on nothing.
  if (getParent() == nullptr || m_bClosing) {
    engine::log("VipShopUILayer: reply %d after the shop left, ignored", cmd);
    return;
  }
  if (cmd == 203) {
    msg::get_diamond_shop_reply reply;
    if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
    // Reached only by a good reply; after a bad one the earlier offer and its cards stay.
    m_items = reply.diamond_item_info_list();
    for (int type = 1; type <= 3; ++type) initShopList(type);
    // Runs after the lists are rebuilt and applies the type set by showType or by the last tab
    // touched.
    setCurType(m_eCurType);
    return;
  }
  // Only the answer to a purchase of this visit: a stray success would
  // show a purchase and leave without the visit's prompt.
  if (m_nBuying == 0) {
    engine::log("VipShopUILayer: reply 204 with no purchase waiting, ignored");
    return;
  }
  // Counted down before the reply is checked, because a failed purchase is answered too. With two
  // purchases sent, one failure and one success bring the count from 2 to 0 and still set
  // m_bBought.
  --m_nBuying;
  msg::buy_diamond_item_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
  m_bBought = true;
  CPromptMsg::createMsg(kBoughtPrompt);
}

void VipShopUILayer::initShopList(int type) {
  engine::ui::ListView* list = getList(type);
  engine::ui::Button* tab = getTab(type);
  if (list == nullptr || tab == nullptr) return;
  tab->setVisible(true);
  setUserInt(tab, type);
  // Each offer replaces the one before.
  list->removeAllItems();
  for (const auto& item : m_items) {
    if (item.type() != type) continue;
    list->pushBackCustomItem(getCustomMode(item));
    // Every matching item sets the title, so the last one's type_name stands. A type without items
    // keeps the title its tab had.
    tab->setTitleText(item.type_name());
  }
}

void VipShopUILayer::setCurType(int type) {
  // Besides choosing the list, this value goes out as the type of a purchase.
  m_eCurType = type;
  for (int i = 1; i <= 3; ++i) {
    const bool shown = i == type;
    m_pLists[i - 1]->setVisible(shown);
    // One picture serves all three button states, so a tab's look tells only whether it is
    // selected.
    const char* picture = shown ? "sz_btn_s.png" : "sz_btn_n.png";
    m_pTabs[i - 1]->loadTextures(picture, picture, picture, Widget::TextureResType::PLIST);
  }
}

engine::ui::Layout* VipShopUILayer::getCustomMode(const msg::get_diamond_shop_reply_diamond_item_info& item) {
  // Items of lists 1 and 2 show their picture.
  const bool pictured = item.type() == 1 || item.type() == 2;
  engine::ui::Layout* card = createShopCard(
      pictured ? ShareFunction::formatInt("spzs_tb_%d.png", item.id()) : std::string(), item.name(), item.desc());
  const engine::Size size = card->getContentSize();
  card->setClippingEnabled(true);
  card->setTouchEnabled(true);
  card->setTag(item.id());
  setUserInt(card, item.price());
  card->setName(item.name());
  engine::Label* price = engine::Label::createWithSystemFont(ShareFunction::formatInt("%d", item.price()), kFont, uiScaled(28));
  price->setName("price");
  price->setAnchorPoint(engine::Vec2(1, 0.5f));
  // Anchored at its right edge, the price grows to the left as it gets longer.
  price->setPosition(engine::Vec2(size.width - 49, 65));
  // The colour is fixed when the card is built. selectItemEvent compares again at the touch, so a
  // later change of diamonds counts there though the colour stays.
  price->setColor(IPublicData::m_nDiamond < item.price() ? engine::Color3B::RED : engine::Color3B::WHITE);
  card->addChild(price);
  engine::Sprite* diamond = frameSprite("zjm_zs_tb.png");
  diamond->setAnchorPoint(engine::Vec2(1, 0.5f));
  // The icon ends 10 units left of the number: on a card 300 wide with a price 60 wide, the price
  // ends at 251 and the icon at 251 - 60 - 10 = 181.
  diamond->setPosition(engine::Vec2(price->getPositionX() - price->getContentSize().width - 10, price->getPositionY()));
  card->addChild(diamond);

  card->addTouchEventListener(
      [this](engine::Ref* sender, Widget::TouchEventType type) { selectItemEvent(sender, type); });
  return card;
}

void VipShopUILayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::BEGAN || m_bClosing) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "back_btn") {
    close();
  } else if (name.find("btn_") != std::string::npos) {
    setCurType(userInt(widget));
  }
}

void VipShopUILayer::close() {
  m_bClosing = true;
  // Told here, not by the destructor: a restart clearing the scene is no visit.
  if (!m_bBought) CPromptMsg::createMsg(kNothingBoughtPrompt);
  runAction(engine::RemoveSelf::create());
}

void VipShopUILayer::selectItemEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* card = dynamic_cast<Widget*>(sender);
  if (card == nullptr) return;
  // Copied out of the card, since a 203 reply may remove it while the dialog is open. The callback
  // keeps the id and price, not the card.
  const int price = userInt(card), id = card->getTag();
  const std::string name = card->getName();
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  // A price equal to the diamonds held passes: with 100 diamonds, 100 can be bought and 101
  // cannot. This branch returns before setCallFunc, so its dialog starts no purchase.
  if (IPublicData::m_nDiamond < price) {
    tips->setTitle(CMsgTxt::getMsgTxt(kShortTitle));
    tips->setDesc(CMsgTxt::getMsgTxt(kShortText));
    return;
  }
  tips->setTitle(CMsgTxt::getMsgTxt(kBuyTitle));
  std::string text;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(kBuyText), {price}, name, text);
  tips->setDesc(text);
  tips->setCost(price, RES_DIAMOND);
  // The dialog can outlast the shop's place on the scene. The held reference keeps this valid
  // until the callback runs, and the parent check then refuses the purchase.
  auto self = engine::hold(this);
  tips->setCallFunc([self, this, id, price] {
    if (getParent() == nullptr || m_bClosing) return;
    // The list may have been replaced while the dialog was open: OK buys
    // only the offer the dialog showed, at its price.
    if (!offerStands(id, price)) {
      engine::log("VipShopUILayer: offer %d changed while its dialog was open, nothing bought", id);
      return;
    }
    msg::buy_diamond_item_send buy = baserequests::WithIdentity<msg::buy_diamond_item_send>();
    buy.set_product_id(id);
    buy.set_type(m_eCurType);
    // Counted before sending, so that the answer finds a purchase waiting.
    ++m_nBuying;
    baserequests::Send(204, buy);
  });
}

// Id and price must match in the same item: if offer 7 was shown at 100 and now costs 120, the
// result is false. An empty offer gives false as well.
bool VipShopUILayer::offerStands(int id, int price) const {
  for (const auto& item : m_items)
    if (item.id() == id && item.price() == price) return true;
  return false;
}
