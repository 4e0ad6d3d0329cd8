/*
 * Builds the elite map from a base list and carries one pick from the touch to the battle.
 * initWithData loads the sheets, puts the layer into the running scene and lays the bases out page
 * by page. A touched base goes through selectItemEvent, showPriceDialog and sendPick; the reply
 * comes back through msgRecvCallbacks and onPick, and goBattle swaps the screens. m_nPickedBase
 * carries the choice along that path, m_awaited ties a reply to a request, and m_bLeaving closes
 * the path once a pick is granted. Callbacks that outlive a touch hold the layer and check that it
 * still has a parent.
 */
#include "campaign/EliteSelectLayer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/EliteBattleLayer.h"
#include "data/CMsgTxt.h"
#include "data/CPveInfo.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "progression/VIPLayer.h"
#include "session/CTransitionLayer.h"
#include "social/UserInfoLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {
const char* const kName = "EliteSelectLayer";
const char* const kBattleSheetOwner = "LegionBattleBaseLayer";
const char* const kBasePrefix = "item_btn_";
constexpr int kCloseSound = 110;
constexpr int kPriceText = 230;
constexpr int kAttackCountText = 895;
constexpr float kPageScale = 5.0f / 6.0f;

std::string sheetOf(const char* screen) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(screen, RESOLUTION) : std::string();
}

// Falls back to the visible size unless both sides of DEFAULT_RESOLUTION are positive, so page
// pictures are not laid out against a zero height.
engine::Size designSize(const engine::Size& visible) {
  return DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION : visible;
}
}  // namespace

// With no bases in the reply the page count is (0 + 9) / 10 = 0, so the map opens with its bar and
// no page.
EliteSelectLayer* EliteSelectLayer::create() {
  msg::get_elite_base_list_reply empty;
  empty.mutable_reply()->set_err_no(0);
  return createWithData(empty);
}

EliteSelectLayer* EliteSelectLayer::createWithData(const msg::get_elite_base_list_reply& reply) {
  return engine::createWith<EliteSelectLayer>(
      [&](EliteSelectLayer* layer) { return layer->initWithData(reply); });
}

EliteSelectLayer* EliteSelectLayer::getEliteSelectLayer() {
  return ScreenOpener::findInRunningScene<EliteSelectLayer>(kName);
}

EliteSelectLayer::~EliteSelectLayer() {
  // False when initWithData gave up early. Both of its failure exits come before the sheets are
  // loaded and the open event is raised, so there is nothing to undo.
  if (!m_bReported) return;
  LuaFunc::callLayerClose(LAYER_TAG_ELITE_SELECT);
  // The battle sheet stays: the elite battle screen draws from it.
  const std::string plist = sheetOf(kName);
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool EliteSelectLayer::initWithData(const msg::get_elite_base_list_reply& reply) {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  loadSheet(sheetOf(kName), kName);
  loadSheet(sheetOf(kBattleSheetOwner), kName);
  initMapView();
  initUIView();

  attachPaging();

  setTag(LAYER_TAG_ELITE_SELECT);
  scene->addChild(this, kZOrder, LAYER_TAG_ELITE_SELECT);
  setName(kName);
  // Set together with the open event, so that the destructor raises exactly one close event for
  // it.
  m_bReported = true;
  LuaFunc::callLayerOpen(LAYER_TAG_ELITE_SELECT);
  if (auto* transition = dynamic_cast<CTransitionLayer*>(scene->getChildByTag(LAYER_TAG_TRANSITION)))
    transition->stopTrans();
  // Has to follow initUIView: refresh() fills labels that exist only after the bar is built.
  updateRes();
  createBaseByList(reply);
  return true;
}

void EliteSelectLayer::initUIView() { buildTopBar(kName, CampaignTopBar::kFromCloseButton); }

void EliteSelectLayer::updateRes() { m_topBar.refresh(); }

void EliteSelectLayer::createBaseByList(const msg::get_elite_base_list_reply& reply) {
  // The map keeps its own copy because the list is read again after this call: showPriceDialog
  // takes the cost from it on each touch.
  m_baseList.CopyFrom(reply);
  m_nBaseCount = reply.elite_list_size();
  // Rounds up, so a part-filled last page counts: 23 bases give (23 + 9) / 10 = 3 pages. The pager
  // counts pages from 1, while the containers and pictures below are numbered from 0.
  m_pager.setPageCount((m_nBaseCount + kBasesPerPage - 1) / kBasesPerPage);
  m_pager.setCurrentPage(1);
  m_pageSize = m_visibleSize;
  const engine::Size design = designSize(m_visibleSize);
  for (int p = 0; p < m_pager.getPageCount(); ++p) {
    engine::ui::Layout* page = addPage(p);
    engine::Sprite* picture = StagePager::pagePicture(p, design, kName);
    picture->setPosition(engine::Vec2(page->getContentSize().width / 2, design.height / 2));
    picture->setName(ShareFunction::formatInt("pve_%d", p));
    picture->setScale(kPageScale);
    // The picture gets the same tag as its page container; baseButton walks down through both by
    // p.
    picture->setTag(p);
    page->addChild(picture);
    initOneMap(picture, p);
  }
  updateFlag();
}

void EliteSelectLayer::initOneMap(engine::Node* picture, int page) {
  CPveInfo* stages = CPveInfo::getPveInfo();
  // The last page may be short: with 23 bases, page 2 runs from 20 to min(30, 23) = 23, which
  // makes three buttons.
  const int end = std::min(kBasesPerPage * page + kBasesPerPage, m_nBaseCount);
  for (int i = kBasesPerPage * page; i < end; ++i) {
    const auto& base = m_baseList.elite_list(i);
    // A base beyond the campaign's stages stands at its slot of the first page.
    int stage = i + 1;
    // Example: the base at i = 57, when the campaign has no stage 58, takes the place of stage 57
    // % 10 + 1 = 8. It stays on its own page; only the position is borrowed.
    if (stages == nullptr || stages->getInfo(stage) == nullptr) stage = i % kBasesPerPage + 1;
    const engine::Vec2 at = stages != nullptr ? stages->getpos(stage) * uiScale() : engine::Vec2::ZERO;
    auto* button = engine::ui::Button::create("jtz_wfzy_tb.png", "jtz_wfzy_tb.png", "jtz_wfzy_tb.png",
                                              engine::ui::Widget::TextureResType::PLIST);
    // The id is stored twice for two readers: selectItemEvent takes the number from the user data,
    // and baseButton finds the button by the name.
    setUserInt(button, base.id());
    button->setName(kBasePrefix + std::to_string(base.id()));
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectItemEvent(sender, type); });
    button->setPressedActionEnabled(true);
    button->setAnchorPoint(engine::Vec2::ZERO);
    button->setPosition(at);
    picture->addChild(button, 10);
    engine::Label* owner =
        engine::Label::createWithSystemFont(base.nickname(), "Microsoft YaHei", uiScaled(36));
    owner->setColor(engine::Color3B(0, 255, 0));
    // The nickname is a child of the picture, not of the button, so it needs the button's position
    // added. The count label, a child of the button at (160, 280), ends up 40 design units below
    // it.
    owner->setPosition(at + engine::Vec2(160, 320) * uiScale());
    owner->setName("owner_lab");
    picture->addChild(owner, 20);
    createAttackTimes(button, base.attack_num(), base.attack_per());
  }
}

// Updates the label "num" if the button already has one and creates it otherwise, so a repeated
// call does not stack labels. If the text cannot take both numbers, the raw pattern is shown.
void EliteSelectLayer::createAttackTimes(engine::Node* button, int attackNum, int attackPer) {
  const std::string pattern = CMsgTxt::getMsgTxt(kAttackCountText);
  std::string text;
  if (!ShareFunction::formatInts(pattern, {attackNum, attackPer}, text)) text = pattern;
  if (auto* shown = dynamic_cast<engine::Label*>(button->getChildByName("num"))) {
    shown->setString(text);
    return;
  }
  engine::Label* count = engine::Label::createWithSystemFont(text, "Microsoft YaHei", uiScaled(36));
  count->setName("num");
  count->setPosition(engine::Vec2(160, 280) * uiScale());
  button->addChild(count);
}

engine::Node* EliteSelectLayer::baseButton(int id) const {
  if (m_pMapView == nullptr) return nullptr;
  // An id says nothing about its page, since bases are placed by their order in the list, so the
  // pages are searched one after another.
  for (int p = 0; p < m_pager.getPageCount(); ++p) {
    engine::Node* page = m_pMapView->getChildByTag(p);
    engine::Node* picture = page != nullptr ? page->getChildByTag(p) : nullptr;
    if (picture == nullptr) continue;
    if (engine::Node* button = picture->getChildByName(kBasePrefix + std::to_string(id))) return button;
  }
  return nullptr;
}

void EliteSelectLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "close_btn") {
    closeFromTouch();
    return;
  }
  if (name.find(kBasePrefix) == std::string::npos) return;
  const int id = userInt(node);
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  // A true result ends the touch here, and the tip may lead back into showPriceDialog. Without a
  // home base layer the check is skipped and the price is asked at once.
  if (base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, id, 0, nullptr)) return;
  showPriceDialog(id);
}

void EliteSelectLayer::showPriceDialog(int id) {
  // Must come before the assignment: goBattle passes m_nPickedBase on when the transition calls
  // back. If base 12 was granted and a touch on 15 got through, 12's battle data would be opened
  // with id 15.
  if (m_bLeaving) return;
  m_nPickedBase = id;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  const int cost = m_baseList.cost();
  const std::string pattern = CMsgTxt::getMsgTxt(kPriceText);
  std::string text;
  if (!ShareFunction::formatInts(pattern, {cost}, text)) text = pattern;
  tips->setDesc(text);
  tips->setCost(cost, RES_DIAMOND);
  // Keeps the map alive as long as the dialog has the callback. Alive does not mean on screen,
  // hence the parent check before sending.
  auto keep = engine::hold(this);
  // The base is read when OK is pressed: the one touched last.
  tips->setCallFunc([this, keep] {
    if (getParent() != nullptr) sendPick();
  });
}

void EliteSelectLayer::sendPick() {
  auto request = baserequests::WithIdentity<msg::elite_pick_enemy_send>();
  request.set_elite_id(m_nPickedBase);
  // Sending through m_awaited is what lets the reply in: msgRecvCallbacks drops a 281 for which
  // take() finds no request.
  m_awaited.send(281, request);
}

void EliteSelectLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || type != engine::ui::Widget::TouchEventType::ENDED) return;
  // Only the level badge's name leads anywhere; a touch on another sender passes without effect.
  if (node->getName() == "btn_exp") UserInfoLayer::createWithFindUid(IPublicData::m_nUID);
}

void EliteSelectLayer::pressCallback(engine::Ref*) { VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE); }

void EliteSelectLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 281) return;
  // A dialog's or the transition's callback may still hold this map after
  // it left the scene: it starts no battle then.
  if (getParent() == nullptr) {
    engine::log("EliteSelectLayer: reply %d after the map left, ignored", cmd);
    return;
  }
  // Only the answer to a pick sent: another would start a battle (and take
  // its price) the player never asked for.
  if (!m_awaited.take(cmd)) return;
  onPick(data, len);
}

// A reply that cannot be parsed or carries an error returns before m_bLeaving is set, so the
// player can pick again.
void EliteSelectLayer::onPick(const void* data, int len) {
  msg::elite_pick_enemy_reply reply;
  if (!baserequests::parsed(281, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  // One hand-over, however many grants come before it.
  if (m_bLeaving) {
    engine::log("EliteSelectLayer: a second pick while the battle opens, ignored");
    return;
  }
  // Set before the transition is created, so that touches and further replies are turned away
  // while it runs. It is not cleared again; the map is on its way out.
  m_bLeaving = true;
  auto keep = engine::hold(this);
  // The reply is captured by value because the local one is gone when the transition calls back.
  // If no transition can be made, goBattle runs directly; otherwise the map would stay with
  // m_bLeaving set and accept no further pick.
  if (CTransitionLayer::createWithCallback([this, keep, reply] { goBattle(reply); }) == nullptr) {
    engine::log("EliteSelectLayer: no transition; the battle opens at once");
    goBattle(reply);
  }
}

// Runs some time after the grant, so the scene and the map's place in it are checked afresh before
// anything is removed or written.
void EliteSelectLayer::goBattle(const msg::elite_pick_enemy_reply& reply) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (getParent() == nullptr || scene == nullptr) {
    engine::log("EliteSelectLayer: the map left before its battle opened");
    return;
  }
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  // The shared battle data is filled before the screen is made, and the screen is given this copy,
  // not the reply's, which lasts only as long as its callback.
  IPublicData::m_battle_info = reply.battle_info();
  IPublicData::m_nBattleType = BATTLE_ELITE;
  EliteBattleLayer* battle = createBattle(IPublicData::m_battle_info, m_nPickedBase);
  if (battle != nullptr) {
    scene->addChild(battle, EliteBattleLayer::kZOrder, EliteBattleLayer::kTag);
  } else {
    // Never an empty main scene: the player is back on the home base.
    engine::log("EliteSelectLayer: the elite battle screen was not made; back to the home base");
    if (CBaseLayer::getBaseLayer() == nullptr) CBaseLayer::create();
  }
  // Comes last and on both outcomes. Removing the map here does not destroy it in the middle of
  // this call, because the caller's `keep` still holds it.
  if (engine::Node* map = scene->getChildByTag(LAYER_TAG_ELITE_SELECT)) map->removeFromParent();
}

EliteBattleLayer* EliteSelectLayer::createBattle(const msg::battle_start_info& info, int eliteId) {
  return EliteBattleLayer::createWithData(info, eliteId);
}
