/*
 * Turns the description of a layout file into live widgets. JSON text is parsed into a
 * WidgetDescription tree and build walks it depth first: createFor picks the object, applyCommon
 * sets the shared options and calls applyPerClass at the right moment for the size, then each
 * child is built the same way and handed to its parent. Options wraps one widget's option object,
 * so that a bad value costs a log line and a default, not the whole file. The functions share no
 * state; the file name is passed down only for the log lines.
 */
#include "engine/ui/LayoutReader.h"

#include <cmath>
#include <vector>

#include "engine/base/ObjectFactory.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutDescription.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextField.h"

namespace engine {
namespace ui {

namespace {

using Kind = LayoutValue::Kind;

// Typed access to one widget's options; a mistyped value logs one line and
// gives the default.
class Options {
 public:
  // Keeps references to both arguments, so an Options must not outlive the description or the file
  // name; build uses it as a local.
  Options(const WidgetDescription& d, const std::string& file) : d_(d), file_(file) {}

  // True for a mistyped value as well, so a setter guarded by this still runs with the getter's
  // default: a "fontSize" given as a string sets size 20.
  bool has(const char* key) const { return d_.options.find(key) != nullptr; }

  double number(const char* key, double def) const {
    const LayoutValue* v = d_.options.find(key);
    if (v == nullptr) return def;
    if (v->kind != Kind::Number) return bad(key), def;
    return v->number;
  }
  float real(const char* key, float def) const {
    double n = number(key, def);
    if (n > 1e7 || n < -1e7) return bad(key), def;  // no layout is that large
    return static_cast<float>(n);
  }
  int integer(const char* key, int def) const {
    double n = number(key, def);
    // Tested as a double, because converting a value outside int's range is undefined behaviour.
    // The cast then drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (n > 2147483647.0 || n < -2147483648.0) return bad(key), def;
    return static_cast<int>(n);
  }
  bool boolean(const char* key, bool def) const {
    const LayoutValue* v = d_.options.find(key);
    if (v == nullptr) return def;
    if (v->kind == Kind::Bool) return v->boolean;
    if (v->kind == Kind::Number) return v->number != 0;
    return bad(key), def;
  }
  std::string string(const char* key, const std::string& def = "") const {
    const LayoutValue* v = d_.options.find(key);
    if (v == nullptr) return def;
    if (v->kind != Kind::String) return bad(key), def;
    return v->string;
  }
  // The array must hold exactly `count` numbers. On false `out` may be partly written, as with [1,
  // 2, "x"], which is why color and rect read into a local array and copy it only on success.
  bool numbers(const char* key, int count, float* out) const {
    const LayoutValue* v = d_.options.find(key);
    if (v == nullptr) return false;
    if (v->kind != Kind::Array || static_cast<int>(v->items.size()) != count) {
      return bad(key), false;
    }
    for (int i = 0; i < count; ++i) {
      if (v->items[i].kind != Kind::Number) return bad(key), false;
      out[i] = static_cast<float>(v->items[i].number);
    }
    return true;
  }
  bool color(const char* key, Color3B* out) const {
    float c[3];
    if (!numbers(key, 3, c)) return false;
    // Clamps before the cast to a byte, which would otherwise wrap: -5 gives 0, 127.6 rounds to
    // 128, 300 gives 255.
    auto channel = [](float x) {
      return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : std::lround(x)));
    };
    *out = Color3B(channel(c[0]), channel(c[1]), channel(c[2]));
    return true;
  }
  bool rect(const char* key, Rect* out) const {
    float r[4];
    if (!numbers(key, 4, r)) return false;
    *out = Rect(r[0], r[1], r[2], r[3]);
    return true;
  }
  // {"path", "source": "frame" | "file"}; the default source is "frame".
  bool image(const char* key, std::string* path, Widget::TextureResType* type) const {
    const LayoutValue* v = d_.options.find(key);
    if (v == nullptr) return false;
    const LayoutValue* p = v->find("path");
    if (v->kind != Kind::Object || p == nullptr || p->kind != Kind::String) {
      return bad(key), false;
    }
    const LayoutValue* s = v->find("source");
    *type = Widget::TextureResType::PLIST;
    // An unknown source logs a line, but the picture is still looked up as a frame, since the type
    // was set above.
    if (s != nullptr) {
      if (s->kind == Kind::String && s->string == "file") {
        *type = Widget::TextureResType::LOCAL;
      } else if (s->kind != Kind::String || s->string != "frame") {
        bad(key);
      }
    }
    *path = p->string;
    return !path->empty();
  }

 private:
  // Returns false so that a getter can write `return bad(key), def`: the comma operator runs the
  // log and then yields the default.
  bool bad(const char* key) const {
    log("layout: bad option %s of %s in %s", key, d_.name.c_str(), file_.c_str());
    return false;
  }
  const WidgetDescription& d_;
  const std::string& file_;
};

// Names are compared exactly, case included, and the built-in ones win over the same name in the
// ObjectFactory, which is asked last.
Widget* createFor(const std::string& cls, const std::string& file) {
  if (cls == "Panel" || cls == "Layout") return Layout::create();
  if (cls == "Button") return Button::create();
  if (cls == "ImageView") return ImageView::create();
  if (cls == "Label" || cls == "Text") return Text::create();
  if (cls == "LabelAtlas" || cls == "TextAtlas") return TextAtlas::create();
  if (cls == "TextField") return TextField::create();
  if (cls == "LoadingBar") return LoadingBar::create();
  if (cls == "CheckBox") return CheckBox::create();
  if (cls == "ScrollView") return ScrollView::create();
  if (cls == "ListView") return ListView::create();
  if (cls == "LabelBMFont") {
    log("layout: %s read as Text in %s", cls.c_str(), file.c_str());
    return Text::create();
  }
  if (cls == "PageView" || cls == "Slider" || cls == "RichText") {
    log("layout: %s read as Panel in %s", cls.c_str(), file.c_str());
    return Layout::create();
  }
  if (Ref* made = ObjectFactory::getInstance()->create(cls)) {
    if (auto* w = dynamic_cast<Widget*>(made)) return w;
    // Not a widget: the autoreleased object goes with the frame pool.
  }
  log("layout: unknown class %s in %s", cls.c_str(), file.c_str());
  return Layout::create();
}

// Panel options, shared by scroll and list views (which clip by default).
void applyLayout(Layout* l, const Options& o, bool clipByDefault) {
  Rect insets;
  Color3B color;
  std::string path;
  Widget::TextureResType type;
  if (o.rect("capInsets", &insets)) l->setBackGroundImageCapInsets(insets);
  l->setBackGroundImageScale9Enabled(o.boolean("scale9", false));
  if (o.image("background", &path, &type)) l->setBackGroundImage(path, type);
  l->setClippingEnabled(o.boolean("clip", clipByDefault));
  l->setBackGroundColorType(o.integer("bgColorType", 0) == 1 ? Layout::BackGroundColorType::SOLID
                                                              : Layout::BackGroundColorType::NONE);
  if (o.color("bgColor", &color)) l->setBackGroundColor(color);
  int op = o.integer("bgColorOpacity", 255);
  l->setBackGroundColorOpacity(static_cast<uint8_t>(op < 0 ? 0 : (op > 255 ? 255 : op)));
}

// A scroll view is a Layout too, so it has to be tried first: with Layout ahead of it, its
// direction, bounce and inner size would not be read. A widget from the ObjectFactory that matches
// no branch gets the common options alone. The locals are reused from option to option and may be
// read only after a getter has returned true.
void applyPerClass(Widget* w, const Options& o) {
  std::string path;
  Widget::TextureResType type;
  Rect insets;
  Color3B color;
  if (auto* sv = dynamic_cast<ScrollView*>(w)) {
    applyLayout(sv, o, true);
    // The mask keeps the value within 0 to 3 before it becomes an enum: 5 gives 1, and -1 gives 3.
    sv->setDirection(static_cast<ScrollView::Direction>(o.integer("direction", 1) & 3));
    sv->setBounceEnabled(o.boolean("bounce", false));
    // The view's size is the default for the inner size, so applyCommon must have sized the
    // container by now. For a list the result is provisional: setItemsMargin and setGravity below
    // size the inner container again, from the view and the items.
    const Size view = sv->getContentSize();
    sv->setInnerContainerSize(
        Size(o.real("innerWidth", view.width), o.real("innerHeight", view.height)));
    if (auto* lv = dynamic_cast<ListView*>(w)) {
      lv->setItemsMargin(o.real("itemMargin", 0));
      int g = o.integer("gravity", 2);
      if (g < 0 || g > 5) g = 2;
      lv->setGravity(static_cast<ListView::Gravity>(g));
    }
  } else if (auto* l = dynamic_cast<Layout*>(w)) {
    applyLayout(l, o, false);
  } else if (auto* b = dynamic_cast<Button*>(w)) {
    if (o.rect("capInsets", &insets)) b->setCapInsets(insets);
    if (o.image("normal", &path, &type)) b->loadTextureNormal(path, type);
    if (o.image("pressed", &path, &type)) b->loadTexturePressed(path, type);
    if (o.image("disabled", &path, &type)) b->loadTextureDisabled(path, type);
    // After the pictures, so that without an explicit size the button keeps
    // its picture's size.
    if (o.boolean("scale9", false)) b->setScale9Enabled(true);
    if (o.has("fontName")) b->setTitleFontName(o.string("fontName"));
    if (o.has("fontSize")) b->setTitleFontSize(o.real("fontSize", 20));
    if (o.color("textColor", &color)) b->setTitleColor(color);
    if (o.has("text")) b->setTitleText(o.string("text"));
    b->setPressedActionEnabled(o.boolean("pressedZoom", false));
  } else if (auto* iv = dynamic_cast<ImageView*>(w)) {
    if (o.rect("capInsets", &insets)) iv->setCapInsets(insets);
    if (o.image("image", &path, &type)) iv->loadTexture(path, type);
    if (o.boolean("scale9", false)) iv->setScale9Enabled(true);
  } else if (auto* t = dynamic_cast<Text*>(w)) {
    if (o.has("fontName")) t->setFontName(o.string("fontName"));
    if (o.has("fontSize")) t->setFontSize(o.real("fontSize", 20));
    if (o.has("textAreaWidth") || o.has("textAreaHeight")) {
      t->setTextAreaSize(Size(o.real("textAreaWidth", 0), o.real("textAreaHeight", 0)));
    }
    int h = o.integer("hAlign", 0);
    int v = o.integer("vAlign", 0);
    t->setTextHorizontalAlignment(static_cast<TextHAlignment>(h >= 0 && h <= 2 ? h : 0));
    t->setTextVerticalAlignment(static_cast<TextVAlignment>(v >= 0 && v <= 2 ? v : 0));
    if (o.color("textColor", &color)) t->setTextColor(Color4B(color, 255));
    if (o.has("text")) t->setString(o.string("text"));
  } else if (auto* a = dynamic_cast<TextAtlas*>(w)) {
    // setProperty takes the text, cell size and start character together with the picture, so
    // without a usable image none of them is applied.
    if (o.image("image", &path, &type)) {
      a->setProperty(o.string("text"), path, o.integer("itemWidth", 0),
                     o.integer("itemHeight", 0), o.string("startChar", "0"));
    }
  } else if (auto* f = dynamic_cast<TextField*>(w)) {
    if (o.has("fontSize")) f->setFontSize(o.real("fontSize", 20));
    if (o.has("placeHolder")) f->setPlaceHolder(o.string("placeHolder"));
    f->setMaxLengthEnabled(o.boolean("maxLengthEnabled", false));
    f->setMaxLength(o.integer("maxLength", 0));
    if (o.has("text")) f->setString(o.string("text"));
  } else if (auto* bar = dynamic_cast<LoadingBar*>(w)) {
    // Insets go in before the picture, because loadTexture passes the stored ones on to the
    // renderer.
    if (o.rect("capInsets", &insets)) bar->setCapInsets(insets);
    if (o.image("image", &path, &type)) bar->loadTexture(path, type);
    if (o.boolean("scale9", false)) bar->setScale9Enabled(true);
    bar->setDirection(o.integer("barDirection", 0) == 1 ? LoadingBar::Direction::RIGHT
                                                         : LoadingBar::Direction::LEFT);
    bar->setPercent(o.real("percent", 100));
  } else if (auto* c = dynamic_cast<CheckBox*>(w)) {
    if (o.image("box", &path, &type)) c->loadTextureBackGround(path, type);
    if (o.image("boxSelected", &path, &type)) c->loadTextureBackGroundSelected(path, type);
    if (o.image("cross", &path, &type)) c->loadTextureFrontCross(path, type);
    if (o.image("boxDisabled", &path, &type)) c->loadTextureBackGroundDisabled(path, type);
    if (o.image("crossDisabled", &path, &type)) c->loadTextureFrontCrossDisabled(path, type);
    c->setSelected(o.boolean("selected", false));
  }
}

void applyCommon(Widget* w, const WidgetDescription& d, const Options& o) {
  w->setName(d.name);
  w->setTag(o.integer("tag", -1));
  const bool container = dynamic_cast<Layout*>(w) != nullptr;
  // Leaf widgets follow their content's size unless told otherwise, containers do not. A true
  // value makes no call at all, so a setting the class made itself stands, such as the false that
  // a scale9 loading bar sets.
  const bool ignore = o.boolean("ignoreSize", !container);
  auto applySize = [&] {
    if (o.has("width") || o.has("height")) {
      // A missing side keeps its present length: an image of 120 by 40 with only "width": 200 asks
      // for 200 by 40.
      const Size now = w->getContentSize();
      const Size size(o.real("width", now.width), o.real("height", now.height));
      if (!ignore) w->ignoreContentAdaptWithSize(false);
      w->setContentSize(size);
    } else if (!ignore) {
      w->ignoreContentAdaptWithSize(false);
    }
  };
  // Containers are sized first (scroll views size their content by the view);
  // leaf widgets after their pictures and texts, which would otherwise
  // replace an explicit size.
  if (container) {
    applySize();
    applyPerClass(w, o);
  } else {
    applyPerClass(w, o);
    applySize();
  }
  w->setPosition(Vec2(o.real("x", 0), o.real("y", 0)));
  const Vec2 anchor = w->getAnchorPoint();
  w->setAnchorPoint(Vec2(o.real("anchorPointX", anchor.x), o.real("anchorPointY", anchor.y)));
  w->setScaleX(o.real("scaleX", 1));
  w->setScaleY(o.real("scaleY", 1));
  w->setRotation(o.real("rotation", 0));
  w->setVisible(o.boolean("visible", true));
  int opacity = o.integer("opacity", 255);
  w->setOpacity(static_cast<uint8_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity)));
  Color3B color;
  if (o.color("color", &color)) w->setColor(color);
  w->setFlippedX(o.boolean("flipX", false));
  w->setFlippedY(o.boolean("flipY", false));
  // Set only when given: a plain call would force touch off wherever the file says nothing,
  // whatever the class had chosen.
  if (o.has("touchable")) w->setTouchEnabled(o.boolean("touchable", false));
  if (o.has("enabled")) w->setEnabled(o.boolean("enabled", true));
}

// Recurses once per level, each child being complete with its own subtree before it is added.
// Trees from LayoutDescription::parse are at most kMaxWidgetDepth deep; a caller of
// widgetFromDescription must keep its own tree to a depth the stack can hold. A child that could
// not be created is skipped with its subtree, and its siblings are still read.
Widget* build(const WidgetDescription& d, const std::string& file) {
  Widget* w = createFor(d.className, file);
  if (w == nullptr) return nullptr;
  Options o(d, file);
  applyCommon(w, d, o);
  auto* list = dynamic_cast<ListView*>(w);
  for (const WidgetDescription& cd : d.children) {
    Widget* child = build(cd, file);
    if (child == nullptr) continue;
    Options co(cd, file);
    // The z-order belongs to joining a parent, so it is read here and not in applyCommon; a root's
    // zOrder is not read.
    const int z = co.integer("zOrder", 0);
    if (list != nullptr) {
      // pushBackCustomItem has no z-order parameter, so the child carries it in. The list's margin
      // and gravity are set by now.
      child->setLocalZOrder(z);
      list->pushBackCustomItem(child);
    } else {
      w->addChild(child, z, child->getTag());
    }
  }
  return w;
}

}  // namespace

Widget* LayoutReader::widgetFromFile(const std::string& path) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  if (full.empty()) {
    log("layout: cannot find %s", path.c_str());
    return nullptr;
  }
  return widgetFromJsonString(FileUtils::getInstance()->getStringFromFile(full), path);
}

Widget* LayoutReader::widgetFromJsonString(const std::string& json, const std::string& fileName) {
  WidgetDescription root;
  std::string error;
  std::vector<std::string> warnings;
  if (!LayoutDescription::parse(json, &root, &error, &warnings)) {
    log("layout: bad file %s: %s", fileName.c_str(), error.c_str());
    return nullptr;
  }
  // The tree is usable in spite of these, with defaults in the faulty places, so they are logged
  // and the build goes on.
  for (const std::string& w : warnings) log("layout: %s in %s", w.c_str(), fileName.c_str());
  return widgetFromDescription(root, fileName);
}

Widget* LayoutReader::widgetFromDescription(const WidgetDescription& root,
                                            const std::string& fileName) {
  return build(root, fileName);
}

}  // namespace ui
}  // namespace engine
