// The building, troop and boss tables: kind/level rows, their indexes and the
// per-level rule, with the message texts and entity table they read.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/ConfigRow.h"
#include "support/LogCapture.h"

using tabletest::dump;
using tabletest::Row;

namespace {

// Supplies the wording that the building, troop and boss getters turn numeric columns into. Texts
// 111 and 112 name damage types 0 and 1, 144 to 146 say what can be attacked, and 147 stands for a
// building with no favourite target. The tests write small XML tables, load them through the
// fixture and compare the getters' answers with values worked out from the rows. The texts have to
// be loaded before those getters are called.
const char* kTexts = R"(<MsgTxt>
<txt id="111">single</txt><txt id="112">splash</txt>
<txt id="144">ground</txt><txt id="145">air</txt><txt id="146">ground and air</txt>
<txt id="147">any target</txt>
</MsgTxt>)";

// Fixture that puts the message texts in place before each test body.
class BuildingTroopBossTablesTest : public tabletest::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // texts.
    ASSERT_NE(load<CMsgTxt>("msg_txt.xml", kTexts), nullptr);
  }
};

// Builds a full building row that tests then alter or extend. The field order matters to callers
// that index into it, as Fname is at position 3. The consume time is 2 to the power 33, which does
// not fit in 32 bits, and Fblood is 100 times the level. Fvip_max, Fhead_viplevel, Flock and
// Fdefense are left out, so the getters' defaults can be tested on plain rows.
Row building(int id, int type, int level, const std::string& buildMax = "1,2,3") {
  return {{"Fid", std::to_string(id)},
          {"Ftype", std::to_string(type)},
          {"Flevel", std::to_string(level)},
          {"Fname", "b" + std::to_string(id)},
          {"Fdesc", "desc"},
          {"Fbuild_max", buildMax},
          {"Fhead_level", "1"},
          {"Fconsume_time", "8589934592"},
          {"Fconsume_gold", "100"},
          {"Fconsume_steel", "50"},
          {"Fconsume_oil", "0"},
          {"Fconsume_diamond", "0"},
          {"Fconsume_point_type", "0"},
          {"Fconsume_point", "0"},
          {"Fgold_max", "1000"},
          {"Fsteel_max", "2000"},
          {"Foil_max", "3000"},
          {"Fbring_resource", "3600"},
          {"Fblood", std::to_string(level * 100)},
          {"Fsoldier_max", "20"},
          {"Fground_attack", "10"},
          {"Fair_attack", "0"},
          {"Fground_str", "3"},
          {"Fair_str", "0"},
          {"Fattack_favour", "0"},
          {"Fattack_multiply", "1.5"},
          {"Fdamage_type", "0"},
          {"Frange_of_fire", "250"}};
}

TEST_F(BuildingTroopBossTablesTest, BuildingIndexesAndLookups) {
  testsupport::LogCapture log;
  Row vip = building(30001, 2, 1);
  vip.push_back({"Fvip_max", "0,1,2"});
  vip.push_back({"Fhead_viplevel", "3"});
  vip.push_back({"Flock", "1"});
  Row dup = building(10001, 1, 1);
  // Position 3 is Fname. The copy keeps kind 10001 and level 1, and only the name tells which of
  // the two rows a lookup returned.
  dup[3].second = "duplicate";
  auto* t =
      load<CBuildingData>("t_dict_buildings.xml",
                          dump({building(10001, 1, 1), building(10001, 1, 2), building(10001, 1, 3),
                                dup, building(10002, 1, 2, "1,,2"), building(10002, 1, 1, "0,1"),
                                vip, building(50001, 3, 1, "0,5")}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CBuildingData::init", "after CBuildingData::init"}));
  EXPECT_EQ(CBuildingData::getBuildingData(), t);

  // Both rows of a kind and level stay; getInfo answers the first.
  EXPECT_EQ(t->getArrayDataById(10001).size(), 4u);
  EXPECT_EQ(CBuildingData::getName(t->getInfo(10001, 1)), "b10001");
  EXPECT_EQ(t->findInfo(10001, 1), t->findInfo(10001, 1));
  EXPECT_EQ(*t->findInfo(10001, 2), t->getInfo(10001, 2));
  EXPECT_EQ(t->findInfo(10001, 9), nullptr);
  // The type index keeps the first row read of each kind: 10002's level 2.
  std::vector<MapRow> ofType = t->getArrayByType(1);
  ASSERT_EQ(ofType.size(), 2u);
  EXPECT_EQ(CBuildingData::getLv(ofType[0]), 1);
  EXPECT_EQ(CBuildingData::getLv(ofType[1]), 2);
  EXPECT_TRUE(t->getArrayByType(9).empty());

  // 10001 answers 4, which is its number of rows with the duplicate counted, while its highest
  // level is 3. A kind with no rows answers 10.
  EXPECT_EQ(t->getMaxLevel(10001), 4);
  EXPECT_EQ(t->getMaxLevel(77), 10);
  EXPECT_EQ(t->getTypeByName(30001), 2);
  // Unknown kinds give fixed answers instead of failing: type -1, the name "nothing" and an empty
  // row.
  EXPECT_EQ(t->getTypeByName(77), -1);
  EXPECT_EQ(t->getNameById(77), "nothing");
  EXPECT_TRUE(t->getInfo(77, 1).empty());

  const MapRow& v = *t->findInfo(30001, 1);
  // The two counts read their lists differently. Fbuild_max "1,2,3" is counted from 1, so 3 gives
  // 3, while 0, -1 and 9 are outside the list and give 0. Fvip_max "0,1,2" is counted from 0 and
  // stays at its last entry, so 3 and 9 both give 2, and -1 gives 0. In the last case "1,,2" loses
  // its empty part, so its second entry is 2, and the row has no Fvip_max, which gives 0.
  struct Count {
    const MapRow* row;
    int arg, max, vipMax;
  } counts[] = {{&v, 0, 0, 0},
                {&v, 1, 1, 1},
                {&v, 2, 2, 2},
                {&v, 3, 3, 2},
                {&v, 9, 0, 2},
                {&v, -1, 0, 0},
                {t->findInfo(10002, 2), 2, 2, 0}};
  for (const auto& c : counts) {
    EXPECT_EQ(CBuildingData::getMaxCount(*c.row, c.arg), c.max) << c.arg;
    EXPECT_EQ(CBuildingData::getVipMaxCount(*c.row, c.arg), c.vipMax) << c.arg;
  }
  EXPECT_EQ(CBuildingData::getHeadVipLv(v), 3);
  EXPECT_TRUE(CBuildingData::getLock(v));
  // This row has neither column, so the needed VIP level reads as 0 and the lock as off.
  EXPECT_EQ(CBuildingData::getHeadVipLv(ofType[0]), 0);
  EXPECT_FALSE(CBuildingData::getLock(ofType[0]));
  EXPECT_EQ(CBuildingData::getProduceType(ofType[0]), 0);

  // Kinds of which one more may stand at headquarters 2 than at 1, below 50000.
  std::vector<MapRow> unlocked = t->findUnlockBuild(1, 2);
  ASSERT_EQ(unlocked.size(), 3u);
  EXPECT_EQ(CBuildingData::getID(unlocked[0]), 10001);
  EXPECT_EQ(CBuildingData::getID(unlocked[1]), 10002);
  EXPECT_EQ(CBuildingData::getID(unlocked[2]), 30001);
  // Between equal levels no count can grow, so nothing is unlocked.
  EXPECT_TRUE(t->findUnlockBuild(3, 3).empty());
}

TEST_F(BuildingTroopBossTablesTest, BuildingRowGetters) {
  Row oddPoint = building(10003, 1, 1);
  // This row takes the less usual branches: a point type that fills neither point field, air
  // attack without ground attack, splash damage, and a favourite list in which 99 has no entity.
  for (auto& f : oddPoint) {
    if (f.first == "Fconsume_point_type") f.second = "3";
    if (f.first == "Fconsume_point") f.second = "9";
    if (f.first == "Fair_attack") f.second = "4";
    if (f.first == "Fground_attack") f.second = "0";
    if (f.first == "Fattack_favour") f.second = "10001,99,20001";
    if (f.first == "Fdamage_type") f.second = "1";
  }
  Row freeze = building(10004, 1, 1);
  // Point type 1 sends the 7 points to freeze_point. The ground attack of 10 stays and 4 air is
  // added, so the row attacks both ways, and damage type 2 has no text.
  for (auto& f : freeze) {
    if (f.first == "Fconsume_point_type") f.second = "1";
    if (f.first == "Fconsume_point") f.second = "7";
    if (f.first == "Fair_attack") f.second = "4";
    if (f.first == "Fdamage_type") f.second = "2";
  }
  // The favourite targets get their names from this table, so it is loaded before
  // getAttackFavourStr is asked for them.
  ASSERT_NE(load<CUnitConfig>("entity.xml",
                              "<EntityConfig><Entity id=\"10001\" desc=\"Tanks\"/>"
                              "<Entity id=\"20001\" desc=\"Mines\"/></EntityConfig>"),
            nullptr);
  auto* t =
      load<CBuildingData>("t_dict_buildings.xml", dump({building(10001, 1, 1), oddPoint, freeze}));
  ASSERT_NE(t, nullptr);
  const MapRow& plain = *t->findInfo(10001, 1);
  const MapRow& odd = *t->findInfo(10003, 1);
  const MapRow& fz = *t->findInfo(10004, 1);

  msg::resource_info cost;
  // Set beforehand to show that getCost fills its own fields and does not clear the message it is
  // given.
  cost.set_exp(5);
  CBuildingData::getCost(odd, cost);
  EXPECT_EQ(cost.gold(), 100);
  EXPECT_EQ(cost.steel(), 50);
  // Oil and diamond cost 0 in the row, yet both fields are set. Presence here means the column was
  // carried over, not that there is something to pay.
  EXPECT_TRUE(cost.has_oil());
  EXPECT_TRUE(cost.has_diamond());
  EXPECT_FALSE(cost.has_freeze_point());
  EXPECT_FALSE(cost.has_mind_point());
  EXPECT_EQ(cost.exp(), 5);  // untouched
  // The same message is filled again, so the check that freeze_point is absent has to come before
  // this call.
  CBuildingData::getCost(fz, cost);
  EXPECT_EQ(cost.freeze_point(), 7);
  msg::resource_info storage;
  CBuildingData::getStorage(plain, storage);
  // The three storage limits are 1000, 2000 and 3000.
  EXPECT_EQ(storage.gold() + storage.steel() + storage.oil(), 6000);

  EXPECT_EQ(CBuildingData::getTime(plain), 8589934592LL);
  EXPECT_EQ(CBuildingData::getTime(MapRow()), 0);
  // A property reads as 1 both when the whole row is empty and when only its column is missing,
  // whereas a missing time reads as 0.
  EXPECT_FLOAT_EQ(CBuildingData::getProp(MapRow(), "Fdefense"), 1.0f);
  EXPECT_FLOAT_EQ(CBuildingData::getProp(plain, "Fdefense"), 1.0f);
  EXPECT_FLOAT_EQ(CBuildingData::getProp(plain, "Frange_of_fire"), 250.0f);
  EXPECT_FLOAT_EQ(CBuildingData::getProduceSpeed(plain), 3600.0f);
  EXPECT_EQ(CBuildingData::getHp(plain), 100);
  // Damage is ground plus air attack, here 10 + 4.
  EXPECT_EQ(CBuildingData::getDamage(fz), 14);
  EXPECT_EQ(CBuildingData::getRangeOfFire(plain), "250");

  // The target follows from which attacks are above 0: 10 and 0 is ground, 0 and 4 is air, 10 and
  // 4 is both.
  EXPECT_EQ(CBuildingData::getAttackTarget(plain), "ground");
  EXPECT_EQ(CBuildingData::getAttackTarget(odd), "air");
  EXPECT_EQ(CBuildingData::getAttackTarget(fz), "ground and air");
  EXPECT_EQ(CBuildingData::getDemageType(plain), "single");
  EXPECT_EQ(CBuildingData::getDemageType(odd), "splash");
  EXPECT_EQ(CBuildingData::getDemageType(fz), "");
  EXPECT_EQ(CBuildingData::getAttackFavourStr(plain), "any target");
  // Each name found is put after a space, which explains the leading one, and 99 is passed over
  // without leaving a gap.
  EXPECT_EQ(CBuildingData::getAttackFavourStr(odd), " Tanks Mines");
}

// A name such as " target number 1" takes 16 bytes with its space, so twelve names would need 195.
// Six names fill 96 bytes and the cut falls three bytes into the seventh.
TEST_F(BuildingTroopBossTablesTest, BuildingFavourTextIsCutTo99Bytes) {
  std::string entities = "<EntityConfig>";
  for (int i = 1; i <= 20; ++i) {
    entities += "<Entity id=\"" + std::to_string(i) + "\" desc=\"target number " +
                std::to_string(i) + "\"/>";
  }
  ASSERT_NE(load<CUnitConfig>("entity.xml", entities + "</EntityConfig>"), nullptr);
  // The getter is static and works on any row, so no building table is loaded here.
  MapRow row = {{"Fattack_favour", "1,2,3,4,5,6,7,8,9,10,11,12"}};
  EXPECT_EQ(CBuildingData::getAttackFavourStr(row).size(), 99u);
}

// Builds a troop row whose type is the id divided by 10000, so 20011 has type 2 and 30001 type 3.
// The three level-up costs are parameters because the resource type is worked out from them.
Row troop(int id, int level, int gold, int steel, int oil) {
  return {{"Fid", std::to_string(id)},
          {"Ftype", std::to_string(id / 10000)},
          {"Flevel", std::to_string(level)},
          {"Fname", "t" + std::to_string(id)},
          {"Fdesc", "d"},
          {"Flevelup_consume_gold", std::to_string(gold)},
          {"Flevelup_consume_steel", std::to_string(steel)},
          {"Flevelup_consume_oil", std::to_string(oil)},
          {"Flevelup_time", "600"},
          {"Flevelup_needed", "2"},
          {"Fproduce_consume_steel", "35"},
          {"Fproduce_time", "30"},
          {"Fcamp_level", "1"},
          {"Fhead_level", "1"},
          {"Fpopulation", "2"},
          {"Fblood", "500"},
          {"Fground_attack", "40"},
          {"Fair_attack", "0"},
          {"Fground_str", "1"},
          {"Fair_str", "0"},
          {"Fattack_favour", "0"},
          {"Ffavour_desc", "anything"},
          {"Fattack_multiply", "1"},
          {"Fdamage_type", "1"},
          {"Frange_of_fire", "5"},
          {"Fmove_speed", "12"}};
}

TEST_F(BuildingTroopBossTablesTest, TroopArrayStopsAfterKind20010) {
  // 20010 stands first in the file on purpose: the kinds come out in id order, so 20001 is still
  // included, while 20011 and 30001 lie beyond the stop.
  auto* t = load<CCorpsData>(
      "t_dict_soldiers.xml",
      dump({troop(20010, 1, 0, 0, 10), troop(20001, 1, 5, 5, 5), troop(20001, 2, 0, 5, 5),
            troop(20011, 1, 0, 0, 0), troop(30001, 1, 0, 0, 0)}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CCorpsData::getCorpsData(), t);
  std::map<int, std::vector<MapRow>> kinds = t->getArray();
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds.begin()->first, 20001);
  EXPECT_EQ(kinds.rbegin()->first, 20010);
  EXPECT_EQ(kinds[20001].size(), 2u);
  EXPECT_EQ(t->getMaxLevel(20001), 2);
  EXPECT_EQ(t->getMaxLevel(77), 0);
  // Four rows have type 2, but the index keeps one for each kind: 20001, 20010 and 20011.
  EXPECT_EQ(t->getArrayByType(2).size(), 3u);

  // An empty row is what a failed lookup returns, so the static getters must accept it: times read
  // as 0 and a property as 1.
  MapRow none = t->getInfo(20001, 9);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(CCorpsData::getProduceTime(none), 0);
  EXPECT_EQ(CCorpsData::getUpgradeTime(none), 0);
  EXPECT_FLOAT_EQ(CCorpsData::getProp(none, "Fmove_speed"), 1.0f);

  // The resource type is the first level-up cost above 0, tried as gold 1, steel 2, oil 3. Costs
  // 5, 5, 5 give 1, then 0, 5, 5 give 2, and 0, 0, 10 give 3. A row with no cost gives 0.
  struct Res {
    int id, level, type;
  } res[] = {{20001, 1, 1}, {20001, 2, 2}, {20010, 1, 3}, {20011, 1, 0}};
  for (const auto& r : res) {
    EXPECT_EQ(CCorpsData::getResourceType(*t->findInfo(r.id, r.level)), r.type) << r.id;
  }
  const MapRow& row = *t->findInfo(20001, 1);
  // The plain cost of a troop is what producing it takes, and the level-up cost is read separately
  // below.
  EXPECT_EQ(CCorpsData::getCost(row), CCorpsData::getProduceCost(row));
  EXPECT_EQ(CCorpsData::getProduceTime(row), 30);
  EXPECT_EQ(CCorpsData::getUpgradeTime(row), 600);
  EXPECT_EQ(CCorpsData::getAttackTarget(row), "ground");
  EXPECT_EQ(CCorpsData::getDamageType(row), "splash");
  // Troops carry this text ready-made in Ffavour_desc, while buildings put it together from entity
  // names.
  EXPECT_EQ(CCorpsData::getAttackFavourStr(row), "anything");
  EXPECT_EQ(CCorpsData::getMoveSpeed(row), 12);
  EXPECT_FLOAT_EQ(CCorpsData::getProp(row, "Fground_attack"), 40.0f);
  msg::resource_info cost;
  CCorpsData::getLevelUpCost(row, cost);
  EXPECT_EQ(cost.gold() + cost.steel() + cost.oil(), 15);
  // The troop row has no diamond column and the field stays unset, unlike a building's cost, where
  // the column exists.
  EXPECT_FALSE(cost.has_diamond());
}

// A troop's damage is its ground plus its air attack; attacks from a broken
// table stop the sum at the int range instead of wrapping round.
TEST_F(BuildingTroopBossTablesTest, TroopDamageIsTheSumOfItsAttacksSaturating) {
  struct Case {
    const char* ground;
    const char* air;
    int damage;
  };
  // One step over the range and a large overshoot must both stop at the same limit. In the last
  // case the two extremes add up to -1, which is inside the range and must come out exact.
  const Case cases[] = {
      {"40", "15", 55},
      {"2147483647", "1", INT_MAX},
      {"2000000000", "2000000000", INT_MAX},
      {"-2147483648", "-1", INT_MIN},
      {"-2000000000", "-2000000000", INT_MIN},
      {"2147483647", "-2147483648", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ground) + " + " + c.air);
    Row r = troop(20001, 1, 0, 0, 0);
    // The binding is a reference, so the two attacks are changed in the row that is dumped below.
    for (auto& [name, value] : r) {
      if (name == "Fground_attack") value = c.ground;
      if (name == "Fair_attack") value = c.air;
    }
    auto* t = load<CCorpsData>("t_dict_soldiers.xml", dump({r}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CCorpsData::getDamage(*t->findInfo(20001, 1)), c.damage);
    // The next turn loads another table with the same kind and level, so this one is taken away
    // first.
    t->removeFromParent();
  }
}

// A root without rows makes the load fail. The log then shows the start line, the short error and
// the destructor, with no "after" line, so the half-made table is gone by the time null is
// returned.
TEST_F(BuildingTroopBossTablesTest, TroopFailureUsesTheShortTexts) {
  testsupport::LogCapture log;
  EXPECT_EQ(load<CCorpsData>("t_dict_soldiers.xml", "<dump/>"), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before CCorpsData::init",
                                                   "read root node error name", "~CCorpsData"}));
}

TEST_F(BuildingTroopBossTablesTest, BossPerLevelValuesAndRowOrder) {
  // The number of bullets matters, since a boss's attack is multiplied by it: weapon 1 fires two
  // and weapon 2 one.
  ASSERT_NE(load<CWeaponConfig>("weapon.xml",
                                "<WeaponConfig><Weapon id=\"1\"><Bullet/><Bullet/></Weapon>"
                                "<Weapon id=\"2\"><Bullet/></Weapon></WeaponConfig>"),
            nullptr);
  // Boss 900 has weapon 1 for ground and weapon 2 for air. Boss 901 has ground weapon 0, which is
  // not in the weapon table and so counts no bullets.
  ASSERT_NE(load<CUnitConfig>("entity.xml",
                              "<EntityConfig><Entity id=\"900\" weapon=\"1\" air_weapon=\"2\"/>"
                              "<Entity id=\"901\" weapon=\"0\" air_weapon=\"2\"/></EntityConfig>"),
            nullptr);
  // The capture starts after the weapon and entity tables are loaded, so the log holds only the
  // boss table's lines.
  testsupport::LogCapture log;
  // Id 900 comes twice and the later row replaces the first. Boss 901 leaves out several columns,
  // among them Fblood_up and Fres_base, to show that missing ones count as 0.
  auto* t = load<CBossData>("t_dict_hero_new.xml", dump({{{"Fid", "900"}, {"Fname", "old"}},
                                                         {{"Fid", "901"},
                                                          {"Fname", "Bunker Bot"},
                                                          {"Fblood", "1000"},
                                                          {"Fground_attack", "50"},
                                                          {"Fground_attack_up", "10"},
                                                          {"Fair_attack", "20"},
                                                          {"Fair_attack_up", "5"},
                                                          {"Fres_active", "300"},
                                                          {"Fdamage_type", "7"}},
                                                         {{"Fid", "900"},
                                                          {"Fname", "Iron Titan"},
                                                          {"Fdesc", "d"},
                                                          {"Fblood", "1000"},
                                                          {"Fblood_up", "150"},
                                                          {"Fspeed", "1.2"},
                                                          {"Fspeed_up", "0.1"},
                                                          {"Fattack_time", "2"},
                                                          {"Fground_attack", "40"},
                                                          {"Fground_attack_up", "4"},
                                                          {"Fair_attack", "0"},
                                                          {"Fattack_range", "300"},
                                                          {"Frepair_time", "60"},
                                                          {"Frepair_time_up", "30"},
                                                          {"Fupgrade_time", "100"},
                                                          {"Fres_active", "500"},
                                                          {"Fres_base", "1000"},
                                                          {"Fres_up", "250"},
                                                          {"Fres_type", "7"},
                                                          {"Fskill_id", "1001"},
                                                          {"Fattack_favour", "1,2"},
                                                          {"Fattack_favour_str", "walls"},
                                                          {"Fattack_multiply", "2.5"},
                                                          {"Fdamage_type", "1"},
                                                          {"Fdamage_range", "3"},
                                                          {"Fdef_range", "4"}}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CBossData::init", "after CBossData::init"}));
  EXPECT_EQ(CBossData::getBossData(), t);
  // A value is its base plus its step times level - 1, so boss 900 at level 4 has 1000 + 3 * 150 =
  // 1450 health, and level 0 goes one step below the base to 850. Ground damage at level 4 is (40
  // + 3 * 4) * 2 bullets = 104. Cost at level 1 is Fres_active, 500, and at other levels Fres_base
  // plus steps, 1000 + 3 * 250 = 1750. Boss 901 does no ground damage for want of bullets, and the
  // unknown id 77 gives zeros.
  struct Case {
    int id, level, hp, ground, air, cost;
    long long repair;
  } cases[] = {
      {900, 1, 1000, 80, 0, 500, 60}, {900, 4, 1450, 104, 0, 1750, 150},
      {900, 0, 850, 72, 0, 750, 30},  {901, 1, 1000, 0, 20, 300, 0},
      {901, 3, 1000, 0, 30, 0, 0},    {77, 1, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.level));
    EXPECT_EQ(t->getHp(c.id, c.level), c.hp);
    EXPECT_EQ(t->getGroundDamage(c.id, c.level), c.ground);
    EXPECT_EQ(t->getAirDamage(c.id, c.level), c.air);
    EXPECT_EQ(t->getCost(c.id, c.level), c.cost);
    EXPECT_EQ(t->getRepairTime(c.id, c.level), c.repair);
  }
  EXPECT_FLOAT_EQ(t->getMoveSpeed(900, 4), 1.2f + 3.0f * 0.1f);
  // Fire rate has no step column, so level 9 still gives the base of 2. Range and upgrade time
  // below behave the same way.
  EXPECT_FLOAT_EQ(t->getFireRate(900, 9), 2.0f);
  EXPECT_EQ(t->getRangeOfFire(900, 2), 300);
  EXPECT_EQ(t->getUpgradeTime(900, 2), 100);
  EXPECT_EQ(t->getName(900, 1), "Iron Titan");  // the later row of the id
  EXPECT_EQ(t->getAttackFavour(900, 1), "1,2");
  EXPECT_EQ(t->getAttackFavourStr(900), "walls");
  EXPECT_FLOAT_EQ(t->getAttackMultiply(900, 1), 2.5f);
  EXPECT_EQ(t->getAttackTarget(900, 1), "ground");
  // The target comes from the attack columns and not from the bullets: 901 has ground attack 50
  // and counts as attacking ground, although its ground damage is 0.
  EXPECT_EQ(t->getAttackTarget(901, 1), "ground and air");
  EXPECT_EQ(t->getAttackTarget(77, 1), "");
  EXPECT_EQ(t->getDamageTypeStr(900, 1), "splash");
  // Type 7 has no text and gives an empty string. The unknown id below reads as type 0, so it
  // answers "single".
  EXPECT_EQ(t->getDamageTypeStr(901, 1), "");
  EXPECT_EQ(t->getDamageTypeStr(77, 1), "single");
  EXPECT_EQ(t->getDamageRange(900, 1) + t->getDefRange(900, 1), 7);
  EXPECT_EQ(t->getSkillID(900), 1001);
  EXPECT_EQ(t->getResType(900), 7);
  // An unknown boss has a maximum level of 100, where an unknown building kind has 10 and an
  // unknown troop kind 0.
  EXPECT_EQ(t->getMaxLevel(77), 100);
  EXPECT_EQ(t->getDic(77, 1), nullptr);

  // A replaced row moves to the end; a second call appends again.
  std::vector<int> ids;
  t->getAllBossID(ids);
  t->getAllBossID(ids);
  EXPECT_EQ(ids, (std::vector<int>{901, 900, 901, 900}));
}

}  // namespace
