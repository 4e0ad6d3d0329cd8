#include "boss/RankWindow.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";

float len(float v) { return uiScaled(v); }

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, len(size));
}
}  // namespace

bool RankWindow::initWindow(const char* name) {
  if (!engine::Layer::init()) return false;
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(m_visibleSize);
  m_pRootPanel = engine::ui::Layout::create();
  m_pRootPanel->setName("panel");
  m_pRootPanel->setContentSize(engine::Size(len(1390), len(1114)));
  m_pRootPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pRootPanel->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pRootPanel->setScale(m_fScale);
  m_pRootPanel->setBackGroundImageScale9Enabled(true);
  m_pRootPanel->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pRootPanel->setBackGroundImageCapInsets(engine::Rect(len(85), len(85), len(60), len(60)));
  addChild(m_pRootPanel);

  auto* close = engine::ui::Button::create("tyan_gb_btn.png", "tyan_gb_btn.png", "tyan_gb_btn.png",
                                           engine::ui::Widget::TextureResType::PLIST);
  close->setName("close_btn");
  close->setPosition(Vec2(len(1341), len(1064)));
  PanelFrame::closeOnAnyTouch(close, this);
  m_pRootPanel->addChild(close);

  m_pRankList = engine::ui::ListView::create();
  m_pRankList->setName("rank_list");
  m_pRankList->setContentSize(engine::Size(len(1196), len(816)));
  m_pRankList->setClippingEnabled(true);
  m_pRankList->setAnchorPoint(Vec2::ZERO);
  m_pRankList->setPosition(Vec2(len(87), len(105)));
  m_pRankList->setBounceEnabled(false);
  m_pRankList->setItemsMargin(len(5));
  m_pRankList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pRankList->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pRootPanel->addChild(m_pRankList);

  setName(name);
  setLocalZOrder(LAYER_TAG_SUBSCREEN_Z);
  LayerTouch touches;
  touches.attach(this, true);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_SUBSCREEN_Z, getTag(), name);
  runOpenAction();
  return true;
}

void RankWindow::closeSelf() { PanelFrame::closeSelf(this); }

bool RankWindow::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void RankWindow::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRootPanel, touch);
}

void RankWindow::runOpenAction() {
  PanelFrame::runOpenAction(m_pRootPanel, m_fScale, [this] { initUIInfo(); });
}

void RankWindow::resetRows() {
  // A second reply redraws rather than stacking a second set of rows.
  if (engine::Node* old = m_pRootPanel->getChildByName("rank_title")) old->removeFromParent();
  m_pRankList->removeAllItems();
  engine::Label* title = label(CMsgTxt::getMsgTxt(405), 50);
  title->setName("rank_title");
  title->setPosition(Vec2(len(695), len(1007)));
  m_pRootPanel->addChild(title);
}

engine::ui::Layout* RankWindow::makeRow() {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(len(1166), len(218)));
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("bossz_pmjl_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("bossz_pmjl_bgk"));
  return row;
}

engine::Label* RankWindow::addRowText(engine::ui::Layout* row, const std::string& text,
                                      const char* name, float x, const engine::Vec2& anchor) {
  engine::Label* l = label(text, 30);
  if (name != nullptr) l->setName(name);
  l->setAnchorPoint(anchor);
  l->setPosition(Vec2(len(x), len(194)));
  row->addChild(l);
  return l;
}

engine::Sprite* RankWindow::createRes(RESOURCE_TYPE type, int amount) {
  engine::Sprite* icon = frameSprite(ShareFunction::getResourcePicName(type));
  icon->setAnchorPoint(Vec2::ZERO);
  engine::Label* num = label(std::to_string(amount), 30);
  num->setAnchorPoint(Vec2(0, 0.5f));
  num->setPosition(Vec2(len(80), len(33)));
  icon->addChild(num);
  return icon;
}
