#pragma once
// The legion-battle camp: a full-screen map of one legion's battle members'
// bases, five to a page, opening on the own legion; one button switches to
// the enemy's camp and back (each switch asks 141 again). Two folding panels
// show the reward and both legions' stars and attacks, a label the phase and
// a row of digit pictures the time left (driven by the entry screen's
// one-second step). A tapped base opens the base information (142); its
// attack comes back here (147) and starts the legion-battle fight; only
// the answer to an attack of its own is taken (another gets one line).
//
// Added to the running scene at z-order 1023 as "LBCampLayer"; while it
// exists getLBCampLayer() returns it. Swallows every touch. Main thread only.
#include <string>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "legionbattle/CampView.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
}  // namespace engine
class PageViewLayer;

class LBCampLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "LBCampLayer";
  // Sideways drag, in screen points, beyond which a release opens nothing.
  static constexpr float kDragLimit = CampView::kDragLimit;

  // A transition whose callback creates the camp.
  static void startCreateLBCampLayer();
  static LBCampLayer* create();
  static LBCampLayer* getLBCampLayer() { return m_pThis; }
  ~LBCampLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void callfuncO(engine::Ref* sender);
  void createBaseByList(const msg::get_rb_base_list_reply& list);
  void createStar(engine::Node* node, int star);
  void createAttackTimes(engine::Node* node, int count, bool own);
  void createAnimation(engine::Node* parent, const engine::Vec2& position);
  // A folding panel over the camp's top edge and the button under it that
  // folds and unfolds it; `x` is the panel's left edge.
  struct FoldLook {
    const char* panelName;
    const char* panelPicture;
    const char* buttonName;
    const char* buttonPicture;
    float x;
    float logoX;
    int title;  // 0: none
  };
  // The panel of `look`, emptied, with its button; made on the first call.
  engine::Node* foldingPanel(const FoldLook& look);
  void crateReward();
  void createBattleDetail();
  void updateRemainTime(const std::string& time);
  void refershRemainTime(const char* time);
  void sendAttackRBBase(const msg::resource_info& reward);
  void attackRBBase();
  void gotoRBBase();

  // The enemy legion of the information (the last other legion), 0 if none.
  int enemyLegion() const;
  // Slot `slot` (0 to 4) of a page, bottom-left corner in the page's space.
  static engine::Vec2 slotPosition(int slot);

  PageViewLayer* getPageView() const { return m_pPageView; }
  engine::ui::Text* getStateLabel() const { return m_pStateLabel; }
  engine::ui::Layout* getTimeLayout() const { return m_pTimeLayout; }
  engine::ui::Button* getChangeButton() const { return m_pChangeBtn; }
  int getShowLegion() const { return m_nShowLegion; }
  int getTargetUid() const { return m_nTargetUid; }
  const msg::rb_pick_enemy_reply& getPickEnemy() const { return m_pickEnemy; }
  const msg::resource_info& getAttackRes() const { return m_attackRes; }

 protected:
  friend struct engine::Creator;
  LBCampLayer();

 private:
  static LBCampLayer* m_pThis;
  void sendBaseList(int legionId);
  void askBase(int legionId, int uid);

  engine::Sprite* m_pBgSprite = nullptr;
  engine::ui::Layout* m_pTimeLayout = nullptr;
  PageViewLayer* m_pPageView = nullptr;
  engine::ui::Text* m_pStateLabel = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1.0f;
  engine::ui::Button* m_pChangeBtn = nullptr;
  engine::ui::Button* m_pDetailBtn = nullptr;  // "detail_btn", made with its panel
  msg::get_rb_info_reply m_rbInfo;
  msg::get_rb_base_list_reply m_baseList;
  msg::rb_pick_enemy_reply m_pickEnemy;
  msg::resource_info m_attackRes;
  CampView::Drag m_drag;
  int m_nTargetUid = 0;
  int m_nShowLegion = 0;
  bool m_bAttackPending = false;  // 147 sent, the fight not yet started
  baserequests::Awaited m_awaited{"LBCampLayer"};  // the attacks sent
};
