/*
 * Builds a small stretchable menu beside a given node and puts it on the running scene. Creation
 * makes a panel of provisional size, places it and adds the layer to the scene; the caller then
 * passes its entries to initListWithBtnArray, which resizes the panel around them. The touch
 * handlers share the panel pointer and the closing flag, so a touch that ends outside the panel
 * starts the removal once.
 */
#include "arena/JJCPanelItem.h"

#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

JJCPanelItem* JJCPanelItem::CreateWithBtn(engine::Node* node) {
  return engine::createWith<JJCPanelItem>([&](JJCPanelItem* menu) { return menu->initWithBtn(node); });
}

JJCPanelItem* JJCPanelItem::getJJCPanelItem() {
  return ScreenOpener::findInRunningScene<JJCPanelItem>(kName);
}

JJCPanelItem::~JJCPanelItem() {
  // Silent when initWithBtn gave up before it had built a panel.
  if (m_pPanel != nullptr) ShareFunction::SoundPlay(110, false);
}

bool JJCPanelItem::initWithBtn(engine::Node* node) {
  if (!engine::Layer::init() || node == nullptr) return false;
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr) {
    engine::log("JJCPanelItem: no running scene");
    return false;
  }
  const engine::Size visible = director->getVisibleSize();
  const float ratio =
      DEFAULT_RESOLUTION.height > 0 ? visible.height / DEFAULT_RESOLUTION.height : 1.f;
  const float s = uiScale();
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImageCapInsets(engine::Rect(85 * s, 85 * s, 60 * s, 60 * s));
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pPanel->setContentSize(engine::Size(270 * s, 361 * s));
  m_pPanel->setScale(ratio);
  m_pPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pPanel->setTouchEnabled(true);
  addChild(m_pPanel);
  const engine::Size size = node->getContentSize();
  // Counted from the node's position, in its parent's space: a node of 400 by 100 at (20, 300)
  // gives (20 + 300, 300 + 50) = (320, 350). The parent then converts the point to world space, so
  // offsets of the nodes above it count too.
  const Vec2 local = node->getPosition() + Vec2(size.width * 3 / 4, size.height / 2);
  const engine::Node* parent = node->getParent();
  const Vec2 world = parent != nullptr ? parent->convertToWorldSpace(local) : local;
  m_pPanel->setPosition(world - director->getVisibleOrigin());
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_POPUP_Z, -1, kName) == nullptr) return false;
  LayerTouch touches;
  touches.attach(this, true);
  return true;
}

void JJCPanelItem::initListWithBtnArray(const std::vector<engine::ui::Widget*>& entries) {
  if (entries.empty() || m_pPanel == nullptr) return;
  const float s = uiScale();
  const int m = static_cast<int>(63 * s);
  const int g = static_cast<int>(40 * s);
  const float h = entries.front()->getContentSize().height;
  const float n = static_cast<float>(entries.size());
  // The gap stands between entries only, hence the final "- g". With s = 1 and two entries 40
  // high, the height is 2 * 63 + 2 * (40 + 40) - 40 = 246: tops at 183 and 103, and 63 left below
  // the second. The sum takes the first entry's height for all of them, so entries should be
  // equally high.
  m_pPanel->setContentSize(engine::Size(360 * s, 2 * m + n * (h + g) - g));
  const engine::Size panel = m_pPanel->getContentSize();
  for (size_t i = 0; i < entries.size(); ++i) {
    engine::ui::Widget* entry = entries[i];
    entry->setAnchorPoint(Vec2(0.5f, 1));
    entry->setPosition(Vec2(panel.width / 2,
                            panel.height - m - i * (entry->getContentSize().height + g)));
    engine::Sprite* line = frameSprite("tymb_fgx.png");
    line->setAnchorPoint(Vec2(0.5f, 1));
    line->setScaleX(0.2f);
    line->setPosition(Vec2(entry->getContentSize().width / 2, -3 * s));
    // As a child of the entry the separator moves with it, just under its lower edge.
    entry->addChild(line);
    m_pPanel->addChild(entry);
  }
}

bool JJCPanelItem::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCPanelItem::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pPanel == nullptr || m_bClosing) return;
  // The bounding box is in this layer's space, so the touch is converted to that space first.
  if (m_pPanel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}
