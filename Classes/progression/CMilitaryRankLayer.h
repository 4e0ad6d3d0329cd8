#pragma once
// The military rank list: the server's ranking of players as rows of
// place, change of place, military rank, level, name, legion, attack and
// defence wins and medals. The player's own row is yellow and takes no
// action; another player's row opens the player pop-up menu (mode 2,
// without legion entries) beside it.
//
// Made by the home base from a successful 120 reply; read-only, it sends
// nothing. It adds itself to the running scene at z 1008 under the name
// "CMilitaryRankLayer" (a name of its own: the transformation screen's
// recharge jump removes the nodes named after that screen) and swallows
// every touch no widget takes. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTouch.h"

class CMilitaryRankLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "CMilitaryRankLayer";

  // Null after a failed init (a missing "close_btn" or "resTran_title_sp"
  // placement) or without a running scene.
  static CMilitaryRankLayer* createWithRankInfos(const msg::get_rank_list_reply& list);
  static CMilitaryRankLayer* getMilitaryRankLayer();

  void setRankInfos(const msg::get_rank_list_reply& list);
  bool init() override;
  // The rows in `panel` (nothing for null; no list without the "listview"
  // placement).
  void showRankInfos(engine::Node* panel);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void selectItemEvent(engine::Ref* sender, engine::ui::ListView::EventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  const msg::get_rank_list_reply& getRankInfos() const { return m_rankReply; }
  engine::ui::ListView* getListView() const { return m_pList; }

 protected:
  friend struct engine::Creator;
  CMilitaryRankLayer() = default;
  ~CMilitaryRankLayer() override;

 private:
  msg::get_rank_list_reply m_rankReply;
  engine::ui::ListView* m_pList = nullptr;  // owned by the tree
  std::string m_sPlist;
  bool m_bClosed = false;
  bool m_bOpened = false;
  LayerTouch m_touch;
};
