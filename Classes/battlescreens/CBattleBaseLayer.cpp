/*
 * Runs one attack from building the defender's base to the way back home, leaving the start and
 * end commands to the subclasses. Control moves by scheduling: init books updateInitBuildings,
 * which resets the battle and calls initData; that switches on the per-frame update, which drives
 * BattleStart and later BattleEnd, and BattleEnd switches it off and books delayEnd. The steps
 * share IPublicData::m_battle_info as input, the placement and building records as the log of the
 * battle, and m_endInfo as output. A single timer, m_fTimer, serves the deployment countdown first
 * and the battle clock afterwards. The flags m_bStarted, m_bEnded and m_bEndSent decide which step
 * may still run, so their order of change matters.
 */
#include "battlescreens/CBattleBaseLayer.h"

#include <algorithm>
#include <memory>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleRating.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "battlesim/GeneralSkillImpl.h"
#include "campaign/EliteSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CBuildingData.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

// These three names are the keys of the one-shot callbacks. The callbacks capture a bare this, so
// the destructor must unschedule under exactly the same key; a new delayed call needs its own key
// and a matching line there.
const char* const kInitBuildings = "CBattleBaseLayer::updateInitBuildings";
const char* const kPlayMusic = "CBattleBaseLayer::updatePlayMusic";
const char* const kDelayEnd = "CBattleBaseLayer::delayEnd";
constexpr int kBattleMusic = 22;
constexpr int kWallFlagAnimation = 91;
// Compared with getType(), not with the name id. It decides whether a building is a wall, which
// carries no loot and is no target, or something the rating counts.
constexpr int kEntityWall = 1;
constexpr int kSameLegionText = 220;
constexpr int kDamageDefender = 9999;

// The higher of the player's own level and the buffed one counts: 3 with a buff of 5 gives 5, and
// a buff of 0 leaves 3.
int vipLevel() { return std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff); }

}  // namespace

// The number of concentrated fires is kept only in masked form, so it must be read through
// getHitNum and written through encryptValue. Without the VIP table the player starts with one.
CBattleBaseLayer::CBattleBaseLayer() {
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int allowance = vip != nullptr ? vip->getHitNum(vipLevel()) : 1;
  m_nHitMasked = m_encrpt.encryptValue(allowance);
}

// The entity callback, the skill items and the registered skills are static or singleton state
// that outlives the screen. They are cleared here so that the next battle does not start with
// pieces of this one.
CBattleBaseLayer::~CBattleBaseLayer() {
  m_listeners.detach();
  unschedule(kInitBuildings);
  unschedule(kPlayMusic);
  unschedule(kDelayEnd);
  CEntity::m_pCallBack = nullptr;
  SkillDispatchItem::clearSkillItem();
  if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
  // GeneralSkillShowImpl forgets this screen as the show target in its own
  // destructor.
}

int CBattleBaseLayer::defenderUid() const { return IPublicData::m_battle_info.def_user().uid(); }

// A scripted battle puts the system's units in camp 0, whatever uid the record names. initData
// collects the scripted targets by that same 0, so the two must stay in step.
int CBattleBaseLayer::defenderCamp() const { return m_bScripted ? 0 : defenderUid(); }

int CBattleBaseLayer::getHitNum() const { return m_encrpt.decrypt(m_nHitMasked); }

// Must succeed before anything asks for the current unit manager. The manager becomes a child of
// the screen first, which keeps it alive; the static pointer set afterwards is borrowed and owns
// nothing.
bool CBattleBaseLayer::prepareBattle(engine::Node* screen, SheetUses& sheets, const char* owner,
                                     const char* sheetLayer) {
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    sheets.take(ui->getPlist("battle", RESOLUTION), owner);
    sheets.take(ui->getPlist(sheetLayer, RESOLUTION), owner);
  }
  sheets.take(ShareFunction::formatInt("ui/mbzs_general@%d.plist", RESOLUTION), owner);
  sheets.take(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION), owner);
  CUnitMgr* mgr = CUnitMgr::create();
  if (mgr == nullptr) return false;
  screen->addChild(mgr);
  CUnitMgr::m_pUnitMgr = mgr;
  return true;
}

void CBattleBaseLayer::addScreenMask(engine::Node* screen, const char* owner) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::Sprite* mask = engine::Sprite::create("base_mask.png");
  if (mask == nullptr) {
    if (owner != nullptr) engine::log("%s: no picture \"base_mask.png\"", owner);
    return;
  }
  const engine::Size size = mask->getContentSize();
  // A picture without a size would mean a division by zero, so it stays unscaled. Otherwise the
  // mask covers the view plus 20 points: a view 960 wide and a picture 98 wide give a scale of 980
  // / 98 = 10, and the centred mask sticks out by 10 points on each side.
  if (size.width > 0 && size.height > 0) {
    mask->setScaleX((visible.width + 20) / size.width);
    mask->setScaleY((visible.height + 20) / size.height);
  }
  mask->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  mask->setName("base_mask");
  screen->addChild(mask, 5);
}

bool CBattleBaseLayer::init() {
  engine::log("before CBattleBaseLayer::init");
  if (!engine::Layer::init()) return false;

  if (!prepareBattle(this, m_sheets, "CBattleBaseLayer", "CMedalLayer")) return false;

  addScreenMask(this, "CBattleBaseLayer");

  m_listeners.attach(this, true);
  m_touch.bind(this, m_listeners.single, [this] { placeItem(); });

  initHud();
  const int type = IPublicData::m_nBattleType;
  m_bScripted = BattleType::isScripted(type, defenderUid());
  m_bPvpHud = BattleType::hasPvpHud(type, defenderUid());
  engine::log("after CBattleBaseLayer::init");
  // The base is built a moment after init returns, so a subclass can finish its own init first.
  // m_battle_info has to be filled by the time this fires, and m_bScripted, set just above, has to
  // be known because updateInitBuildings reads it.
  scheduleOnce([this](float dt) { updateInitBuildings(dt); }, 0.1f, kInitBuildings);
  scheduleOnce([this](float dt) { updatePlayMusic(dt); }, 2.0f, kPlayMusic);
  return true;
}

void CBattleBaseLayer::updatePlayMusic(float) { ShareFunction::MusicPlay(kBattleMusic); }

// Clears the records, lists and ratings of an earlier target before building, so it can run again
// on the same screen. Any new per-battle list belongs in this reset, or its entries would leak
// into the next target's end record.
void CBattleBaseLayer::updateInitBuildings(float) {
  m_lootOnOffer.Clear();
  m_lootGained.Clear();
  m_vecTargets.clear();
  m_touch.tiles.clear();
  m_vecSkills.clear();
  m_vecBossesOnField.clear();
  m_vecBuilds.clear();
  m_vecDefSupport.clear();
  m_vecAtkTroops.clear();
  m_vecBossTroops.clear();
  m_vecAtkSupport.clear();
  m_vecWalls.clear();
  m_vecGSkills.clear();
  m_recordIndex.clear();
  m_endInfo.Clear();
  m_nStarsShown = m_nStars = m_nLevelTotal = 0;
  m_fPercent = 0;

  // The entity lists above are emptied before the manager drops its units: they hold borrowed
  // pointers, which would otherwise dangle.
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->removeAllUnit();
  if (CTileMap* old = CTileMap::getTileMap()) old->removeFromParent();
  const msg::battle_start_info& record = IPublicData::m_battle_info;
  const int mapIndex = m_bScripted ? 2 : record.map_index();
  if (CTileMap* map = CTileMap::createWithMap(mapIndex, "base@%d.tmx", 1, true)) {
    addChild(map);
  } else {
    engine::log("CBattleBaseLayer: no map %d", mapIndex);
  }
  // The battle's own generator: a defender above 100 makes the random
  // choices of the battle (and of its replay) follow from the two uids.
  if (record.has_def_user() && BattleType::seedsRandom(record.def_user().uid())) {
    CBattleRandom::seed(BattleType::battleSeed(IPublicData::m_nUID, record.def_user().uid()));
  }
  // Comes after the map and the seed. Buildings are placed through the current map's coordinates,
  // and a random draw made while the base is built must already follow from the seed.
  initData(m_bScripted);
  // The curtain is lifted only once the base stands, so the player does not see it being put
  // together. The cast also covers the case that no transition is open.
  if (auto* trans =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    trans->stopTrans();
  }
}

void CBattleBaseLayer::initData(bool scripted) {
  msg::battle_start_info& record = IPublicData::m_battle_info;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  initPlates(scripted);

  // registerGenerals adds to these totals and does not reset them, so a second run for another
  // target must start from zero here.
  for (int i = 0; i < 3; ++i) m_nAtkTotals[i] = m_nDefTotals[i] = 0;
  m_nSkillUses = 1;
  m_nDefSkillCount = 1;
  m_endInfo.mutable_attack_general()->CopyFrom(record.attack_general());
  m_endInfo.mutable_def_general()->CopyFrom(record.def_general());
  // The icons are children of the general bar and the vector only borrows them. They are taken off
  // the bar first, or a second run would lay new icons over the old ones.
  for (engine::Node* icon : m_vecGeneralIcons) icon->removeFromParent();
  m_vecGeneralIcons.clear();

  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  auto addGenerals = [&](const google::protobuf::RepeatedPtrField<msg::general_info>& generals,
                         int camp, int* totals, bool attacker) {
    registerGenerals(generals, camp, totals);
    int index = 0;
    for (const msg::general_info& g : generals) {
      if (m_pGeneralBar != nullptr) {
        const engine::Size bar = m_pGeneralBar->getContentSize();
        // Icons spread outwards from the middle of the bar: the first attacker sits at half the
        // width + 100, the second at + 250, and the defenders mirror this at - 100 and - 250.
        const float dx = 100.0f + 150.0f * static_cast<float>(index);
        createGeneralIcon(
            m_pGeneralBar, camp, g, attacker ? engine::Vec2(0, 1) : engine::Vec2(1, 1),
            engine::Vec2(attacker ? bar.width / 2 + dx : bar.width / 2 - dx, bar.height - 50));
      }
      ++index;
    }
  };
  addGenerals(record.attack_general(), IPublicData::m_nUID, m_nAtkTotals, true);
  addGenerals(record.def_general(), defenderCamp(), m_nDefTotals, false);

  int p1 = 0, p2 = 0, p3 = 0;
  // Asked only after addGenerals, because the skill has to be registered before its parameters can
  // be found. It raises the shared charges on top of the basic one: p1 = 2 gives 3 uses.
  if (skills != nullptr && skills->getSkillParam(IPublicData::m_nUID, 22, p1, p2, p3)) {
    m_nSkillUses = saturate::add(m_nSkillUses, p1);
    addSkillShow(IPublicData::m_nUID, 22, p3);
  }

  // Builds the recorded base, which a scripted battle skips because its script makes the units.
  // Each building goes one of three ways: used up (a target, without record or loot), wall
  // (recorded, without loot, no target), or any other kind (recorded, lootable and a target).
  if (!scripted && mgr != nullptr && map != nullptr) {
    const int defUid = defenderUid();
    CBuildingData* table = CBuildingData::getBuildingData();
    for (const msg::build_info& b : record.builds()) {
      const int lv = b.lv() == 0 ? 1 : b.lv();
      const engine::Vec2 point = map->convertTileToMapCoord(
          engine::Vec2(static_cast<float>(b.posx()), static_cast<float>(b.posy())));
      CEntity* e = mgr->createBuildingUnit(defUid, b.type(), lv, point, b.id(), true);
      if (e == nullptr) {
        engine::log("CBattleBaseLayer: building %d of kind %d not made", b.id(), b.type());
        continue;
      }
      const MapRow* row = table != nullptr ? table->findInfo(b.type(), lv) : nullptr;
      const int tableHp = row != nullptr ? CBuildingData::getHp(*row) : e->getHp();
      // In the start record, life is the damage already taken, not what is left. A table value of
      // 500 with life 120 leaves 380; with life 500 or more nothing is left and the building
      // counts as destroyed. Without a table row the entity's own hit points take the table's
      // place.
      const int remaining = saturate::add(tableHp, -static_cast<long long>(b.life()));
      // Used up: destroyed before the battle, whatever its chassis (every
      // new building has it). It counts for the stars and has no record.
      if (remaining < 1) {
        e->setDead();
        m_vecTargets.push_back(e);
        continue;
      }
      e->setExtAtk(m_nDefTotals[0]);
      e->setExtDef(m_nDefTotals[1]);
      auto* building = dynamic_cast<CBuildingUnit*>(e);
      if (e->getType() == kEntityWall) {
        if (b.flag() > 0) {
          if (CAnimation* flag =
                  CAnimation::createAnimation(kWallFlagAnimation, engine::Vec2::ZERO)) {
            e->addChild(flag, 2000);
          }
        }
        if (building != nullptr) mgr->createWall(defUid, building);
        m_vecWalls.push_back(e);
      } else {
        if (building != nullptr) building->setStoreResource(b.res_store());
        m_lootOnOffer.set_gold(saturate::add(m_lootOnOffer.gold(), b.res_store().gold()));
        m_lootOnOffer.set_steel(saturate::add(m_lootOnOffer.steel(), b.res_store().steel()));
        m_lootOnOffer.set_oil(saturate::add(m_lootOnOffer.oil(), b.res_store().oil()));
        m_vecTargets.push_back(e);
      }
      if (b.build_time() > 0 && building != nullptr) building->setBuildTime(b.build_time());
      // For other defenders the remaining hit points only decide whether the building still
      // stands; a damaged one then fights with the full value it was made with.
      if (BattleType::startsDamaged(defUid)) e->setCurrentHp(remaining);
      msg::build_send send;
      send.mutable_build()->CopyFrom(b);
      m_vecBuilds.push_back(send);
      // The index is stored instead of a pointer because the vector may move its elements as it
      // grows. It stays valid as long as records are only appended during a battle, so nothing may
      // be erased or reordered.
      indexRecord(REC_BUILD, b.id(), m_vecBuilds.size() - 1);
    }
    // Keeps the full loot in the start record. robLoot lowers m_lootOnOffer during the battle but
    // not this copy, and getEndCmd takes the replay's resources from here, so the replay begins
    // with the untouched amounts.
    record.mutable_resource()->CopyFrom(m_lootOnOffer);
  }

  initBars();
  // Copied before any placement, while the start record still has its full troop counts; the
  // counts go down as the player deploys.
  m_endInfo.mutable_troop_unit()->CopyFrom(record.atk_troops());
  m_endInfo.mutable_troop_support()->CopyFrom(record.atk_support());
  createHitButton();

  if (scripted) {
    m_lootOnOffer.CopyFrom(record.resource());
    LuaFunc::initLua(ShareFunction::formatInt("script/battle_%d.lua", IPublicData::m_nMission),
                     true);
    LuaFunc::callLuaInitBattle();
    if (mgr != nullptr) {
      // The units exist only after the Lua call above, so they are collected here. Scripted units
      // get the speed bonus as well, and walls are left out of the targets just as in a recorded
      // base.
      std::vector<CEntity*> system;
      mgr->getAllUnit(0, system, false);
      for (CEntity* e : system) {
        e->setExtAtk(m_nDefTotals[0]);
        e->setExtDef(m_nDefTotals[1]);
        e->setExtSpd(m_nDefTotals[2]);
        if (e->getType() != kEntityWall) m_vecTargets.push_back(e);
      }
    }
  }
  // Every target is entered as standing, even one destroyed before the battle, because this total
  // is the whole against which DrawStar later rates the fallen ones. It must be taken after the
  // target list is complete.
  std::vector<BattleRating::Target> rated;
  rated.reserve(m_vecTargets.size());
  for (CEntity* e : m_vecTargets) rated.push_back({e->getNameID(), e->getLv(), false});
  m_nLevelTotal = BattleRating::levelTotal(rated);

  // The turrets keep their idle turns for the battle: the record holds no
  // trace of how long the deployment took, nor of the random draws and
  // facings of those turns. The rest of the base runs from its build:
  // upgrades finish, a boss's passive runs out.
  if (!scripted && mgr != nullptr) mgr->holdField();
  m_fTimer = kDeployTime;
  m_bStarted = false;
  DrawCountDown();
  DrawResource();
  if (map != nullptr) map->showUnable(false);
  // Stops an update left running by an earlier target. The countdown then stands still while the
  // legion question below is open, and only the OK callback or the last line of this method starts
  // it again.
  unscheduleUpdate();

  const msg::legion_info& legion = IPublicData::m_legion_info;
  if (!scripted && legion.id() != 0 && record.def_user().legion_name() == legion.name()) {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips != nullptr) {
      // The held reference keeps the screen's memory valid until the callbacks are gone, but not
      // its place in the scene. That is why each callback still checks getParent() before it acts.
      auto self = engine::hold(this);
      tips->setDesc(CMsgTxt::getMsgTxt(kSameLegionText));
      tips->setBtnName(CMsgTxt::getMsgTxt(221));
      tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
      tips->setCloseBtnDisable();
      tips->setCallFunc([this, self] {
        if (getParent() != nullptr) scheduleUpdate();
      });
      tips->setCancelFunc([this, self] {
        if (getParent() == nullptr) return;
        CTransitionLayer::createWithCallback([this, self] {
          if (getParent() != nullptr) searchNext();
        });
      });
      return;
    }
  }
  scheduleUpdate();
}

// Skills 12, 15 and 11 raise only the attack, defence and speed of the general who has them,
// before the values are summed. With attacks of 40 and 60 and no such skill, totals[0] grows by
// 100. The one-time skills are checked after the loop, when the whole side is registered.
void CBattleBaseLayer::registerGenerals(
    const google::protobuf::RepeatedPtrField<msg::general_info>& generals, int camp, int* totals) {
  GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl();
  CGeneralSkillData* skillTable = CGeneralSkillData::getGeneralSkilData();
  for (const msg::general_info& g : generals) {
    int atk = g.atk(), def = g.def(), speed = g.speed();
    for (const msg::general_skill_info& s : g.skills()) {
      if (skillTable != nullptr) {
        if (s.id() == 12) atk = skillTable->addPercent(s.id(), s.level(), atk);
        if (s.id() == 15) def = skillTable->addPercent(s.id(), s.level(), def);
        if (s.id() == 11) speed = skillTable->addPercent(s.id(), s.level(), speed);
      }
      if (skills != nullptr) skills->addSkill(s, camp, g.gid());
    }
    totals[0] = saturate::add(totals[0], atk);
    totals[1] = saturate::add(totals[1], def);
    totals[2] = saturate::add(totals[2], speed);
  }
  if (skills != nullptr) skills->checkOneTimeSkill(camp);
}

bool CBattleBaseLayer::nothingLeftToSend(const msg::battle_start_info& record, int playerUid) {
  for (const msg::troop_info& t : record.atk_troops()) {
    if (t.num() > 0) return false;
  }
  for (const msg::boss_status& b : record.bosses()) {
    if (b.uid() == playerUid) return false;
  }
  // Support counts by being listed at all, whatever number its entry carries, while a troop entry
  // with a count of 0 does not keep the battle open.
  return record.atk_support_size() == 0;
}

void CBattleBaseLayer::update(float dt) {
  if (!m_bStarted) {
    m_fTimer = std::max(0.0f, m_fTimer - dt);
    DrawCountDown();
    // Held while a search is unanswered (BattleStart): the battle that
    // starts is the one the answer brings.
    if (m_fTimer <= 0) BattleStart();
    return;
  }
  // The idle turns come from the first frame of the battle on, whether a
  // placement or the end of the countdown started it.
  if (CUnitMgr* field = CUnitMgr::getUnitMgr(); field != nullptr && field->isFieldHeld()) {
    field->releaseField();
  }
  // The rating comes first, since the exits below decide the outcome by m_nStars and must see this
  // frame's value.
  DrawStar();
  DrawResource();
  // With no targets at all this stays true, so the battle ends as won. Because this test precedes
  // the timer, a last target falling in the final frame still counts as a full win.
  bool allDead = true;
  for (CEntity* e : m_vecTargets) {
    if (!e->isDead()) {
      allDead = false;
      break;
    }
  }
  if (allDead) {
    BattleEnd(true, false);
    return;
  }
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  // Both conditions are needed: units on the field may still destroy something when nothing is
  // left to send, and an empty field may still be filled from the bars.
  if ((mgr == nullptr || mgr->getPlayerCount() == 0) &&
      nothingLeftToSend(IPublicData::m_battle_info, IPublicData::m_nUID)) {
    BattleEnd(m_nStars > 0, false);
    return;
  }
  m_fTimer -= dt;
  DrawCountDown();
  if (m_fTimer <= 0) BattleEnd(m_nStars > 0, false);
}

void CBattleBaseLayer::BattleStart() {
  if (m_bStarted || startHeld()) return;
  // The flag and the new timer are set before the command, the sortie and the shows, so whatever
  // those steps read or record belongs to a battle of 180 seconds and not to the spent countdown.
  m_bStarted = true;
  m_fTimer = kBattleTime;
  SendStartCmd();
  DrawCountDown();
  if (m_pNextButton != nullptr) m_pNextButton->setVisible(false);
  if (m_pAccButton != nullptr) m_pAccButton->setVisible(true);
  buildDestructionPanel();
  if (CTileMap* map = CTileMap::getTileMap()) map->hideUnable();
  createGeneralAni(IPublicData::m_battle_info.def_general(), true);
  createGeneralAni(IPublicData::m_battle_info.attack_general(), false);
  defenderSortie();
  playQueuedShows();
}

// The first call fixes the outcome and the record; later calls can only speed up the sending. If a
// win ends with BattleEnd(true, false) and the application goes to the background half a second
// later, BattleEnd(false, true) leaves m_bWin and the record alone and sends at once; delayEnd
// then finds the end sent and goes home without a settlement.
void CBattleBaseLayer::BattleEnd(bool win, bool sendNow) {
  engine::Director::getInstance()->setTimeScale(1);
  GuideLayer::stopGuide();
  if (!m_bEnded) {
    // This moment is the end: the rating stops and the end record is
    // written from the field as it stands now. The field goes on until
    // delayEnd pauses it, but nothing of that second enters the record
    // (deaths and loot are refused once ended), so the record, its stars
    // and its percent agree.
    unscheduleUpdate();
    // An end between frames (a give-up, going to the background) may meet
    // a target fallen since the frame's rating; the record names it
    // destroyed, so its stars and percent rate the field as it is now.
    if (m_bStarted) DrawStar();
    m_bWin = win;
    m_bEnded = true;
    getEndCmd();
    scheduleOnce([this](float dt) { delayEnd(dt); }, 1.0f, kDelayEnd);
  }
  // The end command goes out once per battle, whoever asks first.
  if (sendNow && !m_bEndSent) {
    SendEndCmd();
    m_bEndSent = true;
    engine::log("end_attack_enemy send");
  }
}

void CBattleBaseLayer::giveUp() {
  // The outcome rates the same field as the record.
  if (m_bStarted && !m_bEnded) DrawStar();
  BattleEnd(m_nStars > 0, false);
}

void CBattleBaseLayer::delayEnd(float) {
  if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->pauseAll(true);
  if (m_bEndSent) {
    auto self = engine::hold(this);
    CTransitionLayer::createWithCallback([this, self] {
      if (getParent() != nullptr) returnBase();
    });
    return;
  }
  SendEndCmd();
  m_bEndSent = true;
  WinSettlementLayer::createWithData(m_endInfo, this);
}

void CBattleBaseLayer::returnBase() {
  engine::Director::getInstance()->setTimeScale(1);
  // Leaving the scene would free this screen in the middle of its own call.
  retain();
  autorelease();
  // From here on getParent() is null, which is how the held callbacks and standing() recognise
  // that the screen has left.
  removeFromParent();
  IPublicData::resetData();
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  if (IPublicData::m_nTaskUI_Type > 1) {
    if (IPublicData::m_nBattleType == BATTLE_PVE) PVELevelSelectLayer::create();
    if (IPublicData::m_nBattleType == BATTLE_ELITE) EliteSelectLayer::create();
  }
  CBaseLayer::create();
}

// Hides the next button for a revenge battle; passing false does not bring it back. The flag ends
// up as type 1 in the end record.
void CBattleBaseLayer::setIsReven(bool revenge) {
  if (revenge) {
    if (m_pNextButton != nullptr) m_pNextButton->setVisible(false);
  }
  m_bReven = revenge;
}

void CBattleBaseLayer::getEndCmd() {
  engine::log("CBattleBaseLayer::getEndCmd() before");
  const msg::battle_start_info& record = IPublicData::m_battle_info;
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  auto find = [mgr](int entityId) -> CEntity* {
    return mgr != nullptr ? mgr->getEntityByID(entityId) : nullptr;
  };
  m_endInfo.set_type(m_bReven ? 1 : 0);
  m_endInfo.set_map_index(record.map_index());
  m_endInfo.mutable_def_user()->CopyFrom(record.def_user());
  msg::battle_user* atk = m_endInfo.mutable_atk_user();
  atk->set_uid(IPublicData::m_nUID);
  atk->set_lv(IPublicData::m_nLv);
  atk->set_nickname(IPublicData::m_sNickName);
  atk->set_rank(IPublicData::m_nRank);
  atk->set_legion_name(IPublicData::m_legion_info.name());

  msg::replay_info* replay = m_endInfo.mutable_replay();
  for (const msg::build_send& b : m_vecBuilds) *replay->add_builds() = b;
  replay->mutable_resource()->CopyFrom(record.resource());
  replay->set_lv(record.def_user().lv());
  replay->set_rank_point_win(record.rank_point_win());
  replay->set_rank_point_lose(record.rank_point_lose());
  // This is the time left on the timer, not the time used: a battle that ends 60 seconds after its
  // start writes 120. The fraction is cut off.
  replay->set_time_cost(saturate::truncToInt(m_fTimer));
  replay->mutable_attack_general()->CopyFrom(record.attack_general());
  replay->mutable_def_general()->CopyFrom(record.def_general());
  auto state = [](const msg::troop_send& t, int hp) {
    msg::troop_info info;
    info.set_id(t.id());
    info.set_lv(t.lv());
    info.set_num(1);
    info.set_hp(hp);
    return info;
  };
  std::vector<msg::troop_info> atkTroops, atkSupport, defSupport;
  for (const msg::troop_send& t : m_vecAtkTroops) {
    *replay->add_troops() = t;
    // A unit the manager no longer finds is missing from the troop states but keeps its replay
    // entry, so the two lists can differ in length.
    if (CEntity* e = find(t.entity_id())) atkTroops.push_back(state(t, e->getCurrentHp()));
  }
  for (const msg::troop_send& t : m_vecAtkSupport) {
    *replay->add_attack_support() = t;
    if (CEntity* e = find(t.entity_id())) atkSupport.push_back(state(t, e->getCurrentHp()));
  }
  for (const msg::troop_send& t : m_vecDefSupport) {
    *replay->add_troops() = t;
    CEntity* e = find(t.entity_id());
    // Defender support shares the replay's troop list with the attacker, but only its dead are
    // reported as state, with 0 hit points.
    if (e != nullptr && e->isDead()) defSupport.push_back(state(t, 0));
  }
  for (const msg::skill_send& s : m_vecSkills) *replay->add_skills() = s;
  for (const msg::troop_send& t : m_vecBossTroops) *replay->add_bosses() = t;
  for (const msg::gskill_send& g : m_vecGSkills) *replay->add_gskills() = g;

  // Against the defender 9999 the server wants the damage dealt, not the state.
  const bool damage = defenderUid() == kDamageDefender;
  for (const msg::boss_status& b : m_vecBossesOnField) {
    if (mgr == nullptr) break;
    // A name id can belong to several units, so the camp must match too; the first hit is
    // reported. With 1000 hit points and 300 left the value is 300, or 700 when damage is wanted.
    for (CEntity* e : mgr->getEntityByNameID(b.id())) {
      if (e->getCamp() != b.uid()) continue;
      msg::boss_status* out = m_endInfo.add_bosses();
      *out = b;
      out->set_hp(damage ? saturate::add(e->getHp(), -static_cast<long long>(e->getCurrentHp()))
                         : e->getCurrentHp());
      break;
    }
  }
  for (const msg::troop_info& t : atkTroops) *m_endInfo.add_atk_troops() = t;
  for (const msg::troop_info& t : atkSupport) *m_endInfo.add_atk_support() = t;
  for (const msg::troop_info& t : defSupport) *m_endInfo.add_def_support() = t;

  auto building = [map](CEntity* e) {
    msg::build_info info;
    info.set_id(e->getEntityID());
    info.set_lv(e->getLv());
    info.set_type(e->getNameID());
    const engine::Vec2 tile =
        map != nullptr ? map->convertMapToTileCoord(e->getPosition()) : engine::Vec2::ZERO;
    info.set_posx(saturate::truncToInt(tile.x));
    info.set_posy(saturate::truncToInt(tile.y));
    return info;
  };
  for (CEntity* e : m_vecTargets) {
    msg::build_info* out = m_endInfo.add_builds();
    *out = building(e);
    // Here life is 0 for a fallen and 1 for a standing building, unlike the damage count of the
    // same field in the start record. Only the damage form reports an amount.
    out->set_life(damage ? saturate::add(e->getHp(), -static_cast<long long>(e->getCurrentHp()))
                         : (e->isDead() ? 0 : 1));
    if (auto* b = dynamic_cast<CBuildingUnit*>(e)) *out->mutable_res_store() = b->getRobResource();
  }
  for (CEntity* e : m_vecWalls) {
    // Walls appear only when they have fallen, and with life 0 even where the targets report
    // damage.
    if (!e->isDead()) continue;
    msg::build_info* out = m_endInfo.add_builds();
    *out = building(e);
    out->set_life(0);
  }
  m_endInfo.mutable_resource()->CopyFrom(m_lootGained);
  m_endInfo.set_star(m_nStars);
  m_endInfo.set_percent(saturate::truncToInt(m_fPercent));
  engine::log("CBattleBaseLayer::getEndCmd() end");
}

void CBattleBaseLayer::DrawStar() {
  std::vector<BattleRating::Target> rated;
  rated.reserve(m_vecTargets.size());
  for (CEntity* e : m_vecTargets) rated.push_back({e->getNameID(), e->getLv(), e->isDead()});
  const BattleRating::Result r = BattleRating::rate(rated, m_nLevelTotal);
  showPercent(m_pPercentLabel, saturate::truncToInt(r.percent));
  m_fPercent = r.percent;
  m_nStars = r.stars;
  // m_nStarsShown only rises during a battle, so a star level is animated once. A jump from 1 to 3
  // stars in one frame calls createStar(3) a single time. The label shows 49 for 49.9 percent,
  // while m_fPercent keeps the fraction.
  if (m_nStars > m_nStarsShown) {
    m_nStarsShown = m_nStars;
    createStar(m_nStars);
  }
}

bool CBattleBaseLayer::standing(const engine::Node* screen, int cmd, const char* owner) {
  if (screen->getParent() != nullptr) return true;
  engine::log("%s: reply %d after the screen left, ignored", owner, cmd);
  return false;
}

void CBattleBaseLayer::onBuyHitReply(const void* data, int len, int errorZ) {
  // Only the answer to a purchase sent: a repeated or stray one would take
  // a hundred diamonds and a purchase again, and its error would open a
  // dialog over the battle.
  if (m_nHitsAsked <= 0) {
    engine::log("CBattleBaseLayer: reply 43 with no purchase waiting, ignored");
    return;
  }
  msg::buy_hit_reply reply;
  if (!baserequests::parsed(43, reply, data, len)) return;
  // Counted down after the reply is known to parse but before its error is looked at: an answered
  // refusal uses up the request, while an unreadable reply leaves it waiting. Price and purchase
  // count change only on success.
  --m_nHitsAsked;
  if (!accepted(43, reply, data, len, errorZ)) return;
  --m_nHitPurchasesLeft;
  IPublicData::m_nDiamond = saturate::add(IPublicData::m_nDiamond, -kHitPrice);
  if (m_pBossPanel != nullptr) {
    if (auto* button = dynamic_cast<CNodeButton*>(m_pBossPanel->getChildByName("btn_hit"))) {
      itemNumSet(button, 1);
    }
  }
  // Sets the count to one instead of adding to it.
  m_nHitMasked = m_encrpt.encryptValue(1);
}

void CBattleBaseLayer::onClearSkillCdReply(const void* data, int len, int errorZ) {
  applySkillClear(data, len, *m_pClearRequest, errorZ);
}

void CBattleBaseLayer::applySkillClear(const void* data, int len, ClearRequest& asked,
                                       int errorZ) {
  if (!asked.pending) {
    engine::log("CBattleBaseLayer: reply 49 with no clear waiting, ignored");
    return;
  }
  msg::clear_skill_cd_reply reply;
  if (!baserequests::parsed(49, reply, data, len)) return;
  // Answered, whatever the answer: a later reply cannot take its price.
  asked.pending = false;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), errorZ);
    return;
  }
  // The item is looked up again by its ids because its button may have gone since the request was
  // sent; a stored pointer could dangle.
  SkillDispatchItem* item = SkillDispatchItem::findItem(asked.entityId, asked.skillId, asked.lv);
  if (item == nullptr) {
    engine::log("CBattleBaseLayer: skill %d of the clear reply is gone", asked.skillId);
    return;
  }
  // The server has charged for the clear it answered: the price is taken
  // even when the button has no clear left or its boss died meanwhile (the
  // clear then does nothing).
  IPublicData::m_nDiamond =
      saturate::add(IPublicData::m_nDiamond, -static_cast<long long>(item->getCDCost()));
  item->clearSkillCD(true);
}

void CBattleBaseLayer::robLoot(CEntity* entity, int kind, int amount) {
  // The loot of the end record was counted at the end.
  if (entity == nullptr || m_bEnded) return;
  if (!CUnitMgr::IsEnemy(entity->getCamp(), IPublicData::m_nUID)) return;
  if (dynamic_cast<CBuildingUnit*>(entity) == nullptr) return;
  // Offer and gained move by the full amount, while the stock stops at its store. With 950 of 1000
  // in stock, 500 on offer and 80 robbed, the offer falls to 420, the gained loot rises by 80 and
  // the stock ends at 1000. A stock already at or above its store stays as it is.
  auto take = [amount](int& stock, int store, int offer, int gained, int& offerOut,
                       int& gainedOut) {
    offerOut = saturate::add(offer, -static_cast<long long>(amount));
    gainedOut = saturate::add(gained, amount);
    if (stock < store)
      stock = saturate::add(stock, std::min<long long>(amount, 0LL + store - stock));
  };
  int offer = 0, gained = 0;
  if (kind == 1) {
    take(IPublicData::m_nGold, IPublicData::m_nGoldStore, m_lootOnOffer.gold(), m_lootGained.gold(),
         offer, gained);
    m_lootOnOffer.set_gold(offer);
    m_lootGained.set_gold(gained);
  } else if (kind == 2) {
    take(IPublicData::m_nSteel, IPublicData::m_nSteelStore, m_lootOnOffer.steel(),
         m_lootGained.steel(), offer, gained);
    m_lootOnOffer.set_steel(offer);
    m_lootGained.set_steel(gained);
  }
}

void CBattleBaseLayer::recordDeath(CEntity* entity) {
  // A death after the end is no part of the battle the end record reports.
  if (entity == nullptr || m_bEnded) return;
  auto found = m_recordIndex.find(entity->getEntityID());
  if (found == m_recordIndex.end()) return;
  const int nameId = entity->getNameID();
  const RecordRef* best = nullptr;
  // Several records can share one entity id, so the name id must match as well. Among the matches
  // the list that comes first in RECORD_LIST wins, then the lower index: an attacking troop at
  // index 3 beats a building at index 0.
  for (const RecordRef& ref : found->second) {
    bool match = false;
    if (ref.list == REC_BUILD) {
      match = ref.index < m_vecBuilds.size() && m_vecBuilds[ref.index].build().type() == nameId;
    } else {
      const std::vector<msg::troop_send>& list = ref.list == REC_ATK_TROOP     ? m_vecAtkTroops
                                                 : ref.list == REC_BOSS        ? m_vecBossTroops
                                                 : ref.list == REC_DEF_SUPPORT ? m_vecDefSupport
                                                                               : m_vecAtkSupport;
      match = ref.index < list.size() && list[ref.index].id() == nameId;
    }
    if (!match) continue;
    if (best == nullptr || ref.list < best->list ||
        (ref.list == best->list && ref.index < best->index)) {
      best = &ref;
    }
  }
  if (best == nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  const engine::Vec2 tile =
      map != nullptr ? map->convertMapToTileCoord(entity->getPosition()) : engine::Vec2::ZERO;
  msg::entity_action* action = nullptr;
  switch (best->list) {
    case REC_ATK_TROOP:
      action = m_vecAtkTroops[best->index].add_action_list();
      break;
    case REC_BOSS:
      action = m_vecBossTroops[best->index].add_action_list();
      break;
    case REC_DEF_SUPPORT:
      action = m_vecDefSupport[best->index].add_action_list();
      break;
    case REC_ATK_SUPPORT:
      action = m_vecAtkSupport[best->index].add_action_list();
      break;
    default:
      action = m_vecBuilds[best->index].add_action_list();
      break;
  }
  // Stamped with the time left, so a death 30 seconds into the battle carries 150 and later steps
  // have smaller values.
  action->set_time(m_fTimer);
  action->set_type(ACTION_DEAD);
  action->set_posx(tile.x);
  action->set_posy(tile.y);
}
