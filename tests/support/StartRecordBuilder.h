#pragma once
// Builds the start record of an attack (msg::battle_start_info), the way a
// pick reply brings it, and the small tables an attack screen reads: unit
// kinds, building HP, VIP rows and general skills. Shared by the battle
// screen tests and benchmarks.
//
//   msg::battle_start_info record = StartRecordBuilder()
//       .defender(150, "Def").building(1, StartRecordBuilder::kHeadquarters, 1, 20, 20)
//       .troop(StartRecordBuilder::kTank, 1, 5).build();
//
// Kinds (name ids) of the tables: 10000 headquarters, 10001 resource
// building, 30000 wall piece (entity type 1), 102-type turret 10015, 1001
// tank, 1002 air unit (type 103), 1003 tank-boss 100171. Every building
// kind has 100 HP per level. Any thread (pure data).

#include <string>
#include <utility>
#include <vector>

#include "messages/msg.pb.h"

namespace testsupport {

class StartRecordBuilder {
 public:
  static constexpr int kHeadquarters = 10000;
  static constexpr int kStore = 10001;
  static constexpr int kTurret = 10015;
  static constexpr int kWall = 30000;
  static constexpr int kTank = 1001;
  static constexpr int kAir = 1002;
  static constexpr int kBoss = 100171;
  static constexpr int kBuildingHp = 100;  // per level

  StartRecordBuilder& defender(int uid, const std::string& nickname = "Defender",
                               const std::string& legion = "");
  StartRecordBuilder& mapIndex(int index);
  StartRecordBuilder& building(int id, int kind, int lv, int x, int y, int life = 0);
  // A building with stores to rob.
  StartRecordBuilder& store(int id, int lv, int x, int y, int gold, int steel, int oil);
  StartRecordBuilder& wall(int id, int x, int y, int flag = 0);
  StartRecordBuilder& troop(int id, int lv, int num);
  StartRecordBuilder& support(int id, int lv, int num);
  StartRecordBuilder& defSupport(int id, int lv, int num);
  StartRecordBuilder& boss(int id, int lv, int hp, int uid, int buildId, int skillId = 0,
                           int skillLv = 0);
  // A general with its stats and skills (id, level).
  StartRecordBuilder& attackGeneral(int gid, int atk, int def, int speed,
                                    const std::vector<std::pair<int, int>>& skills = {});
  StartRecordBuilder& defGeneral(int gid, int atk, int def, int speed,
                                 const std::vector<std::pair<int, int>>& skills = {});
  StartRecordBuilder& resource(int gold, int steel, int oil);
  StartRecordBuilder& rankPoints(int win, int lose);

  const msg::battle_start_info& build() const { return record_; }

  // ---- tables --------------------------------------------------------------------
  using Row = std::vector<std::pair<std::string, std::string>>;
  // A table file in the dump format the data tables read.
  static std::string dump(const std::vector<Row>& rows);
  // "config/entity.xml" with the kinds above.
  static std::string unitTable();
  // "config/t_dict_buildings.xml": levels 1 to 3 of every building kind.
  // The turret does no harm, unless `turretAttack` gives it a gun of that
  // attack on the ground and in the air (range 150, a shot a second). The
  // rows have no "Fdamage_type" and "Fdamage_range", which read as 1: the
  // gun's shells burst with a radius of 1 point where the target stood, and
  // hurt a unit whose hit point lies within it. The armed tank's hit point
  // is 10 points up (the kinds of LiveBattle::armTheKinds and unitTable),
  // so no shell ever hurts it; the air kind's is its own point.
  static std::string buildingTable(int turretAttack = 0);
  // "config/t_dict_soldiers.xml": levels 1 to 3 of the unit kinds, 100 HP,
  // a weak gun of range 60 and walking speed 1; the air kind has "Ftype" 1
  // and population 2, the others "Ftype" 0 and population 1.
  static std::string soldierTable();
  // "config/t_dict_vip.xml": VIP level 0 and 1 with these concentrated-fire
  // allowances and speed limits.
  static std::string vipTable(int hits0, int speed0, int hits1, int speed1);
  // "config/t_dict_general_skill.xml": (type, level, param1, param2).
  static std::string generalSkillTable(const std::vector<std::vector<int>>& rows);

 private:
  static void general(msg::general_info* g, int gid, int atk, int def, int speed,
                      const std::vector<std::pair<int, int>>& skills);
  msg::battle_start_info record_;
};

}  // namespace testsupport
