/*
 * Builds the nickname dialog and turns its buttons into change_nickname requests. create hands
 * over to initWithCost, which lays out the panel, puts the layer on the running scene itself and
 * only then asks for a first suggested name; a suggestion gets into the box through refershUI. The
 * buttons share selectEvent, which tells them apart by widget name. A commit passes checkName and,
 * when the rename costs something, a confirmation dialog whose callback looks the layer up again
 * and repeats the check before sending.
 */
#include "session/UserNameSetLayer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

using engine::ui::Widget;

namespace {
// Panel positions are written in design units; both coordinates go through the same scaling as the
// sizes, so the layout keeps its proportions.
engine::Vec2 at(float x, float y) { return engine::Vec2(uiScaled(x), uiScaled(y)); }
}  // namespace

UserNameSetLayer* UserNameSetLayer::create(bool closable, int cost) {
  auto* layer = new (std::nothrow) UserNameSetLayer();
  if (!layer) return nullptr;
  // On success the scene already holds its own reference, so autorelease only gives up the one
  // from new, and callers must not add the layer again. On failure release destroys the layer at
  // once.
  if (!layer->initWithCost(closable, cost)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

UserNameSetLayer::~UserNameSetLayer() {
  // Pairs with callLayerOpen at the end of initWithCost, whichever way the dialog leaves the
  // scene.
  LuaFunc::callLayerClose(LAYER_TAG_USER_NAME_SET);
  ShareFunction::SoundPlay(110, false);
}

bool UserNameSetLayer::initWithCost(bool closable, int cost) {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  // Without a running scene there is nothing to attach to, so the set-up stops before a child is
  // built or a request sent.
  if (!scene || !engine::Layer::init()) return false;
  m_nCost = cost;
  m_bClosable = closable;
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  const engine::Size visible = director->getVisibleSize();
  float panelScale = 1.0f;
  // The smaller ratio keeps the whole panel visible: a view of 1200 by 600 against a default of
  // 960 by 640 gives 1.25 and 0.9375, so 0.9375 is used. A default size of zero leaves the scale
  // at 1 instead of dividing by it.
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0)
    panelScale = std::min(visible.width / DEFAULT_RESOLUTION.width,
                          visible.height / DEFAULT_RESOLUTION.height);

  auto* panel = engine::Scale9Sprite::createWithSpriteFrameName(
      "tymb_xxmb2_bg.png", engine::Rect(uiScaled(126), uiScaled(128), uiScaled(72), uiScaled(123)));
  // An empty sprite stands in for a missing frame, since the title, the buttons and the input box
  // all need a parent.
  if (panel == nullptr) panel = engine::Scale9Sprite::create();
  panel->setContentSize(engine::Size(uiScaled(960), uiScaled(542)));
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  panel->setScale(panelScale);
  addChild(panel);
  m_pPanel = panel;

  auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(173), "Microsoft YaHei", uiScaled(36));
  title->setPosition(at(474, 492));
  panel->addChild(title);

  auto bind = [this](Widget* w) {
    w->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  };
  auto* close = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                           "tyan_hb_gb_btn.png", Widget::TextureResType::PLIST);
  if (close) {
    close->setName("close_btn");
    close->setPressedActionEnabled(true);
    close->setPosition(at(891, 479));
    bind(close);
    panel->addChild(close);
  }
  auto* dice =
      engine::ui::Button::create(ShareFunction::formatInt("ui/cmm_sz_btn@%d.png", RESOLUTION));
  if (dice) {
    dice->setName("dice_btn");
    dice->setPressedActionEnabled(true);
    dice->setPosition(at(785, 300));
    bind(dice);
    panel->addChild(dice);
  }
  auto* commit = engine::ui::Button::create("tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png",
                                            "tyan_hs_hb_btn.png", Widget::TextureResType::PLIST);
  if (commit) {
    commit->setName("commit_btn");
    commit->setPressedActionEnabled(true);
    commit->setAnchorPoint(engine::Vec2(0, 0));
    commit->setPosition(at(313, 23));
    commit->setTitleText(CMsgTxt::getMsgTxt(150));
    commit->setTitleFontName("Microsoft YaHei");
    commit->setTitleFontSize(uiScaled(36));
    bind(commit);
    panel->addChild(commit);
  }
  auto* area = engine::ui::Layout::create();
  area->setName("input_area");
  area->setTouchEnabled(true);
  area->setContentSize(engine::Size(uiScaled(560), uiScaled(66)));
  area->setBackGroundImageScale9Enabled(true);
  area->setBackGroundImage(ShareFunction::formatInt("ui/cmm_srk_bg@%d.png", RESOLUTION));
  area->setBackGroundImageCapInsets(engine::Rect(20, 20, 1, 1));
  area->setClippingEnabled(false);
  area->setAnchorPoint(engine::Vec2(0, 0));
  area->setPosition(at(110, 267));
  bind(area);
  panel->addChild(area);
  m_pInput = CInputText::createWithPlaceHolder("", "Microsoft YaHei", uiScaled(36),
                                               engine::Size(uiScaled(560), uiScaled(180)));
  if (m_pInput) {
    m_pInput->setMaxCount(kMaxChars);
    m_pInput->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pInput->setPosition(engine::Vec2(0, area->getContentSize().height / 2));
    area->addChild(m_pInput);
  }

  setSwallowsTouches(true);
  setTouchEnabled(true);
  setTag(LAYER_TAG_USER_NAME_SET);
  // The layer has to be on the scene and named before the request goes out, because
  // getUserNameSetLayer finds it by name among the scene's direct children.
  scene->addChild(this, LAYER_TAG_POPUP_Z);
  setName(kName);
  sendChange("", 1, -1);
  LuaFunc::callLayerOpen(LAYER_TAG_USER_NAME_SET);
  return true;
}

UserNameSetLayer* UserNameSetLayer::getUserNameSetLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<UserNameSetLayer*>(scene->getChildByName(kName)) : nullptr;
}

bool UserNameSetLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

std::string UserNameSetLayer::getInputText() const {
  // Without an input box the text reads as empty, which checkName refuses, so a commit then sends
  // nothing.
  return m_pInput ? m_pInput->getString() : std::string();
}

void UserNameSetLayer::setInputText(const std::string& text) {
  if (m_pInput) m_pInput->setString(text);
}

void UserNameSetLayer::refershUI(const std::string& name) { setInputText(name); }

int UserNameSetLayer::displayWidth(const std::string& name) {
  // Seven three-byte characters are 21 bytes: 21 - 14 / 2 = 14, just under kMaxWidth. Seven
  // four-byte ones give 28 - 21 / 2 = 18 by integer division and are refused.
  const int bytes = static_cast<int>(std::strlen(name.c_str()));
  const int chars = ShareFunction::_calcCharCount(name.c_str());
  return bytes - (bytes - chars) / 2;
}

bool UserNameSetLayer::checkName(const std::string& name) {
  if (name.empty()) {
    CPromptMsg::createMsg(174);
    return false;
  }
  if (name == IPublicData::m_sNickName) {
    CPromptMsg::createMsg(206);
    return false;
  }
  if (displayWidth(name) >= kMaxWidth) {
    CPromptMsg::createMsg(175);
    return false;
  }
  return true;
}

void UserNameSetLayer::sendChange(const std::string& name, int type, int diamond) {
  msg::change_nickname_send request;
  request.set_uid(IPublicData::m_nUID);
  request.set_session(IPublicData::m_sSession);
  request.set_nickname(name);
  request.set_type(type);
  // A negative amount leaves the field unset, as the requests for a suggestion (type 1, empty
  // name) do; a free rename (type 0) sets it to 0 explicitly.
  if (diamond >= 0) request.set_diamond(diamond);
  ComService::ShareComService()->SendRequest(15, request);
}

void UserNameSetLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "dice_btn") {
    sendChange("", 1, -1);
  } else if (name == "close_btn") {
    if (m_bClosable) removeFromParent();
  } else if (name == "commit_btn") {
    onCommit();
  }
}

void UserNameSetLayer::onCommit() {
  const std::string name = getInputText();
  if (!checkName(name)) return;
  if (m_nCost <= 0) {
    sendChange(name, 0, 0);
    return;
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setDesc(ShareFunction::formatInt(CMsgTxt::getMsgTxt(205), m_nCost));
  tips->setCost(m_nCost, 5);
  // The callback copies the cost and does not capture this: the layer may be gone when the player
  // answers, and the lookup by name then finds nothing and sends nothing.
  const int cost = m_nCost;
  tips->setCallFunc([cost] {
    // The box may have changed while the dialog was open: the text sent is
    // checked again, as on the first press.
    UserNameSetLayer* self = getUserNameSetLayer();
    if (self == nullptr) return;
    const std::string now = self->getInputText();
    if (!checkName(now)) return;
    sendChange(now, 0, cost);
  });
}
