/*
 * Builds the campaign's stage map with every stage greyed, then opens stages as the server's list
 * names them. init lays out pages and buttons and requests the list (45); onMissionList stores it
 * in IPublicData, colours the buttons, adds their stars and turns to the newest page. A touch goes
 * through selectItemEvent, which closes the map, claims a stage reward (48) or hands over to
 * openStage. openStage reads the stored list again, so what it shows follows the last good reply.
 * A stage id fixes both its page and its button name, and the lookups rely on that.
 */
#include "campaign/PVELevelSelectLayer.h"

#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "campaign/WipeOutLayer.h"
#include "data/CMsgTxt.h"
#include "data/CPveInfo.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "messages/msg.pb.h"
#include "session/CCommonHandleMsg.h"
#include "session/CTransitionLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {
const char* const kName = "PVELevelSelectLayer";
constexpr int kCloseSound = 110;

std::string sheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(kName, RESOLUTION) : std::string();
}

engine::Size designSize() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  return DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION
                                                                       : visible;
}
}  // namespace

// init does not put the map into the scene; that happens here, once init is done. Until then the
// map has no parent and msgRecvCallbacks ignores replies.
PVELevelSelectLayer* PVELevelSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<PVELevelSelectLayer>(),
                                         LAYER_TAG_PVE_LEVEL_SELECT, LAYER_TAG_PVE_LEVEL_SELECT,
                                         kName);
}

PVELevelSelectLayer* PVELevelSelectLayer::getPVELevelSelectLayer() {
  return ScreenOpener::findInRunningScene<PVELevelSelectLayer>(kName);
}

PVELevelSelectLayer::~PVELevelSelectLayer() {
  // Set in init just before the open event, so a map that failed earlier raises no close event and
  // plays no sound.
  if (!m_bReported) return;
  LuaFunc::callLayerClose(LAYER_TAG_PVE_LEVEL_SELECT);
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(kCloseSound, false);
}

bool PVELevelSelectLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  initMapView();

  CPveInfo* stages = CPveInfo::getPveInfo();
  m_nMaxLevel = stages != nullptr ? stages->getMaxLevel() : 0;
  // Rounds up so that a part-filled page counts: at ten stages a page, 34 levels give (34 + 9) /
  // 10 = 4. Without a stage table there are 0 levels and no pages.
  m_pager.setPageCount((m_nMaxLevel + kStagesPerPage - 1) / kStagesPerPage);
  m_pager.setCurrentPage(1);
  for (int p = 0; p < m_pager.getPageCount(); ++p) addPage(p);

  initUIView();
  // Checked before the request and the open event, so a map without its star bar neither asks for
  // the list nor reports itself open.
  if (!initStarBar()) {
    engine::log("PVELevelSelectLayer::init missing UIConfig item star_bar_bg_sp or star_max_lab");
    return false;
  }

  attachPaging();

  setTag(LAYER_TAG_PVE_LEVEL_SELECT);

  // The buttons are built only after this line, but the reply cannot overtake them: it is handled
  // only when the map has a parent, which it gets after init.
  baserequests::Send(45, baserequests::WithIdentity<msg::pve_mission_list_send>());

  initPages();
  m_bReported = true;
  LuaFunc::callLayerOpen(LAYER_TAG_PVE_LEVEL_SELECT);
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (auto* transition = dynamic_cast<CTransitionLayer*>(
          scene != nullptr ? scene->getChildByTag(LAYER_TAG_TRANSITION) : nullptr)) {
    transition->stopTrans();
  }
  updateFlag();
  return true;
}

void PVELevelSelectLayer::initPages() {
  const engine::Size design = designSize();
  // Ends at the first tag without a container, so it depends on init having added the pages with
  // tags running from 0 without a gap.
  for (int p = 0;; ++p) {
    engine::Node* page = m_pMapView->getChildByTag(p);
    if (page == nullptr) break;
    engine::Sprite* picture = StagePager::pagePicture(p, design, kName);
    picture->setPosition(engine::Vec2(page->getContentSize().width / 2, design.height / 2));
    picture->setScale(0.9f);
    picture->setName(ShareFunction::formatInt("pve_%d", p));
    picture->setTag(p);
    page->addChild(picture);
    addStageButtons(picture, p);
  }
}

void PVELevelSelectLayer::addStageButtons(engine::Node* picture, int page) {
  CPveInfo* stages = CPveInfo::getPveInfo();
  if (stages == nullptr) return;
  int n = kStagesPerPage;
  // The comparison must stay strict. At ten a page, 34 levels leave 34 % 10 = 4 buttons on page 3,
  // but with 30 levels page 2 is full: 30 < 30 is false and n stays 10, where the remainder would
  // give 0.
  if (m_nMaxLevel < kStagesPerPage * page + kStagesPerPage) n = m_nMaxLevel % kStagesPerPage;
  for (int k = 0; k < n; ++k) {
    // Ids count from 1 across the pages: page 3, k = 0 is stage 31 at ten a page. stageButton does
    // the reverse.
    const int id = kStagesPerPage * page + k + 1;
    CNodeButton* button = CNodeButton::create(
        engine::Sprite::createWithSpriteFrameName("zdlx_pvp_hsqz.png"), nullptr, nullptr);
    if (button == nullptr) continue;
    button->setAnchorPoint(engine::Vec2::ZERO);
    button->setPosition(stages->getpos(id) * uiScale());
    button->setName(ShareFunction::formatInt("button_%d", id));
    button->setTag(id);
    // The user data is what selectItemEvent reads; stageButton and onMissionList find the button
    // by its name.
    setUserInt(button, id);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectItemEvent(sender, type);
        });
    picture->addChild(button);
    // Every stage starts locked; the stage list colours the open ones.
    ShareFunction::addNodeGray(button);
    engine::Label* name =
        engine::Label::createWithSystemFont(stages->getPveName(id), "Microsoft YaHei", 36 * uiScale());
    name->setPosition(engine::Vec2(button->getContentSize().width / 2, -20 * uiScale()));
    name->setName("name_lab");
    button->addChild(name);
  }
}

engine::Node* PVELevelSelectLayer::stageButton(int id) const {
  if (id < 1 || m_pMapView == nullptr) return nullptr;
  // The minus one keeps the last stage of a page on it: at ten a page, id 30 gives 29 / 10 = 2,
  // not 3. An id past the last stage finds no container or no button and yields null.
  const int page = (id - 1) / kStagesPerPage;
  engine::Node* container = m_pMapView->getChildByTag(page);
  engine::Node* picture =
      container != nullptr ? container->getChildByName(ShareFunction::formatInt("pve_%d", page))
                           : nullptr;
  return picture != nullptr ? picture->getChildByName(ShareFunction::formatInt("button_%d", id))
                            : nullptr;
}

// Takes a page counted from 1 and leaves the view alone for a page out of range, such as the 0
// that an empty mission list produces. The pager's current page is set first because the jump goes
// to it.
void PVELevelSelectLayer::jumpToPage(int page) {
  if (page < 1 || page > m_pager.getPageCount()) return;
  m_pager.setCurrentPage(page);
  m_pager.jumpToCurrent(m_pMapView);
}

void PVELevelSelectLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // The mission list (45) is taken whenever it arrives, as it only replaces state; a reward reply
  // (48) must match a claim.
  if (cmd != 45 && cmd != 48) return;
  // A dialog or the transition may still hold the map after it left.
  if (getParent() == nullptr) {
    engine::log("PVELevelSelectLayer: reply %d after the map left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 45: onMissionList(data, len); break;
    case 48:
      // Only the answer to a claim of its own: another would pay a reward
      // and mark a box nobody claimed.
      if (m_awaited.take(cmd)) onStageRewards(data, len);
      break;
    default: break;
  }
}

void PVELevelSelectLayer::onMissionList(const void* data, int len) {
  msg::pve_mission_list_reply reply;
  if (!baserequests::parsed(45, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  // Replaced only after the reply has parsed without an error, so a failed request leaves the
  // former list in use. It is stored before updateRes and the button loop, and openStage reads the
  // stars from it later.
  IPublicData::m_pve_list.Clear();
  IPublicData::m_pve_list.CopyFrom(reply);
  IPublicData::m_sweepTimes = reply.sweep_times();
  updateRes(false);
  for (int i = 0; i < reply.mission_list_size(); ++i) {
    const auto& mission = reply.mission_list(i);
    // Looked up by its list place's page and its id: an entry that names no
    // button there is skipped.
    const int page = i / kStagesPerPage;
    // At ten a page, entry i = 12 is looked up on page 1, which holds ids 11 to 20. The list
    // therefore has to come in stage order for its buttons to be found.
    engine::Node* container = m_pMapView->getChildByTag(page);
    engine::Node* picture =
        container != nullptr ? container->getChildByName(ShareFunction::formatInt("pve_%d", page))
                             : nullptr;
    engine::Node* button =
        picture != nullptr
            ? picture->getChildByName(ShareFunction::formatInt("button_%d", mission.id()))
            : nullptr;
    if (button == nullptr) continue;
    setStarNum(button, mission.star());
    ShareFunction::removeNodeGray(button);
  }
  // Once getNodeByLevelID has picked a stage, the view stays on that stage's page; a list arriving
  // later would otherwise turn away from the button just handed out.
  if (m_nGuideStage == 0) {
    // The page of the last listed stage, counted from 1: 23 entries at ten a page give 3.
    const int newest = (reply.mission_list_size() + kStagesPerPage - 1) / kStagesPerPage;
    if (m_pager.getPageCount() >= newest) jumpToPage(newest);
  }
  updateRewardStage();
}

// Only adds stars. A slot already filled is skipped, so a repeated list makes no duplicates and a
// rise from 2 to 3 adds just "star1"; a lower count takes none away.
void PVELevelSelectLayer::setStarNum(engine::Node* button, int stars) {
  if (button == nullptr) return;
  static const char* const kSlots[] = {"star1", "star2", "star3"};
  static const float kX[] = {29, 75, 120};
  if (stars < 1 || stars > 3) return;
  // n stars fill the n rightmost slots.
  for (int slot = 3 - stars; slot < 3; ++slot) {
    if (button->getChildByName(kSlots[slot]) != nullptr) continue;
    engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("zdlx_pve_xx.png");
    if (star == nullptr) continue;
    star->setPosition(engine::Vec2(kX[slot], 210) * uiScale());
    star->setName(kSlots[slot]);
    button->addChild(star);
  }
}

// More than a lookup: it records the stage as the guide's, which stops onMissionList from changing
// the page, and turns the map to it. An id out of range changes nothing and returns null.
engine::Node* PVELevelSelectLayer::getNodeByLevelID(int id) {
  if (id < 1 || id > m_nMaxLevel) return nullptr;
  m_nGuideStage = id;
  jumpToPage((id - 1) / kStagesPerPage + 1);
  updateRewardStage();
  return stageButton(id);
}

void PVELevelSelectLayer::selectItemEvent(engine::Ref* sender,
                                          engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const int n = userInt(node);
  const std::string& name = node->getName();
  if (name == "close_btn") {
    closeFromTouch();
    return;
  }
  // The number's meaning depends on the name: for "stage_<n>" it is the reward box on the current
  // page, for whatever is left it is a stage id.
  if (name == ShareFunction::formatInt("stage_%d", n)) {
    CCommonHandleMsg::getInstance()->getPveStageRewards(m_pager.getCurrentPage(), n);
    // The claim goes out through CCommonHandleMsg, not through m_awaited, so it is noted here by
    // hand; without this the reply would be dropped in msgRecvCallbacks.
    m_awaited.sent(48);
    return;
  }
  openStage(node, n);
}

void PVELevelSelectLayer::openStage(engine::Node* button, int id) {
  // The guide's hand goes at the first touch, even if the stage then turns out to be closed.
  if (engine::Node* hand = button->getChildByName("guide_anim")) hand->removeFromParent();
  CPveInfo* stages = CPveInfo::getPveInfo();
  if (stages == nullptr) return;
  const int unlockLevel = stages->getUnlockLv(id);
  // The player's level is tested before the lock, so a stage that fails both shows the level it
  // needs, not the plain lock message.
  if (IPublicData::m_nLv < unlockLevel) {
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setDesc(ShareFunction::formatInt(CMsgTxt::getMsgTxt(578), unlockLevel));
    }
    return;
  }
  if (isLock(id)) {
    CPromptMsg::createMsg(573);
    return;
  }
  // Stays 0 for a stage the stored list does not name; the first entry with the id decides.
  int stars = 0;
  for (const auto& mission : IPublicData::m_pve_list.mission_list())
    if (mission.id() == id) {
      stars = mission.star();
      break;
    }
  WipeOutLayer::createWithInfo(id, stages->getPveName(id), stars);
}
