/*
 * Manages a button whose looks are nodes of the caller's choice. A setter passes its node to
 * replaceLook, marks that look as pending and calls adaptRenderers, which has fitLook scale and
 * centre it; a change of the button's size marks all three and takes the same path. The scales
 * found for the normal and pressed looks are stored, and the press-state handlers start from them
 * when they shrink or restore. The base widget drives those handlers.
 */
#include "widgets/CNodeButton.h"

#include <new>

#include "engine/actions/ActionInstant.h"
#include "engine/base/ObjectFactory.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const bool kRegistered = [] {
  engine::ObjectFactory::getInstance()->registerType("CNodeButton", &CNodeButton::createInstance);
  return true;
}();

}  // namespace

// Mentions the constant so that it counts as used; the registration itself happens during static
// initialisation.
CNodeButton::CNodeButton() { (void)kRegistered; }

CNodeButton* CNodeButton::createCaptioned(const std::string& picture, const std::string& caption,
                                          float fontSize, const engine::Vec2& anchor,
                                          const engine::Vec2& position) {
  engine::Sprite* look = frameSprite(picture);
  engine::Label* label = engine::Label::createWithSystemFont(caption, "Microsoft YaHei", fontSize);
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // The caption is a child of the picture, so it is centred in the picture's space and shrinks
  // with it on a press.
  label->setPosition(engine::Vec2(look->getContentSize().width / 2, look->getContentSize().height / 2));
  look->addChild(label);
  CNodeButton* button = create(look, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setAnchorPoint(anchor);
  button->setPosition(position);
  return button;
}

CNodeButton* CNodeButton::create(engine::Node* normal, engine::Node* pressed,
                                 engine::Node* disabled) {
  auto* button = new (std::nothrow) CNodeButton();
  if (!button) return nullptr;
  if (!button->init(normal, pressed, disabled)) {
    button->release();
    return nullptr;
  }
  button->autorelease();
  return button;
}

CNodeButton* CNodeButton::create() {
  auto* button = new (std::nothrow) CNodeButton();
  if (!button) return nullptr;
  if (!button->init()) {
    button->release();
    return nullptr;
  }
  button->autorelease();
  return button;
}

engine::Ref* CNodeButton::createInstance() { return create(); }

bool CNodeButton::init() {
  if (!Widget::init()) return false;
  // The size follows the normal look until a caller fixes it.
  ignoreContentAdaptWithSize(true);
  setTouchEnabled(true);
  setSwallowTouches(true);
  return true;
}

bool CNodeButton::init(engine::Node* normal, engine::Node* pressed, engine::Node* disabled) {
  if (!init()) return false;
  setNodes(normal, pressed, disabled);
  return true;
}

// The normal look comes first because it gives the button its size, to which the other two are
// then fitted.
void CNodeButton::setNodes(engine::Node* normal, engine::Node* pressed, engine::Node* disabled) {
  setNodeNormal(normal);
  setNodePressed(pressed);
  setNodeDisabled(disabled);
}

// On success `slot` and `size` are updated and the old look is told to leave; on false both stay
// untouched, so the setters skip the refit. The size kept is the node's unscaled content size, the
// base for the scale in fitLook.
bool CNodeButton::replaceLook(engine::Node*& slot, engine::Node* node, engine::Size& size) {
  if (node == slot || !node) return false;  // clearing a set look is not supported
  addChild(node, -2);
  if (slot) slot->runAction(engine::RemoveSelf::create(true));
  slot = node;
  size = node->getContentSize();
  return true;
}

void CNodeButton::setNodeNormal(engine::Node* node) {
  if (!replaceLook(m_pNormal, node, m_normalSize)) return;
  // Marked before the size update, since a changed size can reach adaptRenderers through
  // onSizeChanged. The call below covers the case where the size stays the same.
  m_bNormalAdaptPending = true;
  updateContentSizeWithTextureSize(m_normalSize);
  adaptRenderers();
}

void CNodeButton::setNodePressed(engine::Node* node) {
  if (!replaceLook(m_pPressed, node, m_pressedSize)) return;
  // Hidden until a touch-down shows it over the normal look.
  m_pPressed->setVisible(false);
  m_bPressedAdaptPending = true;
  adaptRenderers();
}

void CNodeButton::setNodeDisabled(engine::Node* node) {
  if (!replaceLook(m_pDisabled, node, m_disabledSize)) return;
  m_pDisabled->setVisible(false);
  m_bDisabledAdaptPending = true;
  adaptRenderers();
}

// A button that is not bright gives the disabled look whatever its bright style. The result is
// null when the look asked for was never set.
engine::Node* CNodeButton::getVirtualRenderer() {
  if (!isBright()) return m_pDisabled;
  switch (getBrightStyle()) {
    case BrightStyle::NORMAL:
      return m_pNormal;
    case BrightStyle::HIGHLIGHT:
      return m_pPressed;
    default:
      return nullptr;
  }
}

// The normal look's size counts in every state, so the button does not change its size when
// pressed or disabled.
engine::Size CNodeButton::getVirtualRendererSize() const { return m_normalSize; }

void CNodeButton::onSizeChanged() {
  Widget::onSizeChanged();
  m_bNormalAdaptPending = m_bPressedAdaptPending = m_bDisabledAdaptPending = true;
  adaptRenderers();
}

void CNodeButton::onPressStateChangedToNormal() {
  if (!m_bPressedActionEnabled || !m_pNormal) return;
  m_pNormal->setVisible(true);
  if (m_pPressed) m_pPressed->setVisible(false);
  if (m_pDisabled) m_pDisabled->setVisible(false);
  for (engine::Node* child : getChildren()) {
    child->stopAllActions();
    child->setScale(m_fNormalScaleX, m_fNormalScaleY);
  }
}

void CNodeButton::onPressStateChangedToPressed() {
  if (!m_bPressedActionEnabled || !m_pNormal) return;
  m_pNormal->setVisible(true);
  if (m_pPressed) m_pPressed->setVisible(true);
  if (m_pDisabled) m_pDisabled->setVisible(false);
  for (engine::Node* child : getChildren()) {
    child->stopAllActions();
    // Computed from the stored scale and not the current one, so repeated presses do not add up.
    // The step is absolute: 1.0 becomes 0.9 and 0.5 becomes 0.4.
    child->setScale(m_fNormalScaleX - 0.1f, m_fNormalScaleY - 0.1f);
  }
  if (m_pressCallback) {
    PressCallback callback = m_pressCallback;  // the callback may replace itself
    callback(this);
  }
}

// Unlike the other two handlers this one ignores the press-effect switch. It also resets the
// scales, because the button may be disabled while a press has it shrunk.
void CNodeButton::onPressStateChangedToDisabled() {
  if (m_pNormal) {
    m_pNormal->setVisible(false);
    m_pNormal->setScale(m_fNormalScaleX, m_fNormalScaleY);
  }
  if (m_pPressed) {
    m_pPressed->setVisible(false);
    m_pPressed->setScale(m_fPressedScaleX, m_fPressedScaleY);
  }
  if (m_pDisabled) m_pDisabled->setVisible(true);
}

void CNodeButton::releaseUpEvent() {
  retain();  // a listener may remove the button
  Widget::releaseUpEvent();
  ShareFunction::SoundPlay(101, false);
  // This may free the button, so no member may be touched after it.
  release();
}

// Scales a look only when the button has a fixed size: a 100 x 100 look in a 200 x 50 button gets
// 2 and 0.5. When the size follows the content, the look is just centred and the result is false,
// so the caller keeps its stored scales. An empty look size would mean dividing by zero; such a
// look gets scale 1.
bool CNodeButton::fitLook(engine::Node* node, const engine::Size& size, engine::Vec2& scale) {
  bool scaled = false;
  if (!isIgnoreContentAdaptWithSize()) {
    if (size.width <= 0 || size.height <= 0) {
      node->setScale(1.0f);
      return false;  // not recentred either
    }
    const engine::Size& own = getContentSize();
    scale = engine::Vec2(own.width / size.width, own.height / size.height);
    node->setScale(scale.x, scale.y);
    scaled = true;
  }
  node->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  return scaled;
}

void CNodeButton::adaptRenderers() {
  engine::Vec2 scale;
  if (m_bNormalAdaptPending) {
    m_bNormalAdaptPending = false;
    if (m_pNormal && fitLook(m_pNormal, m_normalSize, scale)) {
      m_fNormalScaleX = scale.x;
      m_fNormalScaleY = scale.y;
    }
  }
  if (m_bPressedAdaptPending) {
    m_bPressedAdaptPending = false;
    if (m_pPressed && fitLook(m_pPressed, m_pressedSize, scale)) {
      m_fPressedScaleX = scale.x;
      m_fPressedScaleY = scale.y;
    }
  }
  if (m_bDisabledAdaptPending) {
    m_bDisabledAdaptPending = false;
    // The disabled look's scale is not stored, as no handler shrinks or restores by it.
    if (m_pDisabled) fitLook(m_pDisabled, m_disabledSize, scale);
  }
}
