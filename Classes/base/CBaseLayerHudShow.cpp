// What the rest of the game does with the home base's HUD once it is
// built: the task panel's tutorial state, the attention animations over the
// task and activity buttons, the free-worker count and the resource bars'
// places on the screen.
#include <string>

#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "widgets/CAnimation.h"
#include "widgets/ShareFunction.h"

namespace {

constexpr int kTaskAnimation = 84;
constexpr int kActivityAnimation = 700;
constexpr int kAttentionZ = 2000;

// Animation `id` named `name` on `button` while `on`; gone when not.
void attention(engine::Node* button, bool on, int id, const char* name) {
  if (button == nullptr) return;
  engine::Node* shown = button->getChildByName(name);
  if (!on) {
    if (shown != nullptr) shown->removeFromParent();
    return;
  }
  if (shown != nullptr) return;
  const engine::Size size = button->getContentSize();
  CAnimation* animation =
      CAnimation::createAnimation(id, engine::Vec2(size.width / 2, size.height / 2));
  if (animation == nullptr) {
    engine::log("CBaseLayer: attention animation %d missing", id);
    return;
  }
  animation->setName(name);
  button->addChild(animation, kAttentionZ);
}

// A node's position in world space, each coordinate cut to a whole number.
engine::Vec2 worldPosition(const engine::Node* node) {
  if (node == nullptr) return engine::Vec2::ZERO;
  const engine::Node* parent = node->getParent();
  const engine::Vec2 at =
      parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  return engine::Vec2(static_cast<float>(static_cast<int>(at.x)),
                      static_cast<float>(static_cast<int>(at.y)));
}

}  // namespace

void CBaseLayer::setNewbieGuide(bool guideOn) {
  engine::Node* panel =
      m_pUILayout != nullptr ? m_pUILayout->getChildByName("task_show_btn") : nullptr;
  engine::Node* tip = panel != nullptr ? panel->getChildByName("task_show_tip_sp") : nullptr;
  engine::Node* skip = panel != nullptr ? panel->getChildByName("task_skip_btn") : nullptr;
  if (tip == nullptr || skip == nullptr) return;
  if (guideOn) {
    skip->setVisible(false);
    m_bIsNewPlayerIsOver = false;
    return;
  }
  if (engine::Sprite* over = engine::Sprite::createWithSpriteFrameName("zjm_rwts_mjsc_tb.png")) {
    over->setAnchorPoint(tip->getAnchorPoint());
    over->setPosition(tip->getPosition());
    over->setName(tip->getName());
    const int z = tip->getLocalZOrder();
    tip->removeFromParent();
    panel->addChild(over, z);
  } else {
    engine::log("CBaseLayer::setNewbieGuide: no picture zjm_rwts_mjsc_tb.png");
  }
  skip->setVisible(true);
  m_bIsNewPlayerIsOver = true;
}

void CBaseLayer::showTaskCompletedAction() {
  if (m_pUILayout == nullptr) return;
  attention(m_pUILayout->getChildByName("task_btn"), IPublicData::isHaveCompleteTaskInfo(),
            kTaskAnimation, "task_action");
}

void CBaseLayer::updateActivityActionTip() {
  if (m_pUILayout == nullptr) return;
  attention(m_pUILayout->getChildByName("activity_btn"), IPublicData::checkCompleteActivityInfo(),
            kActivityAnimation, "action_tip");
}

void CBaseLayer::updateWorker() {
  if (m_pWorkerLabel != nullptr)
    m_pWorkerLabel->setString(ShareFunction::formatInt("%d", IPublicData::m_nCurWorker));
}

engine::Vec2 CBaseLayer::getGoldBarPos() { return worldPosition(m_pGoldBar); }

engine::Vec2 CBaseLayer::getSteelBarPos() { return worldPosition(m_pSteelBar); }
