#include "progression/CActivityLayer.h"

#include <algorithm>

#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

using engine::ui::Widget;

CActivityLayer* CActivityLayer::create() { return engine::createNode<CActivityLayer>(); }

CActivityLayer::~CActivityLayer() { ShareFunction::SoundPlay(110, false); }

bool CActivityLayer::init() {
  engine::log("before CActivityLayer::init");
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (scene == nullptr || !engine::Layer::init()) return false;
  const engine::Size visible = director->getVisibleSize();
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;
  addChild(
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 191), visible.width, visible.height));
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(design);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pPanel->setScale(std::min(visible.height / design.height, visible.width / design.width));
  addChild(m_pPanel);
  auto* closeBtn = engine::ui::Button::create("tyan_gb_btn.png", "tyan_gb_btn.png",
                                              "tyan_gb_btn.png", Widget::TextureResType::PLIST);
  if (closeBtn == nullptr || !closeBtn->isNormalTextureLoaded()) {
    // Without its close button the modal screen could never be left.
    engine::log("CActivityLayer::init no close button");
    return false;
  }
  const engine::Size panel = m_pPanel->getContentSize();
  closeBtn->setName("close_btn");
  closeBtn->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
  closeBtn->setPosition(engine::Vec2(panel.width - 50, panel.height - 50));
  closeBtn->addTouchEventListener(
      [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pPanel->addChild(closeBtn);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  setName(kName);
  scene->addChild(this, LAYER_TAG_POPUP_Z, LAYER_TAG_ACTIVITY);
  engine::log("after CActivityLayer::init");
  return true;
}

CActivityLayer* CActivityLayer::getActivityLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr ? dynamic_cast<CActivityLayer*>(scene->getChildByTag(LAYER_TAG_ACTIVITY))
                          : nullptr;
}

void CActivityLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_bClosed) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr || widget->getName() != "close_btn") return;
  m_bClosed = true;
  runAction(engine::RemoveSelf::create());
}

bool CActivityLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
