// The schema as the server speaks it: the command table and the messages of
// the shared records, session and player, base, troops, attacks and replays,
// campaign and generals groups, checked field by field against the generated
// descriptors.
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "messages/SchemaAudit.h"
#include "messages/msg.pb.h"

namespace {

// One row of the command table: an enum number and the name that goes with it. Rows are compared
// with the enum by position, so a new command needs its row where the schema declares it, not
// where its number would sort. For example 43 stands after 49, and 37 stands between 121 and 130.
// The expected count in the command test has to move with the table.
struct CmdValue {
  // Has to be unique across the table, because the test gathers the numbers in a set and expects
  // as many as there are rows. A number without a row, such as 67, is expected to be rejected by
  // CMD_IsValid.
  int number;
  // Compared letter by letter with the enum value's own name, without package or enum prefix, so
  // odd spellings have to be kept. The rows point at string literals, which live as long as the
  // program, so nothing has to be freed.
  const char* name;
};

// In the order the file declares them.
const CmdValue kCommands[] = {
    {10, "login"},
    {11, "logout"},
    {12, "logout_push"},
    {13, "user_info"},
    {14, "base_info"},
    {15, "change_nickname"},
    {16, "heartbeat"},
    {17, "army_produce_info"},
    {18, "army_update_info"},
    {19, "stamina_buy"},
    {20, "get_resource"},
    {21, "get_army_info"},
    {22, "produce_army"},
    {23, "get_army_update_info"},
    {24, "update_army"},
    {25, "buy_shiled"},
    {26, "cancel_army_produce"},
    {27, "finish_army_wait"},
    {28, "finish_army_update"},
    {29, "walls_up"},
    {30, "build_create"},
    {31, "build_up"},
    {32, "build_up_finsh"},
    {33, "build_move"},
    {34, "build_is_finish"},
    {35, "cancel_build_wait"},
    {36, "buy_worker"},
    {38, "reset_support_cd"},
    {39, "del_support_army"},
    {40, "pick_enemy_random"},
    {41, "start_attack_enemy"},
    {42, "end_attack_enemy"},
    {44, "pick_enemy_uid"},
    {45, "pve_mission_list"},
    {46, "pve_mission_info"},
    {47, "pve_mission_sweep"},
    {48, "get_pve_prog_rewards"},
    {49, "clear_skill_cd"},
    {43, "buy_hit"},
    {50, "offline_msg"},
    {51, "send_msg"},
    {52, "push_msg"},
    {53, "offline_mail"},
    {54, "push_mail"},
    {55, "offline_battle_report"},
    {56, "push_battle_report"},
    {57, "recv_mail_item"},
    {58, "get_trumpet"},
    {59, "get_battle_replay"},
    {60, "get_task_info"},
    {61, "push_task_change"},
    {62, "get_task_reward"},
    {63, "finish_task_cond"},
    {64, "get_achievement_info"},
    {65, "push_achievement_change"},
    {66, "get_achievement_reward"},
    {70, "get_fortress_info"},
    {71, "search_legion"},
    {72, "create_legion"},
    {69, "manage_legion"},
    {73, "send_support"},
    {74, "change_legion_rank"},
    {75, "send_legion_notice"},
    {76, "get_legion_log"},
    {77, "quit_legion"},
    {78, "dismiss_legion"},
    {79, "get_legion_info"},
    {159, "push_user_legion_info"},
    {80, "get_arena_info"},
    {81, "pick_arena_random"},
    {82, "start_arena_attack"},
    {83, "end_arena_attack"},
    {84, "reset_arena_cd"},
    {85, "get_arena_report"},
    {86, "get_arena_rank"},
    {87, "push_arena_report"},
    {88, "buy_arena_num"},
    {90, "get_boss_info"},
    {92, "upgrade_boss"},
    {94, "finish_boss_repair"},
    {96, "change_boss_battle"},
    {97, "upgrade_boss_skill"},
    {110, "push_pvp_status"},
    {111, "enter_pvp"},
    {112, "send_pvp_move"},
    {113, "push_pvp_move"},
    {114, "scout_pvp_target"},
    {115, "end_pvp"},
    {120, "get_rank_list"},
    {121, "army_is_finish"},
    {37, "gm_resource"},
    {130, "gm_change_lv"},
    {140, "get_rb_info"},
    {141, "get_rb_base_list"},
    {142, "get_rb_base_info"},
    {143, "get_rb_attack_report"},
    {144, "get_rb_base_build"},
    {145, "rb_build_move"},
    {146, "rb_build_place"},
    {147, "rb_pick_enemy"},
    {148, "rb_start_attack_enemy"},
    {149, "rb_end_attack_enemy"},
    {150, "rb_send_support"},
    {151, "get_rb_member_list"},
    {152, "confirm_rb_member_list"},
    {153, "push_rb_info"},
    {154, "rb_del_support_army"},
    {155, "push_rb_army_change"},
    {156, "set_member_select_state"},
    {157, "push_member_select_state"},
    {158, "get_playback_info"},
    {160, "get_bb_info"},
    {161, "start_bb_attack"},
    {162, "end_bb_attack"},
    {163, "buy_bb_num"},
    {164, "get_bb_rank"},
    {165, "push_bb_info"},
    {166, "get_bb_info_ex"},
    {170, "get_general_search_info"},
    {171, "search_general"},
    {172, "gb_pick_enemy"},
    {173, "gb_start_attack_enemy"},
    {174, "gb_end_attack_enemy"},
    {175, "reset_general_search_cd"},
    {176, "general_eat_book"},
    {177, "general_add_point"},
    {178, "general_eat_spirit"},
    {179, "general_set_stat"},
    {180, "general_skill_upgrade"},
    {181, "general_skill_set"},
    {182, "general_skill_compose"},
    {183, "general_wash_point"},
    {184, "get_general_info"},
    {200, "get_buy_diamond"},
    {201, "push_vip_level"},
    {202, "buy_diamond"},
    {203, "get_diamond_shop"},
    {204, "buy_diamond_item"},
    {205, "use_acc_card"},
    {220, "get_transform_res_consume_info"},
    {221, "transform_res"},
    {240, "get_detail_user_info"},
    {241, "user_military_reward"},
    {242, "get_user_military_reward"},
    {243, "buy_map"},
    {244, "set_map"},
    {260, "get_activity_infos"},
    {261, "get_activity_reward"},
    {262, "push_activity_change"},
    {263, "get_activity_notice"},
    {264, "pick_daily_draw"},
    {270, "get_exchange_cdkey"},
    {280, "get_elite_base_list"},
    {281, "elite_pick_enemy"},
    {282, "elite_start_attack_enemy"},
    {283, "elite_end_attack_enemy"},
    {290, "join_allpvp"},
    {291, "get_allpvp_list"},
    {292, "allpvp_start_attack"},
    {293, "allpvp_end_attack"},
    {294, "allpvp_get_reward"},
    {295, "get_allpvp_rank"},
    {296, "get_allpvp_info"},
    {297, "allpvp_pick_target"},
    {298, "allpvp_cancel_attack"},
};

// In the order the file declares them; nested records follow their outer type.
const schemaaudit::MessageRecord kMessages[] = {
    {"msg_reply", "1 err_no required int32, 2 err_msg optional string"},
    {"acc_card", "1 type required int32, 2 num required int32"},
    {"resource_info",
     "1 diamond optional int32, 2 oil optional int32, 3 gold optional int32, 4 steel "
     "optional int32, 5 stamina optional int32, 6 exp optional int32, 7 lv optional "
     "int32, 8 skill_point optional int32, 9 army_point optional int32, 10 rank_point "
     "optional int32, 11 rank optional int32, 12 boss_point optional int32, 13 "
     "boss_point_2 optional int32, 14 boss_point_3 optional int32, 15 free_worker_num "
     "optional int32, 16 freeze_point optional int32, 17 mind_point optional int32, 18 "
     "boss_point_4 optional int32, 19 boss_point_5 optional int32, 20 cards repeated "
     "acc_card, 21 vip_point optional int32"},
    {"battle_user",
     "1 uid optional int32, 2 nickname optional string, 3 lv optional int32, 4 rank "
     "optional int32, 5 legion_name optional string"},
    {"legion_info",
     "1 id required int32, 2 logo required int32, 3 name required string, 4 rank "
     "required int32"},
    {"build_info",
     "1 id required int32, 2 type required int32, 3 lv required int32, 4 posX required "
     "int32, 5 posY required int32, 7 build_time optional int32, 8 life optional "
     "int32, 9 res_store optional resource_info, 10 flag optional int32"},
    {"move_struct",
     "1 id required int32, 2 type required int32, 4 posX required int32, 5 posY "
     "required int32"},
    {"troop_info",
     "1 id required int32, 2 lv required int32, 3 num required int32, 4 hp optional "
     "int32"},
    {"army_info", "1 id required int32, 2 lv required int32"},
    {"boss_skill_info", "1 id required int32, 2 lv required int32"},
    {"boss_status",
     "1 id required int32, 2 lv required int32, 3 hp required int32, 4 uid required "
     "int32, 5 build_id required int32, 6 skill_list repeated boss_skill_info"},
    {"boss_info",
     "1 id required int32, 2 lv required int32, 3 status required int32, 4 time "
     "optional int32, 5 skill_list repeated boss_skill_info"},
    {"general_skill_info",
     "1 slot optional int32, 2 id optional int32, 3 level optional int32, 4 open_type "
     "optional int32"},
    {"general_info",
     "1 id optional int32, 2 gid optional int32, 3 star optional int32, 4 type "
     "optional int32, 5 name optional string, 6 atk optional int32, 7 def optional "
     "int32, 8 speed optional int32, 9 level optional int32, 10 exp optional int32, 11 "
     "skills repeated general_skill_info, 12 free_point optional int32, 13 desc "
     "optional string, 14 stat optional int32, 15 bless_percent optional float, 16 "
     "bless_cd optional int32, 17 wash_diamond optional int32"},
    {"general_spirit", "1 type optional int32, 3 num optional int32"},
    {"general_book", "1 type required int32, 2 num required int32"},
    {"general_skill", "1 id optional int32, 2 level optional int32, 3 num optional int32"},
    {"battle_start_info",
     "1 atk_user optional battle_user, 2 def_user optional battle_user, 3 resource "
     "optional resource_info, 4 builds repeated build_info, 5 atk_troops repeated "
     "troop_info, 6 def_troops repeated troop_info, 7 def_support repeated troop_info, "
     "8 atk_support repeated troop_info, 9 bosses repeated boss_status, 10 type "
     "optional int32, 11 rank_point_win optional int32, 12 rank_point_lose optional "
     "int32, 13 map_index optional int32, 14 def_general repeated general_info, 15 "
     "attack_general repeated general_info"},
    {"battle_end_info",
     "1 atk_user optional battle_user, 2 def_user optional battle_user, 3 builds "
     "repeated build_info, 4 resource optional resource_info, 5 star optional int32, 6 "
     "percent optional int32, 7 atk_troops repeated troop_info, 8 def_troops repeated "
     "troop_info, 9 def_support repeated troop_info, 10 atk_support repeated "
     "troop_info, 11 replay optional replay_info, 12 type optional int32, 13 bosses "
     "repeated boss_status, 15 troop_unit repeated troop_info, 16 troop_boss repeated "
     "boss_status, 17 troop_support repeated troop_info, 18 map_index optional int32, "
     "19 def_general repeated general_info, 20 attack_general repeated general_info"},
    {"end_attack_reward",
     "1 resource optional resource_info, 2 res_plus optional int32, 3 general_exp "
     "optional int32, 4 skills repeated general_skill, 5 spirits repeated "
     "general_spirit"},
    {"arena_info",
     "1 enemy_lv required int32, 2 enemy_name required string, 3 enemy_id required "
     "int32, 4 enemy_pos required int32, 5 enemy_rank required int32, 6 troops "
     "repeated troop_info, 7 bosses repeated boss_status, 8 enemy_win optional int32, "
     "9 enemy_legion optional legion_info, 10 def_general repeated general_info"},
    {"entity_action",
     "1 time required float, 2 type required int32, 4 posX required float, 5 posY "
     "required float, 6 target_posX optional float, 7 target_posY optional float, 8 "
     "target_id optional int32, 9 hp optional int32"},
    {"troop_send",
     "1 uid required int32, 2 id required int32, 3 lv required int32, 4 action_list "
     "repeated entity_action, 5 entity_id optional int32"},
    {"skill_send",
     "1 uid required int32, 2 time required float, 4 posX required float, 5 posY "
     "required float, 6 skill_id required int32, 7 skill_lv required int32"},
    {"build_send", "1 build required build_info, 2 action_list repeated entity_action"},
    {"gskill_send",
     "1 uid required int32, 2 time required float, 3 gid required int32, 4 skill_id "
     "required int32"},
    {"replay_info",
     "1 time_cost optional int32, 3 resource optional resource_info, 4 builds repeated "
     "build_send, 5 troops repeated troop_send, 6 skills repeated skill_send, 7 bosses "
     "repeated troop_send, 2 attack_support repeated troop_send, 8 rank_point_win "
     "optional int32, 9 rank_point_lose optional int32, 10 lv optional int32, 11 "
     "def_general repeated general_info, 12 attack_general repeated general_info, 13 "
     "gskills repeated gskill_send"},
    {"msg_info",
     "1 id required int32, 10 type required int32, 11 time required int32, 2 uid "
     "optional int32, 3 rank optional int32, 4 name optional string, 5 content "
     "optional string, 6 num_max optional int32, 7 num_cur optional int32, 8 result "
     "optional int32, 12 legion_id optional int32, 9 legion_name optional string, 13 "
     "invite_uid optional int32"},
    {"mail_info",
     "1 id required int32, 3 title required string, 4 content required string, 7 type "
     "required int32, 8 time required int32, 5 item optional resource_info, 6 "
     "item_recv optional int32, 9 spirits repeated general_spirit, 10 skills repeated "
     "general_skill, 11 books repeated general_book"},
    {"battle_report_info",
     "1 id required int32, 2 type required int32, 3 time optional int32, 4 revenge "
     "optional int32, 5 info optional battle_end_info, 6 reward optional "
     "end_attack_reward"},
    {"login_send",
     "1 channel required int32, 2 pid required int32, 3 puid required string, 4 sid "
     "required int32, 5 wx_id optional string, 6 check optional int32"},
    {"login_reply",
     "1 reply required msg_reply, 2 uid optional int32, 3 session optional string, 4 "
     "nickname optional string, 5 head optional int32, 6 pvp_cd optional int32, 7 "
     "pvp_type optional int32, 8 daily_draw optional int32, 9 pvp_server optional "
     "string, 10 pvp_port optional int32, 11 device_info optional string, 12 newuser "
     "optional int32, 13 regtime optional int32"},
    {"logout_send", "1 uid required int32, 2 session required string"},
    {"logout_push_send", "1 uid required int32, 2 type required int32, 3 desc optional string"},
    {"user_info_send", "1 uid required int32, 2 session required string"},
    {"user_info_reply",
     "1 reply required msg_reply, 2 resource optional resource_info, 3 worker optional "
     "int32, 4 stamina_buy optional int32, 5 stamina_cd optional int32, 6 sheild "
     "optional int32, 7 legion optional legion_info, 8 legion_support optional int32, "
     "9 max_rank optional int32, 10 vip_level optional int32, 11 vip_exp optional "
     "int32, 12 vip_level_buff optional int32, 13 map_index optional int32, 14 "
     "sheild_cd optional int32, 15 allpvp_cd optional int32, 16 allpvp_open optional "
     "int32"},
    {"change_nickname_send",
     "1 uid required int32, 2 session required string, 3 nickname required string, 4 "
     "type required int32, 5 diamond optional int32"},
    {"change_nickname_reply",
     "1 reply required msg_reply, 2 nickname optional string, 3 type optional int32"},
    {"hb_send", "1 uid required int32, 2 session required string"},
    {"hb_reply", "1 reply required msg_reply"},
    {"stamina_buy_send", "1 uid required int32, 2 session required string"},
    {"stamina_buy_reply",
     "1 reply required msg_reply, 2 resource optional resource_info, 3 stamina_num "
     "optional int32"},
    {"gm_resource_send",
     "1 uid required int32, 2 session required string, 3 type required int32, 4 num "
     "required int32"},
    {"gm_resource_reply",
     "1 reply required msg_reply, 3 resource optional resource_info, 10 builds "
     "repeated build_info"},
    {"gm_change_lv_send",
     "1 uid required int32, 2 session required string, 3 type required int32, 4 to_lv "
     "required int32"},
    {"gm_change_lv_reply",
     "1 reply required msg_reply, 2 type optional int32, 3 curr_lv optional int32"},
    {"get_detail_user_info_send",
     "1 uid required int32, 2 session required string, 3 find_uid required int32"},
    {"get_detail_user_info_reply",
     "1 reply required msg_reply, 2 uid optional int32, 3 rank_lv optional int32, 4 "
     "nickname optional string, 5 lv optional int32, 6 exp optional int32, 7 vip "
     "optional int32, 8 jjc_rank optional int32, 9 attack_win_num optional int32, 10 "
     "defense_win_num optional int32, 11 legion optional legion_info, 12 "
     "contribute_soldier optional int32, 13 receive_soldier optional int32, 14 "
     "army_list repeated army_info, 15 bosses repeated boss_info"},
    {"user_military_reward_send", "1 uid required int32, 2 session required string"},
    {"user_military_reward_reply",
     "1 reply required msg_reply, 2 have_reward optional int32, 3 medal optional int32"},
    {"get_user_military_reward_send", "1 uid required int32, 2 session required string"},
    {"get_user_military_reward_reply",
     "1 reply required msg_reply, 2 resource optional resource_info"},
    {"buy_map_send", "1 uid required int32, 2 session required string, 3 map_index required int32"},
    {"buy_map_reply", "1 reply required msg_reply, 2 resource optional resource_info"},
    {"set_map_send", "1 uid required int32, 2 session required string, 3 map_index required int32"},
    {"set_map_reply", "1 reply required msg_reply, 2 map_index optional int32"},
    {"base_info_send", "1 uid required int32, 2 session required string"},
    {"base_info_reply", "1 reply required msg_reply, 2 builds repeated build_info"},
    {"get_resource_send", "1 uid required int32, 2 session required string, 10 id required int32"},
    {"get_resource_reply",
     "1 reply required msg_reply, 2 resource optional resource_info, 3 builds repeated "
     "build_info"},
    {"buy_shiled_send", "1 uid required int32, 2 session required string, 3 type required int32"},
    {"buy_shiled_reply",
     "1 reply required msg_reply, 2 resource optional resource_info, 3 shiled_time "
     "optional int32"},
    {"walls_up_send",
     "1 uid required int32, 2 session required string, 3 id repeated int32, 4 type "
     "required int32"},
    {"walls_up_reply",
     "1 reply required msg_reply, 2 id repeated int32, 3 resource optional "
     "resource_info, 4 type optional int32, 10 builds repeated build_info"},
    {"build_create_send",
     "1 uid required int32, 2 session required string, 3 type required int32, 4 posX "
     "required int32, 5 posY required int32, 6 local_id required int32"},
    {"build_create_reply",
     "1 reply required msg_reply, 4 local_id required int32, 2 id optional int32, 6 "
     "resource optional resource_info, 3 builds repeated build_info"},
    {"build_up_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 type "
     "required int32"},
    {"build_up_reply",
     "1 reply required msg_reply, 4 type optional int32, 2 id optional int32, 3 "
     "resource optional resource_info, 10 builds repeated build_info"},
    {"build_up_finsh_send", "1 uid required int32, 2 session required string, 3 id required int32"},
    {"build_up_finsh_reply",
     "1 reply required msg_reply, 2 id optional int32, 3 resource optional "
     "resource_info, 10 builds repeated build_info"},
    {"build_move_send",
     "1 uid required int32, 2 session required string, 3 moves repeated move_struct"},
    {"build_move_reply", "1 reply required msg_reply"},
    {"build_is_finish_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"build_is_finish_reply",
     "1 reply required msg_reply, 2 build optional build_info, 3 resource optional "
     "resource_info"},
    {"cancel_build_wait_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"cancel_build_wait_reply",
     "1 reply required msg_reply, 2 build optional build_info, 3 resource optional "
     "resource_info, 10 builds repeated build_info"},
    {"buy_worker_send", "1 uid required int32, 2 session required string"},
    {"buy_worker_reply",
     "1 reply required msg_reply, 3 resource optional resource_info, 10 builds "
     "repeated build_info, 4 max_worker_num optional int32"},
    {"use_acc_card_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 type "
     "required int32"},
    {"use_acc_card_reply",
     "1 reply required msg_reply, 2 card_left optional acc_card, 3 id optional int32, "
     "4 build_time optional int32, 5 free_worker_num optional int32"},
    {"army_produce_info_send", "1 uid required int32, 2 session required string"},
    {"produce_info",
     "1 id required int32, 2 lv required int32, 3 build_num required int32, 4 "
     "build_time required int32"},
    {"barrack_info", "1 id required int32, 2 produces repeated produce_info"},
    {"army_produce_info_reply",
     "1 reply required msg_reply, 2 troops repeated troop_info, 3 barracks repeated "
     "barrack_info, 4 max_troops optional int32"},
    {"army_is_finish_send",
     "1 uid required int32, 2 session required string, 3 barrack_id required int32"},
    {"army_is_finish_reply",
     "1 reply required msg_reply, 2 troops repeated troop_info, 3 barracks optional "
     "barrack_info"},
    {"army_update_info_send", "1 uid required int32, 2 session required string"},
    {"army_update_info_reply",
     "1 reply required msg_reply, 2 id optional int32, 4 lv optional int32, 3 "
     "update_time optional int32"},
    {"get_army_info_send", "1 uid required int32, 2 session required string"},
    {"get_army_info_reply", "1 reply required msg_reply, 2 army_list repeated army_info"},
    {"produce_army_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 num "
     "required int32, 5 barrack_id required int32, 6 lv required int32"},
    {"produce_army_reply",
     "1 reply required msg_reply, 6 resource optional resource_info, 3 builds repeated "
     "build_info"},
    {"get_army_update_info_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"get_army_update_info_reply", "1 reply required msg_reply, 2 army_list repeated army_info"},
    {"update_army_send", "1 uid required int32, 2 session required string, 3 id required int32"},
    {"update_army_reply",
     "1 reply required msg_reply, 6 resource optional resource_info, 3 builds repeated "
     "build_info"},
    {"cancel_army_produce_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 num "
     "required int32, 5 lv required int32"},
    {"cancel_army_produce_reply", "1 reply required msg_reply"},
    {"finish_army_wait_send",
     "1 uid required int32, 2 session required string, 5 barrack_id required int32"},
    {"finish_army_wait_reply",
     "1 reply required msg_reply, 6 resource optional resource_info, 3 builds repeated "
     "build_info, 4 troops repeated troop_info"},
    {"finish_army_update_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"finish_army_update_reply",
     "1 reply required msg_reply, 6 resource optional resource_info, 3 builds repeated "
     "build_info"},
    {"reset_support_cd_send", "1 uid required int32, 2 session required string"},
    {"reset_support_cd_reply", "1 reply required msg_reply, 8 resource optional resource_info"},
    {"del_support_army_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 num "
     "required int32, 5 lv required int32"},
    {"del_support_army_reply", "1 reply required msg_reply"},
    {"pick_enemy_random_send",
     "1 uid required int32, 2 session required string, 3 type required int32, 4 "
     "mission optional int32"},
    {"pick_enemy_random_reply",
     "1 reply required msg_reply, 2 battle_info optional battle_start_info"},
    {"start_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 enemy_id optional int32, 4 "
     "mission optional int32, 9 type optional int32"},
    {"start_attack_enemy_reply", "1 reply required msg_reply"},
    {"end_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 info optional battle_end_info"},
    {"end_attack_enemy_reply", "1 reply required msg_reply, 2 reward optional end_attack_reward"},
    {"pick_enemy_uid_send",
     "1 uid required int32, 2 session required string, 3 enemy_id optional int32, 4 "
     "enemy_puid optional string, 5 type optional int32"},
    {"pick_enemy_uid_reply",
     "1 reply required msg_reply, 2 battle_info optional battle_start_info"},
    {"clear_skill_cd_send",
     "1 uid required int32, 2 session required string, 3 skill_id required int32, 4 "
     "skill_lv required int32"},
    {"clear_skill_cd_reply", "1 reply required msg_reply"},
    {"buy_hit_send", "1 uid required int32, 2 session required string"},
    {"buy_hit_reply", "1 reply required msg_reply"},
    {"offline_battle_report_send",
     "1 uid required int32, 2 session required string, 3 noreplay optional int32"},
    {"offline_battle_report_reply",
     "1 reply required msg_reply, 2 report_list repeated battle_report_info"},
    {"push_battle_report_send", "3 report required battle_report_info"},
    {"get_battle_replay_send",
     "1 uid required int32, 2 session required string, 3 type optional int32, 4 nID "
     "optional int32"},
    {"get_battle_replay_reply", "1 reply required msg_reply, 2 replay optional replay_info"},
    {"get_elite_base_list_send", "1 uid required int32, 2 session required string"},
    {"get_elite_base_list_reply",
     "1 reply required msg_reply, 2 elite_list repeated "
     "get_elite_base_list_reply.elite_info, 3 cd optional int32, 4 cost optional int32"},
    {"get_elite_base_list_reply.elite_info",
     "1 id required int32, 2 nickname optional string, 3 legion_name optional string, "
     "4 attack_num optional int32, 5 attack_per optional int32, 6 lv optional int32, 7 "
     "rank optional int32"},
    {"elite_pick_enemy_send",
     "1 uid required int32, 2 session required string, 3 elite_id required int32"},
    {"elite_pick_enemy_reply",
     "1 reply required msg_reply, 2 battle_info optional battle_start_info"},
    {"elite_start_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 elite_id required int32"},
    {"elite_start_attack_enemy_reply", "1 reply required msg_reply"},
    {"elite_end_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 elite_id required int32, 4 "
     "info optional battle_end_info"},
    {"elite_end_attack_enemy_reply",
     "1 reply required msg_reply, 2 reward optional end_attack_reward"},
    {"push_pvp_status_send",
     "1 uid required int32, 2 nickname required int32, 3 type required int32, 4 "
     "battle_id optional int32, 5 result optional push_pvp_status_send.pvp_result"},
    {"push_pvp_status_send.pvp_result",
     "1 win_uid required msg_reply, 2 resource optional resource_info, 3 res_plus "
     "optional int32, 4 star optional int32"},
    {"enter_pvp_send",
     "1 uid required int32, 2 session required string, 3 battle_id required int32"},
    {"enter_pvp_reply",
     "1 reply required msg_reply, 3 battle_id optional int32, 4 enemy_id optional "
     "int32, 5 nickname optional string, 6 lv optional int32, 7 rank optional int32, 8 "
     "target_legion_name optional string, 9 resource_own optional resource_info, 10 "
     "resource_rob optional resource_info, 11 builds repeated build_info, 12 troops "
     "repeated troop_info, 13 bosses_atk repeated boss_status"},
    {"scout_pvp_target_send",
     "1 uid required int32, 2 session required string, 3 target_uid optional int32"},
    {"scout_pvp_target_reply",
     "1 reply required msg_reply, 2 enemy_id optional int32, 3 nickname optional "
     "string, 4 lv optional int32, 5 rank optional int32, 6 target_legion_name "
     "optional string, 7 resource optional resource_info, 8 builds repeated "
     "build_info, 9 troops repeated troop_info, 10 bosses repeated boss_status, 11 "
     "rank_point_win optional int32, 12 rank_point_lose optional int32, 13 def_support "
     "repeated troop_info, 14 attack_support repeated troop_info, 15 map_index "
     "optional int32, 16 online optional int32"},
    {"send_pvp_move_send",
     "1 uid required int32, 2 session required string, 3 resource optional "
     "resource_info, 5 troops repeated troop_send, 6 skills repeated skill_send"},
    {"push_pvp_move_send",
     "3 resource optional resource_info, 5 troops repeated troop_send, 6 skills "
     "repeated skill_send"},
    {"pve_mission_list_send", "1 uid required int32, 2 session required string"},
    {"pve_mission_list_reply",
     "1 reply required msg_reply, 4 mission_list repeated "
     "pve_mission_list_reply.mission_info, 5 rewards_status_list repeated "
     "pve_mission_list_reply.rewards_status, 6 sweep_times optional int32"},
    {"pve_mission_list_reply.mission_info", "1 id required int32, 2 star required int32"},
    {"pve_mission_list_reply.rewards_status", "1 page required int32, 2 status required int32"},
    {"pve_mission_info_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"pve_mission_info_reply", "1 reply required msg_reply, 2 resource optional resource_info"},
    {"pve_mission_sweep_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 num "
     "required int32"},
    {"pve_mission_sweep_reply",
     "1 reply required msg_reply, 2 resource optional resource_info, 3 sweep_times "
     "optional int32, 4 result_list repeated pve_mission_sweep_reply.pve_sweep_result"},
    {"pve_mission_sweep_reply.pve_sweep_result",
     "1 exp optional int32, 2 army_point optional int32, 3 boss_point optional int32, "
     "4 boss_point_1 optional int32, 5 boss_point_2 optional int32, 6 skill_point "
     "optional int32"},
    {"get_pve_prog_rewards_send",
     "1 uid required int32, 2 session required string, 3 page required int32, 4 "
     "rewards_stage required int32"},
    {"get_pve_prog_rewards_reply",
     "1 reply required msg_reply, 2 page optional int32, 3 status optional int32, 4 "
     "resource optional resource_info"},
    {"get_general_search_info_send", "1 uid required int32, 2 session required string"},
    {"general_search_result",
     "1 id optional int32, 2 ginfo optional general_info, 3 status optional int32, 4 "
     "target_id optional int32"},
    {"general_search_info",
     "1 type optional int32, 2 name optional string, 3 cost optional int32, 4 cd "
     "optional int32, 5 desc optional string, 6 num optional int32"},
    {"get_general_search_info_reply",
     "1 reply required msg_reply, 2 search_status repeated general_search_info, 3 "
     "search_result repeated general_search_result"},
    {"search_general_send",
     "1 uid required int32, 2 session required string, 3 type required int32"},
    {"search_general_reply",
     "1 reply required msg_reply, 2 search_status optional general_search_info, 3 "
     "search_result repeated general_search_result, 4 resource optional resource_info"},
    {"gb_pick_enemy_send",
     "1 uid required int32, 2 session required string, 3 result_id required int32"},
    {"gb_pick_enemy_reply", "1 reply required msg_reply, 2 battle_info optional battle_start_info"},
    {"gb_start_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 result_id required int32"},
    {"gb_start_attack_enemy_reply", "1 reply required msg_reply"},
    {"gb_end_attack_enemy_send",
     "1 uid required int32, 2 session required string, 3 result_id required int32, 4 "
     "info optional battle_end_info"},
    {"gb_end_attack_enemy_reply",
     "1 reply required msg_reply, 2 reward optional end_attack_reward"},
    {"reset_general_cd_send",
     "1 uid required int32, 2 session required string, 3 type required int32"},
    {"reset_general_cd_reply", "1 reply required msg_reply, 8 resource optional resource_info"},
    {"general_eat_book_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 books "
     "repeated general_book"},
    {"general_eat_book_reply",
     "1 reply required msg_reply, 2 ginfo optional general_info, 4 books repeated "
     "general_book"},
    {"general_add_point_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 atk_add "
     "optional int32, 5 def_add optional int32, 6 speed_add optional int32, 7 auto_add "
     "optional int32"},
    {"general_add_point_reply", "1 reply required msg_reply, 2 ginfo optional general_info"},
    {"general_eat_spirit_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 spirits "
     "required general_spirit"},
    {"general_eat_spirit_reply",
     "1 reply required msg_reply, 2 ginfo optional general_info, 3 spirits optional "
     "general_spirit, 4 succ_percent optional int32, 5 max_troops optional int32"},
    {"general_set_stat_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 stat "
     "required int32"},
    {"general_set_stat_reply",
     "1 reply required msg_reply, 3 id optional int32, 4 stat optional int32"},
    {"general_skill_set_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 skill "
     "optional general_skill, 5 slot optional int32, 6 type required int32"},
    {"general_skill_set_reply",
     "1 reply required msg_reply, 2 ginfo optional general_info, 3 skill_book optional "
     "general_skill"},
    {"general_skill_upgrade_send",
     "1 uid required int32, 2 session required string, 3 id required int32, 4 slot "
     "optional int32"},
    {"general_skill_upgrade_reply",
     "1 reply required msg_reply, 2 ginfo optional general_info, 3 skill_book repeated "
     "general_skill, 4 max_troops optional int32"},
    {"general_skill_compose_send",
     "1 uid required int32, 2 session required string, 3 skills repeated general_skill"},
    {"general_skill_compose_reply", "1 reply required msg_reply, 3 skills repeated general_skill"},
    {"general_wash_point_send",
     "1 uid required int32, 2 session required string, 3 id required int32"},
    {"general_wash_point_reply",
     "1 reply required msg_reply, 2 ginfo optional general_info, 3 resource optional "
     "resource_info"},
    {"get_general_info_send", "1 uid required int32, 2 session required string"},
    {"get_general_info_reply",
     "1 reply required msg_reply, 2 general_list repeated general_info, 3 spirits "
     "repeated general_spirit, 4 skills repeated general_skill, 5 books repeated "
     "general_book"},
};

// Checks the properties of the schema file as a whole, which the per-message audit does not look
// at: its name, package, syntax, imports and options. Some of them carry the other tests, since
// message lookup relies on the package name and the required label relies on proto2. They are
// mostly EXPECT checks, so one run can report several broken conventions together.
TEST(SchemaAuditPart1, FileFollowsTheConventions) {
  // A descriptor links back to the file that declares it, so any message of the schema would serve
  // as the way in. Naming a generated class here also makes the test refer to the generated code
  // directly, instead of looking the file up by name.
  const google::protobuf::FileDescriptor* file = msg::msg_reply::descriptor()->file();
  // This is the path protoc was given relative to its import root, recorded in the generated code.
  // Generating from a higher root would turn it into something like "messages/msg.proto" and fail
  // here, even with the contents unchanged.
  EXPECT_EQ(file->name(), "msg.proto");
  // FindMessage puts "msg." in front of the names it looks up, and TypeWord strips the package
  // from the type names it reports. With another package the lookups would find nothing and the
  // audits below would report their messages as missing.
  EXPECT_EQ(file->package(), "msg");
  // Proto2 is what gives the fields their required label and their has_ accessors. It also leaves
  // repeated numbers unpacked unless a field asks for packing, and the byte layouts in the wire
  // tests count on that.
  EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
  // No imports means that the record types used as fields are declared in this same file. A type
  // from another package would keep its full name in TypeWord instead of the short one the table
  // uses.
  EXPECT_EQ(file->dependency_count(), 0);
  EXPECT_EQ(file->service_count(), 0);
  // This counts extensions declared at file level. Those declared inside a message belong to that
  // message's descriptor, where MatchesRecord looks for them.
  EXPECT_EQ(file->extension_count(), 0);
  // An ASSERT, because the next line reads enum 0 and an index past the end is not allowed.
  // Together with the per-message check for nested enums this leaves CMD as the one enum among the
  // audited types.
  ASSERT_EQ(file->enum_type_count(), 1);
  // Compares addresses, not contents. The generated pool holds a single descriptor for each type,
  // so being the same enum means having the same pointer.
  EXPECT_EQ(file->enum_type(0), msg::CMD_descriptor());
  // The descriptor hands out an options object whether or not the file sets any, so it cannot show
  // the difference. The proto form has a presence bit for it. Its class comes from
  // descriptor.pb.h, which is why that header is included on top of the generated one.
  google::protobuf::FileDescriptorProto proto;
  file->CopyTo(&proto);
  // Any file-level option, for instance an optimize_for or a java_package line, makes has_options
  // true. The failure message prints the options found, so the offending one can be read from the
  // test output.
  EXPECT_FALSE(proto.has_options()) << proto.options().DebugString();
}

// Compares the enum with the table in both directions. The first loop walks the declared values
// and matches number and name by position; the second asks the generated validity function about a
// wide range of numbers, so an extra value is noticed as well as a lost one. A new command means a
// new row and a new count in the three places that say 165.
TEST(SchemaAuditPart1, CommandTableHasEveryValueInDeclaredOrder) {
  const google::protobuf::EnumDescriptor* cmd = msg::CMD_descriptor();
  // Stops the test on a wrong count. The loop below uses one index for the enum and the table, so
  // going on with unequal sizes could read past the end of one of them.
  ASSERT_EQ(cmd->value_count(), 165);
  // Counts the table's rows by dividing its size by the size of one row. The suffix on 165u
  // matches the unsigned type of sizeof, whereas value_count above is a plain int.
  ASSERT_EQ(sizeof kCommands / sizeof kCommands[0], 165u);
  // Filled from the table and not from the enum, so that the validity scan further down compares
  // generated code with an independent list.
  std::set<int> numbers;
  // value(i) follows the order of declaration in the schema, not the numeric order. Position 38,
  // for example, is buy_hit with number 43, right after clear_skill_cd with 49.
  for (int i = 0; i < cmd->value_count(); ++i) {
    EXPECT_EQ(cmd->value(i)->number(), kCommands[i].number) << "position " << i;
    // Name and number are checked apart, so a renamed command and a renumbered one fail on
    // different lines. One command inserted in the middle would shift all rows after it; the first
    // position reported is then the place to look.
    EXPECT_EQ(cmd->value(i)->name(), kCommands[i].name) << "position " << i;
    numbers.insert(kCommands[i].number);
  }
  // A set drops repeats, so two rows with the same number would leave 164 here although the table
  // still has 165 rows.
  EXPECT_EQ(numbers.size(), 165u);
  // Covers 6001 numbers. The table runs from 10 to 298, so the scan takes in its gaps as well as
  // wide margins on both sides, including negative numbers and zero.
  for (int n = -1000; n <= 5000; ++n) {
    // The set's count is 0 or 1, so this demands agreement both ways: 43 has a row and must be
    // valid, 67 has none and must be refused. The number is printed on failure, as the line alone
    // would not tell which one it was.
    EXPECT_EQ(msg::CMD_IsValid(n), numbers.count(n) == 1) << n;
  }
  // The two ends of the int range lie outside the scan, and trying them costs nothing. They would
  // show a validity test that goes wrong on extreme values.
  EXPECT_FALSE(msg::CMD_IsValid(INT_MIN));
  EXPECT_FALSE(msg::CMD_IsValid(INT_MAX));
  // A few names the code base spells the server's way.
  EXPECT_EQ(msg::buy_shiled, 25);
  // CMD is an unscoped enum at file level, so its values are names in namespace msg itself.
  // Correcting the spelling in the schema would therefore stop this test from compiling, and not
  // just make it fail.
  EXPECT_EQ(msg::build_up_finsh, 32);
  // A command's name does not lead to its message names by rule: the table below has hb_send and
  // hb_reply but no heartbeat_send, and command 175, reset_general_search_cd, stands beside
  // messages named reset_general_cd_send and reset_general_cd_reply.
  EXPECT_EQ(msg::heartbeat, 16);
}

// Runs the field audit for each row of the message table and then checks the size of the table
// itself. The audit goes from the table to the schema, so a message that has no row would pass
// unnoticed; the two totals at the end are there to keep rows from vanishing.
TEST(SchemaAuditPart1, EveryMessageHasItsFieldsInDeclaredOrder) {
  // Running total of the fields that the table spells out. After msg_reply and acc_card, with two
  // fields each, it stands at 4.
  size_t fields = 0;
  for (const schemaaudit::MessageRecord& record : kMessages) {
    // MatchesRecord returns a result with its own explanation, so a failure names the message, the
    // field position and both versions of the field. It stops at the first difference inside a
    // message, but EXPECT lets the loop go on, so one run lists each message that has changed.
    EXPECT_TRUE(schemaaudit::MatchesRecord(record));
    // Parses the row's text a second time, so the total depends on the table alone and not on the
    // generated descriptors. Items are split at commas and the first word decides their kind. In
    // login_reply the item "5 head optional int32" starts with 5 and is therefore an ordinary
    // field, not the shorthand "head" that would count as two.
    fields += schemaaudit::ParseFields(record.fields).size();
  }
  // Guards the table itself against a lost or doubled entry.
  EXPECT_EQ(sizeof kMessages / sizeof kMessages[0], 183u);
  // Catches what the row count cannot: one row dropped while another is doubled leaves 183 rows
  // but usually changes the number of fields. If both happen to have equally many fields, the
  // order test below still sees the shift for top-level messages. A field added to the schema
  // needs its entry in the table and a new total here.
  EXPECT_EQ(fields, 749u);
}

// Checks where the messages stand in the file, which the field audit ignores because it looks them
// up by name. Top-level rows must match the first messages of the file one by one. Rows with a dot
// are nested types; they have no position of their own at the top level and are checked for their
// parent instead.
TEST(SchemaAuditPart1, TypesAreDeclaredInOrderAheadOfTheRest) {
  const google::protobuf::FileDescriptor* file = msg::msg_reply::descriptor()->file();
  // Index of the next top-level message to compare. It moves only on rows without a dot, since the
  // file's own list of messages leaves out nested types, and so it falls behind the row number
  // after the first nested row.
  int top = 0;
  for (const schemaaudit::MessageRecord& record : kMessages) {
    // The table holds plain C strings; a std::string is needed for find and substr below, and for
    // the comparison by content.
    const std::string name = record.name;
    // The dot separates an outer type from its nested one. For
    // "pve_mission_list_reply.mission_info" it is found at position 22, and for "msg_reply" there
    // is none and find returns npos.
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
      // Ends the test when the file has fewer top-level messages than the table. message_type must
      // not be asked for an index past the end, so an EXPECT would not be enough here.
      ASSERT_LT(top, file->message_type_count());
      // The position is printed because one message inserted, removed or moved in the schema can
      // make a whole run of later rows fail. The lowest position reported is where the two lists
      // part.
      EXPECT_EQ(file->message_type(top)->name(), name) << "top-level position " << top;
      // Advances after a mismatch too, so the table and the file stay in step and a single renamed
      // message gives a single failure.
      ++top;
    } else {
      // Nested types have dotted full names in the descriptor pool, so the table's notation needs
      // only the package in front: the lookup is for "msg.pve_mission_list_reply.mission_info". It
      // gives null when the name is unknown.
      const google::protobuf::Descriptor* inner = schemaaudit::FindMessage(name);
      // Has to be an ASSERT and to come first, because the next check already reads through the
      // pointer.
      ASSERT_NE(inner, nullptr) << name;
      // containing_type is null for a type declared at the top level, so this makes sure there is
      // a parent before its name is read.
      ASSERT_NE(inner->containing_type(), nullptr) << name;
      // Compares the immediate parent with the text before the first dot. A name with two dots
      // would fail here, as the parent of the innermost type is the middle one, which agrees with
      // the audit's rule against two levels of nesting. Where a nested row stands in the table is
      // not compared, only its parent.
      EXPECT_EQ(inner->containing_type()->name(), name.substr(0, dot));
    }
  }
  // 178 top-level rows and 5 nested ones make up the 183 rows of the table, so the two totals have
  // to be changed together. The file may declare more messages after these: only the first 178
  // positions are compared, and message_type_count is used as a bound, not as an expected value.
  EXPECT_EQ(top, 178);
}

}  // namespace
