#pragma once
// The resource transformation screen: steel, gold or diamonds buy one or ten
// draws of scarcer points on one of two or three cards.
//
// Draw kind 1 offers the cards of types 1 to 3, kind 2 those of types 4 and 5;
// a card is built only for a type whose price (the reply of 220) names a
// currency 1 to 3. A card's choose button slides its info panel up to the
// buy side (0.25 s), which offers one and ten draws. A purchase whose balance
// is short opens a dialog (diamonds: a way to the recharge page) and sends
// nothing; otherwise 221 goes out and the pressed button stays off until the
// home base hands over the reply: receMsg on success (the balances already
// applied), setBtnEnabled with the reply's type on failure. One purchase is
// awaited at a time.
//
// The reveal of a draw: the first draw after the cards were shown opens with
// the start animation of the class, the cards spin away, the title changes at
// 1.1 s and at 2.3 s the reward items fly in one by one, 0.3 s apart, each
// landing 0.5 s after it leaves, with a crit mark when the server multiplied
// it. A tap during the reveal puts everything in place at once. When the
// reveal ends (landing or tap) the close, back and again buttons return and
// the scripts hear callResTransOver, once per reveal. "back_btn" rebuilds the
// cards (the one opened before on its buy side); the next draw opens again.
//
// On the running scene under tag 1035, z-order 1025, name
// "ResTransitionLayer"; swallows every touch. Every callback holds the screen
// and acts only while it is in the scene. Main thread only.

#include <functional>
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTouch.h"

namespace engine {
class FiniteTimeAction;
namespace ui {
class Button;
}
}  // namespace engine

class CResTransitionLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "ResTransitionLayer";
  static constexpr const char* kLayout = "resTransition";  // placements and sheet
  static constexpr float kSlideSeconds = 0.25f;
  static constexpr float kTitleSeconds = 1.1f;   // into the opening
  static constexpr float kRevealSeconds = 2.3f;  // into the opening
  static constexpr float kItemGapSeconds = 0.3f;
  static constexpr float kItemJumpSeconds = 0.5f;

  enum EN_SHOW_TYPE { EN_SHOW_CHOOSE = 1, EN_SHOW_REWARD = 2 };

  // The screen for the reply of 220 and draw kind 1 or 2, already in the
  // running scene; null (one line) when a placement it needs is missing, no
  // scene runs or a transformation screen is open already.
  static CResTransitionLayer* createWithConsumeInfos(
      const msg::get_transform_res_consume_info_reply& infos, int kind);
  // The scene child with tag 1035 when it is a transformation screen.
  static CResTransitionLayer* getResTransitionLayer();

  void setConsumeInfos(const msg::get_transform_res_consume_info_reply& infos, int kind);
  bool init() override;

  // The price of a card type: the first entry of the reply of 220.
  bool getConsumeInfoByType(int type, msg::consume_info& out) const;
  // The diamond strip shows IPublicData::m_nDiamond.
  void updateResNum();
  void setShowLayer(int state);
  void setAgainBugResBtnData(int type, int count);
  // After a failed 221: the close button and the buy buttons of the card.
  void setBtnEnabled(int type);
  // After a successful 221, the balances applied: the reveal.
  void receMsg(const msg::transform_res_reply& reply);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The guide hook: the live widget whose user data is `key` (99 close,
  // 100 N + 0 / 1 / 2 a card's choose / buy-one / buy-ten); the second
  // argument is not used.
  engine::Node* getUINode(int key, int second);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // A tap during the reveal skips it.
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  int getKind() const { return m_nDrawKind; }
  int getShowType() const { return m_nShowType; }
  int getSelectType() const { return m_nSelectType; }
  bool isRevealDone() const { return m_bRevealDone; }
  bool isAwaitingDraw() const { return m_bAwaiting; }
  engine::Node* getPanel() const { return m_pPanel; }

 protected:
  friend struct engine::Creator;
  CResTransitionLayer() = default;
  ~CResTransitionLayer() override;

 private:
  void createResNode(engine::Node* panel);
  // Kind 1 (types 1 to 3) and kind 2 (types 4 and 5).
  void createSelectResNode(engine::Node* panel);
  void createSelectResNode2(engine::Node* panel);
  void buildCards(engine::Node* panel, const int* types, int count);
  engine::Node* card(int type) const;
  engine::Node* infoPanel(int type) const;
  void moveToTop(int type);
  void moveToBottom(int type);
  void slide(int type, bool up);
  void buy(engine::ui::Button* button);

  // The reveal (the draw animation).
  void playStartAction();
  void playCardsAction();
  void playShowRewardAction();
  // False when the item is not shown (an unknown kind or a missing key).
  bool addRewordAction(engine::Node* rewards, const msg::item_info& item, int index, bool single,
                       bool last);
  void onActionEnd(engine::Node* node, int stage);
  void onDelayTimeActionEnd(int sound);
  void onItemArrived(engine::Node* item);
  void addCritMark(engine::Node* item, bool punch);
  void endReveal(bool dim);
  void stopRewordAction();
  void setShowRewardBgAction(bool show);
  engine::Node* rewardPanel() const;
  // An action on `node` that ends in `fn` while the screen is in the scene.
  engine::FiniteTimeAction* guarded(const std::function<void()>& fn);
  bool alive() const { return getParent() != nullptr; }

  int m_nSelectType = 0;
  int m_nShowType = EN_SHOW_CHOOSE;
  int m_nPlayStart = 1;
  msg::get_transform_res_consume_info_reply m_consumeInfos;
  msg::transform_res_reply m_transformReply;
  bool m_bRevealDone = true;
  int m_nDrawKind = 1;
  bool m_bAwaiting = false;  // a 221 is out
  bool m_bOpened = false;    // init got the screen into the scene
  engine::Node* m_pPanel = nullptr;  // owned by the tree
  LayerTouch m_touch;
};
