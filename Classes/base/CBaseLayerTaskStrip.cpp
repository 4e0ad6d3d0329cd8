// The HUD's task strip: the one task or achievement it shows, and the jump
// that takes the player to where a task is fulfilled.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/CBaseLayer.h"
#include "boss/BossInfoLayer.h"
#include "buildings/ShopUILayer.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "widgets/CAnimation.h"

namespace {

// A common copy of either a task row or an achievement row, so that taskShow draws both through
// one path.
struct Shown {
  int id = 0;
  int kind = 0;  // 1 main task, 2 daily task, 3 achievement
  int cur = 0;
  int max = 0;
  std::string title;
  // Reaching or passing the goal both count: 7 of 5 is done, and so is 0 of 0.
  bool done() const { return cur >= max; }
};

// The user data of the strip's button: id × 10 + kind, held within what the
// pointer-sized value carries even for an id near INT_MAX.
void* packTask(int id, int kind) {
  // Kind is the last decimal digit: id 123 of kind 2 becomes 1232, which gives back 123 on
  // division by 10 and 2 as the remainder. The widening comes before the multiplication, because
  // id × 10 can exceed an int.
  return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<long long>(id) * 10 + kind));
}

// A child that is absent or is not a label is passed over, so a layout lacking one of the texts
// still shows the others.
void setLabel(engine::Node* button, int tag, const std::string& text, const engine::Color3B& colour) {
  if (auto* label = dynamic_cast<engine::Label*>(button->getChildByTag(tag))) {
    label->setString(text);
    label->setColor(colour);
  }
}

void removeNamed(engine::Node* parent, const char* name) {
  if (engine::Node* child = parent->getChildByName(name)) child->removeFromParent();
}

}  // namespace

// Picks one row, then redraws the whole button from it. Nothing carries over from the previous
// row, so the reply handlers can call this after each change of the lists.
void CBaseLayer::taskShow() {
  bool have = false;
  Shown shown;
  if (const IPublicData::TaskRow* task = IPublicData::getCompleteTask()) {
    have = true;
    shown = {task->id(), task->type(), task->cond_item_cur(), task->cond_item_max(), task->title()};
  }
  // A finished task is never displaced: achievements are consulted only when there is no task or
  // the task is still open.
  if (!have || !shown.done()) {
    if (const IPublicData::AchievementRow* a = IPublicData::getCompleteAchievementTask()) {
      const bool finished = a->cond_item_cur() >= a->cond_item_max();
      // An unfinished achievement gives way to an unfinished task, except
      // the last main task 40000.
      if (finished || !have || shown.id == 40000) {
        have = true;
        shown = {a->id(), 3, a->cond_item_cur(), a->cond_item_max(), a->title()};
      }
    }
  }
  // With nothing to show, the button keeps its previous texts and user data.
  if (!have || m_pUILayout == nullptr) return;
  engine::Node* button = m_pUILayout->getChildByName("task_show_btn");
  if (button == nullptr) return;

  char progress[128];
  std::snprintf(progress, sizeof progress, "(%d/%d)", shown.cur, shown.max);
  engine::Vec2 at;
  if (engine::Node* tip = button->getChildByName("task_show_tip_sp"))
    at = tip->getPosition() - engine::Vec2(0, tip->getContentSize().height / 2);
  // Both animations go before new ones are added. Otherwise repeated calls for a finished row
  // would stack them, and an unfinished row would inherit those of the finished one before it.
  removeNamed(button, "task_completed_anim_1");
  removeNamed(button, "task_completed_anim_2");
  const engine::Color3B colour = shown.done() ? engine::Color3B::GREEN : engine::Color3B::WHITE;
  setLabel(button, 100, shown.title, colour);
  setLabel(button, 101, progress, colour);
  setLabel(button, 102, CMsgTxt::getMsgTxt(shown.done() ? 311 : 511), colour);
  if (shown.done()) {
    // The two animations share one position; child orders 1 and 2 put the second above the first.
    if (CAnimation* first = CAnimation::createAnimation(600, engine::Vec2::ZERO)) {
      first->setName("task_completed_anim_1");
      first->setPosition(at);
      button->addChild(first, 1);
    }
    if (CAnimation* second = CAnimation::createAnimation(601, engine::Vec2::ZERO)) {
      second->setName("task_completed_anim_2");
      second->setPosition(at);
      button->addChild(second, 2);
    }
  }
  // Rewritten with each redraw, so the button identifies the row whose texts it carries.
  button->setUserData(packTask(shown.id, shown.kind));
}

// Chooses the destination from the task's main condition, with the sub condition as its argument.
// Conditions without a case leave the player where they are.
void CBaseLayer::taskSkip(int kind, int id) {
  const IPublicData::TaskRow* task = IPublicData::getTaskInfoBy(kind, id);
  if (task == nullptr) return;  // achievements have no jump
  // The meaning depends on the case: a building for 1 and 2, a campaign stage for 3 and 4, a
  // selector between two screens for 26.
  const int s = task->cond_id_sub();
  // Without the troops-low tip the task goes on as the tip's cancel would.
  auto campaign = [this](int stage) {
    // A true result ends the jump here. The tip gets the same arguments as the direct call below,
    // so the two lists must change together.
    if (IsShowSoldierNoEnoughTip("PVELevelSelectLayer", true, stage, 0, nullptr)) return;
    callFuncGoOnBattle("PVELevelSelectLayer", true, stage, 0, nullptr);
  };
  auto battleMenu = [this](int entry) {
    if (IsShowSoldierNoEnoughTip("BattleSelectLayer", true, entry, 0, nullptr)) return;
    callFuncGoOnBattle("BattleSelectLayer", true, entry, 0, nullptr);
  };
  switch (task->cond_id_main()) {
    case 1:
    case 13:
      // The shop is opened only when the base has no such building to find.
      if (!isFindBuilding(s)) {
        if (ShopUILayer* shop = ShopUILayer::create()) shop->skipTask(s);
      }
      break;
    case 2:
    case 19:
      choseNeedBuildForUpgrade(s, task->cond_item_addition());
      break;
    case 3:
    case 4:
      campaign(s);
      break;
    case 5:
    case 6:
    case 24:
    case 25:
      battleMenu(2);
      break;
    case 7:
    case 14:
      skipDrillSoldier();
      break;
    case 8:
    case 9:
      // The main condition is passed on because 8 and 9 share this case and the callee has to tell
      // them apart.
      skipCollectResource(task->cond_id_main());
      break;
    case 10:
    case 27:
      battleMenu(3);
      break;
    case 22:
    case 23:
      openBuildingUI(10017);
      // Condition 23 goes one step further than 22. The panel is looked up only after
      // openBuildingUI, which has to come first for it to be there.
      if (task->cond_id_main() == 23) {
        if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer()) panel->goLeftBtn();
      }
      break;
    case 26:
      // Sub condition 2 leads to campaign stage 2 and 1 to battle menu entry 2; other values do
      // nothing.
      if (s == 2) campaign(2);
      if (s == 1) battleMenu(2);
      break;
    case 28:
      openBuildingUI(10012);
      break;
    default:
      break;
  }
}
