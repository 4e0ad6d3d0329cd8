// The catalogue's rows of the screens that hear their replies through the
// home base or the global receiver rather than a receiver of their own:
// chat, the arena's screens and deployment, the settlement, the legion
// pages, the fortress panel, the resource draw, the rank list, the
// technology, production and shield panels, the general panel, the name
// dialog, the activities, the reward pop-up and the login notices. Each
// opens as its flow opens it, on the answers a player would get.
//
// None of them is a receiver: the home base and the global receiver take
// what these screens show whoever asked (each row's comment names the
// commands) and hand it to the screen their lookup finds standing in the
// scene, so the rows name no reply of their own. A screen gone from the
// scene is found by no lookup; a command meant for another screen changes
// none of them; closing gives back the sheets.
#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "arena/JJCRankLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CArenaPreLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "buildings/ShiledBaseLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/IPublicData.h"
#include "generals/GeneralInfoLayer.h"
#include "legion/LegionAnthorityLayer.h"
#include "legion/LegionBuildLayer.h"
#include "legion/LegionDailyRecordLayer.h"
#include "legion/LegionEmailLayer.h"
#include "legion/LegionManagerLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legion/MyLegionLayer.h"
#include "progression/CActivityLayer.h"
#include "progression/CMilitaryRankLayer.h"
#include "progression/CResTransitionLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "session/UserNameSetLayer.h"
#include "social/CChatLayer.h"
#include "support/BattleRecords.h"
#include "support/ScreenCatalogue.h"

namespace testsupport {
namespace {

using catalogue::kBuildingSheets;
using catalogue::onBuilding;
using catalogue::placed;
using battlerecords::parsedText;
using Legion = LegionBaseLayer;

// Building kinds of the base the panels open on.
constexpr int kBarracks = 10009;
constexpr int kTechCentre = 10012;
constexpr int kFortress = 10013;
constexpr int kGeneralHall = 10020;

// The arena state the arena screen opens on, as its 80 leaves it.
void arenaState() {
  IPublicData::m_nJJCRank_cur = 12;
  IPublicData::m_nNum_cur = 3;
  IPublicData::m_nNum_max = 5;
  IPublicData::m_nChallenge_cd = 0;
  IPublicData::m_nBuy_num = 1;
  IPublicData::m_nBuy_cost = 20;
  IPublicData::m_jjcWin_num = 4;
}

// The player's own legion page, as the answer to its 79 leaves it.
void ownLegion() {
  IPublicData::m_legion_member_info = parsedText<msg::get_legion_info_reply>(R"(
    reply { err_no: 0 } legion_id: 501 name: "Iron Legion" notice: "Hold the line"
    max_member: 30 apply_cond: 0 apply_lv: 1 apply_rank: 0
    members { uid: 0 name: "Commander" lv: 30 rank: 4 legion_rank: 1 last_time: 0 }
    members { uid: 2002 name: "Bulwark" lv: 22 rank: 3 legion_rank: 3 last_time: 3600 }
  )");
  // The first member is the player, its leader.
  IPublicData::m_legion_member_info.mutable_members(0)->set_uid(IPublicData::m_nUID);
}

// The legion frame's sheet: the frame leaves it loaded, the legion page and
// the search remove it when they go.
const std::vector<std::string> kLegionSheet = {"ui/legion@1.plist"};

template <class Screen>
engine::Node* legionScreen(Legion::LEGION_TYPE type) {
  ownLegion();
  return Screen::createWithType(type);
}

}  // namespace

std::vector<ScreenRow> moreScreenRows() {
  return {
      // The panel that stays over every screen: the global receiver takes the
      // revenge start (41), the offline lists (50, 53, 55), the pushes (52,
      // 54, 56) and the claimed attachment (57), the home base a sent line (51).
      {"CChatLayer", [] { return CChatLayer::getChatLayer(); }, {}, {}, {}},
      // The global receiver takes the arena state (80), the opponents (81) and
      // the purchase of attempts (88) and redraws the open arena.
      {"JJCMainViewLayer",
       [] {
         arenaState();
         IPublicData::m_nBattleType = BATTLE_NONE;
         return JJCMainViewLayer::create();
       },
       {}, {}, {}},
      // Redrawn by the global receiver on the arena reports (85).
      {"JJCBattleRecordLayer",
       [] {
         IPublicData::m_arena_report_list.clear();
         IPublicData::addArenaReport(battlerecords::arenaReport());
         return placed(JJCBattleRecordLayer::create());
       },
       {}, {}, {}},
      // The ranking list the global receiver opens on 86.
      {"JJCRankLayer",
       [] {
         IPublicData::m_arena_rank_info = parsedText<msg::get_arena_rank_reply>(R"(
           reply { err_no: 0 }
           reports { pos: 1 name: "Rival" uid: 9 rank: 5 lv: 30 winnum: 12 }
           reports { pos: 2 name: "Commander" uid: 10001 rank: 4 lv: 28 winnum: 8 }
         )");
         return placed(JJCRankLayer::create());
       },
       {}, {}, {}},
      // The deployment the global receiver opens on an accepted arena start
      // (82), after the home base went.
      {"CArenaPreLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_ARENA;
         IPublicData::m_arena_battle_info = battlerecords::arenaChallenge();
         return placed(CArenaPreLayer::create());
       },
       {}, {}, {}, /*overHomeBase=*/false},
      // The settlement of a won raid: the global receiver hands it the reward
      // of whichever battle end comes (42, 149, 162, 174, 283, 293).
      {"WinSettlementLayer",
       [] {
         IPublicData::m_nBattleType = BATTLE_PVP;
         msg::battle_end_info record;
         record.set_star(2);
         return WinSettlementLayer::createWithData(record, nullptr);
       },
       {}, {}, {}, /*overHomeBase=*/false},
      // The legion screens, redrawn, closed and opened by the home base on
      // 51 and 69 to 79 and on the legion pushes (52).
      {"LegionSearchLayer", [] { return LegionSearchLayer::createWithType(Legion::TYPE_LEGIONSEARCH); }, {}, {},
       {}},
      {"MyLegionLayer", [] { return legionScreen<MyLegionLayer>(Legion::TYPE_MYLEGION); }, {}, {}, {}},
      {"LegionBuildLayer", [] { return LegionBuildLayer::createWithType(Legion::TYPE_LEGIONBUILD); }, {}, {},
       kLegionSheet},
      {"LegionManagerLayer", [] { return legionScreen<LegionManagerLayer>(Legion::TYPE_LEGIONMANAGER); }, {},
       {}, kLegionSheet},
      {"LegionDailyRecordLayer",
       [] {
         IPublicData::m_legion_log_info = parsedText<msg::get_legion_log_reply>("reply { err_no: 0 }");
         return legionScreen<LegionDailyRecordLayer>(Legion::TYPE_LEGIONDAILYRECORD);
       },
       {}, {}, kLegionSheet},
      {"LegionEmailLayer", [] { return legionScreen<LegionEmailLayer>(Legion::TYPE_LEGIONSENDMSG); }, {}, {},
       kLegionSheet},
      {"LegionAnthorityLayer", [] { return legionScreen<LegionAnthorityLayer>(Legion::TYPE_LEGIONAUTHORITY); },
       {}, {}, kLegionSheet},
      // The fortress panel, redrawn by the home base on its troops (70).
      {"LegionInfoLayer",
       [] {
         return onBuilding(kFortress, [](int id) {
           return LegionInfoLayer::createWithType(id, BaseInfoLayer::VIEW_FUNCTION);
         });
       },
       {}, {}, kBuildingSheets},
      // The draw the home base opens on the prices (220) and hands each draw
      // (221), which the screen takes only while a draw of its own is out.
      {"CResTransitionLayer",
       [] {
         IPublicData::m_nSteel = 500;
         IPublicData::m_nDiamond = 500;
         return CResTransitionLayer::createWithConsumeInfos(
             parsedText<msg::get_transform_res_consume_info_reply>(R"(
               reply { err_no: 0 }
               consume_infos { type: 1 consume_type: 3 bug_one_consume: 10 bug_ten_consume: 90 }
             )"),
             1);
       },
       {}, {}, {}},
      // The rank list the home base opens on 120; a later one replaces it.
      {"CMilitaryRankLayer",
       [] {
         return CMilitaryRankLayer::createWithRankInfos(parsedText<msg::get_rank_list_reply>(R"(
           reply { err_no: 0 } type: 1
           rank_list { pos: 1 name: "Rival" rank: 5 uid: 9 lv: 30 legion_name: "Storm Riders" }
           rank_list { pos: 2 name: "Commander" rank: 4 uid: 10001 lv: 28 legion_name: "Iron Legion" }
           my_rank { pos: 2 name: "Commander" rank: 4 uid: 10001 lv: 28 }
         )"));
       },
       {}, {}, {}},
      // Redrawn by the home base on an upgrade (24).
      {"TechCenterLayer",
       [] {
         return onBuilding(kTechCentre, [](int id) {
           return TechCenterLayer::createWithType(id, BaseInfoLayer::VIEW_TECH);
         });
       },
       {}, {}, kBuildingSheets},
      // Its queue follows the home base: the finished queue (27) and the
      // production tick.
      {"TroopsProduceLayer",
       [] {
         return onBuilding(kBarracks, [](int id) {
           return TroopsProduceLayer::CreateWithID(id, BaseInfoLayer::VIEW_PRODUCE);
         });
       },
       {}, {}, kBuildingSheets},
      // Redrawn by the home base on a shield bought (25).
      {"ShiledBaseLayer",
       [] {
         IPublicData::m_nDiamond = 500;
         return ShiledBaseLayer::create();
       },
       {}, {}, {}},
      // The home base hands it the general replies (177, 179, 181, 183, 184).
      {"GeneralInfoLayer",
       [] {
         return onBuilding(kGeneralHall, [](int id) {
           return GeneralInfoLayer::createWithType(id, BaseInfoLayer::VIEW_FUNCTION);
         });
       },
       {}, {}, kBuildingSheets},
      // The rename the player card opens; the home base hands it the random
      // names and closes it on the new name (15).
      {"UserNameSetLayer", [] { return UserNameSetLayer::create(true, 100); }, {}, {}, {}},
      // The activities the home base opens on the list its button asked for
      // (260) and greys on a claim (261).
      {"CActivityLayer",
       [] {
         IPublicData::m_activityInfosReply = parsedText<msg::get_activity_infos_reply>(R"(
           reply { err_no: 0 }
           activity_infos_list { id: 1 parent_id: 1 activity_id: 11 max_num: 3 curr_num: 1 reward_status: 0
                                 data_time: "" name: "Daily login" reward { gold: 100 } }
           activity_datetime_list { parent_id: 1 start_time: "2026-01-01" end_time: "2026-12-31" }
         )");
         return CActivityLayer::create();
       },
       {}, {}, {"ui/vip@1.plist"}},  // the shops share it: it stays
      // The pop-up the home base opens on an awaited task reward (62).
      {"TaskRewardLayer",
       [] {
         TaskRewardLayer* popup = TaskRewardLayer::create();
         if (popup == nullptr) return static_cast<engine::Node*>(nullptr);
         msg::resource_info reward;
         reward.set_gold(100);
         reward.set_exp(20);
         popup->setReward(81, reward, IPublicData::m_nLv);
         return static_cast<engine::Node*>(popup);
       },
       {}, {}, {"ui/ui_general@1.plist", "ui/mbzs_vipitem@1.plist"}},  // left loaded
      // The notices the home base shows on the login's 263 (once: a repeated
      // answer while they stand is dropped).
      {"CLoginNoticesLayer",
       [] {
         CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
         if (notices == nullptr) return static_cast<engine::Node*>(nullptr);
         notices->showNotices(parsedText<msg::get_activity_notice_reply>(R"(
           reply { err_no: 0 }
           notice_list { title: "Maintenance" content: "The server rests at noon." date_des: "Today" }
         )"));
         return static_cast<engine::Node*>(notices);
       },
       {}, {}, {}},
  };
}

}  // namespace testsupport
