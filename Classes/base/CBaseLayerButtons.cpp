// What the home base's HUD buttons do: one touch handler for every button,
// told apart by widget name and touch phase, the press callback of the
// diamond button, and the worker and stamina purchases with their dialogs.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/ShiledBaseLayer.h"
#include "buildings/ShopUILayer.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/StaminaLayer.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/StaminaXMLData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "progression/CMedalLayer.h"
#include "progression/CTaskLayer.h"
#include "progression/SetLayer.h"
#include "progression/VIPLayer.h"
#include "progression/VipBufferLayer.h"
#include "progression/VipShopUILayer.h"
#include "session/CCommonHandleMsg.h"
#include "social/BugleLayer.h"
#include "social/UserInfoLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/ShareFunction.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

// The VIP level whose limits hold: the higher of the level and the buff.
int effectiveVip() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }

// Finds the popup by name among the running scene's direct children, so no pointer to it is kept
// here. With no scene or no such child it does nothing, so both the cancel and the release of a
// touch can call it.
void removeStaminaPopup() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (engine::Node* popup = scene->getChildByName("StaminaLayer")) popup->removeFromParent();
}

// The diamond price of the worker after `owned` workers: 300 for the
// second, then 500 doubling (500, 1000, 2000 ...), held at INT_MAX.
int workerPrice(int owned) {
  if (owned == 1) return 300;
  // The doubling is done in double so that it can pass the int range before it is held. 4 workers
  // give 500 * 2^2 = 2000; 24 give 2097152000, which still fits; 25 would give 4194304000 and
  // return 2147483647.
  const double price = std::ldexp(500.0, owned - 2);
  return price >= 2147483647.0 ? 2147483647 : static_cast<int>(price);
}

}  // namespace

// The stamina and shield buttons react to the press itself; every other branch waits for the
// release. The names must match those set where the HUD is built, since a name without a branch is
// silently ignored.
void CBaseLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  switch (type) {
    case engine::ui::Widget::TouchEventType::BEGAN:
      if (name == "btn_staminaLayer") {
        StaminaLayer::create();
      } else if (name == "btn_add_shield") {
        ShiledBaseLayer::create();
      }
      return;
    case engine::ui::Widget::TouchEventType::CANCELED:
      // A touch can end as a cancel instead of a release, so the popup is taken down in both
      // phases; otherwise it would stay on screen.
      if (name == "btn_staminaLayer") removeStaminaPopup();
      return;
    case engine::ui::Widget::TouchEventType::ENDED:
      break;
    default:
      return;
  }
  CCommonHandleMsg* common = CCommonHandleMsg::getInstance();
  if (name == "btn_staminaLayer") {
    removeStaminaPopup();
  } else if (name == "btn_exp") {
    UserInfoLayer::createWithFindUid(IPublicData::m_nUID);
  } else if (name == "btn_buy_stamina") {
    showStaminaDialog();
  } else if (name == "btn_attack") {
    BattleSelectLayer::create();
  } else if (name == "btn_elite") {
    Send(280, WithIdentity<msg::get_elite_base_list_send>());
  } else if (name == "btn_allpvp") {
    if (AllPVPIntroLayer* intro = AllPVPIntroLayer::create()) intro->setTimeCD(m_nAllPvpCD);
  } else if (name == "btn_shop") {
    // A building still being placed is given up before the shop opens.
    cancelPlacement();
    ShopUILayer::create();
  } else if (name == "btn_medal") {
    CMedalLayer::create();
  } else if (name == "btn_rank") {
    if (common != nullptr) common->get_rank_list();
  } else if (name == "bugle_btn") {
    CVipInfoData* vip = CVipInfoData::getVipInfoData();
    // A missing VIP table counts as a refusal and leads to message 821, just like a level that is
    // too low.
    if (vip != nullptr && vip->getCanTrumpet(effectiveVip())) {
      if (BugleLayer* bugle = BugleLayer::create()) {
        // This layer is attached to the scene here, while the other screens are only created.
        // Without a running scene it is not shown.
        if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
          scene->addChild(bugle);
      }
    } else {
      CPromptMsg::createMsg(821);
    }
  } else if (name == "set_btn") {
    SetLayer::create();
  } else if (name == "btn_add_worker") {
    showWorkerDialog();
  } else if (name == "vip_btn") {
    VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE);
  } else if (name == "vip_buffer_btn") {
    VipBufferLayer::create();
  } else if (name == "vipshop_btn") {
    VipShopUILayer::create();
  } else if (name == "lotteryt_btn") {
    if (common != nullptr) getResTransInfo(1);
  } else if (name == "lotterys_btn") {
    if (common != nullptr) getResTransInfo(2);
  } else if (name == "activity_btn") {
    // The activity list was asked for by the button: its reply opens the
    // activities screen.
    node->setUserData(reinterpret_cast<void*>(1));
    if (common != nullptr) common->getActivityInfos();
  } else if (name == "task_show_btn") {
    // The user data holds a packed number and not an address: the last decimal digit is the task's
    // kind, the rest its id. 1053 gives kind 3 and id 105; a null pointer gives kind 0 and id 0.
    const auto u = static_cast<long long>(reinterpret_cast<intptr_t>(node->getUserData()));
    const int kind = static_cast<int>(u % 10);
    const int id = static_cast<int>(u / 10);
    // A finished task has its reward claimed; an unfinished one is handed to taskSkip.
    if (IPublicData::checkCompleteTaskInfo(kind, id)) {
      if (common != nullptr) {
        // A kind 3 claim also needs the achievement's level, so nothing is sent when no record is
        // found for the id.
        if (kind == 3) {
          if (const auto* achievement = IPublicData::getAchievementTaskBy(id))
            common->sendGetAchievementReward(id, achievement->level());
        } else {
          common->sendGetTaskReward(kind, id, true);
        }
      }
    } else {
      taskSkip(kind, id);
    }
    // The child tagged 999 goes on the first release, whether the task was finished or not.
    if (engine::Node* hand = node->getChildByTag(999)) hand->removeFromParent();
  } else if (name == "task_skip_btn") {
    CTaskLayer::create();
  }
}

// Receives presses without a touch phase. Any node other than the diamond button is passed on to
// selectBuildButton.
void CBaseLayer::selectItemEvent(engine::Ref* sender) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "btn_add_diamond") {
    VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
  } else {
    selectBuildButton(node);
  }
}

void CBaseLayer::buyWorker() { Send(36, WithIdentity<msg::buy_worker_send>()); }

void CBaseLayer::buyStamina() { Send(19, WithIdentity<msg::stamina_buy_send>()); }

void CBaseLayer::getResTransInfo(int kind) {
  // The request below takes no argument, so this member is what keeps the chosen kind, 1 or 2.
  m_nResTransType = kind;
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance())
    common->sendGetTransformResConsumeInfo();
}

void CBaseLayer::showWorkerDialog() {
  const int owned = IPublicData::m_nMaxWorker;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // Without the VIP table the limit is 0, so the purchase is refused and not offered without a
  // bound.
  const int limit = vip != nullptr ? vip->getMaxWorker(effectiveVip()) : 0;
  if (owned >= limit) {
    CPromptMsg::createMsg(owned < 5 ? 821 : 23);
    return;
  }
  const int price = workerPrice(owned);
  CTipsLayer* dialog = CTipsLayer::create();
  if (dialog == nullptr) return;
  dialog->setTitle(CMsgTxt::getMsgTxt(24));
  dialog->setDesc(ShareFunction::formatInt(CMsgTxt::getMsgTxt(25), price));
  dialog->setCost(price, RES_DIAMOND);
  // The layer is looked up again on confirmation instead of being captured, because the dialog may
  // outlive it. If it is gone, no request is sent.
  dialog->setCallFunc([] {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->buyWorker();
  });
}

void CBaseLayer::showStaminaDialog() {
  // Cleared first, so that leaving early, at the limit or without a dialog, keeps no price from an
  // earlier opening.
  m_nStaminaCost = 0;
  const int bought = IPublicData::m_nStamina_buy;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getStaminaBuyTimes(effectiveVip()) : 0;
  CTipsLayer* dialog = CTipsLayer::create();
  if (dialog == nullptr) return;
  dialog->setTitle(CMsgTxt::getMsgTxt(52));
  // At the limit the dialog still opens, but with an explanation only: neither a cost nor a
  // purchase callback is set.
  if (bought >= limit) {
    dialog->setDesc(CMsgTxt::getMsgTxt(69));
    return;
  }
  // Cost and gain are looked up by the number of the coming purchase: after 2 purchases, entry 3
  // is read.
  const int next = bought < 2147483647 ? bought + 1 : bought;
  const int price = StaminaXMLData::getStaminaBuyCost(next);
  m_nStaminaCost = price;
  std::string text;
  // The text takes price, stamina gained, purchases made and limit, in that order. If the
  // formatting fails, the raw text is shown instead.
  if (!ShareFunction::formatInts(CMsgTxt::getMsgTxt(31),
                                 {price, StaminaXMLData::getStaminaBuyAdd(next), bought, limit},
                                 text))
    text = CMsgTxt::getMsgTxt(31);
  dialog->setDesc(text);
  dialog->setCost(price, RES_DIAMOND);
  dialog->setCallFunc([] {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->buyStamina();
  });
}

void CBaseLayer::cancelPlacement() { endPlacement(true); }
