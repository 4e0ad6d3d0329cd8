/*
 * Plays back a recorded battle: it rebuilds the defender's base from a report's replay record and
 * feeds the recorded units and skills onto the field while a clock runs down. init() sets up the
 * screen, then either loads the record held in the report or requests it with command 59, whose
 * reply leads to the same loadRecord(). From there update() drives a lead-in, then the battle, and
 * BattleEnd() opens the settlement over the stopped field. Recorded entries pass from the timeline
 * queues through playDue() into waiting lists that placeTaken() empties. The unit manager, the
 * map, the loot counters in IPublicData and the entity callback are global state shared with the
 * other battle screens. The legion option switches off generals, rank points and loot counting.
 */
#include "battlescreens/CBattleReplayLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleRating.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/ReplayTimeline.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/CSkillConfig.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
constexpr int kEndText = 63;
constexpr int kEntityWall = 1;
constexpr int kWallFlagAnimation = 91;
constexpr int kTroopPanelTag = CBattleBaseLayer::kTroopPanelTag;
constexpr int kBossPanelTag = CBattleBaseLayer::kBossPanelTag;
// The replay's bar buttons look like the attack screen's.
const CBattleBaseLayer::BarLooks kLooks{};

// Callers pass the size unscaled; uiScale() is applied here, so a size multiplied beforehand would
// be scaled twice.
engine::ui::Text* text(const std::string& content, float size) {
  return engine::ui::Text::create(content, kFont, size * uiScale());
}

// Without a UI config this returns false and writes nothing. That is why callers that reuse one
// offset variable set it to zero first: otherwise an element would take the place of the one laid
// out before it.
bool placement(const std::string& key, engine::Vec2& anchor, engine::Vec2& offset) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr && ui->getUIInfo("battle", RESOLUTION, key, anchor, offset);
}

}  // namespace

CBattleReplayLayer* CBattleReplayLayer::createLayer(msg::battle_report_info& report) {
  return engine::createWith<CBattleReplayLayer>(
      [&](CBattleReplayLayer* layer) { return layer->init(report); });
}

// Gives back the global state the screen took: listeners, entity callback, skill items, registered
// general skills, the hidden base screen and the cached frames.
CBattleReplayLayer::~CBattleReplayLayer() {
  m_listeners.detach();
  // Cleared only while it still points here, because another battle screen may have registered
  // itself since, as CBattleLayer::init does.
  if (CEntity::m_pCallBack == this) CEntity::m_pCallBack = nullptr;
  SkillDispatchItem::clearSkillItem();
  // A legion replay registers no general skills in loadRecord(), so it leaves the shared registry
  // as it found it.
  if (!m_options.legion) {
    if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
  }
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(true);
  // The units' and buildings' frames the replay loaded go with it.
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    for (const char* sheet : {"mbzs_soldiders", "mbzs_builds"}) {
      const std::string plist = ui->getPlist(sheet, RESOLUTION);
      if (!plist.empty() && engine::FileUtils::getInstance()->isFileExist(plist)) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
      }
    }
  }
}

// A legion replay keeps its record in m_record, while an ordinary one keeps it inside the report.
// Code that reads the record goes through here so that it works for both.
const msg::replay_info& CBattleReplayLayer::record() const {
  return m_options.legion ? m_record : m_report.info().replay();
}

bool CBattleReplayLayer::init(msg::battle_report_info& report) {
  engine::log("before CBattleReplayLayer::init");
  // The report is copied, so the caller's object need not outlive the layer, and a fetched replay
  // is later stored in this copy.
  m_report.CopyFrom(report);
  if (!initScreen(Options())) return false;
  if (m_report.info().has_replay()) {
    loadRecord();
  } else {
    // The report came without its replay, so it is asked for by the report's id. The screen then
    // stands without a running clock until msgRecvCallbacks() gets reply 59.
    auto request = baserequests::WithIdentity<msg::get_battle_replay_send>();
    request.set_type(0);
    request.set_nid(m_report.id());
    baserequests::Send(59, request);
  }
  engine::log("after CBattleReplayLayer::init");
  return true;
}

// Builds the screen without any battle data and does not start the clock; loadRecord() does that.
// It returns false if the base layer or the unit manager cannot be made, while a map that cannot
// be made is only logged.
bool CBattleReplayLayer::initScreen(const Options& options) {
  // Stored before anything else, since the sheets, the battle type and buildDisplay() below all
  // depend on the legion option.
  m_options = options;
  if (!engine::Layer::init()) return false;
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    m_sheets.take(ui->getPlist("battle", RESOLUTION));
    if (!m_options.legion) m_sheets.take(ui->getPlist("CMedalLayer", RESOLUTION));
  }
  if (!m_options.legion) {
    m_sheets.take(ShareFunction::formatInt("ui/mbzs_general@%d.plist", RESOLUTION));
    m_sheets.take(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION));
  }
  IPublicData::m_nBattleType = m_options.legion ? BATTLE_LEGION : BATTLE_PVP;

  CUnitMgr* mgr = CUnitMgr::create();
  if (mgr == nullptr) return false;
  addChild(mgr);
  // Published at once, because loadRecord(), buildBase() and update() reach the manager through
  // the static getter and not through a member of this layer.
  CUnitMgr::m_pUnitMgr = mgr;
  engine::log("after CTileMap::timeLab");
  const int mapIndex = m_report.info().map_index();
  if (CTileMap* map = CTileMap::createWithMap(mapIndex, "base@%d.tmx", 1, true)) {
    addChild(map);
  } else {
    engine::log("CBattleReplayLayer: no map %d", mapIndex);
  }
  engine::log("after CTileMap::timeLab1");

  CBattleBaseLayer::addScreenMask(this, nullptr);
  // Single touches are the legion replay's own listener's (it derives from
  // this screen): only the all-at-once one here.
  m_listeners.attachAllAtOnce(this);
  engine::log("after CTileMap::timeLab6");
  buildDisplay();
  engine::log("after CTileMap::timeLab7");
  // Hidden for as long as the replay exists; the destructor shows it again.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(false);
  CEntity::m_pCallBack = this;
  setTag(kTag);
  setLocalZOrder(kZOrder);
  return true;
}

// Creates the fixed parts of the display once. The captions get their final text here, while the
// figures, user plates, troop row and general icons wait for loadRecord().
void CBattleReplayLayer::buildDisplay() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = screenScale();
  engine::Vec2 anchor, offset;

  m_pCountDown = text("", 75);
  m_pCountDown->setTag(CBattleBaseLayer::kCountdownTag);
  m_pCountDown->setScale(s);
  m_pCountDown->setAnchorPoint(engine::Vec2(0.5f, 1));
  m_pCountDown->setPosition(engine::Vec2(visible.width / 2, visible.height - 20));
  addChild(m_pCountDown, 1000);

  // Example for the right side: on a 1280 by 720 view an offset of (-100, -40) gives (1180, 680).
  // On the left side the offset is used as it stands.
  auto res = [&](const char* picture, const char* key, bool right) {
    anchor = engine::Vec2::ZERO;
    offset = engine::Vec2::ZERO;
    placement(key, anchor, offset);
    // The defender's side at the attack screen's places (points from the
    // bottom left), the attacker's counted from the top right.
    const engine::Vec2 at =
        right ? engine::Vec2(visible.width + offset.x, visible.height + offset.y) : offset;
    return CBattleBaseLayer::makeRes(this, picture, s, at);
  };
  // One id serves as text number, layout key and node name: tip(65, false) shows text 65 at the
  // place stored under "battle_tip_65" and gives the node that name.
  auto tip = [&](int id, bool right) {
    engine::ui::Text* caption = text(CMsgTxt::getMsgTxt(id), 28);
    const std::string key = ShareFunction::formatInt("battle_tip_%d", id);
    offset = engine::Vec2::ZERO;
    placement(key, anchor, offset);
    caption->setPosition(right ? engine::Vec2(visible.width + offset.x, visible.height + offset.y)
                               : offset);
    caption->setName(key);
    addChild(caption, 1000);
    return caption;
  };
  m_pDefGold = res("zjm_hj_tb.png", "zjm_hj_tb_1", false);
  m_pDefSteel = res("zjm_gt_tb.png", "zjm_gt_tb_1", false);
  tip(65, false);
  if (m_options.legion) {
    // Text 92: the mirror image of text 65 at the top right.
    engine::ui::Text* caption = text(CMsgTxt::getMsgTxt(92), 28);
    offset = engine::Vec2::ZERO;
    placement("battle_tip_65", anchor, offset);
    // Only x is mirrored. On a view 1280 wide an offset of (200, 700) puts the caption's top right
    // corner at (1080, 700).
    caption->setAnchorPoint(engine::Vec2(1, 1));
    caption->setPosition(engine::Vec2(visible.width - offset.x, offset.y));
    caption->setName("battle_tip_92");
    addChild(caption, 1000);
  } else {
    tip(498, false);
    // The rank point labels belong to ordinary replays only; loadRecord() fills them under the
    // same condition.
    m_pRankWin = res("zjm_xz_tb.png", "zjm_xz_tb_win", false);
    m_pRankLose = res("zjm_xz_tb.png", "zjm_xz_tb_lose", false);
    tip(88, true);
  }
  m_pAtkGold = res("zjm_hj_tb.png", "zjm_hj_tb_2", true);
  m_pAtkSteel = res("zjm_gt_tb.png", "zjm_gt_tb_2", true);

  // The bar is laid out in unscaled units and scaled as a whole, so its width is divided by the
  // scale first. With a view 1280 wide and a scale of 0.5 it is 2560 units wide and still covers
  // exactly 1280 on screen. Children must therefore be placed in bar units, not in screen points.
  m_pGeneralBar = engine::ui::Layout::create();
  m_pGeneralBar->setName("general_bar");
  const float barHeight =
      DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : visible.height / s;
  m_pGeneralBar->setContentSize(engine::Size(visible.width / s, barHeight));
  m_pGeneralBar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pGeneralBar->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pGeneralBar->setScale(s);
  addChild(m_pGeneralBar, 1000);

  m_pTroopPanel =
      CBattleBaseLayer::makeBarPanel(m_pGeneralBar, 920, kTroopPanelTag, "zd_dw_fzk_left", 0);
  // Both panels use the same ornament picture; the left one is flipped to face the other way.
  engine::Sprite* leftOrnament = frameSprite("zd_ank_bgk.png");
  leftOrnament->setFlippedX(true);
  offset = engine::Vec2::ZERO;
  placement("zd_ank_bgk_left", anchor, offset);
  leftOrnament->setPosition(offset);
  m_pTroopPanel->addChild(leftOrnament, 10);
  offset = engine::Vec2::ZERO;
  placement("btn_end", anchor, offset);
  m_pEndButton = CBattleBaseLayer::makeBtn("tyan_hs_hb_btn.png", kEndText, engine::Vec2(0.5f, 0.5f),
                                           offset, 0, "");
  if (m_pEndButton != nullptr) {
    m_pEndButton->setName("btn_end");
    m_pEndButton->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    // The button hangs on the ornament, not on the panel, so the "btn_end" offset is measured from
    // the ornament.
    leftOrnament->addChild(m_pEndButton, 1000);
  }
  m_pBossPanel = CBattleBaseLayer::makeBarPanel(
      m_pGeneralBar, 780, kBossPanelTag, "zd_dw_fzk_right", m_pGeneralBar->getContentSize().width);
  engine::Sprite* rightOrnament = frameSprite("zd_ank_bgk.png");
  offset = engine::Vec2::ZERO;
  placement("zd_ank_bgk_right", anchor, offset);
  rightOrnament->setPosition(offset);
  m_pBossPanel->addChild(rightOrnament, 10);
  if (!m_options.legion) {
    engine::Sprite* divider = frameSprite("zd_fgk_tb.png");
    offset = engine::Vec2::ZERO;
    placement("zd_fgk_tb", anchor, offset);
    divider->setPosition(offset);
    m_pBossPanel->addChild(divider, 10);
  }
  // The speed button stays hidden until loadRecord() has a battle to speed up. It is a child of
  // the layer and not of the scaled bar, so it needs the screen scale itself.
  m_pAccButton = CBattleBaseLayer::makeBtn("tyan_js_1x_btn.png", 0, engine::Vec2(1, 0.5f),
                                           engine::Vec2(visible.width, visible.height / 2), 0, "");
  if (m_pAccButton != nullptr) {
    m_pAccButton->setName("btn_acc");
    m_pAccButton->setScale(s);
    setUserInt(m_pAccButton, 1);
    m_pAccButton->setVisible(false);
    m_pAccButton->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    addChild(m_pAccButton, 1000);
  }
}

// Takes the fetched record. The checks run from cheap to costly: the command, whether the layer is
// still in a scene, whether a record is awaited at all, and only then the parsing.
void CBattleReplayLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 59) return;
  // A callback may still hold this screen after it left the scene: a record
  // then would build a battle over the screen shown now.
  if (getParent() == nullptr) {
    engine::log("CBattleReplayLayer: reply 59 after the screen left, ignored");
    return;
  }
  // Only the record this screen waits for: a reply once the replay has
  // started or ended changes nothing.
  if (m_bLoaded || m_bEnded || m_options.legion) {
    engine::log("CBattleReplayLayer: reply 59 not awaited, ignored");
    return;
  }
  msg::get_battle_replay_reply reply;
  switch (ReplayTimeline::readFetched(data, len, reply, "parseError2")) {
    case ReplayTimeline::Fetched::kUnreadable:
      // No flag changes here, so the screen goes on waiting and a later readable reply 59 is still
      // accepted.
      return;
    case ReplayTimeline::Fetched::kFailed:
      // With no record to play, the settlement opens straight away from the end information.
      // BattleStart() has not run, so BattleEnd() skips the percentage.
      BattleEnd();
      return;
    case ReplayTimeline::Fetched::kRecord:
      break;
  }
  // Stored in the report because record() reads it from there; after this a fetched replay and an
  // embedded one are handled alike.
  m_report.mutable_info()->mutable_replay()->CopyFrom(reply.replay());
  loadRecord();
}

void CBattleReplayLayer::initData() { loadRecord(); }

// Prepares a battle from record(). The order matters: generals are registered before buildBase(),
// since buildings take the defender's totals, and the queues are filled before the clock is set
// and updates begin.
void CBattleReplayLayer::loadRecord() {
  engine::log(m_options.legion ? "RBBattleReplayLayer::initData()"
                               : "CBattleReplayLayer::initData()");
  m_lootable.Clear();
  m_vecTroops.clear();
  // These are bare pointers to buildings that removeAllUnit() takes away below, so the list must
  // be emptied in the same pass.
  m_vecTargets.clear();
  // DrawStar() rebuilds this list only when its size differs from the target list. Without the
  // clear, a second record with the same number of targets would be rated with the first one's
  // kinds and levels.
  m_rated.clear();
  m_vecTouchTiles.clear();
  m_nLevelTotal = 0;
  m_nStarsShown = 0;
  m_nPercent = 0;
  for (int i = 0; i < 3; ++i) m_nAtkTotals[i] = m_nDefTotals[i] = 0;
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->removeAllUnit();
  IPublicData::resetData();
  const msg::battle_end_info& info = endInfo();
  if (!m_options.legion) {
    // The live battle seeded the same sum against a defender above 100, so
    // the replay's random draws start where the battle's did.
    CBattleRandom::seed(BattleType::battleSeed(attackerUid(), defenderUid()));
  }

  // The slot is taken by reference, and a plate from an earlier load is removed first, so loading
  // again replaces the plates and does not stack them.
  auto plate = [&](engine::Node*& slot, const char* key, bool attacker,
                   const msg::battle_user& user) {
    if (slot != nullptr) slot->removeFromParent();
    slot = CBattleBaseLayer::makePlate(this, key, attacker, user.nickname(), user.lv(), user.rank(),
                                       user.legion_name());
  };
  plate(m_pDefPlate, "zjm_yhxx_tb_2", false, info.def_user());
  plate(m_pAtkPlate, "zjm_yhxx_tb_1", true, info.atk_user());

  if (!m_options.legion) {
    // The server's lists of generals are cut as every list of a record is,
    // before a skill or an icon is made of them.
    msg::replay_info* own = m_report.mutable_info()->mutable_replay();
    // The cut is made in the report itself. Outside legion replays record() returns this same
    // object, so rec below already sees the shortened lists.
    ReplayTimeline::capGenerals(*own->mutable_attack_general(), "CBattleReplayLayer",
                                "attack generals");
    ReplayTimeline::capGenerals(*own->mutable_def_general(), "CBattleReplayLayer",
                                "defence generals");
  }
  const msg::replay_info& rec = record();
  if (!m_options.legion) {
    // The generals act as in the battle: their skills and their extra
    // attack, defence and speed, through the attack screen's own code.
    if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
    // Each call also fills a side's totals. Index 0 is used as extra attack and index 1 as extra
    // defence in buildBase(), and createUnit() applies the whole array to units.
    CBattleBaseLayer::registerGenerals(rec.attack_general(), attackerUid(), m_nAtkTotals);
    CBattleBaseLayer::registerGenerals(rec.def_general(), defenderUid(), m_nDefTotals);
    if (m_pGeneralBar != nullptr) {
      const engine::Size bar = m_pGeneralBar->getContentSize();
      // The icons spread outwards from the middle. With a bar 2000 wide the attacker's start at
      // 1150, 1300 and so on by their left edge, and the defender's at 750, 600 and so on by their
      // right edge, which leaves the centre free.
      float x = bar.width / 2 + 150;
      for (const msg::general_info& g : rec.attack_general()) {
        CBattleBaseLayer::makeGeneralIcon(m_pGeneralBar, attackerUid(), g, engine::Vec2(0, 1),
                                          engine::Vec2(x, bar.height - 50));
        x += 150;
      }
      x = bar.width / 2 - 250;
      for (const msg::general_info& g : rec.def_general()) {
        CBattleBaseLayer::makeGeneralIcon(m_pGeneralBar, defenderUid(), g, engine::Vec2(1, 1),
                                          engine::Vec2(x, bar.height - 50));
        x -= 150;
      }
    }
  }
  buildBase();
  fillQueues();
  if (!m_options.legion) {
    if (m_pRankWin) m_pRankWin->setString(ShareFunction::formatInt("%d", rec.rank_point_win()));
    if (m_pRankLose) m_pRankLose->setString(ShareFunction::formatInt("%d", rec.rank_point_lose()));
  }
  buildRows();
  if (m_pAccButton != nullptr) m_pAccButton->setVisible(true);
  // The clock first counts the lead-in. BattleStart() replaces it with the battle time, so the
  // same member means two different countdowns depending on m_bStarted.
  m_fClock = kLeadIn;
  m_bStarted = false;
  m_bLoaded = true;
  DrawCountDown();
  DrawResource();
  // The transition cover is taken away only now, when the base, the rows and the first figures are
  // in place.
  if (auto* trans =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    trans->stopTrans();
  }
  scheduleUpdate();
}

// Turns a recorded tile position into a map position. Without a map the values come back
// unchanged.
engine::Vec2 CBattleReplayLayer::mapPoint(float x, float y) const {
  CTileMap* map = CTileMap::getTileMap();
  return map != nullptr ? map->convertTileToMapCoord(engine::Vec2(x, y)) : engine::Vec2(x, y);
}

// Works in two passes. The first creates the buildings of the replay record with their state and
// actions; the second walks the end record to put the rating targets in the battle's order and
// adds buildings that were already destroyed.
void CBattleReplayLayer::buildBase() {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  // Entities live on the map: without one the replay plays an empty field.
  if (mgr == nullptr || CTileMap::getTileMap() == nullptr) {
    engine::log("CBattleReplayLayer: no map, no base");
    return;
  }
  const msg::battle_end_info& info = endInfo();
  const int defUid = defenderUid();
  // Holds the ids of buildings made so far, so that the second pass looks such a building up and
  // does not create it twice.
  std::unordered_set<int> recorded;
  std::vector<CEntity*> byRecord;  // non-wall buildings of the record, in order
  int skipped = 0;
  for (const msg::build_send& send : record().builds()) {
    const msg::build_info& b = send.build();
    if (!ReplayTimeline::onMap(static_cast<float>(b.posx()), static_cast<float>(b.posy()))) {
      ++skipped;
      continue;
    }
    // A recorded level of 0 is raised to 1 before the building is made.
    CEntity* e = mgr->createBuildingUnit(
        defUid, b.type(), b.lv() == 0 ? 1 : b.lv(),
        mapPoint(static_cast<float>(b.posx()), static_cast<float>(b.posy())), b.id(), true);
    if (e == nullptr) {
      ++skipped;
      continue;
    }
    recorded.insert(b.id());
    auto* building = dynamic_cast<CBuildingUnit*>(e);
    // A building without life is a ruin from the start, unless its chassis is enabled. It gets no
    // actions, adds nothing to the loot and is not in byRecord, but its id is already noted, so
    // the end record can still name it as a target.
    if (b.life() < 1 && building != nullptr && !building->isChassisEnabled()) {
      e->setDead();
      continue;
    }
    // In a legion replay these totals are still the zeros set by loadRecord(), so the calls add
    // nothing there.
    e->setExtAtk(m_nDefTotals[0]);
    e->setExtDef(m_nDefTotals[1]);
    // Walls are set up apart: they hold no loot and never enter byRecord, so they do not count
    // towards the destruction percentage.
    if (e->getType() == kEntityWall) {
      if (b.flag() > 0) {
        if (CAnimation* flag =
                CAnimation::createAnimation(kWallFlagAnimation, engine::Vec2::ZERO)) {
          e->addChild(flag, 2000);
        }
      }
      if (building != nullptr) mgr->createWall(defUid, building);
    } else {
      if (building != nullptr) building->setStoreResource(b.res_store());
      // The sum over the standing buildings is what DrawResource() shows for the defender.
      // hpDelCallback() later takes the gold and steel out of it.
      m_lootable.set_gold(saturate::add(m_lootable.gold(), b.res_store().gold()));
      m_lootable.set_steel(saturate::add(m_lootable.steel(), b.res_store().steel()));
      m_lootable.set_oil(saturate::add(m_lootable.oil(), b.res_store().oil()));
      byRecord.push_back(e);
    }
    if (b.build_time() > 0 && building != nullptr) building->setBuildTime(b.build_time());
    e->setActionList(send.action_list());
  }
  if (skipped > 0) engine::log("CBattleReplayLayer: %d buildings not made", skipped);

  // The targets are the battle's: the end record names them in the battle's
  // order, those destroyed before the battle too (they have no build record
  // and count as destroyed).
  std::unordered_set<CEntity*> taken;
  for (const msg::build_info& b : info.builds()) {
    CEntity* e = nullptr;
    if (recorded.count(b.id()) > 0) {
      e = mgr->getEntityByID(b.id());
      // Passes over walls and repeated ids; a building counted twice would weigh double in the
      // rating.
      if (e == nullptr || e->getType() == kEntityWall || taken.count(e) > 0) continue;
    } else {
      if (!ReplayTimeline::onMap(static_cast<float>(b.posx()), static_cast<float>(b.posy())))
        continue;
      // Named by the end record but not by the replay record, so it fell before the battle. It is
      // created and killed at once, which makes it count as destroyed from the first rating on.
      e = mgr->createBuildingUnit(
          defUid, b.type(), b.lv() == 0 ? 1 : b.lv(),
          mapPoint(static_cast<float>(b.posx()), static_cast<float>(b.posy())), b.id(), true);
      if (e == nullptr) continue;
      recorded.insert(b.id());
      e->setDead();
    }
    taken.insert(e);
    m_vecTargets.push_back(e);
  }
  // Buildings the end record does not name follow in record order. If the record gave A, B, C and
  // the end record names C, X, A, the targets are C, X, A, B.
  for (CEntity* e : byRecord) {
    if (taken.count(e) == 0) m_vecTargets.push_back(e);
  }
  // The level total covers the standing and the destroyed targets alike and stays fixed for the
  // battle; DrawStar() passes it to each rating.
  std::vector<BattleRating::Target> rated;
  rated.reserve(m_vecTargets.size());
  for (CEntity* e : m_vecTargets) rated.push_back({e->getNameID(), e->getLv(), false});
  m_nLevelTotal = BattleRating::levelTotal(rated);
}

void CBattleReplayLayer::fillQueues() {
  const msg::replay_info& rec = record();
  const char* owner = "CBattleReplayLayer";
  m_vecTroops.take(rec.troops(), owner, "troops");
  m_vecSkills.take(rec.skills(), owner, "skills");
  m_vecBosses.take(rec.bosses(), owner, "bosses");
  m_vecSupport.take(rec.attack_support(), owner, "support");
  if (m_options.legion) {
    // Emptied so that playDue() finds no general skills left over from an earlier load.
    m_vecGSkills.clear();
  } else {
    m_vecGSkills.take(rec.gskills(), owner, "general skills");
  }
}

// Adds up the timelines only; entries already waiting in m_takenUnits or m_takenSkills are not
// looked at.
size_t CBattleReplayLayer::queuedEntries() const {
  return m_vecTroops.size() + m_vecSkills.size() + m_vecBosses.size() + m_vecSupport.size() +
         m_vecGSkills.size();
}

// Builds the troop row and the boss buttons. The placing methods later find a button by its
// picture name, such as "dwzs_tb_12.png", so the names used here and there must stay the same.
void CBattleReplayLayer::buildRows() {
  const msg::battle_end_info& info = endInfo();
  const float spacing = 15 * uiScale();
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  // Loads the sheet of each unit kind that gets a button, before the battle needs it. A kind
  // without a configured sheet is passed over.
  auto loadUnitSheet = [this, units](int id) {
    std::string sheet;
    if (units != nullptr && units->GetUnitFrame(id, sheet)) m_sheets.take(sheet);
  };
  if (m_pTroopView != nullptr) m_pTroopView->removeFromParent();
  m_pTroopView = nullptr;
  if (m_pTroopPanel != nullptr) {
    const engine::Size panel = m_pTroopPanel->getContentSize();
    m_pTroopView = engine::ui::ScrollView::create();
    m_pTroopView->setName("troop_view");
    m_pTroopView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    m_pTroopView->setBounceEnabled(false);
    m_pTroopView->setContentSize(engine::Size(panel.width - 100, panel.height));
    m_pTroopView->setPosition(engine::Vec2(30, 0));
    m_pTroopPanel->addChild(m_pTroopView, 100);
    // One button per troop kind: the counts summed, the first level kept.
    std::vector<msg::troop_info> merged;
    // For example, the entries (id 3, 10 units), (id 1, 5 units) and (id 3, 7 units) become id 3
    // with 17 and id 1 with 5, and the sort below then puts id 1 first.
    for (const msg::troop_info& t : info.troop_unit()) {
      auto it = std::find_if(merged.begin(), merged.end(),
                             [&](const msg::troop_info& m) { return m.id() == t.id(); });
      if (it == merged.end()) {
        merged.push_back(t);
      } else {
        it->set_num(saturate::add(it->num(), t.num()));
      }
    }
    std::sort(merged.begin(), merged.end(),
              [](const msg::troop_info& a, const msg::troop_info& b) { return a.id() < b.id(); });
    float x = 0;
    const float y = panel.height / 2;
    // The count goes into the button's user int, which countDown() lowers as units land. x moves
    // on only for a button that was made, so a failed one leaves no gap. With buttons 100 wide and
    // a spacing of 15 they start at 0, 115 and 230.
    auto add = [&](CNodeButton* button, int count) {
      if (button == nullptr) return;
      setUserInt(button, count);
      button->setAnchorPoint(engine::Vec2(0, 0.5f));
      button->setPosition(engine::Vec2(x, y));
      m_pTroopView->addChild(button);
      x += button->getContentSize().width + spacing;
    };
    for (const msg::troop_info& t : merged) {
      add(CBattleBaseLayer::makeBarButton(ShareFunction::formatInt("dwzs_tb_%d.png", t.id()),
                                          t.id(), t.lv(), t.num(), kLooks),
          t.num());
      loadUnitSheet(t.id());
    }
    // One button with a count of 1 stands for the whole support, however many entries there are;
    // placeTaken() sets it to 0 when support arrives.
    if (info.troop_support_size() > 0) {
      add(CBattleBaseLayer::makeBarButton("dw_xtb_yj.png", 0, 0, 1, kLooks), 1);
    }
    m_pTroopView->setInnerContainerSize(engine::Size(x, panel.height));
  }
  if (m_pBossPanel != nullptr) {
    float x = 30;
    const float y = m_pBossPanel->getContentSize().height / 2;
    CSkillConfig* skills = CSkillConfig::getSkillConfig();
    for (const msg::boss_status& b : info.troop_boss()) {
      // An ordinary replay shows buttons for the attacker's bosses only; a legion replay shows one
      // for each boss in the list.
      if (!m_options.legion && b.uid() != attackerUid()) continue;
      CNodeButton* button = CBattleBaseLayer::makeBarButton(
          ShareFunction::formatInt("dwzs_tb_%d.png", b.id()), b.id(), b.lv(), 1, kLooks);
      if (button == nullptr) continue;
      setUserInt(button, 1);
      button->setAnchorPoint(engine::Vec2(0, 0.5f));
      button->setPosition(engine::Vec2(x, y));
      m_pBossPanel->addChild(button, 100);
      x += button->getContentSize().width + spacing;
      loadUnitSheet(b.id());
      if (skills != nullptr && b.skill_list_size() > 0) {
        // The skill is looked up first, so an id the config does not know is not preloaded. Only
        // the first skill matters, as placeBoss() uses no other.
        if (skills->getSkillInfo(b.skill_list(0).id()) != nullptr) {
          skills->preLoadSkill(b.skill_list(0).id());
        }
      }
    }
  }
}

// ---- timeline -----------------------------------------------------------------------

void CBattleReplayLayer::update(float dt) {
  // A battle frame runs in a fixed order: draw the last frame's result, move the clock, take the
  // due entries, carry out late deaths, test for the end and only then run recorded actions.
  // Moving a step changes which frame an event falls into.
  if (m_bEnded) return;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (!m_bStarted) {
    // The lead-in is no part of the battle: the turrets keep their idle
    // turns as the battle's kept them for its start.
    if (mgr != nullptr && !mgr->isFieldHeld()) mgr->holdField();
    m_fClock -= dt;
    DrawCountDown();
    if (m_fClock <= 0) {
      // Sets the clock to the battle time, so the small overshoot of the lead-in below zero is not
      // carried into the battle.
      BattleStart();
      // The battle's first placement came at 180, before its first frame:
      // what is due at 180 comes now, and the idle turns come from the next
      // frame on, as the battle's did.
      playDue();
    }
    return;
  }
  if (mgr != nullptr && mgr->isFieldHeld()) mgr->releaseField();
  DrawStar();
  DrawResource();
  m_fClock -= dt;
  DrawCountDown();
  playDue();
  // A death recorded at a clock above this frame's came in an earlier frame
  // of the battle: one the simulation still holds back (a unit firing) is
  // carried out now. One of this very frame is left to the simulation,
  // which has this frame still to run, as the battle had.
  const float overdue = std::nextafter(m_fClock, std::numeric_limits<float>::infinity());
  // The bound is the next float above the clock, which leaves out deaths of this very frame. At a
  // clock of 120.5, a death recorded at 120.6 is carried out and one at 120.5 is not.
  if (mgr != nullptr) mgr->takeRecordedDeaths(overdue);
  // The clock counts down, so the record is over once the clock is at or below its end value.
  const float endAt = ReplayTimeline::endClock(record());
  const bool atEnd = m_fClock <= endAt;
  // The field at the end is the record's: the deaths due now are carried
  // out before the result is read, so the replay never shows a target alive
  // that the battle destroyed.
  if (atEnd && mgr != nullptr) mgr->takeRecordedDeaths(m_fClock);
  bool end = atEnd;
  if (m_options.legion) {
    // The stars of this frame's deaths count for this frame's end.
    DrawStar();
    // A legion replay may run past the end of its record until the recorded stars are shown. With
    // 3 recorded and 2 shown it goes on until the third star or until the clock reaches zero,
    // whichever comes first.
    end = (atEnd && m_nStarsShown >= endInfo().star()) || m_fClock <= 0;
  }
  if (end) {
    // What the battle made before its end is on the field at the end too.
    placeTaken();
    BattleEnd();
    return;
  }
  // Reached only while the battle goes on, and given the same bound as the late deaths above, so
  // both agree on what belongs to an earlier frame.
  if (mgr != nullptr) mgr->doActionList(overdue, dt);
}

// Takes what is due at the current clock out of the timelines. Units and skills are copied into
// waiting lists and placed by a job given to the scheduler, while general skills go straight to
// their picture queues.
void CBattleReplayLayer::playDue() {
  const float clock = m_fClock;
  auto take = [this](Taken kind) {
    return [this, kind](const msg::troop_send& e) { m_takenUnits.emplace_back(kind, e); };
  };
  m_vecSupport.playDue(clock, take(Taken::kSupport));
  m_vecTroops.playDue(clock, take(Taken::kTroop));
  m_vecSkills.playDue(clock, [this](const msg::skill_send& e) { m_takenSkills.push_back(e); });
  m_vecBosses.playDue(clock, take(Taken::kBoss));
  m_vecGSkills.playDue(
      clock, [this](const msg::gskill_send& e) { addSkillShow(e.uid(), e.skill_id(), e.gid()); });
  // At most one job is pending. Entries taken before it runs join the same lists and are placed by
  // it, so a second job is not needed.
  if (m_bPlacing || (m_takenUnits.empty() && m_takenSkills.empty())) return;
  m_bPlacing = true;
  // The held reference keeps the layer alive until the job has run. If the layer has left the
  // scene by then, placeTaken() sees no parent and places nothing.
  auto self = engine::hold(this);
  engine::Director::getInstance()->getScheduler()->runOnMainThread([this, self] { placeTaken(); });
}

// Runs from the scheduled job, or directly from update() at the end of the battle. In the second
// case a job still pending finds m_bEnded set and does nothing.
void CBattleReplayLayer::placeTaken() {
  m_bPlacing = false;
  std::vector<std::pair<Taken, msg::troop_send>> units;
  std::vector<msg::skill_send> skills;
  // Both lists are emptied before anything is placed or refused, so the loops below run on local
  // copies and entries refused by the next check are dropped, not kept for later.
  units.swap(m_takenUnits);
  skills.swap(m_takenSkills);
  // Nothing more comes onto a field that has ended or left the scene.
  if (m_bEnded || getParent() == nullptr) return;
  // The timelines were read kind by kind, and this puts units back in order of entity id. Support
  // 12, troop 10 and boss 11 are placed as troop, boss, support. Equal ids keep the order in which
  // playDue() took them.
  std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) {
    return a.second.entity_id() < b.second.entity_id();
  });
  bool support = false;
  for (const auto& [kind, entry] : units) {
    switch (kind) {
      case Taken::kSupport:
        placeSupport(entry);
        support = true;
        break;
      case Taken::kTroop:
        dispatchTroop(entry);
        break;
      case Taken::kBoss:
        placeBoss(entry);
        break;
    }
  }
  if (support && m_pTroopView != nullptr) {
    // The count is set to 0 outright and not lowered per unit, because the button stands for the
    // support as a whole.
    if (auto* button = dynamic_cast<CNodeButton*>(m_pTroopView->getChildByName("dw_xtb_yj.png"))) {
      setUserInt(button, 0);
      CBattleBaseLayer::showBarCount(button, 0, kLooks);
    }
  }
  // Skills come after the units, so units of the same batch are already on the field when a skill
  // is created.
  for (const msg::skill_send& entry : skills) placeSkill(entry);
}

// Switches from the lead-in to the battle. The guard matters because a second call would set the
// clock back to the full battle time.
void CBattleReplayLayer::BattleStart() {
  if (m_bStarted) return;
  m_bStarted = true;
  m_fClock = kBattleTime;
  DrawCountDown();
  // Fills the percentage labels and star slots that DrawStar() and createStar() write to, which is
  // why it happens before the first battle frame.
  CBattleBaseLayer::makeDestructionPanel(m_pBossPanel, m_pPercentText, m_pPercentLabel,
                                         m_vecStarSlots);
  if (CTileMap* map = CTileMap::getTileMap()) map->hideUnable();
}

// Ends the replay once, whether the record ran out, the player pressed the end button or the
// record could not be fetched.
void CBattleReplayLayer::BattleEnd() {
  if (m_bEnded) return;
  // The speed button may have changed the time scale, which belongs to the director and would
  // otherwise stay in force after this screen.
  engine::Director::getInstance()->setTimeScale(1);
  // The last frame's deaths are in the percentage shown.
  if (m_bStarted) DrawStar();
  // An ordinary replay lights the stars the record gives, even if the player stopped it early. A
  // legion replay keeps those that DrawStar() has counted.
  if (!m_options.legion) createStar(endInfo().star());
  m_bEnded = true;
  unscheduleUpdate();
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->pauseAll(true);
  // The settlement shows the recorded end information, not what the simulation reached, so
  // stopping early does not change the result shown.
  WinSettlementLayer* settlement = WinSettlementLayer::createWithData(endInfo(), this);
  if (settlement != nullptr) {
    if (m_options.legion) settlement->setLocalZOrder(1038);
    settlement->setReward(m_report.reward());
  }
}

// Creates a unit at the position of its first recorded action, so an entry must carry at least
// one. The result may be null, which callers check. Outside legion replays the unit also gets its
// side's general totals: the defender's if the uid matches, the attacker's for any other uid.
CEntity* CBattleReplayLayer::createUnit(const msg::troop_send& entry, const char* what) {
  const msg::entity_action& first = entry.action_list(0);
  CEntity* unit = ReplayTimeline::createUnit(entry, mapPoint(first.posx(), first.posy()),
                                             "CBattleReplayLayer", what);
  if (unit != nullptr && !m_options.legion) {
    CBattleBaseLayer::applyGeneralTotals(
        unit, entry.uid() == defenderUid() ? m_nDefTotals : m_nAtkTotals);
  }
  return unit;
}

// Gives null for a null parent, an unknown name or a child of another type; countDown() accepts
// that null.
CNodeButton* CBattleReplayLayer::rowButton(engine::Node* parent, const std::string& name) const {
  return parent != nullptr ? dynamic_cast<CNodeButton*>(parent->getChildByName(name)) : nullptr;
}

// The stored count may fall below zero, but the button is redrawn only down to 0: from 1 it goes
// to 0 and shows it, and the next call stores -1 and leaves the 0 standing.
void CBattleReplayLayer::countDown(CNodeButton* button) {
  if (button == nullptr) return;
  const int n = userInt(button) - 1;
  setUserInt(button, n);
  if (n >= 0) CBattleBaseLayer::showBarCount(button, n, kLooks);
}

void CBattleReplayLayer::placeSupport(const msg::troop_send& entry) {
  CEntity* unit = createUnit(entry, "support");
  if (unit != nullptr) unit->setActionList(entry.action_list());
}

void CBattleReplayLayer::dispatchTroop(const msg::troop_send& entry) {
  CEntity* unit = createUnit(entry, "troop");
  if (unit == nullptr) return;
  // The row lists the attacker's troops, so a unit of the defender must not lower a count in it.
  if (entry.uid() != defenderUid()) {
    countDown(rowButton(m_pTroopView, ShareFunction::formatInt("dwzs_tb_%d.png", entry.id())));
  }
  unit->setActionList(entry.action_list());
}

void CBattleReplayLayer::placeSkill(const msg::skill_send& entry) {
  // No unit is passed as the caster: the skill acts at the recorded position by itself.
  CSkill::createSkill(nullptr, entry.uid(), entry.skill_id(), entry.skill_lv(),
                      mapPoint(entry.posx(), entry.posy()), CTileMap::getTileMap());
  if (m_pBossPanel == nullptr) return;
  // placeBoss() creates the dispatch items under the same picture name. If no item for this skill
  // is in the panel, the skill is still cast and only the cool-down is left out.
  if (auto* item = dynamic_cast<SkillDispatchItem*>(m_pBossPanel->getChildByName(
          ShareFunction::formatInt("jn_xtu_%d.png", entry.skill_id())))) {
    item->startCD(false);
  }
}

// Places a boss with its actions, then gives it its first skill and a dispatch item in the boss
// panel. In a legion replay the item replaces the boss's row button; otherwise it is created
// hidden.
void CBattleReplayLayer::placeBoss(const msg::troop_send& entry) {
  CEntity* unit = createUnit(entry, "boss");
  if (unit == nullptr) return;
  unit->setActionList(entry.action_list());
  auto* combat = dynamic_cast<CCombatUnit*>(unit);
  const bool defender = entry.uid() == defenderUid();
  if (combat != nullptr) combat->setDef(defender);
  CNodeButton* button = nullptr;
  if (m_options.legion) {
    // In a legion replay a defending boss needs no item, and an attacking one goes on only if its
    // row button is still there.
    if (defender) return;
    button = rowButton(m_pBossPanel, ShareFunction::formatInt("dwzs_tb_%d.png", entry.id()));
    if (button == nullptr) return;
    countDown(button);
  }
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  for (const msg::boss_status& b : endInfo().bosses()) {
    if (b.id() != entry.id() || b.skill_list_size() == 0) continue;
    const msg::boss_skill_info& s = b.skill_list(0);
    int uses = 1;
    int p1 = 0, p2 = 0, p3 = 0;
    const int camp = m_options.legion ? entry.uid() : b.uid();
    // A skill of kind 22 held by the boss's side adds to the single use: if p1 comes back as 2,
    // the item gets 3 uses. Outside legion replays its picture is queued too, with p3 as the gid.
    if (skills != nullptr && skills->getSkillParam(camp, 22, p1, p2, p3)) {
      uses = saturate::add(uses, p1);
      if (!m_options.legion) addSkillShow(b.uid(), 22, p3);
    }
    SkillDispatchItem* item =
        SkillDispatchItem::createItem(ShareFunction::formatInt("jn_xtu_%d.png", s.id()).c_str(),
                                      unit->getEntityID(), s.id(), s.lv(), uses);
    if (item != nullptr && m_pBossPanel != nullptr) {
      item->setAnchorPoint(engine::Vec2(0, 0.5f));
      if (button != nullptr) {
        item->setPosition(button->getPosition());
      } else {
        item->setVisible(false);
      }
      m_pBossPanel->addChild(item, 100);
      // A passive skill is not dispatched by anyone, so it is cast here as soon as the boss
      // stands, with the boss as caster and a zero position.
      if (item->isPassive()) {
        CSkill::createSkill(unit, entry.uid(), s.id(), s.lv(), engine::Vec2::ZERO,
                            CTileMap::getTileMap());
      }
    }
    if (button != nullptr) {
      // The item has already copied the button's position, so the button can go. Setting the
      // pointer to null keeps a further matching entry from using the removed button.
      button->removeFromParent();
      button = nullptr;
    }
    unit->setSkill(s);
  }
  if (m_options.legion && combat != nullptr) combat->setDef(false);
}

// ---- general-skill shows -----------------------------------------------------------

void CBattleReplayLayer::addSkillShow(int uid, int skill, int gid) {
  // Each side has its own queue, so an attacker's and a defender's picture can be on screen
  // together while those of one side follow one another.
  const bool defender = uid == defenderUid();
  std::deque<GENERAL_SKILL_SHOW>& queue = defender ? m_defShows : m_atkShows;
  // Tested before the push: an entry already at the front is the one being shown, and
  // onSkillShowEnd() will bring up the next.
  const bool playNow = m_bStarted && queue.empty();
  GENERAL_SKILL_SHOW show;
  show.skillId = skill;
  show.uid = uid;
  show.gid = gid;
  queue.push_back(show);
  if (playNow) showPicture(skill, defender);
}

// The picture goes just below the top edge of the side's panel, or of the bar if there is no
// panel. With a bar 2000 wide and a panel top at 180, the defender's is at (800, 130) and the
// attacker's at (1150, 130).
void CBattleReplayLayer::showPicture(int skill, bool defender) {
  if (m_pGeneralBar == nullptr) return;
  const engine::Size bar = m_pGeneralBar->getContentSize();
  engine::Node* panel = defender ? m_pTroopPanel : m_pBossPanel;
  const float top = panel != nullptr ? panel->getBoundingBox().getMaxY() : bar.height;
  CBattleBaseLayer::makeShowPicture(
      skill, defender, m_pGeneralBar,
      engine::Vec2(defender ? bar.width / 2 - 200 : bar.width / 2 + 150, top - 50), 0.5f,
      [this](engine::Node* node) { onSkillShowEnd(node); });
}

// Called when a picture has finished. Non-null user data marks a defender's picture and so selects
// the queue. The next picture starts before the badge of the finished skill is put under its
// general.
void CBattleReplayLayer::onSkillShowEnd(engine::Node* picture) {
  const bool defender = picture->getUserData() != nullptr;
  std::deque<GENERAL_SKILL_SHOW>& queue = defender ? m_defShows : m_atkShows;
  GENERAL_SKILL_SHOW done;
  if (!CBattleBaseLayer::takeEndedShow(queue, picture, done)) return;
  if (!queue.empty()) showPicture(queue.front().skillId, defender);
  CBattleBaseLayer::badgeUnderGeneral(picture, m_pGeneralBar, done.uid, done.gid, done.skillId,
                                      0.15f);
}

// ---- buttons, loot and touches -----------------------------------------------------

void CBattleReplayLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bEnded) return;
  auto* button = dynamic_cast<CNodeButton*>(sender);
  if (button == nullptr) return;
  if (button->getName() == "btn_end") {
    // Does nothing before the battle has started, so the lead-in cannot be cut short with this
    // button.
    if (m_bStarted) BattleEnd();
  } else if (button->getName() == "btn_acc") {
    CBattleBaseLayer::stepSpeed(button);
  }
}

// Moves loot from the defender's figure to the attacker's when a building is hit. Kind 1 is gold
// and kind 2 is steel; other kinds, units and amounts of zero or less are ignored.
void CBattleReplayLayer::hpDelCallback(CEntity* entity, int kind, int amount) {
  if (m_options.legion || dynamic_cast<CBuildingUnit*>(entity) == nullptr || amount <= 0) return;
  if (kind != 1 && kind != 2) return;
  const msg::resource_info& recorded = endInfo().resource();
  // The recorded result is the upper limit, so the attacker's figure cannot climb past what the
  // battle brought in.
  const int cap = kind == 1 ? recorded.gold() : recorded.steel();
  int& counter = kind == 1 ? IPublicData::m_nGold : IPublicData::m_nSteel;
  const int store = kind == 1 ? m_lootable.gold() : m_lootable.steel();
  // The store stops at zero and is lowered even when the attacker's counter is already full: 500
  // less a hit of 700 leaves 0.
  const int left = std::max(0, saturate::add(store, -static_cast<long long>(amount)));
  if (kind == 1) {
    m_lootable.set_gold(left);
  } else {
    m_lootable.set_steel(left);
  }
  if (counter >= cap) return;
  // Adds no more than the room left: with 900 counted, a limit of 1000 and a hit of 700, only 100
  // is added. The 0LL makes the subtraction run in long long, where two int values cannot
  // overflow.
  counter = saturate::add(counter, std::min<long long>(amount, 0LL + cap - counter));
}

void CBattleReplayLayer::moveCallback(CEntity*, engine::Vec2&) {}
void CBattleReplayLayer::fireCallback(CEntity*, CEntity*) {}
// Deaths need no handling here, because DrawStar() asks each target in every battle frame whether
// it is dead.
void CBattleReplayLayer::deadCallback(CEntity*) {}

// One finger drags the map by its movement. With more, the first two are handed to the map, and
// the tiles under all the fingers are remembered for onTouchesEnded().
void CBattleReplayLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                        engine::Event*) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || touches.empty()) return;
  if (touches.size() == 1) {
    engine::Vec2 delta = touches[0]->getDelta();
    map->updatePosition(delta);
    return;
  }
  engine::Vec2 a = touches[0]->getLocation();
  engine::Vec2 b = touches[1]->getLocation();
  map->touchesMoved(a, b);
  m_vecTouchTiles.clear();
  for (engine::Touch* t : touches) {
    m_vecTouchTiles.push_back(map->getTileCoordByScreen(t->getLocation()));
  }
}

void CBattleReplayLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                        engine::Event*) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->touchesEnded();
  if (!touches.empty()) {
    const engine::Vec2 tile = map->getTileCoordByScreen(touches[0]->getLocation());
    // A finger lifted on a remembered tile takes only that tile off the list. Lifting anywhere
    // else clears the whole list, as the remembered tiles no longer match the fingers.
    auto it = std::find(m_vecTouchTiles.begin(), m_vecTouchTiles.end(), tile);
    if (it != m_vecTouchTiles.end()) {
      m_vecTouchTiles.erase(it);
      return;
    }
  }
  m_vecTouchTiles.clear();
}

// ---- display ----------------------------------------------------------------------

void CBattleReplayLayer::DrawCountDown() {
  if (m_pCountDown == nullptr) return;
  // Fractions are cut off, so 3.9 shows as 3, and a clock below zero shows as 0. The check for an
  // empty text below lets the first call draw even if the seconds equal the stored value.
  const long seconds = m_fClock > 0 ? static_cast<long>(m_fClock) : 0;
  // The text changes once a second: formatted only then.
  if (seconds == m_nClockShown && !m_sCountDown.empty()) return;
  m_nClockShown = seconds;
  const std::string t = ShareFunction::formatTime2(seconds);
  if (t == m_sCountDown) return;
  m_sCountDown = t;
  m_pCountDown->setString(t);
}

void CBattleReplayLayer::DrawResource() {
  // Drawn every frame, formatted only when a value changed.
  const int values[4] = {m_lootable.gold(), m_lootable.steel(), IPublicData::m_nGold,
                         IPublicData::m_nSteel};
  engine::ui::Text* labels[4] = {m_pDefGold, m_pDefSteel, m_pAtkGold, m_pAtkSteel};
  // The values and labels are parallel arrays: the defender's remaining gold and steel, then the
  // attacker's loot. Until m_bResourcesShown is set the stored values are not trusted, so the
  // first call draws each label that exists.
  for (int i = 0; i < 4; ++i) {
    if (labels[i] == nullptr || (m_bResourcesShown && m_nResourcesShown[i] == values[i])) continue;
    m_nResourcesShown[i] = values[i];
    labels[i]->setString(ShareFunction::formatInt("%d", values[i]));
  }
  m_bResourcesShown = true;
}

void CBattleReplayLayer::DrawStar() {
  // Rated every frame: the kinds and levels are read once, then only the
  // dead flags change.
  if (m_rated.size() != m_vecTargets.size()) {
    m_rated.clear();
    for (CEntity* e : m_vecTargets) m_rated.push_back({e->getNameID(), e->getLv(), false});
  }
  // The two lists run in parallel by index, which holds because the list above is rebuilt from the
  // targets in the same order.
  for (size_t i = 0; i < m_vecTargets.size(); ++i) m_rated[i].dead = m_vecTargets[i]->isDead();
  const BattleRating::Result r = BattleRating::rate(m_rated, m_nLevelTotal);
  // The percentage is cut, not rounded, so 99.9 shows as 99 and does not look like full
  // destruction.
  m_nPercent = saturate::truncToInt(r.percent);
  CBattleBaseLayer::showPercent(m_pPercentLabel, m_nPercent);
  // The shown stars only go up during a battle, and the slots are touched only when the number
  // grows.
  if (r.stars > m_nStarsShown) {
    m_nStarsShown = r.stars;
    createStar(r.stars);
  }
}

// The count is the total to show and not the increase: going from 1 star to 3 passes 3.
void CBattleReplayLayer::createStar(int count) {
  CBattleBaseLayer::lightStars(m_vecStarSlots, count);
}
