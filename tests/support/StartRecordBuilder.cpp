/*
 * Fills one battle start record through chained calls and, apart from that, renders the small game
 * tables as XML text. Calls for buildings, troops, bosses and generals append an entry without
 * looking for duplicate ids, while those for the defender, map index, resources and rank points
 * overwrite what an earlier call set. The table functions are static and never touch the record;
 * the two sides meet in the kind constants, which must name the same ids in the record and in the
 * tables.
 */
#include "support/StartRecordBuilder.h"

namespace testsupport {

// Level 3 and rank 1 are the same for every defender. The user message comes into being on this
// first access, so a record built without this call has no defender set.
StartRecordBuilder& StartRecordBuilder::defender(int uid, const std::string& nickname,
                                                 const std::string& legion) {
  msg::battle_user* user = record_.mutable_def_user();
  user->set_uid(uid);
  user->set_nickname(nickname);
  user->set_lv(3);
  user->set_rank(1);
  user->set_legion_name(legion);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::mapIndex(int index) {
  record_.set_map_index(index);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::building(int id, int kind, int lv, int x, int y, int life) {
  msg::build_info* b = record_.add_builds();
  b->set_id(id);
  b->set_type(kind);
  b->set_lv(lv);
  b->set_posx(x);
  b->set_posy(y);
  // A life of 0 leaves the field untouched, so a reader sees its default; no explicit zero is ever
  // written.
  if (life != 0) b->set_life(life);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::store(int id, int lv, int x, int y, int gold, int steel,
                                              int oil) {
  building(id, kStore, lv, x, y);
  // building() has just appended its entry, so the last index is this store: as the third building
  // it sits at index 2. Unlike a plain building of the same kind, it carries a store message even
  // when all three amounts are 0.
  msg::resource_info* r = record_.mutable_builds(record_.builds_size() - 1)->mutable_res_store();
  r->set_gold(gold);
  r->set_steel(steel);
  r->set_oil(oil);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::wall(int id, int x, int y, int flag) {
  // Wall pieces are level 1 with no life set; like life, a flag of 0 is left out.
  building(id, kWall, 1, x, y);
  if (flag != 0) record_.mutable_builds(record_.builds_size() - 1)->set_flag(flag);
  return *this;
}

namespace {
// Shared by the three troop lists, which have the same element type. Entries are not merged:
// adding kind 1001 at level 1 with 5 units twice yields two entries of 5, not one of 10.
void addTroop(google::protobuf::RepeatedPtrField<msg::troop_info>* list, int id, int lv, int num) {
  msg::troop_info* t = list->Add();
  t->set_id(id);
  t->set_lv(lv);
  t->set_num(num);
}
}  // namespace

StartRecordBuilder& StartRecordBuilder::troop(int id, int lv, int num) {
  addTroop(record_.mutable_atk_troops(), id, lv, num);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::support(int id, int lv, int num) {
  addTroop(record_.mutable_atk_support(), id, lv, num);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::defSupport(int id, int lv, int num) {
  addTroop(record_.mutable_def_support(), id, lv, num);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::boss(int id, int lv, int hp, int uid, int buildId,
                                             int skillId, int skillLv) {
  msg::boss_status* b = record_.add_bosses();
  b->set_id(id);
  b->set_lv(lv);
  b->set_hp(hp);
  b->set_uid(uid);
  b->set_build_id(buildId);
  // A skill id of 0 means no skill: the list stays empty and `skillLv` is ignored. One call gives
  // a boss one skill at most.
  if (skillId != 0) {
    msg::boss_skill_info* s = b->add_skill_list();
    s->set_id(skillId);
    s->set_lv(skillLv);
  }
  return *this;
}

// Fills an entry the caller has already added to the record, which keeps ownership of it. The one
// number `gid` serves as both gid and id, so the two can't differ in records built here.
void StartRecordBuilder::general(msg::general_info* g, int gid, int atk, int def, int speed,
                                 const std::vector<std::pair<int, int>>& skills) {
  g->set_gid(gid);
  g->set_id(gid);
  g->set_atk(atk);
  g->set_def(def);
  g->set_speed(speed);
  int slot = 0;
  for (const auto& [id, level] : skills) {
    msg::general_skill_info* s = g->add_skills();
    // Slots follow the order of the list, from 0: skills {7, 1} and {9, 2} become slot 0 with id 7
    // and slot 1 with id 9.
    s->set_slot(slot++);
    s->set_id(id);
    s->set_level(level);
  }
}

StartRecordBuilder& StartRecordBuilder::attackGeneral(
    int gid, int atk, int def, int speed, const std::vector<std::pair<int, int>>& skills) {
  general(record_.add_attack_general(), gid, atk, def, speed, skills);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::defGeneral(int gid, int atk, int def, int speed,
                                                   const std::vector<std::pair<int, int>>& skills) {
  general(record_.add_def_general(), gid, atk, def, speed, skills);
  return *this;
}

// Sets the record's own resource message, which is separate from the amounts store() puts on a
// single building.
StartRecordBuilder& StartRecordBuilder::resource(int gold, int steel, int oil) {
  msg::resource_info* r = record_.mutable_resource();
  r->set_gold(gold);
  r->set_steel(steel);
  r->set_oil(oil);
  return *this;
}

StartRecordBuilder& StartRecordBuilder::rankPoints(int win, int lose) {
  record_.set_rank_point_win(win);
  record_.set_rank_point_lose(lose);
  return *this;
}

// Each Row becomes one row element with its pairs as field elements in the given order; no rows at
// all still gives a complete document. Names and values go in unescaped, so callers must pass text
// without XML special characters.
std::string StartRecordBuilder::dump(const std::vector<Row>& rows) {
  std::string t =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
      "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
      "<table_data name=\"t\">\n";
  for (const Row& row : rows) {
    t += "<row>";
    for (const auto& [name, value] : row) t += "<field name=\"" + name + "\">" + value + "</field>";
    t += "</row>\n";
  }
  t += "</table_data></database></mysqldump>\n";
  return t;
}

// The ids are written out as literals, so a change to a kind constant in the header has to be
// repeated here. The tank and the boss carry a hit point of 0,10; the air unit has no such
// attribute.
std::string StartRecordBuilder::unitTable() {
  return "<EntityConfig path=\"5.0\">"
         "<Entity id=\"10000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
         "<Entity id=\"10001\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
         "<Entity id=\"10015\" type=\"102\"><Tile value=\"0,0\"/></Entity>"
         "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
         "<Entity id=\"50000\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
         "<Entity id=\"1001\" type=\"100\" hit=\"0,10\"/>"
         "<Entity id=\"1002\" type=\"103\"/>"
         "<Entity id=\"100171\" type=\"100\" hit=\"0,10\"/>"
         "</EntityConfig>";
}

std::string StartRecordBuilder::buildingTable(int turretAttack) {
  std::vector<Row> rows;
  for (int kind : {kHeadquarters, kStore, kTurret, kWall}) {
    for (int lv = 1; lv <= 3; ++lv) {
      // Four kinds at three levels give 12 rows. HP grows in step with the level, so level 3 has
      // 100 * 3 = 300, and only the wall gets type 3.
      rows.push_back({{"Fid", std::to_string(kind)},
                      {"Ftype", kind == kWall ? "3" : "1"},
                      {"Flevel", std::to_string(lv)},
                      {"Fblood", std::to_string(kBuildingHp * lv)}});
      if (kind == kTurret && turretAttack > 0) {
        // Extends the turret row pushed just above, so this has to happen before the next
        // push_back. All three levels get the same attack; with `turretAttack` at 0 or below the
        // gun columns are missing altogether, not zero.
        rows.back().insert(rows.back().end(), {{"Fground_attack", std::to_string(turretAttack)},
                                               {"Fair_attack", std::to_string(turretAttack)},
                                               {"Frange_of_fire", "150"},
                                               {"Fspeed_of_fire", "1"}});
      }
    }
  }
  return dump(rows);
}

std::string StartRecordBuilder::soldierTable() {
  std::vector<Row> rows;
  for (int kind : {kTank, kAir, kBoss}) {
    for (int lv = 1; lv <= 3; ++lv) {
      // Nine rows, in which the level changes nothing but its own column: a level 3 tank has the
      // same 100 HP and attack 5 as a level 1 tank.
      rows.push_back({{"Fid", std::to_string(kind)},
                      {"Flevel", std::to_string(lv)},
                      {"Ftype", kind == kAir ? "1" : "0"},
                      {"Fpopulation", kind == kAir ? "2" : "1"},
                      {"Fblood", "100"},
                      {"Fground_attack", "5"},
                      {"Fair_attack", "5"},
                      {"Frange_of_fire", "60"},
                      {"Fspeed_of_fire", "1"},
                      {"Fmove_speed", "1"}});
    }
  }
  return dump(rows);
}

// The first pair of arguments fills the row of VIP level 0, the second that of level 1; there is
// no row for higher levels.
std::string StartRecordBuilder::vipTable(int hits0, int speed0, int hits1, int speed1) {
  return dump({{{"Fviplevel", "0"},
                {"Fconcentrated_fire_times", std::to_string(hits0)},
                {"Fbattle_speed_mul", std::to_string(speed0)}},
               {{"Fviplevel", "1"},
                {"Fconcentrated_fire_times", std::to_string(hits1)},
                {"Fbattle_speed_mul", std::to_string(speed1)}}});
}

std::string StartRecordBuilder::generalSkillTable(const std::vector<std::vector<int>>& rows) {
  std::vector<Row> out;
  for (const std::vector<int>& r : rows) {
    // The first three values are required, as at() throws std::out_of_range on a shorter row. The
    // fourth is optional: {5, 1, 30} gets an Fparam2 of 0, and values past the fourth are ignored.
    out.push_back({{"Ftype", std::to_string(r.at(0))},
                   {"Flevel", std::to_string(r.at(1))},
                   {"Fparam1", std::to_string(r.at(2))},
                   {"Fparam2", std::to_string(r.size() > 3 ? r[3] : 0)}});
  }
  return dump(out);
}

}  // namespace testsupport
