#pragma once
// The diamond shop: items bought with diamonds, in the three lists the
// server's item types name, under three tabs.
//
// The offer is asked for (203) when the shop opens and each reply rebuilds
// the lists from empty; the list shown first is 1, or the one an opener
// passes to showType right after create. A card touched offers the purchase
// in a dialog when the player's diamonds reach the price (the dialog of
// texts 27 and 28 when they are strictly fewer); its OK sends 204 with the
// list shown at that moment. The server's answer is applied by the home
// base; the shop shows prompt 89 on success and reports a failure itself
// (the home base stays silent on it while the shop is open). Leaving by the
// back button without a purchase shows prompt 241.
//
// On the running scene under tag and z-order 1016, name "VipShopUILayer";
// swallows every touch. Its layout "ui/vipShopLayer_1.ExportJson" must hold
// "bg", "back_btn", "list_1" to "list_3" and "btn_1" to "btn_3"; without one
// of them create gives null with one line. A receiver of server messages
// while it exists. Main thread only.

#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"

namespace engine {
namespace ui {
class Button;
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class VipShopUILayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "VipShopUILayer";
  static constexpr const char* kLayout = "ui/vipShopLayer_1.ExportJson";
  enum ITEM_TYPE { ITEM_TYPE_1 = 1, ITEM_TYPE_2 = 2, ITEM_TYPE_3 = 3 };

  // Null without a running scene or when the layout lacks a widget.
  static VipShopUILayer* create();
  // The open shop, or null.
  static VipShopUILayer* getVipShopLayer();
  bool init() override;

  // The list shown once the offer arrives.
  void showType(int type) { m_eCurType = type; }
  int getShowType() const { return m_eCurType; }

  // Handles 203 and 204; every other command is ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void initShopList(int type);
  void setCurType(int type);
  engine::ui::Layout* getCustomMode(const msg::get_diamond_shop_reply_diamond_item_info& item);
  // "back_btn" and the tabs, on touch began.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // A card, on touch ended.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The guide hook: the shop offers no node.
  engine::Node* getUINode(int, int) { return nullptr; }

  engine::ui::ListView* getList(int type) const;
  engine::ui::Button* getTab(int type) const;
  bool hasBought() const { return m_bBought; }

 protected:
  friend struct engine::Creator;
  VipShopUILayer() = default;
  ~VipShopUILayer() override;

 private:
  void close();
  // The list holds offer `id` at `price` still.
  bool offerStands(int id, int price) const;

  google::protobuf::RepeatedPtrField<msg::get_diamond_shop_reply_diamond_item_info> m_items;
  engine::ui::Widget* m_pRootNode = nullptr;  // owned by the tree
  engine::ui::ListView* m_pLists[3] = {};
  engine::ui::Button* m_pTabs[3] = {};
  float m_fScale = 1;
  engine::Size m_visibleSize;
  int m_eCurType = ITEM_TYPE_1;
  bool m_bBought = false;
  int m_nBuying = 0;  // purchases (204) sent and not answered yet
  bool m_bOpened = false;
  bool m_bClosing = false;
  LayerTouch m_touch;
};
