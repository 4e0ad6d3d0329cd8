/*
 * Fills the stage pop-up from its layout and the stage data, and turns its touches into sweeps,
 * stamina purchases or a battle. Touches reach selectEvent, whose branches test the shared figures
 * in IPublicData before a request goes out; replies come back through msgRecvCallbacks and are
 * handed on by command number. Dialog and transition callbacks run later, so those that use the
 * pop-up hold a reference to it and first check that it still has a parent. A good pick reply ends
 * in updateGoBattle, which clears the old screens and puts up the battle.
 */
#include "campaign/WipeOutLayer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "campaign/WipeSettlementLayer.h"
#include "data/CMsgTxt.h"
#include "data/CPveInfo.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/StaminaXMLData.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "messages/msg.pb.h"
#include "session/CTransitionLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kName = "WipeOutLayer";
const char* const kLayout = "ui/WipeOutLayer_1.ExportJson";
const char* const kGoBattle = "WipeOutLayer::updateGoBattle";
constexpr int kOpenSound = 100;
constexpr int kCloseSound = 110;

// The higher of the two levels counts, both for the sweep rights and for the daily purchase limit.
int vipLevel() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }

// If formatting fails the raw pattern is returned, so a dialog still shows its text, though
// without the numbers.
std::string ints(const std::string& pattern, const std::vector<int>& values, size_t max = 0) {
  std::string out;
  if (!ShareFunction::formatIntsText(pattern, values, "", out, max)) return pattern;
  return out;
}
}  // namespace

WipeOutLayer* WipeOutLayer::createWithInfo(int stageId, const std::string& name, int stars) {
  return engine::createWith<WipeOutLayer>(
      [&](WipeOutLayer* layer) { return layer->initWithInfo(stageId, name, stars); });
}

WipeOutLayer* WipeOutLayer::getWipeOutLayer() {
  return ScreenOpener::findInRunningScene<WipeOutLayer>(kName);
}

WipeOutLayer::~WipeOutLayer() {
  // The flag is set only at the very end of a successful init. A pop-up that failed to open
  // therefore reports no closing to the script side and plays no sound.
  if (!m_bReported) return;
  LuaFunc::callLayerClose(LAYER_TAG_WIPE_OUT);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool WipeOutLayer::initWithInfo(int stageId, const std::string& name, int stars) {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // The scene is needed further down to add the pop-up, so without one init stops before anything
  // is loaded or sent.
  if (scene == nullptr) return false;
  m_nStageID = stageId;
  m_nStars = stars;

  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("WipeOutLayer::init missing layout %s", kLayout);
    return false;
  }
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  // From resolution 2 on the root's size is enlarged by FSCALE. The background's cap insets must
  // grow by the same factor, or its stretched border would no longer match the enlarged picture.
  if (RESOLUTION >= 2) {
    const engine::Size size = m_pRoot->getContentSize();
    m_pRoot->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
    if (auto* bg = dynamic_cast<engine::ui::ImageView*>(
            engine::ui::Helper::seekWidgetByName(m_pRoot, "bg"))) {
      const engine::Rect in = bg->getCapInsets();
      bg->setCapInsets(engine::Rect(in.origin.x * FSCALE, in.origin.y * FSCALE,
                                    in.size.width * FSCALE, in.size.height * FSCALE));
    }
  }
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_pRoot->setScale(screenScale(visible));
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pRoot);

  auto seek = [this](const char* widget) { return engine::ui::Helper::seekWidgetByName(m_pRoot, widget); };
  // The pop-up cannot work without these: it does not open at all.
  for (const char* required : {"title", "exp_label", "cost_lab", "button1", "button10",
                               "button_attack", "close_btn", "star1", "star2", "star3"}) {
    if (seek(required) == nullptr) {
      engine::log("WipeOutLayer::init missing widget %s", required);
      return false;
    }
  }
  // The casts give null for a widget that exists under the right name but has another type. The
  // loop below catches that before the pointers are used, with a log line that differs from the
  // one for a missing widget. The stars are used as plain widgets and need no cast.
  m_pTitle = dynamic_cast<engine::ui::Text*>(seek("title"));
  m_pExpLabel = dynamic_cast<engine::ui::Text*>(seek("exp_label"));
  m_pCostLabel = dynamic_cast<engine::ui::Text*>(seek("cost_lab"));
  m_pBtnOnce = dynamic_cast<engine::ui::Button*>(seek("button1"));
  m_pBtnTen = dynamic_cast<engine::ui::Button*>(seek("button10"));
  m_pBtnAttack = dynamic_cast<engine::ui::Button*>(seek("button_attack"));
  auto* close = dynamic_cast<engine::ui::Button*>(seek("close_btn"));
  for (const auto& [widget, kind] :
       std::vector<std::pair<void*, const char*>>{{m_pTitle, "title"}, {m_pExpLabel, "exp_label"},
                                                  {m_pCostLabel, "cost_lab"}, {m_pBtnOnce, "button1"},
                                                  {m_pBtnTen, "button10"}, {m_pBtnAttack, "button_attack"},
                                                  {close, "close_btn"}}) {
    if (widget == nullptr) {
      engine::log("WipeOutLayer::init widget %s is not of its kind", kind);
      return false;
    }
  }

  // The count is capped at the three stars the layout must hold: 5 shows star1 to star3, and 0
  // shows none. The lookup can be used unchecked because the required list above covers these
  // names.
  for (int k = 1; k <= std::min(stars, 3); ++k) seek(ShareFunction::formatInt("star%d", k).c_str())->setVisible(true);
  m_pTitle->setString(name);
  CPveInfo* stages = CPveInfo::getPveInfo();
  // The cost is kept as a member because sweep, attack and attackAfterTroops test against it
  // later. Without stage data it is 0.
  m_nCost = stages != nullptr ? stages->getCostStamina(stageId) : 0;
  m_pExpLabel->setString(ShareFunction::formatInt("%d", stages != nullptr ? stages->getExp(stageId) : 0));
  m_pCostLabel->setString(ShareFunction::formatInt("%d", m_nCost));
  for (engine::ui::Button* button : {m_pBtnOnce, m_pBtnTen, m_pBtnAttack, close}) {
    button->setPressedActionEnabled(true);
    // The four buttons share one handler, which tells them apart by node name; renaming a button
    // in the layout would therefore cut it off from its action.
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  }

  if (stages != nullptr) {
    const float u = uiScale();
    engine::Vec2 pen(350 * u, 443 * u);
    for (int n = 1; n <= 3; ++n) {
      const std::string picture = stages->getDropResPicName(stageId, n);
      // An empty name takes no slot, so the pictures close up: with a scale of 1 and names for
      // drops 1 and 3 only, they stand at x 350 and 450. A name whose sprite cannot be made still
      // moves the pen and leaves a gap. The unit row below works the same way with steps of 120.
      if (picture.empty()) continue;
      if (engine::Sprite* drop = engine::Sprite::createWithSpriteFrameName(picture)) {
        drop->setPosition(pen);
        drop->setName(ShareFunction::formatInt("drop_%d", n));
        m_pRoot->addChild(drop);
      }
      pen.x += static_cast<int>(100 * u);
    }
    pen = engine::Vec2(350 * u, 310 * u);
    for (int n = 1; n <= 3; ++n) {
      const std::string picture = stages->getUnitPicName(stageId, n);
      if (picture.empty()) continue;
      if (engine::Sprite* unit = engine::Sprite::createWithSpriteFrameName(picture)) {
        unit->setPosition(pen);
        unit->setScale(0.35f);
        unit->setName(ShareFunction::formatInt("unit_%d", n));
        m_pRoot->addChild(unit);
      }
      pen.x += static_cast<int>(120 * u);
    }
  }

  // getWipeOutLayer finds the pop-up by this name, so it has to be set for the lookup to work.
  setName(kName);
  setTag(LAYER_TAG_WIPE_OUT);
  scene->addChild(this, LAYER_TAG_POPUP_Z, LAYER_TAG_WIPE_OUT);
  setSwallowsTouches(true);
  setTouchEnabled(true);

  // Sent only once the pop-up is in the scene, since msgRecvCallbacks drops replies while there is
  // no parent.
  auto request = baserequests::WithIdentity<msg::pve_mission_info_send>();
  request.set_id(stageId);
  baserequests::Send(46, request);
  ShareFunction::SoundPlay(kOpenSound, false);
  // From here on the destructor owes the matching close report and sound.
  m_bReported = true;
  LuaFunc::callLayerOpen(LAYER_TAG_WIPE_OUT);
  return true;
}

// Claiming the touch is what makes onTouchEnded arrive; together with swallowing it keeps touches
// from the screens beneath.
bool WipeOutLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void WipeOutLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // The root's bounding box is given in this layer's coordinates, so the touch is converted to
  // them first. A touch that ends outside the box closes the pop-up.
  const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
  if (!m_pRoot->getBoundingBox().containsPoint(at)) closeSelf();
}

void WipeOutLayer::closeSelf() {
  // A second call, after the pop-up has already been taken out, does nothing.
  if (getParent() == nullptr) return;
  // Called from inside this pop-up's own handlers: it goes at the end of the frame.
  retain();
  removeFromParent();
  autorelease();
}

engine::Node* WipeOutLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(m_pRoot, a, b);
}

void WipeOutLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Only a completed press acts; the began, moved and cancelled phases are ignored.
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "button1") {
    sweep(1);
  } else if (name == "button10") {
    sweep(10);
  } else if (name == "button_attack") {
    attack();
  } else if (name == "close_btn") {
    closeSelf();
  }
}

// One sweep is allowed with a free sweep left or with the VIP right. Ten need their own VIP right
// even when ten free sweeps are left. Without VIP data ten are refused and a single one depends on
// the free count alone.
void WipeOutLayer::sweep(int num) {
  const int free = IPublicData::m_sweepTimes;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const bool allowed =
      num == 10 ? vip != nullptr && vip->getCanSweepDiamond10(vipLevel())
                : free >= 1 || (vip != nullptr && vip->getCanSweepDiamond(vipLevel()));
  if (!allowed) {
    CPromptMsg::createMsg(821);
    return;
  }
  if (m_nStars <= 2) {
    CPromptMsg::createMsg(171);
    return;
  }
  // The copy of this reference inside each callback keeps the pop-up alive while a dialog is open,
  // even if it leaves the scene meanwhile.
  auto self = engine::hold(this);
  // The product is taken in 64 bits so that it cannot overflow an int. At a cost of 12, ten sweeps
  // need 120 stamina.
  if (static_cast<long long>(IPublicData::m_nStamina) < static_cast<long long>(num) * m_nCost) {
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setDesc(CMsgTxt::getMsgTxt(586));
      tips->setCallFunc([this, self] {
        if (getParent() != nullptr) buyStamina();
      });
    }
    return;
  }
  if (free < num) {
    // Each sweep beyond the free ones costs one diamond: with 3 free, ten cost 7. A negative free
    // count is taken as 0, so the price never exceeds the number of sweeps.
    const int price = num - std::max(free, 0);
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setDesc(ints(CMsgTxt::getMsgTxt(822), {price, num}));
      tips->setCost(price, RES_DIAMOND);
      tips->setCallFunc([this, self, num] {
        // Confirming after the pop-up has left the scene sends nothing.
        if (getParent() != nullptr) sendSweep(num);
      });
    }
    return;
  }
  sendSweep(num);
}

void WipeOutLayer::sendSweep(int num) {
  auto request = baserequests::WithIdentity<msg::pve_mission_sweep_send>();
  request.set_id(m_nStageID);
  request.set_num(num);
  // Sent through m_awaited and not with a plain Send, because msgRecvCallbacks asks the same
  // object whether a 47 was expected. A sweep sent another way would have its answer dropped.
  m_awaited.send(47, request);
}

void WipeOutLayer::attack() {
  // With no home base shown (a map reopened by a battle's return) there is
  // no troop count to warn about.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) {
    // A true result ends the attack here; attackAfterTroops is reached only when the base raises
    // no objection or is not shown.
    if (base->IsShowSoldierNoEnoughTip(kName, false, m_nCost, 0, nullptr)) return;
  }
  attackAfterTroops();
}

void WipeOutLayer::attackAfterTroops() {
  auto self = engine::hold(this);
  // An attack costs one stage fee, unlike sweep, which multiplies it by the number of sweeps.
  if (IPublicData::m_nStamina < m_nCost) {
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setDesc(CMsgTxt::getMsgTxt(586));
      tips->setCallFunc([this, self] {
        if (getParent() != nullptr) buyStamina();
      });
    }
    return;
  }
  // The pick request waits for the transition's callback, and is dropped if the pop-up has left
  // the scene by then.
  CTransitionLayer::createWithCallback([this, self] {
    if (getParent() != nullptr) startPVP();
  });
}

void WipeOutLayer::startPVP() {
  // The battle type must be set before the request goes out, since onPick ignores a reply under
  // another type. Clearing the builds and resources keeps those of an earlier battle from
  // lingering until the reply replaces the whole record.
  IPublicData::m_nBattleType = BATTLE_PVE;
  IPublicData::m_nMission = m_nStageID;
  IPublicData::m_battle_info.clear_builds();
  IPublicData::m_battle_info.clear_resource();
  auto request = baserequests::WithIdentity<msg::pick_enemy_random_send>();
  request.set_type(BATTLE_PVE);
  request.set_mission(m_nStageID);
  baserequests::Send(40, request);
}

void WipeOutLayer::buyStamina() {
  const int bought = IPublicData::m_nStamina_buy;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getStaminaBuyTimes(vipLevel()) : 0;
  // Reaching the limit gives a plain notice with no callback, so nothing can be bought from it.
  if (bought >= limit) {
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setTitle(CMsgTxt::getMsgTxt(52));
      tips->setDesc(CMsgTxt::getMsgTxt(69));
    }
    return;
  }
  // Price and gain are looked up for the coming purchase: after 2 today, those of number 3. The
  // text itself still shows the 2 already made and the limit.
  const int price = StaminaXMLData::getStaminaBuyCost(bought + 1);
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  // When diamonds are short, the dialog's button leads to the recharge page and no purchase
  // request is attached.
  if (IPublicData::m_nDiamond < price) {
    tips->setDesc(CMsgTxt::getMsgTxt(27));
    tips->setBtnName(CMsgTxt::getMsgTxt(28));
    tips->setCallFunc(&ShareFunction::openRechargePage);
    return;
  }
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  tips->setCost(price, RES_DIAMOND);
  tips->setDesc(ints(CMsgTxt::getMsgTxt(31),
                     {price, StaminaXMLData::getStaminaBuyAdd(bought + 1), bought, limit}));
  // The callback captures nothing of the pop-up, so it works even after the pop-up is gone.
  tips->setCallFunc([] { baserequests::Send(19, baserequests::WithIdentity<msg::stamina_buy_send>()); });
}

void WipeOutLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands are turned away first, so the log line below is written only for replies this
  // pop-up handles.
  if (cmd != 40 && cmd != 46 && cmd != 47) return;
  // A tip's or a transition's callback may still hold this pop-up after it
  // left the scene: it opens no results, offers and battles then.
  if (getParent() == nullptr) {
    engine::log("WipeOutLayer: reply %d after the pop-up left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 40: onPick(data, len); break;
    case 46: onMissionInfo(data, len); break;
    case 47:
      // Only the answer to a sweep sent: another would show a sweep's
      // rewards the player never asked for.
      if (m_awaited.take(cmd)) onSweep(data, len);
      break;
    default: break;
  }
}

void WipeOutLayer::onPick(const void* data, int len) {
  // Only a pick this pop-up asked for: another screen's pick (a raid, a
  // visit) is the home base's, so one pick opens one battle screen.
  if (IPublicData::m_nBattleType != BATTLE_PVE) return;
  msg::pick_enemy_random_reply reply;
  if (!baserequests::parsed(40, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  // The whole record is replaced, and only by a reply that parsed and carries no error.
  IPublicData::m_battle_info = reply.battle_info();
  // A second pick reply within the 0.1 seconds updates the record but does not schedule another
  // hand-over.
  if (!isScheduled(kGoBattle)) {
    scheduleOnce([this](float dt) { updateGoBattle(dt); }, 0.1f, kGoBattle);
  }
}

// A successful reply changes nothing on the pop-up; only an error in it is shown.
void WipeOutLayer::onMissionInfo(const void* data, int len) {
  msg::pve_mission_info_reply reply;
  if (!baserequests::parsed(46, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
  }
}

void WipeOutLayer::onSweep(const void* data, int len) {
  msg::pve_mission_sweep_reply reply;
  if (!baserequests::parsed(47, reply, data, len)) return;
  const int err = reply.reply().err_no();
  // This code leads to the stamina purchase offer in place of the general error message.
  if (err == 3013) {
    offerStaminaAfterRefusal();
    return;
  }
  if (err != 0) {
    ShareFunction::protocolError(err, reply.reply().err_msg(), 0);
    return;
  }
  WipeSettlementLayer::createWithList(reply);
  // The server's count of free sweeps replaces the local one, so the next call to sweep prices
  // from it. The user info is then requested again.
  IPublicData::m_sweepTimes = reply.sweep_times();
  baserequests::Send(13, baserequests::WithIdentity<msg::user_info_send>());
}

// Differs from buyStamina in making one titled dialog up front for all three outcomes. With too
// few diamonds it only shows the text, without the way to the recharge page.
void WipeOutLayer::offerStaminaAfterRefusal() {
  const int bought = IPublicData::m_nStamina_buy;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getStaminaBuyTimes(vipLevel()) : 0;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  if (bought >= limit) {
    tips->setDesc(CMsgTxt::getMsgTxt(69));
    return;
  }
  const int price = StaminaXMLData::getStaminaBuyCost(bought + 1);
  if (IPublicData::m_nDiamond < price) {
    tips->setDesc(CMsgTxt::getMsgTxt(27));
    return;
  }
  tips->setCost(price, RES_DIAMOND);
  tips->setDesc(ints(CMsgTxt::getMsgTxt(31),
                     {price, StaminaXMLData::getStaminaBuyAdd(bought + 1), bought, limit}, 199));
  tips->setCallFunc([] { baserequests::Send(19, baserequests::WithIdentity<msg::stamina_buy_send>()); });
}

// Virtual, so a subclass can supply another battle screen; updateGoBattle copes with a null
// result.
CBattleLayer* WipeOutLayer::createBattle() { return CBattleLayer::create(); }

void WipeOutLayer::updateGoBattle(float) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (getParent() == nullptr || scene == nullptr) return;
  // This pop-up is among the screens that go: it must outlive its own call.
  retain();
  // The old screens go before the battle is made, and each may be absent: a map reopened after a
  // battle has no home base beneath it. The scene pointer was taken beforehand because the pop-up
  // itself is removed too.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  for (int tag : {LAYER_TAG_PVE_LEVEL_SELECT, LAYER_TAG_BATTLE_SELECT}) {
    if (engine::Node* screen = scene->getChildByTag(tag)) screen->removeFromParent();
  }
  removeFromParent();
  CBattleLayer* battle = createBattle();
  if (battle != nullptr) {
    scene->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
  } else {
    // Never an empty main scene: the player is back on the home base, as
    // after a battle.
    engine::log("WipeOutLayer: the battle screen was not made; back to the home base");
    CBaseLayer::create();
  }
  // Balances the retain above, but only at the end of the frame, so the rest of this call still
  // runs on a live object.
  autorelease();
}
