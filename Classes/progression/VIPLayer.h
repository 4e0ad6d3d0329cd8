#pragma once
// The VIP screen: a modal pop-up with a header (VIP level, what the next
// level still needs, an experience bar) over two views, the recharge list
// (VIPLayerShop.cpp) and the privilege pages (VIPLayerPrivilege.cpp),
// switched by a corner button. It asks for the package list (200) when it
// is created and builds itself, once, when the list arrives; the push of 201
// refreshes the header from the player model. Main thread only.

#include <cstdint>
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"

namespace engine {
namespace ui {
class LoadingBar;
class ScrollView;
}  // namespace ui
}  // namespace engine

class VIPLayer : public engine::Layer, public IMsgProcess {
 public:
  enum VIP_TYPE { TYPE_RECHARGE = 0, TYPE_PRIVILEGE = 1 };

  // The platform's order field holds at most this many characters.
  static constexpr size_t kMaxOrderLength = 99;
  // A second package press this soon after a payment started is ignored.
  static constexpr int64_t kPayLatchMs = 2000;

  // Opens the screen on `type`'s view: added to the running scene (z-order
  // of pop-up screens, name "VIPLayer"), the package list requested. Null
  // without a running scene.
  static VIPLayer* createWithType(VIP_TYPE type);
  VIP_TYPE getType() const { return m_eType; }

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void createLayer();
  void updateVipInfo();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void handMoves(const engine::Vec2& delta);
  void adjustPage();
  void updateVipInfoProg();
  void updateVipInfoDirectionTip();

  // The recharge view.
  void createShopItem();
  void addItemInfo(engine::Node* button, const msg::get_buy_diamond_reply_buy_diamond_info& info);
  void selectedItemEventScrollView(engine::Ref* list, engine::ui::ScrollView::EventType type);

  // The privilege view.
  void createVipInfo();
  void createVipDesLab(int kind, int value, int firstText, int middleText, int lastText, int gap,
                       const engine::Vec2& anchor, engine::Vec2& position, engine::Node* page);
  void createVipDesLab(int kind, int level, int firstText, int middleText, int lastText, int gap,
                       const std::string& field, const engine::Vec2& anchor,
                       engine::Vec2& position, engine::Node* page);

  // The payment's order text "<pid>-<sid>-<package>-<platform user id>".
  static std::string orderText(int packageId);

  engine::Node* getFrame() const { return m_pFrame; }
  int getCurPage() const { return m_nCurPage; }
  int getPageCount() const { return m_nPageCount; }

 protected:
  friend struct engine::Creator;
  VIPLayer() = default;
  ~VIPLayer() override;
  bool initWithType(VIP_TYPE type);

 private:
  void onPackageList(const void* data, int len);
  void close();
  bool placeDigits();
  void placeLevelLine(bool build);
  void buy(int packageId);
  // The privilege pages' horizontal percent of page `page`.
  double pagePercent(int page) const;
  void buildPage(int level, engine::Node* page, const engine::Vec2& descAnchor,
                 const engine::Vec2& descOffset, int gap);
  engine::ui::ScrollView* pageView() const;

  engine::Node* m_pFrame = nullptr;
  engine::ui::LoadingBar* m_pExpBar = nullptr;
  VIP_TYPE m_eType = TYPE_RECHARGE;
  msg::get_buy_diamond_reply m_shopItems;
  engine::Vec2 m_touchStart;
  engine::Vec2 m_lastTouch;
  int m_nPageTurn = 0;
  int m_nPageCount = 0;
  int m_nCurPage = 0;
  engine::Size m_pageSize;
  int64_t m_lLastPayMs = 0;
  bool m_bPayStarted = false;  // a payment was started at m_lLastPayMs
  bool m_bSheetsLoaded = false;
  std::string m_sVipPlist;
  std::string m_sPvePlist;
  LayerTouch m_touch;
};
