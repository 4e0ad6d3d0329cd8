// The stage map's top bar: name, level and experience, stamina with its
// cap, the free sweeps left, gold and steel against their storage,
// diamonds; the stamina panel while the name plate is held, the stamina
// purchase, the own player information and the recharge screen.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "base/BaseRequests.h"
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

namespace {
const char* const kScreen = "PVELevelSelectLayer";
constexpr int kNameButtonTag = 1001;
constexpr int kGainAnimation = 83;
constexpr int kGainSound = 124;

engine::Label* label(float size, const engine::Vec2& anchor, const engine::Vec2& at) {
  engine::Label* l = engine::Label::createWithSystemFont("", "Microsoft YaHei", size * uiScale());
  l->setAnchorPoint(anchor);
  l->setPosition(at * uiScale());
  return l;
}

engine::ProgressTimer* leftToRight(const char* picture, const engine::Vec2& at) {
  engine::Sprite* fill = engine::Sprite::createWithSpriteFrameName(picture);
  if (fill == nullptr) fill = engine::Sprite::create();
  engine::ProgressTimer* bar = engine::ProgressTimer::create(fill);
  bar->setType(engine::ProgressTimer::Type::BAR);
  bar->setMidpoint(engine::Vec2(0, 0.5f));
  bar->setBarChangeRate(engine::Vec2(1, 0));
  bar->setAnchorPoint(engine::Vec2::ZERO);
  bar->setPosition(at * uiScale());
  return bar;
}

engine::Sprite* sprite(const char* picture) {
  engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(picture);
  return s != nullptr ? s : engine::Sprite::create();
}

std::string ints(const char* pattern, std::initializer_list<int> values) {
  std::string out;
  ShareFunction::formatInts(pattern, values, out);
  return out;
}

// Share of `held` in `capacity`: 0 without capacity, at most 100.
float fill(int held, int capacity) {
  if (capacity <= 0) return 0;
  return std::clamp(static_cast<float>(held) / static_cast<float>(capacity) * 100.0f, 0.0f, 100.0f);
}

int vipLevel() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }
}  // namespace

void PVELevelSelectLayer::initUIView() {
  const engine::Size design = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0
                                  ? DEFAULT_RESOLUTION
                                  : m_visibleSize;
  const float s = design.height > 0 ? m_visibleSize.height / design.height : 1;
  UIConfig* ui = UIConfig::getUIConfig();
  engine::Vec2 anchor, offset;
  auto item = [&](const char* key) {
    if (ui != nullptr) ui->getUIInfo(kScreen, RESOLUTION, key, anchor, offset);
  };
  const float u = uiScale();

  m_pTopContainer = engine::ui::Layout::create();
  m_pTopContainer->setContentSize(engine::Size(m_visibleSize.width / s, design.height));
  m_pTopContainer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pTopContainer->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pTopContainer->setScale(s);
  m_pTopContainer->setName("top_container");
  addChild(m_pTopContainer, 1000);
  const engine::Size top = m_pTopContainer->getContentSize();

  auto onTouch = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectEvent(sender, type);
  };
  item("name_bg");
  engine::ui::Button* nameButton =
      engine::ui::Button::create("zjm_jdt_bg_jy.png", "zjm_jdt_bg_jy.png", "zjm_jdt_bg_jy.png",
                                 engine::ui::Widget::TextureResType::PLIST);
  nameButton->setName("btn_staminaLayer");
  nameButton->setTag(kNameButtonTag);
  nameButton->setAnchorPoint(engine::Vec2::ZERO);
  nameButton->setPosition(offset);
  nameButton->addTouchEventListener(onTouch);
  m_pTopContainer->addChild(nameButton);
  m_pNameLabel = label(30, engine::Vec2(0, 0.5f), engine::Vec2(48, 61));
  m_pNameLabel->setName("name_lab");
  nameButton->addChild(m_pNameLabel, 20);
  m_pExpBar = leftToRight("zjm_jdt_ls.png", engine::Vec2(17, 40));
  m_pExpBar->setName("exp_bar");
  nameButton->addChild(m_pExpBar);
  m_pStaminaLabel = label(30, engine::Vec2(0.5f, 0.5f), engine::Vec2(155, 21));
  m_pStaminaLabel->setName("stamina_lab");
  nameButton->addChild(m_pStaminaLabel);
  if (CNodeButton* buy = CNodeButton::create(sprite("zjm_zj_tl_btn.png"), nullptr, nullptr)) {
    buy->setName("btn_buy_stamina");
    buy->setAnchorPoint(engine::Vec2::ZERO);
    buy->setPosition(engine::Vec2(257, 3) * u);
    buy->addTouchEventListener(onTouch);
    nameButton->addChild(buy);
  }
  engine::ui::Button* badge =
      engine::ui::Button::create("zjm_yhdj_tb.png", "zjm_yhdj_tb.png", "zjm_yhdj_tb.png",
                                 engine::ui::Widget::TextureResType::PLIST);
  badge->setName("btn_exp");
  badge->setAnchorPoint(engine::Vec2::ZERO);
  badge->setPosition(engine::Vec2(-117, -29) * u);
  badge->addTouchEventListener(onTouch);
  nameButton->addChild(badge, 30);
  m_pLevelLabel = label(55, engine::Vec2(0.5f, 0.5f), engine::Vec2(75, 70));
  m_pLevelLabel->setName("level_lab");
  badge->addChild(m_pLevelLabel);
  engine::Sprite* staminaIcon = sprite("zjm_tl_tb.png");
  staminaIcon->setPosition(engine::Vec2(147, 45) * u);
  badge->addChild(staminaIcon, 30);

  // Gold and steel: the same group from the right edge of the one before.
  float right = nameButton->getPositionX() + nameButton->getContentSize().width;
  auto group = [&](const char* key, const char* icon, engine::Label*& store,
                   engine::ProgressTimer*& bar, engine::Label*& amount) {
    item(key);
    engine::Sprite* bg = sprite("zjm_jdt_bg.png");
    bg->setAnchorPoint(engine::Vec2::ZERO);
    bg->setPosition(engine::Vec2(right, 0) + offset);
    bg->setName(std::string(key) + "_bg");
    m_pTopContainer->addChild(bg);
    engine::Sprite* plate = sprite("zjm_zy_tb_bg.png");
    plate->setAnchorPoint(engine::Vec2::ZERO);
    plate->setPosition(engine::Vec2(-66, -6) * u);
    bg->addChild(plate, 10);
    engine::Sprite* picture = sprite(icon);
    picture->setPosition(engine::Vec2(20, 32) * u);
    plate->addChild(picture);
    engine::Label* caption = label(20, engine::Vec2(0, 0.5f), engine::Vec2(4, 75));
    caption->setString(CMsgTxt::getMsgTxt(16));
    bg->addChild(caption);
    store = label(20, engine::Vec2(0, 0.5f), engine::Vec2(104, 75));
    store->setName(std::string(key) + "_store_lab");
    bg->addChild(store);
    bar = leftToRight("zjm_jdt_hs.png", engine::Vec2(0, -1));
    bar->setName(std::string(key) + "_bar");
    bg->addChild(bar);
    amount = label(30, engine::Vec2(0, 0.5f), engine::Vec2(20, 28));
    amount->setName(std::string(key) + "_lab");
    bg->addChild(amount);
    right = bg->getPositionX() + bg->getContentSize().width;
  };
  group("gold", "zjm_hj_tb.png", m_pGoldStoreLabel, m_pGoldBar, m_pGoldLabel);
  group("steel", "zjm_gt_tb.png", m_pSteelStoreLabel, m_pSteelBar, m_pSteelLabel);

  item("diamond");
  engine::Sprite* diamondBg = sprite("zjm_zy_bg.png");
  diamondBg->setAnchorPoint(engine::Vec2::ZERO);
  diamondBg->setPosition(engine::Vec2(right, 0) + offset);
  m_pTopContainer->addChild(diamondBg);
  engine::Sprite* diamondIcon = sprite("zjm_zs_tb.png");
  diamondIcon->setPosition(engine::Vec2(20, 32) * u);
  diamondBg->addChild(diamondIcon);
  m_pDiamondLabel = label(30, engine::Vec2(0, 0.5f), engine::Vec2(85, 35));
  m_pDiamondLabel->setName("diamond_lab");
  diamondBg->addChild(m_pDiamondLabel);
  if (CNodeButton* add = CNodeButton::create(sprite("zjm_zj_ry_btn.png"), nullptr, nullptr)) {
    add->setName("btn_add_diamond");
    add->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    add->setPosition(engine::Vec2(319, 35) * u);
    add->setPressCallback([this](engine::Ref* sender) { pressCallback(sender); });
    diamondBg->addChild(add);
  }

  // Close button and page arrows.
  item("close_btn");
  if (CNodeButton* close = CNodeButton::create(sprite("zdlx_gb_btn.png"), nullptr, nullptr)) {
    close->setName("close_btn");
    close->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    close->setAnchorPoint(anchor);
    close->setPosition(engine::Vec2(top.width, 0) + offset);
    close->setScale(m_fScaleX);
    close->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectItemEvent(sender, type);
        });
    m_pTopContainer->addChild(close, 100);
  }
  m_pLeftArrow = sprite("zdlx_pve_right_tb.png");
  m_pLeftArrow->setFlippedX(true);
  m_pLeftArrow->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pLeftArrow->setPosition(engine::Vec2(50 * u, top.height / 2));
  m_pLeftArrow->setName("left_arrow");
  m_pTopContainer->addChild(m_pLeftArrow);
  m_pRightArrow = sprite("zdlx_pve_right_tb.png");
  m_pRightArrow->setAnchorPoint(engine::Vec2(1, 0.5f));
  m_pRightArrow->setPosition(engine::Vec2(top.width - 50 * u, top.height / 2));
  m_pRightArrow->setName("right_arrow");
  m_pTopContainer->addChild(m_pRightArrow);

  item("sweep_time");
  engine::Sprite* sweep = sprite("zdlx_pve_sd_bgk.png");
  sweep->setAnchorPoint(engine::Vec2::ZERO);
  sweep->setPosition(offset);
  sweep->setScale(m_fScaleX);
  sweep->setName("sweep_bg");
  m_pTopContainer->addChild(sweep);
  engine::Label* sweepCaption = label(36, engine::Vec2(0.5f, 0.5f), engine::Vec2(86, 36));
  sweepCaption->setString(CMsgTxt::getMsgTxt(312));
  sweep->addChild(sweepCaption);
  m_pSweepLabel = label(36, engine::Vec2(0.5f, 0.5f), engine::Vec2(260, 36));
  m_pSweepLabel->setName("sweep_lab");
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  m_pSweepLabel->setString(ints("%d/%d", {0, vip != nullptr ? vip->getSweepFreeTimes(vipLevel()) : 0}));
  sweep->addChild(m_pSweepLabel);
}

void PVELevelSelectLayer::updateRes(bool gain) {
  ++m_nResRefreshes;
  if (m_pTopContainer == nullptr) return;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  m_pStaminaLabel->setString(ints("%d/%d", {IPublicData::m_nStamina, IPublicData::m_nLv + 59}));
  m_pSweepLabel->setString(ints(
      "%d/%d", {IPublicData::m_sweepTimes, vip != nullptr ? vip->getSweepFreeTimes(vipLevel()) : 0}));
  const int next = CLevelupExpXml::getLeveupNendExp(IPublicData::m_nLv + 1);
  m_pExpBar->setPercentage(next > 0 ? static_cast<float>(IPublicData::m_nExp) / next * 100.0f : 0);
  m_pLevelLabel->setString(ints("%d", {IPublicData::m_nLv}));
  m_pNameLabel->setString(IPublicData::m_sNickName);
  m_pGoldLabel->setString(ints("%d ", {IPublicData::m_nGold}));
  m_pGoldStoreLabel->setString(ints("%d ", {IPublicData::m_nGoldStore}));
  m_pGoldBar->setPercentage(fill(IPublicData::m_nGold, IPublicData::m_nGoldStore));
  m_pSteelLabel->setString(ints("%d ", {IPublicData::m_nSteel}));
  m_pSteelStoreLabel->setString(ints("%d ", {IPublicData::m_nSteelStore}));
  m_pSteelBar->setPercentage(fill(IPublicData::m_nSteel, IPublicData::m_nSteelStore));
  m_pDiamondLabel->setString(ints("%d ", {IPublicData::m_nDiamond}));
  if (!gain) return;
  if (engine::Node* plate = m_pTopContainer->getChildByTag(kNameButtonTag)) {
    const engine::Size size = plate->getContentSize();
    if (CAnimation* flourish = CAnimation::createAnimation(
            kGainAnimation, engine::Vec2(size.width / 2, size.height / 2))) {
      plate->addChild(flourish);
    }
    ShareFunction::SoundPlay(kGainSound, false);
  }
}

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

void PVELevelSelectLayer::showBuyStaminaDialog() {
  const int bought = IPublicData::m_nStamina_buy;
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int limit = vip != nullptr ? vip->getStaminaBuyTimes(vipLevel()) : 0;
  CTipsLayer* dialog = CTipsLayer::create();
  if (dialog == nullptr) return;
  dialog->setTitle(CMsgTxt::getMsgTxt(52));
  if (bought >= limit) {
    dialog->setDesc(CMsgTxt::getMsgTxt(69));
    return;
  }
  const int price = StaminaXMLData::getStaminaBuyCost(bought + 1);
  std::string text;
  if (!ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(31),
                                     {price, StaminaXMLData::getStaminaBuyAdd(bought + 1), bought, limit},
                                     "", text, 199)) {
    text = CMsgTxt::getMsgTxt(31);
  }
  dialog->setDesc(text);
  dialog->setCost(price, RES_DIAMOND);
  retain();
  std::shared_ptr<engine::Ref> self(this, [](engine::Ref* r) { r->release(); });
  dialog->setCallFunc([this, self] {
    if (getParent() != nullptr) buyStamina();
  });
}

void PVELevelSelectLayer::buyStamina() {
  baserequests::Send(19, baserequests::WithIdentity<msg::stamina_buy_send>());
}
