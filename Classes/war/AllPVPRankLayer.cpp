#include "war/AllPVPRankLayer.h"

#include <utility>
#include <vector>

#include "base/BaseRequests.h"
#include "boss/BossDamageReward.h"
#include "boss/WBDRankLayer.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";
constexpr float kOpenTime = 0.25f;

float len(float v) { return uiScaled(v); }

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, len(size));
}

// The reward's kinds in the row's order: the world boss's eight, then the
// freeze and mind points.
std::vector<std::pair<RESOURCE_TYPE, int>> rewardKinds(const msg::resource_info& reward) {
  auto parts = BossDamageReward::rewardParts(reward);
  if (reward.freeze_point() != 0) parts.emplace_back(RES_FREEZE_POINT, reward.freeze_point());
  if (reward.mind_point() != 0) parts.emplace_back(RES_MIND_POINT, reward.mind_point());
  return parts;
}
}  // namespace

AllPVPRankLayer* AllPVPRankLayer::create() { return engine::createNode<AllPVPRankLayer>(); }

AllPVPRankLayer::~AllPVPRankLayer() {
  if (!m_sSheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sSheet);
}

bool AllPVPRankLayer::init() {
  if (!engine::Layer::init()) return false;
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sSheet = ui->getPlist("WorldBossLayer", RESOLUTION);
  if (m_sSheet.empty()) {
    engine::log("AllPVPRankLayer: no sheet named for WorldBossLayer");
  } else {
    loadSheet(m_sSheet, kName);
  }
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
  // The first touch event already closes: a press is enough.
  close->addTouchEventListener(
      [this](engine::Ref*, engine::ui::Widget::TouchEventType) { closeSelf(); });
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

  setName(kName);
  setLocalZOrder(LAYER_TAG_SUBSCREEN_Z);
  LayerTouch touches;
  touches.attach(this, true);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, LAYER_TAG_SUBSCREEN_Z);
  }
  runOpenAction();
  return true;
}

void AllPVPRankLayer::closeSelf() {
  if (getParent() == nullptr || m_bClosing) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}

bool AllPVPRankLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void AllPVPRankLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr) return;
  const Vec2 at = convertToNodeSpace(touch->getLocation());
  if (!m_pRootPanel->getBoundingBox().containsPoint(at)) closeSelf();
}

void AllPVPRankLayer::runOpenAction() {
  m_pRootPanel->setScaleX(0);
  auto self = engine::hold(this);
  m_pRootPanel->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::ScaleTo::create(kOpenTime, m_fScale, m_fScale),
                            engine::FadeIn::create(kOpenTime)),
      engine::CallFunc::create([this, self] {
        if (getParent() != nullptr) initUIInfo();
      })));
}

void AllPVPRankLayer::initUIInfo() {
  baserequests::Send(295, baserequests::WithIdentity<msg::get_allpvp_rank_send>());
}

void AllPVPRankLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 295) return;
  if (getParent() == nullptr) {
    engine::log("AllPVPRankLayer: message %d after the window left, ignored", cmd);
    return;
  }
  msg::get_allpvp_rank_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  m_reply = reply;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  initData();
}

void AllPVPRankLayer::initData() {
  // A second reply (the late answer to an earlier window) replaces the
  // title and the rows rather than stacking a second set.
  if (engine::Node* old = m_pRootPanel->getChildByName("rank_title")) old->removeFromParent();
  m_pRankList->removeAllItems();
  engine::Label* title = label(CMsgTxt::getMsgTxt(405), 50);
  title->setName("rank_title");
  title->setPosition(Vec2(len(695), len(1007)));
  m_pRootPanel->addChild(title);
  for (const msg::allpvp_rank& entry : m_reply.rank_list()) {
    m_pRankList->pushBackCustomItem(initMode(entry));
  }
}

engine::ui::Widget* AllPVPRankLayer::initMode(const msg::allpvp_rank& entry) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(len(1166), len(218)));
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("bossz_pmjl_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("bossz_pmjl_bgk"));
  auto text = [&](const std::string& t, const char* name, float x, Vec2 anchor) {
    engine::Label* l = label(t, 30);
    l->setName(name);
    l->setAnchorPoint(anchor);
    l->setPosition(Vec2(len(x), len(218 - 24)));
    row->addChild(l);
  };
  std::string player;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(1600), {entry.sid()}, entry.name(), player);
  text("NO." + std::to_string(entry.pos()), "pos_lab", 200, Vec2(1, 0.5f));
  text(player, "name_lab", 250, Vec2(0, 0.5f));
  text(CMsgTxt::getMsgTxt(1602), "score_title", 687, Vec2(0.5f, 0.5f));
  text(std::to_string(entry.score()), "score_lab", 736, Vec2(0, 0.5f));
  static const Vec2 kPlaces[kIconPlaces] = {{94, 70},  {328, 70}, {583, 70}, {817, 70},
                                            {94, 10},  {328, 10}, {583, 10}, {817, 10}};
  const auto parts = rewardKinds(entry.reward());
  if (parts.size() > static_cast<size_t>(kIconPlaces)) {
    engine::log("AllPVPRankLayer: place %d has %d reward kinds, the first %d shown", entry.pos(),
                static_cast<int>(parts.size()), kIconPlaces);
  }
  for (size_t k = 0; k < parts.size() && k < static_cast<size_t>(kIconPlaces); ++k) {
    engine::Sprite* icon = createRes(parts[k].first, parts[k].second);
    icon->setName("reward_icon");
    icon->setPosition(Vec2(len(kPlaces[k].x), len(kPlaces[k].y)));
    row->addChild(icon);
  }
  return row;
}

engine::Sprite* AllPVPRankLayer::createRes(RESOURCE_TYPE type, int amount) {
  return WBDRankLayer::createRes(type, amount);
}
