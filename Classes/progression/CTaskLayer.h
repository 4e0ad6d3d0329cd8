#pragma once
// The task screen: the player's main tasks ("develop" tab), daily tasks
// ("reward" tab) and achievements on three tabs, each row with its title,
// description, reward, progress and, once finished, a claim button; a red
// tip marks each tab whose list holds an unclaimed finished row.
//
// It draws the three lists the player model keeps and never writes them:
// the global receiver stores the replies 60 and 64 (and applies the pushes
// 61 and 65) before this screen hears them, so a list reply here only
// rebuilds its list and the tips. Claims go out as 62 (tasks) or 66
// (achievements); the home base shows the reward and asks for the list again.
//
// On the running scene at z-order 1025 under tag 1030 (LAYER_TAG_TASK),
// named "CTaskLayer"; takes every touch. Closed by "task_clost_btn" only.
// Main thread.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"

namespace engine {
class LayerColor;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace engine

class CTaskLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "CTaskLayer";
  // The list views' tags: the guide names a list by them.
  enum { LIST_DEVELOP = 1, LIST_REWARD = 2, LIST_ACHIEVEMENT = 3 };

  // Builds the screen on the develop tab and adds it to the running scene;
  // null without a running scene or when a frame placement is missing.
  static CTaskLayer* create();
  bool init() override;

  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Makes `tab` the selected one: pressed look, no touches; the tab before
  // it takes touches again and its list hides. Null does nothing.
  void changeSelectBtn(engine::ui::Button* tab);
  // Rebuild one list from the player model and show it.
  void showDevelopTask();
  void showRewardTask();
  void showAchievementTask();
  // Sets or removes the red tip ("tip_icon") of each tab.
  void addGetRewardsTip();
  // Up to two reward kinds (diamond, gold, steel, experience, the first two
  // above 0) drawn into `node`, icon, sign and amount `spacing` apart.
  void showResourceIcon(engine::Node* node, int spacing, const msg::resource_info& reward);
  // Claims task `id` of list `type` (1 main, 2 daily) when it is finished
  // with status 1; otherwise sends nothing.
  void operateTask(int type, int id);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Guide hook: the claim button of row `id` of list `list` (1, 2, 3); null
  // when the list, the row or its button (an unfinished row) is missing.
  engine::Node* getUINode(int list, int id);

  engine::Node* getPanel() const { return m_pPanel; }
  engine::ui::Button* getCurTab() const { return m_pCurTabBtn; }
  // The list view of `list` (1, 2, 3), or null before it is first built.
  engine::ui::ListView* getList(int list) const;

 protected:
  friend struct engine::Creator;
  CTaskLayer() = default;
  ~CTaskLayer() override;

 private:
  engine::ui::ListView* listFor(int list);
  engine::ui::Button* tab(const char* name) const;

  engine::ui::Button* m_pCurTabBtn = nullptr;  // a child of the background
  engine::Node* m_pPanel = nullptr;            // owned by the tree
  engine::Node* m_pBackground = nullptr;
  std::string m_sPlist;
  LayerTouch m_touch;
  bool m_bClosed = false;
};
