/*
 * Shows a consent page over a dimmed screen and acts on its four buttons. create() makes the
 * layer, and init() builds the page, connects the buttons to selectEvent, and attaches the layer
 * to the running scene itself, so the caller need not add it. Accepting stores the choice, runs
 * the callback and removes the layer. Opening and closing are reported through LuaFunc, the
 * closing by the destructor.
 */
#include "session/PermissionLayer.h"

#include <new>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutReader.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

namespace {

// Opens an address in the device's browser (through the application object).
void OpenURL(const std::string& url) {
  if (engine::Application* app = engine::Application::getInstance()) app->openURL(url);
}

}  // namespace

// Reports whatever tag the layer has at this moment; changing the tag after init() would make it
// differ from the one reported at opening.
PermissionLayer::~PermissionLayer() { LuaFunc::callLayerClose(getTag()); }

PermissionLayer* PermissionLayer::create() {
  auto* layer = new (std::nothrow) PermissionLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool PermissionLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200));
  dim->setName("bgLayer");
  addChild(dim, -1);

  engine::Director* director = engine::Director::getInstance();
  m_visibleSize = director->getVisibleSize();
  const engine::Vec2 origin = director->getVisibleOrigin();
  // The guard avoids a division by zero while the design width is not set; the factor then keeps
  // its default of 1.
  if (DEFAULT_RESOLUTION.width > 0) m_fScaleX = m_visibleSize.width / DEFAULT_RESOLUTION.width;
  m_fScaleY = screenScale(m_visibleSize);
  // The page is scaled by this single factor in both directions, so its artwork keeps its
  // proportions.
  m_fScale = m_fScaleY;

  m_pRoot = engine::ui::LayoutReader::widgetFromFile("NewUi1_1.ExportJson");
  // Without the layout the dimmed layer still opens and init() still succeeds, but there are no
  // buttons to answer it.
  if (m_pRoot) {
    m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pRoot->setPosition(
        engine::Vec2(origin.x + m_visibleSize.width / 2, origin.y + m_visibleSize.height / 2));
    if (RESOLUTION == 3) ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
    m_pRoot->setScale(m_fScale);
    addChild(m_pRoot);
    for (const char* name : {"userBtn", "secretBtn", "acceptBtn", "refuseBtn"}) {
      auto* button =
          dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(m_pRoot, name));
      // A name missing from the layout, or one that is not a button, is skipped and the others are
      // still connected. These names must match the ones compared in selectEvent.
      if (!button) continue;
      button->setPressedActionEnabled(true);
      button->addTouchEventListener(
          [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            selectEvent(sender, type);
          });
      // Only the button's own picture is hidden; the page artwork beneath shows in its place.
      button->setOpacity(0);
    }
  }

  setTag(LAYER_TAG_TIPS);
  if (engine::Scene* scene = director->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_TIPS, LAYER_TAG_TIPS);
  }
  LuaFunc::callLayerOpen(LAYER_TAG_TIPS);
  return true;
}

void PermissionLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // One tap delivers several event types; acting on the end alone makes it count once.
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (!widget) return;
  const std::string& name = widget->getName();
  if (name == "userBtn") {
    OpenURL(CMsgTxt::getMsgTxt(1050));
  } else if (name == "secretBtn") {
    OpenURL(CMsgTxt::getMsgTxt(1051));
  } else if (name == "acceptBtn") {
    // The layer is removed by an action, so another tap could arrive first; the flag keeps the
    // callback from running twice. It is never reset, as the layer is on its way out.
    if (m_bClosing) return;
    m_bClosing = true;
    // Stored before the callback, so a callback that tests the key finds it.
    engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);
    // The callback is optional: an empty std::function would throw if called.
    if (m_callFunc) m_callFunc();
    runAction(engine::RemoveSelf::create());
  } else if (name == "refuseBtn") {
    engine::Director::getInstance()->end();
  }
}
