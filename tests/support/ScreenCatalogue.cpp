#include "support/ScreenCatalogue.h"

#include "arena/JJCEnemyMsgLayer.h"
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
      {"WorldBossLayer", [] { return WorldBossLayer::create(); }, {160, 161, 163, 166}, {165}, {}},
      {"WBDRankLayer", [] { return WBDRankLayer::create(); }, {164}, {}, {}},
      // The question every screen asks: it reads nothing, and gives back its sheets.
      {"CTipsLayer", [] { return placed(CTipsLayer::create()); }, {}, {}, {}},
      {"AllPVPRankLayer", [] { return AllPVPRankLayer::create(); }, {295}, {}, {}},
      {"GeneralSearchLayer", [] { return GeneralSearchLayer::create(); }, {170, 171, 172}, {},
       {"ui/mbzs_general@1.plist", "ui/ui_general@1.plist"}},
      {"CLegionSupportLayer", [] { return CLegionSupportLayer::create(); }, {73}, {52}, {}},
      {"AllPVPIntroLayer", [] { return AllPVPIntroLayer::create(); }, {}, {290, 296}, kLegionBattleSheets},
      {"AllPvpCampLayer", [] { return AllPvpCampLayer::create(); }, {291, 297}, {}, {}},
      {"UserInfoLayer", [] { return UserInfoLayer::createWithFindUid(kEnemyBaseOwner); }, {240}, {}, {}},
      {"CMedalLayer", [] { return CMedalLayer::create(); }, {241, 242}, {}, {}},
      // The lists the home base asks for too (after every claim) redraw it.
      {"CTaskLayer", [] { return CTaskLayer::create(); }, {60, 61, 64, 65}, {60, 61, 64, 65}, {}},
      {"VIPLayer", [] { return VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE); }, {200}, {201}, {}},
      {"CDailyLotteryLayer", [] { return CDailyLotteryLayer::create(); }, {264}, {}, {}},
      {"VipShopUILayer", [] { return VipShopUILayer::create(); }, {203, 204}, {},
       {"ui/mbzs_vipitem@1.plist"}},
      {"UseAccCardLayer", [] { return UseAccCardLayer::create(); }, {205}, {}, {}},
      {"LBFirstLayer", [] { return LBFirstLayer::create(); }, {151}, {140, 153, 157}, {}},
      {"LBCampLayer", [] { return LBCampLayer::create(); }, {141}, {140, 147}, {}},
      {"LBSupportLayer", [] { return LBSupportLayer::create(); }, {150}, {155}, {}},
      {"RBBaseLayer", [] { return RBBaseLayer::createWithUid(kEnemyBaseOwner); }, {144, 145, 146}, {}, {}},
      {"LBSelectMemberLayer", [] { return LBSelectMemberLayer::createWithType(LB::TYPE_SELECT); }, {152},
       {}, kLegionBattleSheets},
      {"LBBattleResultLayer",
       [] { return LBBattleResultLayer::createWithType(LB::TYPE_BATTLE_RESOULT); }, {}, {140}, kLegionBattleSheets},
      {"LBUserInfoLayer", [] { return LBUserInfoLayer::create(kEnemyBaseOwner); }, {142, 154, 158}, {155},
       kLegionBattleSheets},
      {"LBBattleReportLayer", [] { return LBBattleReportLayer::create(); }, {143, 158}, {}, kLegionBattleSheets},
      {"EliteSelectLayer", [] { return EliteSelectLayer::create(); }, {281}, {}, {"ui/legionbattle@1.plist"}},
      {"PVELevelSelectLayer", [] { return PVELevelSelectLayer::create(); }, {45, 48}, {}, {}},
      {"WipeOutLayer", [] { return WipeOutLayer::createWithInfo(1, "Stage 1", 3); }, {40, 46, 47}, {}, {}},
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
       {}},
      {"JJCEnemyMsgLayer", [] { return JJCEnemyMsgLayer::createWithArenaInfo(opponent()); }, {}, {}, {}},
      // The battle screens; the replies they read are the answers to the
      // purchases of their HUD, the target search, the end of an arena fight
      // and a replay's record.
      {"CBattleLayer",
       [] { return attack(BATTLE_PVP, [](const msg::battle_start_info&) { return CBattleLayer::create(); }); },
       {40, 43, 49}, {}, {}},
      {"EliteBattleLayer",
       [] {
         return attack(BATTLE_ELITE, [](const msg::battle_start_info& info) {
           return EliteBattleLayer::createWithData(info, 1);
         });
       },
       {43, 49}, {}, {}},
      {"RBBattleLayer",
       [] {
         return attack(BATTLE_LEGION,
                       [](const msg::battle_start_info& info) { return RBBattleLayer::createWithData(info); });
       },
       {43, 49}, {}, {}},
      {"AllPVPBattleLayer",
       [] {
         return attack(BATTLE_ALLPVP,
                       [](const msg::battle_start_info& info) { return AllPVPBattleLayer::createWithData(info); });
       },
       {43, 49}, {}, {}},
      {"BossBattleLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_BOSS;
         return BossBattleLayer::createWithData(battlerecords::bossFightStart(), 0);
       },
       {49}, {}, {}},
      {"CArenaBattleLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_ARENA;
         IPublicData::m_arena_battle_info = battlerecords::arenaChallenge();
         auto troops = IPublicData::m_arena_battle_info.troops();
         google::protobuf::RepeatedPtrField<msg::boss_status> bosses;
         return placed(CArenaBattleLayer::createWithTroop(troops, bosses), LAYER_TAG_ARENA_BATTLE);
       },
       {83}, {}, {}},
      {"CBattleReplayLayer",
       [] {
         msg::battle_report_info report = battlerecords::raidReport();
         return placed(CBattleReplayLayer::createLayer(report), CBattleReplayLayer::kTag);
       },
       {59}, {}, {}},
      {"CArenaBattleReplayLayer",
       [] {
         return placed(CArenaBattleReplayLayer::createWithTroop(battlerecords::arenaReport()));
       },
       {59}, {}, {}},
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
