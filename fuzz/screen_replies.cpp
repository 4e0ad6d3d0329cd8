// Any command number with any body, through the session's real dispatch pass
// to a screen that hears its own replies: the attack screens (40, 43, 49), the
// arena fight (83), the world-boss fight (49), the replays (59 for the raid
// and the arena report, 158 for the legion battle), the campaign's stage map
// and stage pop-up (45, 48; 46, 47) and the world-boss screen (160, 161, 165,
// 166). The screen is opened on the packaged resources and tables as the game
// opens it, with a record of its own; each message is handed over in a pass
// of its own, a few frames apart, so that what one reply opened (a fight
// behind its transition, a replay, a settlement) hears the next.
//
// Input: one byte choosing the screen (modulo the number of screens), then
// records of a 4-byte command number (little-endian, any value), a 2-byte
// body length and the body (cut at the end of the input), at most
// kMaxRecords of them. The session holds an identity, so every command
// reaches the receivers.
#include <google/protobuf/text_format.h>

#include <cstddef>
#include <cstdint>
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
#include "boss/WorldBossLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "widgets/LayerTag.h"

namespace {

constexpr size_t kMaxRecords = 8;
constexpr float kFrame = 1.0f / 30;
// Past the 0.1 s builds and the 0.3 s transitions.
constexpr int kFramesToOpen = 15;
constexpr int kFramesBetween = 15;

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
  kScreenCount
};

// The records the screens open on, in the devserver's scenario style: a raid
// on a headquarters, two stores, a turret and walls with ten tanks; an arena
// challenge with troops, a boss and generals on both sides; a world-boss
// fight with troops, an own boss, support and a general; the two reports
// without their records, which the replays ask for (59): the devserver's.
const char kRaidRecord[] = R"(
  type: 0 map_index: 1
  def_user { uid: 150 nickname: "Raider Base" lv: 3 rank: 2 }
  resource { gold: 0 steel: 0 }
  rank_point_win: 12 rank_point_lose: 6
  builds { id: 501 type: 10000 lv: 1 posX: 20 posY: 14 }
  builds { id: 502 type: 10004 lv: 1 posX: 24 posY: 13 res_store { gold: 800 } }
  builds { id: 503 type: 10002 lv: 1 posX: 24 posY: 16 res_store { steel: 400 } }
  builds { id: 504 type: 30001 lv: 1 posX: 17 posY: 17 }
  builds { id: 505 type: 30000 lv: 1 posX: 16 posY: 11 }
  builds { id: 506 type: 30000 lv: 1 posX: 17 posY: 11 }
  atk_troops { id: 20001 lv: 1 num: 10 }
  atk_troops { id: 20003 lv: 1 num: 2 }
)";

const char kArenaChallenge[] = R"(
  reply { err_no: 0 }
  troops { id: 20001 lv: 1 num: 6 }
  troops { id: 20003 lv: 1 num: 2 }
  atk_general { gid: 1 type: 1 atk: 10 def: 5 speed: 2 level: 1 }
  enemy_info {
    enemy_lv: 5 enemy_name: "Rival" enemy_id: 9 enemy_pos: 10 enemy_rank: 1
    troops { id: 20001 lv: 1 num: 4 }
    bosses { id: 100101 lv: 1 hp: 0 uid: 9 build_id: 10015 }
    def_general { gid: 2 type: 2 atk: 8 def: 4 speed: 1 level: 1 }
  }
)";

const char kBossFightStart[] = R"(
  reply { err_no: 0 }
  boss_id: 1000001
  troops { id: 20001 lv: 1 num: 10 }
  bosses { id: 100101 lv: 1 hp: 0 uid: 7 build_id: 0 skill_list { id: 1001 lv: 1 } }
  attack_support { id: 20001 lv: 1 num: 2 }
  atk_general { id: 1 gid: 101 type: 2 level: 3 atk: 20 def: 10 speed: 5
                skills { slot: 1 id: 12 level: 1 } skills { slot: 2 id: 22 level: 1 } }
  skill_list { lv_start: 1 lv_end: 10 base_attack: 30 plus_attack: 5
               skills { id: 1001 lv: 1 percent: 100 } }
)";

// The devserver's defence report without its record (its 59 answers it).
const char kRaidReport[] = R"(
  id: 11 type: 0 time: 2000000000 revenge: 0
  info {
    atk_user { uid: 7 nickname: "" lv: 0 rank: 0 }
    def_user { uid: 160 nickname: "Defender" lv: 3 rank: 1 }
    builds { id: 5001 type: 10001 lv: 1 posX: 12 posY: 12 life: 0 res_store { gold: 40 steel: 20 } }
    builds { id: 5002 type: 10001 lv: 1 posX: 16 posY: 12 life: 0 res_store { gold: 40 steel: 20 } }
    builds { id: 5003 type: 10015 lv: 1 posX: 14 posY: 16 life: 0 }
    resource { gold: 80 steel: 40 } star: 3 percent: 100
    atk_troops { id: 1001 lv: 1 num: 1 hp: 100 }
    troop_unit { id: 1001 lv: 1 num: 4 }
    map_index: 0
    def_general { id: 32 gid: 32 atk: 10 def: 30 speed: 0 }
    attack_general { id: 31 gid: 31 atk: 40 def: 10 speed: 20 }
  }
)";

const char kArenaReport[] = R"(
  type: 1 enemy_name: "Rival" enemy_id: 9 result: 1 pos_prev: 12 pos_after: 10
  time: 1700000400 replay { time_cost: 0 } bid: 301
)";

template <class Message>
Message parsedText(const char* text) {
  Message m;
  if (!google::protobuf::TextFormat::ParseFromString(text, &m)) std::abort();
  return m;
}

fuzzsupport::Folder& writable() {
  static fuzzsupport::Folder f("fuzz-screen-replies");
  return f;
}

// The tables the main scene loads, on the running scene, and the sheets of
// the resource list that the first loading adds.
void addTables(engine::Scene* scene, UIConfig& ui) {
  if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
  ui.init();
  ConfigTableSet::createAll(scene);
  for (const std::string& name : CResList::getResList()) {
    const std::string plist = name.find('@') == std::string::npos
                                  ? name + ".plist"
                                  : name + std::to_string(RESOLUTION) + ".plist";
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  }
}

void open(Screen screen, engine::Scene* scene) {
  // These open over the home base, and go back to it.
  if (screen >= kLegionReport) CBaseLayer::create();
  switch (screen) {
    case kRaid:
    case kEliteRaid:
    case kLegionRaid: {
      IPublicData::m_battle_info = parsedText<msg::battle_start_info>(kRaidRecord);
      IPublicData::m_nBattleType = BATTLE_PVP;
      if (screen == kRaid) {
        if (CBattleLayer* raid = CBattleLayer::create())
          scene->addChild(raid, CBattleLayer::kTag, CBattleLayer::kTag);
      } else if (screen == kEliteRaid) {
        if (EliteBattleLayer* elite = EliteBattleLayer::createWithData(IPublicData::m_battle_info, 1))
          scene->addChild(elite, elite->getLocalZOrder(), elite->getTag());
      } else {
        RBBattleLayer::createWithData(IPublicData::m_battle_info);
      }
      return;
    }
    case kArenaFight: {
      IPublicData::m_arena_battle_info = parsedText<msg::start_arena_attack_reply>(kArenaChallenge);
      auto troops = IPublicData::m_arena_battle_info.troops();
      google::protobuf::RepeatedPtrField<msg::boss_status> bosses;
      if (CArenaBattleLayer* arena = CArenaBattleLayer::createWithTroop(troops, bosses))
        scene->addChild(arena, arena->getLocalZOrder(), LAYER_TAG_ARENA_BATTLE);
      return;
    }
    case kBossFight:
      BossBattleLayer::createWithData(parsedText<msg::start_bb_attack_reply>(kBossFightStart), 0);
      return;
    case kRaidReplay: {
      auto report = parsedText<msg::battle_report_info>(kRaidReport);
      if (CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(report))
        scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
      return;
    }
    case kArenaReplay:
      if (CArenaBattleReplayLayer* replay = CArenaBattleReplayLayer::createWithTroop(
              parsedText<msg::arena_report>(kArenaReport)))
        scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
      return;
    case kLegionReport:
      LBBattleReportLayer::create();
      return;
    case kStageMap:
      PVELevelSelectLayer::create();
      return;
    case kStagePopup:
      WipeOutLayer::createWithInfo(1, "Stage 1", 3);
      return;
    case kWorldBoss:
      WorldBossLayer::create();
      return;
    case kScreenCount:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto screen = static_cast<Screen>(data[0] % kScreenCount);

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
  addTables(scene, *ui);
  open(screen, scene);
  for (int i = 0; i < kFramesToOpen; ++i) director->mainLoop(kFrame);

  ComService* service = ComService::ShareComService();
  size_t at = 1;
  for (size_t n = 0; n < kMaxRecords && fuzzsupport::HandOverMessage(data, size, at); ++n) {
    service->ProcessMsg(0);
    for (int i = 0; i < kFramesBetween; ++i) director->mainLoop(kFrame);
  }

  // The screens go before the tables they read.
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  ui.reset();
  return 0;
}
