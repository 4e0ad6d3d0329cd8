/*
 * Shows the result of a battle as a scaled panel with a title, a red text and an OK button.
 * Creation copies the callback, builds the parts and joins the running scene. The layer refuses
 * touches of its own, so OK is the one control here that closes it: selectEvent runs the callback
 * and then starts the removal.
 */
#include "arena/JJCSettlementLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";
}

JJCSettlementLayer* JJCSettlementLayer::createJJCSettlementLayer(bool won, int first, int second,
                                                                 const Callback& onOk) {
  return engine::createWith<JJCSettlementLayer>([&](JJCSettlementLayer* layer) {
    return layer->initWithResult(won, first, second, onOk);
  });
}

JJCSettlementLayer::~JJCSettlementLayer() = default;

// Returns false without a running scene, without an OK button or when the layer cannot join the
// scene.
bool JJCSettlementLayer::initWithResult(bool won, int first, int second, const Callback& onOk) {
  if (!engine::Layer::init()) return false;
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr) {
    engine::log("JJCSettlementLayer: no running scene");
    return false;
  }
  m_callback = onOk;
  const engine::Size visible = director->getVisibleSize();
  const float s = uiScale();
  m_pPanel = frameSprite("universal_tips_bottom.png");
  // Scaled by width, and before the bounding box is read below, since that box has to include the
  // scale.
  if (DEFAULT_RESOLUTION.width > 0) m_pPanel->setScale(visible.width / DEFAULT_RESOLUTION.width);
  m_pPanel->setPosition(Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pPanel);
  // The unscaled size, which is right for the title and the button: as children of the panel they
  // are scaled along with it.
  const engine::Size size = m_pPanel->getContentSize();
  engine::Label* title =
      engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(won ? 497 : 498), kFont, 50 * s);
  title->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  title->setPosition(Vec2(size.width / 2, size.height - 80));
  title->setName("title");
  m_pPanel->addChild(title);

  std::string red;
  // The two conditions exclude each other. A win with first = 3 and second = 20 fills text 500
  // with 20; a loss with first = 0 fills text 501. A win with first = 0 or a loss with any other
  // first leaves the string empty, yet the text node is still created.
  if (first != 0 && won) ShareFunction::formatInts(CMsgTxt::getMsgTxt(500), {second}, red);
  if (first == 0 && !won) ShareFunction::formatInts(CMsgTxt::getMsgTxt(501), {second}, red);
  // The red text is a child of the layer, so the panel's scale does not reach it and its area is
  // taken from the scaled box. A panel of 900 by 600 at scale 0.5 has a box of 450 by 300, which
  // gives a text area of 300 by 150.
  const engine::Rect box = m_pPanel->getBoundingBox();
  m_pRedText = engine::ui::Text::create(red, kFont, 20 * s);
  m_pRedText->setTextHorizontalAlignment(engine::TextHAlignment::CENTER);
  m_pRedText->setTextVerticalAlignment(engine::TextVAlignment::TOP);
  m_pRedText->setTextAreaSize(engine::Size(box.size.width * 2 / 3, box.size.height / 2));
  m_pRedText->setPosition(Vec2(visible.width / 2, visible.height / 2));
  m_pRedText->setTextColor(engine::Color4B(255, 0, 0, 255));
  m_pRedText->setName("red_text");
  addChild(m_pRedText);

  m_pOk = CNodeButton::createCaptioned("universal_button.png", CMsgTxt::getMsgTxt(499), 50 * s,
                                       Vec2(0.5f, 0), Vec2(size.width / 2, 20));
  // Without this button nothing in the class could close the pop-up, so creation fails.
  if (m_pOk == nullptr) return false;
  m_pOk->setName("btn_ok");
  m_pOk->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  m_pPanel->addChild(m_pOk);
  return ScreenOpener::addToRunningScene(this, LAYER_TAG_PROMPT_Z, -1, kName) != nullptr;
}

// Touches of its own are not taken: the screens below keep theirs.
bool JJCSettlementLayer::onTouchBegan(engine::Touch*, engine::Event*) { return false; }

void JJCSettlementLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "btn_ok") return;
  // Once: a second tap before the removal runs nothing more.
  m_bClosing = true;
  // Runs before the removal starts, so the callback still finds the pop-up in place. The flag is
  // already set, so a callback that leads back here does nothing more.
  if (m_callback) m_callback();
  runAction(engine::RemoveSelf::create());
}
