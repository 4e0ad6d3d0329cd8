#pragma once
// The stage pop-up of the campaign: a stage's name, stars, experience,
// stamina cost, drops and enemy units; attack the stage, sweep it once or
// ten times, or close.
//
// Sweeps are checked in this order, the first failing check ending the
// touch: the VIP right (821), three stars (171), stamina (the purchase
// dialog), free sweeps (a diamond price per sweep beyond them). The attack
// checks the troops through the home base when one is shown, then stamina,
// and asks for the stage's enemy base (40, type 1) behind a transition.
// A successful pick reply, taken only while the battle type is the
// campaign's (1), keeps the start record and 0.1 s later the base, the
// stage map, the menu and this pop-up make way for one battle screen.
//
// A receiver (IMsgProcess) of 40, 46 and 47 while it lives. createWithInfo
// adds it to the running scene (z-order 1025, tag 1009, name
// "WipeOutLayer") and sends 46. The layout "ui/WipeOutLayer_1.ExportJson"
// must hold "title", "exp_label", "cost_lab", "button1", "button10",
// "button_attack", "close_btn" and "star1" to "star3"; init fails with one
// log line naming the first one missing. Main thread only.
#include <string>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"

namespace engine {
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class CBattleLayer;

class WipeOutLayer : public engine::Layer, public IMsgProcess {
 public:
  static WipeOutLayer* createWithInfo(int stageId, const std::string& name, int stars);
  // The running scene's child named "WipeOutLayer", or null.
  static WipeOutLayer* getWipeOutLayer();

  // Script event 1009 closed, sound 110.
  ~WipeOutLayer() override;
  bool initWithInfo(int stageId, const std::string& name, int stars);

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Battle type 1, the stage as mission, the start record's builds and
  // resources cleared, the pick request (40).
  void startPVP();
  // The stamina purchase dialog: the day's limit (69), diamonds short (27,
  // leading to the recharge page) or the price (31) with the request (19).
  void buyStamina();
  // The hand-over to the battle screen, 0.1 s after a successful pick.
  void updateGoBattle(float dt);
  // The home base's hook after 13 and 19; the pop-up shows no stamina figure.
  virtual void refershStamina() { ++m_nStaminaRefreshes; }
  // Guide hook: the root's child tagged `a`, or that child's child `b`.
  engine::Node* getUINode(int a, int b);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  int getStageID() const { return m_nStageID; }
  int getStars() const { return m_nStars; }
  int getCost() const { return m_nCost; }
  int getStaminaRefreshCount() const { return m_nStaminaRefreshes; }
  engine::ui::Widget* getRoot() const { return m_pRoot; }

 protected:
  friend struct engine::Creator;
  WipeOutLayer() = default;
  // The battle screen of the hand-over (CBattleLayer::create()).
  virtual CBattleLayer* createBattle();

 private:
  void sweep(int num);
  void sendSweep(int num);
  void attack();
  // Steps 2 and 3 of the attack: the stamina check, then the transition.
  void attackAfterTroops();
  void onPick(const void* data, int len);
  void onMissionInfo(const void* data, int len);
  void onSweep(const void* data, int len);
  void offerStaminaAfterRefusal();
  void closeSelf();

  int m_nStageID = 0;
  int m_nStars = 0;
  int m_nCost = 0;
  engine::ui::Widget* m_pRoot = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::Text* m_pExpLabel = nullptr;
  engine::ui::Text* m_pCostLabel = nullptr;
  engine::ui::Button* m_pBtnOnce = nullptr;
  engine::ui::Button* m_pBtnTen = nullptr;
  engine::ui::Button* m_pBtnAttack = nullptr;
  int m_nStaminaRefreshes = 0;
  bool m_bReported = false;
  baserequests::Awaited m_awaited{"WipeOutLayer"};  // the sweeps sent
};
