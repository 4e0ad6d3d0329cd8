#pragma once
// The member pop-up over the legion page: the touched member's profile and,
// for the own legion, promote, demote and expel as the player's legion rank
// and the rank authority table allow. Each of the three asks first in a
// dialog, whose confirm sends 74 with the member's uid and the action
// captured when it was offered; the pop-up closes as the dialog opens.
//
// Not a legion frame: no dimming, z-order 1025, name "LegionItemLayer",
// centred three quarters along the touched row; a touch that ends outside
// its panel closes it on the next action step; sound 110 when it goes. It
// keeps its own copy of the member. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Layout;
}  // namespace ui
}  // namespace engine

class LegionItemLayer : public engine::Layer {
 public:
  enum RANK_CHANGE { CHANGE_PROMOTE = 0, CHANGE_DEMOTE = 1, CHANGE_EXPEL = 2 };

  // `row` carries the member's uid as its user data; `ownLegion`: the page
  // shows the player's own legion. Null when the layer cannot initialise.
  static LegionItemLayer* createWithItem(engine::Node* row, bool ownLegion);
  static LegionItemLayer* getLegionItemLayer();
  // The actions offered, in display order, by node name: the profile
  // always; the others only in the own legion, by (own, target) rank.
  static std::vector<std::string> offers(int ownRank, int targetRank, bool ownLegion);

  ~LegionItemLayer() override;
  virtual bool initWithItem(engine::Node* row, bool ownLegion);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // The confirmation of an action; the pop-up closes.
  void sendMsg(int type);

  engine::ui::Layout* getPanel() const { return m_pPanel; }
  const msg::get_legion_info_reply_legion_member_info& getMember() const { return m_memberInfo; }
  bool knowsMember() const { return m_bKnown; }

 protected:
  friend struct engine::Creator;
  LegionItemLayer() = default;

 private:
  void closeSelf();

  engine::ui::Layout* m_pPanel = nullptr;
  float m_fScaleX = 0;
  float m_fScaleY = 0;
  float m_fScale = 0;
  engine::Size m_visibleSize;
  msg::get_legion_info_reply_legion_member_info m_memberInfo;
  int m_nRowUid = 0;      // the touched row's uid, for the profile
  bool m_bKnown = false;  // the member is in the stored reply
  bool m_bShown = false;
};
