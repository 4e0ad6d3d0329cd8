#pragma once
// The records the battle screens open on, in the local game server's
// scenario style, for every test kit that opens a battle screen in one line
// (the screen catalogue, the screen-replies fuzz target): a raid on a
// headquarters, two stores, a turret and walls with ten tanks; an arena
// challenge with troops, a boss and generals on both sides; a world-boss
// fight with troops, an own boss, support and a general; and the two
// reports without their records, which the replays ask for (59) and the
// scenarios answer.
//
// Header only: the fuzz targets link no test library. Any thread (pure
// data); a record that does not parse is a programmer's error and aborts.
#include <google/protobuf/text_format.h>

#include <cstdlib>

#include "messages/msg.pb.h"

namespace testsupport {
namespace battlerecords {

inline constexpr char kRaidRecord[] = R"(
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

inline constexpr char kArenaChallenge[] = R"(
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

inline constexpr char kBossFightStart[] = R"(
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

// The local game server's defence report without its record.
inline constexpr char kRaidReport[] = R"(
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

inline constexpr char kArenaReport[] = R"(
  type: 1 enemy_name: "Rival" enemy_id: 9 result: 1 pos_prev: 12 pos_after: 10
  time: 1700000400 replay { time_cost: 0 } bid: 301
)";

template <class Message>
Message parsedText(const char* text) {
  Message m;
  if (!google::protobuf::TextFormat::ParseFromString(text, &m)) std::abort();
  return m;
}

inline msg::battle_start_info raidRecord() { return parsedText<msg::battle_start_info>(kRaidRecord); }
inline msg::start_arena_attack_reply arenaChallenge() {
  return parsedText<msg::start_arena_attack_reply>(kArenaChallenge);
}
inline msg::start_bb_attack_reply bossFightStart() {
  return parsedText<msg::start_bb_attack_reply>(kBossFightStart);
}
inline msg::battle_report_info raidReport() { return parsedText<msg::battle_report_info>(kRaidReport); }
inline msg::arena_report arenaReport() { return parsedText<msg::arena_report>(kArenaReport); }

}  // namespace battlerecords
}  // namespace testsupport
