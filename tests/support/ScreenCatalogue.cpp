#include "support/ScreenCatalogue.h"

#include "arena/JJCEnemyMsgLayer.h"
#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/EliteBattleLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "boss/WBDRankLayer.h"
#include "boss/WorldBossLayer.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/UseAccCardLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "generals/GeneralBagLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "legion/CLegionSupportLayer.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "legionbattle/LBBattleResultLayer.h"
#include "legionbattle/LBCampLayer.h"
#include "legionbattle/LBSelectMemberLayer.h"
#include "legionbattle/LBSupportLayer.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "legionbattle/RBBaseLayer.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/CMedalLayer.h"
#include "progression/CTaskLayer.h"
#include "progression/VIPLayer.h"
#include "progression/VipShopUILayer.h"
#include "social/UserInfoLayer.h"
#include "support/BattleRecords.h"
#include "war/AllPVPBattleLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "war/AllPVPRankLayer.h"
#include "war/AllPvpCampLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

namespace testsupport {
namespace {

using LB = LegionBattleBaseLayer;

// The enemy base of the legion scenario, and its owner.
constexpr int kEnemyBaseOwner = 3001;
// The scout of the public chat, whose card a player opens from a chat line.
constexpr int kScout = 7;

msg::arena_info opponent() {
  msg::arena_info o;
  o.set_enemy_lv(5);
  o.set_enemy_name("Rival");
  o.set_enemy_id(9);
  o.set_enemy_pos(10);
  o.set_enemy_rank(1);
  auto* troop = o.add_troops();
  troop->set_id(20001);
  troop->set_lv(1);
  troop->set_num(4);
  return o;
}

// A building panel opened on a building of `kind` of the player's, on the
// base map and unit manager made for it when none stands (a screen with a
// map of its own replaces the current one).
template <class Open>
engine::Node* onBuilding(int kind, Open open) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || map->getParent() == nullptr) {
    map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    if (map == nullptr) return nullptr;
    scene->addChild(map);
  }
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr || units->getParent() == nullptr) {
    units = CUnitMgr::create();
    if (units == nullptr) return nullptr;
    scene->addChild(units);
  }
  std::vector<CEntity*> found = units->getEntityByNameID(kind);
  if (found.empty()) {
    CEntity* made = units->createBuildingUnit(IPublicData::m_nUID, kind, 1,
                                              map->convertTileToMapCoord(engine::Vec2(12, 12)), 0, true);
    if (made == nullptr) return nullptr;
    found.push_back(made);
  }
  return open(found.front()->getEntityID());
}

// The pictures of the building a panel opens on: the building made for it
// takes them, not the panel.
const std::vector<std::string> kBuildingSheets = {"building@1.plist"};

// The legion battle's sheets: its screens add them at each build and the
// entry screen (or the war's camp) removes them when it goes.
const std::vector<std::string> kLegionBattleSheets = {
    "ui/legionbattle@1.plist", "ui/legionbattle1@1.plist", "ui/legionbattle3@1.plist"};

// Added as the screen's creator adds it: at its own z-order, under `tag`
// (its own by default).
engine::Node* placed(engine::Node* screen, int tag = -1) {
  if (screen != nullptr && screen->getParent() == nullptr)
    engine::Director::getInstance()->getRunningScene()->addChild(screen, screen->getLocalZOrder(),
                                                                  tag == -1 ? screen->getTag() : tag);
  return screen;
}

// An attack screen of `type` on the raid record, placed as its creator
// places it.
template <class Make>
engine::Node* attack(int type, Make make) {
  IPublicData::m_battle_info = battlerecords::raidRecord();
  IPublicData::m_nBattleType = type;
  return placed(make(IPublicData::m_battle_info));
}

// A stray reply's body.
template <class Reply>
std::string body(Reply reply) {
  reply.mutable_reply()->set_err_no(0);
  return reply.SerializePartialAsString();
}

// The resources a stray reply hands over: more of everything the player
// holds, which a screen taking it would show and store.
msg::resource_info windfall() {
  msg::resource_info r;
  r.set_diamond(450);
  r.set_gold(1234);
  r.set_steel(900);
  r.set_oil(800);
  r.set_stamina(25);
  return r;
}

// A support's answer for the troop kind the player holds most of (20001):
// one unit sent.
template <class Reply>
std::string supportSent() {
  Reply reply;
  reply.set_troop_id(20001);
  reply.set_subnum(1);
  return body(reply);
}

}  // namespace

namespace catalogue {

engine::Node* placed(engine::Node* screen, int tag) { return testsupport::placed(screen, tag); }

engine::Node* onBuilding(int kind, const std::function<engine::Node*(int entityId)>& open) {
  return testsupport::onBuilding(kind, open);
}

const std::vector<std::string> kBuildingSheets = testsupport::kBuildingSheets;

}  // namespace catalogue

const std::vector<ScreenRow>& screenCatalogue() {
  static const std::vector<ScreenRow> rows = {
      // The boss shown is the scenario's 1000001, with three attempts.
      {"WorldBossLayer", [] { return WorldBossLayer::create(); }, {160, 161, 163, 166}, {165}, {}, true,
       {161, 163},
       [](int cmd) {
         if (cmd == 163) {
           msg::buy_bb_num_reply bought;
           bought.set_boss_id(1000001);
           bought.set_num_cur(6);
           bought.set_buy_num(1);
           bought.set_buy_cost(20);
           *bought.mutable_resource() = windfall();
           return body(bought);
         }
         if (cmd == 161) {
           msg::start_bb_attack_reply start;
           start.set_boss_id(1000001);
           auto* troop = start.add_troops();
           troop->set_id(20001);
           troop->set_lv(1);
           troop->set_num(10);
           return body(start);
         }
         return std::string();
       }},
      {"WBDRankLayer", [] { return WBDRankLayer::create(); }, {164}, {}, {}},
      // The question every screen asks: it reads nothing, and gives back its sheets.
      {"CTipsLayer", [] { return placed(CTipsLayer::create()); }, {}, {}, {}},
      {"AllPVPRankLayer", [] { return AllPVPRankLayer::create(); }, {295}, {}, {}},
      {"GeneralSearchLayer", [] { return GeneralSearchLayer::create(); }, {170, 171, 172}, {},
       {"ui/mbzs_general@1.plist", "ui/ui_general@1.plist"}, true, {171, 172}},
      {"CLegionSupportLayer", [] { return CLegionSupportLayer::create(); }, {73}, {52}, {}, true, {73},
       [](int cmd) { return cmd == 73 ? supportSent<msg::send_support_send_reply>() : std::string(); }},
      {"AllPVPIntroLayer", [] { return AllPVPIntroLayer::create(); }, {}, {290, 296}, kLegionBattleSheets},
      {"AllPvpCampLayer", [] { return AllPvpCampLayer::create(); }, {291, 297}, {}, {}, true, {297}},
      {"UserInfoLayer", [] { return UserInfoLayer::createWithFindUid(kScout); }, {240}, {}, {}, true, {240},
       [](int cmd) {
         if (cmd != 240) return std::string();
         msg::get_detail_user_info_reply details;  // the scout, a level up since
         details.set_uid(kScout);
         details.set_nickname("Scout");
         details.set_lv(19);
         details.set_rank_lv(3);
         details.set_attack_win_num(10);
         return body(details);
       }},
      {"CMedalLayer", [] { return CMedalLayer::create(); }, {241, 242}, {}, {}, true, {242}},
      // The lists the home base asks for too (after every claim) redraw it.
      {"CTaskLayer", [] { return CTaskLayer::create(); }, {60, 61, 64, 65}, {60, 61, 64, 65}, {}},
      {"VIPLayer", [] { return VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE); }, {200}, {201}, {}},
      {"CDailyLotteryLayer", [] { return CDailyLotteryLayer::create(); }, {264}, {}, {}},
      {"VipShopUILayer", [] { return VipShopUILayer::create(); }, {203, 204}, {},
       {"ui/mbzs_vipitem@1.plist"}},
      {"UseAccCardLayer", [] { return UseAccCardLayer::create(); }, {205}, {}, {}, true, {205}},
      {"LBFirstLayer", [] { return LBFirstLayer::create(); }, {151}, {140, 153, 157}, {}, true, {151}},
      // The camp picks a base itself; a pick's answer is its own.
      {"LBCampLayer", [] { return LBCampLayer::create(); }, {141, 147}, {140}, {}, true, {147},
       [](int cmd) {
         if (cmd != 147) return std::string();
         msg::rb_pick_enemy_reply refused;  // the base is being attacked by another
         refused.mutable_reply()->set_err_no(3010);
         refused.mutable_reply()->set_err_msg("The base is under attack");
         return refused.SerializePartialAsString();
       }},
      {"LBSupportLayer", [] { return LBSupportLayer::create(); }, {150}, {155}, {}, true, {150},
       [](int cmd) { return cmd == 150 ? supportSent<msg::rb_send_support_send_reply>() : std::string(); }},
      // The player's own defence base, which the camp opens for editing.
      {"RBBaseLayer", [] { return RBBaseLayer::createWithUid(IPublicData::m_nUID); }, {144, 145, 146}, {},
       kBuildingSheets},
      {"LBSelectMemberLayer", [] { return LBSelectMemberLayer::createWithType(LB::TYPE_SELECT); }, {152},
       {}, kLegionBattleSheets},
      {"LBBattleResultLayer",
       [] { return LBBattleResultLayer::createWithType(LB::TYPE_BATTLE_RESOULT); }, {}, {140}, kLegionBattleSheets},
      // Opened as the camp opens it: the information, then the camp's request
      // for the base it names.
      {"LBUserInfoLayer",
       [] {
         LBUserInfoLayer* info = LBUserInfoLayer::create(kEnemyBaseOwner);
         auto ask = baserequests::WithIdentity<msg::get_rb_base_info_send>();
         ask.set_legion_id(602);
         ask.set_battle_id(IPublicData::m_rb_info_data.battle_id());
         ask.set_target_uid(kEnemyBaseOwner);
         if (info != nullptr) baserequests::Send(142, ask);
         return info;
       },
       {142, 154, 158}, {155}, kLegionBattleSheets, true, {158}, {}, "LBPlaybackLayer"},
      {"LBBattleReportLayer", [] { return LBBattleReportLayer::create(); }, {143, 158}, {}, kLegionBattleSheets, true,
       {158}, {}, "LBPlaybackLayer"},
      {"EliteSelectLayer", [] { return EliteSelectLayer::create(); }, {281}, {}, {"ui/legionbattle@1.plist"}, true,
       {281}},
      // The page shown is the first, its first box open to claim.
      {"PVELevelSelectLayer", [] { return PVELevelSelectLayer::create(); }, {45, 48}, {}, {}, true, {48},
       [](int cmd) {
         if (cmd != 48) return std::string();
         msg::get_pve_prog_rewards_reply claimed;
         claimed.set_page(1);
         claimed.set_status(3);
         *claimed.mutable_resource() = windfall();
         return body(claimed);
       }},
      {"WipeOutLayer", [] { return WipeOutLayer::createWithInfo(1, "Stage 1", 3); }, {40, 46, 47}, {}, {}, true,
       {47}},
      {"BaseInfoLayer",
       [] {
         return onBuilding(10009, [](int id) { return BaseInfoLayer::createWithType(id, BaseInfoLayer::VIEW_INFO); });
       },
       {}, {}, kBuildingSheets},
      {"BossInfoLayer",
       [] {
         return onBuilding(10017, [](int id) { return BossInfoLayer::createWithType(id, BaseInfoLayer::VIEW_FUNCTION); });
       },
       {}, {}, kBuildingSheets},
      {"GeneralBagLayer",
       [] {
         msg::general_info general;
         general.set_id(1);
         general.set_gid(101);
         general.set_type(2);
         general.set_level(3);
         return GeneralBagLayer::createWithType(GeneralBagLayer::BAG_EXPBOOK, general, engine::Vec2(100, 600));
       },
       {176, 178, 180, 181, 182},
       {},
       {},
       true,
       {176, 178, 180, 181, 182}},
      {"JJCEnemyMsgLayer", [] { return JJCEnemyMsgLayer::createWithArenaInfo(opponent()); }, {}, {}, {}},
      // The battle screens; the replies they read are the answers to the
      // purchases of their HUD, the target search, the end of an arena fight
      // and a replay's record.
      {"CBattleLayer",
       [] { return attack(BATTLE_PVP, [](const msg::battle_start_info&) { return CBattleLayer::create(); }); },
       {40, 43, 49}, {}, {}, false},
      {"EliteBattleLayer",
       [] {
         return attack(BATTLE_ELITE, [](const msg::battle_start_info& info) {
           return EliteBattleLayer::createWithData(info, 1);
         });
       },
       {43, 49}, {}, {}, false},
      {"RBBattleLayer",
       [] {
         return attack(BATTLE_LEGION,
                       [](const msg::battle_start_info& info) { return RBBattleLayer::createWithData(info); });
       },
       {43, 49}, {}, {}, false},
      {"AllPVPBattleLayer",
       [] {
         return attack(BATTLE_ALLPVP,
                       [](const msg::battle_start_info& info) { return AllPVPBattleLayer::createWithData(info); });
       },
       {43, 49}, {}, {}, false},
      {"BossBattleLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_BOSS;
         return BossBattleLayer::createWithData(battlerecords::bossFightStart(), 0);
       },
       {49}, {}, {}, false},
      {"CArenaBattleLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_ARENA;
         IPublicData::m_arena_battle_info = battlerecords::arenaChallenge();
         auto troops = IPublicData::m_arena_battle_info.troops();
         google::protobuf::RepeatedPtrField<msg::boss_status> bosses;
         return placed(CArenaBattleLayer::createWithTroop(troops, bosses), LAYER_TAG_ARENA_BATTLE);
       },
       {83}, {}, {}, false},
      {"CBattleReplayLayer",
       [] {
         msg::battle_report_info report = battlerecords::raidReport();
         return placed(CBattleReplayLayer::createLayer(report), CBattleReplayLayer::kTag);
       },
       {59}, {}, {}, false},
      {"CArenaBattleReplayLayer",
       [] {
         return placed(CArenaBattleReplayLayer::createWithTroop(battlerecords::arenaReport()));
       },
       {59}, {}, {}, false},
  };
  // Then the rows of the screens the home base and the global receiver feed.
  static const std::vector<ScreenRow> all = [] {
    std::vector<ScreenRow> joined = rows;
    for (ScreenRow& row : moreScreenRows()) joined.push_back(std::move(row));
    return joined;
  }();
  return all;
}

void addGameTables(engine::Scene* scene) {
  if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
  ConfigTableSet::createAll(scene);
  for (const std::string& name : CResList::getResList())
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(CResList::sheetFile(name));
}

}  // namespace testsupport
