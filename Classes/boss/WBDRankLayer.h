#pragma once
// The world boss's damage ranking: a pop-up over the world-boss screen that
// asks for the ranking (164, when its 0.25 s opening ends) and shows each
// place with its player, damage and the reward the damage-reward table gives
// for the place; at least ten rows (missing places empty, damage 0). It
// closes on "close_btn" (any touch on it) or on a touch that ends outside its
// panel, and swallows every touch while open. An error reply leaves it open
// and empty. Main thread only.
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/ResourceType.h"

namespace engine {
class Sprite;
namespace ui {
class Layout;
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine

class WBDRankLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "WBDRankLayer";
  static constexpr int kMinRows = 10;
  static constexpr int kIconPlaces = 4;

  static WBDRankLayer* create();
  ~WBDRankLayer() override;
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void runOpenAction();
  // Sends 164.
  void initUIInfo();
  void setBossID(int bossId) { m_nBossID = bossId; }
  int getBossID() const { return m_nBossID; }
  void initData();
  engine::ui::Widget* initMode(const msg::bb_rank& entry);
  static engine::Sprite* createRes(RESOURCE_TYPE type, int amount);

  engine::ui::Layout* getRootPanel() const { return m_pRootPanel; }
  engine::ui::ListView* getRankList() const { return m_pRankList; }

 protected:
  friend struct engine::Creator;
  WBDRankLayer() = default;

 private:
  engine::ui::Layout* m_pRootPanel = nullptr;
  engine::ui::ListView* m_pRankList = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1;
  msg::get_bb_rank_reply m_reply;
  int m_nBossID = 0;
};
