// The VIP screen's recharge view: the server's packages two to a row, each
// bought through the platform's payment.
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "progression/VIPLayer.h"
#include "session/PlatformBridge.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kFont[] = "Microsoft YaHei";

}  // namespace

// The list is built from m_shopItems once. Later calls only make it visible again, so packages
// that arrive after the build do not appear in it.
void VIPLayer::createShopItem() {
  if (m_pFrame == nullptr) return;
  if (engine::Node* pages = m_pFrame->getChildByName("vip_info")) pages->setVisible(false);
  if (engine::Node* list = m_pFrame->getChildByName("shop_item_list")) {
    list->setVisible(true);
    return;
  }
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui == nullptr) return;
  engine::Vec2 anchor, offset;
  engine::Size size;
  // A missing placement ends the call before anything joins the frame, so the next call starts
  // over.
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_listview", anchor, offset, size)) return;
  engine::ui::ListView* list = engine::ui::ListView::create();
  list->setContentSize(size);
  list->setAnchorPoint(anchor);
  list->setPosition(engine::Vec2(DEFAULT_RESOLUTION.width / 2, offset.y));
  list->setBounceEnabled(true);
  list->setTouchEnabled(true);
  list->addEventListener(
      [this](engine::Ref* sender, engine::ui::ScrollView::EventType type) {
        selectedItemEventScrollView(sender, type);
      });
  list->setName("shop_item_list");
  m_pFrame->addChild(list);

  engine::Size rowSize, buttonSize;
  engine::Rect insets;
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item", anchor, offset, rowSize)) return;
  // The same key is read once for the button's size and once for the rectangle used to stretch its
  // picture.
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_bg_sp", anchor, offset, buttonSize) ||
      !ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_bg_sp", anchor, offset, insets))
    return;
  const int count = m_shopItems.buy_diamond_info_list_size();
  engine::ui::Layout* row = nullptr;
  for (int i = 0; i < count; ++i) {
    // An even index opens a new row and the odd index after it fills the same row, so five
    // packages make three rows, the last half empty.
    if (i % 2 == 0) {
      row = engine::ui::Layout::create();
      row->setContentSize(rowSize);
      row->setTouchEnabled(true);
      list->pushBackCustomItem(row);
    }
    const auto& info = m_shopItems.buy_diamond_info_list(i);
    engine::Scale9Sprite* look = engine::Scale9Sprite::createWithSpriteFrameName("vip_item_bgk.png", insets);
    if (look == nullptr) look = engine::Scale9Sprite::create();
    look->setContentSize(buttonSize);
    CNodeButton* button = CNodeButton::create(look, nullptr, nullptr);
    // Only this place stays empty; the row is already in the list and the other packages keep
    // their positions.
    if (button == nullptr) continue;
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The two buttons are centred at one and three quarters of the row: at 150 and 450 for a width
    // of 600.
    button->setPosition(engine::Vec2(rowSize.width * (i % 2 == 0 ? 1 : 3) / 4, rowSize.height / 2));
    button->setPressedActionEnabled(true);
    // The package's id travels with the button as its tag; buy() looks packages up by the same id.
    button->setTag(info.id());
    button->setName("shop_item");
    button->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
      selectEvent(sender, type);
    });
    row->addChild(button);
    addItemInfo(button, info);
  }
}

// Adds the parts in the order icon, hot mark, price, name plate, description. A missing placement
// ends the work at that point and keeps the parts already added.
void VIPLayer::addItemInfo(engine::Node* button,
                           const msg::get_buy_diamond_reply_buy_diamond_info& info) {
  UIConfig* ui = UIConfig::getUIConfig();
  if (button == nullptr || ui == nullptr) return;
  const engine::Size b = button->getContentSize();
  engine::Vec2 anchor, offset;
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_icon_sp", anchor, offset)) return;
  engine::Sprite* icon = frameSprite(ShareFunction::formatInt("vip_item_%d.png", info.id()));
  icon->setAnchorPoint(anchor);
  icon->setPosition(engine::Vec2(offset.x, b.height - offset.y));
  button->addChild(icon);
  // The hot mark and the price are children of the icon, so they are placed by its size and not by
  // the button's.
  const engine::Size i = icon->getContentSize();
  if (info.hot() != 0) {
    if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_hot_sp", anchor, offset)) return;
    engine::Sprite* hot = frameSprite("vip_tj_tb.png");
    hot->setName("hot");
    hot->setAnchorPoint(anchor);
    hot->setPosition(engine::Vec2(0, i.height));
    icon->addChild(hot);
  }
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_price_lab", anchor, offset)) return;
  std::string price;
  ShareFunction::formatIntsText("%d%s", {info.rmb()}, CMsgTxt::getMsgTxt(842), price);
  engine::Label* priceLabel = engine::Label::createWithSystemFont(price, kFont, 45 * uiScale());
  priceLabel->setName("price");
  priceLabel->setAnchorPoint(anchor);
  priceLabel->setPosition(engine::Vec2(i.width / 2, offset.y));
  icon->addChild(priceLabel);
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_name_sp", anchor, offset)) return;
  engine::Sprite* plate = frameSprite("vip_item_name_bgk.png");
  plate->setAnchorPoint(anchor);
  // Vertical offsets in the table count down from the top edge while y grows upward, hence the
  // subtraction. The horizontal offset is measured from the button's middle.
  plate->setPosition(engine::Vec2(b.width / 2 + offset.x, b.height - offset.y));
  button->addChild(plate);
  engine::Label* name = engine::Label::createWithSystemFont(info.name(), kFont, 45 * uiScale());
  name->setName("name");
  name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  name->setPosition(engine::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
  plate->addChild(name);
  engine::Size box;
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_shop_item_desc_lab", anchor, offset, box)) return;
  std::string text;
  // The package's own description is used when no gift days are given or fewer than 1 remain. With
  // days left, ids 10000 and 10001 show a text of their own with the number of days in it.
  if (!info.has_gift_leftday() || info.gift_leftday() < 1)
    text = info.desc();
  else if (info.id() == 10000)
    text = ShareFunction::formatInt(CMsgTxt::getMsgTxt(849), info.gift_leftday());
  else if (info.id() == 10001)
    text = ShareFunction::formatInt(CMsgTxt::getMsgTxt(846), info.gift_leftday());
  engine::Label* desc = engine::Label::createWithSystemFont(text, "", 36 * uiScale());
  desc->setName("desc");
  // Fixes the text area to the table's box, so a long description wraps at the box's width instead
  // of running past it.
  desc->setDimensions(box.width, box.height);
  desc->setAnchorPoint(anchor);
  desc->setPosition(engine::Vec2(b.width / 2 + offset.x, b.height - offset.y));
  button->addChild(desc);
}

// Moves the scroll marker only when the list reaches an end; other scroll events leave it where it
// is. Without the marker or its track in the frame nothing happens.
void VIPLayer::selectedItemEventScrollView(engine::Ref*, engine::ui::ScrollView::EventType type) {
  engine::Node* track = m_pFrame != nullptr ? m_pFrame->getChildByName("vip_list_view_prog_bg_sp") : nullptr;
  engine::Node* thumb = track != nullptr ? track->getChildByName("vip_list_view_prog_sp") : nullptr;
  if (thumb == nullptr) return;
  const engine::Size t = track->getContentSize(), b = thumb->getContentSize();
  if (type == engine::ui::ScrollView::EventType::SCROLL_TO_TOP) {
    // Half the marker's height keeps it inside the track: for a track of 300 and a marker of 60
    // the top position is 270 and the bottom one 30.
    thumb->setPosition(engine::Vec2(t.width / 2, t.height - b.height / 2));
    engine::log("SCROLL_TO_TOP");
  } else if (type == engine::ui::ScrollView::EventType::SCROLL_TO_BOTTOM) {
    thumb->setPosition(engine::Vec2(t.width / 2, b.height / 2));
    engine::log("SCROLL_TO_BOTTOM");
  }
}

// Joins the three numbers and the user id with dashes: 1, 2, package 3 and user "u" give
// "1-2-3-u".
std::string VIPLayer::orderText(int packageId) {
  std::string order;
  ShareFunction::formatIntsText("%d-%d-%d-%s", {IPublicData::m_nPid, IPublicData::m_nSid, packageId},
                                IPublicData::m_sPUid, order);
  return order;
}

// Pays for the first package with this id and then returns, so a repeated id in the list cannot
// start a second payment. An unknown id does nothing.
void VIPLayer::buy(int packageId) {
  for (const auto& info : m_shopItems.buy_diamond_info_list()) {
    if (info.id() != packageId) continue;
    // A monotonic clock does not jump when the device's time is changed, so the waiting time can
    // be neither cut short nor stretched that way.
    const int64_t now = engine::Clock::monotonicMs();
    // The platform is already taking a payment: a second press starts none.
    if (m_bPayStarted && now - m_lLastPayMs < kPayLatchMs) {
      engine::log("VIPLayer: package %d pressed again within %lld ms; no second payment", packageId,
                  static_cast<long long>(kPayLatchMs));
      return;
    }
    const std::string order = orderText(packageId);
    // A cut order would name another account: too long an order buys nothing.
    if (order.empty() || order.size() > kMaxOrderLength) {
      engine::log("VIPLayer: order of %zu characters is beyond the platform's %zu; purchase refused",
                  order.size(), kMaxOrderLength);
      return;
    }
    // Set only after the order has passed its check, so a refused order does not block the next
    // press, and before the platform is called, so a press during that call is already held back.
    m_bPayStarted = true;
    m_lLastPayMs = now;
    if (PlatformBridge* bridge = PlatformBridge::getInstance())
      bridge->doSdkPay(packageId, info.name(), info.rmb(), 10, order);
    return;
  }
}
