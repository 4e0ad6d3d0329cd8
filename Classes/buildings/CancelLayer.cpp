/*
 * Shows a confirmation dialog made from a layout file plus two buttons built in code. init() does
 * the whole setup and attaches the layer to the running scene itself; the setters then fill in the
 * texts. All three buttons report to selectEvent, which tells them apart by node name, runs the
 * callback for the commit button only, and closes the dialog.
 */
#include "buildings/CancelLayer.h"

#include <algorithm>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

namespace {
const char* const kScreen = "CancelLayer";
const char* const kLayout = "ui/TipLayer_1.ExportJson";

}  // namespace

bool CancelLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // The layer adds itself to this scene at the end, so without one there is nothing to open on.
  if (scene == nullptr) return false;
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Guards the divisions; with an unset design size the scale members keep their earlier values.
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    m_fScaleX = m_visibleSize.width / DEFAULT_RESOLUTION.width;
    m_fScaleY = m_visibleSize.height / DEFAULT_RESOLUTION.height;
  }
  // The smaller factor keeps the whole layout on screen: 0.5 across and 0.6 down gives 0.5.
  m_fScale = std::min(m_fScaleX, m_fScaleY);
  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) return false;
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pRoot->setScale(m_fScale);
  addChild(m_pRoot);
  m_pBg = seekWidget<engine::ui::ImageView>(m_pRoot, "bg", kScreen);
  if (auto* close = seekWidget<engine::ui::Button>(m_pRoot, "close_btn", kScreen)) {
    close->setPressedActionEnabled(true);
    close->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  }
  m_pTitle = seekWidget<engine::ui::Text>(m_pRoot, "title_lab", kScreen);
  m_pDesc = seekWidget<engine::ui::Text>(m_pRoot, "desc_lab", kScreen);
  // Falls back to the root so that the dialog still gets its buttons when the layout has no "bg"
  // image.
  engine::Node* holder = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_pRoot;
  struct Item {
    const char* name;
    int text;
    bool right;
  };
  for (const Item& item : {Item{"cancel_btn", 151, false}, Item{"commit_btn", 150, true}}) {
    engine::Sprite* back = frameSprite("tyan_hs_btn.png");
    engine::Label* caption = engine::Label::createWithSystemFont(
        CMsgTxt::getMsgTxt(item.text), "Microsoft YaHei", 42 * uiScale());
    caption->setPosition(
        engine::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
    back->addChild(caption);
    CNodeButton* button = CNodeButton::create(back, nullptr, nullptr);
    // Failing here comes before the layer joins the scene, so a dialog lacking a button is not
    // shown.
    if (button == nullptr) return false;
    // The anchors mirror each other, giving both buttons a margin of 73: with a root width of
    // 1000, cancel starts at 73 and commit ends at 927.
    button->setAnchorPoint(item.right ? engine::Vec2(1, 0) : engine::Vec2::ZERO);
    button->setPosition(item.right ? engine::Vec2(m_pRoot->getContentSize().width - 73, 35)
                                   : engine::Vec2(73, 35));
    // selectEvent compares these names, so a change here must be made there too.
    button->setName(item.name);
    button->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
    holder->addChild(button);
  }
  setLocalZOrder(LAYER_TAG_PROMPT_Z);
  scene->addChild(this, LAYER_TAG_PROMPT_Z);
  setName("CancelLayer");
  return true;
}

void CancelLayer::setTitle(const std::string& text) {
  // The label is null when the layout lacks it; the text is then dropped.
  if (m_pTitle != nullptr) m_pTitle->setString(text);
}

void CancelLayer::setDesclabel(const std::string& text) {
  if (m_pDesc != nullptr) m_pDesc->setString(text);
}

// Puts the name into message 149 and writes the result to the description label, replacing any
// text set through setDesclabel.
void CancelLayer::setBuildName(const std::string& name) {
  std::string text;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(149), {}, name, text, 149);
  setDesclabel(text);
}

void CancelLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // m_bClosing blocks a second tap while the removal is pending, so the callback cannot run again.
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "commit_btn") {
    // Without a callback, commit simply closes the dialog.
    if (m_callback) m_callback();
  } else if (name != "close_btn" && name != "cancel_btn") {
    return;
  }
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}
