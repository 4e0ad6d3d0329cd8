/*
 * Builds a dialog from a layout file, puts it on the running scene and turns button touches into
 * the caller's actions. init() does the whole set-up, including the attachment to the scene and
 * the report to the scripts, so the setters can use the required widgets without null checks once
 * create() has returned a dialog. The setters store the actions and the cost, and they also name
 * the cancel button; onButton() picks its route by that name and cost, runs at most one stored
 * action and closes.
 */
#include "widgets/CTipsLayer.h"

#include <new>

#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

using engine::ui::Button;
using engine::ui::Helper;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::Widget;

namespace {

// Null comes back both for an unknown name and for a widget of another type, so init() treats a
// wrongly typed part like a missing one.
template <typename T>
T* seek(engine::Node* root, const char* name) {
  return dynamic_cast<T*>(Helper::seekWidgetByName(root, name));
}

}  // namespace

CTipsLayer* CTipsLayer::create() {
  auto* layer = new (std::nothrow) CTipsLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    // A failed init() leaves m_bReported false, so the destructor run by this release reports no
    // closing for a dialog that never reported its opening.
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

CTipsLayer::~CTipsLayer() {
  // The closing is reported under the current tag, while the opening used LAYER_TAG_TIPS; a caller
  // that changes the tag would break the pair.
  if (m_bReported) LuaFunc::callLayerClose(getTag());
}

bool CTipsLayer::init() {
  engine::log("before CTipsLayer::init");
  if (!Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) {
    engine::log("CTipsLayer::init without a running scene");
    return false;
  }
  for (const char* sheet : {"ui/ty_button@%d.plist", "ui/ty_pic@%d.plist", "ui/zjm_res@%d.plist"})
    m_sheets.take(ShareFunction::formatInt(sheet, RESOLUTION), "CTipsLayer");

  engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200));
  shade->setName("bgLayer");
  addChild(shade, -1);

  engine::Director* director = engine::Director::getInstance();
  m_visibleSize = director->getVisibleSize();
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    m_fScaleX = m_visibleSize.width / DEFAULT_RESOLUTION.width;
    m_fScaleY = m_visibleSize.height / DEFAULT_RESOLUTION.height;
  }
  // The dialog scales by height alone and so keeps its proportions. A visible size of 1280 x 720
  // over a design size of 960 x 640 gives 1.125 here, not the 1.33 of the width. Without a design
  // size the factor stays 1.
  m_fScale = m_fScaleY;

  m_pRoot = engine::ui::LayoutReader::widgetFromFile("ui/TipLayer_1.ExportJson");
  if (!m_pRoot) {
    engine::log("CTipsLayer::init missing layout ui/TipLayer_1.ExportJson");
    return false;
  }
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(m_visibleSize.width / 2, m_visibleSize.height / 2);
  if (RESOLUTION == 3) ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  // This enlarges the root's content size, and setScale() below multiplies on top of it: a width
  // of 400 with FSCALE 1.5 and a scale of 0.5 shows as 300. The background's cap insets grow by
  // the same FSCALE, so the stretchable middle keeps its place in the picture.
  if (RESOLUTION >= 2) {
    engine::Size size = m_pRoot->getContentSize();
    m_pRoot->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
  }
  m_pBg = seek<ImageView>(m_pRoot, "bg");
  if (m_pBg && RESOLUTION >= 2) {
    engine::Rect in = m_pBg->getCapInsets();
    m_pBg->setCapInsets(engine::Rect(in.origin.x * FSCALE, in.origin.y * FSCALE,
                                     in.size.width * FSCALE, in.size.height * FSCALE));
  }
  m_pRoot->setScale(m_fScale);
  addChild(m_pRoot);

  m_pCloseBtn = seek<Button>(m_pRoot, "close_btn");
  m_pTitle = seek<Text>(m_pRoot, "title_lab");
  m_pDesc = seek<Text>(m_pRoot, "desc_lab");
  m_pOkBtn = seek<Button>(m_pRoot, "ok_btn");
  m_pCancelBtn = seek<Button>(m_pRoot, "cancel_btn");
  m_pCostLab = seek<Text>(m_pRoot, "cost_lab");
  m_pTxtLab = seek<Text>(m_pRoot, "txt_lab");
  m_pIconSp = seek<ImageView>(m_pRoot, "icon_sp");
  // A dialog without one of its working parts cannot do what its caller
  // set up, so it does not open at all.
  const std::pair<const char*, const void*> needed[] = {
      {"close_btn", m_pCloseBtn}, {"title_lab", m_pTitle},      {"desc_lab", m_pDesc},
      {"ok_btn", m_pOkBtn},       {"cancel_btn", m_pCancelBtn}, {"cost_lab", m_pCostLab},
      {"txt_lab", m_pTxtLab}};
  // "bg" and "icon_sp" are not in the table, which is why their uses test for null. A widget that
  // a setter uses without a test must be listed here.
  for (const auto& n : needed) {
    if (!n.second) {
      engine::log("CTipsLayer::init missing widget %s", n.first);
      return false;
    }
  }
  for (Button* b : {m_pCloseBtn, m_pOkBtn, m_pCancelBtn}) {
    b->setPressedActionEnabled(true);
    b->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { onButton(sender, type); });
  }
  // This has to follow the search for "cancel_btn", because the call renames that button.
  setCancelBtnName(CMsgTxt::getMsgTxt(151));

  setSwallowsTouches(true);
  setTouchEnabled(true);

  setTag(LAYER_TAG_TIPS);
  scene->addChild(this, LAYER_TAG_TIPS);
  engine::log("after CTipsLayer::init");
  // The flag goes up before the scripts are called, so the destructor pairs this opening with a
  // closing. By now the layer is on the scene with its tag, and a script called here can find it.
  m_bReported = true;
  LuaFunc::callLayerOpen(LAYER_TAG_TIPS);
  return true;
}

// Claiming the touch is what makes the swallowing set in init() take effect; false would let the
// touch through to the nodes below.
bool CTipsLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CTipsLayer::setTitle(const std::string& text) { m_pTitle->setString(text); }

void CTipsLayer::setDesc(const std::string& text) { m_pDesc->setString(text); }

void CTipsLayer::setBtnName(const std::string& text) {
  m_pTxtLab->setString(text);
  m_pTxtLab->setFontSize(m_pCancelBtn->getTitleFontSize());
  m_pTxtLab->setVisible(true);
}

// The new name changes the route in onButton(): "go_on_battle" runs the cancel action before
// closing, while "cancel_btn" only closes. Since init() calls this, the cancel action works even
// if the caller never sets a caption.
void CTipsLayer::setCancelBtnName(const std::string& text) {
  m_pCancelBtn->setName("go_on_battle");
  m_pCancelBtn->setTitleText(text);
}

void CTipsLayer::setCallFunc(const Action& action) {
  m_okFunc = action;
  setTwoBtnType();
}

void CTipsLayer::setCancelFunc(const Action& action) { m_cancelFunc = action; }

void CTipsLayer::setTwoBtnType() {
  m_pCancelBtn->setVisible(true);
  engine::Vec2 anchor, offset;  // (0, 0) when the placement is missing
  if (UIConfig* ui = UIConfig::getUIConfig())
    ui->getUIInfo("CTipsLayer", RESOLUTION, "commite_btn", anchor, offset);
  m_pOkBtn->setPosition(offset);
  m_pOkBtn->loadTextures("tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png",
                         Widget::TextureResType::PLIST);
}

// The price hides the caption, but setBtnName() shows the caption again without hiding the price.
// Calling setBtnName() after this therefore leaves both visible.
void CTipsLayer::setCost(int amount, int type) {
  m_nCost = amount;
  m_nCostType = type;
  m_pCostLab->setString(std::to_string(amount));
  m_pCostLab->setVisible(true);
  if (m_pIconSp) m_pIconSp->setVisible(true);
  m_pTxtLab->setVisible(false);
}

std::string CTipsLayer::getResPicName() const {
  switch (m_nCostType) {
    case RES_GOLD:
      return "zjm_hj_tb.png";
    case RES_STEEL:
      return "zjm_gt_tb.png";
    case RES_DIAMOND:
      return "zjm_zs_tb.png";
    default:
      return "";
  }
}

void CTipsLayer::setOKBtnDisable() {
  m_pOkBtn->setTouchEnabled(false);
  m_pOkBtn->setColor(engine::Color3B::GRAY);
}

void CTipsLayer::setCancelBtnDisable() {
  m_pCancelBtn->setTouchEnabled(false);
  m_pCancelBtn->setColor(engine::Color3B::GRAY);
}

void CTipsLayer::setCloseBtnDisable() {
  m_pCloseBtn->setTouchEnabled(false);
  m_pCloseBtn->setVisible(false);
}

void CTipsLayer::setColorLayerVisible(bool visible) {
  if (engine::Node* shade = getChildByName("bgLayer")) shade->setVisible(visible);
}

// A b of 0 asks for the child a itself, so a grandchild with tag 0 cannot be reached. The result
// is null when either level is not found.
engine::Node* CTipsLayer::getUINode(int a, int b) {
  engine::Node* child = m_pRoot ? m_pRoot->getChildByTag(a) : nullptr;
  if (!child || b == 0) return child;
  return child->getChildByTag(b);
}

// Removal waits for the action to run, so the dialog is still on the scene when this returns;
// m_bClosing covers the time until then.
void CTipsLayer::close() { runAction(engine::RemoveSelf::create(true)); }

void CTipsLayer::onButton(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* widget = dynamic_cast<engine::Node*>(sender);
  if (!widget) return;
  const std::string name = widget->getName();
  if (name == "close_btn" || name == "cancel_btn" || name == "go_on_battle" || name == "ok_btn")
    m_bClosing = true;
  retain();  // an action may reach this dialog again
  if (name == "close_btn" || name == "cancel_btn") {
    close();
  } else if (name == "go_on_battle") {
    // A copy is run, so an action that replaces the stored function does not destroy the one being
    // executed. The OK branch does the same.
    Action action = m_cancelFunc;
    if (action) action();
    close();
  } else if (name == "ok_btn") {
    // With a cost of 50, a balance of 30 opens the second dialog and the OK action is not run,
    // while a balance of exactly 50 passes. This only compares; no diamonds are deducted here.
    // Until setCost() is called the cost is -1, which a balance of 0 or more always covers.
    if (m_nCostType == RES_DIAMOND && IPublicData::m_nDiamond < m_nCost) {
      if (CTipsLayer* recharge = CTipsLayer::create()) {
        recharge->setDesc(CMsgTxt::getMsgTxt(27));
        recharge->setBtnName(CMsgTxt::getMsgTxt(28));
        recharge->setCallFunc(&ShareFunction::openRechargePage);
      }
    } else {
      Action action = m_okFunc;
      if (action) action();
    }
    close();
  }
  release();
}
