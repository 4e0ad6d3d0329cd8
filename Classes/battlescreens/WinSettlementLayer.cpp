#include "battlescreens/WinSettlementLayer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace {
struct Pending {
  bool kept = false;
  msg::end_attack_reward reward;
  int preLv = 0;
  int preRank = 0;
};
Pending& pending() {
  static Pending p;
  return p;
}
}  // namespace

WinSettlementLayer* WinSettlementLayer::create() {
  auto* layer = new (std::nothrow) WinSettlementLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

WinSettlementLayer* WinSettlementLayer::createWithData(const msg::battle_end_info& record,
                                                       engine::Node* battle) {
  WinSettlementLayer* layer = create();
  if (layer == nullptr) return nullptr;
  layer->m_record = record;
  layer->m_pBattle = battle;
  if (battle != nullptr) layer->setLocalZOrder(battle->getLocalZOrder() + 1);
  return layer;
}

bool WinSettlementLayer::init() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || !engine::Layer::init()) return false;
  setName(kName);
  Pending& p = pending();
  if (p.kept) {
    if (p.preLv) setPreLv(p.preLv);
    if (p.preRank) setPreRank(p.preRank);
    setReward(p.reward);
    clearPending();
  }
  scene->addChild(this);
  return true;
}

WinSettlementLayer* WinSettlementLayer::getWinSettlementLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  return dynamic_cast<WinSettlementLayer*>(scene->getChildByName(kName));
}

void WinSettlementLayer::setReward(const msg::end_attack_reward& reward) {
  m_reward = reward;
  m_bHasReward = true;
}

void WinSettlementLayer::keepPending(const msg::end_attack_reward& reward, int preLv, int preRank) {
  Pending& p = pending();
  p.kept = true;
  p.reward = reward;
  p.preLv = preLv;
  p.preRank = preRank;
}

bool WinSettlementLayer::hasPending() { return pending().kept; }

void WinSettlementLayer::clearPending() { pending() = Pending(); }
