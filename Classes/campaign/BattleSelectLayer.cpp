#include "campaign/BattleSelectLayer.h"

#include <memory>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "session/CTransitionLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kName = "BattleSelectLayer";
constexpr int kPvpTag = 8;

// Keeps the menu alive for as long as a callback that names it exists.
std::shared_ptr<engine::Ref> hold(engine::Ref* ref) {
  ref->retain();
  return std::shared_ptr<engine::Ref>(ref, [](engine::Ref* r) { r->release(); });
}
}  // namespace

BattleSelectLayer* BattleSelectLayer::getBattleSelectLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<BattleSelectLayer*>(scene->getChildByName(kName));
}

int BattleSelectLayer::m_nOpenTag = 7;
bool BattleSelectLayer::m_bShowUnLock = false;

BattleSelectLayer* BattleSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<BattleSelectLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_BATTLE_SELECT, kName);
}

bool BattleSelectLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_pBackground = engine::Node::create();
  m_pBackground->setContentSize(visible);
  addChild(m_pBackground);
  // The raid entry: an invisible touch area the size of its icon.
  engine::Vec2 anchor, offset;
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    ui->getUIInfo(kName, RESOLUTION, "btn_1", anchor, offset);
  }
  engine::ui::Button* pvp = engine::ui::Button::create();
  pvp->ignoreContentAdaptWithSize(false);
  if (engine::SpriteFrame* icon =
          engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("zdlx_pvp_tb.png")) {
    pvp->setContentSize(icon->getOriginalSize());
  }
  pvp->setAnchorPoint(anchor);
  pvp->setPosition(offset);
  pvp->setTag(kPvpTag);
  pvp->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectItemEvent(sender, type);
  });
  m_pBackground->addChild(pvp, 10);
  return true;
}

void BattleSelectLayer::selectItemEvent(engine::Ref* sender,
                                        engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const int tag = node->getTag();
  if (tag > m_nOpenTag) {
    CPromptMsg::createMsg(172);
    return;
  }
  if (tag != kPvpTag) return;
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, 0, 0, nullptr)) return;
  if (IPublicData::m_nGold < IPublicData::getPvpGold()) {
    CPromptMsg::createMsg(3);
    return;
  }
  auto self = hold(this);
  if (base == nullptr || base->getSheildCD() < 1) {
    CTransitionLayer::createWithCallback([this, self] { startPVP(); });
    return;
  }
  if (CTipsLayer* tips = CTipsLayer::create()) {
    tips->setTitle(CMsgTxt::getMsgTxt(59));
    tips->setDesc(CMsgTxt::getMsgTxt(58));
    tips->setCallFunc([this, self] { tipStartPvp(); });
  }
}

void BattleSelectLayer::startPVP() {
  IPublicData::m_nBattleType = BATTLE_PVP;
  auto request = baserequests::WithIdentity<msg::pick_enemy_random_send>();
  request.set_type(BATTLE_PVP);
  baserequests::Send(40, request);
}

void BattleSelectLayer::tipStartPvp() {
  auto self = hold(this);
  CTransitionLayer::createWithCallback([this, self] { startPVP(); });
}

void BattleSelectLayer::updateRedTips() {
  m_bShowArenaRedTip = IPublicData::m_haveNewArenaReport;
  if (m_pArenaRedTip != nullptr) m_pArenaRedTip->setVisible(m_bShowArenaRedTip);
}

engine::Node* BattleSelectLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}
