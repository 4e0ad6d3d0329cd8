/*
 * Opens, scales and closes the legion panels, and serves as the base class for the individual
 * screens. initWithType takes a type, loads its layout from a file or builds it in code, lets the
 * virtual initUseData fill it, and only then puts the layer into the running scene, so a refused
 * screen is not shown. The type also indexes the tables of node names and layouts, and the node
 * name is how getLegionLayerByType finds an open screen again. Closing by button goes through
 * closeSelf, while a touch that ends on the layer is handed to PanelFrame to judge.
 */
#include "legion/LegionBaseLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

// Indexed by LEGION_TYPE, as is kLayouts below, so a new type needs an entry at the same place in
// both. kTypeCount follows from this table and bounds each lookup.
const char* const kNodeNames[] = {"mylegion",       "legionbuild",       "legionsearch",
                                  "legionmanager",  "legiondailyrecord", "legionsendmsg",
                                  "legionauthority"};
constexpr int kTypeCount = static_cast<int>(sizeof kNodeNames / sizeof kNodeNames[0]);
// A null entry means the panel has no layout file and comes from buildPanel, which needs a
// matching entry in kBuilt.
const char* const kLayouts[] = {"ui/mylegion_1.ExportJson", "ui/foundlegion_1.ExportJson",
                                "ui/legionSearch_1.ExportJson", "ui/legionmanager_1.ExportJson",
                                nullptr, nullptr, "ui/LegionAuthority_1.ExportJson"};
const char* const kFont = "Microsoft YaHei";
constexpr int kOpenSound = 100;
constexpr int kCloseSound = 110;

// The built panels (log and notice mail): size, close button, title text
// and its height, in design units.
struct BuiltPanel {
  float width, height, closeX, closeY;
  int title;
  float titleY;
};
// Indexed by type minus TYPE_LEGIONDAILYRECORD, so the types with built panels have to follow one
// another in the enum in this order.
const BuiltPanel kBuilt[] = {{1197, 983, 1129, 921, 460, 926}, {624, 750, 556, 688, 74, 685}};

// Scales origin and size alike. Cap insets are in picture units, so they have to grow with the art
// or the stretched borders would be cut in the wrong place.
engine::Rect scaledRect(const engine::Rect& r) {
  const float u = uiScale();
  return engine::Rect(r.origin.x * u, r.origin.y * u, r.size.width * u, r.size.height * u);
}

engine::Size scaledSize(float w, float h) { return engine::Size(uiScaled(w), uiScaled(h)); }

}  // namespace

const char* LegionBaseLayer::nodeName(int type) {
  return type >= 0 && type < kTypeCount ? kNodeNames[type] : "";
}

std::string LegionBaseLayer::sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist("LegionBaseLayer", RESOLUTION) : std::string();
}

// Looks through the running scene's direct children by node name. Null means no scene, a type out
// of range, no such screen open, or a node of that name of another class.
LegionBaseLayer* LegionBaseLayer::getLegionLayerByType(int type) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || type < 0 || type >= kTypeCount) return nullptr;
  return dynamic_cast<LegionBaseLayer*>(scene->getChildByName(kNodeNames[type]));
}

LegionBaseLayer* LegionBaseLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionBaseLayer>(
      [type](LegionBaseLayer* layer) { return layer->initWithType(type); });
}

// A layer whose init failed was not shown and made no opening sound, so it goes without the
// closing one.
LegionBaseLayer::~LegionBaseLayer() {
  if (m_bShown) ShareFunction::SoundPlay(kCloseSound, false);
}

// Null both for an unknown name and before the panel exists, so callers check one result.
engine::ui::Widget* LegionBaseLayer::seek(const std::string& name) const {
  return m_pRoot != nullptr ? engine::ui::Helper::seekWidgetByName(m_pRoot, name) : nullptr;
}

// initUseData returns nothing, so an override reports a missing widget through this flag, which
// initWithType tests right after the call. The override should return at once after calling it.
void LegionBaseLayer::refuseInit(const char* screen, const char* widget) {
  engine::log("%s::initUseData missing widget %s", screen, widget);
  m_bUsable = false;
}

// Returns false without adding the layer to the scene when there is no running scene, the type is
// out of range, the layout is missing or initUseData refuses. The range test comes before the
// first use of type as an index.
bool LegionBaseLayer::initWithType(LEGION_TYPE type) {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  if (type < 0 || type >= kTypeCount) {
    engine::log("LegionBaseLayer::initWithType no legion screen of type %d", static_cast<int>(type));
    return false;
  }
  loadSheet(sheet(), "LegionBaseLayer");
  // A black layer at 200 of 255 opacity dims what lies beneath; z-order -1 keeps it behind the
  // panel.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // No design size yet (a test before the login configuration): the panel
  // keeps its own scale rather than an infinite one.
  m_fScaleX = DEFAULT_RESOLUTION.width > 0 ? m_visibleSize.width / DEFAULT_RESOLUTION.width : 1;
  m_fScaleY = DEFAULT_RESOLUTION.height > 0 ? m_visibleSize.height / DEFAULT_RESOLUTION.height : 1;
  // The smaller factor keeps the panel's proportions and fits it both ways: with 1.2 across and
  // 0.9 down, the panel is scaled by 0.9.
  m_fScale = m_fScaleX < m_fScaleY ? m_fScaleX : m_fScaleY;
  m_nType = type;

  if (kLayouts[type] != nullptr) {
    if (!buildFromFile(type)) return false;
  } else {
    buildPanel(type);
  }
  // My legion takes the screen level and the other types the subscreen level. Both order and name
  // are set before the layer joins the scene, where addChild and the lookup by name use them.
  setLocalZOrder(type == TYPE_MYLEGION ? LAYER_TAG_SCREEN_Z : LAYER_TAG_SUBSCREEN_Z);
  setName(kNodeNames[type]);

  // Runs the subclass's version, if it has one. The panel and list view have to exist by now, and
  // the layer is not in the scene yet, so an override cannot count on a parent.
  initUseData();
  if (!m_bUsable) return false;

  scene->addChild(this);
  // From here on the destructor plays the closing sound.
  m_bShown = true;
  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  // Together with onTouchBegan claiming each touch, this keeps touches from reaching the screens
  // below.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  runOpenAction();
  ShareFunction::SoundPlay(kOpenSound, false);
  return true;
}

// False only when the layout itself cannot be loaded. Missing images or a missing close button are
// logged and the panel opens without them.
bool LegionBaseLayer::buildFromFile(int type) {
  const char* file = kLayouts[type];
  m_pRoot = dynamic_cast<engine::ui::Layout*>(engine::ui::LayoutReader::widgetFromFile(file));
  if (m_pRoot == nullptr) {
    engine::log("LegionBaseLayer::initWithType missing layout %s", file);
    return false;
  }
  m_pRoot->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  const engine::Size own = m_pRoot->getContentSize();
  // The authority panel gets a fixed 1400 by 800 design units; the others scale the size stored in
  // their file. That size was copied beforehand, so the change does not feed back into it.
  m_pRoot->setContentSize(type == TYPE_LEGIONAUTHORITY ? scaledSize(1400, 800)
                                                       : scaledSize(own.width, own.height));

  m_pBg = dynamic_cast<engine::ui::ImageView*>(seek("bg"));
  // Sets the stretch borders of one named image. A layout without that image loses just the
  // borders, not the screen.
  auto insetsOf = [this](const char* widget, const engine::Rect& insets) {
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(seek(widget))) {
      image->setCapInsets(insets);
    } else {
      engine::log("LegionBaseLayer: %s has no image %s", kNodeNames[m_nType], widget);
    }
  };
  switch (type) {
    case TYPE_MYLEGION:
      insetsOf("bg", ShareFunction::getSprite9Rect("jt_bg"));
      insetsOf("gonggao", ShareFunction::getSprite9Rect("jt_fjtgg_bg"));
      break;
    case TYPE_LEGIONBUILD:
    case TYPE_LEGIONMANAGER: {
      // These two panels scale the insets their own file gives for "bg", while the four inner
      // frames share one rectangle looked up by picture name.
      if (m_pBg != nullptr) m_pBg->setCapInsets(scaledRect(m_pBg->getCapInsets()));
      const engine::Rect frame = ShareFunction::getSprite9Rect("tymb_sjsj_bgk");
      for (const char* image : {"Image_12", "Image_12_0", "Image_12_1", "Image_6"})
        insetsOf(image, frame);
      break;
    }
    case TYPE_LEGIONSEARCH:
      m_pRoot->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_bg"));
      insetsOf("bg", ShareFunction::getSprite9Rect("jt_bg"));
      break;
    case TYPE_LEGIONAUTHORITY:
      m_pRoot->setBackGroundImageCapInsets(scaledRect(m_pRoot->getBackGroundImageCapInsets()));
      // The only case here that fills m_pListView. A missing list does not fail the load; the
      // screen that needs it refuses in initUseData.
      m_pListView = dynamic_cast<engine::ui::ListView*>(seek("listview"));
      break;
    default:
      break;
  }
  // Scale and anchor are set on the root alone, so everything inside follows, and the position
  // given earlier becomes the panel's centre.
  m_pRoot->setScale(m_fScale);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  addChild(m_pRoot);
  if (auto* close = seek("close_btn")) {
    close->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { closeEvent(sender, t); });
  } else {
    engine::log("LegionBaseLayer: %s has no close_btn", kNodeNames[type]);
  }
  return true;
}

// The counterpart of buildFromFile for types without a layout file, with sizes taken from kBuilt.
// It uses the same name "close_btn" as the files do, so seek finds the button either way.
void LegionBaseLayer::buildPanel(int type) {
  const BuiltPanel& built = kBuilt[type - TYPE_LEGIONDAILYRECORD];
  m_pRoot = engine::ui::Layout::create();
  m_pRoot->setContentSize(scaledSize(built.width, built.height));
  m_pRoot->setBackGroundImageScale9Enabled(true);
  m_pRoot->setBackGroundImage("tymb_xxmb2_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pRoot->setBackGroundImageCapInsets(engine::Rect(140, 140, 60, 100));
  // Read back: the background may have adjusted them to its picture.
  m_pRoot->setBackGroundImageCapInsets(scaledRect(m_pRoot->getBackGroundImageCapInsets()));
  m_pRoot->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pRoot->setScale(m_fScale);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  addChild(m_pRoot);

  auto* close = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                           "tyan_hb_gb_btn.png", engine::ui::Widget::TextureResType::PLIST);
  close->setName("close_btn");
  close->setPosition(engine::Vec2(uiScaled(built.closeX), uiScaled(built.closeY)));
  close->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { closeEvent(sender, t); });
  m_pRoot->addChild(close);

  engine::Label* title =
      engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(built.title), kFont, uiScaled(36));
  title->setName("title");
  // Only the height is scaled here: the root's content size was already scaled when it was set,
  // and scaling its half again would push the title off centre.
  title->setPosition(engine::Vec2(m_pRoot->getContentSize().width / 2, uiScaled(built.titleY)));
  m_pRoot->addChild(title);
}

// Default for screens with nothing to fill in. An override replaces it and has to call it if it
// wants this too.
void LegionBaseLayer::initUseData() {
  if (m_pRoot != nullptr) m_pRoot->setVisible(true);
}

void LegionBaseLayer::refreshUI() { engine::log("nothing!!!!!!!!!!!!!"); }

// Hands over m_fScale so that the animation can work with the panel's fitted scale;
// openActionCallBack is the hook for subclasses.
void LegionBaseLayer::runOpenAction() {
  PanelFrame::runOpenAction(m_pRoot, m_fScale, [this] { openActionCallBack(); });
}

// Acts on the end of the touch, so a finger that slides off the button and cancels leaves the
// screen open.
void LegionBaseLayer::closeEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type == engine::ui::Widget::TouchEventType::ENDED) closeSelf();
}

void LegionBaseLayer::closeSelf() { PanelFrame::closeSelf(this); }

// May return null, so a caller who goes on to use the tip has to check. It is static and needs no
// open legion screen.
CTipsLayer* LegionBaseLayer::showTips(const std::string& desc) {
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return nullptr;
  tips->setTitle(CMsgTxt::getMsgTxt(52));
  tips->setDesc(desc);
  return tips;
}

// Claims each touch offered to the layer, so that its end comes back to onTouchEnded.
bool LegionBaseLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LegionBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRoot, touch);
}
