/*
 * Runs an arena fight that needs no input from the player: both armies are placed by code, held
 * paused until the countdown reaches kReleaseTime, and then fight until one side is empty or the
 * clock runs out. init builds the HUD and schedules initData, which makes the unit manager and the
 * map, sums the generals' bonuses, places both sides and starts update. The generals have to come
 * before the units, because placing a unit reads the bonuses and the registered skills.
 * Placements, deaths and skill shows are collected with their clock times as the fight goes on.
 * BattleEnd freezes the result and builds the end message from them; delayEnd sends it a second
 * later, and the reply to it opens the settlement.
 */
#include "battlescreens/CArenaBattleLayer.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/ArenaFrame.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CCorpsData.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// Keys of the delayed calls. The destructor and onExit cancel by these same strings, so a call
// scheduled under another key would outlive its cancellation.
const char* const kInitData = "CArenaBattleLayer::initData";
const char* const kPlayMusic = "CArenaBattleLayer::updatePlayMusic";
const char* const kDelayEnd = "CArenaBattleLayer::delayEnd";
constexpr int kGiveUpText = 63;
constexpr int kConfirmText = 221;
constexpr int kCancelText = 222;
constexpr int kGiveUpQuestion = 223;
constexpr int kEntityAir = 103;
// A name id, not a type: checkAirUnit exempts this one unit although its type is kEntityAir.
constexpr int kUnsilencedAir = 20009;
// Skill ids. 11, 12 and 15 raise a general's own figures in placeGenerals; the others are looked
// up per side with getSkillParam once the generals are registered.
constexpr int kSkillSilence = 10;
constexpr int kSkillSpeed = 11;
constexpr int kSkillAttack = 12;
constexpr int kSkillDefence = 15;
constexpr int kSkillBossCopy = 19;
constexpr int kSkillBossBoost = 21;
constexpr int kSkillShowOnly = 22;
constexpr int kBoostedBoss = 100151;

// `bonus` points at three values in the order attack, defence, speed, so callers pass m_nBonus for
// the player and m_nBonus + 3 for the opponent. The product is cut, not rounded: 155 with factor
// 1.5 is 232.5 and gives 232.
void applyBonus(CEntity* e, const int* bonus, double factor = 1.0) {
  e->setExtAtk(saturate::truncToInt(bonus[0] * factor));
  e->setExtDef(saturate::truncToInt(bonus[1] * factor));
  e->setExtSpd(saturate::truncToInt(bonus[2] * factor));
}

// False means there is no placement for the key, and the caller then leaves that whole group of
// units out of the battle. The anchor is read only because getUIInfo needs somewhere to put it.
bool uiPoint(const char* screen, const char* key, engine::Vec2& point) {
  engine::Vec2 anchor;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr && ui->getUIInfo(screen, RESOLUTION, key, anchor, point)) return true;
  engine::log("CArenaBattleLayer: no placement \"%s\"", key);
  return false;
}

}  // namespace

// init copies both lists, so the caller's stay as they are when getEndCmd later writes the
// remaining HP into the boss list.
CArenaBattleLayer* CArenaBattleLayer::createWithTroop(
    google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
    google::protobuf::RepeatedPtrField<msg::boss_status>& bosses) {
  return engine::createWith<CArenaBattleLayer>(
      [&](CArenaBattleLayer* layer) { return layer->init(troops, bosses); });
}

CArenaBattleLayer::~CArenaBattleLayer() {
  m_touch.detach();
  unschedule(kInitData);
  unschedule(kPlayMusic);
  unschedule(kDelayEnd);
  // The callback is one pointer shared by all entities. It is cleared only while it still names
  // this screen, so that a screen which has registered itself since keeps its own.
  if (CEntity::m_pCallBack == this) CEntity::m_pCallBack = nullptr;
  SkillDispatchItem::clearSkillItem();
  // Undoes the hiding done at the end of initData; without it the home base would stay invisible
  // after the battle.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(true);
  if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
  // GeneralSkillShowImpl forgets this screen as the show target itself.
}

// Read from the global start reply at each call and not kept here, so that reply must stay
// unchanged for as long as the battle runs.
int CArenaBattleLayer::enemyId() const {
  return IPublicData::m_arena_battle_info.enemy_info().enemy_id();
}

engine::Node* CArenaBattleLayer::getSkillPanel() const { return m_pSkillPanel; }

bool CArenaBattleLayer::init(google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
                             google::protobuf::RepeatedPtrField<msg::boss_status>& bosses) {
  engine::log("before CArenaBattleLayer::init");
  if (!engine::Layer::init()) return false;
  // The show target is this screen from its construction on (its base).
  m_sheets.take(ShareFunction::formatInt("ui/mbzs_general@%d.plist", RESOLUTION));
  m_sheets.take(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION));
  m_troops = troops;
  m_bosses = bosses;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(visible);

  m_touch.attach(this, true);

  if (CNodeButton* end =
          createBtn("tyan_hs_hb_btn.png", kGiveUpText, engine::Vec2(0, 0), engine::Vec2(20, 20))) {
    // selectEvent recognises the button by this name; the two strings must stay the same.
    end->setName("btn_end");
    end->setScale(m_fScale);
    addChild(end, 1000);
  }
  ArenaFrame::makeCountdown(this, m_fScale);

  m_pSkillPanel = frameSprite("zd_dw_fzk.png");
  m_pSkillPanel->setScale(m_fScale);
  engine::Vec2 anchor, point;
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    if (ui->getUIInfo("battle", RESOLUTION, "zd_dw_fzk_right", anchor, point)) {
      m_pSkillPanel->setAnchorPoint(anchor);
    }
  }
  // The placement is relative to the right edge: x is added to the visible width, so a negative
  // offset moves the panel inwards.
  m_pSkillPanel->setPosition(engine::Vec2(visible.width + point.x, point.y));
  m_pSkillPanel->setVisible(false);
  addChild(m_pSkillPanel, 10);

  engine::log("after CArenaBattleLayer::init");
  // Registered before initData creates any unit, so that deaths reach deadCallback from the first
  // unit on.
  CEntity::m_pCallBack = this;
  setTag(LAYER_TAG_ARENA_BATTLE);
  setLocalZOrder(1001);
  scheduleOnce([this](float dt) { initData(dt); }, 0.1f, kInitData);
  return true;
}

// Registers one side's generals: their skills go to the skill manager under `uid`, their figures
// are added to the three values at `bonus`, and their icons are set in a row from `start`. `bonus`
// is added to, not overwritten, so it must be zeroed beforehand.
void CArenaBattleLayer::placeGenerals(
    const google::protobuf::RepeatedPtrField<msg::general_info>& generals, int uid, int* bonus,
    const engine::Vec2& start, float step, const engine::Vec2& anchor) {
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData();
  engine::Vec2 at = start;
  for (const msg::general_info& g : generals) {
    int atk = g.atk(), def = g.def(), speed = g.speed();
    for (const msg::general_skill_info& s : g.skills()) {
      if (table != nullptr) {
        // A percentage skill raises only the figure of the general who has it, before that figure
        // enters the sum for the side.
        if (s.id() == kSkillAttack) atk = table->addPercent(s.id(), s.level(), atk);
        if (s.id() == kSkillDefence) def = table->addPercent(s.id(), s.level(), def);
        if (s.id() == kSkillSpeed) speed = table->addPercent(s.id(), s.level(), speed);
      }
      // Placing units asks for these skills by `uid` (boss copy, boss boost, silence), and silence
      // is looked up on the other side. Both sides must therefore be registered before the first
      // unit is placed.
      if (skills != nullptr) skills->addSkill(s, uid, g.gid());
    }
    bonus[0] = saturate::add(bonus[0], atk);
    bonus[1] = saturate::add(bonus[1], def);
    bonus[2] = saturate::add(bonus[2], speed);
    createGeneralIcon(this, uid, g, anchor, at);
    // The sign of the step is the direction of the row. With -150 the player's third icon stands
    // 300 to the left of the first; the opponent's row runs to the right.
    at.x += step;
  }
  if (skills == nullptr) return;
  skills->checkOneTimeSkill(uid);
  int p1 = 0, p2 = 0, p3 = 0;
  // This skill has no effect on the figures here; having it just queues its show, with the third
  // parameter passed on as the general's id.
  if (skills->getSkillParam(uid, kSkillShowOnly, p1, p2, p3)) addSkillShow(uid, kSkillShowOnly, p3);
}

// Builds the battlefield, and the order matters: manager and map, clock, bonuses and skills,
// units, and only then the pause and the frame update. If no manager can be made, update is never
// scheduled and no battle starts.
void CArenaBattleLayer::initData(float) {
  CUnitMgr* mgr = CUnitMgr::create();
  if (mgr == nullptr) return;
  addChild(mgr);
  // Set before the units are placed, because placeUnit and placeBoss fetch the manager through
  // CUnitMgr and place nothing without one.
  CUnitMgr::m_pUnitMgr = mgr;
  CTileMap* map = CTileMap::createWithMap(1000, "arena@%d.tmx", 1.0f, true);
  if (map != nullptr) addChild(map);

  // The clock must be set before the armies are placed: each placement record and skill show takes
  // its time from it.
  m_fClock = kBattleTime;
  DrawCountDown();
  std::fill(std::begin(m_nBonus), std::end(m_nBonus), 0);

  const msg::start_arena_attack_reply& info = IPublicData::m_arena_battle_info;
  engine::Vec2 label;
  if (engine::Node* countdown = getChildByTag(kCountdownTag)) label = countdown->getPosition();
  // The first three values of m_nBonus belong to the player, the next three to the opponent. The
  // icon rows hang 100 below the countdown and start 250 to either side of it.
  placeGenerals(info.atk_general(), IPublicData::m_nUID, m_nBonus,
                engine::Vec2(label.x - 250, label.y - 100), -150, engine::Vec2(1, 0));
  placeGenerals(info.enemy_info().def_general(), enemyId(), m_nBonus + 3,
                engine::Vec2(label.x + 250, label.y - 100), 150, engine::Vec2(0, 0));

  placeUnit(IPublicData::m_nUID, m_troops, true);
  placeUnit(enemyId(), info.enemy_info().troops(), false);

  if (map != nullptr) {
    const engine::Size bg = map->getMapBGSize();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Makes the map as wide as the screen: a background of 2048 on a visible width of 1024 gives
    // 0.5. The test above keeps an empty background from causing a division by zero.
    if (bg.width > 0) map->scaleMap(visible.width / bg.width);
  }
  // Comes after both armies are placed, so that every unit made above is held until update
  // releases them.
  mgr->pauseAll(true);
  m_nState = STATE_WAITING;
  scheduleUpdate();
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->setVisible(false);
  scheduleOnce([this](float dt) { updatePlayMusic(dt); }, 2.0f, kPlayMusic);
}

// The deployment screen's music goes on.
void CArenaBattleLayer::updatePlayMusic(float) {}

void CArenaBattleLayer::update(float dt) {
  // The clock also runs during the waiting phase, so the time before the release is part of the
  // battle time, not added to it.
  m_fClock -= dt;
  DrawCountDown();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (m_nState == STATE_WAITING && m_fClock <= kReleaseTime) {
    m_nState = STATE_FIGHTING;
    if (mgr != nullptr) mgr->pauseAll(false);
  }
  // Nothing can end the fight from here before the release, even when one side has no units at
  // all; the counts are first tested in the frame that releases them.
  if (m_nState == STATE_WAITING) return;
  // The opponent's count is tested first: both sides wiped out in one frame
  // is a win.
  if (mgr == nullptr || mgr->getEnemyCount() <= 0) {
    BattleEnd(true, false);
    return;
  }
  // No return is needed here: if the clock is out in the same frame, the second BattleEnd finds
  // the state already ended and does nothing.
  if (mgr->getPlayerCount() < 1) BattleEnd(false, false);
  // Time running out while opponents are left is a defeat, whatever the player still has on the
  // field.
  if (m_fClock <= 0) BattleEnd(false, false);
}

void CArenaBattleLayer::DrawCountDown() { ArenaFrame::drawCountDown(this, m_fClock); }

// The first flag keeps onExit and delayEnd from sending a second time; the second lets
// msgRecvCallbacks accept the reply to this message.
void CArenaBattleLayer::sendEnd() {
  baserequests::Send(83, m_endMsg);
  m_bEndSent = true;
  m_bEndAwaited = true;
  engine::log("end_arena_attack send");
}

// The first call decides; later ones return at once, so a give-up confirmed after the last
// opponent fell cannot turn a win into a defeat.
void CArenaBattleLayer::BattleEnd(bool win, bool sendNow) {
  if (m_nState == STATE_ENDED) return;
  // This moment is the end: the result and the end message are fixed now,
  // from the field as it stands. The armies go on until delayEnd pauses
  // them, but no death of that second enters the record (deadCallback) or
  // the message.
  m_nState = STATE_ENDED;
  m_bWin = win;
  unscheduleUpdate();
  // Must follow m_bWin, which it writes into the message, and precede sendEnd, which sends the
  // message as it then stands.
  getEndCmd();
  if (sendNow) {
    // With this set, the reply opens no settlement; delayEnd takes the player to the home base
    // instead.
    m_bReturning = true;
    sendEnd();
  }
  scheduleOnce([this](float dt) { delayEnd(dt); }, 1.0f, kDelayEnd);
}

void CArenaBattleLayer::onExit() {
  // A screen that goes during its end step would never send its end: it
  // goes out now. No settlement follows (there is no screen to open it
  // over); the reply reaches the global receiver.
  if (m_nState == STATE_ENDED && !m_bEndSent) {
    unschedule(kDelayEnd);
    m_bReturning = true;
    sendEnd();
  }
  engine::Layer::onExit();
}

// Stops the field, then takes one of two ways: an end not yet sent goes out now and its reply
// leads on, while one already sent leads straight back to the home base through a transition.
void CArenaBattleLayer::delayEnd(float) {
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->pauseAll(true);
  if (m_bEndSent) {
    // The held reference keeps this screen alive until the transition calls back. It may have been
    // removed from the scene by then, which the parent test catches.
    auto self = engine::hold(this);
    CTransitionLayer::createWithCallback([this, self] {
      if (getParent() != nullptr) returnBase();
    });
    return;
  }
  sendEnd();
}

// Builds the whole end message from the field as it stands: the result, what is left of each side,
// and the replay. It starts with Clear, so nothing from an earlier call remains.
void CArenaBattleLayer::getEndCmd() {
  const msg::start_arena_attack_reply& info = IPublicData::m_arena_battle_info;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  m_endMsg.Clear();
  m_endMsg.set_uid(IPublicData::m_nUID);
  m_endMsg.set_session(IPublicData::m_sSession);
  m_endMsg.set_enemy_id(enemyId());
  m_endMsg.set_result(m_bWin ? 1 : 0);
  *m_endMsg.mutable_atk_general() = info.atk_general();
  msg::replay_info* replay = m_endMsg.mutable_replay();
  *replay->mutable_attack_general() = info.atk_general();
  *replay->mutable_def_general() = info.enemy_info().def_general();
  if (mgr != nullptr) {
    for (msg::boss_status& b : m_bosses) {
      for (CEntity* e : mgr->getEntityByNameID(b.id())) {
        // The same boss id can stand on both sides; the camp test keeps the opponent's out of the
        // player's list.
        if (e->getSrcCamp() != b.uid()) continue;
        // Written into m_bosses itself, not only into the message, because msgRecvCallbacks later
        // hands that list to the settlement.
        b.set_hp(e->getCurrentHp());
        *m_endMsg.add_bosses() = b;
      }
    }
    std::vector<CEntity*> dead;
    mgr->getAllUnit(enemyId(), dead, true);
    for (CEntity* e : dead) {
      msg::troop_info* t = m_endMsg.add_enemy_troops();
      t->set_id(e->getNameID());
      t->set_lv(e->getLv());
      // Each entity is its own entry with its own HP, so five units of one kind make five entries
      // of one and not one entry of five.
      t->set_num(1);
      t->set_hp(e->getCurrentHp());
    }
  }
  for (const msg::troop_send& t : m_vecTroops) {
    *replay->add_troops() = t;
    // m_vecTroops holds the placements of both sides. The replay takes all of them, but only the
    // player's units that the manager still finds go on into the troop list.
    if (t.uid() != IPublicData::m_nUID || mgr == nullptr) continue;
    if (CEntity* e = mgr->getEntityByID(t.entity_id())) {
      msg::troop_info* out = m_endMsg.add_troops();
      out->set_id(e->getNameID());
      out->set_lv(e->getLv());
      out->set_num(1);
      out->set_hp(e->getCurrentHp());
    }
  }
  for (const msg::troop_send& t : m_vecBosses) *replay->add_bosses() = t;
  for (const msg::gskill_send& g : m_vecGSkills) *replay->add_gskills() = g;
  // On the same falling scale as the times of the recorded actions, cut to whole seconds: 42.7
  // left on the clock gives 42.
  replay->set_time_cost(saturate::truncToInt(m_fClock));
}

void CArenaBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 83) return;
  if (!CBattleBaseLayer::standing(this, cmd, "CArenaBattleLayer")) return;
  // Only the answer to the end this screen sent: a stray or repeated one
  // would end no battle, and its error would open a dialog over the fight.
  if (!m_bEndAwaited) {
    engine::log("CArenaBattleLayer: reply 83 with no end waiting, ignored");
    return;
  }
  msg::end_arena_attack_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  // Cleared only after the reply has been parsed, so an unreadable one leaves the screen still
  // waiting for its answer.
  m_bEndAwaited = false;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    // No settlement will come: the player is taken back to the home base
    // rather than left on the paused screen.
    if (!m_bReturning && m_nState == STATE_ENDED) {
      m_bReturning = true;
      auto self = engine::hold(this);
      CTransitionLayer::createWithCallback([this, self] {
        if (getParent() != nullptr) returnBase();
      });
    }
    return;
  }
  IPublicData::m_nJJCRank_cur = reply.pos();
  // After a background end the screen goes back to the home base by itself.
  if (m_bReturning || m_nState != STATE_ENDED) return;
  // One settlement at a time: none is opened over one that already stands.
  if (WinSettlementLayer::getWinSettlementLayer() != nullptr) return;
  msg::battle_end_info record;
  record.set_star(m_bWin ? 3 : 0);
  *record.mutable_atk_troops() = m_troops;
  *record.mutable_bosses() = m_bosses;
  if (WinSettlementLayer* settlement = WinSettlementLayer::createWithData(record, this)) {
    settlement->setReward(msg::end_attack_reward());
  }
}

// Callers check getParent first, because this takes the screen out of the scene and would
// otherwise run again on one that has already gone.
void CArenaBattleLayer::returnBase() {
  IPublicData::resetData();
  // Leaving the scene would free this screen in the middle of its own call.
  retain();
  // Balances the retain above, but only later, so the object survives removeFromParent and the
  // rest of this method.
  autorelease();
  removeFromParent();
  // The old home base, hidden since initData, is removed before a fresh one is created in its
  // place.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  CBaseLayer::create();
  baserequests::Send(80, baserequests::WithIdentity<msg::get_arena_info_send>());
}

// Opens a unit's record with its starting tile and the clock time. The entity id stored here is
// what recordDeath and getEndCmd use to find the unit again.
void CArenaBattleLayer::recordPlacement(std::vector<msg::troop_send>& records, CEntity* unit,
                                        int uid, const engine::Vec2& tile) {
  msg::troop_send send;
  send.set_id(unit->getNameID());
  send.set_lv(unit->getLv());
  send.set_uid(uid);
  send.set_entity_id(unit->getEntityID());
  msg::entity_action* a = send.add_action_list();
  // Positions in the records are tiles, not map points, so they do not depend on the scale of the
  // map.
  a->set_posx(tile.x);
  a->set_posy(tile.y);
  a->set_time(m_fClock);
  a->set_type(ACTION_NONE);
  records.push_back(send);
}

void CArenaBattleLayer::recordDeath(std::vector<msg::troop_send>& records, CEntity* entity,
                                    const engine::Vec2& tile, bool& found) {
  for (msg::troop_send& r : records) {
    // Both ids must match before a death is added to a record.
    if (r.entity_id() != entity->getEntityID() || r.id() != entity->getNameID()) continue;
    msg::entity_action* a = r.add_action_list();
    a->set_time(m_fClock);
    a->set_type(ACTION_DEAD);
    a->set_posx(tile.x);
    a->set_posy(tile.y);
    // Tells deadCallback that the unit was among the troops, so the boss records need no search.
    found = true;
    return;
  }
}

void CArenaBattleLayer::deadCallback(CEntity* entity) {
  // The record ended with the battle.
  if (entity == nullptr || m_nState == STATE_ENDED) return;
  CTileMap* map = CTileMap::getTileMap();
  // Without a map the death is still recorded, at the zero tile.
  const engine::Vec2 tile =
      map != nullptr ? map->convertMapToTileCoord(entity->getPosition()) : engine::Vec2::ZERO;
  bool found = false;
  recordDeath(m_vecTroops, entity, tile, found);
  if (!found) recordDeath(m_vecBosses, entity, tile, found);
}

void CArenaBattleLayer::hpDelCallback(CEntity*, int, int) {}
void CArenaBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void CArenaBattleLayer::fireCallback(CEntity*, CEntity*) {}

CNodeButton* CArenaBattleLayer::createBtn(const char* picture, int textId,
                                          const engine::Vec2& anchor, const engine::Vec2& point) {
  return ArenaFrame::makeButton(
      picture, textId, anchor, point,
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
}

void CArenaBattleLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "btn_end") return;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setLocalZOrder(LAYER_TAG_PROMPT_Z);
  tips->setDesc(CMsgTxt::getMsgTxt(kGiveUpQuestion));
  tips->setBtnName(CMsgTxt::getMsgTxt(kConfirmText));
  tips->setCancelBtnName(CMsgTxt::getMsgTxt(kCancelText));
  auto self = engine::hold(this);
  // The fight goes on behind the dialog. The held reference keeps the screen valid for the answer;
  // if the battle has ended meanwhile, BattleEnd ignores the call.
  tips->setCallFunc([this, self] {
    if (getParent() != nullptr) BattleEnd(false, false);
  });
}

void CArenaBattleLayer::createGeneralIcon(engine::Node* parent, int uid,
                                          const msg::general_info& general,
                                          const engine::Vec2& anchor, const engine::Vec2& point) {
  CBattleBaseLayer::makeGeneralIcon(parent, uid, general, anchor, point);
}

// ---- general-skill shows ----------------------------------------------------------

void CArenaBattleLayer::addSkillShow(int uid, int skillId, int gid) {
  ArenaFrame::addShow(
      uid, skillId, gid, m_ownShows, m_enemyShows, true,
      [this](const GENERAL_SKILL_SHOW& show, bool own) { createSkillShowAni(show, own); });
}

void CArenaBattleLayer::createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool own) {
  // The record is made when the picture appears, not when the show is queued, so the replay has
  // the time at which it was seen. Shows still queued when getEndCmd runs are not in the message.
  msg::gskill_send record;
  record.set_uid(show.camp);
  record.set_gid(show.extra);
  record.set_skill_id(show.skillId);
  record.set_time(m_fClock);
  m_vecGSkills.push_back(record);
  CBattleBaseLayer::makeShowPicture(show.skillId, own, this, ArenaFrame::showPoint(own), 0,
                                    [this](engine::Node* node) { onSkillShowEnd(node); });
}

void CArenaBattleLayer::onSkillShowEnd(engine::Node* sprite) {
  // The sprite's user data serves as a flag: anything but null marks a show of the player's side.
  // It selects the queue to continue and the side on which the next picture appears.
  const bool own = sprite->getUserData() != nullptr;
  ArenaFrame::endShow(
      this, sprite, own ? m_ownShows : m_enemyShows,
      [this, own](const GENERAL_SKILL_SHOW& next) { createSkillShowAni(next, own); });
}

// ---- armies -------------------------------------------------------------------------

void CArenaBattleLayer::placeUnit(int uid,
                                  const google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
                                  bool player) {
  // Splits one side's troops by the "Ftype" property, 0 for ground and anything else for air, and
  // gives ground, air and bosses a start tile each. If the corps table is missing, all troops
  // count as air.
  std::vector<msg::troop_info> ground, air;
  CCorpsData* corps = CCorpsData::getCorpsData();
  for (const msg::troop_info& t : troops) {
    const float type =
        corps != nullptr ? CCorpsData::getProp(corps->getInfo(t.id(), t.lv()), "Ftype") : 1.0f;
    (type == 0 ? ground : air).push_back(t);
  }
  engine::Vec2 tile;
  if (uiPoint("jjcbattle", player ? "left_birth1" : "right_birth1", tile)) {
    placeUnit(tile, 13, ground, uid, player);
  }
  if (!air.empty() && uiPoint("jjcbattle", player ? "left_birth2" : "right_birth2", tile)) {
    placeUnit(tile, 11, air, uid, player);
  }
  std::vector<msg::boss_status> bosses;
  const google::protobuf::RepeatedPtrField<msg::boss_status>& source =
      player ? m_bosses : IPublicData::m_arena_battle_info.enemy_info().bosses();
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  for (const msg::boss_status& b : source) {
    bosses.push_back(b);
    int p1 = 0, p2 = 0, p3 = 0;
    if ((b.id() == 100171 || b.id() == 100172) && skills != nullptr &&
        skills->getSkillParam(uid, kSkillBossCopy, p1, p2, p3)) {
      msg::boss_status copy = b;
      // The copy's level is p1 percent of the original's, cut, but at least 1: p1 30 at level 10
      // gives 3, and p1 5 gives 0, raised to 1. The product is taken in 64 bits so that large
      // values cannot overflow. Everything else, the skills included, is taken over unchanged.
      copy.set_lv(std::max(1, static_cast<int>(static_cast<long long>(p1) * b.lv() / 100)));
      bosses.push_back(copy);
      addSkillShow(uid, kSkillBossCopy, p3);
    }
  }
  if (uiPoint("jjcbattle", player ? "left_birth3" : "right_birth3", tile)) {
    placeBoss(tile, 9, bosses, uid, player);
  }
}

namespace {

// Walks a formation: columns of `perColumn` around y0 (y0, y0 - h, y0 + h,
// ...), each next column one tile further from the enemy.
struct Formation {
  float x0 = 0, y0 = 0, w = 0, h = 0;
  float x = 0;
  // Counts the places handed out in the current column; advance takes it back when the column is
  // full.
  int k = 0;
  int perColumn = 1;
  float dir = -1;  // -1 the player's side, +1 the opponent's
  // Integer division pairs the places: k = 1 gives y0, 2 and 3 give one tile height down and up, 4
  // and 5 give two. An odd `perColumn` therefore makes a column symmetrical about y0; with 9 it
  // reaches four tiles to either side.
  engine::Vec2 next() {
    ++k;
    const float off = static_cast<float>(k / 2) * h;
    const float y = (k % 2 == 1) ? y0 + off : y0 - off;
    return engine::Vec2(x, y);
  }
  // Must follow every next, also when no unit was made; otherwise the column never closes and the
  // places run on past its end.
  void advance() {
    if (k >= perColumn) {
      x += dir * w;
      k -= perColumn;
    }
  }
  // The formation whose first column stands on `startTile` of the map.
  static Formation at(CTileMap* map, const engine::Vec2& startTile, int perColumn, bool player) {
    // Worked out in map points, so that x and y can be handed to the unit manager directly; the
    // tile size gives the spacing.
    const engine::Vec2 p0 = map->convertTileToMapCoord(startTile);
    const engine::Size ts = map->getTileSize();
    return Formation{p0.x, p0.y, ts.width, ts.height, p0.x, 0, perColumn, player ? -1.0f : 1.0f};
  }
};

}  // namespace

void CArenaBattleLayer::placeUnit(const engine::Vec2& startTile, int perColumn,
                                  const std::vector<msg::troop_info>& troops, int uid,
                                  bool player) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  Formation f = Formation::at(map, startTile, perColumn, player);
  // One target x for the whole side, while each unit keeps its own y, so the rows advance in
  // parallel instead of converging on a point.
  const float targetX = (player ? kPlayerTargetX : kOpponentTargetX) * unitScale();
  const int* bonus = player ? m_nBonus : m_nBonus + 3;
  for (const msg::troop_info& t : troops) {
    // A troop entry is a kind with a count; each piece becomes an entity of its own, with its own
    // place and record.
    for (int n = 0; n < t.num(); ++n) {
      const engine::Vec2 at = f.next();
      CEntity* unit = mgr->createCombatUnit(uid, t.id(), t.lv(), at, 0);
      if (unit != nullptr) {
        auto* combat = dynamic_cast<CCombatUnit*>(unit);
        if (combat != nullptr) combat->GotoTarget(engine::Vec2(targetX, at.y));
        applyBonus(unit, bonus);
        if (combat != nullptr) checkAirUnit(combat, false);
        recordPlacement(m_vecTroops, unit, uid, map->convertMapToTileCoord(at));
        unit->setDirection(player ? 4 : 12);
      } else {
        // A unit that could not be made leaves its place empty: the formation still advances, so
        // those after it stand where they would have stood anyway.
        engine::log("CArenaBattleLayer: troop %d not made", t.id());
      }
      f.advance();
    }
  }
}

void CArenaBattleLayer::placeBoss(const engine::Vec2& startTile, int perColumn,
                                  const std::vector<msg::boss_status>& bosses, int uid,
                                  bool player) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (map == nullptr || mgr == nullptr) return;
  Formation f = Formation::at(map, startTile, perColumn, player);
  const float targetX = (player ? kPlayerTargetX : kOpponentTargetX) * unitScale();
  const int* bonus = player ? m_nBonus : m_nBonus + 3;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  for (const msg::boss_status& b : bosses) {
    const engine::Vec2 at = f.next();
    CEntity* unit = mgr->createCombatUnit(uid, b.id(), b.lv(), at, 0);
    if (unit == nullptr) {
      engine::log("CArenaBattleLayer: boss %d not made", b.id());
      f.advance();
      continue;
    }
    auto* combat = dynamic_cast<CCombatUnit*>(unit);
    if (combat != nullptr) {
      combat->setDef(false);
      combat->GotoTarget(engine::Vec2(targetX, at.y));
    }
    int p1 = 0, p2 = 0, p3 = 0;
    if (b.id() == kBoostedBoss && skills != nullptr &&
        skills->getSkillParam(uid, kSkillBossBoost, p1, p2, p3)) {
      unit->addATK(p1);
      // The boost also enlarges the generals' bonus: p1 50 gives the factor 1.5, so a bonus of 150
      // becomes 225.
      applyBonus(unit, bonus, static_cast<double>(p1) / 100 + 1);
      addSkillShow(uid, kSkillBossBoost, p3);
      // Up to level 4 the boosted boss can still be silenced by the other side; from level 5 the
      // check is left out and it cannot be.
      if (skills->getSkillLv(uid, kSkillBossBoost) <= 4 && combat != nullptr) {
        checkAirUnit(combat, true);
      }
    } else {
      applyBonus(unit, bonus);
      if (combat != nullptr) checkAirUnit(combat, true);
    }
    if (b.skill_list_size() > 0) {
      // Only the first skill in the boss's list is used.
      const msg::boss_skill_info& skill = b.skill_list(0);
      SkillDispatchItem* item = SkillDispatchItem::createItem(
          ShareFunction::formatInt("jn_xtu_%d.png", skill.id()).c_str(), unit->getEntityID(),
          skill.id(), skill.lv(), 1);
      if (item != nullptr) {
        item->setAnchorPoint(engine::Vec2(0, 0.5f));
        item->setPosition(engine::Vec2(0, 0));
        if (m_pSkillPanel != nullptr) m_pSkillPanel->addChild(item, 100);
        // A passive skill takes effect at once, while the army is being placed; any other just
        // gets its item, tied to the boss by the entity id.
        if (item->isPassive()) {
          CSkill::createSkill(unit, uid, skill.id(), skill.lv(), engine::Vec2::ZERO, map);
        }
      }
      unit->setSkill(skill);
    }
    recordPlacement(m_vecBosses, unit, uid, map->convertMapToTileCoord(at));
    unit->setDirection(player ? 4 : 12);
    f.advance();
  }
}

// Silences a flying unit if the other side has the silence skill, up to that skill's limit per
// side. Bosses are affected only when the skill is at level 5 or higher.
void CArenaBattleLayer::checkAirUnit(CCombatUnit* unit, bool isBoss) {
  if (unit == nullptr || unit->getType() != kEntityAir || unit->getNameID() == kUnsilencedAir) {
    return;
  }
  const bool player = unit->getCamp() == IPublicData::m_nUID;
  // The skill belongs to the unit's opponent, so the lookup goes to the other side while the count
  // below is kept for the unit's own side.
  const int other = player ? enemyId() : IPublicData::m_nUID;
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  if (skills == nullptr) return;
  if (isBoss && skills->getSkillLv(other, kSkillSilence) <= 4) return;
  int p1 = 0, p2 = 0, p3 = 0;
  if (!skills->getSkillParam(other, kSkillSilence, p1, p2, p3)) return;
  int& silenced = m_nSilenced[player ? 0 : 1];
  // Troops and bosses share the count and troops are placed first, so they use it up first: with
  // p1 3 and three flying troops, no boss is silenced.
  if (silenced < p1) {
    ++silenced;
    unit->setSilent();
  }
}

// ---- touch --------------------------------------------------------------------------

bool CArenaBattleLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  return m_touch.began(touch);
}
void CArenaBattleLayer::onTouchMoved(engine::Touch* touch, engine::Event*) { m_touch.moved(touch); }
void CArenaBattleLayer::onTouchEnded(engine::Touch* touch, engine::Event*) { m_touch.ended(touch); }
void CArenaBattleLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesMoved(touches);
}
void CArenaBattleLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  m_touch.touchesEnded(touches);
}
