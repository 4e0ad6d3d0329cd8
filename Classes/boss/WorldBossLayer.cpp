#include "boss/WorldBossLayer.h"

#include <algorithm>

#include "arena/JJCRuleLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BossBattleLayer.h"
#include "boss/BossDamageReward.h"
#include "boss/WBDRankLayer.h"
#include "data/CBossData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillDataXml.h"
#include "data/CSysParam.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "session/CTransitionLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/ResourceType.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

using engine::Vec2;

namespace {

const char* const kFont = "Microsoft YaHei";

float len(float v) { return uiScaled(v); }

engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, len(size));
}

std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(WorldBossLayer::kName, RESOLUTION) : std::string();
}

// A message text used as a format with integers; "" when it is refused.
std::string formatText(int text, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(text), args, out);
  return out;
}

// The frame name of `format` with `id` when the frame is loaded; "" and one
// log line otherwise.
std::string numberedFrame(const char* format, int id) {
  const std::string name = ShareFunction::formatInt(format, id);
  if (name.empty() || engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) == nullptr) {
    engine::log("WorldBossLayer: no frame %s, left out", name.c_str());
    return std::string();
  }
  return name;
}

engine::ui::Button* panelButton(const std::string& picture, const std::string& name) {
  auto* button = engine::ui::Button::create(picture, picture, picture,
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setName(name);
  button->setPressedActionEnabled(true);
  return button;
}
}  // namespace

WorldBossLayer* WorldBossLayer::create() { return engine::createNode<WorldBossLayer>(); }

WorldBossLayer* WorldBossLayer::getWorldBossLayer() {
  return ScreenOpener::findInRunningScene<WorldBossLayer>(kName);
}

WorldBossLayer::~WorldBossLayer() {
  // The cache counts each sheet's users: the shared one stays for the
  // screens that loaded it too.
  for (const std::string& sheet : m_vecSheets) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
  }
  delete m_pEncrpt;
}

bool WorldBossLayer::init() {
  engine::log("before WorldBossLayer::init");
  if (!engine::Layer::init()) return false;
  m_pEncrpt = new IntEncrpt();
  m_vecSheets = {sheet(), ShareFunction::formatInt("ui/ty_pic@%d.plist", RESOLUTION)};
  for (const std::string& sheet : m_vecSheets) loadSheet(sheet, kName);
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(m_visibleSize);

  m_pRootPanel = engine::ui::Layout::create();
  m_pRootPanel->setContentSize(engine::Size(len(1794), len(1164)));
  m_pRootPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pRootPanel->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pRootPanel->setScale(m_fScale);
  m_pRootPanel->setBackGroundImageScale9Enabled(true);
  m_pRootPanel->setBackGroundImage("tymb_xxmb2_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pRootPanel->setBackGroundImageCapInsets(engine::Rect(len(140), len(140), len(60), len(100)));
  addChild(m_pRootPanel);

  m_pCloseBtn = panelButton("tyan_hb_gb_btn.png", "close_btn");
  m_pCloseBtn->setPressedActionEnabled(false);
  m_pCloseBtn->setPosition(Vec2(len(1726), len(1102)));
  PanelFrame::closeOnAnyTouch(m_pCloseBtn, this);
  m_pRootPanel->addChild(m_pCloseBtn);

  setLocalZOrder(LAYER_TAG_SCREEN_Z);
  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  setName(kName);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_SCREEN_Z, getTag(), kName);
  runOpenAction();
  engine::log("after WorldBossLayer::init");
  return true;
}

bool WorldBossLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void WorldBossLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRootPanel, touch);
}

void WorldBossLayer::runOpenAction() {
  // The opening outlives nothing: it runs on the screen's own panel.
  PanelFrame::runOpenAction(m_pRootPanel, m_fScale, [this] { initUIInfo(); });
}

engine::ui::Button* WorldBossLayer::getButton(const std::string& name) const {
  for (engine::ui::Button* b :
       {m_pBattleBtn, m_pRankBtn, m_pRuleBtn, m_pLeftBtn, m_pRightBtn, m_pCloseBtn}) {
    if (b != nullptr && b->getName() == name) return b;
  }
  return nullptr;
}

void WorldBossLayer::initUIInfo() {
  if (m_pBattleBtn != nullptr) return;  // built once
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectItemEvent(sender, type);
  };
  auto place = [&](engine::Node* node, float x, float y, Vec2 anchor = Vec2(0.5f, 0.5f)) {
    node->setAnchorPoint(anchor);
    node->setPosition(Vec2(len(x), len(y)));
    m_pRootPanel->addChild(node);
  };

  m_pBossSp = frameSprite(ShareFunction::formatInt("bossz_%d.png", kWorldBoss));
  m_pBossSp->setName("boss_sp");
  place(m_pBossSp, 415, 753);
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setScaleX(0.5f);
  place(line, 115, 400, Vec2::ZERO);
  engine::Sprite* frame = frameSprite("yyhd_jl_bgk.png");
  frame->setScale(1.6f);
  place(frame, 414, 350);
  m_pNameLab = label(CMsgTxt::getMsgTxt(1152), 30);
  m_pNameLab->setColor(engine::Color3B(0, 255, 0));
  place(m_pNameLab, 415, 370);
  m_pTimesLab = label("", 30);
  m_pTimesLab->setColor(engine::Color3B(0, 255, 0));
  place(m_pTimesLab, 400, 332);

  auto titled = [&](const std::string& picture, const std::string& name, int text) {
    engine::ui::Button* b = panelButton(picture, name);
    b->setTitleText(CMsgTxt::getMsgTxt(text));
    b->setTitleFontName(kFont);
    b->setTitleFontSize(len(36));
    b->addTouchEventListener(handler);
    return b;
  };
  m_pRuleBtn = titled("tyan_ls_hb_btn.png", "rule_btn", 1154);
  place(m_pRuleBtn, 218, 23, Vec2::ZERO);
  m_pBattleBtn = titled("tyan_hs_hb_btn.png", "battle_btn", 1155);
  m_pBattleBtn->setScale(1.2f);
  place(m_pBattleBtn, 708, 23, Vec2::ZERO);
  m_pRankBtn = titled("tyan_ls_hb_btn.png", "rank_btn", 405);
  place(m_pRankBtn, 1241, 23, Vec2::ZERO);

  m_pHpLab = label("", 36);
  m_pHpLab->setColor(engine::Color3B(255, 255, 0));
  place(m_pHpLab, 787, 229);
  place(label(CMsgTxt::getMsgTxt(1175), 36), 1279, 1051);
  for (float y : {1017.f, 802.f}) {
    engine::Sprite* sep = frameSprite("tymb_fgx.png");
    sep->setScaleX(0.65f);
    place(sep, 1280, y);
  }
  m_pDescLab = label("", 30);
  m_pDescLab->setDimensions(len(748), len(194));
  m_pDescLab->setMaxLineWidth(len(748));
  m_pDescLab->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  m_pDescLab->setLineBreakWithoutSpace(true);
  place(m_pDescLab, 906, 908, Vec2(0, 0.5f));
  place(label(CMsgTxt::getMsgTxt(1151), 36), 1279, 712);

  const engine::Size panel = m_pRootPanel->getContentSize();
  m_pLeftBtn = panelButton("tyan_mbqh_right_btn.png", "select_btn_left");
  m_pLeftBtn->setFlippedX(true);
  setUserInt(m_pLeftBtn, -1);
  m_pLeftBtn->setPosition(Vec2(10, panel.height / 2));
  m_pLeftBtn->setVisible(false);
  m_pLeftBtn->addTouchEventListener(handler);
  m_pRootPanel->addChild(m_pLeftBtn);
  m_pRightBtn = panelButton("tyan_mbqh_right_btn.png", "select_btn_right");
  setUserInt(m_pRightBtn, 1);
  m_pRightBtn->setPosition(Vec2(panel.width - 10, panel.height / 2));
  m_pRightBtn->addTouchEventListener(handler);
  m_pRootPanel->addChild(m_pRightBtn);

  // A reply that came before the content (the fight's own tests deliver at
  // once) is drawn now.
  showCurrent();
  baserequests::Send(160, baserequests::WithIdentity<msg::get_bb_info_send>());
}

void WorldBossLayer::showCurrent() {
  if (inList()) initData(m_vecBosses[static_cast<size_t>(m_nCurIndex)]);
}

void WorldBossLayer::initData(const Entry& entry) {
  if (m_pBattleBtn == nullptr) return;  // the content comes with the opening's end
  const int id = entry.boss_id();
  const bool world = id == kWorldBoss;
  // A boss without its picture is left out, never shown in the last boss's.
  if (engine::Sprite* picture = frameSpriteIfAny(ShareFunction::formatInt("bossz_%d.png", id), "WorldBossLayer")) {
    m_pBossSp->setSpriteFrame(picture->getSpriteFrame());
    if (m_pBossSp->getTexture() != nullptr) m_pBossSp->getTexture()->setAliasTexParameters();
    m_pBossSp->setVisible(true);
  } else {
    m_pBossSp->setVisible(false);
  }
  m_pNameLab->setString(CMsgTxt::getMsgTxt(world ? 1152 : 1182));
  m_pTimesLab->setString(formatText(1156, {entry.num_cur()}));
  m_pRankBtn->setVisible(world);
  m_pHpLab->setString(world ? formatText(1174, {entry.hp()})
                            : formatText(1179, {m_pEncrpt->decrypt(entry.hp())}));
  CBossData* bosses = CBossData::getBossData();
  m_pDescLab->setString(bosses != nullptr ? bosses->getDesc(id, 1) : std::string());

  // One button per skill type, the first id of each type standing for it.
  std::vector<int> types;
  std::vector<int> shown;
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  for (int skill : entry.skill_id_list()) {
    const int type = skills != nullptr ? skills->getSkillType(skill) : 0;
    if (std::find(types.begin(), types.end(), type) != types.end()) continue;
    types.push_back(type);
    shown.push_back(skill);
  }
  for (engine::Sprite* slot : m_vecSkillBg) slot->removeFromParent();
  m_vecSkillBg.clear();
  if (m_pSkillInfo != nullptr) {
    m_pSkillInfo->removeFromParent();
    m_pSkillInfo = nullptr;
  }
  for (int i = 0; i < kSkillSlots; ++i) {
    engine::Sprite* slot = frameSprite("bossz_jn_bg.png");
    slot->setAnchorPoint(Vec2::ZERO);
    slot->setPosition(Vec2(len(913 + (i % 4) * 191.f), len(502 - (i / 4) * 194.f)));
    m_pRootPanel->addChild(slot);
    m_vecSkillBg.push_back(slot);
  }
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectItemEvent(sender, type);
  };
  for (size_t k = 0; k < shown.size() && k < m_vecSkillBg.size(); ++k) {
    const std::string picture = numberedFrame("bossz_jn_%d.png", shown[k]);
    if (picture.empty()) continue;
    engine::ui::Button* icon = panelButton(picture, "skill_btn");
    icon->setPressedActionEnabled(false);
    setUserInt(icon, shown[k]);
    icon->addTouchEventListener(handler);
    const engine::Size size = m_vecSkillBg[k]->getContentSize();
    icon->setPosition(Vec2(size.width / 2, size.height / 2));
    m_vecSkillBg[k]->addChild(icon);
  }

  if (entry.status() != 0) {
    m_pBattleBtn->setTouchEnabled(true);
    ShareFunction::removeNodeGray(m_pBattleBtn->getRendererNormal());
  } else {
    m_pBattleBtn->setTouchEnabled(false);
    ShareFunction::addNodeGray(m_pBattleBtn->getRendererNormal());
  }
  const int last = static_cast<int>(m_vecBosses.size()) - 1;
  m_pLeftBtn->setVisible(m_nCurIndex > 0);
  m_pRightBtn->setVisible(m_nCurIndex == 0 || m_nCurIndex < last);
}

void WorldBossLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  using T = engine::ui::Widget::TouchEventType;
  if (name == "skill_btn") {
    if (type == T::BEGAN) {
      createSkillInfo(widget, userInt(widget));
    } else if ((type == T::ENDED || type == T::CANCELED) && m_pSkillInfo != nullptr) {
      m_pSkillInfo->removeFromParent();
      m_pSkillInfo = nullptr;
    }
    return;
  }
  if (type != T::ENDED) return;
  if (name == "rule_btn") {
    createRuleLayer();
  } else if (name == "rank_btn") {
    if (!inList()) return;
    if (WBDRankLayer* rank = WBDRankLayer::create()) {
      rank->setBossID(m_vecBosses[static_cast<size_t>(m_nCurIndex)].boss_id());
    }
  } else if (name.find("select_btn") != std::string::npos) {
    selectBoss(userInt(widget));
  } else if (name == "battle_btn") {
    startBattle();
  }
}

WorldBossLayer::Entry* WorldBossLayer::findEntry(int bossId) {
  for (Entry& e : m_vecBosses) {
    if (e.boss_id() == bossId) return &e;
  }
  return nullptr;
}

int WorldBossLayer::handedHp(const Entry& entry) const {
  return entry.boss_id() == kWorldBoss ? 0 : m_pEncrpt->decrypt(entry.hp());
}

void WorldBossLayer::selectBoss(int step) {
  const int size = static_cast<int>(m_vecBosses.size());
  // The index stops at the list's size: a repeated press past the end asks
  // again rather than climbing, so the next 166 shows its first new boss.
  m_nCurIndex = std::max(0, std::min(size, m_nCurIndex + step));
  if (inList()) {
    showCurrent();
  } else {
    baserequests::Send(166, baserequests::WithIdentity<msg::get_bb_info_ex_send>());
  }
}

void WorldBossLayer::offerPurchase(const Entry& entry) {
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  if (entry.buy_num() <= 0) {
    tips->setDesc(CMsgTxt::getMsgTxt(540));
    return;
  }
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int level = std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff);
  const int limit = vip != nullptr ? vip->getBossBattleBuyTime(level) : 0;
  tips->setTwoBtnType();
  tips->setDesc(formatText(
      1159, {entry.buy_cost(), CSysParam::worldBossBuyAddTimes(), entry.buy_num(), limit}));
  tips->setCost(entry.buy_cost(), RES_DIAMOND);
  // The boss is the one the dialog was opened for: a reply while it is up
  // may move the current index.
  const int bossId = entry.boss_id();
  // Only this screen reads the purchase's reply: once it has gone, OK buys
  // nothing.
  auto self = engine::hold(this);
  tips->setCallFunc([this, self, bossId] {
    if (getParent() == nullptr) {
      engine::log("WorldBossLayer: purchase confirmed after the screen left, nothing sent");
      return;
    }
    auto request = baserequests::WithIdentity<msg::buy_bb_num_send>();
    request.set_boss_id(bossId);
    m_awaited.send(163, request);
  });
}

void WorldBossLayer::startBattle() {
  if (!inList()) return;
  const Entry& entry = m_vecBosses[static_cast<size_t>(m_nCurIndex)];
  if (entry.num_cur() < 1) {
    offerPurchase(entry);
    return;
  }
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, entry.boss_id(), 0, nullptr)) {
    return;  // the troops-low dialog's go-on sends the start
  }
  sendStart(entry.boss_id());
}

void WorldBossLayer::sendStart(int bossId) {
  auto request = baserequests::WithIdentity<msg::start_bb_attack_send>();
  request.set_boss_id(bossId);
  m_awaited.send(161, request);
}

void WorldBossLayer::createSkillInfo(engine::Node* icon, int skillId) {
  if (m_pSkillInfo != nullptr) m_pSkillInfo->removeFromParent();
  auto* popup = engine::ui::Layout::create();
  popup->setContentSize(engine::Size(len(900), len(432)));
  popup->setBackGroundImageScale9Enabled(true);
  popup->setBackGroundImage("bossz_js_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  popup->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("bossz_js_bgk"));
  popup->setAnchorPoint(Vec2(1, 0.5f));
  engine::Node* slot = icon->getParent();
  if (slot != nullptr) {
    popup->setPosition(slot->getPosition() + Vec2(-3, slot->getContentSize().height / 2));
  }
  m_pRootPanel->addChild(popup, 100);
  m_pSkillInfo = popup;
  const std::string picture = numberedFrame("bossz_jn_%d.png", skillId);
  if (!picture.empty()) {
    engine::Sprite* sp = frameSprite(picture);
    sp->setPosition(Vec2(len(124), len(308)));
    popup->addChild(sp);
  }
  CSkillDataXml* skills = CSkillDataXml::getSkillDataXml();
  engine::Label* desc = label(skills != nullptr ? skills->getDesc(skillId) : std::string(), 30);
  desc->setDimensions(len(570), len(320));
  desc->setMaxLineWidth(len(570));
  desc->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  desc->setLineBreakWithoutSpace(true);
  desc->setAnchorPoint(Vec2(0, 0.5f));
  desc->setPosition(Vec2(len(238), len(215)));
  popup->addChild(desc);
}

void WorldBossLayer::createRuleLayer() {
  if (!inList()) return;
  const int id = m_vecBosses[static_cast<size_t>(m_nCurIndex)].boss_id();
  JJCRuleLayer* rules = JJCRuleLayer::create();
  if (rules == nullptr) return;
  if (id == kWorldBoss) {
    rules->setRuleMsg(1130, 13);
  } else {
    rules->setRuleMsg(1400, 10);
  }
  if (BossDamageReward* rewards = BossDamageReward::getBossDamageReward()) {
    rewards->createRuleView(rules, BossDamageReward::REWARD_DAMAGE, id);
  } else {
    engine::log("WorldBossLayer: no damage reward table, rules without rewards");
  }
}

void WorldBossLayer::startBB() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  int hp = 0;
  if (const Entry* entry = findEntry(m_startReply.boss_id())) hp = handedHp(*entry);
  if (BossBattleLayer::createWithData(m_startReply, hp) == nullptr) {
    engine::log("WorldBossLayer: the fight screen was not made");
  }
}

void WorldBossLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 160 && cmd != 161 && cmd != 163 && cmd != 165 && cmd != 166) return;
  // A callback's hold may keep this screen alive after it left the scene: it
  // still hears every reply then, and acts on none.
  if (getParent() == nullptr) {
    engine::log("WorldBossLayer: message %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 160: {
      msg::get_bb_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      Entry* entry = findEntry(reply.boss_id());
      if (entry == nullptr) {
        m_vecBosses.emplace_back();
        entry = &m_vecBosses.back();
        entry->set_status(1);
        entry->set_boss_id(reply.boss_id());
        m_nCurIndex = 0;
      } else {
        m_nCurIndex = static_cast<int>(entry - m_vecBosses.data());
      }
      entry->set_num_cur(reply.num_cur());
      entry->set_buy_num(reply.buy_num());
      entry->set_buy_cost(reply.buy_cost());
      entry->set_hp(reply.max_damage());
      entry->mutable_skill_id_list()->CopyFrom(reply.skill_id_list());
      showCurrent();
      return;
    }
    case 166: {
      msg::get_bb_info_ex_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      for (Entry received : reply.bb_info_list()) {
        received.set_hp(m_pEncrpt->encryptValue(received.hp()));
        if (Entry* held = findEntry(received.boss_id())) {
          held->set_num_cur(received.num_cur());
          held->set_buy_num(received.buy_num());
          held->set_buy_cost(received.buy_cost());
          held->set_hp(received.hp());
          held->mutable_skill_id_list()->CopyFrom(received.skill_id_list());
        } else {
          m_vecBosses.push_back(received);
        }
      }
      showCurrent();
      return;
    }
    case 161: {
      // Only the answer to a start of its own: another would open a fight
      // nobody asked for.
      if (!m_awaited.take(cmd)) return;
      msg::start_bb_attack_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      // Every fight uses the one unit manager and tile map: a second one
      // would tear the first one's map and boss down under it.
      if (m_bFightOpening || ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE) != nullptr) {
        engine::log("WorldBossLayer: a fight is open or opening, start reply dropped");
        return;
      }
      if (Entry* entry = findEntry(reply.boss_id())) {
        entry->set_num_cur(saturate::add(entry->num_cur(), -1));
        if (inList() && &m_vecBosses[static_cast<size_t>(m_nCurIndex)] == entry) initData(*entry);
      }
      m_startReply = reply;
      m_bFightOpening = true;
      // The transition may outlive this screen: the callback holds it.
      auto self = engine::hold(this);
      CTransitionLayer::createWithCallback([this, self] {
        m_bFightOpening = false;
        if (getParent() != nullptr) startBB();
      });
      return;
    }
    case 163: {
      // Only the answer to a purchase of its own: another would set
      // attempts and diamonds nobody paid for.
      if (!m_awaited.take(cmd)) return;
      msg::buy_bb_num_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      if (Entry* entry = findEntry(reply.boss_id())) {
        entry->set_num_cur(reply.num_cur());
        entry->set_buy_num(reply.buy_num());
        entry->set_buy_cost(reply.buy_cost());
        if (inList() && &m_vecBosses[static_cast<size_t>(m_nCurIndex)] == entry) initData(*entry);
      }
      IPublicData::setResource(reply.resource(), true);
      if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->initUserInfo();
      return;
    }
    case 165: {
      msg::push_bb_info_send push;
      if (!baserequests::parsed(cmd, push, data, len) || !push.has_status()) return;
      if (Entry* entry = findEntry(kWorldBoss)) {
        entry->set_status(push.status());
        if (inList() && &m_vecBosses[static_cast<size_t>(m_nCurIndex)] == entry) initData(*entry);
      }
      if (push.status() != 0) return;
      auto* battle =
          dynamic_cast<BossBattleLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE));
      if (battle != nullptr && battle->isInBattle()) battle->BattleEnd(true, true);
      return;
    }
    default:
      return;
  }
}
