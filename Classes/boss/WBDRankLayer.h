#pragma once
// The world boss's damage ranking: a pop-up over the world-boss screen that
// asks for the ranking (164, when its 0.25 s opening ends) and shows each
// place with its player, damage and the reward the damage-reward table gives
// for the place; at least ten rows (missing places empty, damage 0). It
// closes on "close_btn" (any touch on it) or on a touch that ends outside its
// panel, and swallows every touch while open. An error reply leaves it open
// and empty. Main thread only.
#include "boss/RankWindow.h"
#include "engine/base/Create.h"
#include "messages/msg.pb.h"
#include "widgets/ResourceType.h"

namespace engine {
class Sprite;
namespace ui {
class Layout;
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine

class WBDRankLayer : public RankWindow {
 public:
  static constexpr const char* kName = "WBDRankLayer";
  static constexpr int kMinRows = 10;
  static constexpr int kIconPlaces = 4;

  static WBDRankLayer* create();
  ~WBDRankLayer() override;
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // Sends 164.
  void initUIInfo() override;
  void setBossID(int bossId) { m_nBossID = bossId; }
  int getBossID() const { return m_nBossID; }
  void initData();
  engine::ui::Widget* initMode(const msg::bb_rank& entry);

 protected:
  friend struct engine::Creator;
  WBDRankLayer() = default;

 private:
  msg::get_bb_rank_reply m_reply;
  int m_nBossID = 0;
};
