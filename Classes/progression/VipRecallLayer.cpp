#include "progression/VipRecallLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "progression/VIPLayer.h"
#include "session/ComService.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kName = "VipRecallLayer";
}

VipRecallLayer* VipRecallLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<VipRecallLayer>(), LAYER_TAG_TIPS,
                                         LAYER_TAG_VIP_TIP, kName);
}

bool VipRecallLayer::init() {
  if (!engine::Layer::init()) return false;
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  struct Item {
    const char* name;
    int text;
    float x;
  };
  const Item items[] = {{"cancel_btn", 151, 0.3f}, {"vip_btn", 0, 0.5f}, {"confirm_btn", 150, 0.7f}};
  for (const Item& item : items) {
    engine::Sprite* back = frameSprite("tyan_hs_btn.png");
    engine::Label* caption = engine::Label::createWithSystemFont(
        item.text != 0 ? CMsgTxt::getMsgTxt(item.text) : std::string("VIP"), "Microsoft YaHei", 36 * uiScale());
    caption->setPosition(
        engine::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
    back->addChild(caption);
    CNodeButton* button = CNodeButton::create(back, nullptr, nullptr);
    if (button == nullptr) return false;
    button->setName(item.name);
    button->setPosition(engine::Vec2(visible.width * item.x, visible.height * 0.4f));
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
    addChild(button);
  }
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

bool VipRecallLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void VipRecallLayer::setCmdBuffer(const std::string& bytes, engine::Node* owner) {
  m_buffer = bytes;
  m_owner = owner != nullptr ? engine::hold(owner) : nullptr;
}

void VipRecallLayer::setCmdBuffer(const void* buffer, int length, engine::Node* owner) {
  setCmdBuffer(buffer != nullptr && length > 0
                   ? std::string(static_cast<const char*>(buffer), static_cast<size_t>(length))
                   : std::string(),
               owner);
}

void VipRecallLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bDone) return;
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return;
  m_bDone = true;
  const std::string& name = button->getName();
  if (name == "confirm_btn") {
    if (!m_buffer.empty()) ComService::ShareComService()->SendCmd(31, m_buffer);
  } else if (name == "vip_btn") {
    VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE);
  }
  m_buffer.clear();
  if (auto* owner = static_cast<engine::Node*>(m_owner.get())) {
    if (owner->getParent() != nullptr) owner->runAction(engine::RemoveSelf::create());
  }
  runAction(engine::RemoveSelf::create());
}
