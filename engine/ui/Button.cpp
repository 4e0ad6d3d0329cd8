/*
 * Shows one of three pictures under a title, chosen by the widget's press state. Loading pictures
 * or changing the title leads to a new content size or to adaptRenderers, which centres the
 * children and works out a fit scale for each picture. The state callbacks switch visibility and
 * start or reset the zoom. The normal and pressed pictures are scaled by fit times zoom_, so
 * layout and press feedback stay separate factors; the disabled picture takes its fit alone.
 */
#include "engine/ui/Button.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {
// Tag of the zoom actions on the pictures, so a new zoom replaces the last.
constexpr int kZoomActionTag = 0x5A00;
}  // namespace

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled, TextureResType type) {
  auto* b = new Button();
  if (!b->init()) {
    delete b;
    return nullptr;
  }
  b->loadTextures(normal, pressed, disabled, type);
  b->autorelease();
  return b;
}

bool Button::init() {
  if (!Widget::init()) return false;
  normal_ = Scale9Sprite::create();
  pressed_ = Scale9Sprite::create();
  disabled_ = Scale9Sprite::create();
  title_ = Label::create();
  addProtectedChild(normal_, -2);
  addProtectedChild(pressed_, -2);
  addProtectedChild(disabled_, -2);
  // One step above the pictures, so the title is drawn over whichever of them is visible.
  addProtectedChild(title_, -1);
  pressed_->setVisible(false);
  disabled_->setVisible(false);
  ignoreContentAdaptWithSize(true);
  setTouchEnabled(true);
  return true;
}

bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType type,
                      const Rect& insets) {
  const bool ok = type == TextureResType::LOCAL
                      ? renderer->initWithFile(name, Rect::ZERO, insets)
                      : renderer->initWithSpriteFrameName(name, insets);
  if (!ok) renderer->clearPicture();  // the loader logged the fault
  // Applied after a failed load too, so the renderer's insets match the stored ones either way.
  renderer->setCapInsets(insets);
  return ok;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
  loadTextureNormal(normal, type);
  loadTexturePressed(pressed, type);
  loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
  // An empty name keeps the current picture, name and loaded flag, so it cannot be used to remove
  // a picture.
  if (name.empty()) return;
  // Stored before the load and kept if it fails, so a name alone does not prove that a picture is
  // there; normalLoaded_ does.
  normalName_ = name;
  normalLoaded_ = loadInto(normal_, name, type, insetsNormal_);
  // Only the normal picture can set the button's size; the pressed and disabled loaders just refit
  // to the size already there.
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
  if (name.empty()) return;
  pressedLoaded_ = loadInto(pressed_, name, type, insetsPressed_);
  adaptRenderers();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  if (name.empty()) return;
  disabledLoaded_ = loadInto(disabled_, name, type, insetsDisabled_);
  adaptRenderers();
  // If the button is already disabled, its look was chosen with the old flag; running the change
  // again swaps the grey normal picture for the new one.
  if (!isBright()) onPressStateChangedToDisabled();
}

void Button::setScale9Enabled(bool enabled) {
  if (enabled == scale9_) return;
  // Must change before the calls below, because ignoreContentAdaptWithSize reads it: with the flag
  // still set, restoring true would only be remembered and not applied.
  scale9_ = enabled;
  if (enabled) {
    prevIgnoreSize_ = isIgnoreContentAdaptWithSize();
    ignoreContentAdaptWithSize(false);
  } else {
    ignoreContentAdaptWithSize(prevIgnoreSize_);
  }
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
  // A nine-sliced button always keeps its explicit size.
  if (scale9_ && ignore) {
    // The request is kept and takes effect when nine-slicing is turned off.
    prevIgnoreSize_ = true;
    return;
  }
  Widget::ignoreContentAdaptWithSize(ignore);
}

void Button::setCapInsets(const Rect& insets) {
  setCapInsetsNormalRenderer(insets);
  setCapInsetsPressedRenderer(insets);
  setCapInsetsDisabledRenderer(insets);
}

void Button::setCapInsetsNormalRenderer(const Rect& insets) {
  // Kept here as well as in the renderer, because the next load of this picture passes the stored
  // insets to loadInto.
  insetsNormal_ = insets;
  normal_->setCapInsets(insets);
}

void Button::setCapInsetsPressedRenderer(const Rect& insets) {
  insetsPressed_ = insets;
  pressed_->setCapInsets(insets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& insets) {
  insetsDisabled_ = insets;
  disabled_->setCapInsets(insets);
}

void Button::setTitleText(const std::string& text) {
  title_->setString(text);
  // The title decides the size only while no normal picture is loaded. The adaptRenderers call
  // after it is needed in both cases, to recentre the title.
  if (!normalLoaded_) updateContentSizeWithTextureSize(getVirtualRendererSize());
  adaptRenderers();
}

const std::string& Button::getTitleText() const { return title_->getString(); }

void Button::setTitleFontSize(float size) {
  title_->setSystemFontSize(size);
  if (!normalLoaded_) updateContentSizeWithTextureSize(getVirtualRendererSize());
  adaptRenderers();
}

float Button::getTitleFontSize() const { return title_->getSystemFontSize(); }

void Button::setTitleFontName(const std::string& font) { title_->setSystemFontName(font); }

const std::string& Button::getTitleFontName() const { return title_->getSystemFontName(); }

void Button::setTitleColor(const Color3B& color) {
  titleColor_ = color;
  title_->setColor(color);
}

const Color3B& Button::getTitleColor() const { return titleColor_; }

Node* Button::getVirtualRenderer() {
  // The order matches the state callbacks: disabled wins over highlighted, and a state without a
  // loaded picture falls back to the normal one.
  if (!isBright()) return disabledLoaded_ ? disabled_ : normal_;
  return isHighlighted() && pressedLoaded_ ? pressed_ : normal_;
}

Size Button::getVirtualRendererSize() const {
  if (normalLoaded_) return normal_->getOriginalSize();
  if (!title_->getString().empty()) return title_->getContentSize();
  return Size::ZERO;
}

void Button::fit(Scale9Sprite* renderer, bool loaded, Vec2* fitScale) {
  const Size& s = getContentSize();
  renderer->setPosition(Vec2(s.width / 2, s.height / 2));
  *fitScale = Vec2(1, 1);
  // A renderer without a picture is only centred, and its fit scale stays 1.
  if (!loaded) return;
  if (scale9_) {
    // Nine-slicing stretches through the preferred size, so the fit scale stays 1 and the corners
    // are not distorted.
    renderer->setPreferredSize(s);
    return;
  }
  const Size& o = renderer->getOriginalSize();
  // Undoes a preferred size left over from nine-slice mode. A 100 x 40 picture in a 200 x 60
  // button then gets the fit scale (2, 1.5); the zero check below avoids dividing by an empty
  // picture's size.
  renderer->setPreferredSize(o);
  if (!isIgnoreContentAdaptWithSize() && o.width > 0 && o.height > 0) {
    *fitScale = Vec2(s.width / o.width, s.height / o.height);
  }
}

void Button::adaptRenderers() {
  if (normal_ == nullptr) return;  // not initialised yet
  fit(normal_, normalLoaded_, &fitNormal_);
  fit(pressed_, pressedLoaded_, &fitPressed_);
  fit(disabled_, disabledLoaded_, &fitDisabled_);
  // Multiplying by zoom_ keeps a held button enlarged when its size or title changes during the
  // press.
  normal_->setScaleX(fitNormal_.x * zoom_);
  normal_->setScaleY(fitNormal_.y * zoom_);
  pressed_->setScaleX(fitPressed_.x * zoom_);
  pressed_->setScaleY(fitPressed_.y * zoom_);
  disabled_->setScaleX(fitDisabled_.x);
  disabled_->setScaleY(fitDisabled_.y);
  const Size& s = getContentSize();
  title_->setPosition(Vec2(s.width / 2, s.height / 2));
}

void Button::zoomPictures(float zoom, bool animate) {
  // Holds the target of the zoom, not the scale currently on screen, so adaptRenderers and the
  // check on release work with the final value.
  zoom_ = zoom;
  for (auto [renderer, fitScale] : {std::make_pair(normal_, fitNormal_),
                                    std::make_pair(pressed_, fitPressed_)}) {
    renderer->stopActionByTag(kZoomActionTag);
    if (animate) {
      // The target includes the fit: a picture fitted at 2 and zoomed to 1.1 goes to 2.2, not to
      // 1.1.
      Action* a = ScaleTo::create(kZoomDuration, fitScale.x * zoom, fitScale.y * zoom);
      a->setTag(kZoomActionTag);
      renderer->runAction(a);
    } else {
      renderer->setScaleX(fitScale.x * zoom);
  renderer->setScaleY(fitScale.y * zoom);
    }
  }
}

void Button::onPressStateChangedToNormal() {
  if (normal_ == nullptr) return;  // the base sets the look before our init
  grey_ = false;
  normal_->setVisible(true);
  pressed_->setVisible(false);
  disabled_->setVisible(false);
  // The exact comparison works because zoom_ holds the last target, set from the literal 1 at
  // rest; a button already at rest starts no action.
  if (pressedAction_ && zoom_ != 1.f) {
    zoomPictures(1.f, true);
  }
}

void Button::onPressStateChangedToPressed() {
  if (normal_ == nullptr) return;  // the base sets the look before our init
  grey_ = false;
  disabled_->setVisible(false);
  if (pressedLoaded_) {
    normal_->setVisible(false);
    pressed_->setVisible(true);
  } else {
    normal_->setVisible(true);
    pressed_->setVisible(false);
  }
  if (pressedAction_) zoomPictures(zoomScale_, true);
}

void Button::onPressStateChangedToDisabled() {
  if (normal_ == nullptr) return;  // the base sets the look before our init
  pressed_->setVisible(false);
  if (disabledLoaded_) {
    grey_ = false;
    normal_->setVisible(false);
    disabled_->setVisible(true);
  } else {
    grey_ = true;
    normal_->setVisible(true);
    disabled_->setVisible(false);
  }
  // Runs even with the pressed action off, and without animation: it stops a zoom in progress and
  // puts the pictures at their resting scale at once.
  zoomPictures(1.f, false);
}

}  // namespace ui
}  // namespace engine
