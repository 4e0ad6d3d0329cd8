#pragma once
// The all-player war's camp: a full-screen map of the targets the server
// offers (291), five to a page, on the legion camp's shared frame
// (CampView). A tap on a target asks to pick it (297); a pick that succeeds
// leaves the home base behind a transition and starts the war battle
// (battle type 9); the camp stays below it and refreshes on the next 291.
// "refresh_btn" asks again, "battle_report_btn" opens the war's reports.
// The war's entry screen drives the time row each second.
//
// Added to the running scene at z-order 1023 as "AllPvpCampLayer"; while it
// exists getAllPvpCampLayer() returns it. Swallows every touch. Main thread
// only.
#include <string>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "legionbattle/CampView.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
class Sprite;
namespace ui {
class Layout;
class Text;
}  // namespace ui
}  // namespace engine
class PageViewLayer;

class AllPvpCampLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "AllPvpCampLayer";
  // The uid of the target drawn as the player's own kind of base.
  static constexpr int kSpecialTarget = 9999;

  // A transition whose callback creates the camp.
  static void startCreateAllPvpCampLayer();
  static AllPvpCampLayer* create();
  static AllPvpCampLayer* getAllPvpCampLayer() { return m_pThis; }
  ~AllPvpCampLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void createBaseByList(const msg::get_allpvp_list_reply& list);
  // The phase text (677) and the time row.
  void updateRemainTime(const std::string& time);
  void refershRemainTime(const char* time);
  // The transition's end: the home base goes, the war battle comes.
  void attackRBBase();

  // Slot `slot` (0 to 4) of a page, bottom-left corner in the page's space.
  static engine::Vec2 slotPosition(int slot);
  PageViewLayer* getPageView() const { return m_pPageView; }
  engine::ui::Text* getStateLabel() const { return m_pStateLabel; }
  engine::ui::Layout* getTimeLayout() const { return m_pTimeLayout; }

 protected:
  friend struct engine::Creator;
  AllPvpCampLayer() = default;

 private:
  static AllPvpCampLayer* m_pThis;
  void sendList();

  engine::Sprite* m_pBgSprite = nullptr;
  engine::ui::Layout* m_pTimeLayout = nullptr;
  PageViewLayer* m_pPageView = nullptr;
  engine::ui::Text* m_pStateLabel = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1.0f;
  CampView::Drag m_drag;
  bool m_bPickPending = false;   // 297 sent, not yet answered
  baserequests::Awaited m_awaited{"AllPvpCampLayer"};  // the picks sent
  bool m_bFightPending = false;  // the transition to the battle runs
};
