/*
 * Runs the loading screen from platform login through the choice of a server to the finished home
 * base. Confirming a server opens the connection and starts a worker thread that compares data
 * files with a downloaded digest list, while a 0.1 s tick on the main thread moves the bar. One
 * number, the progress, drives the stages: it waits at 38 for the worker, 39 starts the picture
 * preload, 60 means the home base was created, and 99.5 closes the screen. The worker only gets
 * copies and hands its result back through an atomic flag, so nodes and shared settings are
 * touched on the main thread alone. If the session has to go back, the same object is reset and
 * its server panel shown again.
 */
#include "session/CLoadingLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "base/CBaseLayer.h"
#include "data/CLoginConfig.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "session/CArmorRealmScene.h"
#include "session/CCommonHandleMsg.h"
#include "session/CFileDownload.h"
#include "session/ComService.h"
#include "session/MD5.h"
#include "session/PermissionLayer.h"
#include "session/PlatformBridge.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/UserInt.h"

// The screen now standing, not owned: the scene holds the reference, and the destructor clears
// this pointer.
CLoadingLayer* CLoadingLayer::m_pLoading = nullptr;
// True from the start of the check until a return to the server choice or the next screen's
// constructor. While it is set, a second confirm and the back key are ignored.
bool CLoadingLayer::m_bSdkLogin = false;
bool CLoadingLayer::m_bFileCheck = false;
// Static like the flag above, so the result of the check can still be read after the screen has
// removed itself.
CLoadingLayer::FileCheck CLoadingLayer::m_eFileCheck = CLoadingLayer::FileCheck::UNKNOWN;

namespace {

constexpr const char* kFont = "Microsoft YaHei";
// Text shown when the server list is empty.
constexpr int kNoServerText = 1055;



// Without a UIConfig neither output is written, so the caller's anchor stays in force. Place
// relies on this and ignores the returned value.
bool GetPlacement(const std::string& item, engine::Vec2& anchor, engine::Vec2& offset) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui && ui->getUIInfo("loading", RESOLUTION, item, anchor, offset);
}

// Places `node` by the "loading" placement table's `item`: its anchor
// (`anchor` when the table has none) and its offset moved by `shift`, such as
// half the visible width for an offset counted from the centre. Returns the
// position.
engine::Vec2 Place(engine::Node* node, const std::string& item, engine::Vec2 anchor,
                   engine::Vec2 shift) {
  engine::Vec2 offset;
  GetPlacement(item, anchor, offset);
  node->setAnchorPoint(anchor);
  const engine::Vec2 at(offset.x + shift.x, offset.y + shift.y);
  node->setPosition(at);
  return at;
}

// The right, top and vertical middle of a node's box in its parent's space.
float RightOf(const engine::Node* n) { return n->getBoundingBox().getMaxX(); }
// These boxes are in the parent's space, so comparing two of them makes sense only for nodes with
// the same parent, as the panel's widgets are.
float TopOf(const engine::Node* n) { return n->getBoundingBox().getMaxY(); }
float MiddleOf(const engine::Node* n) { return n->getBoundingBox().getMidY(); }

// The agreement consent of one platform account: "selectSecret_<puid>".
// The old device-wide "selectSecret" is not read: it was stored by every
// account that confirmed a server, so it tells nothing of who consented.
std::string consentKey(const std::string& puid) { return "selectSecret_" + puid; }

}  // namespace

// The flag is static and outlives a screen that finished loading. Left set, it would make a new
// screen refuse both confirm and the back key.
CLoadingLayer::CLoadingLayer() { m_bSdkLogin = false; }

CLoadingLayer::~CLoadingLayer() {
  // Compared first, because a newer screen may already have put itself here and must not be
  // cleared by the old one's end.
  if (m_pLoading == this) m_pLoading = nullptr;
  // Never detached: the worker touches this object until it returns. A quit
  // during a slow list fetch cancels the transfer first, so that the join
  // ends within the transfer's next progress report instead of its limit.
  m_bCancelCheck.store(true);
  joinWorker();
}

// Blocks the calling thread until the worker returns and does nothing when there is none, so
// callers need not ask first. The join must come before the reset: destroying a joinable
// std::thread ends the process.
void CLoadingLayer::joinWorker() {
  if (m_pThread && m_pThread->joinable()) m_pThread->join();
  m_pThread.reset();
}

// The returned layer is already a child of the running scene, as init adds it there, so the caller
// must not add it again. A failed init releases the only reference and gives null.
CLoadingLayer* CLoadingLayer::create() {
  auto* layer = new (std::nothrow) CLoadingLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

std::string CLoadingLayer::resolutionName(const char* pattern) const {
  char name[128];
  std::snprintf(name, sizeof(name), pattern, RESOLUTION);
  return name;
}

// Fails without a running scene, since the layer attaches itself to it. The sheets come first
// because the login button takes its picture from them, and the frame comes before the bar, the
// tips and the button because they are its children.
bool CLoadingLayer::init() {
  engine::log("before CLoadingLayer::init");
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return false;

  addSheets();
  addBackground();
  engine::Node* frame = addBarFrame();
  addBar(frame);
  addTipLines(frame);
  addLoginButton(frame);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (engine::Sprite* badge = engine::Sprite::create("limit.png")) {
    badge->setPosition(engine::Vec2(visible.width - 100, visible.height - 128));
    addChild(badge, 0);
  }

  m_nLoginType = 1;

  setTag(LAYER_TAG_LOADING);
  setTouchEnabled(true);
  // Together with onTouchBegan returning true this keeps touches from reaching anything below the
  // loading screen.
  setSwallowsTouches(true);
  setKeyboardEnabled(true);
  scene->addChild(this, LAYER_TAG_PROMPT_Z, LAYER_TAG_LOADING);
  m_pLoading = this;

  // Until this setting is true the prompt opens by itself here, and a tap on the login button
  // opens it again instead of logging in.
  if (!engine::UserDefault::getInstance()->getBoolForKey("showPermission", false)) {
    openPermissionPrompt();
  }
  engine::log("after CLoadingLayer::init");
  return true;
}

void CLoadingLayer::openPermissionPrompt() {
  if (PermissionLayer* prompt = PermissionLayer::create()) {
    prompt->setLocalZOrder(LAYER_TAG_NET_LOADING_Z);
    prompt->setCallFunc([this] { sdkGetPermission(); });
  }
}

void CLoadingLayer::addSheets() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile(resolutionName("ui/ty_button@%d.plist"));
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    const std::string plist = ui->getPlist("SetLayer", RESOLUTION);
    if (!plist.empty()) frames->addSpriteFramesWithFile(plist);
  }
}

void CLoadingLayer::addBackground() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  m_pBg = engine::Sprite::create(resolutionName("ui/dl_bg@%d.png"));
  if (m_pBg) {
    const engine::Size bg = m_pBg->getContentSize();
    float scale = 1;
    if (DEFAULT_RESOLUTION.height > 0 && DEFAULT_RESOLUTION.width > 0) {
      // The larger ratio is taken so that the picture covers the screen in both directions and the
      // excess is cut off, where the smaller one would leave bars.
      scale = std::max(visible.height / DEFAULT_RESOLUTION.height,
                       visible.width / DEFAULT_RESOLUTION.width);
    }
    // The sample picture is smaller than the screen; it is stretched to fill.
    if (bg.width > 0 && bg.height > 0) {
      // Makes up for a picture that is not of the default size. Example: default 1920x1080, screen
      // 2400x1080, picture 960x540. The screen ratio is max(1, 1.25) = 1.25, the picture ratio 2,
      // the scale 2.5, and the picture is drawn 2400x1350.
      scale *= std::max(DEFAULT_RESOLUTION.width / bg.width, DEFAULT_RESOLUTION.height / bg.height);
    }
    m_pBg->setScale(scale);
    m_pBg->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pBg->setPosition(centre);
    addChild(m_pBg, -1);
  }
  if (engine::Sprite* logo = engine::Sprite::create(resolutionName("ui/dl_logo_jdt@%d.png"))) {
    logo->setPosition(centre);
    addChild(logo, 0);
  }
}

engine::Node* CLoadingLayer::addBarFrame() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // The middle of the nine parts is one unit wide and high, so the rounded ends keep their shape
  // while that unit is stretched to the full width.
  engine::Scale9Sprite* frame = engine::Scale9Sprite::create(
      engine::Rect(uiScaled(42), uiScaled(42), 1, 1), resolutionName("ui/dl_jdt_bg@%d.png"));
  frame->setContentSize(engine::Size(uiScaled(1772), uiScaled(44)));
  Place(frame, "dl_jdt_bg", engine::Vec2(0.5f, 0.5f), engine::Vec2(visible.width / 2, 0));
  frame->setName("dl_jdt_bg");
  addChild(frame, 0);
  return frame;
}

void CLoadingLayer::addBar(engine::Node* frame) {
  const engine::Size frameSize = frame->getContentSize();
  m_pLoadingBar = engine::ui::LoadingBar::create(resolutionName("ui/dl_jdt@%d.png"));
  m_pLoadingBar->setScale9Enabled(true);
  m_pLoadingBar->setCapInsets(engine::Rect(uiScaled(6), uiScaled(6), 1, 1));
  m_pLoadingBar->setContentSize(engine::Size(uiScaled(1698), uiScaled(44)));
  m_pLoadingBar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
  m_pLoadingBar->setPercent(0);
  // The bar is a child of the frame, so its offset counts from the frame's centre, not from the
  // screen's. The default anchor is the left end, from which the bar fills.
  Place(m_pLoadingBar, "dl_jdt", engine::Vec2(0, 0.5f),
        engine::Vec2(frameSize.width / 2, frameSize.height / 2));
  m_pLoadingBar->setName("dl_jdt");
  frame->addChild(m_pLoadingBar, 5);

  m_pPercentLabel = engine::Label::createWithSystemFont("0%", kFont, uiScaled(30));
  m_pPercentLabel->setPosition(engine::Vec2(frameSize.width / 2, frameSize.height / 2));
  m_pPercentLabel->setName("percent");
  frame->addChild(m_pPercentLabel, 10);
}

void CLoadingLayer::addTipLines(engine::Node* frame) {
  const float centreX = frame->getContentSize().width / 2;
  // Each line directly below the one before.
  float drop = 0;
  for (int id : {180, 1610, 1611, 1612, 1613}) {
    engine::Label* tip =
        engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(id), kFont, uiScaled(30));
    Place(tip, "tipText", engine::Vec2(0.5f, 0.5f), engine::Vec2(centreX, -drop));
    frame->addChild(tip, 10);
    drop += tip->getContentSize().height;
  }
}

void CLoadingLayer::addLoginButton(engine::Node* frame) {
  m_pLoginBtn =
      engine::ui::Button::create("tyan_ls_hb_btn.png", "tyan_ls_hb_btn.png", "tyan_ls_hb_btn.png",
                                 engine::ui::Widget::TextureResType::PLIST);
  m_pLoginBtn->setName("btn_login");
  m_pLoginBtn->setTitleText(CMsgTxt::getMsgTxt(217));
  m_pLoginBtn->setTitleFontName(kFont);
  m_pLoginBtn->setTitleFontSize(uiScaled(36));
  Place(m_pLoginBtn, "btn_login", engine::Vec2(0.5f, 0.5f),
        engine::Vec2(frame->getContentSize().width / 2, 0));
  m_pLoginBtn->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
  // A child of the frame and not one of the server widgets, so showing the server panel again does
  // not bring the login button back.
  frame->addChild(m_pLoginBtn, 10);
}

// ---- server choice -------------------------------------------------------------

engine::Node* CLoadingLayer::findPanelWidget(const std::string& name) const {
  // Looks at direct children only. The server's name label sits inside "map_name_bg" and must be
  // looked up through that field.
  return getChildByName(name);
}

// Called once the platform login is known, as the user id decides both whether an agreement is
// needed and which stored consent is read. It may run again: a filled widget list means the panel
// was built, and then only its contents are refreshed.
void CLoadingLayer::loadServerList() {
  if (m_pLoginBtn) m_pLoginBtn->setVisible(false);
  // Only a user id containing this mark needs the agreement. For other ids the link, the box and
  // the tick are hidden, and confirm works without them.
  m_bNeedAgree = IPublicData::m_sPUid.find("-oppo") != std::string::npos;

  if (m_vec_serverWidgets.empty()) {
    buildServerPanel();
  } else {
    // A second platform login report: the panel stands; refresh its list and
    // its agreement widgets.
    reloadServerList();
  }

  const bool secret = engine::UserDefault::getInstance()->getBoolForKey(
      consentKey(IPublicData::m_sPUid).c_str(), false);
  if (engine::Node* link = findPanelWidget("scretLabel")) link->setVisible(m_bNeedAgree);
  if (engine::Node* box = findPanelWidget("selectBg")) box->setVisible(m_bNeedAgree);
  // The tick's visibility is itself the consent state that the confirm button reads, so it must be
  // set on each call and not only when the panel is built.
  if (m_pTick) m_pTick->setVisible(m_bNeedAgree && secret);
}

void CLoadingLayer::addPanelWidget(engine::ui::Widget* widget, int z, bool button) {
  if (button) {
    widget->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
  }
  addChild(widget, z);
  // Plain pointers: the layer owns the widgets as its children. The list serves to hide and show
  // the panel as a whole, and its being empty tells loadServerList to build.
  m_vec_serverWidgets.push_back(widget);
}

// The name field comes first because the list, the arrow and the confirm button are placed from
// its box. The rows are filled in last, since reloadServerList finds the list, the field and the
// confirm button by name and skips those it does not find.
void CLoadingLayer::buildServerPanel() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  auto* nameField =
      engine::ui::ImageView::create("sz_dtcj_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  nameField->setName("map_name_bg");
  const engine::Vec2 at =
      Place(nameField, "btn_server", engine::Vec2(0.5f, 0.5f), engine::Vec2(visible.width / 2, 0));
  auto* nameLabel = engine::ui::Text::create("", kFont, uiScaled(36));
  nameLabel->setName("map_name");
  nameLabel->setPosition(
      engine::Vec2(nameField->getContentSize().width / 2, nameField->getContentSize().height / 2));
  nameField->addChild(nameLabel);
  addPanelWidget(nameField, 10, false);

  auto* list = engine::ui::ListView::create();
  list->setName("server_bg");
  list->setContentSize(engine::Size(uiScaled(362), uiScaled(712)));
  list->setBackGroundImage("sz_dtcj_bg.png", engine::ui::Widget::TextureResType::PLIST);
  list->setItemsMargin(0);
  list->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  list->setBounceEnabled(false);
  list->setTouchEnabled(true);
  list->setAnchorPoint(nameField->getAnchorPoint());
  list->setPosition(engine::Vec2(at.x, TopOf(nameField)));
  // Depth 5 puts the list behind the name field at 10, so it appears to slide out from under the
  // field.
  addPanelWidget(list, 5, false);

  auto* arrow =
      engine::ui::Button::create("sz_dtcj_down_btn.png", "sz_dtcj_down_btn.png",
                                 "sz_dtcj_down_btn.png", engine::ui::Widget::TextureResType::PLIST);
  arrow->setName("server_btn");
  arrow->setPressedActionEnabled(false);
  // The number is the state the next tap asks for, not the present one: 1 opens, 0 closes. It
  // starts at 1 because the list starts folded.
  setUserInt(arrow, 1);
  arrow->setAnchorPoint(engine::Vec2(0, 1));
  arrow->setPosition(engine::Vec2(RightOf(nameField), TopOf(nameField)));
  addPanelWidget(arrow, 0, true);

  addConfirmAndAgreement(RightOf(arrow), MiddleOf(nameField));

  reloadServerList();
  // Folded by scale and not hidden, because setServerListState opens and closes the list by
  // animating this same scale.
  list->setScaleY(0);
}

void CLoadingLayer::addConfirmAndAgreement(float arrowRight, float middle) {
  auto* confirm = engine::ui::Button::create("ui/btn_server_ok.png");
  confirm->setName("ok_btn");
  confirm->setPressedActionEnabled(true);
  confirm->setTitleText(CMsgTxt::getMsgTxt(150));
  confirm->setTitleFontSize(uiScaled(36));
  confirm->setAnchorPoint(engine::Vec2(0, 0.5f));
  confirm->setPosition(engine::Vec2(arrowRight + 50, middle));
  addPanelWidget(confirm, 0, true);

  auto* link = engine::ui::Button::create("ui/tuming.png");
  link->setName("scretLabel");
  link->setPressedActionEnabled(true);
  link->setTitleText(CMsgTxt::getMsgTxt(1052));
  link->setTitleFontName(kFont);
  link->setTitleFontSize(uiScaled(40));
  link->setPosition(engine::Vec2(arrowRight + 350, middle - 155));
  addPanelWidget(link, 0, true);

  auto* box = engine::ui::Button::create("ui/selectBg.png");
  box->setName("selectBg");
  box->setPressedActionEnabled(true);
  box->setPosition(engine::Vec2(arrowRight + 80, middle - 155));
  addPanelWidget(box, 0, true);

  m_pTick = engine::ui::Button::create("ui/selectIcon.png");
  m_pTick->setName("selectIcon");
  m_pTick->setPressedActionEnabled(true);
  // The tick lies exactly on the box, so a tap on a ticked box hits the tick and clears it, while
  // a tap on an empty one hits the box and sets it.
  m_pTick->setPosition(box->getPosition());
  addPanelWidget(m_pTick, 0, true);
}

// The index counts in the configuration's order, not in the order of the rows on screen. An index
// past the end changes nothing, so an earlier choice stays.
void CLoadingLayer::chooseServer(size_t index) {
  std::vector<CLoginConfig::SERVER_STRUCT> servers;
  int lastSid = -1;
  if (CLoginConfig* config = CLoginConfig::getLoginConfig())
    config->getServerList(servers, lastSid);
  if (index >= servers.size()) return;
  const CLoginConfig::SERVER_STRUCT& server = servers[index];
  // These three belong together: confirm connects to the domain and port stored here, so the
  // number must not be changed without the other two.
  IPublicData::m_nSid = server.sid;
  IPublicData::m_sDomain = server.ip;
  IPublicData::m_nPort = server.port;
  m_bServerChosen = true;
  if (engine::Node* field = findPanelWidget("map_name_bg")) {
    if (auto* label = dynamic_cast<engine::ui::Text*>(field->getChildByName("map_name"))) {
      label->setString(server.name);
    }
  }
}

// Does nothing before the panel is built, as the button is found by name.
void CLoadingLayer::setConfirmEnabled(bool enabled) {
  if (auto* confirm = dynamic_cast<engine::ui::Button*>(findPanelWidget("ok_btn"))) {
    confirm->setEnabled(enabled);
    confirm->setBright(enabled);
  }
}

void CLoadingLayer::reloadServerList() {
  std::vector<CLoginConfig::SERVER_STRUCT> servers;
  int lastSid = -1;
  if (CLoginConfig* config = CLoginConfig::getLoginConfig())
    config->getServerList(servers, lastSid);

  auto* list = dynamic_cast<engine::ui::ListView*>(findPanelWidget("server_bg"));
  if (!list) return;
  list->removeAllItems();
  // If two servers share the last used number, both are chosen in turn and the later one stays.
  bool matched = false;
  for (size_t i = 0; i < servers.size(); ++i) {
    const CLoginConfig::SERVER_STRUCT& server = servers[i];
    auto* row = engine::ui::Button::create("ui/btn_server_bg.png");
    row->setName("sid_btn");
    row->setAnchorPoint(engine::Vec2(0, 0));
    row->setPressedActionEnabled(false);
    row->setTitleText(server.name);
    row->setTitleFontName(kFont);
    row->setTitleFontSize(uiScaled(36));
    setUserInt(row, server.sid);
    row->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    // At the top: the rows read in the reverse of the configuration's order.
    list->insertCustomItem(row, 0);
    if (server.sid == lastSid) {
      chooseServer(i);
      matched = true;
    }
  }
  if (servers.empty()) {
    // Nothing can be chosen: no server's values are read, and confirm stays
    // off until a list with servers arrives.
    m_bServerChosen = false;
    setConfirmEnabled(false);
    engine::log("CLoadingLayer: the server list is empty");
    CPromptMsg::createMsg(kNoServerText);
    return;
  }
  // No server carries the last used number, so the final entry is taken. Since rows are inserted
  // at the top, that is the first row shown: A, B, C reads C, B, A and C is chosen.
  if (!matched) chooseServer(servers.size() - 1);
  // Needed on each filled reload, because an earlier empty list may have switched the button off.
  setConfirmEnabled(true);
}

void CLoadingLayer::setServerListState(int open) {
  auto* arrow = dynamic_cast<engine::ui::Button*>(findPanelWidget("server_btn"));
  engine::Node* list = findPanelWidget("server_bg");
  if (!arrow || !list) return;
  // Stays off for the 0.2 s of the animation: the arrow gets its next state only at the end, so a
  // tap in between would ask for the old state again.
  arrow->setTouchEnabled(false);
  const char* picture = open ? "sz_dtcj_up_btn.png" : "sz_dtcj_down_btn.png";
  const int next = open ? 0 : 1;
  // A row can be tapped while the list is still opening. The old sequence is dropped together with
  // its final callback, and the new one turns the arrow's touch on again.
  list->stopAllActions();
  list->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, 1, open ? 1.0f : 0.0f),
      engine::CallFunc::create([arrow, picture, next] {
        arrow->setTouchEnabled(true);
        setUserInt(arrow, next);
        arrow->loadTextures(picture, picture, picture, engine::ui::Widget::TextureResType::PLIST);
      })));
}

// One handler for the login button, the panel's buttons and the rows, told apart by widget name,
// so renaming a widget also means changing its branch here. Login acts when the touch begins, the
// others when it ends on the widget.
void CLoadingLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (!widget) return;
  const std::string& name = widget->getName();
  using Type = engine::ui::Widget::TouchEventType;
  if (name == "btn_login") {
    if (type != Type::BEGAN) return;
    if (engine::UserDefault::getInstance()->getBoolForKey("showPermission", false)) {
      sdkLogin();
    } else {
      openPermissionPrompt();
    }
    return;
  }
  if (type != Type::ENDED) return;
  if (name == "sid_btn") {
    setServerListState(0);
    // Read before the reload below, which removes the tapped row from the list. Neither the widget
    // nor its name may be used after that call.
    const int sid = userInt(widget);
    IPublicData::m_nSid = sid;
    if (CLoginConfig* config = CLoginConfig::getLoginConfig()) config->setLoginSid(sid);
    reloadServerList();
  } else if (name == "server_btn") {
    setServerListState(userInt(widget));
  } else if (name == "ok_btn") {
    if (!m_bServerChosen) {
      CPromptMsg::createMsg(kNoServerText);
      return;
    }
    if ((m_pTick && m_pTick->isVisible()) || !m_bNeedAgree) {
      // Stands before the connection calls, so that a second tap during a running check does not
      // shut down the connection just opened.
      if (m_bSdkLogin) return;
      ComService* service = ComService::ShareComService();
      // An earlier attempt may have left a connection, possibly to another server, so it is ended
      // before the new address is used.
      service->ShutDown();
      service->StartComm(IPublicData::m_sDomain.c_str(), IPublicData::m_nPort);
      // The consent is the account's that gave it, never the device's.
      if (m_bNeedAgree)
        engine::UserDefault::getInstance()->setBoolForKey(consentKey(IPublicData::m_sPUid).c_str(),
                                                          true);
      startUpdate();
    } else if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setLocalZOrder(LAYER_TAG_NET_LOADING_Z);
      tips->setTitle(CMsgTxt::getMsgTxt(1053));
      tips->setDesc(CMsgTxt::getMsgTxt(1054));
    }
  } else if (name == "scretLabel") {
    if (engine::Application* app = engine::Application::getInstance()) {
      app->openURL(CMsgTxt::getMsgTxt(1051));
    }
  } else if (name == "selectBg") {
    if (m_pTick) m_pTick->setVisible(true);
  } else if (name == "selectIcon") {
    if (m_pTick) m_pTick->setVisible(false);
  }
}

void CLoadingLayer::sdkLogin() { PlatformBridge::getInstance()->doSdkLogin(true); }

void CLoadingLayer::sdkGetPermission() { PlatformBridge::getInstance()->doSdkRuquestPermission(); }

// Claims each touch, so a tap beside the buttons ends at this screen.
bool CLoadingLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CLoadingLayer::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
  if (m_bSdkLogin) return;
  if (code != engine::EventKeyboard::KeyCode::KEY_BACK &&
      code != engine::EventKeyboard::KeyCode::KEY_BACKSPACE) {
    return;
  }
  // The window is an interval: the monotonic clock, which a change of the
  // device's time cannot stretch or shrink. 0 means no press yet.
  const int64_t now = engine::Clock::monotonicMs();
  // The first press shows the hint, and a second within 200 ms quits. Presses at 1000 and 1150 ms
  // quit; presses at 1000 and 1300 ms show the hint twice, and the window then runs from 1300.
  if (m_lLastBackTime == 0 || now - m_lLastBackTime > 200) {
    m_lLastBackTime = now;
    PlatformBridge::getInstance()->doShowQuitTip();
  } else {
    // Wall time here, unlike the interval above: the value is kept across launches, where a
    // monotonic clock has no common start.
    engine::UserDefault::getInstance()->setIntegerForKey(
        "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
    PlatformBridge::getInstance()->doSdkQuit(true);
  }
}

// ---- the data-file check ---------------------------------------------------------

void CLoadingLayer::startUpdate() {
  if (m_bSdkLogin) return;
  for (engine::Node* widget : m_vec_serverWidgets) widget->setVisible(false);
  m_bSdkLogin = true;
  engine::log("CLoadingLayer::startUpdate() m_bSdkLogin = true");
  schedule([this](float dt) { updateProgress(dt); }, 0.1f, "CLoadingLayer::updateProgress");
  // An earlier worker must be gone before the flags are cleared, or its late write could mark the
  // new check as done. Replacing a thread that is still joinable would also end the process.
  joinWorker();
  m_bCheckDone.store(false);
  m_bHandedOver = false;
  m_sUpdatePath = engine::FileUtils::getInstance()->getWritablePath() + "upd/";
  // Read here, on the main thread: the worker only gets copies.
  CLoginConfig* config = CLoginConfig::getLoginConfig();
  m_nWorkerVer = config ? config->getVer() : 0;
  m_sWorkerUrl = config ? config->getUpdateUrl() : std::string();
  // Started last: from here on the worker reads the copied address, so it must not be written
  // again before a join.
  m_pThread.reset(new std::thread(&CLoadingLayer::ThreadFunc, this));
}

void* CLoadingLayer::ThreadFunc(void* layer) {
  if (layer) static_cast<CLoadingLayer*>(layer)->checkUpdate();
  return nullptr;
}

// Runs on the worker. The done flag is set on each path, also for an empty address or a failed
// fetch, because the bar would otherwise wait at 38 for ever. Those two cases leave the result
// UNKNOWN.
void CLoadingLayer::checkUpdate() {
  const std::string url = indexUrlFor(m_sWorkerUrl);
  FileCheck result = FileCheck::UNKNOWN;
  if (!url.empty()) {
    GET_PARAM fetch;
    fetch.url = url;
    // The fetch looks at a member of this layer while it runs, which holds because the destructor
    // joins the worker before the members go.
    fetch.abort = &m_bCancelCheck;
    if (CFileDownload::GetContent(&fetch)) result = checkFileList(fetch.body);
  }
  m_eWorkerResult = result;
  // The release store pairs with the acquire load in updateProgress: once that reads true, the
  // plain result written just above is visible there too.
  m_bCheckDone.store(true, std::memory_order_release);
}

// Swaps the last part of the address for the list's name: "a/b/ver.xml" gives "a/b/index.txt".
// Without a slash, or with the only one at the very start, the result is empty and nothing is
// fetched.
std::string CLoadingLayer::indexUrlFor(const std::string& updateUrl) {
  const size_t slash = updateUrl.rfind('/');
  if (slash == std::string::npos || slash < 1) return std::string();
  return updateUrl.substr(0, slash + 1) + "index.txt";
}

// Each character of the delimiters separates, and neighbouring ones count as one, so no empty
// piece comes out: "a,,b" gives "a" and "b". The pieces are appended, and what the vector already
// holds stays.
void CLoadingLayer::splitString(const char* text, const char* delimiters,
                                std::vector<std::string>& out) {
  if (!text || !*text) return;
  const std::string s(text);
  const std::string d(delimiters ? delimiters : "");
  size_t at = 0;
  while (at < s.size()) {
    const size_t start = s.find_first_not_of(d, at);
    if (start == std::string::npos) break;
    size_t end = s.find_first_of(d, start);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(start, end - start));
    at = end;
  }
}

// Each line holds a file name and its digest, separated by a comma. Lines with fewer than two
// fields are skipped and further fields ignored. The first file that differs ends the check.
CLoadingLayer::FileCheck CLoadingLayer::checkFileList(const std::string& body) {
  std::vector<std::string> lines;
  splitString(body.c_str(), "\n", lines);
  bool anyListed = false;
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    splitString(line.c_str(), ",", fields);
    if (fields.size() < 2) continue;
    anyListed = true;
    const std::string path = "config/" + fields[0];
    // The engine's file access is thread-safe; the name is confined to the
    // resource folders (a name that climbs out is refused and reads nothing).
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    // Stays empty when the file can't be read. As splitString never yields an empty field, a
    // missing file always counts as a mismatch.
    char digest[kMD5HexSize] = "";
    if (!data.isNull()) {
      MD_CheckString(reinterpret_cast<const char*>(data.getBytes()),
                     static_cast<int>(data.getSize()), digest);
    }
    if (fields[1] != digest) {
      engine::log("MD_Check Fail: %s size=%d srcMd5=%s", path.c_str(),
                  static_cast<int>(data.getSize()), digest);
      return FileCheck::MISMATCH;
    }
  }
  // A list without any file says nothing about the files.
  return anyListed ? FileCheck::MATCH : FileCheck::UNKNOWN;
}

// ---- progress ------------------------------------------------------------------------

void CLoadingLayer::updateProgress(float) {
  if (m_bRemoving) return;
  if (!m_bHandedOver && m_bCheckDone.load(std::memory_order_acquire)) {
    // The worker has ended: take its result here, on the main thread.
    joinWorker();
    m_bHandedOver = true;
    m_eFileCheck = m_eWorkerResult;
    // UNKNOWN also gives false here; code that must tell a failed fetch from differing files has
    // to read the other value. The load goes on whatever the result is.
    m_bFileCheck = m_eFileCheck == FileCheck::MATCH;
    if (m_nWorkerVer <= 0) {
      engine::log("set searchPaths %s", m_sUpdatePath.c_str());
      engine::FileUtils::getInstance()->addSearchPath(m_sUpdatePath, true);
    }
    // Lifts the bar to the threshold that starts the preload on this same tick. A check that ends
    // early, say at 12.5, jumps from there straight to 39.
    if (m_fProgress < 39) m_fProgress = 39;
  }
  if (m_fProgress <= 100) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f%%", m_fProgress);
    if (m_pPercentLabel) m_pPercentLabel->setString(text);
    if (m_pLoadingBar) m_pLoadingBar->setPercent(m_fProgress);
  }
  // With 0.5 per tick the bar needs 76 ticks, about 7.6 s, to get from 0 to 38. There it stands
  // until the worker is done.
  if (m_fProgress < 38) m_fProgress += 0.5f;
  if (m_fProgress >= 39 && m_fProgress < 40 && !m_bLoadingStarted) startLoading();
  // True from 99.5 on, so rounding errors in the added steps cannot keep the bar just below 100.
  if (m_fProgress + 0.5f >= 100) {
    unschedule("CLoadingLayer::updateProgress");
    m_bRemoving = true;
    // Removal goes through an action, so the layer is not taken out of the scene in the middle of
    // its own tick. The flag set before it stops later ticks and late picture callbacks.
    runAction(engine::RemoveSelf::create());
    // The home base answers with the login notices, the first login pop-up.
    CCommonHandleMsg::getInstance()->getActivityNotice();
  }
}

// Called once per load: the flag and the jump to 40 both keep updateProgress from coming here
// again. The data tables are read before the pictures are requested and before the home base is
// created.
void CLoadingLayer::startLoading() {
  m_bLoadingStarted = true;
  if (auto* scene =
          dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene())) {
    scene->initXml();
  }
  m_vec_images = CResList::getResList();
  m_nLoaded = 0;
  m_fProgress = 40;
  if (m_vec_images.empty()) {
    // Nothing to preload: the home base comes at once.
    m_fStep = 0;
    m_bBaseCreated = true;
    m_fProgress = 60;
    CBaseLayer::create();
    return;
  }
  // The pictures share the 20 points from 40 to 60: with 40 pictures each one adds 0.5.
  m_fStep = 20.0f / static_cast<float>(m_vec_images.size());
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  // Balanced by the shared pointer's deleter, which releases this one reference and does not
  // delete the layer. The local copy also holds the layer while the loop is still handing out
  // requests.
  retain();
  const std::shared_ptr<CLoadingLayer> self(this, [](CLoadingLayer* layer) { layer->release(); });
  for (const std::string& name : m_vec_images) {
    char file[128];
    if (name.find('@') == std::string::npos) {
      std::snprintf(file, sizeof(file), "%s.png", name.c_str());
    } else {
      std::snprintf(file, sizeof(file), "%s%d.png", name.c_str(), RESOLUTION);
    }
    // The pending loads keep the screen alive: the last one to end, by its
    // callback or by being dropped unanswered (the cache destroys a dropped
    // request's callback without calling it), gives the reference back.
    cache->addImageAsync(file, [this, self](engine::Texture2D* texture) {
      if (!m_bRemoving) imageLoaded(texture);
    });
  }
}

// Counts answers and ignores which texture came, so a picture that failed to load still moves the
// bar and cannot hold up the home base. The sheet registered is the next one in list order, not
// necessarily that of the picture just loaded.
void CLoadingLayer::imageLoaded(engine::Texture2D*) {
  const int count = static_cast<int>(m_vec_images.size());
  if (m_nLoaded < count) {
    const std::string& name = m_vec_images[static_cast<size_t>(m_nLoaded)];
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(CResList::sheetFile(name));
    setProgress(m_fStep);
    ++m_nLoaded;
  }
  if (m_nLoaded >= count && !m_bBaseCreated) {
    m_bBaseCreated = true;
    CBaseLayer::create();
    // Sets the exact value, as the sum of many float steps, such as 20/3 added three times, may
    // end slightly beside 60.
    m_fProgress = 60;
  }
}

void CLoadingLayer::setProgress(float amount) { m_fProgress += amount; }

// Must be called before addBaseProgress, since the step is shared with the picture preload and
// still holds that stage's value. With 16 builds each adds 2. All together they add 32, from 60 to
// 92, so this share alone does not close the screen.
void CLoadingLayer::setBaseBuilds(int count) {
  if (count <= 0) {
    // Nothing will be built, so the whole share is added at once.
    m_fStep = 32;
    addBaseProgress();
    return;
  }
  m_fStep = 32.0f / static_cast<float>(count);
}

void CLoadingLayer::addBaseProgress() { setProgress(m_fStep); }

// Brings the screen back to where startUpdate began, so that another server can be confirmed. The
// tick stops first, or it could start the preload again from the old progress. The join waits only
// if the check has not been taken over yet.
void CLoadingLayer::returnToServerChoice() {
  engine::log("CLoadingLayer::returnToServerChoice");
  unschedule("CLoadingLayer::updateProgress");
  joinWorker();
  // Called from the base's own reply handler: the base goes by an action, not
  // during the dispatch pass.
  if (engine::Node* base = CBaseLayer::getBaseLayer())
    base->runAction(engine::RemoveSelf::create());
  // Without this the confirm button would stay without effect and the back key would be ignored.
  m_bSdkLogin = false;
  m_bLoadingStarted = false;
  m_bBaseCreated = false;
  m_bHandedOver = false;
  m_bCheckDone.store(false);
  m_fProgress = 0;
  if (m_pPercentLabel) m_pPercentLabel->setString("0%");
  if (m_pLoadingBar) m_pLoadingBar->setPercent(0);
  // Shows the agreement widgets and the tick too, whatever the account. loadServerList must
  // therefore follow, as it sets their visibility anew from the user id and the stored consent.
  for (engine::Node* widget : m_vec_serverWidgets) widget->setVisible(true);
  loadServerList();
}
