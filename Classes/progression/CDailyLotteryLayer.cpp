#include "progression/CDailyLotteryLayer.h"

#include <algorithm>
#include <new>

#include "base/CBaseLayer.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

using engine::ui::Widget;

CDailyLotteryLayer* CDailyLotteryLayer::create() {
  auto* layer = new (std::nothrow) CDailyLotteryLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool CDailyLotteryLayer::init() {
  engine::log("before CDailyLotteryLayer::init");
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (!scene || !engine::Layer::init()) return false;
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  // Before the login configuration there is no design size: natural size.
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;

  if (auto* bg =
          engine::Sprite::create(ShareFunction::formatInt("ui/zyzh_bg@%d.png", RESOLUTION))) {
    bg->setPosition(centre);
    bg->setScale(visible.width / design.width);
    addChild(bg);
  }
  const float fit = std::min(visible.height / design.height, visible.width / design.width);
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(design);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(centre);
  m_pPanel->setScale(fit);
  addChild(m_pPanel);
  const engine::Size panel = m_pPanel->getContentSize();

  auto* closeBtn = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                              "tyan_hb_gb_btn.png", Widget::TextureResType::PLIST);
  if (closeBtn != nullptr) {
    closeBtn->setName("clost_btn");
    closeBtn->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
    closeBtn->setPosition(engine::Vec2(panel.width - 50, panel.height - 50));
    closeBtn->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
    m_pPanel->addChild(closeBtn);
  }
  if (auto* title = engine::ui::ImageView::create("ui/login_lottery_title.png")) {
    title->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    title->setPosition(engine::Vec2(panel.width / 2, panel.height - 20));
    m_pPanel->addChild(title);
  }

  setSwallowsTouches(true);
  setTouchEnabled(true);
  setName(kName);
  scene->addChild(this, LAYER_TAG_TRANSITION);
  engine::log("after CDailyLotteryLayer::init");
  return true;
}

void CDailyLotteryLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget != nullptr && widget->getName() == "clost_btn") close();
}

bool CDailyLotteryLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CDailyLotteryLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pPanel == nullptr) return;
  if (!m_pPanel->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) close();
}

void CDailyLotteryLayer::close() {
  if (m_bClosed) return;  // the button's touch also ends on the layer
  m_bClosed = true;
  runAction(engine::RemoveSelf::create());
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showLoginThreeLayer(3);
}
