// The schema as a whole, and the messages of arena, defender heroes and world
// boss, legion, legion battle, all-player war, chat, mail, tasks,
// achievements, shop, VIP, activities and rankings, field by field.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "messages/SchemaAudit.h"
#include "messages/msg.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// msg_reply serves only as a handle here. Any message generated from the same .proto file leads to
// the same FileDescriptor, which is how the tests reach the file as a whole. The descriptor
// belongs to the protobuf runtime and lives as long as the program, so callers keep the raw
// pointer and must not delete it.
const FileDescriptor* SchemaFile() { return msg::msg_reply::descriptor()->file(); }

// In declaration order; "head" is 1 uid, 2 session and "reply" is 1 reply.
// clang-format off
const schemaaudit::MessageRecord kPart2Messages[] = {
    // Arena.
    {"get_arena_info_send", "head"},
    {"get_arena_info_reply",
     "reply, 2 pos optional int32, 3 num_cur optional int32, 4 num_max optional int32, "
     "5 cd optional int32, 6 buy_num optional int32, 7 buy_cost optional int32, "
     "8 reward optional resource_info, 9 winnum optional int32"},
    {"pick_arena_random_send", "head"},
    {"pick_arena_random_reply",
     "reply, 2 arena_users repeated arena_info, 3 arena_NO1 optional arena_info"},
    {"start_arena_attack_send",
     "head, 3 enemy_id required int32, 4 enemy_pos required int32, 5 pos optional int32"},
    {"start_arena_attack_reply",
     "reply, 2 troops repeated troop_info, 3 enemy_info optional arena_info, "
     "4 bosses repeated boss_status, 5 atk_general repeated general_info"},
    {"end_arena_attack_send",
     "head, 3 enemy_id required int32, 4 result required int32, 7 troops repeated troop_info, "
     "9 enemy_troops repeated troop_info, 8 replay optional replay_info, "
     "6 bosses repeated boss_status, 10 atk_general repeated general_info"},
    {"end_arena_attack_reply", "reply, 2 pos optional int32"},
    {"reset_arena_cd_send", "head"},
    {"reset_arena_cd_reply", "reply, 8 resource optional resource_info"},
    {"get_arena_report_send", "head, 3 noreplay optional int32"},
    {"arena_report",
     "1 type required int32, 2 enemy_name required string, 3 enemy_id required int32, "
     "4 result required int32, 5 pos_prev required int32, 6 pos_after required int32, "
     "7 time optional int32, 8 replay required replay_info, 9 bid optional int32"},
    {"get_arena_report_reply", "reply, 7 reports repeated arena_report"},
    {"get_arena_rank_send", "head"},
    {"get_arena_rank_reply", "reply, 8 reports repeated get_arena_rank_reply.arena_rank"},
    {"get_arena_rank_reply.arena_rank",
     "1 pos required int32, 2 name required string, 3 uid required int32, 4 rank required int32, "
     "5 lv required int32, 6 winnum required int32, 7 legion_id optional int32"},
    {"push_arena_report_send", "1 report required arena_report"},
    {"buy_arena_num_send", "head"},
    {"buy_arena_num_reply", "reply, 3 resource optional resource_info"},
    // Defender heroes and world boss.
    {"get_boss_info_send", "head, 3 build_id required int32"},
    {"get_boss_info_reply", "reply, 2 boss_list repeated boss_info, 3 build_id optional int32"},
    {"upgrade_boss_send",
     "head, 3 build_id required int32, 4 boss_id required int32, 5 frist_activate required int32"},
    {"upgrade_boss_reply",
     "reply, 2 boss_id optional int32, 3 status optional int32, 4 level optional int32, "
     "5 resource optional resource_info, 10 builds repeated build_info"},
    {"finish_boss_repair_send", "head, 3 build_id required int32, 4 boss_id required int32"},
    {"finish_boss_repair_reply",
     "reply, 2 boss_id optional int32, 3 status optional int32, "
     "4 resource optional resource_info, 10 builds repeated build_info"},
    {"change_boss_battle_send",
     "head, 3 build_id required int32, 4 boss_id required int32, 5 status required int32"},
    {"hero_status", "1 boss_id optional int32, 2 status optional int32"},
    {"change_boss_battle_reply", "reply, 2 status repeated hero_status"},
    {"upgrade_boss_skill_send",
     "head, 3 build_id required int32, 4 boss_id required int32, 5 skill_id required int32"},
    {"upgrade_boss_skill_reply",
     "reply, 2 boss_id optional int32, 3 skill_id optional int32, 4 skill_lv optional int32, "
     "5 resource optional resource_info"},
    {"get_bb_info_send", "head"},
    {"bb_rank",
     "1 lv required int32, 2 name required string, 3 uid required int32, 4 pos required int32, "
     "5 rank required int32, 6 damage required int32"},
    {"bb_skill_info",
     "1 lv_start required int32, 2 lv_end required int32, "
     "3 skills repeated bb_skill_info.bb_skill, 4 base_attack optional int32, "
     "5 plus_attack optional int32"},
    {"bb_skill_info.bb_skill",
     "1 id required int32, 2 lv required int32, 3 percent required int32"},
    {"get_bb_info_reply",
     "reply, 2 status optional int32, 3 boss_id optional int32, 4 num_cur optional int32, "
     "5 buy_num optional int32, 6 buy_cost optional int32, 7 max_damage optional int32, "
     "8 skill_id_list repeated int32"},
    {"start_bb_attack_send", "head, 3 boss_id optional int32"},
    {"start_bb_attack_reply",
     "reply, 2 troops repeated troop_info, 3 enemy_info optional arena_info, "
     "4 bosses repeated boss_status, 5 boss_id optional int32, "
     "6 skill_list repeated bb_skill_info, 7 attack_support repeated troop_info, "
     "8 atk_general repeated general_info"},
    {"end_bb_attack_send",
     "head, 3 damage required int32, 4 troops repeated troop_info, 5 bosses repeated boss_status, "
     "6 attack_support repeated troop_info, 7 boss_id optional int32, "
     "8 atk_general repeated general_info"},
    {"end_bb_attack_reply", "reply, 2 reward optional end_attack_reward"},
    {"buy_bb_num_send", "head, 3 boss_id optional int32"},
    {"buy_bb_num_reply",
     "reply, 2 boss_id optional int32, 4 num_cur optional int32, 5 buy_num optional int32, "
     "6 buy_cost optional int32, 3 resource optional resource_info"},
    {"get_bb_rank_send", "head"},
    {"get_bb_rank_reply", "reply, 7 rank_list repeated bb_rank"},
    {"push_bb_info_send", "1 status optional int32, 2 rank_list repeated bb_rank"},
    {"get_bb_info_ex_send", "head"},
    {"get_bb_info_ex_reply", "reply, 2 bb_info_list repeated get_bb_info_ex_reply.bb_info_ex"},
    {"get_bb_info_ex_reply.bb_info_ex",
     "1 status optional int32, 2 boss_id optional int32, 4 num_cur optional int32, "
     "5 buy_num optional int32, 6 buy_cost optional int32, 7 hp optional int32, "
     "8 skill_id_list repeated int32"},
    // Legion.
    {"get_fortress_info_send", "head, 3 legion_id required int32"},
    {"get_fortress_info_reply", "reply, 2 troops repeated troop_info"},
    {"search_legion_send",
     "head, 3 keyword required string, 4 type required int32, 5 lastlegionid required int32"},
    {"search_legion_reply",
     "reply, 2 legions repeated search_legion_reply.legion_info, 3 type optional int32"},
    {"search_legion_reply.legion_info",
     "1 id required int32, 2 title required string, 5 num_cur required int32, "
     "6 num_max required int32, 7 apply_cond required int32, 8 apply_lv required int32, "
     "9 apply_rank required int32, 10 apply_stat required int32"},
    {"create_legion_send",
     "head, 3 title required string, 4 desc required string, 7 apply_cond required int32, "
     "8 apply_lv required int32, 9 apply_rank required int32"},
    {"create_legion_reply",
     "reply, 2 builds repeated build_info, 3 legion optional legion_info, "
     "7 resource optional resource_info"},
    {"manage_legion_send",
     "head, 3 legion_id required int32, 4 desc required string, 7 apply_cond required int32, "
     "8 apply_lv required int32, 9 apply_rank required int32"},
    {"manage_legion_reply", "reply"},
    {"send_support_send", "head, 3 id required int32, 5 troops repeated troop_info"},
    {"send_support_send_reply", "reply, 2 troop_id optional int32, 3 subNum optional int32"},
    {"change_legion_rank_send",
     "head, 3 legion_id required int32, 4 target_uid required int32, 5 type required int32"},
    {"change_legion_rank_reply", "reply"},
    {"send_legion_notice_send", "head, 3 legion_id required int32, 4 content required string"},
    {"send_legion_notice_reply", "reply"},
    {"get_legion_log_send", "head, 3 legion_id required int32"},
    {"get_legion_log_reply", "reply, 2 log_list repeated get_legion_log_reply.legion_log"},
    {"get_legion_log_reply.legion_log", "1 log_list required string, 2 time required int32"},
    {"quit_legion_send", "head, 3 legion_id required int32"},
    {"quit_legion_reply", "reply"},
    {"dismiss_legion_send", "head, 3 legion_id required int32"},
    {"dismiss_legion_reply", "reply"},
    {"get_legion_info_send", "head, 3 target_uid required int32"},
    {"get_legion_info_reply",
     "reply, 2 name optional string, 3 notice optional string, "
     "4 members repeated get_legion_info_reply.legion_member_info, 7 apply_cond optional int32, "
     "8 apply_lv optional int32, 9 apply_rank optional int32, 10 max_member optional int32, "
     "11 legion_id optional int32"},
    {"get_legion_info_reply.legion_member_info",
     "1 uid required int32, 2 name required string, 3 lv required int32, 4 rank required int32, "
     "5 legion_rank required int32, 6 last_time required int32"},
    {"push_user_legion_info_send", "1 uid required int32, 2 legion_rank required int32"},
    // Legion battle.
    {"get_rb_info_send", "head, 3 legion_id required int32"},
    {"get_rb_info_reply",
     "reply, 2 status optional int32, 3 battle_id optional int32, 4 num optional int32, "
     "5 result optional int32, 6 rb_info_list repeated get_rb_info_reply.rb_info, "
     "7 resource1 optional resource_info, 8 resource2 optional resource_info, "
     "9 resource3 optional resource_info, 10 resource4 optional resource_info, "
     "11 times optional int32, 12 cd optional int32, 13 open optional int32, "
     "14 rb_people repeated int32"},
    {"get_rb_info_reply.rb_info",
     "1 legion_id required int32, 2 legion_name optional string, 3 star optional int32, "
     "4 attack_num optional int32, 5 attack_per optional int32"},
    {"push_rb_info_send",
     "1 status required int32, 2 battle_id optional int32, 3 legion_id optional int32, "
     "4 legion_name optional string, 5 cd optional int32"},
    {"get_rb_base_list_send", "head, 3 legion_id required int32, 4 battle_id required int32"},
    {"get_rb_base_list_reply",
     "reply, 3 legion_id optional int32, "
     "5 rb_base_list repeated get_rb_base_list_reply.rb_base_list_info"},
    {"get_rb_base_list_reply.rb_base_list_info",
     "1 uid required int32, 3 star optional int32, 4 attack_num optional int32, "
     "2 legion_id optional int32, 5 nickname optional string"},
    {"get_rb_base_info_send",
     "head, 3 legion_id required int32, 4 battle_id required int32, 5 target_uid required int32"},
    {"get_rb_base_info_reply",
     "reply, 2 legion_id optional int32, 3 battle_id optional int32, 4 target_uid optional int32, "
     "5 nickname optional string, 6 max_support_num optional int32, 7 troops repeated troop_info, "
     "8 attack_list repeated get_rb_base_info_reply.rb_base_attack_info, "
     "9 attacked_most optional get_rb_base_info_reply.rb_base_attack_info, "
     "10 resource optional resource_info, 11 id optional int32"},
    {"get_rb_base_info_reply.rb_base_attack_info",
     "1 uid required int32, 2 nickname required string, 3 star optional int32, "
     "4 attack_per optional int32"},
    {"get_rb_attack_report_send", "head, 3 legion_id required int32, 4 battle_id required int32"},
    {"rb_attack_report_info",
     "1 id required int32, 2 type required int32, 3 time optional int32, "
     "5 info optional battle_end_info, 6 reward optional end_attack_reward"},
    {"get_rb_attack_report_reply", "reply, 2 report_list repeated rb_attack_report_info"},
    {"get_playback_info_send", "head, 3 id required int32, 4 target_uid required int32"},
    {"get_playback_info_reply",
     "reply, 2 report_info optional rb_attack_report_info, 3 replay optional replay_info"},
    {"get_rb_base_build_send", "head, 4 target_uid required int32"},
    {"get_rb_base_build_reply",
     "reply, 5 target_uid optional int32, 6 target_lv optional int32, "
     "7 target_name optional string, 8 target_vip optional int32, 9 target_rank optional int32, "
     "10 map_index optional int32, 2 build_place_list repeated build_info, "
     "3 build_store_list repeated get_rb_base_build_reply.rb_build_store, "
     "4 bosses repeated boss_status"},
    {"get_rb_base_build_reply.rb_build_store",
     "1 id required int32, 2 type required int32, 3 lv required int32"},
    {"rb_build_move_send", "head, 3 legion_id required int32, 4 moves repeated move_struct"},
    {"rb_build_move_reply", "reply"},
    {"rb_build_place_send",
     "head, 3 legion_id required int32, 4 id required int32, 5 posX required int32, "
     "6 posY required int32"},
    {"rb_build_place_reply", "reply"},
    {"rb_pick_enemy_send",
     "head, 3 legion_id required int32, 4 battle_id required int32, 5 target_uid required int32"},
    {"rb_pick_enemy_reply", "reply, 2 battle_info optional battle_start_info"},
    {"rb_start_attack_enemy_send",
     "head, 3 legion_id required int32, 4 battle_id required int32, 5 target_uid required int32"},
    {"rb_start_attack_enemy_reply", "reply"},
    {"rb_end_attack_enemy_send",
     "head, 3 legion_id required int32, 4 battle_id required int32, "
     "5 info optional battle_end_info"},
    {"rb_end_attack_enemy_reply", "reply, 2 reward optional end_attack_reward"},
    {"rb_send_support_send",
     "head, 3 legion_id required int32, 4 battle_id required int32, 5 target_uid required int32, "
     "6 troops repeated troop_info"},
    {"rb_send_support_send_reply", "reply, 2 troop_id optional int32, 3 subNum optional int32"},
    {"rb_del_support_army_send",
     "head, 3 id required int32, 4 num required int32, 5 lv required int32, "
     "6 battle_id required int32, 7 legion_id required int32"},
    {"rb_del_support_army_reply", "reply"},
    {"push_rb_army_change_send", "1 uid required int32, 2 troops repeated troop_info"},
    {"get_rb_member_list_send", "head, 3 legion_id required int32"},
    {"rb_member_info",
     "1 uid required int32, 2 nickname required string, 3 base_lv required int32, "
     "4 build_lv required int32, 5 select required int32, 6 rank required int32"},
    {"get_rb_member_list_reply",
     "reply, 2 legion_id optional int32, 3 rb_member_list repeated rb_member_info"},
    {"confirm_rb_member_list_send",
     "head, 3 legion_id required int32, 4 rb_member_list repeated rb_member_info, "
     "5 num optional int32"},
    {"confirm_rb_member_list_reply", "reply"},
    {"set_member_select_state_send", "head, 4 legion_id required int32, 3 open required int32"},
    {"set_member_select_state_reply", "reply"},
    {"push_member_select_state_send", "1 open optional int32, 2 target_uid optional int32"},
    // All-player war.
    {"join_allpvp_send", "head"},
    {"join_allpvp_reply", "reply"},
    {"get_allpvp_list_send", "head"},
    {"get_allpvp_list_reply",
     "reply, 2 target_list repeated get_allpvp_list_reply.target_info, 3 cost optional int32"},
    {"get_allpvp_list_reply.target_info",
     "1 uid required int32, 2 sid required int32, 3 nickname optional string, "
     "4 legion_name optional string, 5 lv optional int32, 6 rank optional int32, "
     "7 cd optional int32"},
    {"allpvp_pick_target_send", "head, 3 target_id required int32"},
    {"allpvp_pick_target_reply", "reply, 2 battle_info optional battle_start_info"},
    {"allpvp_start_attack_send", "head, 3 target_id required int32"},
    {"allpvp_start_attack_reply", "reply"},
    {"allpvp_end_attack_send", "head, 4 info optional battle_end_info"},
    {"allpvp_end_attack_reply",
     "reply, 2 reward optional end_attack_reward, 3 score optional int32"},
    {"allpvp_get_reward_send", "head"},
    {"allpvp_get_reward_reply", "reply, 2 resource optional resource_info"},
    {"allpvp_rank",
     "1 lv optional int32, 2 name optional string, 3 uid optional int32, 4 pos optional int32, "
     "5 rank optional int32, 6 score optional int32, 7 sid optional int32, "
     "8 reward optional resource_info"},
    {"get_allpvp_rank_send", "head"},
    {"get_allpvp_rank_reply", "reply, 2 rank_list repeated allpvp_rank"},
    {"get_allpvp_info_send", "head"},
    {"get_allpvp_info_reply",
     "reply, 2 status optional int32, 3 score optional int32, "
     "4 allpvp_info_list repeated get_allpvp_info_reply.allpvp_info"},
    {"get_allpvp_info_reply.allpvp_info",
     "1 battle_id required int32, 2 attack_uid optional int32, 3 attack_sid optional int32, "
     "4 attack_nickname optional string, 5 attack_legionname optional string, "
     "6 attack_lv optional int32, 7 defense_uid optional int32, 8 defense_sid optional int32, "
     "9 defense_nickname optional string, 10 defense_legionname optional string, "
     "11 defense_lv optional int32, 12 star optional int32, 13 attack_per optional int32, "
     "14 type optional int32, 15 time optional int32"},
    {"allpvp_cancel_attack_send", "head, 3 target_id required int32"},
    {"allpvp_cancel_attack_reply", "reply"},
    // Chat, mail, tasks and achievements.
    {"offline_msg_send", "head"},
    {"offline_msg_reply", "reply, 2 msg_list repeated msg_info"},
    {"send_msg_send", "head, 3 msg required msg_info"},
    {"send_msg_reply",
     "reply, 2 id optional int32, 4 type optional int32, 5 result optional int32, "
     "6 resource optional resource_info"},
    {"push_msg_send", "3 msg required msg_info"},
    {"offline_mail_send", "head"},
    {"offline_mail_reply", "reply, 2 mail_list repeated mail_info"},
    {"push_mail_send", "3 mail required mail_info"},
    {"recv_mail_item_send", "head, 3 id required int32"},
    {"recv_mail_item_reply",
     "reply, 3 id optional int32, 2 resource optional resource_info, "
     "10 builds repeated build_info"},
    {"get_trumpet_send", "head"},
    {"get_trumpet_reply", "reply, 2 free_num optional int32, 3 cost optional int32"},
    {"get_task_info_send", "head, 10 type required int32"},
    {"get_task_info_reply",
     "reply, 10 type optional int32, 2 task_list repeated get_task_info_reply.task_info, "
     "3 taskui_type optional int32"},
    {"get_task_info_reply.task_info",
     "1 id required int32, 10 type required int32, 2 title optional string, "
     "3 desc optional string, 4 cond_id_main optional int32, 5 cond_id_sub optional int32, "
     "6 cond_item optional string, 7 cond_item_cur optional int32, "
     "8 cond_item_max optional int32, 11 cond_item_addition optional int32, "
     "12 status optional int32, 9 reward optional resource_info"},
    {"push_task_change_send",
     "2 task_list repeated push_task_change_send.task_change, 3 taskui_type optional int32"},
    {"push_task_change_send.task_change",
     "1 id required int32, 10 type required int32, 7 cond_item_cur required int32"},
    {"get_task_reward_send", "head, 3 id required int32, 10 type required int32"},
    {"get_task_reward_reply",
     "reply, 3 id optional int32, 4 type optional int32, 6 resource optional resource_info, "
     "7 reward optional resource_info, 10 builds repeated build_info"},
    {"finish_task_cond_send",
     "head, 3 id required int32, 4 cond_item_cur required int32, 10 type required int32"},
    {"finish_task_cond_reply", "reply"},
    {"get_achievement_info_send", "head"},
    {"get_achievement_info_reply",
     "reply, 2 achievement_list repeated get_achievement_info_reply.achievement_info"},
    {"get_achievement_info_reply.achievement_info",
     "1 id required int32, 8 level required int32, 2 title optional string, "
     "3 desc optional string, 4 cond_item_cur optional int32, 5 cond_item_max optional int32, "
     "6 reward optional resource_info, 7 status optional int32"},
    {"push_achievement_change_send",
     "1 id required int32, 2 level required int32, 3 cond_item_cur required int32"},
    {"get_achievement_reward_send", "head, 3 id required int32, 4 level required int32"},
    {"get_achievement_reward_reply",
     "reply, 2 id optional int32, 3 level optional int32, 4 resource optional resource_info, "
     "5 reward optional resource_info"},
    // Rankings, diamonds and VIP, shop, conversion, activities, notices, draw, gift codes.
    {"get_rank_list_send", "head, 3 type required int32"},
    {"get_rank_list_reply",
     "reply, 2 type optional int32, 3 rank_list repeated get_rank_list_reply.rank_info, "
     "4 my_rank optional get_rank_list_reply.rank_info"},
    {"get_rank_list_reply.rank_info",
     "1 pos required int32, 2 name required string, 3 rank required int32, "
     "4 medal optional int32, 5 pvpatk_win optional int32, 6 pvpdef_win optional int32, "
     "7 lv optional int32, 8 legion_name optional string, 9 res_gold optional int32, "
     "10 res_steel optional int32, 11 uid required int32, 12 prev_pos optional int32"},
    {"get_buy_diamond_send", "head"},
    {"get_buy_diamond_reply",
     "reply, 2 buy_diamond_info_list repeated get_buy_diamond_reply.buy_diamond_info"},
    {"get_buy_diamond_reply.buy_diamond_info",
     "1 id required int32, 2 name required string, 3 rmb required int32, "
     "4 diamond_buy required int32, 5 diamond_gift required int32, 6 gift_leftday optional int32, "
     "7 hot required int32, 8 desc required string"},
    {"push_vip_level_send",
     "1 vip_level required int32, 2 vip_exp required int32, 3 vip_level_buff optional int32, "
     "4 diamond optional int32"},
    {"buy_diamond_send",
     "head, 3 product_id optional int32, 4 transaction_id optional string, "
     "5 receipt_data optional string"},
    {"buy_diamond_reply", "reply"},
    {"get_diamond_shop_send", "head"},
    {"get_diamond_shop_reply",
     "reply, 2 diamond_item_info_list repeated get_diamond_shop_reply.diamond_item_info"},
    {"get_diamond_shop_reply.diamond_item_info",
     "1 id required int32, 2 name required string, 3 price required int32, "
     "4 desc required string, 5 type required int32, 6 type_name required string"},
    {"buy_diamond_item_send", "head, 3 product_id optional int32, 5 type optional int32"},
    {"buy_diamond_item_reply", "reply, 2 resource optional resource_info"},
    {"get_transform_res_consume_info_send", "head"},
    {"consume_info",
     "1 type required int32, 2 consume_type required int32, 3 bug_one_consume required int32, "
     "4 bug_ten_consume required int32"},
    {"get_transform_res_consume_info_reply", "reply, 2 consume_infos repeated consume_info"},
    {"transform_res_send",
     "head, 3 type required int32, 4 times required int32, 5 consume_type required int32, "
     "6 consume_num required int32"},
    {"item_info",
     "1 res_type required int32, 2 num required int32, 3 crit_times required int32, "
     "4 res_name required string"},
    {"transform_res_reply",
     "reply, 2 type optional int32, 3 item_info_list repeated item_info, "
     "4 resource optional resource_info"},
    {"get_activity_infos_send", "head"},
    {"activity_datetime",
     "1 parent_id required int32, 2 start_time required string, 3 end_time required string"},
    {"activity_info",
     "1 id required int32, 2 parent_id required int32, 3 activity_id required int32, "
     "4 max_num required int32, 5 curr_num required int32, 6 reward_status required int32, "
     "7 data_time required string, 8 name required string, 9 reward optional resource_info, "
     "10 spirits repeated general_spirit, 11 skills repeated general_skill, "
     "12 books repeated general_book"},
    {"get_activity_infos_reply",
     "reply, 2 activity_infos_list repeated activity_info, "
     "3 activity_datetime_list repeated activity_datetime"},
    {"get_activity_reward_send", "head, 3 activity_id required int32"},
    {"get_activity_reward_reply",
     "reply, 2 activity_id optional int32, 3 resource optional resource_info, "
     "4 spirits repeated general_spirit, 5 skills repeated general_skill, "
     "6 books repeated general_book"},
    {"push_activity_change_send",
     "1 activity_change_list repeated push_activity_change_send.activity_change"},
    {"push_activity_change_send.activity_change", "1 id required int32, 7 curr_num required int32"},
    {"get_activity_notice_send", "head"},
    {"get_activity_notice_reply",
     "reply, 3 notice_list repeated get_activity_notice_reply.notice_info"},
    {"get_activity_notice_reply.notice_info",
     "1 title required string, 2 content required string, 3 date_des required string"},
    {"pick_daily_draw_send", "head"},
    {"pick_daily_draw_reply",
     "reply, 2 resource optional resource_info, 3 spirits repeated general_spirit, "
     "4 skills repeated general_skill, 5 books repeated general_book"},
    {"get_exchange_cdkey_send", "head, 3 cdkey required string"},
    {"get_exchange_cdkey_reply",
     "reply, 2 resource optional resource_info, 3 add_resource optional resource_info, "
     "4 spirits repeated general_spirit, 5 skills repeated general_skill, "
     "6 books repeated general_book"},
};
// clang-format on

TEST(SchemaAuditPart2, EveryMessageMatchesFieldByField) {
  // Sums the fields described by the table's strings, not those of the compiled schema, so that
  // the total checked after the loop speaks for the table alone.
  size_t fields = 0;
  for (const schemaaudit::MessageRecord& record : kPart2Messages) {
    // An EXPECT, not an ASSERT, so one mismatching message does not hide the others: the loop goes
    // on and each bad row is reported in the same run.
    EXPECT_TRUE(schemaaudit::MatchesRecord(record));
    // The same text that was compared with the schema is parsed once more just for its length. A
    // row contributes its fields whether or not it matched.
    fields += schemaaudit::ParseFields(record.fields).size();
  }
  // Guards the table itself against a lost or doubled entry.
  EXPECT_EQ(sizeof kPart2Messages / sizeof kPart2Messages[0], 197u);
  // The loop can only check rows that are there, so a deleted row would pass it unnoticed; these
  // two counts catch that. A schema change has to be carried through by hand. One new optional
  // int32 in an existing message means editing its row, raising this total to 749, and in
  // FileTotals raising the fields to 1498, int32 to 813 and optional to 515. A new message also
  // raises the row count and the message totals.
  EXPECT_EQ(fields, 748u);
}

// The group is appended to the file in the order above: each file-level type
// follows the one before it, and nested types keep their order inside their
// enclosing type.
TEST(SchemaAuditPart2, MessagesAreDeclaredInTheListedOrder) {
  // Descriptor indices start at 0, so -1 can stand for "no file-level row seen yet". The first row
  // is not compared with a predecessor, because messages outside this table come before it in the
  // file.
  int lastTopIndex = -1;
  // Holds, for each enclosing message, the index of its nested type seen last. Nested types are
  // numbered from 0 inside their own parent, so one shared counter would not do. The short name is
  // enough as a key because the parents are file-level messages, whose names are unique within the
  // package.
  std::map<std::string, int> lastNestedIndex;
  for (const schemaaudit::MessageRecord& record : kPart2Messages) {
    // Looks up the compiled message by the table's name; nested ones are written as
    // "parent.child", such as "bb_skill_info.bb_skill".
    const Descriptor* d = schemaaudit::FindMessage(record.name);
    // This has to be an ASSERT: the pointer is dereferenced right below, so an unknown name must
    // end the test here instead of crashing it.
    ASSERT_NE(d, nullptr) << record.name;
    // containing_type() is null exactly for a message declared at file level, which decides which
    // of the two numberings index() refers to.
    if (d->containing_type() == nullptr) {
      // Skipped for the first file-level row only, while the marker is still -1.
      if (lastTopIndex >= 0) {
        // Requires direct succession, not just a rising order, so a message inserted in the middle
        // of the group without a row in the table is noticed. Nested rows in between do no harm,
        // as they leave lastTopIndex alone: bb_skill_info, its bb_skill and then get_bb_info_reply
        // still count as two neighbouring file-level messages.
        EXPECT_EQ(d->index(), lastTopIndex + 1) << record.name;
      }
      // Continues from the index really found, not from the expected one, so a single gap is
      // reported once. With indices 178, 180, 181 the check fails at 180 and passes again at 181.
      // After the loop the value must be that of the file's last message. As the run has no gaps,
      // this also fixes where the group begins: 20 of the 197 rows are nested, which leaves 177
      // file-level ones, and in a file of 355 these take the indices 178 to 354.
      lastTopIndex = d->index();
    } else {
      // emplace inserts -1 only if the parent has no entry yet and otherwise leaves the stored
      // index untouched; in both cases it returns an iterator to the entry. The first nested type
      // of a parent is therefore expected at index 0, and the next one at 1.
      auto it = lastNestedIndex.emplace(d->containing_type()->name(), -1).first;
      // The parent's own row plays no part here, since only the order among the nested types of
      // one parent is compared.
      EXPECT_EQ(d->index(), it->second + 1) << record.name;
      // Written through the iterator, so the map is not searched a second time. As with the
      // file-level marker, the real index is stored to keep one misplacement from causing a chain
      // of failures.
      it->second = d->index();
    }
  }
  // The group closes the file.
  EXPECT_EQ(lastTopIndex, SchemaFile()->message_type_count() - 1);
}

// Running totals for a whole schema file. CountSchema creates one and fills the message counts,
// and CountFields adds what it finds in each message. The zero initialisers matter, because both
// functions only ever increment.
struct SchemaTotals {
  int fileLevel = 0;
  int nested = 0;
  // All message-typed fields share the key "message", while other fields are counted under their
  // own type word. A type that does not occur has no key at all, so comparing the whole map also
  // catches a scalar type that is new to the schema.
  std::map<std::string, int> byType;
  std::map<std::string, int> byLabel;
  int fields = 0;
  // Counts repeated fields that are packed as well as fields that merely carry the option, even as
  // packed=false.
  int packed = 0;
  int defaults = 0;
  int oneofs = 0;
  int enumsInMessages = 0;
  // Number of types nested two levels below a file-level message. Levels below that need no
  // counter, because they cannot exist while this one is zero.
  int deeperNesting = 0;
};

// Adds one message's own fields, oneofs and enums to the totals. It does not descend into nested
// types. The caller has to visit those itself and call this exactly once per message, or fields
// are missed or counted twice.
void CountFields(const Descriptor* d, SchemaTotals& totals) {
  totals.oneofs += d->oneof_decl_count();
  totals.enumsInMessages += d->enum_type_count();
  // The index runs through the fields in declaration order and has nothing to do with field
  // numbers: in buy_bb_num_reply, index 2 is num_cur with number 4.
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    ++totals.fields;
    const std::string type = schemaaudit::TypeWord(f);
    // Message fields are put into one bucket, or the map would get a key for each referenced
    // message such as resource_info or troop_info. operator[] creates a missing counter as 0
    // before it is incremented, so no key has to be prepared.
    ++totals.byType[f->type() == FieldDescriptor::TYPE_MESSAGE ? "message" : type];
    ++totals.byLabel[schemaaudit::LabelWord(f)];
    // is_packed() gives the effective encoding, which for a repeated int32 in this schema is
    // unpacked unless the option says otherwise. has_packed() adds fields where the option is
    // written out without changing anything, so a total of zero means that the option is not used
    // at all.
    if (f->is_packed() || f->options().has_packed()) ++totals.packed;
    // True only for a default written in the schema, not for the implicit zero or empty string
    // that an unset field returns.
    if (f->has_default_value()) ++totals.defaults;
  }
}

// Walks the file-level messages and, for each, the types nested directly inside it, handing every
// one of them to CountFields. Enums or extensions declared at file level are not looked at.
SchemaTotals CountSchema(const FileDescriptor* file) {
  SchemaTotals totals;
  for (int i = 0; i < file->message_type_count(); ++i) {
    const Descriptor* d = file->message_type(i);
    ++totals.fileLevel;
    CountFields(d, totals);
    for (int j = 0; j < d->nested_type_count(); ++j) {
      const Descriptor* inner = d->nested_type(j);
      ++totals.nested;
      // Types at this depth are counted but not entered, so their fields would be missing from the
      // totals. The field totals are complete only as long as deeperNesting stays zero.
      totals.deeperNesting += inner->nested_type_count();
      CountFields(inner, totals);
    }
  }
  return totals;
}

// The whole file, once both groups are in.
TEST(SchemaAuditPart2, FileTotals) {
  // These figures come from the compiled schema alone and do not touch the table. They therefore
  // also change when a message outside this table's group does, and then have to be adjusted here
  // as well.
  const SchemaTotals totals = CountSchema(SchemaFile());
  EXPECT_EQ(totals.fileLevel, 355);
  // Twenty of these appear in the table above as "parent.child" rows; the other five belong to
  // messages outside it.
  EXPECT_EQ(totals.nested, 25);
  EXPECT_EQ(totals.fileLevel + totals.nested, 380);
  // A precondition for the field totals below, because CountSchema does not look inside types
  // nested any deeper.
  EXPECT_EQ(totals.deeperNesting, 0);
  EXPECT_EQ(totals.enumsInMessages, 0);
  EXPECT_EQ(totals.oneofs, 0);

  // Each field is counted once by type and once by label, so both maps below have to add up to
  // this number: 812 + 228 + 10 + 447 and 808 + 514 + 175 are each 1497. When updating the
  // figures, use that as a cross-check.
  EXPECT_EQ(totals.fields, 1497);
  // Compared as a whole map, so a key that is not listed, for instance the first int64 or bool
  // field, fails the test even if the listed counts still fit.
  const std::map<std::string, int> wantTypes = {
      {"int32", 812}, {"string", 228}, {"float", 10}, {"message", 447}};
  EXPECT_EQ(totals.byType, wantTypes);
  // Changing a label keeps the total but moves one from one entry to another. This matters on the
  // wire: a parser that expects a required field rejects messages from a sender that leaves it
  // out.
  const std::map<std::string, int> wantLabels = {
      {"required", 808}, {"optional", 514}, {"repeated", 175}};
  EXPECT_EQ(totals.byLabel, wantLabels);
  // Turning packing on for a repeated int32 such as skill_id_list would also change its bytes,
  // which RepeatedInt32IsUnpackedOneTagPerElement spells out.
  EXPECT_EQ(totals.packed, 0);
  // With no declared defaults, an unset optional number reads as 0 and an unset string as empty.
  // Code that must tell "not sent" from "sent as 0" has to ask the has_ accessor.
  EXPECT_EQ(totals.defaults, 0);
}

// Edge cases of the group's encoding that a field list alone does not show.

TEST(SchemaAuditPart2Wire, ArenaReportNeedsItsReplayEvenWithoutRecords) {
  // A missing required field makes the parse fail however deeply it is buried. The report is tried
  // first as a single submessage and then as an element of a repeated field.
  msg::push_arena_report_send push;
  // mutable_report() creates the submessage inside push and marks it present. The pointer stays
  // owned by push, so later changes through it, including the removal of the replay, show up when
  // push is serialized.
  msg::arena_report* report = push.mutable_report();
  report->set_type(1);
  report->set_enemy_name("rival");
  report->set_enemy_id(7);
  report->set_result(1);
  report->set_pos_prev(20);
  report->set_pos_after(12);
  // On the wire this is 42 00: field 8, length-delimited, length 0. Those two bytes are what
  // satisfies the required label, and the parse succeeds because an empty replay_info lacks
  // nothing itself.
  report->mutable_replay();  // empty: zero bytes, but present
  // The partial variant skips the check for missing required fields. It is used here and below so
  // that incomplete messages can be turned into bytes and the receiving side put to the test.
  const std::string withReplay = push.SerializePartialAsString();
  // Used for both parses. ParseFromString clears its target first, so the replay read by the first
  // call cannot make up for the one missing in the second.
  msg::push_arena_report_send back;
  EXPECT_TRUE(back.ParseFromString(withReplay));
  EXPECT_TRUE(back.report().has_replay());

  // Removes the presence mark along with the content, so tag 42 is no longer written. The other
  // six required fields stay set, which leaves the replay as the sole difference between the two
  // attempts.
  report->clear_replay();
  EXPECT_FALSE(back.ParseFromString(push.SerializePartialAsString()));

  // The header is filled in so that it cannot be the cause of the failure; a header with just
  // err_no is accepted elsewhere in these tests. The report copied in next is the one whose replay
  // has been cleared.
  msg::get_arena_report_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.add_reports() = push.report();  // a report without replay
  msg::get_arena_report_reply replyBack;
  // One incomplete element is enough: the whole reply is refused, not just that report.
  EXPECT_FALSE(replyBack.ParseFromString(reply.SerializePartialAsString()));
}

// Covers two pushes with nothing set at all and two that carry other data but lack the required
// field, since optional or repeated content does not make up for it.
TEST(SchemaAuditPart2Wire, PushesWithoutTheirRequiredFieldAreUnparsable) {
  // Serializes to zero bytes. Empty input is well-formed in itself, so the parse gets to its end
  // and fails on the required check.
  msg::push_msg_send chat;        // only field: 3 msg, required
  msg::push_mail_send mail;       // only field: 3 mail, required
  msg::push_rb_info_send rbInfo;  // 1 status required
  // Makes the bytes non-empty, 10 03 for field 2, so this case differs from the two empty pushes
  // before it.
  rbInfo.set_battle_id(3);
  msg::push_rb_army_change_send army;  // 1 uid required
  // The troop is given values while uid of the enclosing push stays unset, so the push has content
  // but no owner.
  msg::troop_info* troop = army.add_troops();
  troop->set_id(1);
  troop->set_lv(1);
  troop->set_num(10);
  // The list type is written out because the four addresses have different pointer types, from
  // which no common element type could be deduced. The pointers refer to the locals above, which
  // outlive the loop.
  for (google::protobuf::Message* push :
       std::initializer_list<google::protobuf::Message*>{&chat, &mail, &rbInfo, &army}) {
    // New() creates an empty message of the same concrete type through the base pointer and hands
    // over ownership, hence the unique_ptr. Each push gets its own target.
    std::unique_ptr<google::protobuf::Message> back(push->New());
    // The type name is added to the failure text because all four cases fail on the same source
    // line and could not be told apart otherwise.
    EXPECT_FALSE(back->ParseFromString(push->SerializePartialAsString())) << push->GetTypeName();
  }
}

// An unpacked repeated field writes its tag before every element. The tag is the field number
// shifted left by three plus the wire type: 8 * 8 + 0 = 64, or 0x40. Packed, the same two values
// would be one block, 42 03 05 ac 02, with a length instead of the second tag. The expected
// strings are built with an explicit length because they contain a zero byte, at which a plain
// literal would be cut off.
TEST(SchemaAuditPart2Wire, RepeatedInt32IsUnpackedOneTagPerElement) {
  msg::get_bb_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.add_skill_id_list(5);
  // Chosen to need two varint bytes. 300 is 2 * 128 + 44; the low seven bits come first with the
  // continuation bit set, 44 + 128 = 0xac, followed by 02.
  reply.add_skill_id_list(300);
  // 0a 02 08 00 | 40 05 | 40 ac 02 (field 8, varint wire type, twice)
  EXPECT_EQ(reply.SerializeAsString(), std::string("\x0a\x02\x08\x00\x40\x05\x40\xac\x02", 9));

  // A second repeated int32, with the highest number in its message. 14 * 8 = 112 gives 0x70;
  // numbers up to 15 still fit into a one-byte tag.
  msg::get_rb_info_reply rb;
  rb.mutable_reply()->set_err_no(0);
  rb.add_rb_people(1);
  rb.add_rb_people(2);
  // field 14, varint: tag 0x70
  EXPECT_EQ(rb.SerializeAsString(), std::string("\x0a\x02\x08\x00\x70\x01\x70\x02", 8));
}

// uid and sid are both required in target_info, so a single element without sid costs the receiver
// the whole list, including the valid entries. Whoever fills the list has to set both for each
// target.
TEST(SchemaAuditPart2Wire, WarTargetWithoutServerIdSpoilsTheWholeList) {
  msg::get_allpvp_list_reply reply;
  reply.mutable_reply()->set_err_no(0);
  auto* good = reply.add_target_list();
  good->set_uid(1);
  good->set_sid(2);
  // The pointer refers to the element stored inside reply. Setting sid through it later completes
  // this same entry, so the second attempt sends the same list with only that value added.
  auto* bad = reply.add_target_list();
  bad->set_uid(3);
  // Parsed into twice. The failed first attempt may leave elements behind, but the next
  // ParseFromString clears them, which is why the final size is 2 and not more.
  msg::get_allpvp_list_reply back;
  // Needs the partial serializer, as the list is incomplete on purpose; once sid is set, the
  // checking variant can be used.
  EXPECT_FALSE(back.ParseFromString(reply.SerializePartialAsString()));
  bad->set_sid(4);
  ASSERT_TRUE(back.ParseFromString(reply.SerializeAsString()));
  EXPECT_EQ(back.target_list_size(), 2);
}

// The list and the push use the same name, curr_num, for different field numbers. An encoded
// activity_change therefore cannot be read as an activity_info: values have to be carried over
// field by field.
TEST(SchemaAuditPart2Wire, ActivityProgressIsField5InTheListAndField7InThePush) {
  msg::push_activity_change_send push;
  // The element is a length-delimited field 1, so the outer bytes are 0a and the length 04.
  // Inside, id gives 08 09 and curr_num, with 7 * 8 = 56, gives 38 04.
  auto* change = push.add_activity_change_list();
  change->set_id(9);
  change->set_curr_num(4);
  // 0a 04 | 08 09 38 04 (id = 1, curr_num = 7)
  EXPECT_EQ(push.SerializeAsString(), std::string("\x0a\x04\x08\x09\x38\x04", 6));

  // A change that names its activity but carries no progress. curr_num is required, so progress of
  // 0 must be set explicitly; leaving it out makes the push unreadable.
  msg::push_activity_change_send incomplete;
  incomplete.add_activity_change_list()->set_id(9);
  msg::push_activity_change_send back;
  EXPECT_FALSE(back.ParseFromString(incomplete.SerializePartialAsString()));

  // Only the field of interest is set. The other required fields of activity_info are missing, so
  // the bytes are taken with the partial serializer and hold nothing but curr_num: 5 * 8 = 40, or
  // 0x28.
  msg::activity_info info;
  info.set_curr_num(4);
  // 28 04 (curr_num = 5)
  EXPECT_EQ(info.SerializePartialAsString(), std::string("\x28\x04", 2));
}

// product_id, transaction_id and receipt_data are all optional, so the schema accepts a purchase
// report that lacks any of them. Code handling the message has to check their presence itself and
// cannot rely on a successful parse.
TEST(SchemaAuditPart2Wire, PurchaseReportWithoutReceiptIsComplete) {
  msg::buy_diamond_send send;
  send.set_uid(1);
  send.set_session("s");
  send.set_product_id(3);
  send.set_transaction_id("t-1");
  // Looks at required fields only and says nothing about optional ones that were left out.
  EXPECT_TRUE(send.IsInitialized());
  msg::buy_diamond_send back;
  ASSERT_TRUE(back.ParseFromString(send.SerializeAsString()));
  // The has_ accessor is what shows the absence; receipt_data() itself would return an empty
  // string, just as if an empty one had been sent.
  EXPECT_FALSE(back.has_receipt_data());
}

// uid stands at the end of the message, after a run of optional fields, but is as required as pos,
// name and rank.
TEST(SchemaAuditPart2Wire, RankLineRequiresItsUidNumbered11) {
  msg::get_rank_list_reply::rank_info line;
  line.set_pos(1);
  line.set_name("n");
  line.set_rank(2);
  // Three of the four required fields are set at this point, so only uid can be what is missing.
  EXPECT_FALSE(line.IsInitialized());
  line.set_uid(77);
  // 58 4d: field 11, varint
  const std::string bytes = line.SerializeAsString();
  // 11 * 8 = 88 is 0x58, and 77 is 0x4d. Searching for the pair is enough, because the bytes
  // before it, 08 01 12 01 6e 18 02, contain no 58.
  EXPECT_NE(bytes.find(std::string("\x58\x4d", 2)), std::string::npos);
}

// The serializer writes set fields by ascending number, whatever the order of declaration or of
// the setter calls. Moving a declaration thus leaves the bytes as they are, whereas changing a
// number does not.
TEST(SchemaAuditPart2Wire, OutOfOrderDeclarationsEncodeInAscendingNumberOrder) {
  msg::buy_bb_num_reply reply;  // declares 1, 2, 4, 5, 6, 3
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_gold(1);
  // Set before boss_id although its number is higher, to show that the order of the calls leaves
  // no trace in the bytes.
  reply.set_buy_cost(6);
  reply.set_boss_id(2);
  // Read in groups: 0a 02 08 00 is the header, 10 02 boss_id, 1a 02 18 01 the resource with its
  // gold, and 30 06 buy_cost. By declaration, the resource would come last. num_cur and buy_num,
  // numbers 4 and 5, are unset and take no bytes.
  EXPECT_EQ(reply.SerializeAsString(),
            std::string("\x0a\x02\x08\x00\x10\x02\x1a\x02\x18\x01\x30\x06", 12));

  // Here the last two fields are declared in swapped order, and the setters are called in that
  // same order.
  msg::set_member_select_state_send send;  // declares 1, 2, 4, 3
  send.set_uid(1);
  send.set_session("");
  send.set_legion_id(4);
  send.set_open(3);
  // open, number 3, comes out as 18 03 ahead of legion_id, number 4, as 20 04. The values equal
  // the field numbers, which makes a swap easy to spot.
  EXPECT_EQ(send.SerializeAsString(), std::string("\x08\x01\x12\x00\x18\x03\x20\x04", 8));
}

}  // namespace
