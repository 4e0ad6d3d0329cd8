/*
 * Shows the legion log as a panel with a vertical list. Initialisation fills the list with blank
 * rows and puts the layer into the running scene, so the screen can stand before any log data
 * exists. updateLegionList then swaps those rows for one blank row per entry of the reply. Both
 * paths make their rows with initMode, which takes its width from the list.
 */
#include "legion/LegionLogLayer.h"

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legion/OlderLegionPanel.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kFont = "Microsoft YaHei";
}  // namespace

// init adds the layer to the running scene itself, so the caller has nothing left to add.
LegionLogLayer* LegionLogLayer::create() { return engine::createNode<LegionLogLayer>(); }

LegionLogLayer::~LegionLogLayer() = default;

bool LegionLogLayer::init() {
  if (!engine::Layer::init()) return false;
  const olderlegion::Panel panel = olderlegion::addPanel(this, "LegionLogLayer", "universal_tips_bottom.png", 20, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  m_pBg = panel.bg;
  m_visibleSize = panel.visible;
  m_fScaleX = panel.scaleX;
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  // Measured with the background's scale applied; title and list are placed from these sizes
  // around the middle of the screen.
  const float Bw = m_pBg->getBoundingBox().size.width, Bh = m_pBg->getBoundingBox().size.height;
  auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(460), kFont, uiScaled(22));
  title->setPosition(engine::Vec2(W / 2, H / 2 + Bh / 2 - 30));
  addChild(title);
  m_pListView = engine::ui::ListView::create();
  m_pListView->setContentSize(engine::Size(Bw - 50, 100));
  m_pListView->setClippingEnabled(true);
  m_pListView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pListView->setPosition(engine::Vec2(W / 2, H / 2));
  m_pListView->setBounceEnabled(false);
  m_pListView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pListView->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pListView->setItemsMargin(5);
  m_pListView->setBackGroundImageScale9Enabled(true);
  m_pListView->setBackGroundImage("battle_record.png");
  addChild(m_pListView);
  // Must come after the list has its size, as initMode reads the list's width.
  for (int i = 0; i < kBlankRows; ++i) m_pListView->pushBackCustomItem(initMode(""));
  LayerTouch touches;
  touches.attach(this, true);
  // Joins the scene last, when the panel is complete. The node name is not unique to this class,
  // so a search for this screen has to test the type.
  ScreenOpener::addToRunningScene(this, LAYER_TAG_TIPS, -1, "LegionLayer");
  return true;
}

engine::ui::Widget* LegionLogLayer::initMode(const std::string&) {
  auto* row = engine::ui::Layout::create();
  // Widths shrink step by step: a background 400 wide gives a list of 350, a row of 340 and a text
  // area of 320.
  row->setContentSize(engine::Size(m_pListView->getContentSize().width - 10, 30));
  row->setClippingEnabled(true);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("btn_bg.png");
  const engine::Size size = row->getContentSize();
  auto* line = engine::ui::Text::create("", kFont, uiScaled(15));
  line->setTextAreaSize(engine::Size(size.width - 20, size.height));
  line->setTextVerticalAlignment(engine::TextVAlignment::TOP);
  // Anchored at its top middle and placed on the row's upper edge, so the text area hangs down and
  // covers the row's height.
  line->setAnchorPoint(engine::Vec2(0.5f, 1));
  line->setPosition(engine::Vec2(size.width / 2, size.height));
  row->addChild(line);
  return row;
}

void LegionLogLayer::updateLegionList(const msg::get_legion_log_reply& reply) {
  if (m_pListView == nullptr) return;
  // Clears the blank or earlier rows first; a reply without entries therefore leaves the list
  // empty.
  m_pListView->removeAllItems();
  for (int i = 0; i < reply.log_list_size(); ++i) m_pListView->pushBackCustomItem(initMode(""));
}

void LegionLogLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  // Everything but a finished tap on the close button is ignored, including a sender that is not a
  // node.
  if (type == engine::ui::Widget::TouchEventType::ENDED && node != nullptr && node->getName() == "close_btn")
    PanelFrame::closeSelf(this);
}

// Claims the touch; otherwise onTouchEnded would not be called and a touch outside could not close
// the screen.
bool LegionLogLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LegionLogLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pBg, touch);
}
