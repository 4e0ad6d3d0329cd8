/*
 * Builds a pop-up over the running scene and fills it with a scrolling list of server notices.
 * init makes the shade, the panel and the close button and puts the layer on the scene itself, so
 * a caller needs no addChild. showNotices comes after it and hangs the list into the panel, since
 * without m_pPanel it does nothing. A touch ending outside the panel and a press of the close
 * button both lead to close, which removes the layer and asks the base layer for the next login
 * pop-up.
 */
#include "session/CLoginNoticesLayer.h"

#include "base/CBaseLayer.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTag.h"
#include "widgets/SheetSprites.h"
#include "widgets/TalkLayer.h"

using engine::ui::Widget;

CLoginNoticesLayer* CLoginNoticesLayer::create() { return engine::createNode<CLoginNoticesLayer>(); }

CLoginNoticesLayer::~CLoginNoticesLayer() {
  // Empty when init ended before the sheet was found loaded; then there is no load to give back.
  if (!m_sTalkSheet.empty()) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sTalkSheet);
  }
}

bool CLoginNoticesLayer::init() {
  engine::log("before CLoginNoticesLayer::init");
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  // The scene is checked before anything is built, because the layer attaches itself to it at the
  // end.
  if (!scene || !engine::Layer::init()) return false;
  const engine::Size visible = director->getVisibleSize();
  const float scale = screenScale(visible);

  // Alpha 191 of 255 covers the scene by about 75 percent. Added before the panel, so it is drawn
  // beneath it.
  auto* shade =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 191), visible.width, visible.height);
  addChild(shade);

  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setTouchEnabled(true);
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", Widget::TextureResType::PLIST);
  m_pPanel->setBackGroundImageCapInsets(
      engine::Rect(uiScaled(85), uiScaled(85), uiScaled(60), uiScaled(60)));
  m_pPanel->setContentSize(engine::Size(uiScaled(1400), uiScaled(700)));
  m_pPanel->setScale(scale);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(m_pPanel);
  // The content size leaves out the scale set above. Children are placed in these unscaled units
  // and shrink or grow with the panel.
  const engine::Size panel = m_pPanel->getContentSize();

  if (auto* title = engine::ui::ImageView::create("ui/bt_gonggao.png")) {
    title->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    title->setPosition(engine::Vec2(panel.width / 2, panel.height - 20));
    m_pPanel->addChild(title);
  }
  // The figure is a frame of the talk sheet, loaded whether or not a talk is open.
  const std::string sheet = TalkLayer::talkSheet();
  loadSheet(sheet, "CLoginNoticesLayer");
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  // Remembered before the close button is checked, so that a set-up failing there still gives the
  // sheet back through the destructor.
  if (!sheet.empty() && frames->isSpriteFramesWithFileLoaded(sheet)) m_sTalkSheet = sheet;
  if (auto* figure = engine::Sprite::createWithSpriteFrameName("dh_rw_02.png")) {
    figure->setAnchorPoint(engine::Vec2(0.4f, 0.0f));
    figure->setPosition(engine::Vec2(0, 0));
    m_pPanel->addChild(figure);
  }
  auto* closeBtn = engine::ui::Button::create("tyan_gb_btn.png", "tyan_gb_btn.png",
                                              "tyan_gb_btn.png", Widget::TextureResType::PLIST);
  if (closeBtn == nullptr || !closeBtn->isNormalTextureLoaded()) {
    // A button without its picture has no size and cannot be pressed. Without
    // its close button the pop-up could only be left by a tap outside; it is
    // not shown and the login pop-ups go on without it.
    engine::log("CLoginNoticesLayer::init no close button");
    return false;
  }
  // selectEvent compares this exact name; a change here must be made there too, or the button
  // stops closing the layer.
  closeBtn->setName("clost_btn");
  closeBtn->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
  closeBtn->setPosition(engine::Vec2(panel.width - 20, panel.height - 20));
  closeBtn->addTouchEventListener(
      [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pPanel->addChild(closeBtn);

  setSwallowsTouches(true);
  setTouchEnabled(true);
  setName(kName);
  // Attached as the last step: each earlier return of false leaves the scene untouched.
  scene->addChild(this, LAYER_TAG_TRANSITION);
  engine::log("after CLoginNoticesLayer::init");
  return true;
}

void CLoginNoticesLayer::showNotices(const msg::get_activity_notice_reply& reply) {
  if (m_pPanel == nullptr) return;
  m_pList = engine::ui::ListView::create();
  m_pList->setName("list_view");
  m_pList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pList->setContentSize(engine::Size(800, 450));
  m_pList->setAnchorPoint(engine::Vec2(0, 0));
  m_pList->setPosition(engine::Vec2(260, 20));
  m_pList->setItemsMargin(20);
  m_pList->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pList->setBounceEnabled(true);
  m_pList->setTouchEnabled(true);
  m_pPanel->addChild(m_pList);

  const float width = m_pList->getContentSize().width;
  const float font = uiScaled(kFontSize);
  for (const auto& notice : reply.notice_list()) {
    auto* title = engine::ui::Text::create(notice.title(), "Microsoft YaHei", font);
    const float titleH = title->getContentSize().height;
    auto* item = engine::ui::Layout::create();
    item->setTouchEnabled(true);
    if (notice.date_des() == kHeadingDate) {
      item->setContentSize(engine::Size(width, titleH));
      title->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
      title->setPosition(engine::Vec2(width / 2, titleH));
      item->addChild(title);
      m_pList->pushBackCustomItem(item);
      continue;
    }
    // Area height 0 fixes only the width, so the text wraps and the label grows downwards as
    // needed. With a list width of 800 the lines are 780 wide, which leaves room for the left
    // offset of 20.
    auto makeBlock = [&](const std::string& text) {
      auto* label = engine::ui::Text::create(text, "Microsoft YaHei", font);
      label->setTextAreaSize(engine::Size(width - 20, 0));
      label->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
      label->setTextVerticalAlignment(engine::TextVAlignment::TOP);
      label->setAnchorPoint(engine::Vec2(0, 1));
      return label;
    };
    auto* date = makeBlock(notice.date_des());
    auto* content = makeBlock(notice.content());
    const float dateH = date->getContentSize().height;
    const float contentH = content->getContentSize().height;
    // Each text that is not empty adds a gap of 10 above it. With a title of 40, a date of 40 and
    // a content of 100, the item is 40 + 40 + 100 + 20 = 200 high; the date's top lies at 150, the
    // content's at 100, and the content ends at 0.
    const int gaps = (notice.date_des().empty() ? 0 : 1) + (notice.content().empty() ? 0 : 1);
    const float height = titleH + dateH + contentH + 10.0f * gaps;
    item->setContentSize(engine::Size(width, height));
    title->setAnchorPoint(engine::Vec2(0, 1));
    title->setPosition(engine::Vec2(20, height));
    date->setPosition(engine::Vec2(20, height - (titleH + 10)));
    content->setPosition(engine::Vec2(20, height - (titleH + dateH + 20)));
    item->addChild(title);
    item->addChild(date);
    item->addChild(content);
    m_pList->pushBackCustomItem(item);
  }
}

// Claiming the touch is what makes onTouchEnded arrive for it.
bool CLoginNoticesLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CLoginNoticesLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pPanel == nullptr) return;
  // The panel's bounding box is in this layer's coordinates and includes the panel's scale, so the
  // touch is converted to the same space before the test.
  const engine::Vec2 at = convertTouchToNodeSpace(touch);
  if (!m_pPanel->getBoundingBox().containsPoint(at)) close();
}

void CLoginNoticesLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget != nullptr && widget->getName() == "clost_btn") close();
}

void CLoginNoticesLayer::close() {
  // The removal runs as an action, so the layer can still receive touches after the first close.
  // The flag keeps the next pop-up from being requested twice.
  if (m_bClosed) return;  // a tap on the button also ends outside-or-inside checks
  m_bClosed = true;
  runAction(engine::RemoveSelf::create());
  // Without a base layer the pop-up just closes and nothing follows it.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showLoginThreeLayer(2);
}
