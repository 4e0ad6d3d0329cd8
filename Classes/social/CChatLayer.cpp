#include "social/CChatLayer.h"

#include <new>

#include "base/CBaseLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "data/IPublicData.h"
#include "session/CTransitionLayer.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/core/Log.h"
#include "legion/CLegionSupportLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

CChatLayer* CChatLayer::create() {
  auto* layer = new (std::nothrow) CChatLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool CChatLayer::init() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || !engine::Layer::init()) return false;
  scene->addChild(this, kZOrder, kTag);
  return true;
}

CChatLayer* CChatLayer::findChatLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr ? dynamic_cast<CChatLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

CChatLayer* CChatLayer::getChatLayer() {
  if (engine::Director::getInstance()->getRunningScene() == nullptr) return nullptr;
  if (CChatLayer* panel = findChatLayer()) return panel;
  return create();
}

void CChatLayer::getMailItemReply(int mailId) { IPublicData::delMail(mailId); }

void CChatLayer::battlePlayBack(int reportId, int list) {
  msg::battle_report_info report = IPublicData::getBattleReportInfo(reportId, list);
  if (report.info().atk_user().uid() <= 0 && report.info().def_user().uid() <= 0) return;
  m_playbackReport = report;
  // The panel outlives the transition unless the session restarts; then the
  // playback is dropped with it.
  retain();
  CTransitionLayer::createWithCallback([this] {
    if (getParent() != nullptr) startPlayback();
    release();
  });
}

void CChatLayer::startPlayback() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  if (CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(m_playbackReport)) {
    scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
  }
}

// ---- legion support requests ------------------------------------------------

void CChatLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* button = dynamic_cast<engine::ui::Widget*>(sender);
  if (button == nullptr || button->getName() != "supprot_btn") return;
  // A second tap while the pop-up is open opens no second one.
  if (ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT) != nullptr) return;
  const msg::msg_info request = IPublicData::getMsgById(false, button->getTag());
  if (request.id() == 0) {
    engine::log("CChatLayer: no support request %d", button->getTag());
    return;
  }
  CLegionSupportLayer* support = CLegionSupportLayer::create();
  if (support == nullptr) return;
  support->initData(request.id(), request.num_cur(), request.num_max());
  const engine::Vec2 at = button->getParent() != nullptr
                              ? button->getParent()->convertToWorldSpace(button->getPosition())
                              : button->getPosition();
  const float middle = engine::Director::getInstance()->getVisibleSize().height / 2;
  if (at.y >= middle) {
    support->setPos(engine::Vec2(at.x, at.y - 10), engine::Vec2(0, 1));
  } else {
    support->setPos(engine::Vec2(at.x, at.y + 10), engine::Vec2(0, 0));
  }
}
