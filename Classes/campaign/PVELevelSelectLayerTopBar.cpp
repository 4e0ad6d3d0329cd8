// The stage map's top bar: the campaign maps' bar (name, level and
// experience, gold and steel against their storage, diamonds) with the
// stage map's stamina and its cap and the free sweeps left; the stamina
// panel while the name plate is held, the stamina purchase, the own player
// information and the recharge screen.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "base/BaseRequests.h"
#include "campaign/CampaignTopBar.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/StaminaLayer.h"
#include "data/CLevelupExpXml.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/StaminaXMLData.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "progression/VIPLayer.h"
#include "social/UserInfoLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ResourceType.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kScreen = "PVELevelSelectLayer";
constexpr int kGainAnimation = 83;
constexpr int kGainSound = 124;

std::string ints(const char* pattern, std::initializer_list<int> values) {
  std::string out;
  ShareFunction::formatInts(pattern, values, out);
  return out;
}

// The higher of the two levels counts: 3 and a buff of 5 give 5. Both the free sweeps and the
// stamina purchase limit are taken from this value, so they follow the same level.
int vipLevel() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }
}  // namespace

// buildTopBar has to come first, because the name plate, level badge and container that the parts
// below are attached to are taken from m_topBar. The button names matter too: selectEvent picks
// its action by them.
void PVELevelSelectLayer::initUIView() {
  buildTopBar(kScreen, CampaignTopBar::kFromNamePlate);
  const float u = uiScale();

  // The stage map's own parts: stamina on the name plate, its purchase
  // button, the stamina icon on the level badge, the free sweeps.
  engine::ui::Button* nameButton = m_topBar.namePlate();
  m_pStaminaLabel = CampaignTopBar::label(30, engine::Vec2(0.5f, 0.5f), engine::Vec2(155, 21));
  m_pStaminaLabel->setName("stamina_lab");
  nameButton->addChild(m_pStaminaLabel);
  if (CNodeButton* buy = CNodeButton::create(frameSprite("zjm_zj_tl_btn.png"), nullptr, nullptr)) {
    buy->setName("btn_buy_stamina");
    buy->setAnchorPoint(engine::Vec2::ZERO);
    buy->setPosition(engine::Vec2(257, 3) * u);
    buy->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
      selectEvent(sender, type);
    });
    nameButton->addChild(buy);
  }
  engine::Sprite* staminaIcon = frameSprite("zjm_tl_tb.png");
  staminaIcon->setPosition(engine::Vec2(147, 45) * u);
  m_topBar.levelBadge()->addChild(staminaIcon, 30);

  // Must precede the offset() call below, which places the sweep panel from this item.
  m_topBar.lookup("sweep_time");
  engine::Sprite* sweep = frameSprite("zdlx_pve_sd_bgk.png");
  sweep->setAnchorPoint(engine::Vec2::ZERO);
  sweep->setPosition(m_topBar.offset());
  sweep->setScale(m_fScaleX);
  sweep->setName("sweep_bg");
  m_topBar.container()->addChild(sweep);
  engine::Label* sweepCaption = CampaignTopBar::label(36, engine::Vec2(0.5f, 0.5f), engine::Vec2(86, 36));
  sweepCaption->setString(CMsgTxt::getMsgTxt(312));
  sweep->addChild(sweepCaption);
  m_pSweepLabel = CampaignTopBar::label(36, engine::Vec2(0.5f, 0.5f), engine::Vec2(260, 36));
  m_pSweepLabel->setName("sweep_lab");
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // The used count starts at 0 as a placeholder; updateRes replaces it with m_sweepTimes.
  m_pSweepLabel->setString(ints("%d/%d", {0, vip != nullptr ? vip->getSweepFreeTimes(vipLevel()) : 0}));
  sweep->addChild(m_pSweepLabel);
}

// The counter rises even when the bar has not been built. The container check also guards the two
// labels, which are null until initUIView has run.
void PVELevelSelectLayer::updateRes(bool gain) {
  ++m_nResRefreshes;
  if (m_topBar.container() == nullptr) return;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  // The stamina cap is derived from the level as level + 59: 60 at level 1, 89 at level 30.
  m_pStaminaLabel->setString(ints("%d/%d", {IPublicData::m_nStamina, IPublicData::m_nLv + 59}));
  m_pSweepLabel->setString(ints(
      "%d/%d", {IPublicData::m_sweepTimes, vip != nullptr ? vip->getSweepFreeTimes(vipLevel()) : 0}));
  m_topBar.refresh();
  if (!gain) return;
  if (engine::Node* plate = m_topBar.namePlate()) {
    const engine::Size size = plate->getContentSize();
    if (CAnimation* flourish = CAnimation::createAnimation(
            kGainAnimation, engine::Vec2(size.width / 2, size.height / 2))) {
      plate->addChild(flourish);
    }
    ShareFunction::SoundPlay(kGainSound, false);
  }
}

// The name plate works by holding: BEGAN opens the stamina panel, and both ENDED and CANCELED
// remove it, so sliding off the plate does not leave it open. The other buttons act on ENDED only.
void PVELevelSelectLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  using Touch = engine::ui::Widget::TouchEventType;
  if (name == "btn_staminaLayer") {
    if (type == Touch::BEGAN) {
      StaminaLayer::create();
    } else if (type == Touch::ENDED || type == Touch::CANCELED) {
      engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
      // The panel is looked up by name rather than kept as a pointer, so a release after it has
      // already gone does nothing.
      if (engine::Node* panel = scene != nullptr ? scene->getChildByName("StaminaLayer") : nullptr)
        panel->removeFromParent();
    }
    return;
  }
  if (type != Touch::ENDED) return;
  if (name == "btn_buy_stamina") {
    showBuyStaminaDialog();
  } else if (name == "btn_exp") {
    UserInfoLayer::createWithFindUid(IPublicData::m_nUID);
  }
}

void PVELevelSelectLayer::pressCallback(engine::Ref*) {
  VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
}

// Shows either a refusal or an offer. Without VIP data the limit is 0, which leads to the refusal.
void PVELevelSelectLayer::showBuyStaminaDialog() {
  const int bought = IPublicData::m_nStamina_buy;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getStaminaBuyTimes(vipLevel()) : 0;
  CTipsLayer* dialog = CTipsLayer::create();
  if (dialog == nullptr) return;
  dialog->setTitle(CMsgTxt::getMsgTxt(52));
  // Returning here leaves the dialog without a cost or a callback, so confirming it cannot send a
  // purchase.
  if (bought >= limit) {
    dialog->setDesc(CMsgTxt::getMsgTxt(69));
    return;
  }
  // Price and gain belong to the next purchase: with 2 bought, the third one's values are read,
  // while the text still shows 2 as the count used.
  const int price = StaminaXMLData::getStaminaBuyCost(bought + 1);
  std::string text;
  // If the text cannot be formatted, the raw pattern is shown, so the dialog is never left without
  // a description.
  if (!ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(31),
                                     {price, StaminaXMLData::getStaminaBuyAdd(bought + 1), bought, limit},
                                     "", text, 199)) {
    text = CMsgTxt::getMsgTxt(31);
  }
  dialog->setDesc(text);
  dialog->setCost(price, RES_DIAMOND);
  // The layer can leave the scene while the dialog is open. One reference is taken here and handed
  // to the shared pointer, whose deleter gives it back once when the last copy of the callback is
  // destroyed. Removing either half would unbalance the count.
  retain();
  std::shared_ptr<engine::Ref> self(this, [](engine::Ref* r) { r->release(); });
  dialog->setCallFunc([this, self] {
    // The reference keeps the object alive, not on screen; a layer without a parent has been
    // removed, and then no purchase is sent.
    if (getParent() != nullptr) buyStamina();
  });
}

// Only sends the request and changes no stamina or diamonds locally. The purchase limit is checked
// in showBuyStaminaDialog, before the offer is made.
void PVELevelSelectLayer::buyStamina() {
  baserequests::Send(19, baserequests::WithIdentity<msg::stamina_buy_send>());
}
