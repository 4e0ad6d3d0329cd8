#pragma once
// The elite stage map: the elite bases of the server's list (reply 280),
// ten a page on the campaign's page pictures at the campaign's stage
// places, each with its owner's nickname and its attack count; the
// campaign maps' top bar with the close button and the page arrows.
//
// Touching a base (after the home base's low-troop check) asks the diamond
// price of the list in a dialog; its OK asks the server for the base last
// touched (281). A successful reply hands over, behind the transition, to
// the elite battle screen (battle type 8): the home base and this map go.
//
// Node names the guide, the tests and the demo look for: the map view
// "map_view", page container p (0-based, tag p) in it, in that the page
// picture "pve_<p>" (tag p) holding the base buttons "item_btn_<id>" with
// their count label "num"; the top bar's "close_btn".
//
// createWithData adds the map to the running scene (tag 1043, z-order 1020,
// name "EliteSelectLayer"); create() opens it with an empty list. A
// receiver (IMsgProcess) of 281 while it lives: it takes the answer to a
// pick it sent, and a reply after it has left the scene is ignored. Main thread only.
#include "base/BaseRequests.h"
#include "campaign/CampaignPageMap.h"
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

class EliteBattleLayer;

class EliteSelectLayer : public CampaignPageMap, public IMsgProcess {
 public:
  static constexpr int kBasesPerPage = 10;
  static constexpr int kZOrder = 1020;

  static EliteSelectLayer* create();
  static EliteSelectLayer* createWithData(const msg::get_elite_base_list_reply& reply);
  // The running scene's child named "EliteSelectLayer", or null.
  static EliteSelectLayer* getEliteSelectLayer();

  // Script event 1043 closed, the map's sheet dropped, sound 110.
  ~EliteSelectLayer() override;
  virtual bool initWithData(const msg::get_elite_base_list_reply& reply);

  // 281; every other command is ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // A base button's or the close button's touch (acts when it ends).
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
  // The name plate and the level badge.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
  // "btn_add_diamond": the recharge screen.
  void pressCallback(engine::Ref* sender) override;
  // The price dialog for base `id` (text 230 with the list's cost); its OK
  // asks for the base picked last. Also the way on past the low-troop tip.
  void showPriceDialog(int id);
  void updateRes();

  // ---- reading the screen (tests; the map's pages and bar: CampaignPageMap) ----
  int getBaseCount() const { return m_nBaseCount; }
  int getPickedBase() const { return m_nPickedBase; }
  // The button of the base with `id`, or null.
  engine::Node* baseButton(int id) const;

 protected:
  friend struct engine::Creator;
  EliteSelectLayer() = default;
  // The elite battle screen of the picked base; tests put in their own.
  virtual EliteBattleLayer* createBattle(const msg::battle_start_info& info, int eliteId);

 private:
  void pageTurned() override { updateFlag(); }
  void initUIView();
  void createBaseByList(const msg::get_elite_base_list_reply& reply);
  void initOneMap(engine::Node* picture, int page);
  static void createAttackTimes(engine::Node* button, int attackNum, int attackPer);
  void sendPick();
  void onPick(const void* data, int len);
  void goBattle(const msg::elite_pick_enemy_reply& reply);

  int m_nBaseCount = 0;
  int m_nPickedBase = 0;
  msg::get_elite_base_list_reply m_baseList;
  bool m_bReported = false;  // sheet loaded and script event raised
  bool m_bLeaving = false;   // a pick was granted: the hand-over runs
  baserequests::Awaited m_awaited{"EliteSelectLayer"};  // the picks sent
};
