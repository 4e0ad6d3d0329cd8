// The home base's share of the task, achievement, activity and gift-code
// replies: the task panel and the attention marks over the task and
// activity buttons (CBaseLayerHudShow.cpp) kept in step, the activity list
// kept and the activity screen opened, the gift code's reward shown. The global receiver has
// already stored the task and achievement lists when these arrive.
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "progression/CActivityLayer.h"
#include "progression/TaskRewardLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

using baserequests::parsed;

namespace {

constexpr int kGiftCodeAnimation = 79;

}  // namespace

// --- tasks and achievements ---

void CBaseLayer::onTaskChangePush(const void* data, int len) {
  msg::push_task_change_send push;
  if (!parsed(61, push, data, len)) return;
  applyTaskUIType(push.taskui_type());
  taskShow();
}

void CBaseLayer::onAchievementInfoReply(const void* data, int len) {
  msg::get_achievement_info_reply reply;
  if (!parsed(64, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;
  showTaskCompletedAction();
  taskShow();
}

void CBaseLayer::onAchievementChangePush(const void* data, int len) {
  msg::push_achievement_change_send push;
  if (!parsed(65, push, data, len)) return;
  showTaskCompletedAction();
  taskShow();
}

// --- activities ---

void CBaseLayer::onActivityInfoReply(const void* data, int len) {
  msg::get_activity_infos_reply reply;
  if (!parsed(260, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_activityInfosReply.Clear();
  IPublicData::m_activityInfosReply.CopyFrom(reply);
  // Only a list the button asked for opens the screen; the list after a
  // login or a reward only refreshes the mark.
  engine::Node* button =
      m_pUILayout != nullptr ? m_pUILayout->getChildByName("activity_btn") : nullptr;
  if (button != nullptr && reinterpret_cast<intptr_t>(button->getUserData()) == 1) {
    button->setUserData(nullptr);
    CActivityLayer::create();
  }
  updateActivityActionTip();
}

void CBaseLayer::onActivityRewardReply(const void* data, int len) {
  msg::get_activity_reward_reply reply;
  if (!parsed(261, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
  if (CActivityLayer* screen = CActivityLayer::getActivityLayer()) {
    screen->addItemGrayByActivityId(reply.activity_id());
    screen->updateActivityTip(reply.activity_id(), false);
  }
  updateActivityActionTip();
  playCentreFlourish();
  ShareFunction::SoundPlay(125, false);
}

void CBaseLayer::onActivityChangePush(const void* data, int len) {
  msg::push_activity_change_send push;
  if (!parsed(262, push, data, len)) return;
  IPublicData::updateActivityInfo(push);
  updateActivityActionTip();
}

// --- gift codes ---

void CBaseLayer::onGiftCodeReply(const void* data, int len) {
  msg::get_exchange_cdkey_reply reply;
  if (!parsed(270, reply, data, len)) return;
  switch (reply.reply().err_no()) {
    case 0:
      break;
    case 8005:
    case 8006:
      CPromptMsg::createMsg(334);
      return;
    case 8007:
      CPromptMsg::createMsg(335);
      return;
    default:
      return;  // other refusals show nothing
  }
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
  if (TaskRewardLayer* popup = TaskRewardLayer::create())
    popup->setReward(kGiftCodeAnimation, reply.add_resource(), 0, &reply.spirits(), &reply.skills(),
                     &reply.books());
}
