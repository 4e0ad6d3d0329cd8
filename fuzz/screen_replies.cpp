// Any command number with any body, through the session's real dispatch pass
// to a screen that hears its own replies: every screen that registers a
// receiver of its own. The battle screens: the attack screens (40, 43, 49),
// the arena fight (83), the world-boss fight (49), the war battle (43, 49),
// the replays (59 for the raid and the arena report, 158 for the legion
// battle). Over the home base: the campaign's stage map and stage pop-up
// (45, 48; 46, 47), the elite map (281), the world-boss screen (160, 161,
// 165, 166) and its damage ranking (164), the acceleration cards (205), the
// general bag of each kind (176, 178, 181; 180, 182), the general search
// (170 to 172), the troop support pop-up (52, 73), the legion battle's
// screens (the entry 140, 151, 153, 157; the member selection 152; the camp
// 140, 141, 147 and the legion raid it opens; the base support 150, 155; the
// result 140; the base information 142, 154, 155, 158; the reports 143, 158;
// the defence-base editor 144 to 146), the war's screens (the entry 290, 296
// and, once the replies are in, the reports it keeps; the camp 291, 297 and
// the war battle it opens; the ranking 295), the VIP screen's two views (200,
// 201), the diamond shop (203, 204), the tasks (60, 61, 64, 65), the medals
// (241, 242), the daily draw (264) and a player's profile (240). The screen
// is opened on the packaged resources and tables as the game opens it, with
// a record of its own and the player model's stock, cards and legion as the
// login leaves them; each message is handed over in a pass of its own, a few
// frames apart, so that what one reply opened (a fight behind its
// transition, a replay, a settlement) hears the next. A screen that does not
// open, or a scene grown past kMaxNodes nodes (a count from the server drawn
// without bound), stops the run.
//
// Input: one byte choosing the screen (modulo the number of screens), then
// records of a 4-byte command number (little-endian, any value), a 2-byte
// body length and the body (cut at the end of the input), at most
// kMaxRecords of them. The session holds an identity, so every command
// reaches the receivers. With FUZZ_SCREENS=<first>-<last> in the environment
// only inputs choosing a screen in that range run (a fuzzing run on a group
// of screens; the inputs it finds run the same without it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/EliteBattleLayer.h"
#include "battlescreens/RBBattleLayer.h"
#include "battlesim/CEntity.h"
#include "boss/WBDRankLayer.h"
#include "boss/WorldBossLayer.h"
#include "buildings/UseAccCardLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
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
#include "messages/msg.pb.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/CMedalLayer.h"
#include "progression/CTaskLayer.h"
#include "progression/VIPLayer.h"
#include "progression/VipShopUILayer.h"
#include "session/ComService.h"
#include "social/UserInfoLayer.h"
#include "support/BattleRecords.h"
#include "war/AllPVPBattleLayer.h"
#include "war/AllPVPBattleReportLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "war/AllPVPRankLayer.h"
#include "war/AllPvpCampLayer.h"
#include "widgets/LayerTag.h"

namespace {

constexpr size_t kMaxRecords = 8;
constexpr float kFrame = 1.0f / 30;
// Past the 0.1 s builds and the 0.3 s transitions.
constexpr int kFramesToOpen = 15;
constexpr int kFramesBetween = 15;

// Past this many nodes in the scene a count from the server is being drawn
// without bound: the home base with its map and a screen over it holds a few
// thousand.
constexpr size_t kMaxNodes = 10000;

// The order is the first byte's: new screens go at the end, so that the
// seeds keep their screen.
enum Screen {
  kRaid,
  kArenaFight,
  kBossFight,
  kEliteRaid,
  kLegionRaid,
  kRaidReplay,
  kArenaReplay,
  kLegionReport,  // from here on over the home base
  kStageMap,
  kStagePopup,
  kWorldBoss,
  kAccCards,
  kBagBooks,
  kBagSpirits,
  kBagSkillSet,
  kBagSkillUpgrade,
  kGeneralSearch,
  kDamageRanking,
  kTroopSupport,
  kLegionBattleEntry,
  kMemberSelect,
  kLegionBattleCamp,
  kBaseSupport,
  kLegionBattleResult,
  kBaseInformation,
  kDefenceEditor,
  kWarEntry,
  kWarCamp,
  kWarBattle,
  kWarRanking,
  kVipRecharge,
  kVipPrivileges,
  kDiamondShop,
  kTasks,
  kMedals,
  kDailyDraw,
  kProfile,
  kEliteMap,
  kScreenCount
};

// The records the battle screens open on are the test kits' own
// (support/BattleRecords.h), so that the fuzzer and the screen tests open
// the same battles.

// What the login leaves in the player model, in the devserver's style: a
// stock of two troop kinds, two kinds of acceleration card, a legion in the
// attack phase of a legion battle with its team sizes, and a general with
// its skill slots for the bag.
const char kStock[] = R"(
  reply { err_no: 0 }
  troops { id: 20001 lv: 1 num: 10 }
  troops { id: 20003 lv: 1 num: 2 }
  max_troops: 40
)";

const char kLegionBattle[] = R"(
  reply { err_no: 0 }
  status: 3 battle_id: 9 num: 5
  rb_info_list { legion_id: 501 legion_name: "Iron Legion" star: 4 attack_num: 3 attack_per: 60 }
  rb_info_list { legion_id: 602 legion_name: "Storm Riders" star: 2 attack_num: 2 attack_per: 35 }
  resource1 { gold: 12000 steel: 6000 }
  times: 2 cd: 3600 open: 0
  rb_people: 20 rb_people: 10 rb_people: 15
)";

const char kGeneral[] = R"(
  id: 2 gid: 2 star: 1 type: 1 name: "Iron Wolf" atk: 170 def: 95 speed: 27 level: 7 exp: 40
  skills { slot: 0 id: 1 level: 2 open_type: 0 } skills { slot: 1 id: 2 level: 1 open_type: 0 }
  skills { slot: 2 id: 0 level: 0 open_type: 1 } skills { slot: 3 id: 0 level: 0 open_type: 2 }
  free_point: 2 stat: 100 bless_percent: 0.25 bless_cd: 600 wash_diamond: 20
)";

const char kMembers[] = R"(
  reply { err_no: 0 } legion_id: 501
  rb_member_list { uid: 7 nickname: "Commander" base_lv: 30 build_lv: 12 select: 1 rank: 3 }
  rb_member_list { uid: 2001 nickname: "Anvil" base_lv: 18 build_lv: 9 select: 0 rank: 2 }
  rb_member_list { uid: 2002 nickname: "Bulwark" base_lv: 9 build_lv: 4 select: 0 rank: 1 }
)";

using testsupport::battlerecords::parsedText;
namespace records = testsupport::battlerecords;

fuzzsupport::Folder& writable() {
  static fuzzsupport::Folder f("fuzz-screen-replies");
  return f;
}

// The player model as the login leaves it, for the screens that draw from it
// as they open.
void setPlayerModel() {
  IPublicData::m_produce_info = parsedText<msg::army_produce_info_reply>(kStock);
  IPublicData::m_accCards.Clear();
  for (const auto& [type, num] : {std::pair{1, 3}, std::pair{2, 0}}) {
    msg::acc_card* card = IPublicData::m_accCards.Add();
    card->set_type(type);
    card->set_num(num);
  }
  IPublicData::m_nLegion = 501;
  IPublicData::m_legion_info.Clear();
  IPublicData::m_legion_info.set_id(501);
  IPublicData::m_legion_info.set_name("Iron Legion");
  IPublicData::m_legion_info.set_rank(3);
  IPublicData::m_rb_info_data = parsedText<msg::get_rb_info_reply>(kLegionBattle);
}

// True when the screen stands (or was made and placed itself).
bool open(Screen screen, engine::Scene* scene) {
  // These open over the home base, and go back to it.
  if (screen >= kLegionReport) CBaseLayer::create();
  switch (screen) {
    case kRaid:
    case kEliteRaid:
    case kLegionRaid: {
      IPublicData::m_battle_info = records::raidRecord();
      IPublicData::m_nBattleType = BATTLE_PVP;
      if (screen == kRaid) {
        CBattleLayer* raid = CBattleLayer::create();
        if (raid != nullptr) scene->addChild(raid, CBattleLayer::kTag, CBattleLayer::kTag);
        return raid != nullptr;
      }
      if (screen == kEliteRaid) {
        EliteBattleLayer* elite = EliteBattleLayer::createWithData(IPublicData::m_battle_info, 1);
        if (elite != nullptr) scene->addChild(elite, elite->getLocalZOrder(), elite->getTag());
        return elite != nullptr;
      }
      return RBBattleLayer::createWithData(IPublicData::m_battle_info) != nullptr;
    }
    case kArenaFight: {
      IPublicData::m_arena_battle_info = records::arenaChallenge();
      auto troops = IPublicData::m_arena_battle_info.troops();
      google::protobuf::RepeatedPtrField<msg::boss_status> bosses;
      CArenaBattleLayer* arena = CArenaBattleLayer::createWithTroop(troops, bosses);
      if (arena != nullptr) scene->addChild(arena, arena->getLocalZOrder(), LAYER_TAG_ARENA_BATTLE);
      return arena != nullptr;
    }
    case kBossFight:
      return BossBattleLayer::createWithData(
                 records::bossFightStart(), 0) != nullptr;
    case kRaidReplay: {
      auto report = records::raidReport();
      CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(report);
      if (replay != nullptr)
        scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
      return replay != nullptr;
    }
    case kArenaReplay: {
      CArenaBattleReplayLayer* replay =
          CArenaBattleReplayLayer::createWithTroop(records::arenaReport());
      if (replay != nullptr) scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
      return replay != nullptr;
    }
    case kLegionReport:
      return LBBattleReportLayer::create() != nullptr;
    case kStageMap:
      return PVELevelSelectLayer::create() != nullptr;
    case kStagePopup:
      return WipeOutLayer::createWithInfo(1, "Stage 1", 3) != nullptr;
    case kWorldBoss:
      return WorldBossLayer::create() != nullptr;
    case kAccCards: {
      UseAccCardLayer* cards = UseAccCardLayer::create();
      if (cards != nullptr) cards->setBuildingID(101);
      return cards != nullptr;
    }
    case kBagBooks:
    case kBagSpirits:
    case kBagSkillSet:
      return GeneralBagLayer::createWithType(screen - kBagBooks,
                                             parsedText<msg::general_info>(kGeneral),
                                             engine::Vec2(100, 600)) != nullptr;
    case kBagSkillUpgrade: {
      msg::general_skill skill;
      skill.set_id(2);
      skill.set_level(1);
      skill.set_num(3);
      return GeneralBagLayer::createWithUpdateSkill(GeneralBagLayer::BAG_SKILL_UPGRADE, 2, skill,
                                                    engine::Vec2(100, 600)) != nullptr;
    }
    case kGeneralSearch:
      return GeneralSearchLayer::create() != nullptr;
    case kDamageRanking: {
      WBDRankLayer* rank = WBDRankLayer::create();
      if (rank != nullptr) rank->setBossID(1000001);
      return rank != nullptr;
    }
    case kTroopSupport: {
      CLegionSupportLayer* support = CLegionSupportLayer::create();
      if (support != nullptr) support->initData(31, 4, 20);
      return support != nullptr;
    }
    case kLegionBattleEntry:
      return LBFirstLayer::create() != nullptr;
    case kMemberSelect: {
      LBSelectMemberLayer* select =
          LBSelectMemberLayer::createWithType(LegionBattleBaseLayer::TYPE_SELECT);
      if (select != nullptr)
        select->setMemberInfo(parsedText<msg::get_rb_member_list_reply>(kMembers).rb_member_list());
      return select != nullptr;
    }
    case kLegionBattleCamp:
      return LBCampLayer::create() != nullptr;
    case kBaseSupport: {
      LBSupportLayer* support = LBSupportLayer::create();
      if (support != nullptr) support->initData(2001, 4, 30);
      return support != nullptr;
    }
    case kLegionBattleResult:
      return LBBattleResultLayer::createWithType(LegionBattleBaseLayer::TYPE_BATTLE_RESOULT) !=
             nullptr;
    case kBaseInformation:
      return LBUserInfoLayer::create() != nullptr;
    case kDefenceEditor:
      return RBBaseLayer::createWithUid(IPublicData::m_nUID) != nullptr;
    case kWarEntry: {
      AllPVPIntroLayer* entry = AllPVPIntroLayer::create();
      if (entry != nullptr) entry->setTimeCD(3600);
      return entry != nullptr;
    }
    case kWarCamp:
      return AllPvpCampLayer::create() != nullptr;
    case kWarBattle:
      IPublicData::m_battle_info = records::raidRecord();
      return AllPVPBattleLayer::createWithData(IPublicData::m_battle_info) != nullptr;
    case kWarRanking:
      return AllPVPRankLayer::create() != nullptr;
    case kVipRecharge:
      return VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE) != nullptr;
    case kVipPrivileges:
      return VIPLayer::createWithType(VIPLayer::TYPE_PRIVILEGE) != nullptr;
    case kDiamondShop:
      return VipShopUILayer::create() != nullptr;
    case kTasks:
      return CTaskLayer::create() != nullptr;
    case kMedals:
      return CMedalLayer::create() != nullptr;
    case kDailyDraw:
      return CDailyLotteryLayer::create() != nullptr;
    case kProfile:
      return UserInfoLayer::createWithFindUid(IPublicData::m_nUID) != nullptr;
    case kEliteMap:
      return EliteSelectLayer::create() != nullptr;
    case kScreenCount:
      break;
  }
  return false;
}

// What a player's touch opens once the replies are in, on a screen whose
// later views draw from the kept replies: the war's reports, from the entry's
// kept information.
void afterReplies(Screen screen) {
  if (screen == kWarEntry && AllPVPIntroLayer::getAllPvpIntroLayer() != nullptr)
    AllPVPBattleReportLayer::create();
}

// The screens to run (FUZZ_SCREENS=<first>-<last>), all by default.
int firstScreen = 0;
int lastScreen = kScreenCount - 1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  if (const char* range = std::getenv("FUZZ_SCREENS")) {
    if (std::sscanf(range, "%d-%d", &firstScreen, &lastScreen) != 2 || firstScreen < 0 ||
        lastScreen >= kScreenCount || firstScreen > lastScreen) {
      std::fprintf(stderr, "FUZZ_SCREENS: want <first>-<last> within 0-%d\n", kScreenCount - 1);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto screen = static_cast<Screen>(data[0] % kScreenCount);
  if (screen < firstScreen || screen > lastScreen) return 0;

  // A fresh engine each run: what one input's screens built must not leak
  // into the next.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  fuzzsupport::UseResources(writable());
  engine::TextureCache::setDeterministicAsync(true);
  RESOLUTION = 1;  // the packaged maps are of class 1 and 2
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);
  IPublicData::dropSession(true);
  IPublicData::resetData();
  IPublicData::setSessionIdentity(7, "fuzz-session");
  IPublicData::m_battle_info.Clear();
  IPublicData::m_arena_battle_info.Clear();
  IPublicData::m_nBattleType = 0;
  CEntity::clearEntityID();

  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(kFrame);
  auto ui = std::make_unique<UIConfig>();
  fuzzsupport::AddTables(scene, *ui);
  setPlayerModel();
  if (!open(screen, scene)) {
    std::fprintf(stderr, "screen_replies: screen %d did not open\n", static_cast<int>(screen));
    std::abort();
  }
  for (int i = 0; i < kFramesToOpen; ++i) director->mainLoop(kFrame);

  ComService* service = ComService::ShareComService();
  size_t at = 1;
  for (size_t n = 0; n < kMaxRecords && fuzzsupport::HandOverMessage(data, size, at); ++n) {
    service->ProcessMsg(0);
    for (int i = 0; i < kFramesBetween; ++i) director->mainLoop(kFrame);
    fuzzsupport::CheckNodeBound(director->getRunningScene(), kMaxNodes);
  }
  afterReplies(screen);
  for (int i = 0; i < kFramesToOpen; ++i) director->mainLoop(kFrame);
  fuzzsupport::CheckNodeBound(director->getRunningScene(), kMaxNodes);

  // The screens go before the tables they read.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  ui.reset();
  return 0;
}
