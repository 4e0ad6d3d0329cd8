#include "boss/WBDRankLayer.h"

#include "base/BaseRequests.h"
#include "boss/BossDamageReward.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/SheetSprites.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";

float len(float v) { return uiScaled(v); }

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, len(size));
}
}  // namespace

WBDRankLayer* WBDRankLayer::create() { return engine::createNode<WBDRankLayer>(); }

WBDRankLayer::~WBDRankLayer() = default;

bool WBDRankLayer::init() {
  if (!engine::Layer::init()) return false;
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(m_visibleSize);
  m_pRootPanel = engine::ui::Layout::create();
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
  m_pRankList->setContentSize(engine::Size(len(1196), len(816)));
  m_pRankList->setClippingEnabled(true);
  m_pRankList->setAnchorPoint(Vec2::ZERO);
  m_pRankList->setPosition(Vec2(len(87), len(105)));
  m_pRankList->setBounceEnabled(false);
  m_pRankList->setItemsMargin(len(5));
  m_pRankList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pRankList->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pRootPanel->addChild(m_pRankList);

  setName(kName);
  setLocalZOrder(LAYER_TAG_SUBSCREEN_Z);
  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_SUBSCREEN_Z);
  }
  runOpenAction();
  return true;
}

bool WBDRankLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void WBDRankLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRootPanel, touch);
}

void WBDRankLayer::runOpenAction() {
  PanelFrame::runOpenAction(m_pRootPanel, m_fScale, [this] { initUIInfo(); });
}

void WBDRankLayer::initUIInfo() {
  baserequests::Send(164, baserequests::WithIdentity<msg::get_bb_rank_send>());
}

void WBDRankLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 164) return;
  if (getParent() == nullptr) {
    engine::log("WBDRankLayer: message %d after the pop-up left, ignored", cmd);
    return;
  }
  msg::get_bb_rank_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  m_reply = reply;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  initData();
}

void WBDRankLayer::initData() {
  // A second reply redraws rather than stacking a second set of rows.
  if (engine::Node* old = m_pRootPanel->getChildByName("rank_title")) old->removeFromParent();
  m_pRankList->removeAllItems();
  engine::Label* title = label(CMsgTxt::getMsgTxt(405), 50);
  title->setName("rank_title");
  title->setPosition(Vec2(len(695), len(1007)));
  m_pRootPanel->addChild(title);
  for (const msg::bb_rank& entry : m_reply.rank_list()) m_pRankList->pushBackCustomItem(initMode(entry));
  for (int p = m_reply.rank_list_size() + 1; p <= kMinRows; ++p) {
    msg::bb_rank empty;
    empty.set_pos(p);
    empty.set_damage(0);
    m_pRankList->pushBackCustomItem(initMode(empty));
  }
}

engine::ui::Widget* WBDRankLayer::initMode(const msg::bb_rank& entry) {
  msg::resource_info reward;
  if (BossDamageReward* rewards = BossDamageReward::getBossDamageReward()) {
    reward = rewards->getReward(BossDamageReward::REWARD_RANK, entry.pos(), m_nBossID);
  }
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(len(1166), len(218)));
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("bossz_pmjl_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("bossz_pmjl_bgk"));
  auto text = [&](const std::string& t, float x, Vec2 anchor) {
    engine::Label* l = label(t, 30);
    l->setAnchorPoint(anchor);
    l->setPosition(Vec2(len(x), len(194)));
    row->addChild(l);
  };
  text("NO." + std::to_string(entry.pos()), 248, Vec2(0.5f, 0.5f));
  text(entry.name(), 422, Vec2(0.5f, 0.5f));
  text(CMsgTxt::getMsgTxt(1157), 687, Vec2(0.5f, 0.5f));
  text(std::to_string(entry.damage()), 736, Vec2(0, 0.5f));
  static const float kPlaces[kIconPlaces] = {94, 328, 583, 817};
  const auto parts = BossDamageReward::rewardParts(reward);
  if (parts.size() > static_cast<size_t>(kIconPlaces)) {
    engine::log("WBDRankLayer: place %d has %d rewards, the first %d shown", entry.pos(),
                static_cast<int>(parts.size()), kIconPlaces);
  }
  for (size_t k = 0; k < parts.size() && k < static_cast<size_t>(kIconPlaces); ++k) {
    engine::Sprite* icon = createRes(parts[k].first, parts[k].second);
    icon->setPosition(Vec2(len(kPlaces[k]), len(51)));
    row->addChild(icon);
  }
  return row;
}

engine::Sprite* WBDRankLayer::createRes(RESOURCE_TYPE type, int amount) {
  engine::Sprite* icon = frameSprite(ShareFunction::getResourcePicName(type));
  icon->setAnchorPoint(Vec2::ZERO);
  engine::Label* num = label(std::to_string(amount), 30);
  num->setAnchorPoint(Vec2(0, 0.5f));
  num->setPosition(Vec2(len(80), len(33)));
  icon->addChild(num);
  return icon;
}
