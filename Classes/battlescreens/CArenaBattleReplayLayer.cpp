/*
 * Plays a recorded arena battle back. The record comes with the report or is fetched with request
 * 59; either way initData builds the field once and leaves it paused. From then on update counts a
 * clock down and compares it with the record: it releases the units, shows the general skills,
 * carries out deaths and actions, and stops at the recorded end. BattleEnd can come from the
 * clock, the end button or a failed reply, and opens the settlement. The flags m_bBuilt,
 * m_bStarted and m_bEnded keep these steps in order and stop each from running twice.
 */
#include "battlescreens/CArenaBattleReplayLayer.h"

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kOwner = "CArenaBattleReplayLayer";
// The key of the delayed build. BattleEnd and the destructor cancel by it, so it must be the same
// string that init schedules with.
const char* const kInitData = "CArenaBattleReplayLayer::initData";
constexpr int kEndText = 63;
constexpr int kFacingAttacker = 4;
constexpr int kFacingDefender = 12;

// Reads three values in a row: attack, defence, speed. The attacker's sums start at m_nSums and
// the defender's at m_nSums + 3.
void applySums(CEntity* unit, const int* sums) {
  unit->setExtAtk(sums[0]);
  unit->setExtDef(sums[1]);
  unit->setExtSpd(sums[2]);
}

}  // namespace

CArenaBattleReplayLayer* CArenaBattleReplayLayer::createWithTroop(const msg::arena_report& report) {
  return engine::createWith<CArenaBattleReplayLayer>(
      [&](CArenaBattleReplayLayer* layer) { return layer->init(report); });
}

// The delayed build captures this screen, so it is cancelled here. The entity callback is static
// and would outlive the screen, hence the reset to null.
CArenaBattleReplayLayer::~CArenaBattleReplayLayer() {
  m_touch.detach();
  unschedule(kInitData);
  CEntity::m_pCallBack = nullptr;
}

// Report type 1 means the player attacked, type 0 that the opponent did. With type 0 and enemy_id
// 77, the attacker is 77 and the defender is the player. Another type gives 0 for both sides.
int CArenaBattleReplayLayer::attackerUid() const {
  switch (m_report.type()) {
    case 1:
      return IPublicData::m_nUID;
    case 0:
      return m_report.enemy_id();
    default:
      return 0;
  }
}

int CArenaBattleReplayLayer::defenderUid() const {
  switch (m_report.type()) {
    case 1:
      return m_report.enemy_id();
    case 0:
      return IPublicData::m_nUID;
    default:
      return 0;
  }
}

// Tests the type together with the uid, so with an unknown type nobody attacks, not even uid 0,
// which attackerUid would return then.
bool CArenaBattleReplayLayer::attacking(int uid) const {
  return (m_report.type() == 1 && uid == IPublicData::m_nUID) ||
         (m_report.type() == 0 && uid == m_report.enemy_id());
}

bool CArenaBattleReplayLayer::init(const msg::arena_report& report) {
  engine::log("before CArenaBattleReplayLayer::init");
  if (!engine::Layer::init()) return false;
  // Black at once, then clearing: the arena screens went away under it.
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    // The black layer hangs on the running scene, not on this screen, and removes itself once both
    // fades have run, after 0.6 s.
    if (engine::LayerColor* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255))) {
      black->runAction(engine::Sequence::create(engine::FadeIn::create(0.3f),
                                                engine::FadeOut::create(0.3f),
                                                engine::RemoveSelf::create()));
      scene->addChild(black, LAYER_TAG_PROMPT_Z);
    }
  }
  // A copy of its own, because it is changed later: reply 59 fills in its replay, and initData
  // shortens its lists of generals.
  m_report.CopyFrom(report);
  m_fScale = screenScale();
  m_touch.attach(this, false);

  if (CNodeButton* end =
          createBtn("tyan_hs_hb_btn.png", kEndText, engine::Vec2(0, 0), engine::Vec2(20, 20))) {
    end->setName("btn_end");
    end->setScale(m_fScale);
    addChild(end, 1000);
  }
  ArenaFrame::makeCountdown(this, m_fScale);
  engine::log("after CArenaBattleReplayLayer::init");
  setTag(LAYER_TAG_ARENA_REPLAY);
  setLocalZOrder(1001);

  // A time cost below 1 marks a report that came without its record. It is then asked for by
  // battle id, and nothing is built until msgRecvCallbacks has it. With a record at hand the build
  // only waits for kLoadDelay.
  if (m_report.replay().time_cost() < 1) {
    auto request = baserequests::WithIdentity<msg::get_battle_replay_send>();
    request.set_type(1);
    request.set_nid(m_report.bid());
    baserequests::Send(59, request);
  } else {
    scheduleOnce([this](float dt) { initData(dt); }, kLoadDelay, kInitData);
  }
  IPublicData::m_nBattleType = BATTLE_ARENA;
  return true;
}

void CArenaBattleReplayLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 59) return;
  // A callback may still hold this screen after it left the scene: a record
  // then would build a battle over the screen shown now.
  if (getParent() == nullptr) {
    engine::log("CArenaBattleReplayLayer: reply 59 after the screen left, ignored");
    return;
  }
  // Only the record this screen waits for: a reply once the battle is
  // built or the replay has ended changes nothing.
  if (m_bBuilt || m_bEnded || m_report.replay().time_cost() >= 1) {
    engine::log("CArenaBattleReplayLayer: reply 59 not awaited, ignored");
    return;
  }
  msg::get_battle_replay_reply reply;
  // An unreadable reply leaves the screen waiting, with the end button still working. A failed one
  // ends the replay with no field built. Only a real record goes on to the build.
  switch (ReplayTimeline::readFetched(data, len, reply, "parseError2 3")) {
    case ReplayTimeline::Fetched::kUnreadable:
      return;
    case ReplayTimeline::Fetched::kFailed:
      BattleEnd();
      return;
    case ReplayTimeline::Fetched::kRecord:
      break;
  }
  m_report.mutable_replay()->CopyFrom(reply.replay());
  // Builds at once: initData ignores its argument, which is there to fit the scheduler.
  initData(kLoadDelay);
}

void CArenaBattleReplayLayer::initData(float) {
  if (m_bBuilt || m_bEnded) return;
  // Set before anything is made, so a second call can't add another manager and map.
  m_bBuilt = true;
  CUnitMgr* mgr = CUnitMgr::create();
  if (mgr == nullptr) return;
  addChild(mgr);
  CUnitMgr::m_pUnitMgr = mgr;
  CTileMap* map = CTileMap::createWithMap(1000, "arena@%d.tmx", 1.0f, true);
  if (map != nullptr) addChild(map);
  m_sheets.take(ShareFunction::formatInt("ui/mbzs_general@%d.plist", RESOLUTION));
  m_sheets.take(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION));

  m_fClock = kBattleTime;
  DrawCountDown();
  // The generals are only ever added to these sums, so they have to start from zero.
  std::fill(std::begin(m_nSums), std::end(m_nSums), 0);

  // The server's lists of generals are cut as every list of a record is,
  // before a portrait is made of them.
  ReplayTimeline::capGenerals(*m_report.mutable_replay()->mutable_attack_general(), kOwner,
                              "attack generals");
  ReplayTimeline::capGenerals(*m_report.mutable_replay()->mutable_def_general(), kOwner,
                              "defence generals");
  const msg::replay_info& record = m_report.replay();
  // The portraits are placed from the countdown's position, or from (0, 0) if there is no
  // countdown.
  engine::Vec2 label;
  if (engine::Node* countdown = getChildByTag(kCountdownTag)) label = countdown->getPosition();
  // Adds up one side's general bonuses while placing its portraits. The point is taken by value,
  // so stepping it leaves the caller's alone. The additions saturate because the numbers are the
  // server's and could overflow an int.
  auto generals = [&](const google::protobuf::RepeatedPtrField<msg::general_info>& list, int uid,
                      int* sums, engine::Vec2 at, float step, const engine::Vec2& anchor) {
    for (const msg::general_info& g : list) {
      sums[0] = saturate::add(sums[0], g.atk());
      sums[1] = saturate::add(sums[1], g.def());
      sums[2] = saturate::add(sums[2], g.speed());
      createGeneralIcon(this, uid, g, anchor, at);
      at.x += step;
    }
  };
  // Attackers run to the left, at x - 250, x - 400 and so on, and defenders to the right, at x +
  // 250, x + 400. Both sides must be summed before the bosses are placed, as placeBoss reads the
  // sums.
  generals(record.attack_general(), attackerUid(), m_nSums,
           engine::Vec2(label.x - 250, label.y - 100), -150, engine::Vec2(1, 0));
  generals(record.def_general(), defenderUid(), m_nSums + 3,
           engine::Vec2(label.x + 250, label.y - 100), 150, engine::Vec2(0, 0));

  // The record is the server's: its lists are taken in by the replay rules
  // before a unit is made from them.
  std::vector<msg::troop_send> entries;
  ReplayTimeline::take(record.troops(), entries, kOwner, "troops");
  for (const msg::troop_send& e : entries) placeUnit(e);
  ReplayTimeline::take(record.bosses(), entries, kOwner, "bosses");
  for (const msg::troop_send& e : entries) placeBoss(e);
  m_vecGSkills.take(record.gskills(), kOwner, "general skills");

  if (map != nullptr) {
    // Fits the map to the width of the view: a background 2000 wide in a view of 1000 is scaled by
    // 0.5. The width test avoids a division by zero.
    const engine::Size bg = map->getMapBGSize();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (bg.width > 0) map->scaleMap(visible.width / bg.width);
  }
  mgr->pauseAll(true);
  m_bStarted = false;
  // The clock starts only here, so waiting for reply 59 costs no battle time.
  scheduleUpdate();
}

// The first recorded action gives the starting tile, so an entry without actions has no place and
// is skipped. The unit then gets the whole list to play from.
void CArenaBattleReplayLayer::placeUnit(const msg::troop_send& entry) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || entry.action_list_size() == 0) return;
  const msg::entity_action& first = entry.action_list(0);
  CEntity* unit = ReplayTimeline::createUnit(
      entry, map->convertTileToMapCoord(engine::Vec2(first.posx(), first.posy())), kOwner, "troop");
  if (unit == nullptr) return;
  unit->setActionList(entry.action_list());
  unit->setDirection(attacking(entry.uid()) ? kFacingAttacker : kFacingDefender);
}

void CArenaBattleReplayLayer::placeBoss(const msg::troop_send& entry) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || entry.action_list_size() == 0) return;
  const msg::entity_action& first = entry.action_list(0);
  CEntity* unit = ReplayTimeline::createUnit(
      entry, map->convertTileToMapCoord(engine::Vec2(first.posx(), first.posy())), kOwner, "boss");
  if (unit == nullptr) return;
  unit->setActionList(entry.action_list());
  // Bosses face by owner, troops by side.
  const bool own = entry.uid() == IPublicData::m_nUID;
  unit->setDirection(own ? kFacingAttacker : kFacingDefender);
  if (own) {
    // Only the player's own bosses that were really created are noted; BattleEnd hands them to the
    // settlement.
    msg::boss_status* b = m_bosses.Add();
    b->set_id(entry.id());
    b->set_lv(entry.lv());
  }
  applySums(unit, attacking(entry.uid()) ? m_nSums : m_nSums + 3);
}

// Works in remaining seconds, so a smaller clock is later in the battle. The order matters: skills
// and deaths that are due come before the end test, and actions after it, so that no action runs
// once the end is reached.
void CArenaBattleReplayLayer::update(float dt) {
  if (m_bEnded) return;
  m_fClock -= dt;
  DrawCountDown();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  // Tested with <= because a frame rarely lands on the exact value; the flag makes the release
  // happen once.
  if (!m_bStarted && m_fClock <= kReleaseTime) {
    m_bStarted = true;
    if (mgr != nullptr) mgr->pauseAll(false);
  }
  if (!m_bStarted) return;
  m_vecGSkills.playDue(m_fClock, [this](const msg::gskill_send& e) {
    addSkillShow(e.uid(), e.skill_id(), e.gid());
  });
  // Deaths the simulation holds back (a unit firing) are due by the record:
  // carried out before the end is read, the replay never ends with a unit
  // alive that the battle lost.
  if (mgr != nullptr) mgr->takeRecordedDeaths(m_fClock);
  if (m_fClock <= ReplayTimeline::endClock(m_report.replay())) {
    BattleEnd();
    return;
  }
  if (mgr != nullptr) mgr->doActionList(m_fClock, dt);
}

void CArenaBattleReplayLayer::BattleEnd() {
  // The end button, the clock and an error reply all end here: once.
  if (m_bEnded) return;
  m_bEnded = true;
  m_bWin = m_report.result() != 0;
  unscheduleUpdate();
  // The end button works during the load delay too, so a build still pending is dropped.
  unschedule(kInitData);
  // Before the build this screen has no manager of its own, and one found through CUnitMgr would
  // not be its to pause.
  if (m_bBuilt) {
    if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->pauseAll(true);
  }
  msg::battle_end_info record;
  // The stars follow from the result alone: 3 for a win, 0 otherwise.
  record.set_star(m_bWin ? 3 : 0);
  *record.mutable_atk_troops() = m_troops;
  *record.mutable_bosses() = m_bosses;
  if (WinSettlementLayer* settlement = WinSettlementLayer::createWithData(record, this)) {
    // The reward stays empty, since a replay reports no battle and earns nothing.
    settlement->setReward(msg::end_attack_reward());
  }
}

void CArenaBattleReplayLayer::selectEvent(engine::Ref* sender,
                                          engine::ui::Widget::TouchEventType type) {
  // Acts on release only, so one press gives one action. The button is known by the name init gave
  // it; another button needs its own name and a branch here.
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node != nullptr && node->getName() == "btn_end") BattleEnd();
}

void CArenaBattleReplayLayer::DrawCountDown() { ArenaFrame::drawCountDown(this, m_fClock); }

// The caller names, scales and adds the button. Its touches come back through selectEvent, so it
// must not outlive this screen.
CNodeButton* CArenaBattleReplayLayer::createBtn(const char* picture, int textId,
                                                const engine::Vec2& anchor,
                                                const engine::Vec2& point) {
  return ArenaFrame::makeButton(
      picture, textId, anchor, point,
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
}

void CArenaBattleReplayLayer::createGeneralIcon(engine::Node* parent, int uid,
                                                const msg::general_info& general,
                                                const engine::Vec2& anchor,
                                                const engine::Vec2& point) {
  CBattleBaseLayer::makeGeneralIcon(parent, uid, general, anchor, point);
}

// ---- general-skill shows ----------------------------------------------------------

void CArenaBattleReplayLayer::addSkillShow(int uid, int skillId, int gid) {
  // The record says how often a skill showed: every entry shows.
  ArenaFrame::addShow(
      uid, skillId, gid, m_ownShows, m_otherShows, false,
      [this](const GENERAL_SKILL_SHOW& show, bool own) { createSkillShowAni(show, own); });
}

void CArenaBattleReplayLayer::createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool own) {
  // The end callback leads to onSkillShowEnd, which starts the next waiting show through this
  // method again, until that side's queue is empty.
  CBattleBaseLayer::makeShowPicture(show.skillId, own, this, ArenaFrame::showPoint(own), 0,
                                    [this](engine::Node* node) { onSkillShowEnd(node); });
}

void CArenaBattleReplayLayer::onSkillShowEnd(engine::Node* sprite) {
  // The side is read from the picture's user data, where non-null means the player's own. Each
  // side has its own queue, so one side's shows don't wait for the other's.
  const bool own = sprite->getUserData() != nullptr;
  ArenaFrame::endShow(
      this, sprite, own ? m_ownShows : m_otherShows,
      [this, own](const GENERAL_SKILL_SHOW& next) { createSkillShowAni(next, own); });
}

// ---- touch --------------------------------------------------------------------------

bool CArenaBattleReplayLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // The result decides whether the moves and the end of this touch are delivered at all.
  return m_touch.began(touch);
}
void CArenaBattleReplayLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  m_touch.moved(touch);
}
void CArenaBattleReplayLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  m_touch.ended(touch);
}
void CArenaBattleReplayLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                             engine::Event*) {
  // Touch lists go to the same m_touch as single touches, so one object follows both kinds of
  // gesture.
  m_touch.touchesMoved(touches);
}
void CArenaBattleReplayLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                             engine::Event*) {
  m_touch.touchesEnded(touches);
}
