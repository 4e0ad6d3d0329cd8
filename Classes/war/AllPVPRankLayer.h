#pragma once
// The all-player war's ranking window (name "AllPVPRankLayer", z-order
// 1024), the world boss ranking's window (RankWindow): once its 0.25-s
// unfold ends it asks for the ranking (295) and shows
// one row per ranked player in the server's order: place, server and name
// (text 1600), score and the place's reward as up to eight resource icons
// (a reward of more kinds shows the first eight, with one log line). A
// later reply (the late answer to an earlier window) replaces the rows. It
// closes on "close_btn" (any touch on it) or on a touch that ends outside
// its panel, swallows every touch while open, and takes the "WorldBossLayer"
// sheet for its life. Main thread only.
#include <string>

#include "boss/RankWindow.h"
#include "engine/base/Create.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

class AllPVPRankLayer : public RankWindow {
 public:
  static constexpr const char* kName = "AllPVPRankLayer";
  static constexpr int kIconPlaces = 8;

  static AllPVPRankLayer* create();
  ~AllPVPRankLayer() override;
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // Sends 295.
  void initUIInfo() override;
  void initData();
  engine::ui::Widget* initMode(const msg::allpvp_rank& entry);

  const msg::get_allpvp_rank_reply& getLastRanking() const { return m_reply; }

 protected:
  friend struct engine::Creator;
  AllPVPRankLayer() = default;

 private:
  std::string m_sSheet;
  msg::get_allpvp_rank_reply m_reply;
};
