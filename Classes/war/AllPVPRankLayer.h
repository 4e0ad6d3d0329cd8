#pragma once
// The all-player war's ranking window (name "AllPVPRankLayer", z-order
// 1024): once its 0.25-s unfold ends it asks for the ranking (295) and shows
// one row per ranked player in the server's order: place, server and name
// (text 1600), score and the place's reward as up to eight resource icons
// (a reward of more kinds shows the first eight, with one log line). A
// later reply (the late answer to an earlier window) replaces the rows. It
// closes on "close_btn" (any touch on it) or on a touch that ends outside
// its panel, swallows every touch while open, and takes the "WorldBossLayer"
// sheet for its life. Main thread only.
#include <string>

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

class AllPVPRankLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "AllPVPRankLayer";
  static constexpr int kIconPlaces = 8;

  static AllPVPRankLayer* create();
  ~AllPVPRankLayer() override;
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void runOpenAction();
  // Sends 295.
  void initUIInfo();
  void initData();
  engine::ui::Widget* initMode(const msg::allpvp_rank& entry);
  static engine::Sprite* createRes(RESOURCE_TYPE type, int amount);

  engine::ui::Layout* getRootPanel() const { return m_pRootPanel; }
  engine::ui::ListView* getRankList() const { return m_pRankList; }
  const msg::get_allpvp_rank_reply& getLastRanking() const { return m_reply; }

 protected:
  friend struct engine::Creator;
  AllPVPRankLayer() = default;

 private:
  void closeSelf();

  engine::ui::Layout* m_pRootPanel = nullptr;
  engine::ui::ListView* m_pRankList = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1;
  std::string m_sSheet;
  bool m_bClosing = false;
  msg::get_allpvp_rank_reply m_reply;
};
